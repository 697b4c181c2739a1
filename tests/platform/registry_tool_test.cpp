/*
 * Runs the registry tool's commands inside the test process, passing argument lists and collecting
 * both output streams in memory. Checks cover the exit code, the printed text and, for `set`, the
 * bytes that reached the registry. Exit code 0 means success, 1 a well-formed command that could
 * not be carried out, and 2 a command or value that could not be understood. The read-only test
 * runs the tool on a database whose file modes forbid writing.
 */
#include "platform/registry_tool.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "temp_folder.h"
#include "unprivileged.h"

namespace vivix {
namespace {

class RegistryToolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(openRegistry(reg, tmp.path + "/registry.sqlite")); }
    void TearDown() override { closeRegistry(reg); }

    // Runs one command; returns its exit code and leaves its output in `out` and `err`.
    int run(std::vector<std::string> args) {
        char* outBuf = nullptr;
        char* errBuf = nullptr;
        size_t outLen = 0, errLen = 0;
        // The buffer and length of a memory stream can be relied on only after a flush or close,
        // so both streams are closed before the strings are filled. The buffers then belong to the
        // caller, hence the free calls.
        FILE* o = open_memstream(&outBuf, &outLen);
        FILE* e = open_memstream(&errBuf, &errLen);
        int rc = runRegistryTool(reg, args, o, e);
        fclose(o);
        fclose(e);
        out.assign(outBuf, outLen);
        err.assign(errBuf, errLen);
        free(outBuf);
        free(errBuf);
        return rc;
    }

    test::TempFolder tmp;
    Registry reg;
    std::string out, err;
};

TEST_F(RegistryToolTest, SetStoresTheTypeTheValueAsks) {
    const std::string key = "HKCU\\Control Panel\\Screen Saver.Vivix";
    struct Case {
        const char* value;
        int rc;
        uint32_t type;
        std::vector<uint8_t> bytes;
        const char* shown;  // what `get` prints
    };
    // Only the first prefix is taken off, so "string:dword:1" stores the text "dword:1". The
    // refused values are one past the 32-bit maximum, a negative number, trailing text after a
    // number and a hex byte with a single digit.
    const Case cases[] = {
        {"Bezier", 0, kRegString, {'B', 'e', 'z', 'i', 'e', 'r', 0}, "Bezier"},
        {"42", 0, kRegString, {'4', '2', 0}, "42"},  // a number stays text
        {"dword:42", 0, kRegDword, {42, 0, 0, 0}, "42"},
        {"dword:0x10", 0, kRegDword, {16, 0, 0, 0}, "16"},
        {"dword:4294967295", 0, kRegDword, {255, 255, 255, 255}, "4294967295"},
        {"hex:0a,FF,00", 0, kRegBinary, {10, 255, 0}, "0a,ff,00"},
        {"string:dword:1", 0, kRegString, {'d', 'w', 'o', 'r', 'd', ':', '1', 0}, "dword:1"},
        {"", 0, kRegString, {0}, ""},
        {"dword:4294967296", 2, 0, {}, nullptr},
        {"dword:-1", 2, 0, {}, nullptr},
        {"dword:12x", 2, 0, {}, nullptr},
        {"hex:0a,f", 2, 0, {}, nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run({"set", key, "Value", c.value}), c.rc) << c.value << err;
        if (c.rc != 0) {
            EXPECT_FALSE(err.empty()) << c.value;
            // For a refused value there is nothing stored to compare, and the value left by the
            // last good case is not looked at.
            continue;
        }
        uint32_t type = 0;
        uint8_t buf[32];
        uint32_t size = sizeof buf;
        // substr(5) drops "HKCU\", which the root argument replaces. Reading through the registry
        // call checks the stored bytes without relying on the tool's own `get`.
        ASSERT_EQ(regQueryValue(reg, regSubKey(RegRoot::CurrentUser, key.substr(5)), "value", &type,
                                buf, &size),
                  kRegOk);
        EXPECT_EQ(type, c.type) << c.value;
        EXPECT_EQ(std::vector<uint8_t>(buf, buf + size), c.bytes) << c.value;
        ASSERT_EQ(run({"get", key, "VALUE"}), 0) << c.value;
        EXPECT_EQ(out, std::string(c.shown) + "\n");
    }
}

