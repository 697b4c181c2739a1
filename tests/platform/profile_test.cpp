/*
 * Checks reading and writing of INI-style profile files: strings, integers, checksummed structs,
 * whole sections and snapshots. Input is mostly written raw and results are mostly compared byte
 * for byte, so the parser and the writer are not judged by each other alone. The fixture gives
 * each test a folder with one file name in it, and the failure tests also look at what else lies
 * in that folder. The last test reads through a snapshot taken once, where the others go back to
 * the file on each call.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "temp_folder.h"

namespace vivix {
namespace {

// Binary mode here and in writeRaw keeps line ends exactly as they are, which the CRLF checks
// depend on.
std::string readBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The stream is a temporary object, so it is flushed and closed by the end of the statement and
// the text is in the file when the function returns.
void writeRaw(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class ProfileTest : public ::testing::Test {
protected:
    // tmp must be declared before file, whose initializer uses its path.
    test::TempFolder tmp;
    std::string file = tmp.path + "/Bezier.VVX";
};

TEST_F(ProfileTest, ReadsWithThePlatformRulesWhateverTheLineEnds) {
    const std::string lines[] = {
        "; a comment",
        "[ Bezier ]",
        "Used=1",
        "  Path  =  C:\\Vivix\\x.bmp  ",
        "Quoted=\"  spaced  \"",
        "Single='x'",
        "Half=\"open",
        "Empty=",
        "Used=2",
        "",
        "[palette]",
        "RedEffect=6",
    };
    for (const char* end : {"\n", "\r\n", "\r"}) {
        std::string text;
        for (const std::string& l : lines) {
            text += l + end;
        }
        writeRaw(file, text);
        struct Case {
            const char* app;
            const char* key;
            const char* def;
            const char* expected;
        };
        // A value loses the blanks around it and then one pair of matching quotes, so "  spaced  "
        // keeps its inner blanks and the half-open quote stays. A key with an empty value returns
        // the empty string, not the default. A default loses only its trailing blanks: " x " comes
        // back as " x".
        const Case cases[] = {
            {"Bezier", "Used", "", "1"},  // the first of two equal keys
            {"BEZIER", "path", "", "C:\\Vivix\\x.bmp"},
            {"Bezier", "Quoted", "", "  spaced  "},
            {"Bezier", "Single", "", "x"},
            {"Bezier", "Half", "", "\"open"},
            {"Bezier", "Empty", "dflt", ""},
            {"Bezier", "Missing", "dflt  \t", "dflt"},
            {"Bezier", "RedEffect", "", ""},  // keys belong to their own section only
            {"Palette", "REDEFFECT", "", "6"},
            {"Nowhere", "Used", " x ", " x"},
            {"Bezier", "; a comment", "-", "-"},
        };
        for (const Case& c : cases) {
            // For a one-character line end, end[1] is the terminating zero, so the message shows
            // 100 for LF, 130 for CR and 1310 for CRLF.
            EXPECT_EQ(getProfileString(c.app, c.key, c.def, file), c.expected)
                << c.app << "/" << c.key << " with line end " << int(end[0]) << int(end[1]);
        }
        // Section names come back in file order and in the file's own spelling, without the blanks
        // inside the brackets.
        EXPECT_EQ(getProfileSectionNames(file), (std::vector<std::string>{"Bezier", "palette"}));
    }
    EXPECT_EQ(getProfileString("Bezier", "Used", "missing", tmp.path + "/none.VVX"), "missing");
}

TEST_F(ProfileTest, SizeLimitTruncatesAndCountsTheCopiedCharacters) {
    writeRaw(file, "[A]\r\nK=abcdefg\r\n");
    struct Case {
        uint32_t size;
        uint32_t copied;
        const char* text;
    };
    // The size includes the terminator and the result does not: size 5 copies "abcd" and returns
    // 4, and size 1 leaves room for the terminator alone.
    const Case cases[] = {
        {100, 7, "abcdefg"}, {8, 7, "abcdefg"}, {7, 6, "abcdef"}, {5, 4, "abcd"}, {1, 0, ""}};
    for (const Case& c : cases) {
        char buf[16];
        memset(buf, 'X', sizeof buf);
        // The buffer holds 16 bytes, so the case of 100 is passed as 16, still more than the value
        // needs.
        uint32_t size = c.size < sizeof buf ? c.size : uint32_t(sizeof buf);
        EXPECT_EQ(getProfileString("A", "K", "", buf, size, file), c.copied) << c.size;
        EXPECT_STREQ(buf, c.text) << c.size;
    }
    // With size 0 there is no room even for a terminator, so nothing may be written.
    char untouched = 'X';
    EXPECT_EQ(getProfileString("A", "K", "", &untouched, 0, file), 0u);
    EXPECT_EQ(untouched, 'X');
}

TEST_F(ProfileTest, IntegersTakeTheLeadingDecimalNumber) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    // Reading stops at the first character that is not a digit, so "42A9" gives 42 and "0x10"
    // gives 0. Text without a leading number, such as "B42" or "-", gives 0, while an empty value
    // falls back to the default 99. Quotes are already gone when the number is read.
    const Case cases[] = {
        {"42", 42},  {"+1", 1},      {"-17", -17}, {"42A9", 42}, {"B42", 0},
        {" 7 ", 7},  {"\"12\"", 12}, {"", 99},     {"-", 0},     {"2147483647", INT32_MAX},
        {"0x10", 0},
    };
    std::string text = "[S]\r\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        text += "K" + std::to_string(i) + "=" + cases[i].text + "\r\n";
    }
    writeRaw(file, text);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(getProfileInt("S", "K" + std::to_string(i), 99, file), cases[i].expected)
            << cases[i].text;
    }
    EXPECT_EQ(getProfileInt("S", "Missing", -5, file), -5);
}

TEST_F(ProfileTest, StructsCarryHexAndAChecksum) {
    // Length 7 takes in the terminator, hence the 00 before the checksum. The checksum is the sum
    // of the data bytes modulo 256: the letters of "abacus" add up to 623 = 0x26F, which leaves
    // 6F. For the reds below, 6 * 255 = 1530 = 0x5FA leaves FA.
    ASSERT_TRUE(writeProfileStruct("Palette", "Custom0", "abacus", 7, file));
    EXPECT_EQ(getProfileString("Palette", "Custom0", "", file), "616261637573006F");
    const uint8_t reds[18] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    ASSERT_TRUE(writeProfileStruct("Palette", "Custom23", reds, 18, file));
    EXPECT_EQ(getProfileString("Palette", "Custom23", "", file),
              "FF0000FF0000FF0000FF0000FF0000FF0000FA");
    uint8_t back[18] = {};
    ASSERT_TRUE(getProfileStruct("palette", "custom23", back, 18, file));
    EXPECT_EQ(memcmp(back, reds, 18), 0);

    struct Case {
        const char* text;
        bool ok;
    };
    // The length must be exactly two digits per byte plus two for the checksum, 16 here. 6E and 70
    // lie just below and just above the right sum 6F, so the comparison has to be exact.
    const Case cases[] = {
        {"616261637573006F", true},
        {"616261637573006f", true},     // lower-case digits read as well
        {"616261637573006E", false},    // checksum
        {"6162616375730070", false},    // data changed, checksum kept
        {"61626163757300", false},      // too short
        {"616261637573006F00", false},  // too long
        {"6162616375G3006F", false},    // not hex
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeProfileString("T", "K", c.text, file));
        // The filler shows that a failed read leaves the caller's buffer alone. The bad digit G
        // comes after five good bytes, so nothing may be stored before the whole text has been
        // checked.
        char data[7] = {'z', 'z', 'z', 'z', 'z', 'z', 'z'};
        EXPECT_EQ(getProfileStruct("T", "K", data, 7, file), c.ok) << c.text;
        EXPECT_EQ(memcmp(data, c.ok ? "abacus" : "zzzzzzz", 7), 0) << c.text;
    }
    EXPECT_FALSE(getProfileStruct("T", "Missing", back, 18, file));
}

TEST_F(ProfileTest, WritesKeepTheFileInPlaceAndUseCrlf) {
    // Each step and the whole file after it.
    writeRaw(file, "; kept\n[Bezier]\nUsed=1\n\n[Palette]\nRedEffect=1\n");
    struct Step {
        const char* app;
        std::optional<std::string_view> key;
        std::optional<std::string_view> value;
        const char* after;
    };
    // The steps run on one file and each expects the result of the one before, so their order
    // matters. No value deletes the key, and no key deletes the section, while an empty value
    // still writes "Path=". The first write turns all line ends into CRLF and keeps the file's
    // spelling of names. A new key goes above the blank line that closes its section, and a new
    // section goes to the end.
    const Step steps[] = {
        {"BEZIER", "used", "2", "; kept\r\n[Bezier]\r\nUsed=2\r\n\r\n[Palette]\r\nRedEffect=1\r\n"},
        {"Bezier", "Path", "",
         "; kept\r\n[Bezier]\r\nUsed=2\r\nPath=\r\n\r\n[Palette]\r\nRedEffect=1\r\n"},
        {"Plasma", "Used", "1",
         "; kept\r\n[Bezier]\r\nUsed=2\r\nPath=\r\n\r\n[Palette]\r\nRedEffect=1\r\n"
         "[Plasma]\r\nUsed=1\r\n"},
        {"bezier", "USED", std::nullopt,
         "; kept\r\n[Bezier]\r\nPath=\r\n\r\n[Palette]\r\nRedEffect=1\r\n[Plasma]\r\nUsed=1\r\n"},
        {"Palette", std::nullopt, std::nullopt,
         "; kept\r\n[Bezier]\r\nPath=\r\n\r\n[Plasma]\r\nUsed=1\r\n"},
        // Deleting what is not there changes nothing.
        {"Nowhere", "Used", std::nullopt,
         "; kept\r\n[Bezier]\r\nPath=\r\n\r\n[Plasma]\r\nUsed=1\r\n"},
        {"Nowhere", std::nullopt, std::nullopt,
         "; kept\r\n[Bezier]\r\nPath=\r\n\r\n[Plasma]\r\nUsed=1\r\n"},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(writeProfileString(s.app, s.key, s.value, file));
        EXPECT_EQ(readBack(file), s.after);
    }
    // A new file starts with its first section.
    std::string fresh = tmp.path + "/fresh.ini";
    ASSERT_TRUE(writeProfileString("App", "key", "val", fresh));
    EXPECT_EQ(readBack(fresh), "[App]\r\nkey=val\r\n");
    // Deleting from a file that does not exist counts as done and must not create it.
    EXPECT_TRUE(writeProfileString("Gone", std::nullopt, std::nullopt, tmp.path + "/no.ini"));
    EXPECT_FALSE(std::filesystem::exists(tmp.path + "/no.ini"));
}

TEST_F(ProfileTest, WholeSectionWritesReplaceTheSection) {
    writeRaw(file, "[Bezier]\r\nUsed=1\r\nOld=x\r\n[Palette]\r\nRedEffect=1\r\n");
    // Lines are stored just as given, with the blanks around "Lines = 3", and only reading trims
    // them to "Lines=3". The section keeps its place and its header spelling, and old keys missing
    // from the new list are gone.
    ASSERT_TRUE(writeProfileSection("bezier", {"Used=1", "Path=C:\\a.bmp", " Lines = 3 "}, file));
    EXPECT_EQ(
        readBack(file),
        "[Bezier]\r\nUsed=1\r\nPath=C:\\a.bmp\r\n Lines = 3 \r\n[Palette]\r\nRedEffect=1\r\n");
    EXPECT_EQ(getProfileInt("Bezier", "Lines", 0, file), 3);
    EXPECT_EQ(getProfileString("Bezier", "Old", "none", file), "none");
    EXPECT_EQ(getProfileSection("BEZIER", file),
              (std::vector<std::string>{"Used=1", "Path=C:\\a.bmp", "Lines=3"}));
    ASSERT_TRUE(writeProfileSection("Sequencer", {"Count=0"}, file));
    EXPECT_EQ(getProfileSectionNames(file),
              (std::vector<std::string>{"Bezier", "Palette", "Sequencer"}));
}

TEST_F(ProfileTest, AFailedWriteLeavesTheOldFileWhole) {
    std::string old = "[Bezier]\r\nUsed=1\r\n";
    writeRaw(file, old);
    // The file-size limit makes the write fail part way through the temporary file.
    struct sigaction ignore {
    }, saved{};
    // By default SIGXFSZ would end the test process. Once it is ignored, a write beyond the limit
    // fails with an error that the code under test can report.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved);
    rlimit limit{}, small{};
    getrlimit(RLIMIT_FSIZE, &limit);
    small = limit;
    // Only the soft limit drops. The hard limit stays, because an unprivileged process could not
    // raise it again. 64 bytes hold the old content but not the 4096-character value.
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    bool written = writeProfileString("Bezier", "Path", std::string(4096, 'p'), file);
    // The limit and the signal action are put back before any check, since they apply to the whole
    // process, including output that the test framework may write to a file.
    setrlimit(RLIMIT_FSIZE, &limit);
    sigaction(SIGXFSZ, &saved, nullptr);

    EXPECT_FALSE(written);
    EXPECT_EQ(readBack(file), old);
    int entries = 0;
    // Only the profile itself may remain in the folder, so the count must be 1.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.path)) {
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "the temporary file was left behind";
    // A read-only file is refused, as the platform refused it, and keeps its content.
    ASSERT_TRUE(setReadOnly(file, true));
    EXPECT_FALSE(writeProfileString("Bezier", "Used", "0", file));
    EXPECT_EQ(readBack(file), old);
    // A folder that does not exist cannot be written and creates nothing.
    EXPECT_FALSE(writeProfileString("A", "K", "V", tmp.path + "/missing/x.ini"));
}

TEST_F(ProfileTest, AFileThatCannotBeReadReadsEmptyAndIsNeverOverwritten) {
    // A link to itself exists but can never be read.
    std::string loop = tmp.path + "/loop.ini";
    // Opening the link fails with a loop error, not as a missing file. The writer has to tell the
    // two apart: a missing file starts out empty and is created, but treating an unreadable one as
    // empty would replace its content with the new key alone.
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    EXPECT_EQ(getProfileString("A", "K", "dflt", loop), "dflt");
    EXPECT_FALSE(writeProfileString("A", "K", "V", loop));
    EXPECT_TRUE(std::filesystem::is_symlink(loop));
    if (geteuid() != 0) {  // permissions do not stop root
        writeRaw(file, "[A]\r\nK=old\r\n");
        std::filesystem::permissions(file, std::filesystem::perms::none);
        EXPECT_EQ(getProfileString("A", "K", "dflt", file), "dflt");
        EXPECT_FALSE(writeProfileString("B", "K", "V", file));
        // Read permission is given back only so that readBack can show that the content survived
        // the refused write.
        std::filesystem::permissions(file, std::filesystem::perms::owner_read);
        EXPECT_EQ(readBack(file), "[A]\r\nK=old\r\n");
    }
}

}  // namespace
}  // namespace vivix

namespace vivix {
namespace {

TEST(ProfileSnapshotTest, ASnapshotReadsLikeTheFileAndKeepsItsVersion) {
    test::TempFolder tmp;
    const std::string file = tmp.path + "/s.ini";
    // The second section [a] equals [A] without case, so the lookup of "a" and "KEY" must find the
    // first one and return "quoted", not "second".
    writeRaw(file, "[A]\nKey= \"quoted\" \nN=-42x\nS=616261637573006F\n[a]\nKey=second\n");
    const ProfileSnapshot snapshot = readProfileSnapshot(file);
    // Changes the file after the snapshot was taken: the snapshot must go on giving the old
    // values, while the call with the path near the end sees "changed".
    writeRaw(file, "[A]\nKey=changed\n");

    EXPECT_EQ("quoted", getProfileString(snapshot, "a", "KEY", "d"));
    EXPECT_EQ("d", getProfileString(snapshot, "B", "Key", "d  "));
    EXPECT_EQ(-42, getProfileInt(snapshot, "A", "N", 7));
    EXPECT_EQ(7, getProfileInt(snapshot, "A", "Missing", 7));
    char text[7] = {};
    EXPECT_TRUE(getProfileStruct(snapshot, "A", "S", text, 7));
    EXPECT_STREQ("abacus", text);
    EXPECT_EQ("changed", getProfileString("A", "Key", "", file));
    // A missing file gives a snapshot without sections, so lookups in it end at their defaults.
    EXPECT_TRUE(readProfileSnapshot(tmp.path + "/missing.ini").sections.empty());
}

}  // namespace
}  // namespace vivix
