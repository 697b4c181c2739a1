// vivix --render: argument checks, and the same arguments giving the same file.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/module_lists.h"
#include "modules/builtin_kinds.h"
#include "runtime/headless_render.h"
#include "runtime_fixture.h"
#include "sequencing/sequencing_kinds.h"
#include "store/saved_displays.h"
#include "store/settings_key.h"
#include "tests/platform/shell_command.h"
#include "tests/platform/temp_folder.h"
#include "tests/platform/unprivileged.h"

namespace vivix {
namespace {

std::string vivixPath() {
    // VIVIX_BINARY_DIR has to be defined by the build as a string, and the program must already
    // stand there: the tests that use this path start it as a process of its own.
    return std::string(VIVIX_BINARY_DIR) + "/vivix";
}

// A file that cannot be opened gives an empty string, not an error, so two missing files would
// compare equal. Callers that compare files check the exit status or the size first. Binary mode
// keeps the bytes as they are on disk.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a shell command; its exit status and its standard output.
int run(const std::string& cmd, std::string& out) {
    return test::runShell(cmd, out);
}

using test::TempFolder;

// Only the parser runs here, so none of the names after --out is ever written. A refused case must
// name its reason: errorPart is searched for anywhere in the message, so the rest of the wording
// may change.
TEST(HeadlessRender, ArgumentsAreChecked) {
    struct Case {
        std::vector<std::string> args;
        const char* errorPart;  // nullptr: accepted
    } cases[] = {
        {{"--kind", "Bezier", "--out", "x.png"}, nullptr},
        {{"--kind", "Bezier", "--set", "Trail Length=5", "--size", "80x60", "--frames", "3",
          "--seed", "9", "--ms-per-frame", "0", "--out", "x.bmp"},
         nullptr},
        {{"--out", "x.png"}, "needs a display"},
        {{"Mine", "--kind", "Bezier", "--out", "x.png"}, "not both"},
        {{"--kind", "Bezier"}, "needs --out"},
        {{"--kind", "Nothing", "--out", "x.png"}, "unknown module kind"},
        {{"--kind", "bEZIER", "--out", "x.PNG"}, nullptr},  // kinds and extensions: any case
        {{"--kind", "Random", "--out", "x.png"}, "unknown module kind"},  // no --kind to draw
        {{"--kind", "Bezier", "--out", "x.jpg"}, "neither .bmp nor .png"},
        {{"--kind", "Bezier", "--out", "png"}, "neither .bmp nor .png"},
        {{"--kind", "Bezier", "--size", "80", "--out", "x.png"}, "--size"},
        {{"--kind", "Bezier", "--size", "0x60", "--out", "x.png"}, "--size"},
        {{"--kind", "Bezier", "--frames", "0", "--out", "x.png"}, "--frames"},
        {{"--kind", "Bezier", "--frames", "-3", "--out", "x.png"}, "--frames"},
        {{"--kind", "Bezier", "--set", "Width", "--out", "x.png"}, "--set"},
        {{"--kind", "Bezier", "--set", "Width=wide", "--out", "x.png"}, "--set"},
        {{"--kind", "Bezier", "--bogus", "--out", "x.png"}, "unknown --render argument"},
        {{"--kind"}, "needs a value"},
    };
    for (const Case& c : cases) {
        // A fresh request and error for each case keep a value parsed in one row from hiding a
        // failure in the next.
        RenderRequest req;
        std::string error;
        const bool ok = parseRenderArgs(c.args, req, error);
        SCOPED_TRACE(error);
        EXPECT_EQ(ok, c.errorPart == nullptr);
        if (c.errorPart != nullptr) {
            EXPECT_NE(error.find(c.errorPart), std::string::npos);
        }
    }
    RenderRequest req;
    std::string error;
    ASSERT_TRUE(
        parseRenderArgs({"--kind", "Bezier", "--set", "Trail Length=5", "--size", "80x60",
                         "--frames", "3", "--seed", "9", "--ms-per-frame", "0", "--out", "x.bmp"},
                        req, error));
    // The kind's name has become its number, 0 for Bezier. In the same way "Trail Length=5" is
    // split at the '=' into a name that keeps its space and the number 5, and "80x60" into 80 and
    // 60.
    EXPECT_EQ(req.kind, 0);
    ASSERT_EQ(req.sets.size(), 1u);
    EXPECT_EQ(req.sets[0].first, "Trail Length");
    EXPECT_EQ(req.sets[0].second, 5);
    EXPECT_EQ(req.width, 80);
    EXPECT_EQ(req.height, 60);
    EXPECT_EQ(req.frames, 3u);
    EXPECT_EQ(req.seed, 9u);
    // Zero is a valid time per frame, unlike --frames and the sides of --size, where the table
    // above expects 0 to be refused.
    EXPECT_EQ(req.msPerFrame, 0u);
}

// Each render is a new process, so nothing left in memory by one can make the next agree or
// differ. Eleven kinds take five renders (two per extension and one with another seed), Line and
// Flow four: 63 in all.
TEST(HeadlessRender, EveryKindTwiceGivesTheSameFileByteForByte) {
    TempFolder dir;
    for (const char* kind : {"Bezier", "Star", "Whip", "Wander", "Line", "Polygon", "Squiggle",
                             "Cube", "Flow", "Cyclic", "Wave", "Ray", "Stain"}) {
        for (const char* ext : {".bmp", ".png"}) {
            SCOPED_TRACE(testing::Message() << kind << ext);
            const std::string a = dir.path + "/" + kind + "a" + ext;
            const std::string b = dir.path + "/" + kind + "b" + ext;
            const std::string args = std::string(" --render --kind ") + kind +
                                     " --size 200x150 --frames 120 --seed 7 --out ";
            std::string outA, outB;
            ASSERT_EQ(run(vivixPath() + args + a, outA), 0);
            ASSERT_EQ(run(vivixPath() + args + b, outB), 0);
            EXPECT_EQ(outA, outB);
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix of the report.
            EXPECT_EQ(outA.rfind("frames 120, slots ", 0), 0u) << outA;
            const std::string bytesA = readAll(a);
            // The size is checked before the contents because two empty reads would be equal. A
            // BMP must exceed 200 * 150 = 30000 bytes, one per pixel; a PNG is compressed, so only
            // a low floor of 100 holds for it.
            ASSERT_GT(bytesA.size(), std::string(ext) == ".bmp" ? 200u * 150u : 100u);
            // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary files,
            // as EXPECT_EQ would.
            EXPECT_TRUE(bytesA == readAll(b)) << "the two renders differ";
        }
        // Another seed gives another picture (Line and Flow take no random number with their
        // default controls: they draw the same).
        if (std::string(kind) == "Line" || std::string(kind) == "Flow")
            continue;
        std::string out;
        const std::string c = dir.path + "/" + kind + "c.bmp";
        ASSERT_EQ(run(vivixPath() + " --render --kind " + kind +
                          " --size 200x150 --frames 120 --seed 8 --out " + c,
                      out),
                  0);
        // The seed 7 picture is the one the extension loop left behind. Size and frame count are
        // the same in both, so only the seed can account for a difference.
        EXPECT_FALSE(readAll(c) == readAll(dir.path + "/" + kind + "a.bmp")) << kind;
    }
}

TEST(HeadlessRender, RunsDrawAndReportWhatTheyDrew) {
    TempFolder dir;
    RenderRequest req;
    req.kind = 0;
    req.width = 120;
    req.height = 90;
    req.frames = 60;
    req.out = dir.path + "/x.png";
    RenderResult r = renderHeadless(req);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.frames, 60u);
    // Both figures are needed: a screen filled with one bright colour would pass the share of
    // non-black pixels but not the count of slots.
    EXPECT_GT(r.distinctSlots, 1);
    EXPECT_GT(r.nonBlackShare, 0.0);
    EXPECT_TRUE(std::filesystem::exists(req.out));

