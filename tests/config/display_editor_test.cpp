// The display editor: composing a display from the context menu, saving and reloading it, the
// overwrite questions of "&Save" and "Save &As...", deleting modules and displays, importing,
// the plug-in folder, and the sheet's OK with unsaved changes.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <filesystem>
#include <fstream>
#include <vector>

#include "config/display_editor.h"
#include "config/plugin_list.h"
#include "editor_fixture.h"
#include "store/display_file.h"

namespace vivix::test {
namespace {

using DisplayEditorTest = EditorFixture;

// A menu command is the first kind command plus the kind number. The fixture finds an action by
// the decimal text of that sum, so the same constant serves as command and as lookup key.
constexpr int kAddBezier = kFirstKindCommand + kModuleBezier;
constexpr int kAddVortex = kFirstKindCommand + kModuleVortex;

// Compares the tree with the active display before anything is changed, then walks the items to
// see which child page each one brings up.
TEST_F(DisplayEditorTest, TreeShowsTheActiveDisplayWithItsPaletteAndModules) {
    const QTreeWidgetItem* root = tree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0).toStdString(), active());
    // Asserted, not just expected, because the checks below dereference child 0 and child 1
    // without testing them.
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Palette"));
    EXPECT_EQ(root->child(0)->child(0)->text(0), QStringLiteral("Standard"));
    EXPECT_EQ(root->child(0)->child(1)->text(0), QStringLiteral("Custom"));
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Modules"));
    EXPECT_TRUE(root->isExpanded() && root->child(0)->isExpanded() && root->child(1)->isExpanded());
    EXPECT_EQ(displays()->currentText().toStdString(), active());
    // Nothing has been changed yet, so there is nothing for this button to save. The next test
    // expects it enabled after edits.
    EXPECT_FALSE(editor<QPushButton>(1080)->isEnabled());
    // The root's page is up; each item chooses its own.
    EXPECT_NE(page("DLGROOTINFO"), nullptr);
    // Pairs an item's text with the object name of its page. choose() takes the first exact match
    // in the tree, so each text here has to lead to the intended item.
    const struct {
        const char* item;
        const char* page;
    } pages[] = {{"Palette", "DLGPALETTEINFO"},
                 {"Standard", "DLGPALETTE"},
                 {"Custom", "DLGCUSTOMPALETTE"},
                 {"Modules", "DLGMODULEINFO"}};
    for (const auto& p : pages) {
        choose(QString::fromLatin1(p.item));
        EXPECT_NE(page(p.page), nullptr) << p.item;
        // findChild also finds hidden widgets, so null means the root's page has left the sheet,
        // not merely been covered. No events are processed in this loop, so it has to go while the
        // selection changes.
        EXPECT_EQ(page("DLGROOTINFO"), nullptr) << "one child page at a time";
    }
}

