#include "modules/raster/image_loading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "modules/raster/picture_import.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/surface/image_file.h"
#include "platform/surface/import_filters.h"
#include "platform/surface/jpeg_file.h"
#include "tests/platform/temp_folder.h"

using namespace vivix;

namespace {

const std::string kSuite = std::string(VIVIX_SOURCE_DIR) + "/tests/data/bmp/";

// Random numbers handed out in turn.
struct Draws {
    std::vector<int32_t> values;
    size_t next = 0;
    static int32_t draw(void* self) {
        auto* d = static_cast<Draws*>(self);
        return d->values[d->next++ % d->values.size()];
    }
};

std::array<Rgb, kSlotCount> rampColours() {
    std::array<Rgb, kSlotCount> c{};
    for (int i = 0; i < kSlotCount; ++i)
        c[size_t(i)] = Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
    return c;
}

// An 8-bit picture w x h whose pixel (x, y) is x + 10 * y.
std::vector<uint8_t> indexPicture(int32_t w, int32_t h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            px[size_t(y * w + x)] = uint8_t(x + 10 * y);
    return px;
}

// Writes an 8-bit bitmap file w pixels wide and 2 high.
void writeBitmap(const std::string& path, int32_t w) {
    std::vector<uint8_t> px = indexPicture(w, 2);
    ASSERT_TRUE(writeBmp8(path, PictureRows{px.data(), w, 2, w}, rampColours()));
}

struct ImageLoadingTest : ::testing::Test {
    test::TempFolder folder;
    Draws draws;
    ImageLoading loading;
    int32_t number = 1, step = 1;

    void SetUp() override { loading.random = RandomDraw{Draws::draw, &draws}; }
    std::string path(const char* name) const { return folder.path + "/" + name; }
    // The width of the picture loaded next from the pattern (0: none).
    int32_t nextWidth(const std::string& pattern, bool random = false) {
        auto s = loadImageFile(loading, pattern, random, number, step);
        return s ? s->header.width : 0;
    }
};

}  // namespace

TEST_F(ImageLoadingTest, PicksGoInSearchOrderFromTheSecondAndWrap) {
    writeBitmap(path("c.bmp"), 3);
    writeBitmap(path("A.bmp"), 1);
    writeBitmap(path("b.BMP"), 2);
    const std::string pattern = folder.path + "/*.bmp";
    EXPECT_EQ(countMatchingFiles(pattern), 3);
    std::string out;
    ASSERT_TRUE(nthMatchingFile(pattern, out, 0));
    EXPECT_EQ(out, path("A.bmp"));  // sorted without case, names as they are
    // The last file index starts at 0, so the first sequential pick is the second file.
    std::vector<int32_t> widths;
    for (int i = 0; i < 5; ++i)
        widths.push_back(nextWidth(pattern));
    EXPECT_EQ(widths, (std::vector<int32_t>{2, 3, 1, 2, 3}));
    // A random pick takes the number mod the count and becomes the last index.
    draws.values = {32767};  // 32767 mod 3 = 1
    EXPECT_EQ(nextWidth(pattern, true), 2);
    EXPECT_EQ(loading.lastFileIndex, 1);
    EXPECT_EQ(nextWidth(pattern), 3);

    // Nothing matches: no picture, an empty name, the index unchanged.
    out = "x";
    EXPECT_FALSE(pickMatchingFile(loading, folder.path + "/*.gif", out, false));
    EXPECT_EQ(out, "");
    EXPECT_EQ(countMatchingFiles(folder.path + "/missing/*.bmp"), 0);
    EXPECT_EQ(nextWidth(folder.path + "/*.none"), 0);
    EXPECT_EQ(loading.lastFileIndex, 2);
}

TEST_F(ImageLoadingTest, SequencesTurnBackAtBothEnds) {
    // Mixed-case names: only the ".1" test goes without case, the files keep their names.
    for (int k = 1; k <= 3; ++k)
        writeBitmap(path(("Seq." + std::to_string(k)).c_str()), k);
    std::vector<int32_t> widths;
    for (int i = 0; i < 9; ++i)
        widths.push_back(nextWidth(path("Seq.1")));
    EXPECT_EQ(widths, (std::vector<int32_t>{1, 2, 3, 3, 2, 1, 1, 2, 3}));
    EXPECT_EQ(number, 4);
    EXPECT_EQ(step, 1);

    // A sequence of one picture shows it every time.
    number = 1;
    step = 1;
    writeBitmap(path("one.1"), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(nextWidth(path("one.1")), 5) << i;
}

TEST_F(ImageLoadingTest, BitmapNamesInAnyCaseLoadDirectlyAndOthersAreImported) {
    ASSERT_TRUE(copyFile(kSuite + "pal4rle.bmp", path("Picture.RLE"), false));
    ASSERT_TRUE(copyFile(kSuite + "rgb24.bmp", path("PHOTO.Dib"), false));
    auto s = loadImageFile(loading, path("picture.rle"), false, number, step);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->header.bitCount, 8);
    s = loadImageFile(loading, path("photo.dib"), false, number, step);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->header.bitCount, 24);

    // A bitmap under another extension goes to the import filters, which have none for it.
    ASSERT_TRUE(copyFile(kSuite + "rgb24.bmp", path("photo.gif"), false));
    EXPECT_EQ(loadImageFile(loading, path("photo.gif"), false, number, step), nullptr);

    // ".JPG" in any case is imported through the fall-back filter, even without a registry.
    std::vector<uint8_t> bgr(64 * 32 * 3);
    for (size_t i = 0; i < bgr.size(); i += 3) {
        bgr[i] = 200;  // blue
        bgr[i + 1] = 100;
        bgr[i + 2] = 50;
    }
    ASSERT_TRUE(writeJpegFile(path("Shot.JpG"), bgr.data(), 64, 32, 64 * 3, 90));
    s = loadImageFile(loading, path("shot.jpg"), false, number, step);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->header.bitCount, 24);
    EXPECT_EQ(s->header.width, 64);
    EXPECT_EQ(s->header.height, 32);
    const uint8_t* mid = s->bits.data() + 16 * s->stride + 32 * 3;
    EXPECT_NEAR(mid[0], 200, 4);
    EXPECT_NEAR(mid[1], 100, 4);
    EXPECT_NEAR(mid[2], 50, 4);
}

