// The installed program: `cmake --install` into a temporary prefix puts every file where a
// desktop, XScreenSaver and man look for it, and the installed executables run from there.
#include <sys/stat.h>

#include <filesystem>

#include "install_fixture.h"

namespace vivix::test {
namespace {

// Each test installs the build folder into a fresh temporary prefix of its own, so neither depends
// on the other or on their order. The first examines the tree: executable bits, expected files,
// the hack's link, and the text of the desktop, MIME and XScreenSaver entries, with extra checks
// by system tools where these exist. The second runs the installed programs and renders a picture.
// File contents come back as one string, and a failed read shows only through the searches made on
// it.
std::string text(const std::string& path) {
    std::string t;
    readFile(path, t);
    return t;
}

// Because stat follows links, a link to a program counts as well; the regular-file test keeps out
// folders, whose execute bit means something else. Only the owner's bit is looked at.
bool isExecutable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR) != 0;
}

TEST(InstalledProgram, TheTreeHoldsEveryFileInItsPlace) {
    TempFolder temp;
    const std::string prefix = temp.path + "/usr";
    // Comparing with the empty text makes a failed install print its own output.
    ASSERT_EQ(installInto(prefix), "");
    for (const char* program : {"bin/vivix", "bin/sonodeck", "bin/vivix-uninstall"})
        EXPECT_TRUE(isExecutable(prefix + "/" + program)) << program;
    for (const char* file :
         {"share/applications/vivix.desktop", "share/applications/vivix-settings.desktop",
          "share/mime/packages/vivix.xml", "share/icons/hicolor/64x64/apps/vivix.png",
          "share/man/man6/vivix.6", "share/man/man6/vivix-uninstall.6", "share/man/man1/sonodeck.1",
          "share/xscreensaver/config/vivix.xml", "share/vivix/help/QuorvaneHelp.htm",
          "lib/vivix/libvivix-settings.so", "include/vivix_plugin.h", "lib/vivix/PlugIns/rings.so"})
        EXPECT_TRUE(fileExists(prefix + "/" + file)) << file;
    // The hack where Debian's XScreenSaver looks for hacks is the installed program.
    const std::string hack = prefix + "/libexec/xscreensaver/vivix";
    // A plain copy of the program fails here. This has to be an ASSERT, since canonical() below
    // throws on a path that does not exist. Both sides are resolved, so links within the temporary
    // path itself make no difference.
    ASSERT_TRUE(std::filesystem::is_symlink(hack));
    EXPECT_EQ(std::filesystem::canonical(hack), std::filesystem::canonical(prefix + "/bin/vivix"));

    // A display file opens in the player.
    const std::string player = text(prefix + "/share/applications/vivix.desktop");
    // The newlines on both sides demand the whole line: "Exec=vivix /S %f -x" would not match. The
    // desktop replaces %f with the path of the opened file.
    EXPECT_NE(player.find("\nExec=vivix /S %f\n"), std::string::npos);
    EXPECT_NE(player.find("\nMimeType=application/x-vivix-display;\n"), std::string::npos);
    const std::string mime = text(prefix + "/share/mime/packages/vivix.xml");
    EXPECT_NE(mime.find("type=\"application/x-vivix-display\""), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.vvx\"/>"), std::string::npos);
    EXPECT_NE(
        text(prefix + "/share/xscreensaver/config/vivix.xml").find("<command arg=\"-root\"/>"),
        std::string::npos);
    // A missing tool drops only its own check and leaves the rest of the test running.
    if (haveCommand("desktop-file-validate")) {
        for (const char* entry : {"vivix.desktop", "vivix-settings.desktop"}) {
            const CommandResult v = runCommand("desktop-file-validate " +
                                               shellQuote(prefix + "/share/applications/" + entry));
            EXPECT_EQ(v.status, 0) << entry << ": " << v.output;
        }
    }
    if (haveCommand("update-mime-database")) {
        // The database is built inside the temporary prefix, so the user's own stays untouched.
        // Lines of globs2 begin with a weight, which the search below leaves out.
        ASSERT_EQ(runCommand("update-mime-database " + shellQuote(prefix + "/share/mime")).status,
                  0);
        EXPECT_NE(text(prefix + "/share/mime/globs2").find("application/x-vivix-display:*.vvx"),
                  std::string::npos);
    }
    if (haveCommand("man")) {
        // A fixed width keeps line breaks independent of the terminal, as a wrapped phrase would
        // not be found.
        const CommandResult page =
            runCommand("MANWIDTH=80 man -l " + shellQuote(prefix + "/share/man/man6/vivix.6"));
        EXPECT_NE(page.output.find("palette-animation screen saver"), std::string::npos)
            << page.output;
    }
}

TEST(InstalledProgram, TheInstalledExecutablesRunFromThePrefix) {
    TempFolder temp;
    const std::string prefix = temp.path + "/usr";
    ASSERT_EQ(installInto(prefix), "");
    const CommandResult vivix = runCommand(shellQuote(prefix + "/bin/vivix") + " --version");
    EXPECT_EQ(vivix.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that leaves the version number open.
    EXPECT_EQ(vivix.output.rfind("vivix v", 0), 0u) << vivix.output;
    const CommandResult peer = runCommand(shellQuote(prefix + "/bin/sonodeck") + " --version");
    EXPECT_EQ(peer.status, 0);
    EXPECT_EQ(peer.output.rfind("sonodeck ", 0), 0u) << peer.output;
    const std::string png = temp.path + "/frame.png";
    const CommandResult render =
        runCommand(shellQuote(prefix + "/bin/vivix") +
                   " --render --kind Bezier --size 64x48 --frames 5 --out " + shellQuote(png));
    EXPECT_EQ(render.status, 0) << render.output;
    EXPECT_TRUE(fileExists(png));
}

}  // namespace
}  // namespace vivix::test