// Takes one display through the whole cycle: compose it from the menu, change its controls, save
// it, load another, load it again, and compare its file with one written directly by the store.
TEST_F(DisplayEditorTest, ComposedDisplaySavesAndReloadsAsTheStoreWritesIt) {
    // A display of its own: the Random module of the active one goes first.
    while (QTreeWidgetItem* item = treeItem(QStringLiteral("Random"))) {
        // The Delete key acts on the current item, so the item is selected first. It is looked up
        // anew on each pass because the pointer from the pass before belongs to a deleted module,
        // and the loop ends when the lookup gives null.
        tree()->setCurrentItem(item);
        QTest::keyClick(tree(), Qt::Key_Delete);
    }
    EXPECT_EQ(cs.fw.moduleLists[kModuleRandom], nullptr);
    EXPECT_EQ(cs.fw.kindActive[kModuleRandom], 0u) << "the kind with no instance is inactive";
    EXPECT_TRUE(cs.displayModified);

    // The order matters: the second Bezier gets the name "Bezier1" and becomes the second entry of
    // the Bezier list, while the first keeps the plain name.
    ASSERT_TRUE(runMenu(kAddBezier));
    ASSERT_TRUE(runMenu(kAddVortex));
    ASSERT_TRUE(runMenu(kAddBezier));
    EXPECT_NE(treeItem(QStringLiteral("Bezier1")), nullptr);
    EXPECT_EQ(instanceCount(kModuleBezier), 2);
    // Its controls, through its page.
    choose(QStringLiteral("Bezier1"));
    // The head of the list is "Bezier", so its next entry is the instance whose page was just
    // chosen.
    ModuleInstance* bezier1 = cs.fw.moduleLists[kModuleBezier]->next;
    ASSERT_NE(page("DLGMODULE"), nullptr);
    // The values are taken from the instance's own range, so they are valid whatever that range
    // is. One above the minimum here and the maximum for the Vortex below give the reload two
    // distinct cases to bring back.
    control<QSlider>("DLGMODULE", kValueSliderBlock + 0)->setValue(bezier1->minimum[0] + 1);
    choose(QStringLiteral("Vortex"));
    ModuleInstance* vortex = cs.fw.moduleLists[kModuleVortex];
    // The Vortex page has the same object name as the Bezier1 page. The slider is therefore looked
    // up again after choose(), not kept from before.
    control<QSlider>("DLGMODULE", kValueSliderBlock + 0)->setValue(vortex->maximum[0]);
    // click() toggles the box, so the 0 expected next also shows that it was checked before.
    editor<QCheckBox>(1036)->click();
    EXPECT_EQ(cs.store.display.clearFirst, 0);
    EXPECT_TRUE(editor<QPushButton>(1080)->isEnabled());

    const std::string folder = savedFolder();
    // Has to be set before the click, because the file dialog hook returns it while the click is
    // still being handled.
    saveAnswer = QString::fromStdString(folder + "/Two Modules.VVX");
    QTest::mouseClick(editor<QPushButton>(1047), Qt::LeftButton);
    EXPECT_TRUE(questions.empty()) << "a new file needs no question";
    // The display is named after the chosen file without its folder and extension: "Two
    // Modules.VVX" becomes "Two Modules".
    EXPECT_EQ(active(), "Two Modules");
    EXPECT_FALSE(cs.displayModified);
    EXPECT_GE(displays()->findText(QStringLiteral("Two Modules")), 0);
    EXPECT_EQ(tree()->topLevelItem(0)->text(0), QStringLiteral("Two Modules"));

    // Away and back: the display comes back from its file.
    displays()->setCurrentText(QStringLiteral("[D] Bezier"));
    EXPECT_EQ(active(), "[D] Bezier");
    // One Bezier instead of two shows that the composed display has left memory, so what is
    // checked after the next switch can only come from the file.
    EXPECT_EQ(instanceCount(kModuleBezier), 1);
    displays()->setCurrentText(QStringLiteral("Two Modules"));
    // The checks below follow next, so a wrong count has to end the test here.
    ASSERT_EQ(instanceCount(kModuleBezier), 2);
    ASSERT_EQ(instanceCount(kModuleVortex), 1);
    // Read through the lists again: bezier1 and vortex point to instances from before the two
    // switches and must not be used any more.
    EXPECT_EQ(cs.fw.moduleLists[kModuleBezier]->next->value[0],
              cs.fw.moduleLists[kModuleBezier]->next->minimum[0] + 1);
    EXPECT_EQ(cs.fw.moduleLists[kModuleVortex]->value[0],
              cs.fw.moduleLists[kModuleVortex]->maximum[0]);
    EXPECT_EQ(cs.store.display.clearFirst, 0);
    EXPECT_NE(treeItem(QStringLiteral("Bezier1")), nullptr);

    // The file is the one the store writes for the same display.
    const std::string edited = fileText("Two Modules");
    ASSERT_TRUE(saveDisplay(cs.store, "Reference"));
    EXPECT_EQ(fileText("Reference"), edited);
    // fileText() returns an empty string when a file cannot be read, so equality alone would also
    // hold for two missing files. These searches rule that out.
    EXPECT_NE(edited.find("[Bezier1]"), std::string::npos);
    EXPECT_NE(edited.find("[Vortex]"), std::string::npos);
    EXPECT_NE(edited.find("ClearFirst=0"), std::string::npos);
}

