/*
 * Saves and loads displays as real .VVX text files in a temporary folder and compares bytes,
 * fields and failure reasons. The fixture's store, module lists and palette are the shared state:
 * a save writes them out and a load fills them. They keep their values between calls, so several
 * tests overwrite them before loading, which proves that a matching value came from the file. Two
 * table tests check the number scanner and the name cleaner without the fixture.
 */
#include "store/display_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../platform/unprivileged.h"
#include "framework/module_lists.h"
#include "platform/profile.h"
#include "store/saved_displays.h"
#include "store_fixture.h"

namespace vivix::test {
namespace {

using DisplayFileTest = StoreFixture;

// The small example file: one Bezier whose Speed oscillates between 2 and 40, red brightness 80,
// effects Ramp, Fade and Smooth.
const char* const kExampleFile =
    "[Header]\r\nMagic=1107313153\r\nClearFirst=1\r\n"
    "[Bezier]\r\nUsed=1\r\nSpeed=2 9 2 40 5\r\n"
    "[Palette]\r\nRedEffect=0\r\nGreenEffect=1\r\nBlueEffect=2\r\nScaleRed=0 80 0 100 7\r\n";

TEST_F(DisplayFileTest, TheExampleFileReadsBackAndIsWrittenBackByteForByte) {
    const std::string folder = useFolder();
    ASSERT_TRUE(writeFileAtomic(folder + "/Example.VVX", std::string(kExampleFile)));

    ASSERT_EQ(1, loadDisplay(store, "Example"));
    ASSERT_EQ(1, count(kModuleBezier));
    const ModuleInstance& m = *fw.moduleLists[kModuleBezier];
    // The Speed line gives source, value, low end, high end and sense in that order: 2 9 2 40 5.
    EXPECT_EQ(2, m.source[0]);
    EXPECT_EQ(9, m.value[0]);
    EXPECT_EQ(2, m.rangeLo[0]);
    EXPECT_EQ(40, m.rangeHi[0]);
    EXPECT_EQ(5, m.sense[0]);
    EXPECT_EQ(10, m.value[1]);  // no line: the declared default
    EXPECT_EQ(80, palette().controls[0][kPaletteScale].value);
    // Green has no scale line in the file, so it keeps 100.
    EXPECT_EQ(100, palette().controls[1][kPaletteScale].value);
    EXPECT_EQ((std::array<int32_t, 3>{kEffectRamp, kEffectFade, kEffectSmooth}), palette().effect);
    EXPECT_EQ(1, store.display.clearFirst);
    EXPECT_EQ("Example", store.display.name);
    EXPECT_STREQ("Example", block.displayName);

    ASSERT_TRUE(saveDisplay(store, "Copy"));
    // Equal bytes mean that controls still at their defaults get no line, and that the line ends
    // are CR LF.
    EXPECT_EQ(kExampleFile, readText(folder + "/Copy.VVX"));
    // A plain save also makes the saved display the active one.
    EXPECT_EQ("Copy", active());

    // And the copy loads into the same display.
    freeAllModuleLists(fw);
    // With the lists freed and the palette reset, the values below cannot be left over from the
    // first load.
    resetPaletteSettings(*engine);
    ASSERT_EQ(1, loadDisplay(store, "Copy"));
    EXPECT_EQ(9, fw.moduleLists[kModuleBezier]->value[0]);
    EXPECT_EQ(40, fw.moduleLists[kModuleBezier]->rangeHi[0]);
    EXPECT_EQ(80, palette().controls[0][kPaletteScale].value);
}

TEST_F(DisplayFileTest, DefaultsWriteOnlyUsedPathsAndTheThreeEffects) {
    const std::string folder = useFolder();
    addModuleInstance(fw, kModuleBezier);
    // The first instance of a kind gets the bare section name and the second gets the number 1, so
    // this one is written as [Bezier1].
    ModuleInstance* second = addModuleInstance(fw, kModuleBezier);
    std::strcpy(second->path, "/pictures/a.bmp");
    addModuleInstance(fw, kModuleCyclic);
    // The file holds the numbers of these effects, here 3, 5 and 4.
    palette().effect = {kEffectCoarse, kEffectRandom, kEffectBlackout};
    store.display.clearFirst = 0;
    ASSERT_TRUE(saveDisplay(store, "Plain"));
    EXPECT_EQ(
        "[Header]\r\nMagic=1107313153\r\nClearFirst=0\r\n"
        "[Bezier]\r\nUsed=1\r\n[Bezier1]\r\nUsed=1\r\nPath=/pictures/a.bmp\r\n"
        "[Cyclic]\r\nUsed=1\r\n"
        "[Palette]\r\nRedEffect=3\r\nGreenEffect=5\r\nBlueEffect=4\r\n",
        readText(folder + "/Plain.VVX"));
}

TEST_F(DisplayFileTest, InstanceSectionsAreReadUntilTheFirstGapInTheNumbering) {
    const std::string folder = useFolder();
    // Each kind is scanned on its own. Bezier1 is absent, so Bezier2 is not reached; Cyclic has
    // Used=0, which ends its scan before Cyclic1. The file uses bare LF line ends, which are
    // accepted as well.
    writeFileAtomic(folder + "/Gap.VVX",
                    std::string("[Header]\nMagic=1\n[Bezier]\nUsed=1\n[Bezier2]\nUsed=1\n"
                                "[Cyclic]\nUsed=0\n[Cyclic1]\nUsed=1\n"));
    ASSERT_EQ(1, loadDisplay(store, "Gap"));
    EXPECT_EQ(1, count(kModuleBezier));
    EXPECT_EQ(0, count(kModuleCyclic));
    EXPECT_EQ(1u, fw.kindActive[kModuleBezier]);
    EXPECT_EQ(0u, fw.kindActive[kModuleCyclic]);
}

TEST(ScanIntegersTest, FieldsThatDoNotScanKeepTheirDefaults) {
    const struct {
        const char* text;
        int scanned;
        std::array<int32_t, 5> fields;
    } cases[] = {
        {"2 9", 2, {2, 9, -3, -4, -5}},
        {"  -4\t+7 1 2 3 99", 5, {-4, 7, 1, 2, 3}},
        {"3 x 5", 1, {3, -2, -3, -4, -5}},
        {"abc", 0, {-1, -2, -3, -4, -5}},
        {"", 0, {-1, -2, -3, -4, -5}},
        // Overlong numbers wrap as the platform's scan did, so "%lu" of -91 reads back as -91.
        {"4294967205 -4294967297 2147483648", 3, {-91, -1, INT32_MIN, -4, -5}},
        {"12abc 4", 1, {12, -2, -3, -4, -5}},
    };
    for (const auto& c : cases) {
        // Five different defaults show exactly which fields were written. In "3 x 5" the scan ends
        // at the x, so the 5 is not picked up for a later field.
        std::array<int32_t, 5> fields{-1, -2, -3, -4, -5};
        // The result counts the fields filled, at most the five asked for, so the 99 is ignored.
        // Wrapping is modulo 4294967296: -4294967297 becomes -1, and 2147483648 becomes the
        // smallest 32-bit value.
        EXPECT_EQ(c.scanned, scanIntegers(c.text, fields.data(), 5)) << c.text;
        EXPECT_EQ(c.fields, fields) << c.text;
    }
}

TEST_F(DisplayFileTest, AShortControlLineKeepsTheOtherDefaultsAndRangesAreRepaired) {
    const std::string folder = useFolder();
    writeFileAtomic(folder + "/Short.VVX",
                    std::string("[Header]\nMagic=1\n[Bezier]\nUsed=1\nSpeed=2 9\n"
                                "Count=1 500 -5 400 3\n"));
    ASSERT_EQ(1, loadDisplay(store, "Short"));
    const ModuleInstance& m = *fw.moduleLists[kModuleBezier];
    EXPECT_EQ(2, m.source[0]);
    EXPECT_EQ(9, m.value[0]);
    // The line gave just two numbers, so both ends and the sense keep the defaults 1, 100 and 5.
    EXPECT_EQ(1, m.rangeLo[0]);
    EXPECT_EQ(100, m.rangeHi[0]);
    EXPECT_EQ(5, m.sense[0]);
    // Out of the slot's 1..50: value to its default, ends to the limits.
    EXPECT_EQ(10, m.value[1]);
    // The low end -5 is raised to 1 and the high end 400 lowered to 50, while the value 500 went
    // to 10 and not to the nearer limit.
    EXPECT_EQ(1, m.rangeLo[1]);
    EXPECT_EQ(50, m.rangeHi[1]);
}

// Replacement works byte by byte, so the two-byte é gives two underscores. Dots are replaced when
// the name consists of nothing else; in ".hidden" and "a.." they stay. An empty name becomes one
// underscore, so the result is never empty.
TEST(SafeNameTest, CharactersOutsideTheSafeSetBecomeUnderscores) {
    const struct {
        const char* name;
        const char* safe;
    } cases[] = {
        {"a/b:c", "a_b_c"},
        {"$%'-_@ ~`!(){.}^#&+,;=[]", "$%'-_@ ~`!(){.}^#&+,;=[]"},
        {"back\\slash*?\"<>|", "back_slash______"},
        {"Caf\xC3\xA9", "Caf__"},
        {"", "_"},
        {".", "_"},
        {"..", "__"},
        {"...", "___"},
        {".hidden", ".hidden"},
        {"a..", "a.."},
        {"tab\there", "tab_here"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.safe, makeSafeDisplayName(c.name)) << c.name;
    }
}

TEST_F(DisplayFileTest, AnUnsafeNameIsSavedAndCarriedWithUnderscores) {
    const std::string folder = useFolder();
    addModuleInstance(fw, kModuleBezier);
    std::string name = "Mix/ed:Name";
    // The name is passed by reference and comes back in its cleaned form. The folder may end in a
    // slash, as here, or not.
    ASSERT_TRUE(writeDisplayFile(store, name, folder + "/"));
    EXPECT_EQ("Mix_ed_Name", name);
    EXPECT_TRUE(fileExists(folder + "/Mix_ed_Name.VVX"));
    EXPECT_EQ("Mix_ed_Name", active());
    // Loads find the same file for the unsafe spelling; nothing outside the folder is reached.
    EXPECT_EQ(folder + "/Mix_ed_Name.VVX", displayFilePath(store, "Mix/ed:Name"));
    // The slashes turn into underscores, and the dots may stay because without a slash they no
    // longer lead to a parent folder.
    EXPECT_EQ(folder + "/.._.._x.VVX", displayFilePath(store, "../../x"));
}

// Names that would make hidden files save under underscores; a name no file can hold, a folder in
// the way and a read-only file fail with a reason and leave the old file.
TEST_F(DisplayFileTest, NamesThatCannotBeFilesFallBackOrFailWithAReason) {
    const std::string folder = useFolder();
    addModuleInstance(fw, kModuleBezier);
    const struct {
        const char* name;
        const char* file;
    } fallbacks[] = {{"", "_"}, {".", "_"}, {"..", "__"}};
    for (const auto& c : fallbacks) {
        std::string name = c.name;
        EXPECT_TRUE(writeDisplayFile(store, name, folder)) << c.name;
        EXPECT_EQ(c.file, name);
        EXPECT_TRUE(fileExists(folder + "/" + c.file + ".VVX")) << c.name;
    }
    // The empty name and "." share one file, so three saves leave two files, and no temporary file
    // is found beside them.
    EXPECT_EQ((std::vector<std::string>{"_.VVX", "__.VVX"}), findFiles(folder, "*"));

    std::string longName(5000, 'x');
    // The length is counted in bytes and refused with its own failure kind, before the system
    // could reject the name.
    Result tooLong = writeDisplayFile(store, longName, folder);
    EXPECT_EQ(FailureKind::badName, tooLong.kind);
    EXPECT_EQ("the display name is too long for a file name (5000 bytes; at most 200)",
              tooLong.reason);
    // A name of exactly the limit still works. The limit stays well below the usual 255 bytes for
    // a file name, which leaves room for the extension and a temporary's longer name.
    std::string longest(kDisplayNameMaxBytes, 'y');
    EXPECT_TRUE(writeDisplayFile(store, longest, folder));  // its temporaries fit as well

    makeFolders(folder + "/Folder.VVX");
    EXPECT_EQ("the display file \"" + folder + "/Folder.VVX\" cannot be written: a folder of " +
                  "that name is in the way",
              saveDisplay(store, "Folder").reason);
    ASSERT_TRUE(saveDisplay(store, "Locked"));
    // Replacing a file through a temporary needs write permission on the folder and not on the old
    // file, so the read-only state has to be detected separately.
    ASSERT_TRUE(setReadOnly(folder + "/Locked.VVX", true));
    Result locked = saveDisplay(store, "Locked");
    EXPECT_EQ(FailureKind::denied, locked.kind);
    EXPECT_NE(std::string::npos,
              locked.reason.find("Locked.VVX\" cannot be written: it is read-only"))
        << locked.reason;

    // The system's own reason when the folder refuses the new file.
    const std::string gone = temp.path + "/gone";
    std::string name = "Any";
    // The folder was never made, and the save does not create it.
    Result missing = writeDisplayFile(store, name, gone);
    EXPECT_EQ(FailureKind::notFound, missing.kind);
    EXPECT_EQ(
        "the display file \"" + gone + "/Any.VVX\" cannot be written: No such file or directory",
        missing.reason);
}

// A load that finds nothing to play says why, and an unreadable file is not taken for a missing
// one.
TEST_F(DisplayFileTest, AFailedLoadSaysWhy) {
    const std::string folder = useFolder();
    makeFolders(folder + "/Folder.VVX");
    writeFileAtomic(folder + "/Empty.VVX", std::string("[Header]\r\nMagic=1107313153\r\n"));
    writeFileAtomic(folder + "/Neither.VVX", std::string("plain text"));
    writeFileAtomic(folder + "/Locked.VVX", std::string("[Header]\r\nMagic=1107313153\r\n"));
    ASSERT_EQ(0, chmod((folder + "/Locked.VVX").c_str(), 0));
    // The unprivileged read has to pass through both folders, so they are opened to other users.
    // The denial then comes from the file's own mode.
    ASSERT_EQ(0, chmod(temp.path.c_str(), 0755));
    ASSERT_EQ(0, chmod(folder.c_str(), 0755));
    const struct {
        const char* name;
        FailureKind kind;
        std::string reason;
    } cases[] = {
        {"Missing", FailureKind::notFound, "no display file \"" + folder + "/Missing.VVX\""},
        {"Folder", FailureKind::denied,
         "\"" + folder + "/Folder.VVX\" is a folder, not a display file"},
        {"Empty", FailureKind::damaged,
         "the display file \"" + folder + "/Empty.VVX\" holds no module instance"},
        {"Neither", FailureKind::damaged,
         "the display file \"" + folder + "/Neither.VVX\" is in neither display-file format"},
        {"Locked", FailureKind::denied,
         "the display file \"" + folder + "/Locked.VVX\" cannot be read: Permission denied"},
    };
    for (const auto& c : cases) {
        // Gives 0 for a match, 1 for a wrong kind and 2 for a wrong reason, so that the outcome
        // can be handed back through runUnprivileged as a number.
        auto check = [&] {
            const Result loaded = readDisplayFile(store, c.name);
            return loaded.kind != c.kind ? 1 : loaded.reason == c.reason ? 0 : 2;
        };
        // The unreadable file is read without privileges, so that its mode holds even for root.
        const bool locked = std::string(c.name) == "Locked";
        EXPECT_EQ(0, locked ? test::runUnprivileged(check) : check()) << c.name;
    }
}

TEST_F(DisplayFileTest, CustomEntriesAreCheckedAsAWhole) {
    const std::string folder = useFolder();
    addModuleInstance(fw, kModuleBezier);
    // One colour channel set to custom is enough for the custom entries to be saved.
    palette().effect = {kEffectCustom, kEffectRamp, kEffectRamp};
    for (int i = 0; i < kPaletteEntryCount; ++i) {
        // Red and green change with the index, so entries that were swapped or shifted would show
        // up in the comparison.
        palette().custom[size_t(i)] = CustomColor{uint8_t(i), uint8_t(255 - i), 7, 1};
    }
    for (int i = 230; i < 236; ++i) {
        palette().custom[size_t(i)] = CustomColor{255, 0, 0, 1};
    }
    ASSERT_TRUE(saveDisplay(store, "Custom"));
    const std::string path = folder + "/Custom.VVX";
    // Entries 230 to 235 are written as six hex digits each, followed by two checksum digits.
    // Those match the low byte of the sum of the colour bytes: 6 times 255 is 1530, or 5FA in hex,
    // which leaves FA.
    EXPECT_EQ("FF0000FF0000FF0000FF0000FF0000FF0000FA",
              getProfileString("Palette", "Custom23", "", path));
    const auto written = palette().custom;

    const CustomColor other{1, 2, 3, 1};
    // Fills the palette with a colour that differs from the saved ones, so equality afterwards
    // must come from the load.
    palette().custom.fill(other);
    ASSERT_EQ(1, loadDisplay(store, "Custom"));
    EXPECT_EQ(written, palette().custom);

    // One entry with a wrong checksum: the whole custom palette stays as it was.
    std::string entry = getProfileString("Palette", "Custom5", "", path);
    // The last digit belongs to the checksum. Choosing between 0 and 1 by its present value makes
    // sure that it really changes.
    entry.back() = entry.back() == '0' ? '1' : '0';
    writeProfileString("Palette", "Custom5", entry, path);
    palette().custom.fill(other);
    // The load still succeeds and brings in the modules; the damage costs just the custom colours,
    // including those on lines with a correct checksum.
    ASSERT_EQ(1, loadDisplay(store, "Custom"));
    for (const CustomColor& c : palette().custom) {
        ASSERT_EQ(other, c);
    }
}

TEST_F(DisplayFileTest, ACaptureWritesTheShownColoursAndKeepsActive) {
    const std::string folder = useFolder();
    // A capture must leave this setting alone, unlike a plain save, which replaces it.
    writeSettingsString(store, "Active", "Mine");
    addModuleInstance(fw, kModuleBezier);
    palette().effect = {kEffectCustom, kEffectCustom, kEffectCustom};
    writeFileAtomic(folder + "/Capture #0.VVX", std::string("x"));
    writeFileAtomic(folder + "/Capture #2.VVX", std::string("x"));
    std::array<CustomColor, kPaletteEntryCount> shown;
    shown.fill(CustomColor{9, 8, 7, 1});

    // Numbers 0 and 2 are taken, so the lowest free one is 1. The colours come from the array
    // passed in and not from the palette's own custom entries.
    EXPECT_EQ("Capture #1", saveCaptureDisplay(store, shown.data()));
    EXPECT_EQ("Mine", active());
    palette().custom.fill(CustomColor{});
    ASSERT_EQ(1, loadDisplay(store, "Capture #1"));
    EXPECT_EQ(shown, palette().custom);
    // With 0, 1 and 2 now in use, the next free number is 3.
    EXPECT_EQ("Capture #3", nextCaptureName(store));
}

TEST_F(DisplayFileTest, DamagedFilesLoadWhatTheyCanAndTouchNoOtherDisplay) {
    const std::string folder = useFolder();
    const std::string other = std::string(kExampleFile);
    writeFileAtomic(folder + "/Other.VVX", other);
    const std::string example(kExampleFile);
    std::string overlong = example;
    // The offset 2 steps over the space and the 5, so 500 sevens extend the last number of the
    // Speed line while the source before it stays readable.
    overlong.insert(overlong.find(" 5\r\n[Palette]") + 2, std::string(500, '7'));
    std::string sections = "[Header]\nMagic=1\n";
    // The first section has no number and the rest run from 1 to 299 without a gap, so 300
    // instances are expected.
    for (int n = 0; n < 300; ++n) {
        sections += "[Bezier" + (n == 0 ? std::string() : std::to_string(n)) + "]\nUsed=1\n";
    }
    const struct {
        const char* what;
        // The binary cases give their length explicitly, because a string built from a plain
        // literal would end at its first zero byte.
        std::string bytes;
        int32_t result;
        int beziers;
        int32_t source;  // of the first Bezier's Speed
    } cases[] = {
        {"cut inside the control line", example.substr(0, example.find("9 2 40")), 1, 1, 2},
        {"cut inside the header", example.substr(0, 20), 0, 0, 0},
        {"an overlong control line", overlong, 1, 1, 2},
        {"an overlong path",
         "[Header]\nMagic=1\n[Bezier]\nUsed=1\nPath=" + std::string(5000, 'p') + "\nSpeed=0 33\n",
         1, 1, 0},
        {"many sections", sections, 1, 300, 0},
        {"binary garbage", std::string("\x7f\x00\xff\x01[Bezier]\x00Used=1", 20), 0, 0, 0},
        {"Latin-1 text", "[Header]\nMagic=1\n[Bezier]\nUsed=1\nPath=caf\xe9\n", 1, 1, 0},
        {"only a binary magic", std::string("\x00\x42\x00\x42", 4), 0, 0, 0},
    };
    for (const auto& c : cases) {
        writeFileAtomic(folder + "/Damaged.VVX", c.bytes);
        // The control line cut before "9 2 40" still holds its first number, so the source is 2.
        // The header cut at 20 bytes ends in "Magic=1107" and names no module, so the load returns
        // 0.
        EXPECT_EQ(c.result, loadDisplay(store, "Damaged")) << c.what;
        // The lists are not freed between cases, so these counts also show that a load replaces
        // earlier instances, and that one returning 0 leaves none behind.
        EXPECT_EQ(c.beziers, count(kModuleBezier)) << c.what;
        if (c.beziers > 0) {
            EXPECT_EQ(c.source, fw.moduleLists[kModuleBezier]->source[0]) << c.what;
            // A path of 5000 characters must be cut to 259 at most, leaving the terminator in
            // place.
            EXPECT_LE(std::strlen(fw.moduleLists[kModuleBezier]->path), 259u) << c.what;
        }
        // The hold must be back at zero after failed loads as well as successful ones.
        EXPECT_EQ(0, engine->paletteHold.load()) << c.what;
        EXPECT_EQ(other, readText(folder + "/Other.VVX")) << c.what;
    }
}

TEST_F(DisplayFileTest, DisplayUsesKindReadsTheKindSectionsUsedNumber) {
    const std::string folder = useFolder();
    writeFileAtomic(folder + "/R.VVX", std::string("[Header]\nMagic=1\n[Random]\nUsed=1\n"));
    // Reads the number straight from the file, with no load before it. A missing section and a
    // missing file both give 0.
    EXPECT_EQ(1, displayUsesKind(store, "R", kModuleRandom));
    EXPECT_EQ(0, displayUsesKind(store, "R", kModuleSequencer));
    EXPECT_EQ(0, displayUsesKind(store, "Missing", kModuleRandom));
}

}  // namespace
}  // namespace vivix::test
