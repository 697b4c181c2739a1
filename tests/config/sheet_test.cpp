// The sheet and its display chooser, driven through the controls' identifiers on Qt's
// offscreen platform.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <fstream>
#include <memory>

#include "config/display_status.h"
#include "config/page_controls.h"
#include "config/property_sheet.h"
#include "config_fixture.h"
#include "platform/files.h"
#include "store/saved_displays.h"

namespace vivix::test {
namespace {

// Drives the configuration sheet the way a user does: open() builds it over the shared
// configuration state, the lookups find pages by object name and controls by number, and the tests
// compare widgets with the stored settings. State that the sheet reads at its start, such as the
// active display, the colour depth or the peer's key, therefore has to be set before open(). Qt
// delivers the resulting signals synchronously, so effects can be checked right after a click or a
// selection; the quick preview runs as a separate process and has to be waited for. Two tests do
// without the sheet, one for the caption and one for a refused start.
struct SheetFixture : ::testing::Test, ConfigEnv {
    std::unique_ptr<PropertySheet> sheet;

    // The assertion leaves this helper alone, not the calling test. The new sheet is built before
    // reset() destroys an old one, so tests that reopen call sheet.reset() first to avoid two
    // sheets over one state.
    void open() {
        ASSERT_TRUE(started);
        sheet.reset(makePropertySheet(cs));
        sheet->show();
    }
    QWidget* page(const char* name) {
        return sheet->findChild<QWidget*>(QString::fromLatin1(name));
    }
    // A control that cannot be found is reported with its page and number before the caller goes
    // on to use the null pointer.
    template <class T>
    T* control(const char* pageName, int id) {
        T* w = pageControl<T>(page(pageName), id);
        EXPECT_NE(w, nullptr) << pageName << " has no " << id;
        return w;
    }
    // Matches the whole text, ignoring case. The brackets in names such as "[D] Bezier" are taken
    // literally, which a wildcard or regular expression match would not do. Gives null when
    // nothing matches.
    QListWidgetItem* item(const std::string& name) {
        auto found = control<QListWidget>("DLGMAIN", 1078)
                         ->findItems(QString::fromStdString(name), Qt::MatchFixedString);
        return found.isEmpty() ? nullptr : found.front();
    }
    // An empty result means that no row is current.
    std::string selected() {
        QListWidgetItem* i = control<QListWidget>("DLGMAIN", 1078)->currentItem();
        return i ? i->text().toStdString() : "";
    }
    // Changing the current tab is also what makes the page being left write its settings; choosing
    // the tab that is already current triggers nothing.
    void showTab(const char* name) {
        auto* tabs = sheet->findChild<QTabWidget*>(QStringLiteral("PropertySheetTabs"));
        tabs->setCurrentWidget(page(name));
    }
};

TEST_F(SheetFixture, FirstStartListsTheDefaultDisplaysAndSelectsTheActiveOne) {
    // With the quick preview off, no saver process is started beside the sheet.
    cs.store.settings.quickPreview = 0;
    open();
    EXPECT_NE(item("[D] Bezier"), nullptr);
    EXPECT_NE(item(kRandomDisplayName), nullptr);
    // Rules out that the next comparison passes with two empty strings.
    EXPECT_FALSE(active().empty());
    EXPECT_EQ(selected(), active());
    EXPECT_EQ(sheet->windowTitle().toStdString(), "The Vivixian Screen Saver v2026.1218");
}

TEST(SheetCaption, NamesThePeerVersionOnlyWhenThePeerPublishedOne) {
    // The second number is padded to four digits, so 905 reads 0905. A peer version of 0, 0 stands
    // for none and adds no "w/" part.
    EXPECT_EQ(sheetCaption({2000, 905}, 0, 0).toStdString(),
              "The Vivixian Screen Saver v2000.0905");
    EXPECT_EQ(sheetCaption({2000, 905}, 1999, 1231).toStdString(),
              "The Vivixian Screen Saver v2000.0905 w/SonoDeck v1999.1231");
}

TEST_F(SheetFixture, ChoosingADisplayWithUnsavedChangesAsksAndNoKeepsTheSelection) {
    cs.store.settings.quickPreview = 0;
    open();
    const std::string before = active();
    // Picks a display that differs from the active one, whichever that is, so that the selection
    // really changes.
    const std::string other = before == "[D] Bezier" ? "[D] Vortex" : "[D] Bezier";
    markDisplayModified(cs, true);
    // The reply the fixture gives to the sheet's question; false means No.
    answer = false;
    control<QListWidget>("DLGMAIN", 1078)->setCurrentItem(item(other));
    // Comparing the whole list also shows that putting the selection back after No does not ask a
    // second time.
    ASSERT_EQ(questions, std::vector<std::string>{"Discard changes?"});
    EXPECT_EQ(active(), before);
    EXPECT_EQ(selected(), before);
    EXPECT_TRUE(cs.displayModified);

    answer = true;
    control<QListWidget>("DLGMAIN", 1078)->setCurrentItem(item(other));
    EXPECT_EQ(questions.size(), 2u);
    // Both the stored setting and the loaded display have to move to the new name, and the
    // modified flag has to be cleared with them.
    EXPECT_EQ(active(), other);
    EXPECT_EQ(cs.store.display.name, other);
    EXPECT_FALSE(cs.displayModified);

    // Without changes nothing is asked.
    control<QListWidget>("DLGMAIN", 1078)->setCurrentItem(item(before));
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(active(), before);
}

TEST_F(SheetFixture, RandomPlayButtonIsDisabledWhileRandomPlayIsActive) {
    cs.store.settings.quickPreview = 0;
    // Starts from an ordinary display, since the button would be disabled from the outset if
    // random play were already active.
    writeSettingsString(cs.store, "Active", "[D] Bezier");
    open();
    auto* random = control<QPushButton>("DLGMAIN", 1380);
    EXPECT_TRUE(random->isEnabled());
    QTest::mouseClick(random, Qt::LeftButton);
    EXPECT_EQ(active(), kRandomDisplayName);
    EXPECT_EQ(selected(), kRandomDisplayName);
    EXPECT_FALSE(random->isEnabled());

    // The display is made anew when it is missing.
    deleteDisplay(cs.store, kRandomDisplayName);
    // The first half left random play active; without this the reopened sheet would show the
    // button disabled.
    writeSettingsString(cs.store, "Active", "[D] Bezier");
    sheet.reset();
    open();
    ASSERT_TRUE(control<QPushButton>("DLGMAIN", 1380)->isEnabled());
    // The control is looked up again because the earlier pointer died with the old sheet.
    QTest::mouseClick(control<QPushButton>("DLGMAIN", 1380), Qt::LeftButton);
    EXPECT_TRUE(fileExists(displayFilePath(cs.store, kRandomDisplayName)));
    EXPECT_NE(item(kRandomDisplayName), nullptr);
}

TEST_F(SheetFixture, ColourDepthTextNamesTheColourCount) {
    cs.store.settings.quickPreview = 0;
    // The depth is in bits: 16 gives 2^16 = 65536 colours in the text below.
    depth = 16;
    open();
    const std::string text = control<QPlainTextEdit>("DLGMAIN", 1059)->toPlainText().toStdString();
    EXPECT_NE(text.find("run in a 65536 color video mode."), std::string::npos) << text;
    EXPECT_EQ(colourDepthText(8),
              "Vivix is configured to take advantage of all video mode dependent features.");
    // 2^32 does not fit in 32 bits, so the text gives 4294967295, one less, while 24 bits give the
    // exact 2^24 = 16777216. The leading space keeps the match from starting inside a longer
    // number.
    EXPECT_NE(colourDepthText(32).find(" 4294967295 color"), std::string::npos);
    EXPECT_NE(colourDepthText(24).find(" 16777216 color"), std::string::npos);
}

TEST_F(SheetFixture, SoundStatusFollowsTheChosenDisplay) {
    cs.store.settings.quickPreview = 0;
    open();
    auto* text = control<QLabel>("DLGMAIN", 1334);
    control<QListWidget>("DLGMAIN", 1078)->setCurrentItem(item("[D] Bezier"));
    EXPECT_EQ(text->text().toStdString(), "Not sound synchronized");
    // isVisibleTo() asks whether the label would show if its page did, so the answer does not
    // depend on the page being on screen.
    EXPECT_FALSE(control<QLabel>("DLGMAIN", 1332)->isVisibleTo(page("DLGMAIN")));
    ModuleInstance* m = cs.fw.moduleLists[kModuleBezier];
    ASSERT_NE(m, nullptr);
    // Changes the loaded module directly; displayFollowsSound() has to notice without the display
    // being chosen again.
    m->source[0] = 6;  // "150Hz"
    EXPECT_TRUE(displayFollowsSound(cs));
}

TEST_F(SheetFixture, TurningQuickPreviewOffStopsTheRunningPreview) {
    // A stand-in for the saver that never opens a window, so it has to be terminated.
    const std::string fake = temp.path + "/fake-saver";
    // exec turns the shell into sleep, so the process that is started is the one that gets
    // terminated. The temporary stream closes the file at the end of the statement; Linux refuses
    // to execute a file still open for writing.
    std::ofstream(fake) << "#!/bin/sh\nexec sleep 30\n";
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    cs.saverExecutable = fake;
    cs.store.settings.quickPreview = 1;
    open();
    ASSERT_TRUE(waitFor([&] { return cs.quickPreview.pid > 0; }, 3000));
    // A copy, because turning the preview off resets the handle in the state to -1 and the old
    // process number is still needed below.
    ProcessHandle preview = cs.quickPreview;
    EXPECT_TRUE(isProcessAlive(preview));

    QTest::mouseClick(control<QCheckBox>("DLGMAIN", 1323), Qt::LeftButton);
    EXPECT_EQ(cs.store.settings.quickPreview, 0);
    EXPECT_EQ(cs.quickPreview.pid, -1);
    EXPECT_EQ(beeps, 1);  // it did not close by itself within 1000 ms
    // Signal 0 sends nothing and just looks the process up. A terminated child that nobody has
    // waited for would still be found, so this also shows it was reaped.
    EXPECT_NE(kill(preview.pid, 0), 0);
    // Runs the event loop for a while so that a delayed start would show itself.
    QTest::qWait(400);
    EXPECT_EQ(cs.quickPreview.pid, -1) << "no preview starts while it is off";
}

TEST_F(SheetFixture, SettingsPagesWriteTheSaverSettings) {
    cs.store.settings.quickPreview = 0;
    // Interface 13 is one for which the sound page enables its controls; the key has to exist
    // before the sheet is built.
    writeKeyNumber(cs.registry, RegRoot::CurrentUser, "Software\\SonoDeck", "StructVer", 13);
    open();
    showTab("DLGAUXILIARY");
    auto* blank = control<QSlider>("DLGAUXILIARY", 1324);
    blank->setValue(30);
    EXPECT_EQ(control<QLineEdit>("DLGAUXILIARY", 1326)->text().toStdString(), "30");
    // At 241 the field shows "N/A" instead of a number, yet the plain 241 is what gets stored.
    blank->setValue(241);
    EXPECT_EQ(control<QLineEdit>("DLGAUXILIARY", 1326)->text().toStdString(), "N/A");
    control<QSlider>("DLGAUXILIARY", 1329)->setValue(-40);
    control<QRadioButton>("DLGAUXILIARY", 1065)->click();
    control<QCheckBox>("DLGAUXILIARY", 1355)->click();
    showTab("DLGSOUND");  // leaving the page writes the settings
    EXPECT_EQ(stored("BlankTimeout"), 241);
    EXPECT_EQ(stored("DurationMod"), -40);
    EXPECT_EQ(stored("Priority"), 0x80);
    EXPECT_EQ(stored("CaptureTile"), 1);

    auto* gain = control<QCheckBox>("DLGSOUND", 1044);
    // The starting state is read rather than assumed, and the stored value must be its opposite.
    const bool wasOn = gain->isChecked();
    gain->click();
    control<QSlider>("DLGSOUND", 1336)->setValue(500);
    // No tab is changed after these edits, so closing the sheet and ending the configuration have
    // to store them.
    sheet->accept();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    endConfiguration(cs, true);  // what the program does once the sheet returns
    started = false;
    EXPECT_EQ(stored("AutoGain"), wasOn ? 0 : 1);
    EXPECT_EQ(stored("HomingRate"), 500);
}

TEST_F(SheetFixture, SoundPageShowsWhatThePeerCanDo) {
    cs.store.settings.quickPreview = 0;
    struct Case {
        int32_t structVer;  // -1: no peer key
        uint32_t running;
        const char* text;
        bool peerControls;
    };
    const Case cases[] = {
        {-1, 0, "SonoDeck has not been installed -- sound synchronization is unavaliable!", false},
        {13, 0, "SonoDeck must be running in order for sound synchronization to function.", true},
        {13, 1,
         "The present versions of The Vivixian Screen Saver and SonoDeck will function together "
         "to provide sound synchronization.",
         true},
        {12, 0, "This version of SonoDeck (interface 12) does not work", true},
    };
    // The order matters: the case without a peer key comes first, because the key written by the
    // later ones stays for the rest of the loop.
    for (const Case& c : cases) {
        if (c.structVer >= 0)
            writeKeyNumber(cs.registry, RegRoot::CurrentUser, "Software\\SonoDeck", "StructVer",
                           uint32_t(c.structVer));
        cs.block->soundRunning = c.running;
        sheet.reset();
        open();
        showTab("DLGSOUND");
        const std::string text =
            control<QPlainTextEdit>("DLGSOUND", 1110)->toPlainText().toStdString();
        // Searching backwards from position 0 can match just the beginning, so this is a prefix
        // test and the message may go on after the given text.
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
        QWidget* p = page("DLGSOUND");
        EXPECT_EQ(control<QCheckBox>("DLGSOUND", 1043)->isVisibleTo(p), c.peerControls);
        EXPECT_EQ(control<QPushButton>("DLGSOUND", 1109)->isVisibleTo(p), c.peerControls);
        EXPECT_EQ(control<QCheckBox>("DLGSOUND", 1042)->isEnabled(), c.peerControls);
        EXPECT_EQ(control<QSlider>("DLGSOUND", 1336)->isEnabled(), c.peerControls);
    }
    cs.block->soundRunning = 0;
}

TEST(ConfigStart, EndsAtOnceWithoutTheSharedBlock) {
    ConfigEnv env;
    ASSERT_TRUE(env.started);
    // The first configuration has to end before its mapping and event names are used for the
    // foreign block.
    endConfiguration(env.cs, false);
    env.started = false;
    // A block of a foreign version under the same name refuses the next start.
    SoundSync foreign;
    ASSERT_TRUE(openSoundSyncNamed(foreign, env.cs.mappingName.c_str(), env.cs.eventName.c_str()));
    foreign.block->blockVersion = 12;
    EXPECT_FALSE(beginConfiguration(env.cs));
    // A refused start must not leave a palette behind.
    EXPECT_EQ(env.cs.fw.palette, nullptr);
    closeSoundSync(foreign);
}

}  // namespace
}  // namespace vivix::test