// Goes through the question with No for three spellings of a file name, then once with Yes. The
// questions are never cleared, so each count includes those before it.
TEST_F(DisplayEditorTest, SaveAsOntoAnExistingNameAsksBeforeOverwriting) {
    const std::string folder = savedFolder();
    const std::string before = fileText("[D] Bezier");
    // An unreadable file would give an empty text here and again later, and the "unchanged"
    // comparison would then prove nothing.
    ASSERT_FALSE(before.empty());
    // This changes the active display, not "[D] Bezier", so an overwrite would show up as a Vortex
    // section in the target file.
    ASSERT_TRUE(runMenu(kAddVortex));
    saveAnswer = QString::fromStdString(folder + "/[D] Bezier.VVX");
    answer = false;
    QTest::mouseClick(editor<QPushButton>(1047), Qt::LeftButton);
    ASSERT_EQ(questions, std::vector<std::string>{"Confirm Save As"});
    EXPECT_EQ(fileText("[D] Bezier"), before) << "No leaves the file";
    EXPECT_TRUE(cs.displayModified);

    // A name that becomes an existing one once made safe asks too.
    saveAnswer = QString::fromStdString(folder + "/[D] Bezier.vvx");
    QTest::mouseClick(editor<QPushButton>(1047), Qt::LeftButton);
    saveAnswer = QString::fromStdString(folder + "/[D] Bezier?.VVX");
    // The question mark in the chosen name is replaced by an underscore, so this is the file the
    // save would hit. It has to exist before the click for the question to come up.
    writeFileAtomic(folder + "/[D] Bezier_.VVX", std::string("[Header]\nMagic=1\n"));
    QTest::mouseClick(editor<QPushButton>(1047), Qt::LeftButton);
    // One question each for ".VVX", ".vvx" and the name with the question mark.
    EXPECT_EQ(questions.size(), 3u);
    // The planted file has no Vortex section, so the default 0 comes back as long as it is
    // untouched. A save would have put a 1 there, as the last part of this test shows.
    EXPECT_EQ(getProfileInt("Vortex", "Used", 0, folder + "/[D] Bezier_.VVX"), 0);

    answer = true;
    saveAnswer = QString::fromStdString(folder + "/[D] Bezier.VVX");
    QTest::mouseClick(editor<QPushButton>(1047), Qt::LeftButton);
    EXPECT_EQ(questions.size(), 4u);
    EXPECT_NE(fileText("[D] Bezier"), before);
    EXPECT_EQ(getProfileInt("Vortex", "Used", 0, folder + "/[D] Bezier.VVX"), 1);
    EXPECT_FALSE(cs.displayModified);
}

// Covers the button that saves under the current name without a file dialog: a listed display
// needs a Yes, a missing name leads to "Scratch" without a question.
TEST_F(DisplayEditorTest, SaveAsksBeforeReplacingAListedDisplayAndSavesScratchWithoutAName) {
    ASSERT_TRUE(runMenu(kAddVortex));
    const std::string name = active();
    const std::string before = fileText(name);
    answer = false;
    QTest::mouseClick(editor<QPushButton>(1080), Qt::LeftButton);
    ASSERT_EQ(questions, std::vector<std::string>{"Replace Existing Settings?"});
    EXPECT_EQ(fileText(name), before);
    EXPECT_TRUE(cs.displayModified);
    answer = true;
    // The refused save left the display modified, so the button can still be clicked for the
    // second try.
    QTest::mouseClick(editor<QPushButton>(1080), Qt::LeftButton);
    EXPECT_NE(fileText(name), before);
    EXPECT_FALSE(cs.displayModified);

    // No name: "Scratch", added to both lists.
    {
        // Keeps the editor from reacting to the cleared selection. The inner block ends the
        // blocking before the next command, so the later changes of the list are signalled again.
        const QSignalBlocker quiet(displays());
        displays()->setCurrentIndex(-1);
    }
    // The save above left no changes, so a new one is made before saving again.
    ASSERT_TRUE(runMenu(kAddBezier));
    QTest::mouseClick(editor<QPushButton>(1080), Qt::LeftButton);
    // Still the two questions from the first half, so saving "Scratch" asked nothing.
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_TRUE(fileExists(displayFilePath(cs.store, "Scratch")));
    EXPECT_EQ(active(), "Scratch");
    EXPECT_EQ(displays()->currentText(), QStringLiteral("Scratch"));
    // Identifiers count per page: 1078 is the display list on this page too, but a different
    // widget from the editor's displays().
    auto* chooser = control<QListWidget>("DLGMAIN", 1078);
    ASSERT_NE(chooser->currentItem(), nullptr);
    EXPECT_EQ(chooser->currentItem()->text(), QStringLiteral("Scratch"));
}