    // Values set by hand reach the instance; a control the kind lacks fails the run.
    const std::string thick = readAll(req.out);
    // This run overwrites the same file, which is why the first picture was read into memory
    // beforehand.
    req.sets = {{"Symmetry", 1}, {"Width", 1}};
    RenderResult thin = renderHeadless(req);
    ASSERT_TRUE(thin.ok) << thin.error;
    EXPECT_FALSE(readAll(req.out) == thick);
    req.sets = {{"Loudness", 3}};
    RenderResult bad = renderHeadless(req);
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find("no control \"Loudness\""), std::string::npos);

    // Without this the unknown control would still fail the run, and the missing folder would go
    // untested.
    req.sets.clear();
    req.out = dir.path + "/missing-folder/x.png";
    EXPECT_FALSE(renderHeadless(req).ok);
}

// The file shows the last frame as it was drawn: a Bezier whose trail is shorter than its
// Trail Length of 100 erases the trail when it closes, which must not blank the picture.
TEST(HeadlessRender, ThePictureIsTakenBeforeTheInstancesClose) {
    TempFolder dir;
    RenderRequest req;
    req.kind = kModuleBezier;
    req.sets = {{"Trail Length", 20}};
    req.width = 160;
    req.height = 120;
    req.frames = 150;
    req.out = dir.path + "/trail.bmp";
    const RenderResult r = renderHeadless(req);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_GT(r.distinctSlots, 5);
    EXPECT_GT(r.nonBlackShare, 0.0);
}