TEST_F(RegistryToolTest, ListGetAndDelete) {
    // A path without a root name goes to HKCU, as the listing below shows by printing Speed beside
    // Active. Root names are accepted in lower case too.
    ASSERT_EQ(run({"set", "Control Panel\\Screen Saver.Vivix", "Speed", "dword:5"}), 0);
    ASSERT_EQ(run({"set", "HKCU\\Control Panel\\Screen Saver.Vivix", "Active", "Bezier"}), 0);
    ASSERT_EQ(run({"set", "hkcu\\Control Panel\\Screen Saver.Vivix\\Saved\\One", "", "x"}), 0);
    ASSERT_EQ(run({"set", "HKCR\\.VVX", "", "Vivix"}), 0);
    RegKey shown;
    ASSERT_EQ(regOpenKey(reg, RegRoot::CurrentUser, "Control Panel\\Screen Saver.Vivix", &shown),
              kRegOk);
    // Stored directly through the registry call, among them a value of type 11, which the listing
    // shows with its number as hex(11).
    ASSERT_EQ(regSetValue(reg, shown, "PreviewPos", kRegBinary, "\x01\xab", 2), kRegOk);
    ASSERT_EQ(regSetValue(reg, shown, "Odd", 11, "\x01", 1), kRegOk);

    ASSERT_EQ(run({"list", "HKCU\\Control Panel\\Screen Saver.Vivix"}), 0) << err;
    // Subkeys come first, marked by a trailing backslash, then the values in name order, each with
    // a prefix for its type.
    EXPECT_EQ(out,
              "Saved\\\n"
              "Active=string:Bezier\n"
              "Odd=hex(11):01\n"
              "PreviewPos=hex:01,ab\n"
              "Speed=dword:5\n");
    ASSERT_EQ(run({"list", "HKLM\\SOFTWARE\\Classes\\.vvx"}), 0);
    // The default value, whose name is empty, is listed as "@". It was set through HKCR and is
    // found under HKLM\SOFTWARE\Classes.
    EXPECT_EQ(out, "@=string:Vivix\n");
    ASSERT_EQ(run({"list", "HKCU\\Control Panel\\Screen Saver.Vivix\\Saved"}), 0);
    EXPECT_EQ(out, "One\\\n");

    struct Case {
        std::vector<std::string> args;
        int rc;
    };
    // The first five are valid commands that fail, including attempts to delete a whole root, with
    // or without a trailing backslash. The last three are an unknown command, no command and a
    // `get` without a value name.
    const Case failures[] = {
        {{"list", "HKCU\\Missing"}, 1},
        {{"get", "HKCU\\Control Panel\\Screen Saver.Vivix", "Missing"}, 1},
        {{"delete", "HKCU\\Control Panel\\Screen Saver.Vivix", "Missing"}, 1},
        {{"delete", "HKCU"}, 1},
        {{"delete", "HKCR\\"}, 1},
        {{"frobnicate"}, 2},
        {{}, 2},
        {{"get", "HKCU\\X"}, 2},
    };
    for (const Case& c : failures) {
        EXPECT_EQ(run(c.args), c.rc) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_FALSE(err.empty());
    }

    EXPECT_EQ(run({"delete", "HKCU\\Control Panel\\Screen Saver.Vivix", "speed"}), 0);
    // With a value name `delete` removes that value; without one it removes the key and everything
    // under it, here "Saved" with its subkey "One".
    EXPECT_EQ(run({"delete", "HKCU\\Control Panel\\Screen Saver.Vivix\\saved"}), 0);
    ASSERT_EQ(run({"list", "HKCU\\Control Panel\\Screen Saver.Vivix"}), 0);
    EXPECT_EQ(out, "Active=string:Bezier\nOdd=hex(11):01\nPreviewPos=hex:01,ab\n");
    // The refused deletion of HKCR must have left its contents alone.
    EXPECT_TRUE(regKeyExists(reg, RegRoot::ClassesRoot, ".vvx"));
}