// Distinguishes two ways of not offering a kind: one the display already has is missing from the
// menu, one the build lacks is listed but disabled.
TEST_F(DisplayEditorTest, AddModuleOffersRandomAndSequencerOnlyWhileTheDisplayHasNone) {
    const bool hasRandom = cs.fw.moduleLists[kModuleRandom] != nullptr;
    ASSERT_TRUE(hasRandom) << "the first start plays the Random display";
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menuAction(menu, kFirstKindCommand + kModuleRandom), nullptr);
    ASSERT_NE(menuAction(menu, kFirstKindCommand + kModuleSequencer), nullptr);
    ASSERT_NE(menuAction(menu, kAddBezier), nullptr);
    EXPECT_TRUE(menuAction(menu, kAddBezier)->isEnabled());
    // A kind this build does not have is shown but cannot be chosen.
    if (!isBuiltinKindAvailable(cs.fw, kModuleBitmap)) {
        EXPECT_FALSE(menuAction(menu, kFirstKindCommand + kModuleBitmap)->isEnabled());
    }
    EXPECT_EQ(menuAction(menu, kFirstPlugInCommand), nullptr) << "no plug-ins, no submenu";
    // openMenu() returns the first visible editor menu, so this one is closed before runMenu()
    // opens its own.
    menu->close();

    ASSERT_TRUE(runMenu(kFirstKindCommand + kModuleSequencer));
    // runMenu() returns false because the display now has a Sequencer and the menu no longer lists
    // the kind.
    EXPECT_FALSE(runMenu(kFirstKindCommand + kModuleSequencer));
    while (QTreeWidgetItem* item = treeItem(QStringLiteral("Random"))) {
        tree()->setCurrentItem(item);
        QTest::keyClick(tree(), Qt::Key_Delete);
    }
    EXPECT_TRUE(runMenu(kFirstKindCommand + kModuleRandom));
}

// Follows plug-in files from the folder to the menu and into a module. The files hold a single
// letter and are not real libraries, so this is about listing and naming, not about running them.
TEST_F(DisplayEditorTest, PlugInFolderLibrariesAreOfferedAndAddedAsPlugInInstances) {
    const std::string folder = plugInFolder(cs.store);
    // The folder lies under the XDG_DATA_HOME that ConfigEnv points into the temporary home.
    EXPECT_EQ(folder, temp.path + "/data/vivix/PlugIns");
    makeFolders(folder);
    for (const char* name : {"b.SO", "a.so", "c.DLL", "readme.txt", "d.dll"})
        writeFileAtomic(folder + "/" + name, std::string("x"));
    // The extensions .so and .dll count in either case, "readme.txt" is dropped, and the names
    // come back sorted although they were created in another order.
    EXPECT_EQ(listPlugInFiles(folder),
              (std::vector<std::string>{"a.so", "b.SO", "c.DLL", "d.dll"}));

    QMenu* menu = openMenu();
    // Four files take the commands +0 to +3 in sorted order, so +1 is "b.SO", +3 is "d.dll" and +4
    // must not exist.
    ASSERT_NE(menuAction(menu, kFirstPlugInCommand + 3), nullptr);
    EXPECT_EQ(menuAction(menu, kFirstPlugInCommand + 1)->text(), QStringLiteral("b.SO"));
    EXPECT_EQ(menuAction(menu, kFirstPlugInCommand + 4), nullptr);
    menu->close();

    // Whether it binds or not, the instance stays and names its library.
    ASSERT_TRUE(runMenu(kFirstPlugInCommand + 2));
    ASSERT_NE(cs.fw.moduleLists[kModulePlugIn], nullptr);
    // Only the file name is kept in the instance, without the folder.
    EXPECT_STREQ(cs.fw.moduleLists[kModulePlugIn]->pluginPath, "c.DLL");
    EXPECT_NE(treeItem(QStringLiteral("PlugIn")), nullptr);
    EXPECT_TRUE(cs.displayModified);
    choose(QStringLiteral("PlugIn"));
    EXPECT_NE(page("DLGMODULE"), nullptr);
    EXPECT_EQ(menuAction(openMenu(), kFirstPlugInCommand), nullptr)
        << "one PlugIn instance per display";

    // "PlugInDir" names another folder.
    writeSettingsString(cs.store, "PlugInDir", temp.path + "/elsewhere");
    // The setting takes effect on the next call, within the same session.
    EXPECT_EQ(plugInFolder(cs.store), temp.path + "/elsewhere");
}