namespace {

struct ImportTest : ImageLoadingTest {
    Registry reg;
    void SetUp() override {
        ImageLoadingTest::SetUp();
        ASSERT_TRUE(openRegistry(reg, path("registry.sqlite")));
        loading.registry = &reg;
    }
    void TearDown() override { closeRegistry(reg); }
    RegKey filterKey(const char* subkey) {
        return regSubKey(RegRoot::LocalMachine, std::string(kImportFiltersKey) + "\\" + subkey);
    }
    std::string value(RegRoot root, const std::string& key, const char* name) {
        std::string v;
        regGetString(reg, regSubKey(root, key), name, v);
        return v;
    }
    // A paletted PNG of the index picture.
    void writePng(const char* name, int32_t w, int32_t h) {
        std::vector<uint8_t> px = indexPicture(w, h);
        ASSERT_TRUE(writePng8(path(name), PictureRows{px.data(), w, h, w}, rampColours()));
    }
};

}  // namespace

TEST_F(ImportTest, RegisteredFiltersImportPalettedPicturesWithTheirIndices) {
    writePng("colours.png", 7, 5);
    auto s = loadImageFile(loading, path("colours.png"), false, number, step);
    ASSERT_NE(s, nullptr);
    // One subkey per extension under the machine-wide key.
    EXPECT_EQ(value(RegRoot::LocalMachine, filterKey("PNG").path, "Extensions"), "PNG");
    EXPECT_EQ(value(RegRoot::LocalMachine, filterKey("JPEG").path, "Path"), "JPEGIM32.FLT");
    EXPECT_TRUE(regKeyExists(reg, filterKey("TIFF")));
    // The packed 8-bit image keeps the file's palette and pixel values, stored bottom-up.
    EXPECT_EQ(s->header.bitCount, 8);
    EXPECT_EQ(s->header.width, 7);
    EXPECT_EQ(s->header.height, 5);
    EXPECT_EQ(s->header.colorCount, 256);
    EXPECT_EQ(rgbOf(s->header.colors[40]), rampColours()[40]);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x)
            ASSERT_EQ(s->bits[size_t((4 - y) * s->stride + x)], x + 10 * y) << x << "," << y;

    // The filter's progress option, under the machine-wide key of the filter's subkey, is put
    // back after the call from the current user's value ("Yes" when there is none).
    const std::string options = std::string(kImportFiltersKey) + "\\PNG\\Options";
    EXPECT_EQ(value(RegRoot::LocalMachine, options, "ShowProgressDialog"), "Yes");
    RegKey user;
    ASSERT_EQ(regCreateKey(reg, RegRoot::CurrentUser, options, &user), kRegOk);
    ASSERT_EQ(regSetString(reg, user, "ShowProgressDialog", "Sometimes"), kRegOk);
    ASSERT_NE(loadImageFile(loading, path("colours.png"), false, number, step), nullptr);
    EXPECT_EQ(value(RegRoot::LocalMachine, options, "ShowProgressDialog"), "Sometimes");
}

