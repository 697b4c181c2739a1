/*
 * Checks how command line words become a mode, a window id, a file to show and arguments left for
 * a tool. One table feeds most cases to parseCommandLine; later tests cover what its rows do not
 * hold, such as the extra word, the passed-on arguments and the notation of an id.
 * rootTargetWindow, which reads an id from a single string, and the usage text are checked on
 * their own.
 */
#include "platform/window/command_line.h"

#include <gtest/gtest.h>

using namespace vivix;

namespace {

// One row: the words given to the parser and the result expected. Error rows expect id 0 and no
// file, so a rejected line must leave no half-read values behind.
struct Case {
    std::vector<std::string> args;
    CommandMode mode;
    uint64_t windowId;
    std::string displayFile;
};

}  // namespace

// An id may follow its switch as a separate word, directly or after a colon: -P:0x1a gives 1 * 16
// + 10 = 26. Id 0, a negative number, surplus words and a number beyond 64 bits are errors, not
// values to be cut down or ignored.
TEST(CommandLine, ModesTable) {
    const Case cases[] = {
        {{}, CommandMode::Configure, 0, ""},
        {{"/S"}, CommandMode::Run, 0, ""},
        {{"-s"}, CommandMode::Run, 0, ""},
        {{"/s", "/home/u/Blue.VVX"}, CommandMode::Run, 0, "/home/u/Blue.VVX"},
        {{"/C"}, CommandMode::Configure, 0, ""},
        {{"/c:1234"}, CommandMode::Configure, 1234, ""},
        {{"/P", "5678"}, CommandMode::Preview, 5678, ""},
        {{"/p5678"}, CommandMode::Preview, 5678, ""},
        {{"-P:0x1a"}, CommandMode::Preview, 26, ""},
        {{"/L", "99"}, CommandMode::Preview, 99, ""},
        {{"/A"}, CommandMode::ChangePassword, 0, ""},
        {{"/a:77"}, CommandMode::ChangePassword, 77, ""},
        {{"-root"}, CommandMode::Root, 0, ""},
        {{"-ROOT"}, CommandMode::Root, 0, ""},
        {{"-window-id", "0x2A00007"}, CommandMode::WindowId, 0x2A00007, ""},
        {{"-window-id", "44040199"}, CommandMode::WindowId, 44040199, ""},
        {{"-window"}, CommandMode::Window, 0, ""},
        {{"--help"}, CommandMode::Help, 0, ""},
        {{"/?"}, CommandMode::Help, 0, ""},
        {{"--render"}, CommandMode::Render, 0, ""},
        {{"--registry"}, CommandMode::Registry, 0, ""},
        {{"--list-kinds"}, CommandMode::ListKinds, 0, ""},
        {{"--list-controls", "bezier"}, CommandMode::ListControls, 0, ""},
        {{"--version"}, CommandMode::Version, 0, ""},
        {{"--list-controls"}, CommandMode::Error, 0, ""},
        {{"--list-controls", "Bezier", "Star"}, CommandMode::Error, 0, ""},
        {{"--version", "x"}, CommandMode::Error, 0, ""},
        // Malformed or unknown: the caller prints the usage and exits with status 2.
        {{"/X"}, CommandMode::Error, 0, ""},
        {{"hello"}, CommandMode::Error, 0, ""},
        {{"/Stuff"}, CommandMode::Error, 0, ""},
        {{"/P"}, CommandMode::Error, 0, ""},
        {{"/P", "abc"}, CommandMode::Error, 0, ""},
        {{"/P", "0"}, CommandMode::Error, 0, ""},
        {{"/P", "-5"}, CommandMode::Error, 0, ""},
        {{"/P", "12", "13"}, CommandMode::Error, 0, ""},
        {{"-window-id"}, CommandMode::Error, 0, ""},
        {{"-window-id", "0x"}, CommandMode::Error, 0, ""},
        {{"-window-id", "99999999999999999999999"}, CommandMode::Error, 0, ""},
        {{"/C", "extra"}, CommandMode::Error, 0, ""},
        {{"/c:zz"}, CommandMode::Error, 0, ""},
        {{"-root", "-window"}, CommandMode::Error, 0, ""},
        {{"/S", "a", "b", "c"}, CommandMode::Error, 0, ""},
        {{"/"}, CommandMode::Error, 0, ""},
    };
    for (const Case& c : cases) {
        // Joins the words so that a failure names its row, since the rows have no titles.
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        CommandLine r = parseCommandLine(c.args);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.windowId, c.windowId);
        EXPECT_EQ(r.displayFile, c.displayFile);
        // Both sides must agree: an error text is present exactly when the mode is Error.
        EXPECT_EQ(r.error.empty(), c.mode != CommandMode::Error) << r.error;
    }
}

// An unquoted path with a space arrives as two words, and the parser keeps them apart instead of
// joining them.
TEST(CommandLine, RunKeepsBothWordsAndToolsKeepTheirArguments) {
    // The shell's association command may leave a fourth word that the saver checks for a file.
    CommandLine run = parseCommandLine({"/S", "My", "Display.VVX"});
    EXPECT_EQ(run.displayFile, "My");
    EXPECT_EQ(run.extraWord, "Display.VVX");

    // The mode word matches in capitals too, but what follows is passed on unread and in order:
    // the /S in the middle must not turn this into a Run.
    CommandLine render =
        parseCommandLine({"--RENDER", "Blue", "--size", "64x48", "/S", "--out", "x.png"});
    EXPECT_EQ(render.mode, CommandMode::Render);
    EXPECT_EQ(render.passThrough,
              (std::vector<std::string>{"Blue", "--size", "64x48", "/S", "--out", "x.png"}));
    EXPECT_EQ(parseCommandLine({"--registry", "list"}).passThrough,
              std::vector<std::string>{"list"});
}

TEST(CommandLine, WindowIdsKeepTheirNotation) {
    bool hex = false;
    CommandLine byHex = parseCommandLine({"-window-id", "0x2A00007"});
    EXPECT_TRUE(byHex.windowIdHex);
    EXPECT_FALSE(parseCommandLine({"-window-id", "44040199"}).windowIdHex);
    // The second argument is optional and receives the notation; hex starts false, so the check
    // after this one proves that it was written.
    EXPECT_EQ(rootTargetWindow("0x400001", &hex), 0x400001u);
    EXPECT_TRUE(hex);
    EXPECT_EQ(parseCommandLine({"--list-controls", "bezier"}).passThrough,
              std::vector<std::string>{"bezier"});
}

// Result 0 means no target window, for a missing variable as for text that is no number. 0x400001
// and 4194305 are the same id.
TEST(CommandLine, RootTargetFollowsTheHostVariable) {
    EXPECT_EQ(rootTargetWindow(nullptr), 0u);
    EXPECT_EQ(rootTargetWindow(""), 0u);
    EXPECT_EQ(rootTargetWindow("garbage"), 0u);
    EXPECT_EQ(rootTargetWindow("0x400001"), 0x400001u);
    EXPECT_EQ(rootTargetWindow("4194305"), 4194305u);
}

TEST(CommandLine, UsageNamesEveryMode) {
    std::string u = usageText();
    for (const char* flag : {"/S", "/C", "/P", "/L", "/A", "-root", "-window-id", "-window",
                             "--render", "--registry", "--help", "SIGTERM", "--list-kinds",
                             "--list-controls", "--version", "until it is closed"})
        EXPECT_NE(u.find(flag), std::string::npos) << flag;
}