struct ShownMessage {
    QString text, caption;
    QMessageBox::Icon icon;
};
// The hooks that fill this capture nothing and ignore their context pointer, so the record lives
// outside the fixture. It outlasts a test, which is why each user clears it first.
std::vector<ShownMessage> shownMessages;

TEST_F(DisplayEditorTest, ASaveThatFailsSaysWhyAndLeavesTheChangesUnsaved) {
    {
        const QSignalBlocker quiet(displays());
        displays()->setCurrentIndex(-1);
    }
    // A folder where the file would go: the write fails, also for root.
    std::filesystem::create_directories(displayFilePath(cs.store, "Scratch"));
    // Adding a module marks the display as changed, so there is something to save.
    ASSERT_TRUE(runMenu(kAddBezier));
    shownMessages.clear();
    cs.hooks.showMessage = [](void*, const QString& text, const QString& caption,
                              QMessageBox::Icon icon) {
        shownMessages.push_back({text, caption, icon});
    };
    QTest::mouseClick(editor<QPushButton>(1080), Qt::LeftButton);
    ASSERT_EQ(shownMessages.size(), 1u);
    EXPECT_EQ(shownMessages[0].caption, QStringLiteral("Save Failed"));
    EXPECT_EQ(shownMessages[0].icon, QMessageBox::Critical);
    // Only the fixed beginning is compared, since the reason after it depends on the system.
    EXPECT_TRUE(shownMessages[0].text.startsWith(
        QStringLiteral("The settings for Scratch could not be saved.\n\n")))
        << shownMessages[0].text.toStdString();
    // The fixed beginning is 46 characters long with its two line breaks, so more than 50 means at
    // least five characters of reason.
    EXPECT_GT(shownMessages[0].text.size(), 50) << "the reason follows";
    EXPECT_TRUE(cs.displayModified);
}