// In a fresh home the default displays are played as the first start would make them, and the
// home stays untouched; other names still fail.
TEST(HeadlessRender, DefaultDisplaysPlayInAFreshHome) {
    TempFolder home, dir;
    // The child process inherits these variables. The config and data folders lie inside the home,
    // so anything written to them shows in the emptiness check at the end, while the pictures go
    // to a separate folder.
    const test::ScopedEnv h("HOME", home.path.c_str());
    const test::ScopedEnv c("XDG_CONFIG_HOME", (home.path + "/config").c_str());
    const test::ScopedEnv d("XDG_DATA_HOME", (home.path + "/data").c_str());
    struct Case {
        const char* display;
        int status;
    } cases[] = {
        {"[D] Bezier", 0},    {"[d] vortex", 0}, {"[R] Saved Sound Settings", 0},
        {"[D] Sequencer", 1},  // no default display of that name
        {"Mine", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.display);
        std::string out;
        // The quotes keep the shell from splitting the name at its spaces and from reading "[D]"
        // as a file pattern.
        const int status = run(vivixPath() + " --render '" + std::string(k.display) +
                                   "' --size 160x120 --frames 120 --out " + dir.path + "/d.png",
                               out);
        EXPECT_EQ(status, k.status) << out;
    }
    EXPECT_TRUE(std::filesystem::is_empty(home.path)) << "nothing is written into the home";
}

// A display file that is missing, a folder or unreadable says which it is.
TEST(HeadlessRender, ADisplayFileThatCannotBeReadSaysWhy) {
    TempFolder dir;
    const std::string file = dir.path + "/Locked.VVX";
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // permissions are taken away.
    std::ofstream(file) << "[Header]\nMagic=1107313153\n";
    std::filesystem::create_directory(dir.path + "/Folder.VVX");
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    // The unprivileged user must be able to search the folder, or the lookup itself could be
    // denied and hide the messages for the missing file and the folder.
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {dir.path + "/Missing.VVX", "no display file \"" + dir.path + "/Missing.VVX\""},
        {dir.path + "/Folder.VVX",
         "\"" + dir.path + "/Folder.VVX\" is a folder, not a display file"},
        {file, "the display file \"" + file + "\" cannot be read: Permission denied"},
    };
    for (const auto& c : cases) {
        // Mode 0 does not stop root from reading, so the command runs without privileges. Both
        // checks, exit status 1 and the exact message, are folded into the returned code, which is
        // compared outside.
        const int code = test::runUnprivileged([&] {
            char* errBuf = nullptr;
            size_t errLen = 0;
            FILE* out = fopen("/dev/null", "w");
            FILE* err = open_memstream(&errBuf, &errLen);
            // The output name only has to pass the extension check, as all three cases are
            // expected to stop at the display file.
            const int rc =
                runRenderCommand({c.path, "--frames", "1", "--out", "/dev/null.png"}, out, err);
            fclose(out);
            // Closing the memory stream brings errBuf and errLen up to date, so it must come
            // before the comparison. The buffer then belongs to the caller, who frees it.
            fclose(err);
            const bool said = std::string(errBuf, errLen) == "vivix --render: " + c.error + "\n";
            if (!said) {
                fwrite(errBuf, 1, errLen, stderr);
            }
            free(errBuf);
            return rc == 1 && said ? 0 : 1;
        });
        EXPECT_EQ(code, 0) << c.path;
    }
}

// A Random display plays the user's other saved displays, as the saver would.
TEST(HeadlessRender, ARandomDisplayChoosesAmongTheSavedDisplays) {
    test::TempRegistry home;
    {
        test::DisplayMaker maker(home.reg);
        // The saved displays must exist before the render, since Random chooses among them. The
        // maker ends with this block; the render gets only the registry.
        prepareFirstStart(maker.store);  // the default displays and the Random fallback
    }
    TempFolder dir;
    RenderRequest req;
    req.display = kRandomDisplayName;
    req.width = 160;
    req.height = 120;
    req.frames = 200;
    req.out = dir.path + "/r.png";
    RenderResult r = renderHeadless(req, &home.reg);
    ASSERT_TRUE(r.ok) << r.error;
    // Which display was chosen is left open, so the test asks only that something was drawn.
    EXPECT_GT(r.nonBlackShare, 0.0);
}

}  // namespace
}  // namespace vivix