// Names and text that hold terminal controls are listed escaped; plain text is listed as it is.
TEST_F(RegistryToolTest, ListPrintsControlCharactersEscaped) {
    const std::string key = "HKCU\\Evil";
    // The controls are stored as given and escaped only when listed. ESC [2J would clear a
    // terminal's screen.
    ASSERT_EQ(run({"set", key + "\\Clear\x1b[2J", "", "x"}), 0);
    ASSERT_EQ(run({"set", key, "Title\x07", "a\x1b]0;owned\x07z"}), 0);
    // The bytes c2 9b are the UTF-8 form of U+009B, a one-character control sequence introducer.
    // The literal is split because "\x9b31" would be read as one longer hex escape.
    ASSERT_EQ(run({"set", key, "Csi",
                   "\xc2\x9b"
                   "31m caf\xc3\xa9 \x7f"}),
              0);
    ASSERT_EQ(run({"set", key, "Path", "C:\\Vivix\\Saved Displays"}), 0);
    ASSERT_EQ(run({"list", key}), 0) << err;
    // Only the control bytes become \x escapes. The accented letter stays as its two UTF-8 bytes,
    // and the backslashes in the path are not doubled.
    EXPECT_EQ(out,
              "Clear\\x1b[2J\\\n"
              "Csi=string:\\xc2\\x9b31m caf\xc3\xa9 \\x7f\n"
              "Path=string:C:\\Vivix\\Saved Displays\n"
              "Title\\x07=string:a\\x1b]0;owned\\x07z\n");
}

// Runs one tool command into strings; its exit code.
int runTool(Registry& reg, const std::vector<std::string>& args, std::string& out,
            std::string& err) {
    // Does the same as the fixture's run, but takes the registry as an argument, so that it also
    // works on one opened inside the unprivileged callback.
    char* outBuf = nullptr;
    char* errBuf = nullptr;
    size_t outLen = 0, errLen = 0;
    FILE* o = open_memstream(&outBuf, &outLen);
    FILE* e = open_memstream(&errBuf, &errLen);
    const int rc = runRegistryTool(reg, args, o, e);
    fclose(o);
    fclose(e);
    out.assign(outBuf, outLen);
    err.assign(errBuf, errLen);
    free(outBuf);
    free(errBuf);
    return rc;
}

// A database that cannot be written, in a folder that can or cannot, still lists; a write says
// SQLite's reason. A database that cannot be opened at all says SQLite's reason and the file.
TEST(RegistryToolReadOnlyTest, ReadingWorksWhenTheDatabaseOrItsFolderIsReadOnly) {
    for (const bool folderReadOnly : {false, true}) {
        SCOPED_TRACE(folderReadOnly ? "read-only folder" : "read-only file");
        test::TempFolder tmp;
        const std::string path = tmp.path + "/registry.sqlite";
        {
            Registry reg;
            ASSERT_TRUE(openRegistry(reg, path));
            std::string out, err;
            ASSERT_EQ(runTool(reg, {"set", "HKCU\\Kept", "Name", "Value"}, out, err), 0) << err;
        }
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        // Mode 0555 also stops SQLite from creating its helper files beside the database, while
        // 0777 lets any user create them.
        ASSERT_EQ(chmod(tmp.path.c_str(), folderReadOnly ? 0555 : 0777), 0);
        // File modes do not hold back root, so the checks go through runUnprivileged. They return
        // a separate number for each step that fails, and that number shows up in the comparison
        // with 0.
        const int code = test::runUnprivileged([&] {
            Registry reg;
            const Result opened = openRegistry(reg, path);
            // Opening has to succeed and mark the registry as read-only, rather than fail because
            // it cannot write.
            if (!opened || !reg.readOnly) {
                return 1;
            }
            std::string out, err;
            if (runTool(reg, {"list", "HKCU\\Kept"}, out, err) != 0 ||
                out != "Name=string:Value\n") {
                return 2;
            }
            // The write fails with exit code 1, not 2, since the command itself is valid, and
            // SQLite's own wording must reach the user.
            if (runTool(reg, {"set", "HKCU\\Kept", "Name", "Other"}, out, err) != 1 ||
                err.find("attempt to write a readonly database") == std::string::npos) {
                return 3;
            }
            return 0;
        });
        EXPECT_EQ(code, 0);
    }

    Registry reg;
    // The folder does not exist here, so the open fails; the message carries the path, SQLite's
    // reason and the system's error text.
    const Result missing = openRegistry(reg, "/nonexistent-vivix/registry.sqlite");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.reason,
              "the registry /nonexistent-vivix/registry.sqlite cannot be opened: unable to open "
              "database file (No such file or directory)");
}

}  // namespace
}  // namespace vivix
