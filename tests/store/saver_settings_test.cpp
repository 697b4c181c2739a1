/*
 * Tests the saver's settings in the registry, from single values up to the whole settings
 * structure, along with the file association and the number format of ini files. Most values live
 * under the user's settings key, but the grace period is kept as text under the machine's Winlogon
 * key. Reading does not start from a blank structure: some fields keep what they held when their
 * value is missing, others are reset or given a default. The tests therefore put known values in
 * the structure before they read.
 */
#include "store/saver_settings.h"

#include <gtest/gtest.h>

#include "store/file_association.h"
#include "store/settings_key.h"
#include "store_fixture.h"

namespace vivix::test {
namespace {

using SaverSettingsTest = StoreFixture;

TEST_F(SaverSettingsTest, TheKeyIsCreatedOnceAndItsExistenceNoted) {
    // The key was absent when this store was set up, yet it exists by the time the test runs; the
    // flag records the state before creation.
    EXPECT_FALSE(store.settingsKeyExisted);
    EXPECT_TRUE(userKeyExists(registry, "Control Panel\\Screen Saver.Vivix"));
    // A second store on the same registry finds the key already there and so gets the opposite
    // flag.
    Store second;
    second.registry = &registry;
    initSettingsKey(second);
    EXPECT_TRUE(second.settingsKeyExisted);
}

TEST_F(SaverSettingsTest, ValuesAreZeroFilledOnFailureAndDeletingAMissingOneSucceeds) {
    uint8_t buffer[8];
    // The buffer is filled with a non-zero pattern so that the zeros expected after a failed read
    // are visible.
    std::memset(buffer, 0xAB, sizeof buffer);
    EXPECT_FALSE(readSettingsValue(store, "Nothing", kRegBinary, buffer, sizeof buffer));
    EXPECT_EQ(std::string(8, '\0'), std::string(reinterpret_cast<char*>(buffer), 8));
    // Writing no data deletes the value, and the value being absent already is not an error.
    EXPECT_TRUE(writeSettingsValue(store, "Nothing", kRegBinary, nullptr, 0));

    // A value longer than the buffer is not read at all.
    writeSettingsString(store, "Slogan", "a long slogan");
    std::memset(buffer, 0xAB, sizeof buffer);
    // The text does not fit in four bytes, so the read fails instead of returning its beginning.
    EXPECT_FALSE(readSettingsValue(store, "Slogan", kRegString, buffer, 4));
    EXPECT_EQ(0, buffer[0]);

    deleteKeyTree(registry, RegRoot::CurrentUser, "Control Panel\\Screen Saver.Vivix");
    // A write does not bring a deleted settings key back; it fails. The two bytes are the letter
    // and its terminating zero.
    EXPECT_FALSE(writeSettingsValue(store, "Active", kRegString, "x", 2));
    EXPECT_EQ(kRegBadKey, deleteKeyTree(registry, RegRoot::CurrentUser, ""));
}

TEST_F(SaverSettingsTest, ReadingKeepsMissingValuesAndResetsTheSoundOptions) {
    setProcessStartDefaults(store.settings);
    // These start values differ from the 10 and 6 expected after the read, so the checks show that
    // reading replaced them.
    EXPECT_EQ(1000, store.settings.homingRate);
    EXPECT_EQ(7, store.settings.gracePeriod);
    store.settings.showTrackInfo = 1;
    store.settings.blankTimeout = 17;
    // Any type of 4-byte value is a little-endian number.
    writeSettingsNumber(store, "CaptureScale", 55, kRegDword);
    // A negative number stored as four binary bytes must come back with its sign.
    writeSettingsNumber(store, "DurationMod", -20, kRegBinary);
    // Used because no Speed is stored: 250 lies in the class from 234 to 300, which gives 5.
    store.hooks.processorMhz = [] { return 250u; };

    readSaverSettings(store);
    EXPECT_EQ(0, store.settings.showTrackInfo);  // not kept: reset before the reads
    EXPECT_EQ(10, store.settings.homingRate);
    EXPECT_EQ(17, store.settings.blankTimeout);  // missing: kept
    EXPECT_EQ(55, store.settings.captureScale);
    EXPECT_EQ(-20, store.settings.durationMod);
    EXPECT_EQ(6, store.settings.gracePeriod);  // the NT family's default
    EXPECT_EQ(5, store.settings.speed);        // no "Speed": the class of 250 MHz
}

TEST_F(SaverSettingsTest, WrittenSettingsReadBackAndTheGracePeriodIsDecimalText) {
    store.settings.priorityClass = 0x80;
    store.settings.titleSeconds = 30;
    store.settings.gracePeriod = 0;
    // None of the processor classes gives 12, so getting it back later proves that the stored
    // Speed was read.
    store.settings.speed = 12;
    store.settings.disableMouse = 1;
    writeSaverSettings(store);

    std::string grace;
    ASSERT_TRUE(readKeyString(registry, RegRoot::LocalMachine,
                              "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
                              "ScreenSaverGracePeriod", grace));
    EXPECT_EQ("0", grace);
    uint32_t type = 0, size = 4;
    uint8_t bytes[4];
    RegKey key = settingsKey(store);
    ASSERT_EQ(kRegOk, regQueryValue(registry, key, "Speed", &type, bytes, &size));
    EXPECT_EQ(kRegDword, type);
    ASSERT_EQ(kRegOk, regQueryValue(registry, key, "ShowName", &type, bytes, &size));
    EXPECT_EQ(kRegBinary, type);

    // Changes the text behind the structure's back, so the 45 expected below can only come from
    // this key.
    writeKeyString(registry, RegRoot::LocalMachine,
                   "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
                   "ScreenSaverGracePeriod", "45");
    // Keeps a copy for comparison and then clears the live settings, so that what is read back
    // cannot be left over from before the write.
    SaverSettings written = store.settings;
    store.settings = SaverSettings{};
    readSaverSettings(store);
    EXPECT_EQ(0x80, store.settings.priorityClass);
    EXPECT_EQ(30, store.settings.titleSeconds);
    EXPECT_EQ(12, store.settings.speed);
    EXPECT_EQ(1, store.settings.disableMouse);
    EXPECT_EQ(45, store.settings.gracePeriod);
    EXPECT_EQ(written.blankTimeout, store.settings.blankTimeout);
}

// The upper bound belongs to its class, so the cases sit on both sides of each step: 200 gives 0
// and 201 gives 3, 233 gives 3 and 234 gives 5, 300 gives 5 and 301 gives 6.
TEST(SpeedClassTest, ProcessorSpeedsFallIntoFourClasses) {
    const struct {
        uint32_t mhz;
        int32_t speed;
    } cases[] = {{0, 0}, {200, 0}, {201, 3}, {233, 3}, {234, 5}, {300, 5}, {301, 6}, {3000, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.speed, speedClassForMhz(c.mhz)) << c.mhz;
    }
}

TEST_F(SaverSettingsTest, FileAssociationRunsTheSaverOnTheFile) {
    // The program path is used for the icon; the open command names the saver by its file name and
    // passes the opened file after /S.
    ASSERT_TRUE(writeFileAssociation(registry, "/opt/vivix/vivix"));
    std::string text;
    ASSERT_TRUE(readKeyString(registry, RegRoot::ClassesRoot, ".VVX", "", text));
    EXPECT_EQ("Vivix", text);
    ASSERT_TRUE(readKeyString(registry, RegRoot::ClassesRoot, ".VVX", "Content Type", text));
    EXPECT_EQ("application/vivix", text);
    ASSERT_TRUE(
        readKeyString(registry, RegRoot::ClassesRoot, "Vivix\\shell\\open\\command", "", text));
    EXPECT_EQ("Vivix.SCR /S %1", text);
    ASSERT_TRUE(readKeyString(registry, RegRoot::ClassesRoot, "Vivix\\DefaultIcon", "", text));
    EXPECT_EQ("/opt/vivix/vivix,1", text);
}

TEST_F(SaverSettingsTest, IniNumbersAreUnsignedDecimal) {
    const std::string file = temp.path + "/n.ini";
    // The largest 32-bit value: formatted as a signed number it would come out as -1.
    ASSERT_TRUE(writeIniNumber("S", "K", 4294967295u, file));
    EXPECT_EQ("[S]\r\nK=4294967295\r\n", readText(file));
}

}  // namespace
}  // namespace vivix::test
