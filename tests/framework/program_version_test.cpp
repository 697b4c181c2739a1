/*
 * Checks how a build date turns into a version of year and month-day, and how that version and the
 * related records are written to and read from the registry. The date tests are plain calls. The
 * registry tests share a fixture that opens a registry file in a temporary folder before each test
 * and closes it afterwards. Within one test the keys stay once created, so the expectations for a
 * missing key or value stand before the write that ends that state.
 */
#include "framework/program_version.h"

#include <gtest/gtest.h>

#include "../platform/temp_folder.h"
#include "framework/sound_sync_block.h"
#include "framework/version_records.h"

namespace vivix {
namespace {

// The minor part is month * 100 + day, so "Sep  5 2000" gives 9 * 100 + 5 = 905. The input has the
// layout of the compiler's __DATE__, which pads a one-digit day with a space. The table holds each
// month once.
TEST(ProgramVersionTest, BuildDatesGiveYearAndMonthDay) {
    struct Case {
        const char* date;
        uint16_t major, minor;
    };
    const Case cases[] = {
        {"Sep  5 2000", 2000, 905},  {"Jan  1 1999", 1999, 101},  {"Feb 28 2001", 2001, 228},
        {"Mar 31 2002", 2002, 331},  {"Apr 10 2003", 2003, 410},  {"May 15 2004", 2004, 515},
        {"Jun 30 2005", 2005, 630},  {"Jul  4 2006", 2006, 704},  {"Aug 21 2007", 2007, 821},
        {"Oct  9 2008", 2008, 1009}, {"Nov 11 2009", 2009, 1111}, {"Dec 25 2010", 2010, 1225},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(programVersionFromBuildDate(c.date), (ProgramVersion{c.major, c.minor}))
            << c.date;
    }
    // Text too short to hold a date and a null pointer both yield the default version.
    EXPECT_EQ(programVersionFromBuildDate("Sep"), ProgramVersion{});
    EXPECT_EQ(programVersionFromBuildDate(nullptr), ProgramVersion{});
    // The minor part is padded to four digits; without that, 905 and 1009 would print with
    // different widths.
    EXPECT_EQ(formatProgramVersion({2000, 905}), "v2000.0905");
}

TEST(ProgramVersionTest, TheReleaseDateFixesTheVersion) {
    EXPECT_EQ(buildDateFromIsoDate("2000-09-05"), "Sep  5 2000");
    EXPECT_EQ(buildDateFromIsoDate("2026-12-18"), "Dec 18 2026");
    // An invalid month, a trailing character or another field order gives an empty string, not a
    // partly converted date.
    for (const char* bad : {"", "2000-13-01", "2000-00-10", "2000-09-05x", "5 Sep 2000"}) {
        EXPECT_EQ(buildDateFromIsoDate(bad), "") << bad;
    }
    const ProgramVersion v =
        programVersionFromBuildDate(buildDateFromIsoDate(VIVIX_RELEASE_DATE).c_str());
    EXPECT_EQ(releaseProgramVersion(), v);
    // If both sides above had fallen back to the default version they would still compare equal;
    // the year check rules that out.
    EXPECT_GT(v.major, 1999);
}

struct VersionRecordsTest : ::testing::Test {
    test::TempFolder folder;
    Registry reg;
    void SetUp() override { ASSERT_TRUE(openRegistry(reg, folder.path + "/registry.sqlite")); }
    void TearDown() override { closeRegistry(reg); }
    // A failed ASSERT leaves only this helper, so the calling test would carry on without the key.
    void setMachineDefault(const char* path, const char* text) {
        RegKey key;
        ASSERT_EQ(regCreateKey(reg, RegRoot::LocalMachine, path, &key), kRegOk);
        ASSERT_EQ(regSetString(reg, key, "", text), kRegOk);
    }
};

TEST_F(VersionRecordsTest, ProgramRecordsAndThePeersStructVer) {
    ASSERT_EQ(writeVersionRecords(reg, {2000, 905}), kRegOk);
    ASSERT_EQ(writeStructVer(reg), kRegOk);
    RegKey key;
    ASSERT_EQ(regOpenKey(reg, RegRoot::CurrentUser, "Software\\Vivix", &key), kRegOk);
    uint32_t value = 0;
    EXPECT_EQ(regGetDword(reg, key, "Current Version", value), kRegOk);
    EXPECT_EQ(value, 2000u);
    EXPECT_EQ(regGetDword(reg, key, "Build", value), kRegOk);
    EXPECT_EQ(value, 905u);
    EXPECT_EQ(regGetDword(reg, key, "StructVer", value), kRegOk);
    EXPECT_EQ(value, kSoundSyncBlockVersion);

    EXPECT_EQ(readPeerStructVer(reg), 0u);  // no peer installed
    RegKey peer;
    ASSERT_EQ(regCreateKey(reg, RegRoot::CurrentUser, "Software\\SonoDeck", &peer), kRegOk);
    EXPECT_EQ(readPeerStructVer(reg), 0u);
    // Only the low 16 bits count: 0x1000D reads back as 0x000D = 13.
    for (uint32_t stored : {13u, 0x1000Du, 12u}) {
        ASSERT_EQ(regSetDword(reg, peer, "StructVer", stored), kRegOk);
        EXPECT_EQ(readPeerStructVer(reg), stored & 0xFFFFu);
    }
}

TEST_F(VersionRecordsTest, MediaPlayerAndPlugInKeys) {
    EXPECT_FALSE(isMediaPlayerPlugInInstalled(reg));
    setMachineDefault("SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command", "/bin/true \"%1\"");
    EXPECT_FALSE(isMediaPlayerPlugInInstalled(reg));
    RegKey key;
    ASSERT_EQ(regCreateKey(reg, RegRoot::CurrentUser, "Software\\Quorvane\\Plugins\\WinAMP", &key),
              kRegOk);
    EXPECT_TRUE(isMediaPlayerPlugInInstalled(reg));

    struct Case {
        const char* command;
        const char* program;
    };
    // A quoted command gives the text between its first quotes. An unquoted one is cut behind the
    // first ".exe", matched in lower case only, so "PLAYER.EXE /x" comes back whole.
    for (Case c : {Case{"\"C:\\Winamp\\winamp.exe\" \"%1\"", "C:\\Winamp\\winamp.exe"},
                   Case{"player.exe.exe /x", "player.exe"}, Case{"PLAYER.EXE /x", "PLAYER.EXE /x"},
                   Case{"/usr/bin/player", "/usr/bin/player"}, Case{"", ""}}) {
        EXPECT_EQ(commandProgramPath(c.command), c.program) << c.command;
    }
}

TEST_F(VersionRecordsTest, StartingThePeerNeedsItsPathAndTheFullScreen) {
    EXPECT_FALSE(startSoundPeer(reg, 480, 480, false));  // no peer installed
    EXPECT_FALSE(startMediaPlayer(reg));
    setMachineDefault("Software\\SonoDeck", "/bin/true");
    // With the last argument true a 400 x 480 window is refused and 480 x 480 accepted; with false
    // the size does not matter here.
    EXPECT_FALSE(startSoundPeer(reg, 400, 480, true));  // not a full-screen window
    EXPECT_TRUE(startSoundPeer(reg, 480, 480, true));
    EXPECT_TRUE(startSoundPeer(reg, 400, 480, false));
    setMachineDefault("SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command",
                      "/bin/true; rm -rf x");
    EXPECT_FALSE(startMediaPlayer(reg));  // one program path, never a shell line
    setMachineDefault("SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command", "\"/bin/true\"");
    EXPECT_TRUE(startMediaPlayer(reg));
}

}  // namespace
}  // namespace vivix
