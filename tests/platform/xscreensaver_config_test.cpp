// Adding our program to the XScreenSaver list and taking it out again, keeping the user's
// entries and choice.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/xscreensaver_config.h"
#include "temp_folder.h"

namespace vivix::test {
namespace {

// Edits a settings file in a temporary folder and compares the text read back with what an add and
// the matching remove must leave. The add call fills a choice with the state it found, and the
// remove call takes that choice to tell what to restore, which entry to keep and whether the file
// itself goes. Each remove therefore needs the choice from its own add.
constexpr const char* kUserFile =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:10:00\n"
    "mode:\t\trandom\n"
    "selected:\t1\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
    "  GL:\t\t\t\tsuperquadrics -root\t\t    \\n\\\n"
    "-\t\t\t\txflame -root\t\t\t\t    \\n\\\n"
    "\n"
    "pointerHysteresis: 10\n";

std::string text(const std::string& path) {
    std::string t;
    readFile(path, t);
    return t;
}

TEST(XScreenSaverFile, OurEntryIsAddedSelectedAndRemovedKeepingTheUsersChoice) {
    TempFolder temp;
    const std::string file = temp.path + "/.xscreensaver";
    writeFileAtomic(file, kUserFile);
    XScreenSaverChoice before;
    ASSERT_TRUE(addXScreenSaverProgram(file, "vivix -root", &before));
    EXPECT_TRUE(before.fileExisted);
    EXPECT_TRUE(before.entryAdded);
    EXPECT_EQ(before.mode, "random");
    EXPECT_EQ(before.selected, 1);
    const std::string added = text(file);
    EXPECT_EQ(xscreensaverPrograms(added),
              (std::vector<std::string>{"maze -root", "GL:\t\t\t\tsuperquadrics -root",
                                        "-\t\t\t\txflame -root", "vivix -root"}));
    EXPECT_NE(added.find("mode:\t\tone\n"), std::string::npos);
    // Selection counts from 0: the user's three entries are 0 to 2, so the appended one is 3. The
    // sample has one tab after "selected:", so two tabs show that the line was rewritten.
    EXPECT_NE(added.find("selected:\t\t3\n"), std::string::npos);
    EXPECT_NE(added.find("timeout:\t0:10:00\n"), std::string::npos);
    EXPECT_NE(added.find("pointerHysteresis: 10\n"), std::string::npos);

    // The choice survives the registry as text.
    const XScreenSaverChoice kept = decodeXScreenSaverChoice(encodeXScreenSaverChoice(before));
    EXPECT_EQ(kept.mode, "random");
    EXPECT_EQ(kept.selected, 1);
    EXPECT_TRUE(kept.entryAdded);
    // Takes the decoded copy, not `before`, so the restored mode and selection below also depend
    // on the text round trip.
    ASSERT_TRUE(removeXScreenSaverProgram(file, "vivix -root", kept));
    const std::string removed = text(file);
    EXPECT_EQ(xscreensaverPrograms(removed).size(), 3u);
    EXPECT_NE(removed.find("mode:\t\trandom\n"), std::string::npos);
    EXPECT_NE(removed.find("selected:\t\t1\n"), std::string::npos);
}

TEST(XScreenSaverFile, AnEntryTheUserHadStaysAndAFileWeMadeGoes) {
    TempFolder temp;
    const std::string file = temp.path + "/.xscreensaver";
    // No file before: the one made for us is removed again.
    XScreenSaverChoice none;
    ASSERT_TRUE(addXScreenSaverProgram(file, "vivix -root", &none));
    EXPECT_FALSE(none.fileExisted);
    EXPECT_EQ(xscreensaverPrograms(text(file)), (std::vector<std::string>{"vivix -root"}));
    ASSERT_TRUE(removeXScreenSaverProgram(file, "vivix -root", none));
    EXPECT_FALSE(fileExists(file));

    // The user's own (disabled) entry is enabled and selected, and stays afterwards.
    writeFileAtomic(file, "mode: one\nselected: 0\nprograms: maze -root \\n\\\n - vivix -root\n");
    XScreenSaverChoice had;
    ASSERT_TRUE(addXScreenSaverProgram(file, "vivix -root", &had));
    // The entry was already listed with a "-", so enabling it adds nothing, and this false is what
    // keeps it in the list on removal.
    EXPECT_FALSE(had.entryAdded);
    EXPECT_EQ(xscreensaverPrograms(text(file)),
              (std::vector<std::string>{"maze -root", "vivix -root"}));
    ASSERT_TRUE(removeXScreenSaverProgram(file, "vivix -root", had));
    EXPECT_EQ(xscreensaverPrograms(text(file)).size(), 2u);
    // Back to 0, maze -root, which the user had selected.
    EXPECT_NE(text(file).find("selected:\t\t0"), std::string::npos);
}

}  // namespace
}  // namespace vivix::test