TEST_F(DisplayEditorTest, APlugInWithoutARequiredEntryPointIsNamedInAMessage) {
    const std::string folder = plugInFolder(cs.store);
    makeFolders(folder);
    const std::string built = std::string(VIVIX_BINARY_DIR) + "/test-plugins/";
    // The new names fix the menu order: "NoClose.so" sorts before "Probe.so", which makes them the
    // first and second plug-in commands.
    std::filesystem::copy_file(built + "probe_no_close.so", folder + "/NoClose.so");
    std::filesystem::copy_file(built + "probe.so", folder + "/Probe.so");
    shownMessages.clear();
    cs.hooks.showMessage = [](void*, const QString& text, const QString& caption,
                              QMessageBox::Icon icon) {
        shownMessages.push_back({text, caption, icon});
    };

    ASSERT_TRUE(runMenu(kFirstPlugInCommand));  // NoClose.so
    ASSERT_EQ(shownMessages.size(), 1u);
    EXPECT_EQ(shownMessages[0].caption, QStringLiteral("Invalid Plug-In Module"));
    EXPECT_EQ(shownMessages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(shownMessages[0].text,
              QStringLiteral("This plug-in module does not export a required entry point.\n\n"
                             "Please inform the developer of this plug-in module that the'DoClose' "
                             "entry point has not been properly exported."));
    ModuleInstance* unbound = cs.fw.moduleLists[kModulePlugIn];
    ASSERT_NE(unbound, nullptr);
    // Binding is all or nothing: the missing 'DoClose' leaves this entry null as well, while the
    // instance itself stays in the list.
    EXPECT_EQ(unbound->entries.DoDrawFrame, nullptr) << "nothing of it can run";

    // A plug-in that binds says nothing and brings its controls.
    tree()->setCurrentItem(treeItem(QStringLiteral("PlugIn")));
    // A display holds one PlugIn instance, and the menu offers no plug-ins while it is there, so
    // it goes before the second one is tried.
    QTest::keyClick(tree(), Qt::Key_Delete);
    ASSERT_EQ(cs.fw.moduleLists[kModulePlugIn], nullptr);
    ASSERT_TRUE(runMenu(kFirstPlugInCommand + 1));  // Probe.so
    // The record was not cleared in between, so a count of still one means that binding added no
    // message.
    EXPECT_EQ(shownMessages.size(), 1u);
    ModuleInstance* bound = cs.fw.moduleLists[kModulePlugIn];
    ASSERT_NE(bound, nullptr);
    EXPECT_STREQ(bound->controlName[0], "Size");
    EXPECT_STREQ(bound->controlName[kStrengthSlot], "Strength");
}

TEST_F(DisplayEditorTest, APlugInThatFaultsOnResetLeavesTheProgramRunning) {
    const std::string folder = plugInFolder(cs.store);
    makeFolders(folder);
    std::filesystem::copy_file(std::string(VIVIX_BINARY_DIR) + "/test-plugins/probe_fault_reset.so",
                               folder + "/Reset.so");
    ASSERT_TRUE(runMenu(kFirstPlugInCommand));
    ModuleInstance* m = cs.fw.moduleLists[kModulePlugIn];
    ASSERT_NE(m, nullptr);
    // Without a successful bind the click below would never reach the plug-in's code, and the test
    // would pass without a fault.
    ASSERT_NE(m->entries.DoDrawFrame, nullptr) << "it binds";
    choose(QStringLiteral("PlugIn"));
    auto* reset = control<QPushButton>("DLGMODULE", 1087);
    ASSERT_NE(reset, nullptr);
    // The click is handled before this call returns, so reaching the next line already shows that
    // the fault did not end the process.
    QTest::mouseClick(reset, Qt::LeftButton);  // faults inside the plug-in
    EXPECT_NE(page("DLGMODULE"), nullptr);
    // The instance is still in place after the fault, with the control names it got when it was
    // bound.
    EXPECT_STREQ(m->controlName[kStrengthSlot], "Strength");
}

TEST_F(DisplayEditorTest, ImportAsksToDiscardChangesAndLoadsTheImportedDisplay) {
    const std::string mail = temp.path + "/mail";
    makeFolders(mail);
    // A minimal display file by hand: a header with ClearFirst off and one Vortex, which are the
    // things looked for after the import.
    writeFileAtomic(mail + "/Gift.VVX",
                    std::string("[Header]\nMagic=1107313153\nClearFirst=0\n[Vortex]\nUsed=1\n"));
    openAnswer = {QString::fromStdString(mail + "/Gift.VVX")};
    ASSERT_TRUE(runMenu(kAddBezier));
    answer = false;
    // True only says that the menu offered the command. That the import went no further shows in
    // the checks below.
    ASSERT_TRUE(runMenu(kImportCommand));
    EXPECT_EQ(questions, std::vector<std::string>{"Discard changes?"});
    EXPECT_TRUE(dialogRequests.empty()) << "No ends there";
    EXPECT_TRUE(cs.displayModified);

    answer = true;
    ASSERT_TRUE(runMenu(kImportCommand));
    // One request in all, made by this second run: the question comes before the file dialog, so
    // the refused run never opened it.
    ASSERT_EQ(dialogRequests.size(), 1u);
    EXPECT_TRUE(dialogRequests[0].multiple);
    EXPECT_EQ(active(), "Gift");
    EXPECT_EQ(displays()->currentText(), QStringLiteral("Gift"));
    EXPECT_EQ(control<QListWidget>("DLGMAIN", 1078)->currentItem()->text(), QStringLiteral("Gift"));
    EXPECT_EQ(instanceCount(kModuleVortex), 1);
    // The Bezier added before the import was an unsaved change and went with the Yes.
    EXPECT_EQ(instanceCount(kModuleBezier), 0);
    EXPECT_EQ(cs.store.display.clearFirst, 0);
    EXPECT_FALSE(editor<QCheckBox>(1036)->isChecked());
    EXPECT_FALSE(cs.displayModified);
    EXPECT_NE(treeItem(QStringLiteral("Vortex")), nullptr);
}

TEST_F(DisplayEditorTest, DeleteCurrentDisplayRemovesItsFileAndLoadsTheOneBefore) {
    displays()->setCurrentText(QStringLiteral("[D] Vortex"));
    ASSERT_EQ(active(), "[D] Vortex");
    const int index = displays()->currentIndex();
    // Read before the deletion, because the entries move up afterwards. The display has to have
    // another one listed before it for index - 1 to name an entry.
    const QString before = displays()->itemText(index - 1);
    // answer is still false, so the deletion does not depend on a Yes from the question hook.
    ASSERT_TRUE(runMenu(kDeleteDisplayCommand));
    EXPECT_FALSE(fileExists(displayFilePath(cs.store, "[D] Vortex")));
    EXPECT_LT(displays()->findText(QStringLiteral("[D] Vortex")), 0);
    EXPECT_TRUE(control<QListWidget>("DLGMAIN", 1078)
                    ->findItems(QStringLiteral("[D] Vortex"), Qt::MatchFixedString)
                    .isEmpty());
    EXPECT_EQ(QString::fromStdString(active()), before);
    EXPECT_EQ(displays()->currentText(), before);
    EXPECT_EQ(tree()->topLevelItem(0)->text(0), before);
}

TEST_F(DisplayEditorTest, OkWithUnsavedChangesAndNoKeepsTheSheetOpenOnTheEditor) {
    ASSERT_TRUE(runMenu(kAddBezier));
    auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("PropertySheetTabs"));
    // Leaves the editor first, so that ending up on its page after the refused OK is a visible
    // change of tab.
    tabs->setCurrentWidget(page("DLGAUXILIARY"));
    answer = false;
    // With a No, accept() returns without closing the sheet, which lets the same sheet be accepted
    // again below.
    sheet->accept();
    EXPECT_EQ(questions, std::vector<std::string>{"Discard changes?"});
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(tabs->currentWidget(), page("DLGSETTINGS"));
    answer = true;
    sheet->accept();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
}

