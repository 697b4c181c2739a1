/*
 * Checks path joining, wildcard matching, listing, writing, copying, moving and deleting against
 * real files. Tests that touch the disk each build their own test::TempFolder, so they share no
 * files and need no order among themselves. writeFileAtomic serves both as a subject and as the
 * setup of the other tests, and findFiles shows what a call left in a folder, so a break in either
 * also surfaces in tests about something else. Setup steps are ASSERTs, which keeps later checks
 * from running on files that were never made.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace vivix {
namespace {

using Names = std::vector<std::string>;

TEST(FilesTest, JoinPathAddsOneSlash) {
    struct Case {
        const char* a;
        const char* b;
        const char* joined;
    };
    // The slash is added only when both parts have text and neither supplies one: "/a/" + "b" and
    // "/a" + "/b" both give "/a/b", while an empty part on either side returns the other
    // unchanged.
    const Case cases[] = {
        {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a", "/b", "/a/b"},
        {"", "b", "b"},      {"/a", "", "/a"},     {"a/b", "c.VVX", "a/b/c.VVX"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(joinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
    }
}

TEST(FilesTest, WildcardsMatchWithoutCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A pattern must cover the whole name, so *.VVX turns down Flames.vvx.bak. A * may take
    // nothing (".VVX" matches) and each ? takes exactly one character, so four of them match 0042
    // but not 042. "*.*" also matches README, which has no dot.
    const Case cases[] = {
        {"*.VVX", "Flames.vvx", true},
        {"*.VVX", "Flames.vvx.bak", false},
        {"*.VVX", ".VVX", true},
        {"Capture #*", "capture #12.bmp", true},
        {"Capture #*", "Capture", false},
        {"VVX-????.BMP", "vvx-0042.bmp", true},
        {"VVX-????.BMP", "vvx-042.bmp", false},
        {"*.*", "README", true},
        {"*", "", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"*.DLL", "plug.so", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
    }
}

TEST(FilesTest, FindFilesReturnsMatchingNamesSortedWithoutCase) {
    test::TempFolder dir;
    for (const char* name :
         {"b.vvx", "A.VVX", "c.Vvx", "notes.txt", "Capture #2", "capture #10", "Captured"}) {
        ASSERT_TRUE(writeFileAtomic(joinPath(dir.path, name), std::string("x")));
    }
    // A folder whose name fits the pattern too: it shows up in a search without a kind, and
    // FindKind::files and FindKind::folders must each sort it out.
    ASSERT_TRUE(makeFolders(joinPath(dir.path, "Sub.vvx")));

    EXPECT_EQ(findFiles(dir.path, "*.VVX"), (Names{"A.VVX", "b.vvx", "c.Vvx", "Sub.vvx"}));
    EXPECT_EQ(findFiles(dir.path, "*.VVX", FindKind::files), (Names{"A.VVX", "b.vvx", "c.Vvx"}));
    EXPECT_EQ(findFiles(dir.path, "*", FindKind::folders), (Names{"Sub.vvx"}));
    // Names compare character by character, not by number, so #10 comes before #2. "Captured"
    // drops out because the pattern demands the blank and the # after "Capture".
    EXPECT_EQ(findFiles(dir.path, "Capture #*"), (Names{"capture #10", "Capture #2"}));
    EXPECT_TRUE(findFiles(joinPath(dir.path, "missing"), "*").empty());
}

TEST(FilesTest, ReadOnlyFileRefusesPlainDeleteButNotTheRetry) {
    test::TempFolder dir;
    std::string path = joinPath(dir.path, "Locked.VVX");
    ASSERT_TRUE(writeFileAtomic(path, std::string("keep")));
    EXPECT_FALSE(isReadOnly(path));
    ASSERT_TRUE(setReadOnly(path, true));
    EXPECT_TRUE(isReadOnly(path));

    // On Linux, unlinking or replacing a file depends on the permissions of its folder, not its
    // own, so unlink or rename alone would not refuse here. The functions have to look at the
    // read-only state themselves.
    EXPECT_FALSE(deleteFile(path));
    EXPECT_FALSE(writeFileAtomic(path, std::string("over")));
    std::string copy = joinPath(dir.path, "Copy.VVX");
    ASSERT_TRUE(copyFile(path, copy, true));
    EXPECT_TRUE(isReadOnly(copy));              // the attribute travels with the copy
    EXPECT_FALSE(copyFile(path, copy, false));  // and protects the target
    std::string text;
    ASSERT_TRUE(readFile(path, text));
    EXPECT_EQ(text, "keep");

    EXPECT_TRUE(deleteFileClearingAttributes(path));
    EXPECT_FALSE(fileExists(path));
    EXPECT_FALSE(deleteFile(path));  // nothing left to delete
    EXPECT_FALSE(deleteFileClearingAttributes(path));
    EXPECT_FALSE(deleteFile(dir.path));  // folders are not files
}

TEST(FilesTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTempFile) {
    test::TempFolder dir;
    std::string path = joinPath(dir.path, "Display.VVX");
    ASSERT_TRUE(writeFileAtomic(path, std::string("a much longer first version")));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const std::vector<uint8_t> bytes = {0, 1, 2, 255};
    ASSERT_TRUE(writeFileAtomic(path, bytes));
    std::vector<uint8_t> back;
    ASSERT_TRUE(readFile(path, back));
    EXPECT_EQ(back, bytes);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // an existing file keeps its mode
    // "*" lists names with a leading dot as well, so a leftover temporary would appear here beside
    // the file.
    EXPECT_EQ(findFiles(dir.path, "*"), (Names{"Display.VVX"}));

    EXPECT_FALSE(writeFileAtomic(joinPath(dir.path, "no/such/folder"), std::string("x")));
    // The vector still holds the four bytes read above, so the emptiness check below proves that a
    // failed read clears its output.
    EXPECT_FALSE(readFile(joinPath(dir.path, "missing"), back));
    EXPECT_TRUE(back.empty());
    std::string text;
    EXPECT_FALSE(readFile(dir.path, text));
}

// The temporaries of a process that has ended go, in every form the writers make (a temporary
// of a temporary included) and the older forms; a running writer's and other names stay.
TEST(FilesTest, StaleTemporariesOfEndedWritersAreRemoved) {
    test::TempFolder dir;
    // The child exits at once and is reaped below, which yields the pid of a process that has
    // really ended. Before waitpid it would be a zombie, whose pid still exists.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string dead = std::to_string(child);
    const std::string live = std::to_string(getpid());

    const std::string own = temporaryPathBeside(joinPath(dir.path, "A.VVX"));
    const std::string ownName = own.substr(own.find_last_of('/') + 1);
    EXPECT_TRUE(ownName.starts_with(".A.VVX.tmp-" + live + "-")) << ownName;
    const Names gone = {
        ".A.VVX.tmp-" + dead + "-0",
        "..A.VVX.tmp-" + dead + "-1.tmp-" + dead + "-7",
        "..save-" + dead + "-3.tmp.tmp" + dead + ".9",
        ".save-" + dead + "-4.tmp",
        ".profile.ini.tmp" + dead + ".2",
    };
    // Each name misses one condition for removal: the first belongs to this process, the second
    // has a dead pid inside but a live one in the last suffix, "x" is no pid, two names lack the
    // leading dot, and the last has no file name before ".tmp-". ".hidden" has no suffix at all.
    const Names kept = {
        ownName,
        "..A.VVX.tmp-" + dead + "-1.tmp-" + live + "-2",
        ".hidden",
        ".A.VVX.tmp-x-1",
        "A.VVX.tmp-" + dead + "-0",
        "A.VVX",
        ".tmp-" + dead + "-1",
    };
    for (const Names* names : {&gone, &kept}) {
        for (const std::string& name : *names) {
            ASSERT_TRUE(writeFileAtomic(joinPath(dir.path, name), std::string("x"))) << name;
        }
    }
    EXPECT_EQ(removeStaleTemporaries(dir.path), int(gone.size()));
    Names left = kept;
    Names found = findFiles(dir.path, "*");
    // findFiles orders names without case while std::sort compares bytes, so both lists are sorted
    // the same way before they are compared.
    std::sort(left.begin(), left.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, left);
}

TEST(FilesTest, CopyAndMoveHonourExistingTargets) {
    test::TempFolder dir;
    std::string a = joinPath(dir.path, "a");
    std::string b = joinPath(dir.path, "b");
    ASSERT_TRUE(writeFileAtomic(a, std::string("first")));
    ASSERT_TRUE(writeFileAtomic(b, std::string("second")));

    // The third argument of copyFile set to true refuses an existing target. moveFile has it the
    // other way round: it refuses by default, and true allows the replacement.
    EXPECT_FALSE(copyFile(a, b, true));
    EXPECT_TRUE(copyFile(a, b, false));
    std::string text;
    ASSERT_TRUE(readFile(b, text));
    EXPECT_EQ(text, "first");

    std::string c = joinPath(dir.path, "c");
    ASSERT_TRUE(writeFileAtomic(c, std::string("third")));
    EXPECT_FALSE(moveFile(c, b));
    EXPECT_TRUE(moveFile(c, b, true));
    EXPECT_FALSE(fileExists(c));
    ASSERT_TRUE(readFile(b, text));
    EXPECT_EQ(text, "third");
    EXPECT_TRUE(moveFile(b, joinPath(dir.path, "d")));
    EXPECT_FALSE(moveFile(b, joinPath(dir.path, "e")));  // gone already
}

TEST(FilesTest, MakeFoldersBuildsTheWholeChain) {
    test::TempFolder dir;
    std::string deep = joinPath(dir.path, "one/two/three");
    EXPECT_TRUE(makeFolders(deep));
    EXPECT_TRUE(isFolder(deep));
    EXPECT_TRUE(makeFolders(deep + "/"));  // already there
    std::string file = joinPath(dir.path, "plain");
    ASSERT_TRUE(writeFileAtomic(file, std::string("x")));
    EXPECT_FALSE(isFolder(file));
    // A plain file in the middle of the path cannot become a folder, so the chain fails there.
    EXPECT_FALSE(makeFolders(joinPath(file, "below")));
    EXPECT_TRUE(removeFolder(deep));
    EXPECT_FALSE(fileExists(deep));
}

}  // namespace
}  // namespace vivix
