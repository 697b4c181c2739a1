// The wizard on Qt's offscreen platform: its pages, titles and buttons, the folder check, the
// sound-sync options by what the source folder holds, and a whole installation clicked through.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "config/page_controls.h"
#include "framework/program_version.h"
#include "setup/setup_wizard.h"
#include "setup_fixture.h"

namespace vivix::test {
namespace {

// The wizard belongs to a member while env sits in the base SetupHome. Members are destroyed
// before bases, so the wizard goes first and env outlives it. Captions from the wizard's own hook
// land in boxes, apart from messages.
struct Wizard : ::testing::Test, SetupHome {
    std::vector<std::string> boxes;  // message box captions
    std::unique_ptr<SetupWizard> w;

    // Can be called again within a test: the new wizard replaces the one before and starts on the
    // first page, over the same env. It is shown because the visibility checks need a visible
    // window.
    void open() {
        SetupWizardHooks hooks;
        hooks.message = [this](QWidget*, const QString&, const QString& caption) {
            boxes.push_back(caption.toStdString());
        };
        w = std::make_unique<SetupWizard>(env, hooks);
        w->show();
    }
    // Searches the whole window, because these buttons belong to the wizard's frame and not to a
    // page.
    QPushButton* button(int id) { return w->findChild<QPushButton*>(controlName(id)); }
    QWidget* page() { return w->pages->currentWidget(); }
    // Looks on the current page only, so a test must have moved to the page that holds the
    // control.
    template <class T>
    T* control(int id) {
        return pageControl<T>(page(), id);
    }
    QLineEdit* folder() { return page()->findChild<QLineEdit*>(QStringLiteral("FolderEdit")); }
    void click(int id) { QTest::mouseClick(button(id), Qt::LeftButton); }
    // A check box takes clicks on its box and label only, not across its whole width.
    void toggle(QCheckBox* box) {
        // Six pixels from the left at half height falls on the box itself. A click at the centre
        // of a wide check box could miss both box and label.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // The buttons shown, in the order Back, Next, Finish, Cancel.
    std::string shown() {
        // A digit stands for one button, so "0101" means that Next and Cancel are visible. A
        // disabled button still counts as shown.
        std::string s;
        for (int id : {kWizardBack, kWizardNext, kWizardFinish, kWizardCancel})
            s += button(id)->isVisible() ? "1" : "0";
        return s;
    }
};

TEST_F(Wizard, PagesCarryTheirTemplatesTitlesAndButtons) {
    open();
    EXPECT_EQ(setupCaption().toStdString(),
              "Setup for Vivix " + formatProgramVersion(releaseProgramVersion()));
    const struct {
        const char* name;
        const char* title;
        const char* buttons;
    } pages[] = {
        {"DLGDIRECTORY", "The Vivixian Screen Saver -- Directory", "0101"},
        {"DLGVIVIX", "The Vivixian Screen Saver -- Install Options", "1101"},
        {"DLGSONODECK", "The Vivixian Screen Saver -- Sound Sync Options", "1101"},
        {"DLGPROGRESS", "Installing...", "1101"},
    };
    // Each round checks the page and then presses Next. The press in the last round meets a
    // disabled button, so the wizard stays on the progress page although the mask there still
    // shows Next.
    for (const auto& p : pages) {
        EXPECT_EQ(page()->objectName().toStdString(), p.name);
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("PageTitle"))->text().toStdString(),
                  p.title);
        EXPECT_EQ(w->windowTitle(), setupCaption());
        EXPECT_EQ(shown(), p.buttons) << p.name;
        click(kWizardNext);
    }
    // Next waits for the installation.
    EXPECT_EQ(page()->objectName(), "DLGPROGRESS");
    EXPECT_FALSE(button(kWizardNext)->isEnabled());
    // Going back from the progress page works as long as the installation has not been started.
    click(kWizardBack);
    EXPECT_EQ(page()->objectName(), "DLGSONODECK");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Wizard, AFolderThatCannotBeMadeKeepsThePage) {
    open();
    EXPECT_EQ(folder()->text().toStdString(), temp.path + "/.local/opt/Vivix");
    // A regular file stands where a parent folder would be needed, so no folder can be made
    // beneath it.
    put(temp.path + "/a-file");
    folder()->setText(QString::fromStdString(temp.path + "/a-file/Vivix"));
    click(kWizardNext);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Invalid directory name!"}));
    EXPECT_EQ(page()->objectName(), "DLGDIRECTORY");
    folder()->setText(QString::fromStdString(temp.path + "/Programs/Vivix"));
    // Leaving the page with Next already creates the folder, before the installation itself is
    // started, and the chosen path goes into the wizard's state.
    click(kWizardNext);
    EXPECT_EQ(page()->objectName(), "DLGVIVIX");
    EXPECT_TRUE(isFolder(temp.path + "/Programs/Vivix"));
    EXPECT_EQ(w->state.installDir, temp.path + "/Programs/Vivix");
    // Samples join only an earlier installation's displays; there was none.
    EXPECT_FALSE(control<QCheckBox>(1061)->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(1058)->isEnabled()) << "no launcher in the source folder";
}

TEST_F(Wizard, SoundSyncOptionsFollowWhatTheSourceFolderHolds) {
    const struct {
        const char* file;  // put into the source folder
        bool peerShown, peerEnabled, plugInShown;
    } cases[] = {
        {nullptr, true, false, false},
        {"SonoDeck.EXE", true, true, false},
        {"QuorvAMP.EXE", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "nothing");
        // A row leaves its file behind for the next one, so both are removed first. Removing a
        // file that is not there is no error.
        for (const char* name : {"SonoDeck.EXE", "QuorvAMP.EXE"})
            std::filesystem::remove(source + "/" + name);
        if (c.file)
            put(source + "/" + c.file);
        // Opened after the source folder has been arranged, so the new wizard sees this row's
        // files.
        open();
        click(kWizardNext);
        click(kWizardNext);
        ASSERT_EQ(page()->objectName(), "DLGSONODECK");
        auto* peer = control<QCheckBox>(1062);
        EXPECT_EQ(peer->isVisible(), c.peerShown);
        EXPECT_EQ(peer->isEnabled(), c.peerEnabled);
        EXPECT_EQ(control<QCheckBox>(1063)->isVisible(), c.plugInShown);
        // Of the three rows, the one with SonoDeck.EXE gets here, as the peer's box is disabled or
        // hidden in the others.
        if (c.peerEnabled) {
            // The peer's own box checks and unchecks its options.
            toggle(peer);
            ASSERT_TRUE(peer->isChecked());
            EXPECT_EQ(control<QCheckBox>(1345)->isChecked(), peer->isChecked());
            EXPECT_EQ(control<QCheckBox>(1346)->isEnabled(), peer->isChecked());
        }
    }
}

TEST_F(Wizard, InstallingThroughThePagesRunsTheInstallationAndFinishes) {
    // Without this file the peer's box would be disabled and the clicks on it below would do
    // nothing.
    put(source + "/SonoDeck.EXE");
    open();
    click(kWizardNext);
    toggle(control<QCheckBox>(1059));  // configuration on the desktop
    click(kWizardNext);
    // The order counts: checking the peer's box also checks its options, so the following click on
    // 1345 switches that one off. Done the other way round, the option would end up checked again.
    toggle(control<QCheckBox>(1062));  // install the peer
    toggle(control<QCheckBox>(1345));  // but not as the CD player
    click(kWizardNext);
    EXPECT_TRUE(w->state.installPeer);
    EXPECT_FALSE(w->state.peerDefaultCd);
    EXPECT_TRUE(w->state.peerDefaultMedia);
    // The checks follow with no waiting, so the click has to return after the installation has
    // finished.
    QTest::mouseClick(control<QPushButton>(1349), Qt::LeftButton);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(page()->findChild<QProgressBar*>(QStringLiteral("ProgressBar"))->value(), 100);
    EXPECT_EQ(page()->findChild<QLabel*>(QStringLiteral("ProgressText"))->text(),
              "Installation complete.");
    EXPECT_EQ(page()->findChild<QLabel*>(QStringLiteral("PageText"))->text(),
              "Press the 'Next' button (below) to proceed...");
    EXPECT_FALSE(button(kWizardCancel)->isVisible());
    ASSERT_TRUE(button(kWizardNext)->isEnabled());
    EXPECT_TRUE(fileExists(temp.path + "/Desktop/Vivix SS - Configure.desktop"));
    // The start hook records the call and launches nothing. The peer's folder checked below
    // therefore comes from this installation and not from the peer's own installer.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, source + "/SonoDeck.EXE");
    // Switching off 1345 shows up as /nodefcd, and the media option left on adds no argument.
    EXPECT_EQ(started[0].second,
              (std::vector<std::string>{"/install", "/nodefcd", "/target", w->state.peerDir}));
    EXPECT_TRUE(isFolder(w->state.peerDir));
    click(kWizardNext);
    EXPECT_EQ(page()->objectName(), "DLGCONFIGURE");
    // Finish is the one button left, so there is no way back or out by Cancel once the
    // installation is done.
    EXPECT_EQ(shown(), "0010");
    QTest::mouseClick(control<QPushButton>(1087), Qt::LeftButton);
    // The configuration button goes through the same start hook, so its call is the newest record.
    EXPECT_EQ(started.back().second, (std::vector<std::string>{"/C"}));
    click(kWizardFinish);
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

}  // namespace
}  // namespace vivix::test
