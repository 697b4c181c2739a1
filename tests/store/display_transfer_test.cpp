/*
 * Exercises exporting a display to a chosen file and importing display files, with scripted
 * answers in place of the user's. Each test sets up files in the saved-displays folder and in a
 * second folder called mail, passes the callbacks built by FakeDialogs, and then checks the files,
 * the value of Active, the questions asked and the names added to the lists. FakeDialogs is the
 * shared state: a test changes its fields between calls to steer the next one, while its records
 * of questions and names build up.
 */
#include "store/display_transfer.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/profile.h"
#include "store/display_file.h"
#include "store/saved_displays.h"
#include "store_fixture.h"

namespace vivix::test {
namespace {

// The configuration program's dialogs, scripted.
struct FakeDialogs {
    // The four inputs and records below are read at call time, not when dialogs() runs, so a test
    // may change them after building the callbacks.
    std::string savePath;                // what the save-file dialog returns ("" = cancelled)
    std::vector<std::string> openPaths;  // what the open-file dialog returns
    bool answer = true;                  // the answer to every question
    std::vector<std::string> questions;
    std::set<std::string> list;
    // Holds the latest request only; a second export overwrites it.
    SaveFileRequest saveRequest;

    // The callbacks capture nothing and get back to this object through context, so the
    // FakeDialogs must outlive the returned value and must not move while it is in use.
    DisplayDialogs dialogs() {
        DisplayDialogs d;
        d.context = this;
        // Records the request before answering, so a test can check the suggested folder and name
        // even when the choice is then cancelled.
        d.chooseSaveFile = [](void* c, const SaveFileRequest& r, std::string& out) {
            auto* self = static_cast<FakeDialogs*>(c);
            self->saveRequest = r;
            out = self->savePath;
            return !out.empty();
        };
        // An empty list of paths counts as a cancelled dialog, just as an empty save path does.
        d.chooseOpenFiles = [](void* c, const OpenFilesRequest&, std::vector<std::string>& out) {
            out = static_cast<FakeDialogs*>(c)->openPaths;
            return !out.empty();
        };
        d.askYesNo = [](void* c, const std::string& text, const std::string& caption) {
            auto* self = static_cast<FakeDialogs*>(c);
            // Caption and text are joined with a bar, so one string comparison checks both.
            self->questions.push_back(caption + "|" + text);
            return self->answer;
        };
        d.isInDisplayList = [](void* c, const std::string& name) {
            return static_cast<FakeDialogs*>(c)->list.count(name) != 0;
        };
        d.addToDisplayLists = [](void* c, const std::string& name) {
            static_cast<FakeDialogs*>(c)->list.insert(name);
        };
        return d;
    }
};

using DisplayTransferTest = StoreFixture;

TEST_F(DisplayTransferTest, ExportToAnotherFolderLeavesActiveAlone) {
    const std::string folder = useFolder();
    const std::string elsewhere = temp.path + "/mail";
    makeFolders(elsewhere);
    writeSettingsString(store, "Active", "Chosen");
    addModuleInstance(fw, kModuleBezier);
    FakeDialogs fake;
    // The chosen file lies outside the saved-displays folder, so the export must write it without
    // touching Active or the lists.
    fake.savePath = elsewhere + "/Gift.VVX";

    ASSERT_TRUE(exportDisplay(store, fake.dialogs(), "Mine"));
    EXPECT_EQ(folder, fake.saveRequest.folder);
    EXPECT_EQ("Mine.VVX", fake.saveRequest.fileName);
    EXPECT_EQ("VVX", fake.saveRequest.defaultExtension);
    EXPECT_TRUE(fileExists(elsewhere + "/Gift.VVX"));
    EXPECT_EQ("Chosen", active());
    EXPECT_TRUE(fake.list.empty());

    // Into the saved-displays folder it becomes active and joins the lists.
    fake.savePath = folder + "/Kept.vvx";
    // The lower-case extension typed above is replaced rather than doubled: Kept.vvx becomes
    // Kept.VVX, and the name stored in Active is the bare Kept.
    ASSERT_TRUE(exportDisplay(store, fake.dialogs(), "Mine"));
    EXPECT_TRUE(fileExists(folder + "/Kept.VVX"));
    EXPECT_EQ("Kept", active());
    EXPECT_EQ(std::set<std::string>{"Kept"}, fake.list);

    // An empty path is a cancelled dialog, which the export reports as false.
    fake.savePath.clear();
    EXPECT_FALSE(exportDisplay(store, fake.dialogs(), "Mine"));
}

TEST_F(DisplayTransferTest, ExportAsksBeforeReplacingTheFileItWrites) {
    const std::string folder = useFolder();
    // The old file uses Cyclic while the running display uses Bezier, so its contents show which
    // of the two was written.
    const std::string old = "[Header]\nMagic=1\n[Cyclic]\nUsed=1\n";
    writeFileAtomic(folder + "/A_B.VVX", old);
    addModuleInstance(fw, kModuleBezier);
    FakeDialogs fake;
    fake.answer = false;
    // "A:B" is written as "A_B", which exists: the question is about that file.
    fake.savePath = folder + "/A:B.VVX";
    EXPECT_FALSE(exportDisplay(store, fake.dialogs(), "Mine"));
    ASSERT_EQ(1u, fake.questions.size());
    EXPECT_EQ("Confirm Save As|A_B.VVX already exists.\nDo you want to replace it?",
              fake.questions[0]);
    std::string text;
    readFile(folder + "/A_B.VVX", text);
    // A refused question must leave the existing file byte for byte as it was.
    EXPECT_EQ(old, text);

    fake.answer = true;
    ASSERT_TRUE(exportDisplay(store, fake.dialogs(), "Mine"));
    // The Bezier section can only come from the new export, since the old file had just a Cyclic
    // one.
    EXPECT_EQ(1, getProfileInt("Bezier", "Used", 0, folder + "/A_B.VVX"));
    EXPECT_EQ("A_B", active());
    // A new file needs no question.
    fake.savePath = folder + "/Fresh.VVX";
    ASSERT_TRUE(exportDisplay(store, fake.dialogs(), "Mine"));
    // One question from the refused attempt and one from the accepted one; the export to Fresh.VVX
    // adds none, so the count stays at 2.
    EXPECT_EQ(2u, fake.questions.size());
}

TEST_F(DisplayTransferTest, ImportAsksBeforeOverwritingAndLoadsTheImportedDisplay) {
    const std::string folder = useFolder();
    const std::string mail = temp.path + "/mail";
    makeFolders(mail);
    writeFileAtomic(mail + "/Gift.VVX",
                    std::string("[Header]\nMagic=1\n[Cyclic]\nUsed=1\nSpeed=0 77 1 100 5\n"));
    writeFileAtomic(folder + "/Gift.VVX", std::string("[Header]\nMagic=1\n[Bezier]\nUsed=1\n"));
    FakeDialogs fake;
    fake.answer = false;
    std::string name;
    // Refusing the overwrite makes the import return 0, and the check of the Bezier section below
    // shows that the stored file survived.
    EXPECT_EQ(0, importDisplayFile(store, fake.dialogs(), mail + "/Gift.VVX", name));
    ASSERT_EQ(1u, fake.questions.size());
    EXPECT_EQ(
        "Settings by this name already exist!|This will overwrite your existing settings for "
        "\"Gift\"\n\nDo you wish to proceed?",
        fake.questions[0]);
    EXPECT_EQ(1, getProfileInt("Bezier", "Used", 0, folder + "/Gift.VVX"));

    fake.answer = true;
    ASSERT_EQ(1, importDisplayFile(store, fake.dialogs(), mail + "/Gift.VVX", name));
    EXPECT_EQ("Gift", name);
    // The second field of the Speed line is the slot's value, so "0 77 1 100 5" loads as 77.
    EXPECT_EQ(77, fw.moduleLists[kModuleCyclic]->value[0]);
    // A text file is imported as an exact copy, not parsed and written out again.
    EXPECT_EQ(readText(mail + "/Gift.VVX"), readText(folder + "/Gift.VVX"));
    EXPECT_EQ(std::set<std::string>{"Gift"}, fake.list);
}

TEST_F(DisplayTransferTest, TheImportCommandTakesEachChosenFileInOrder) {
    const std::string folder = useFolder();
    const std::string mail = temp.path + "/mail";
    makeFolders(mail);
    writeFileAtomic(mail + "/One.VVX", std::string("[Header]\nMagic=1\n[Bezier]\nUsed=1\n"));
    // A binary file, converted on the way in.
    std::string old("\x00\x42\x00\x42", 4);
    // Conversion to char keeps the low eight bits of each shift, giving the four bytes in
    // little-endian order.
    auto u32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    // The lengths count the terminating zero: "Modules\Cyclic" has 14 characters and is stored as
    // 15, "Control0" has 8 and is stored as 9. The data is 4 bytes long and holds 33.
    old += u32(15) + std::string("Modules\\Cyclic") + '\0' + u32(9) + "Control0" + '\0' +
           u32(kRegDword) + u32(4) + u32(33);
    writeFileAtomic(mail + "/Two, old.VVX", old);
    FakeDialogs fake;
    // The missing file stands between two good ones to show that a failure does not stop the rest.
    // The comma and space in the last name must not split it.
    fake.openPaths = {mail + "/One.VVX", mail + "/missing.VVX", mail + "/Two, old.VVX"};
    std::vector<std::string> imported;
    // The result is 1 although one of the three files could not be imported; the names that did
    // get in are reported in the order chosen.
    ASSERT_EQ(1, importDisplayFiles(store, fake.dialogs(), &imported));
    EXPECT_EQ((std::vector<std::string>{"One", "Two, old"}), imported);
    EXPECT_EQ(33, fw.moduleLists[kModuleCyclic]->value[0]);  // the last one is running
    EXPECT_EQ(1107313153, getProfileInt("Header", "Magic", 0, folder + "/Two, old.VVX"));
    EXPECT_EQ((std::set<std::string>{"One", "Two, old"}), fake.list);
}

}  // namespace
}  // namespace vivix::test
