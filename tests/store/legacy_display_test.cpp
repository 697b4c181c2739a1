/*
 * Checks how displays kept in the registry, and binary display files, are read into the running
 * module lists, palette and display settings. The registry tests build a key tree by hand, load it
 * and compare the result, including the values used where nothing was stored. The binary tests
 * assemble a file record by record; importing one fills a registry tree, which the registry loader
 * can then read. Loading a binary file by its display name goes further and leaves a text file in
 * its place.
 */
#include "store/legacy_display.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/profile.h"

#include "store/display_file.h"
#include "store/old_display_file.h"
#include "store/saved_displays.h"
#include "store_fixture.h"

namespace vivix::test {
namespace {

// Adds helpers that write a display's registry keys directly, so a test can leave out chosen
// values or store ones that a normal save would not produce.
struct LegacyDisplayTest : StoreFixture {
    // The sub-path is appended as it stands, so it has to bring its own leading backslash.
    RegKey key(const std::string& name, const std::string& sub) {
        RegKey k;
        regCreateKey(registry, RegRoot::CurrentUser, legacyDisplayPath(store, name) + sub, &k);
        return k;
    }
    // The cast keeps the bit pattern, so a negative number is stored as its 32-bit two's
    // complement.
    void number(const RegKey& k, const char* name, int32_t v) {
        regSetDword(registry, k, name, uint32_t(v));
    }
};

TEST_F(LegacyDisplayTest, SlotsFallBackToTheLimitsWhileFileSlotsFallBackToTheDeclaredRange) {
    useFolder();
    RegKey bezier = key("Old", "\\Modules\\Bezier");
    // Only the value of slot 1 is stored; its range and source are left out on purpose so that the
    // fallbacks show.
    number(bezier, "Control1", 12);
    regSetString(registry, bezier, "Path", "/a.bmp");
    number(key("Old", ""), "ClearFirst", 0);
    RegKey pal = key("Old", "\\Palette");
    // AllEffect fills all three channels first and BlueEffect then replaces the third, which gives
    // Fade, Fade, Coarse. This order holds here because no Together value is stored.
    number(pal, "AllEffect", kEffectFade);
    number(pal, "BlueEffect", kEffectCoarse);
    // Channels are indexed red, green, blue, so this value is expected in controls[1].
    number(pal, "GreenScale", 40);
    number(pal, "CycleRateRangeHi", 99);  // one value for all three channels

    ASSERT_EQ(1, loadLegacyDisplay(store, "Old"));
    const ModuleInstance& m = *fw.moduleLists[kModuleBezier];
    EXPECT_EQ(12, m.value[1]);
    EXPECT_EQ(1, m.rangeLo[1]);               // minimum
    EXPECT_EQ(50, m.rangeHi[1]);              // maximum
    EXPECT_EQ(1, m.source[1]);                // defaultSource
    EXPECT_EQ(0, m.rangeLo[kDrawStartSlot]);  // never stored: the fallbacks
    EXPECT_STREQ("/a.bmp", m.path);
    EXPECT_EQ(0, store.display.clearFirst);
    EXPECT_EQ((std::array<int32_t, 3>{kEffectFade, kEffectFade, kEffectCoarse}), palette().effect);
    EXPECT_EQ(40, palette().controls[1][kPaletteScale].value);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(99, palette().controls[c][kPaletteCycleRate].rangeHi);
    }