TEST_F(DisplayEditorTest, ChoosingADisplayElsewhereRebuildsTheTreeOnReturn) {
    // Brings up the page of the Random instance, which the switch on the other tab is about to
    // free.
    choose(QStringLiteral("Random"));
    ASSERT_NE(page("DLGMODULE"), nullptr);
    auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("PropertySheetTabs"));
    tabs->setCurrentWidget(page("DLGMAIN"));
    auto* chooser = control<QListWidget>("DLGMAIN", 1078);
    chooser->setCurrentItem(chooser->findItems(QStringLiteral("[D] Bezier"), Qt::MatchExactly)[0]);
    ASSERT_EQ(active(), "[D] Bezier");
    QApplication::processEvents();
    // Checked while the editor's tab is still in the background: the page must not outlive its
    // instance until the user returns.
    EXPECT_EQ(page("DLGMODULE"), nullptr) << "the page of a freed instance went at once";
    tabs->setCurrentWidget(page("DLGSETTINGS"));
    EXPECT_EQ(tree()->topLevelItem(0)->text(0), QStringLiteral("[D] Bezier"));
    EXPECT_NE(treeItem(QStringLiteral("Bezier")), nullptr);
    // The old module must be gone as well as the new one present, so the tree was rebuilt and not
    // just added to.
    EXPECT_EQ(treeItem(QStringLiteral("Random")), nullptr);
    EXPECT_EQ(displays()->currentText(), QStringLiteral("[D] Bezier"));
}

}  // namespace
}  // namespace vivix::test
