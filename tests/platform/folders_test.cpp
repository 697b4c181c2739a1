/*
 * Checks where the special folders lie, how arguments are quoted for desktop entries, and how
 * shortcuts are written and removed. The paths are worked out from the environment on each call,
 * so the fixture points HOME at a temporary folder and clears the XDG variables before a test body
 * runs. Tests then override single variables or put a user-dirs.dirs file below that HOME. The
 * shortcut test relies on the same redirection to keep its menu folder out of the user's own.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "platform/files.h"
#include "temp_folder.h"

namespace vivix {
namespace {

// Every test runs with its own HOME; XDG variables are set per test.
struct FoldersTest : ::testing::Test {
    // home must stay the first member: homeEnv takes its path, and members are built in the order
    // of declaration. The null values keep XDG settings of the calling session from replacing the
    // defaults that the tests expect.
    test::TempFolder home;
    test::ScopedEnv homeEnv{"HOME", home.path.c_str()};
    test::ScopedEnv configEnv{"XDG_CONFIG_HOME", nullptr};
    test::ScopedEnv dataEnv{"XDG_DATA_HOME", nullptr};
    test::ScopedEnv desktopEnv{"XDG_DESKTOP_DIR", nullptr};
};

TEST_F(FoldersTest, SpecialFoldersFollowTheEnvironmentAtCallTime) {
    struct Case {
        SpecialFolder folder;
        const char* withDefaults;  // below HOME
        const char* withXdg;       // below /x (config) or /y (data), or HOME
    };
    // programFiles and desktop have equal columns because neither follows the config or data
    // variable; the other four move with one of them.
    const Case cases[] = {
        {SpecialFolder::windows, ".local/share/vivix/windows", "/y/vivix/windows"},
        {SpecialFolder::system, ".local/share/vivix/system", "/y/vivix/system"},
        {SpecialFolder::programFiles, ".local/opt", ".local/opt"},
        {SpecialFolder::programsMenu, ".local/share/applications", "/y/applications"},
        {SpecialFolder::startup, ".config/autostart", "/x/autostart"},
        {SpecialFolder::desktop, "Desktop", "Desktop"},
    };
    auto expected = [&](const char* p) {
        return p[0] == '/' ? std::string(p) : joinPath(home.path, p);
    };
    for (const Case& c : cases) {
        EXPECT_EQ(specialFolderPath(c.folder), expected(c.withDefaults)) << c.withDefaults;
    }
    test::ScopedEnv config("XDG_CONFIG_HOME", "/x");
    test::ScopedEnv data("XDG_DATA_HOME", "/y");
    for (const Case& c : cases) {
        EXPECT_EQ(specialFolderPath(c.folder), expected(c.withXdg)) << c.withXdg;
    }
    // Overrides the value set by data above for the rest of the test. A relative path must count
    // as not set, so the result is the default below HOME and not "/y".
    test::ScopedEnv relative("XDG_DATA_HOME", "relative/path");  // ignored, as XDG says
    EXPECT_EQ(dataHome(), joinPath(home.path, ".local/share"));
}

TEST_F(FoldersTest, DesktopComesFromTheUserDirsFile) {
    std::string config = joinPath(home.path, ".config");
    ASSERT_TRUE(makeFolders(config));
    ASSERT_TRUE(writeFileAtomic(joinPath(config, "user-dirs.dirs"),
                                std::string("# written by xdg-user-dirs-update\n"
                                            "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                                            "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n")));
    EXPECT_EQ(specialFolderPath(SpecialFolder::desktop), joinPath(home.path, "Schreibtisch"));
    ASSERT_TRUE(writeFileAtomic(joinPath(config, "user-dirs.dirs"),
                                std::string("XDG_DESKTOP_DIR=\"/srv/desk\"\n")));
    EXPECT_EQ(specialFolderPath(SpecialFolder::desktop), "/srv/desk");
}

TEST_F(FoldersTest, ExecArgumentsAreQuotedForDesktopEntries) {
    struct Case {
        const char* arg;
        const char* quoted;
    };
    // An argument without special characters stays bare, and an empty one needs quotes or it would
    // vanish from the command line. A percent sign introduces a field code in an Exec line, so a
    // literal one is doubled, with no need for quotes.
    const Case cases[] = {
        {"/S", "/S"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"$HOME", "\"\\$HOME\""},
        {"it's", "\"it's\""},
        {"C:\\x", "\"C:\\\\x\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"100%", "100%%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoteExecArgument(c.arg), c.quoted) << c.arg;
    }
}

TEST_F(FoldersTest, ShortcutIsWrittenAsADesktopEntryAndRemoved) {
    std::string menu = joinPath(specialFolderPath(SpecialFolder::programsMenu), "Vivix");
    EXPECT_EQ(shortcutFileName("Vivix Setup.LNK"), "Vivix Setup.desktop");
    EXPECT_EQ(shortcutFileName("Plain"), "Plain.desktop");
    // The single backslash in C:\x is escaped twice: quoting the argument makes it two, and the
    // string escaping of the entry file makes it four. The program path is quoted for its blank,
    // and the line break in the comment becomes a backslash and an n, since a value must stay on
    // one line.
    ASSERT_TRUE(writeShortcut(menu, "Vivix.lnk", "/opt/My Apps/vivix", "/S \"C:\\x y.vvx\" 100%",
                              "/opt/My Apps", "The Vivixian\nScreen Saver", "/opt/vivix.png"));
    std::string path = joinPath(menu, "Vivix.desktop");
    std::string text;
    ASSERT_TRUE(readFile(path, text));
    EXPECT_EQ(text,
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Version=1.0\n"
              "Name=Vivix\n"
              "Comment=The Vivixian\\nScreen Saver\n"
              "Exec=\"/opt/My Apps/vivix\" /S \"C:\\\\\\\\x y.vvx\" 100%%\n"
              "Path=/opt/My Apps\n"
              "Icon=/opt/vivix.png\n"
              "Terminal=false\n");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);

    // Without its extension ".LNK" leaves an empty name, and "../Escape" would land outside the
    // menu folder; both are refused.
    EXPECT_FALSE(writeShortcut(menu, ".LNK", "/bin/true", "", "", "", ""));
    EXPECT_FALSE(writeShortcut(menu, "../Escape", "/bin/true", "", "", "", ""));

    EXPECT_TRUE(removeShortcut(menu, "Vivix.LNK"));
    EXPECT_FALSE(fileExists(path));
    EXPECT_TRUE(removeShortcut(menu, "Vivix.LNK"));  // already gone
}

}  // namespace
}  // namespace vivix