    // The same display through a file without the slot's line: the declared range.
    ASSERT_TRUE(saveDisplay(store, "New"));
    // Passing nullopt removes the line of slot 1 that the save has just written. The load must
    // then use the declared range 5 to 30, not the limits 1 to 50 that the registry path gave
    // above.
    writeProfileString("Bezier", "Count", std::nullopt, displayFilePath(store, "New"));
    ASSERT_EQ(1, loadDisplay(store, "New"));
    EXPECT_EQ(5, fw.moduleLists[kModuleBezier]->rangeLo[1]);
    EXPECT_EQ(30, fw.moduleLists[kModuleBezier]->rangeHi[1]);
}

TEST_F(LegacyDisplayTest, ASequencerKeyMakesASequencerOnlyDisplay) {
    // These two module keys would normally add instances; they are here to show that the Sequencer
    // key keeps them out.
    key("Seq", "\\Modules\\Bezier");
    key("Seq", "\\Modules\\Random");
    RegKey seq = key("Seq", "\\Modules\\Sequencer");
    // The item count decides how many entries are read; item n has its name under the number n,
    // its seconds under Tn and its clear flag under Cn.
    number(seq, "SeqItems", 2);
    number(seq, "OrderedPlay", 1);
    // Longer than an item name can hold: the 200 characters are expected back as the first 127.
    regSetString(registry, seq, "0", std::string(200, 'n'));
    number(seq, "T0", 30);
    number(seq, "C0", 0);
    // An item without its T and C values is still kept, with both read as 0.
    regSetString(registry, seq, "1", "Second");  // no "T1", no "C1"

    ASSERT_EQ(1, loadLegacyDisplay(store, "Seq"));
    EXPECT_EQ(1, count(kModuleSequencer));
    EXPECT_EQ(0, count(kModuleBezier));
    // The active flags are checked as well as the lists, because a kind left marked active would
    // be inconsistent with its empty list.
    EXPECT_EQ(0u, fw.kindActive[kModuleBezier]);
    EXPECT_EQ(0u, fw.kindActive[kModuleRandom]);
    ASSERT_EQ(2u, store.display.sequenceItems.size());
    EXPECT_EQ(1, store.display.orderedPlay);
    EXPECT_EQ(std::string(127, 'n'), store.display.sequenceItems[0].displayName);
    EXPECT_EQ(30, store.display.sequenceItems[0].seconds);
    EXPECT_EQ(0, store.display.sequenceItems[0].clearFirst);
    EXPECT_STREQ("Second", store.display.sequenceItems[1].displayName);
    EXPECT_EQ(0, store.display.sequenceItems[1].seconds);
    EXPECT_EQ(0, store.display.sequenceItems[1].clearFirst);
}

TEST_F(LegacyDisplayTest, TheShiftedLayoutIsConverted) {
    // Both values of Shifted go through the conversion, so all checks but the one on direction are
    // the same for 0 and 1. Each pass uses its own display name, so no key carries over.
    for (int32_t shifted : {0, 1}) {
        const std::string name = "Shift" + std::to_string(shifted);
        key(name, "\\Modules\\Bezier");
        RegKey pal = key(name, "\\Palette");
        number(pal, "Shifted", shifted);
        number(pal, "RedDensitySource", 7);  // the old layout kept the density here
        number(pal, "RedRampDecayRangeLo", 5);
        number(pal, "RedSource", 3);  // 2 or more: the old brightness values apply
        number(pal, "RedScale", 60);
        number(pal, "RedScaleLo", 10);
        number(pal, "RedScaleHi", 90);
        number(pal, "RedSense", 4);
        // With Together set, AllEffect applies to every channel and the separate GreenEffect
        // stored below is ignored.
        number(pal, "Together", 1);
        number(pal, "AllEffect", kEffectBlackout);
        number(pal, "GreenEffect", kEffectRamp);

        ASSERT_EQ(1, loadLegacyDisplay(store, name));
        const auto& red = palette().controls[0];
        // Red's stored source of 7 becomes the low end of its density range, and the density
        // source itself is 1 afterwards.
        EXPECT_EQ(7, red[kPaletteDensity].rangeLo);
        EXPECT_EQ(11, red[kPaletteDensity].rangeHi);
        EXPECT_EQ(1, red[kPaletteDensity].source);
        EXPECT_EQ(1, palette().controls[1][kPaletteDensity].rangeLo);  // the reset source 1
        EXPECT_EQ(3, red[kPaletteScale].source);
        EXPECT_EQ(60, red[kPaletteScale].value);
        EXPECT_EQ(10, red[kPaletteScale].rangeLo);
        EXPECT_EQ(90, red[kPaletteScale].rangeHi);
        EXPECT_EQ(4, red[kPaletteScale].sense);
        EXPECT_EQ(100, palette().controls[1][kPaletteScale].value);  // green's old source is 0
        // Red's stored 5 comes out of the conversion as 15, while green, which stored nothing,
        // ends at 3.
        EXPECT_EQ(15, red[kPaletteRampDecay].rangeLo);
        EXPECT_EQ(3, palette().controls[1][kPaletteRampDecay].rangeLo);
        EXPECT_EQ(kEffectBlackout, palette().effect[1]);  // "Together" wins over GreenEffect
        const int32_t direction = red[kPaletteDirection].rangeLo;
        if (shifted == 0) {
            EXPECT_EQ(-3, direction);  // untouched
        } else {
            // For Shifted 1 the exact direction is not fixed by the test: it may be any whole
            // number from -3 to 3 except 0.
            EXPECT_TRUE(direction != 0 && direction >= -3 && direction <= 3) << direction;
        }
    }
}

// A binary display file: the magic and records of key path, value name, type and data.
struct OldFile {
    // The explicit length is needed because the first byte is zero; without it the string would be
    // built empty.
    std::string bytes = std::string("\x00\x42\x00\x42", 4);
    static std::string u32(uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    }
    // Both names are stored with a length that counts their terminating zero, while the data
    // length is its exact size. Returning the object lets records be chained in file order.
    OldFile& record(const std::string& keyPath, const std::string& name, uint32_t type,
                    const std::string& data) {
        bytes += u32(uint32_t(keyPath.size() + 1)) + keyPath + '\0';
        bytes += u32(uint32_t(name.size() + 1)) + name + '\0';
        bytes += u32(type) + u32(uint32_t(data.size())) + data;
        return *this;
    }
};

TEST_F(LegacyDisplayTest, ABinaryDisplayFileIsConvertedToTheTextFormat) {
    const std::string folder = useFolder();
    writeSettingsString(store, "Active", "Kept");
    OldFile old;
    // Control0 is stored as a DWORD and RedScale as four binary bytes; both must load as numbers.
    old.record("Modules\\Bezier", "Control0", kRegDword, OldFile::u32(42))
        .record("Palette", "RedScale", kRegBinary, OldFile::u32(70))
        .record("", "ClearFirst", kRegDword, OldFile::u32(0));
    const std::string path = folder + "/Old.VVX";
    ASSERT_TRUE(writeFileAtomic(path, old.bytes));
    // Confirms that the file is recognised as binary before the load, so the later 0 proves that
    // the load converted it.
    EXPECT_EQ(1, isOldDisplayFile(path));

    ASSERT_EQ(1, loadDisplay(store, "Old"));
    EXPECT_EQ(42, fw.moduleLists[kModuleBezier]->value[0]);
    EXPECT_EQ(70, palette().controls[0][kPaletteScale].value);
    EXPECT_EQ(0, store.display.clearFirst);
    EXPECT_EQ("Old", store.display.name);
    // Loading a display, converted or not, does not make it the active one.
    EXPECT_EQ("Kept", active());
    EXPECT_EQ(0, isOldDisplayFile(path));
    // The text format's number is one more than the binary magic: the bytes 00 42 00 42 read as a
    // little-endian number give 1107313152.
    EXPECT_EQ(1107313153, getProfileInt("Header", "Magic", 0, path));
    // The conversion must leave no registry tree behind under the testing name.
    EXPECT_FALSE(userKeyExists(registry, legacyDisplayPath(store, kTestingDisplayName)));
    EXPECT_EQ(0, engine->paletteHold.load());

    // The second load takes the text path, which shows that the converted file carries the value
    // and not just the memory left from the first load.
    ASSERT_EQ(1, loadDisplay(store, "Old"));  // and it reads as a text file now
    EXPECT_EQ(42, fw.moduleLists[kModuleBezier]->value[0]);
}

TEST_F(LegacyDisplayTest, TheBinaryImporterStopsAtTheEndAndRefusesOversizedRecords) {
    OldFile good;
    good.record("Modules\\Bezier", "Control0", kRegDword, OldFile::u32(42))
        .record("Modules\\Cyclic", "Control0", kRegDword, OldFile::u32(7));
    // Removes half of the last record's four data bytes. The Bezier record before it is complete
    // and must survive, while the Cyclic one must be dropped.
    const std::string cut = good.bytes.substr(0, good.bytes.size() - 2);
    // Each case gives the file's bytes, the expected result and whether the Cyclic record should
    // reach the registry. A file that ends early still gives 1, whereas a wrong magic or an
    // oversized field gives 0.
    const struct {
        const char* what;
        std::string bytes;
        int32_t result;
        bool cyclic;
    } cases[] = {
        {"whole", good.bytes, 1, true},
        {"cut in the last record", cut, 1, false},
        {"no magic", std::string("\x01\x42\x00\x42", 4) + good.bytes.substr(4), 0, false},
        {"three bytes", std::string("\x00\x42\x00", 3), 0, false},
        {"key path over 260", OldFile().record(std::string(300, 'k'), "v", 4, "1234").bytes, 0,
         false},
        {"data over 1024", OldFile().record("Palette", "Custom", 3, std::string(1025, 'x')).bytes,
         0, false},
    };
    for (const auto& c : cases) {
        const std::string path = temp.path + "/old.bin";
        writeFileAtomic(path, c.bytes);
        EXPECT_EQ(c.result, importOldDisplayFile(store, "Imp", path)) << c.what;
        // The registry contents are checked only for accepted files.
        if (c.result == 1) {
            EXPECT_EQ(c.cyclic, userKeyExists(registry, legacyDisplayPath(store, "Imp") +
                                                            "\\Modules\\Cyclic"))
                << c.what;
            EXPECT_EQ(1, loadLegacyDisplay(store, "Imp")) << c.what;
            EXPECT_EQ(42, fw.moduleLists[kModuleBezier]->value[0]) << c.what;
        }
        // All cases import under the same name, so the tree must go before the next one, or keys
        // left from the whole file would hide a dropped record.
        deleteLegacyDisplay(store, "Imp");
    }
    // A file that cannot be opened is reported as not being in the old format.
    EXPECT_EQ(0, isOldDisplayFile(temp.path + "/missing.bin"));
}

}  // namespace
}  // namespace vivix::test
