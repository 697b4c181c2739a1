/*
 * Checks the registry calls against a real database file, mostly by writing through one call and
 * reading back through another, under a different spelling where names are compared. The fixture
 * gives each of its tests a new temporary folder with an open registry in it, and closes and
 * deletes both afterwards. Tests about persistence, competing processes and damage close that
 * registry, work on the files under the same path, then open it again. The thread test stands
 * outside the fixture, so it makes and removes its own folder.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vivix {
namespace {

namespace fs = std::filesystem;

// mkdtemp overwrites the six X characters in place, so the template must be a mutable string, and
// that same string is then the folder's name. The caller owns the folder and has to remove it.
// EXPECT is used because ASSERT returns without a value, which does not compile in a function that
// returns a string.
std::string makeTempFolder() {
    std::string tmpl = (fs::temp_directory_path() / "vivix-reg-XXXXXX").string();
    EXPECT_NE(mkdtemp(tmpl.data()), nullptr);
    return tmpl;
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = makeTempFolder();
        path = folder + "/registry.sqlite";
        // A fatal failure here makes the test body be skipped, so no test runs against a registry
        // that did not open.
        ASSERT_TRUE(openRegistry(reg, path));
    }
    // Closing comes before deleting, so the database is not open while its files are removed.
    void TearDown() override {
        closeRegistry(reg);
        fs::remove_all(folder);
    }
    // The parent may be a RegRoot as well as a RegKey, since a root converts to a key. A failed
    // creation is recorded but does not stop the test, and the key is returned anyway.
    RegKey create(RegKey parent, std::string_view sub) {
        RegKey key;
        EXPECT_EQ(regCreateKey(reg, parent, sub, &key), kRegOk);
        return key;
    }

    std::string folder, path;
    Registry reg;
};

TEST_F(RegistryTest, CreateMakesParentsReportsExistenceAndOpenCreatesNothing) {
    // Starts as true so that the first creation passes only if the call really writes false.
    bool existed = true;
    RegKey key;
    ASSERT_EQ(regCreateKey(reg, RegRoot::CurrentUser, "Control Panel\\Screen Saver.Vivix", &key,
                           &existed),
              kRegOk);
    EXPECT_FALSE(existed);
    // The path of a key is relative to its root and does not contain the root's name.
    EXPECT_EQ(key.path, "Control Panel\\Screen Saver.Vivix");
    EXPECT_TRUE(regKeyExists(reg, RegRoot::CurrentUser, "Control Panel"));
    ASSERT_EQ(regCreateKey(reg, RegRoot::CurrentUser, "control panel\\SCREEN SAVER.VIVIX", &key,
                           &existed),
              kRegOk);
    EXPECT_TRUE(existed);

    // Case, a leading or trailing backslash and doubled backslashes make no difference when a key
    // is looked up.
    RegKey opened;
    EXPECT_EQ(
        regOpenKey(reg, RegRoot::CurrentUser, "\\CONTROL PANEL\\\\screen saver.vivix\\", &opened),
        kRegOk);
    // Uses the same `opened` again on purpose: the subkey created from it further down only gets
    // the right path if a failed open leaves the key as it was.
    EXPECT_EQ(regOpenKey(reg, RegRoot::CurrentUser, "Control Panel\\Missing\\Deeper", &opened),
              kRegFileNotFound);
    EXPECT_FALSE(regKeyExists(reg, RegRoot::CurrentUser, "Control Panel\\Missing"));
    // The roots are separate trees.
    EXPECT_FALSE(regKeyExists(reg, RegRoot::LocalMachine, "Control Panel"));

    // A subkey created below an opened key.
    RegKey saved = create(opened, "Saved\\Bezier");
    // The path keeps the spelling given to regOpenKey, with the surplus backslashes dropped, not
    // the spelling the key was first created with.
    EXPECT_EQ(saved.path, "CONTROL PANEL\\screen saver.vivix\\Saved\\Bezier");
    EXPECT_TRUE(
        regKeyExists(reg, RegRoot::CurrentUser, "Control Panel\\Screen Saver.Vivix\\Saved"));
}

TEST_F(RegistryTest, ClassesRootIsLocalMachineSoftwareClasses) {
    // Written through one root and read through the other, so both names must lead to the same
    // stored key.
    RegKey vvx = create(RegRoot::ClassesRoot, ".VVX");
    ASSERT_EQ(regSetString(reg, vvx, "", "Vivix"), kRegOk);
    std::string text;
    EXPECT_EQ(
        regGetString(reg, regSubKey(RegRoot::LocalMachine, "software\\classes\\.vvx"), "", text),
        kRegOk);
    EXPECT_EQ(text, "Vivix");
    // The classes must not have landed in a SOFTWARE key of the current user.
    EXPECT_FALSE(regKeyExists(reg, RegRoot::CurrentUser, "SOFTWARE"));
}

TEST_F(RegistryTest, ValuesKeepTypeAndBytesAndCompareNamesWithoutCase) {
    RegKey key = create(RegRoot::CurrentUser, "Control Panel\\Screen Saver.Vivix");
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> bytes;
    };
    // regSetValue takes raw bytes, so the string cases carry their own terminating zero, and the
    // zero counts in the size.
    const Case cases[] = {
        {"Priority", kRegBinary, {0x40, 0, 0, 0}},
        {"Speed", kRegDword, {5, 0, 0, 0}},
        {"Active", kRegString, {'B', 'e', 'z', 0}},
        {"PreviewPos", kRegBinary, std::vector<uint8_t>(44, 0xA5)},
        {"Empty", kRegBinary, {}},
        {"Odd", 0x1234, {1, 2, 3}},            // any type is kept as given
        {"", kRegString, {'d', 'e', 'f', 0}},  // the default value
    };
    for (const Case& c : cases) {
        ASSERT_EQ(regSetValue(reg, key, c.name, c.type, c.bytes.data(), uint32_t(c.bytes.size())),
                  kRegOk)
            << c.name;
    }
    for (const Case& c : cases) {
        // Every name is looked up in upper case although it was stored as written in the table.
        std::string upper = c.name;
        for (char& ch : upper) {
            ch = char(toupper(ch));
        }
        uint32_t type = 0;
        // The size goes in as the capacity and comes out as the number of bytes stored. 64 bytes
        // hold the largest case, 44, and the 0xEE filling keeps an unwritten byte from passing as
        // a stored zero.
        std::vector<uint8_t> buf(64, 0xEE);
        uint32_t size = uint32_t(buf.size());
        ASSERT_EQ(regQueryValue(reg, key, upper, &type, buf.data(), &size), kRegOk) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        // Cutting the buffer to the returned size makes the comparison check length and content
        // together; for "Empty" both sides are empty vectors.
        buf.resize(size);
        EXPECT_EQ(buf, c.bytes) << c.name;
    }
    // Rewriting under another spelling keeps the first spelling and replaces type and data.
    ASSERT_EQ(regSetDword(reg, key, "SPEED", 7), kRegOk);
    uint32_t speed = 0;
    EXPECT_EQ(regGetDword(reg, key, "speed", speed), kRegOk);
    EXPECT_EQ(speed, 7u);
    std::string name;
    bool sawSpeed = false;
    // Enumeration goes by index until the status is no longer kRegOk. "Speed" must turn up and
    // "SPEED" must not, otherwise the second write would have renamed the value or added another
    // one.
    for (uint32_t i = 0; regEnumValue(reg, key, i, name) == kRegOk; ++i) {
        sawSpeed = sawSpeed || name == "Speed";
        EXPECT_NE(name, "SPEED");
    }
    EXPECT_TRUE(sawSpeed);
}

TEST_F(RegistryTest, QueryReadsAtMostTheStatedSize) {
    RegKey key = create(RegRoot::CurrentUser, "K");
    // Three bytes stored as a string without a terminator. Reading them reports 4, while "Str",
    // stored through regSetString, also reports 4: a zero is supplied where it is missing but not
    // added twice.
    const char unterminated[] = {'a', 'b', 'c'};
    ASSERT_EQ(regSetValue(reg, key, "Raw", kRegString, unterminated, 3), kRegOk);
    ASSERT_EQ(regSetString(reg, key, "Str", "abc"), kRegOk);
    ASSERT_EQ(regSetValue(reg, key, "Bin", kRegBinary, "abcdef", 6), kRegOk);

    struct Case {
        const char* name;
        uint32_t bufferSize;  // 0: null buffer (size query)
        RegStatus status;
        uint32_t sizeOut;
        const char* content;  // nullptr: buffer untouched
    };
    // A buffer that is too small gives kRegMoreData with the size needed, so the caller can retry;
    // a missing value leaves the size at the 8 passed in.
    const Case cases[] = {
        {"Raw", 0, kRegOk, 4, nullptr},  // the terminating zero is counted
        {"Raw", 4, kRegOk, 4, "abc"},    // and delivered
        {"Raw", 3, kRegMoreData, 4, nullptr},
        {"Str", 4, kRegOk, 4, "abc"},
        {"Str", 2, kRegMoreData, 4, nullptr},
        {"Bin", 6, kRegOk, 6, "abcdef"},  // raw values get no zero
        {"Bin", 5, kRegMoreData, 6, nullptr},
        {"Missing", 8, kRegFileNotFound, 8, nullptr},
    };
    for (const Case& c : cases) {
        char buf[16];
        memset(buf, 'X', sizeof buf);
        uint32_t size = c.bufferSize;
        RegStatus st =
            regQueryValue(reg, key, c.name, nullptr, c.bufferSize ? buf : nullptr, &size);
        EXPECT_EQ(st, c.status) << c.name << " " << c.bufferSize;
        EXPECT_EQ(size, c.sizeOut) << c.name << " " << c.bufferSize;
        if (c.content) {
            // Comparing sizeOut bytes takes in the literal's own terminator for the string cases:
            // 4 bytes for "abc", but just the 6 letters for "abcdef".
            EXPECT_EQ(memcmp(buf, c.content, c.sizeOut), 0) << c.name;
        } else {
            // A call that fails, or only asks for the size, must not deliver the start of the data
            // either.
            EXPECT_EQ(buf[0], 'X') << c.name << " " << c.bufferSize;
        }
        // The byte right after the stated size has to be untouched: with a size of 4, that is
        // buf[4]. The limit of 15 only keeps the index inside the array.
        EXPECT_EQ(buf[c.bufferSize < 16 ? c.bufferSize : 15], 'X') << "wrote past the size";
    }

    // Numbers: any type, at most 4 bytes, shorter ones zero-filled.
    uint32_t n = 99;
    // The bytes 01 02 are read lowest first and give 0x0201. As n held 99 before, the result also
    // depends on the whole number being replaced.
    ASSERT_EQ(regSetValue(reg, key, "Short", kRegBinary, "\x01\x02", 2), kRegOk);
    EXPECT_EQ(regGetDword(reg, key, "Short", n), kRegOk);
    EXPECT_EQ(n, 0x0201u);
    n = 99;
    // Six bytes do not fit a number, so the call fails and n keeps its 99.
    EXPECT_EQ(regGetDword(reg, key, "Bin", n), kRegMoreData);
    EXPECT_EQ(n, 99u);
    ASSERT_EQ(regSetValue(reg, key, "Raw4", kRegBinary, "\x78\x56\x34\x12", 4), kRegOk);
    EXPECT_EQ(regGetDword(reg, key, "Raw4", n), kRegOk);
    EXPECT_EQ(n, 0x12345678u);
    std::string text;
    // regGetString returns the text without the terminating zero that regQueryValue counts.
    EXPECT_EQ(regGetString(reg, key, "Raw", text), kRegOk);
    EXPECT_EQ(text, "abc");

    // Deleting ignores case as well, and deleting the same value a second time is reported as not
    // found.
    EXPECT_EQ(regDeleteValue(reg, key, "RAW"), kRegOk);
    EXPECT_EQ(regDeleteValue(reg, key, "Raw"), kRegFileNotFound);
    EXPECT_EQ(regGetString(reg, key, "Raw", text), kRegFileNotFound);
}

TEST_F(RegistryTest, EnumerationIsSortedWithoutCase) {
    RegKey key = create(RegRoot::CurrentUser, "Saved");
    // Each name becomes both a subkey and a value, added out of order, so that one expected list
    // serves both enumerations.
    for (const char* name : {"gamma", "Alpha", "beta", "ALPHA2"}) {
        create(key, name);
        ASSERT_EQ(regSetDword(reg, key, name, 1), kRegOk);
    }
    // Ignoring case, "Alpha" is a prefix of "ALPHA2" and comes first. Plain byte order would put
    // "ALPHA2" first, because 'L' sorts before 'l'.
    const std::vector<std::string> expected = {"Alpha", "ALPHA2", "beta", "gamma"};
    std::vector<std::string> keys, values;
    std::string name;
    RegStatus st;
    // The status is kept from the loop condition so that the end of the list can be told from an
    // error.
    for (uint32_t i = 0; (st = regEnumKey(reg, key, i, name)) == kRegOk; ++i) {
        keys.push_back(name);
    }
    EXPECT_EQ(st, kRegNoMoreItems);
    for (uint32_t i = 0; (st = regEnumValue(reg, key, i, name)) == kRegOk; ++i) {
        values.push_back(name);
    }
    EXPECT_EQ(st, kRegNoMoreItems);
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(values, expected);
    // A key that exists but has no subkeys ends at index 0 with kRegNoMoreItems, not with
    // kRegFileNotFound.
    EXPECT_EQ(regEnumKey(reg, regSubKey(key, "Alpha"), 0, name), kRegNoMoreItems);
}

TEST_F(RegistryTest, DeleteTreeRemovesTheSubtreeAndKeepsTheParent) {
    RegKey root = create(RegRoot::CurrentUser, "Control Panel\\Screen Saver.Vivix");
    ASSERT_EQ(regSetDword(reg, root, "Speed", 3), kRegOk);
    RegKey deep = create(root, "Saved\\Bezier\\Controls\\Deep");
    ASSERT_EQ(regSetDword(reg, deep, "X", 1), kRegOk);
    create(root, "Saved\\Plasma");
    create(root, "Other");

    struct Case {
        const char* subPath;
        RegStatus status;
    };
    // The order matters: "saved" removes the tree, so "Saved" right after it finds nothing. An
    // empty path or a lone backslash names the key itself and is refused, which keeps `root` in
    // place for the checks below.
    const Case cases[] = {
        {"", kRegBadKey},  {"\\", kRegBadKey},          {"Missing", kRegFileNotFound},
        {"saved", kRegOk}, {"Saved", kRegFileNotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(regDeleteTree(reg, root, c.subPath), c.status) << c.subPath;
    }
    uint32_t n = 0;
    EXPECT_EQ(regGetDword(reg, root, "Speed", n), kRegOk);
    EXPECT_TRUE(regKeyExists(reg, root, "Other"));
    // The deleted key's handle now fails, and nothing of the tree is left behind to reappear.
    EXPECT_EQ(regGetDword(reg, deep, "X", n), kRegFileNotFound);
    // Writing through a key that was deleted must fail and not bring the key back.
    EXPECT_EQ(regSetDword(reg, deep, "X", 1), kRegFileNotFound);
    create(root, "Saved\\Bezier\\Controls\\Deep");
    EXPECT_EQ(regGetDword(reg, deep, "X", n), kRegFileNotFound);
    std::string name;
    // The recreated "Saved" holds "Bezier" alone; "Plasma" went with the old tree.
    EXPECT_EQ(regEnumKey(reg, regSubKey(root, "Saved"), 0, name), kRegOk);
    EXPECT_EQ(regEnumKey(reg, regSubKey(root, "Saved"), 1, name), kRegNoMoreItems);

    // A plain delete refuses a key with subkeys.
    EXPECT_EQ(regDeleteKey(reg, root, "Saved"), kRegAccessDenied);
    EXPECT_EQ(regDeleteKey(reg, root, "Other"), kRegOk);
    // As with the tree delete, an empty path cannot be used to delete the key itself.
    EXPECT_EQ(regDeleteKey(reg, root, ""), kRegBadKey);
    EXPECT_FALSE(regKeyExists(reg, root, "Other"));
}

TEST_F(RegistryTest, ValuesSurviveReopening) {
    RegKey key =
        create(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon");
    ASSERT_EQ(regSetString(reg, key, "ScreenSaverGracePeriod", "0"), kRegOk);
    closeRegistry(reg);
    std::string text;
    // A closed registry answers kRegInvalidHandle before it matters whether the value exists; "x"
    // was never stored.
    EXPECT_EQ(regGetString(reg, key, "x", text), kRegInvalidHandle);
    ASSERT_TRUE(openRegistry(reg, path));
    char buf[32] = {};
    uint32_t size = sizeof buf;
    uint32_t type = 0;
    // The key was made before the registry was closed and still works after reopening, so a RegKey
    // is not tied to one connection.
    ASSERT_EQ(regQueryValue(reg, key, "ScreenSaverGracePeriod", &type, buf, &size), kRegOk);
    EXPECT_EQ(type, kRegString);
    // One character and its terminating zero.
    EXPECT_EQ(size, 2u);
    EXPECT_STREQ(buf, "0");
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kPerProcess = 500;
    // Both processes also create the database file itself at the same moment.
    closeRegistry(reg);
    // SQLite keeps its write-ahead log and shared memory beside the database under these suffixes;
    // they go too, so the children start from nothing. The earlier close also matters because an
    // SQLite connection must not be carried across fork.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::remove(path + suffix);
    }
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            Registry own;
            // A failed open adds 1000 to the count, so the child reports failure whatever the
            // later calls return.
            int failures = openRegistry(own, path).ok() ? 0 : 1000;
            RegKey key;
            failures += regCreateKey(own, RegRoot::CurrentUser, "Shared", &key) != kRegOk;
            for (int i = 0; i < kPerProcess; ++i) {
                // Both processes also create keys on the same path, racing on the parents.
                RegKey sub;
                std::string name = "P" + std::to_string(p) + "_" + std::to_string(i);
                // i % 7 makes both processes create the same seven subkeys, mostly again and
                // again, while the value names differ by process.
                failures += regCreateKey(own, key, "Sub\\" + std::to_string(i % 7), &sub) != kRegOk;
                failures += regSetDword(own, key, name, uint32_t(i)) != kRegOk;
            }
            closeRegistry(own);
            // _exit leaves without running the rest of the test program or its exit handlers in
            // the child. The count is reduced to 0 or 1 because an exit status keeps only 8 bits,
            // and 256 failures would read as success.
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        // Both children must have ended before the parent opens the database and counts.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_TRUE(openRegistry(reg, path));
    RegKey key = regSubKey(RegRoot::CurrentUser, "Shared");
    int found = 0;
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kPerProcess; ++i) {
            uint32_t n = 0;
            // A value counts only if it is present and holds its own index. The lower-case "p"
            // finds names written with "P".
            found += regGetDword(reg, key, "p" + std::to_string(p) + "_" + std::to_string(i), n) ==
                         kRegOk &&
                     n == uint32_t(i);
        }
    }
    EXPECT_EQ(found, 2 * kPerProcess);
    std::string name;
    // Index 6 exists and index 7 does not: exactly seven subkeys, so the race created no
    // duplicates.
    EXPECT_EQ(regEnumKey(reg, regSubKey(key, "Sub"), 6, name), kRegOk);
    EXPECT_EQ(regEnumKey(reg, regSubKey(key, "Sub"), 7, name), kRegNoMoreItems);
}

TEST_F(RegistryTest, DamagedDatabaseIsMovedAsideOnceAndAFreshOneUsed) {
    ASSERT_EQ(regSetDword(reg, create(RegRoot::CurrentUser, "K"), "V", 1), kRegOk);
    closeRegistry(reg);
    {
        // The enclosing block closes the stream, which puts all the bytes in the file before it is
        // opened as a database.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        std::string garbage(8192, '\0');
        for (size_t i = 0; i < garbage.size(); ++i) {
            // Gives the same scrambled bytes on every run. The first two are 0 and 187, so the
            // file does not begin with the text that marks an SQLite database.
            garbage[i] = char((i * 2654435761u) >> 13);
        }
        out << garbage;
    }
    testing::internal::CaptureStderr();
    Result st = openRegistry(reg, path);
    std::string message = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(st) << st.reason;
    // Moving the file aside is reported in exactly one line.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find("damaged"), std::string::npos) << message;

    int asideCount = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        // A log file moved along with the database ends in "-wal" and is not counted. The size of
        // 8192 shows that the damaged file was kept whole.
        if (name.starts_with("registry.sqlite.damaged-") && !name.ends_with("-wal")) {
            ++asideCount;
            EXPECT_EQ(fs::file_size(entry.path()), 8192u);
        }
    }
    EXPECT_EQ(asideCount, 1);
    // The fresh database is empty and usable; opening it again says nothing.
    EXPECT_FALSE(regKeyExists(reg, RegRoot::CurrentUser, "K"));
    EXPECT_EQ(regSetDword(reg, create(RegRoot::CurrentUser, "K"), "V", 2), kRegOk);
    closeRegistry(reg);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(openRegistry(reg, path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    uint32_t n = 0;
    EXPECT_EQ(regGetDword(reg, regSubKey(RegRoot::CurrentUser, "K"), "V", n), kRegOk);
    EXPECT_EQ(n, 2u);
}

TEST_F(RegistryTest, DefaultPathFollowsXdgConfigHomeAndCreatesFolders) {
    // Copied into strings because setenv and unsetenv may invalidate the pointers getenv returned.
    // hadConfig tells an unset variable from an empty one.
    std::string oldConfig = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    bool hadConfig = getenv("XDG_CONFIG_HOME") != nullptr;

    setenv("XDG_CONFIG_HOME", (folder + "/cfg/deeper").c_str(), 1);
    EXPECT_EQ(defaultRegistryPath(), folder + "/cfg/deeper/vivix/registry.sqlite");
    Registry other;
    // Neither "cfg" nor anything below it exists yet, so opening has to create the whole chain of
    // folders.
    EXPECT_TRUE(openDefaultRegistry(other));
    EXPECT_TRUE(fs::exists(folder + "/cfg/deeper/vivix/registry.sqlite"));
    closeRegistry(other);

    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", (folder + "/home").c_str(), 1);
    // Without XDG_CONFIG_HOME the path falls back to .config under HOME. Only the path is computed
    // here; nothing is opened.
    EXPECT_EQ(defaultRegistryPath(), folder + "/home/.config/vivix/registry.sqlite");

    setenv("HOME", oldHome.c_str(), 1);
    if (hadConfig) {
        setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    }
}

// Threads of one process share one Registry record.
TEST(RegistryThreadTest, ThreadsShareOneConnection) {
    std::string folder = makeTempFolder();
    Registry reg;
    ASSERT_TRUE(openRegistry(reg, folder + "/registry.sqlite"));
    constexpr int kThreads = 4, kEach = 50;
    std::vector<std::thread> threads;
    // The threads only count failures, in an atomic since they run at once; the main thread does
    // the checking after they finish.
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while threads run. The rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                RegKey key;
                std::string name = std::to_string(t) + "." + std::to_string(i);
                // Each thread works in its own subkey of "T", so the shared parent and the
                // connection are what they compete for.
                failures += regCreateKey(reg, RegRoot::CurrentUser, "T\\" + std::to_string(t),
                                         &key) != kRegOk;
                failures += regSetDword(reg, key, name, uint32_t(i)) != kRegOk;
                uint32_t n = 0;
                failures += regGetDword(reg, key, name, n) != kRegOk || n != uint32_t(i);
            }
        });
    }
    for (std::thread& th : threads) {
        // All threads must be done before the count is read and the connection they share is
        // closed.
        th.join();
    }
    EXPECT_EQ(failures.load(), 0);
    closeRegistry(reg);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vivix