TEST_F(ImportTest, PathsThatNameNoFilterFailSoftAndRegistrationsStay) {
    writePng("a.png", 4, 4);
    std::vector<uint8_t> bgr(8 * 8 * 3, 128);
    ASSERT_TRUE(writeJpegFile(path("a.jpg"), bgr.data(), 8, 8, 24, 90));
    registerImportFilters(reg);
    auto setPath = [&](const char* subkey, const std::string& p) {
        ASSERT_EQ(regSetString(reg, filterKey(subkey), "Path", p), kRegOk);
    };
    auto loads = [&](const char* name) {
        return loadImageFile(loading, path(name), false, number, step) != nullptr;
    };
    // A filter named by its file name in any folder and case is the built-in one.
    setPath("PNG", "/opt/filters/pngimp32.flt");
    EXPECT_TRUE(loads("a.png"));
    // A path naming no built-in filter and no file fails; for ".jpg" the fall-back takes over.
    setPath("PNG", "/nowhere/NOPE.FLT");
    setPath("JPG", "/nowhere/NOPE.FLT");
    EXPECT_FALSE(loads("a.png"));
    EXPECT_TRUE(loads("a.jpg"));
    // An existing file that is no filter this platform can load fails too.
    setPath("PNG", path("a.png"));
    EXPECT_FALSE(loads("a.png"));
    // The wrong filter for the contents fails.
    setPath("PNG", "GIFIMP32.FLT");
    EXPECT_FALSE(loads("a.png"));
    // Registering again leaves edited subkeys as they are.
    registerImportFilters(reg);
    EXPECT_EQ(value(RegRoot::LocalMachine, filterKey("PNG").path, "Path"), "GIFIMP32.FLT");
    // Damaged pictures import as nothing.
    std::vector<uint8_t> png;
    ASSERT_TRUE(readFile(path("a.png"), png));
    png.resize(png.size() / 2);
    ASSERT_TRUE(writeFileAtomic(path("cut.png"), png));
    setPath("PNG", "PNGIMP32.FLT");
    EXPECT_FALSE(loads("cut.png"));
    ASSERT_TRUE(writeFileAtomic(path("empty.png"), std::string()));
    EXPECT_FALSE(loads("empty.png"));
}

TEST(PictureImport, TheFirstBitmapRecordOfAMetafileIsThePackedImage) {
    // A metafile: 9-word header, records of (size in words, function, parameters).
    auto metafile = [](std::vector<std::pair<uint16_t, size_t>> records, bool end = true) {
        std::vector<uint8_t> m(18, 0);
        m[2] = 9;
        for (auto [function, bytes] : records) {
            const size_t at = m.size();
            m.resize(at + bytes, 0xAB);
            m[at] = uint8_t(bytes / 2);
            m[at + 1] = m[at + 2] = m[at + 3] = 0;
            m[at + 4] = uint8_t(function);
            m[at + 5] = uint8_t(function >> 8);
        }
        if (end)
            m.insert(m.end(), {3, 0, 0, 0, 0, 0});
        m[6] = uint8_t(m.size() / 2);  // total words (all blocks here are small)
        return m;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        bool found;
        size_t at, size;
    };
    std::vector<uint8_t> cutTotal = metafile({{0x0F43, 40}});
    cutTotal[6] = 18;  // the header's total size ends inside the record
    std::vector<uint8_t> hugeRecord = metafile({{0x0201, 10}, {0x0F43, 40}});
    hugeRecord[18 + 2] = 0xFF;  // the first record claims more than the block
    const Case cases[] = {
        {"stretched bitmap", metafile({{0x0F43, 40}}), true, 18 + 28, 12},
        {"bitmap copy", metafile({{0x0940, 30}}), true, 18 + 22, 8},
        {"stretched bitmap copy", metafile({{0x0B41, 30}}), true, 18 + 26, 4},
        {"bitmap to device", metafile({{0x0D33, 30}}), true, 18 + 24, 6},
        {"after other records", metafile({{0x0201, 10}, {0x0F43, 40}}), true, 28 + 28, 12},
        {"the first of two", metafile({{0x0940, 30}, {0x0F43, 40}}), true, 18 + 22, 8},
        {"none", metafile({{0x0201, 10}}), false, 0, 0},
        {"after the end record", metafile({{0x0000, 6}, {0x0F43, 40}}), false, 0, 0},
        {"no end record, cut", metafile({{0x0201, 10}}, false), false, 0, 0},
        {"record smaller than its parameters", metafile({{0x0F43, 28}}), false, 0, 0},
        {"total size cut", cutTotal, false, 0, 0},
        {"record past the block", hugeRecord, false, 0, 0},
        {"empty", {}, false, 0, 0},
    };
    for (const Case& c : cases) {
        size_t at = 0, size = 0;
        EXPECT_EQ(findMetafileBitmap(c.block.data(), c.block.size(), at, size), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(at, c.at) << c.what;
            EXPECT_EQ(size, c.size) << c.what;
        }
    }
}

// Two Bitmap loaders at once share the loading state, the registry and the decoders.
TEST_F(ImportTest, ImageLoadingThreadsShareTheStateSafely) {
    ASSERT_TRUE(makeFolders(path("pics")));
    writePng("pics/a.png", 16, 8);
    writeBitmap(path("pics/b.bmp"), 3);
    std::atomic<int32_t> counter{0};
    loading.random = RandomDraw{
        [](void* c) { return int32_t(++*static_cast<std::atomic<int32_t>*>(c) & 0x7FFF); },
        &counter};
    std::atomic<int> loaded{0};
    auto loader = [&](bool random) {
        int32_t n = 1, s = 1;
        for (int i = 0; i < 20; ++i)
            loaded += loadImageFile(loading, path("pics/*"), random, n, s) != nullptr;
    };
    std::thread a(loader, false), b(loader, true);
    a.join();
    b.join();
    EXPECT_EQ(loaded, 40);
    EXPECT_GE(loading.lastFileIndex, 0);
    EXPECT_LT(loading.lastFileIndex, 2);
}
