/*
 * Runs the installer's dialog: it builds five stacked pages and moves between them with Back and
 * Next. SetupState holds the answers. Showing a page copies the state into its widgets, and
 * leaving the page in either direction copies the widgets back and may refuse the move. The
 * Install button on page 3 hands the state to runInstallation and, on success, unlocks Next.
 * Widgets are found by object name rather than kept in members, so the pages, buttons and title
 * must exist before the first page is shown. runSetup prepares the environment and its hooks, runs
 * the dialog and turns its result into an exit code.
 */
#include "setup/setup_wizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "config/help.h"
#include "config/page_controls.h"
#include "framework/program_version.h"
#include "platform/desktop_refresh.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/processor_speed.h"
#include "platform/window/display_modes.h"
#include "store/video_modes.h"

namespace vivix {

namespace {

// These ids become object names through controlName, and button() searches the whole wizard by
// such a name. An id therefore has to be unique across the pages and must also differ from the
// kWizard ids in the header.
enum SetupControl : int {
    kSystemSaverSettings = 1037,
    kMakeDefaultSaver = 1057,
    kInstallStarter = 1058,
    kDesktopConfigLink = 1059,
    kSavedDisplaysLink = 1060,
    kInstallSamples = 1061,
    kInstallPeer = 1062,
    kInstallPlugIn = 1063,
    kDefaultVideoMode = 1069,
    kConfigureSaver = 1087,
    kPicture = 1344,
    kPeerDefaultCd = 1345,
    kPeerDefaultMedia = 1346,
    kInstallButton = 1349,
};

// templateName becomes the page widget's object name; title goes into the bold label above the
// pages, not into the window caption.
struct PageSpec {
    const char* templateName;
    const char* title;
};
// The position in this table is the page number used throughout: the cases of makePage, showPage
// and leavePage, the button rules and the literal page indexes all rely on this order.
constexpr PageSpec kPages[] = {
    {"DLGDIRECTORY", "The Vivixian Screen Saver -- Directory"},
    {"DLGVIVIX", "The Vivixian Screen Saver -- Install Options"},
    {"DLGSONODECK", "The Vivixian Screen Saver -- Sound Sync Options"},
    {"DLGPROGRESS", "Installing..."},
    {"DLGCONFIGURE", "The Vivixian Screen Saver -- Configure"},
};
// Must equal the number of rows in kPages, because the constructor makes this many pages and
// goToSetupPage takes it as its upper limit.
constexpr int kPageCount = 5;

// Ties a check box to the SetupState flag it edits through a pointer to member, so that one table
// row serves to build the box, to fill it and to read it back.
struct OptionCheck {
    int id;
    const char* text;
    bool SetupState::*field;
};
// A row added here gets its box on page 1, its tick from the state and its way back into the state
// without further code. Rules for greying a box out are separate, in showPage.
constexpr OptionCheck kOptionChecks[] = {
    {kMakeDefaultSaver, "Make default screen saver", &SetupState::makeDefaultSaver},
    {kInstallStarter, "Install SS Starter (taskbar launcher)", &SetupState::installStarter},
    {kDesktopConfigLink, "Add configuration link to desktop", &SetupState::desktopConfigLink},
    {kSavedDisplaysLink, "Add saved displays link to desktop", &SetupState::savedDisplaysLink},
    {kInstallSamples, "Install sample displays", &SetupState::installSamples},
    {kDefaultVideoMode, "Set default video mode (256 colors)", &SetupState::defaultVideoMode},
};
// The first row must stay the peer's own check box: makePage puts it above the folder row and
// connects it to enablePeerOptions, while the remaining rows go below the folder.
constexpr OptionCheck kPeerChecks[] = {
    {kInstallPeer, "Install SonoDeck", &SetupState::installPeer},
    {kPeerDefaultCd, "Make SonoDeck the default CD player", &SetupState::peerDefaultCd},
    {kPeerDefaultMedia, "Make SonoDeck the default media player", &SetupState::peerDefaultMedia},
    {kInstallPlugIn, "Install the QuorvAMP plug-in", &SetupState::installPlugIn},
};

QWidget* page(SetupWizard& w, int i) {
    return w.pages->widget(i);
}

// The result is used without a null check by the callers here, so the id must have been made on
// that page and with the widget type T.
template <class T>
T* control(SetupWizard& w, int pageIndex, int id) {
    return pageControl<T>(page(w, pageIndex), id);
}

QPushButton* button(SetupWizard& w, int id) {
    return w.findChild<QPushButton*>(controlName(id));
}

// Pages 0 and 2 both own an edit named FolderEdit, so the search starts at the page; a search from
// the wizard could return the other page's edit.
QLineEdit* folderEdit(SetupWizard& w, int pageIndex) {
    return page(w, pageIndex)->findChild<QLineEdit*>(QStringLiteral("FolderEdit"));
}

// Looks in the source folder anew at each call, so env.sourceFolder has to be set before a page
// that asks is shown.
bool sourceHas(SetupWizard& w, const char* name) {
    return !findFiles(w.env.sourceFolder, name, FindKind::files).empty();
}

// Takes the text before the caption, as the hooks do; QMessageBox::critical wants them the other
// way round, hence the swap in the last line.
void showMessage(SetupWizard& w, const QString& text, const QString& caption) {
    if (w.hooks.message) {
        w.hooks.message(&w, text, caption);
        return;
    }
    QMessageBox::critical(&w, caption, text);
}

// The dialog picks a file, and the folder holding that file is what counts: choosing
// /opt/Vivix/readme.txt puts /opt/Vivix into the edit. Cancelling yields an empty name and leaves
// the edit alone. Nothing is created or stored here; that waits until the page is left.
void browse(SetupWizard& w, int pageIndex) {
    QString chosen;
    if (w.hooks.chooseFile)
        chosen = w.hooks.chooseFile(&w);
    else
        chosen = QFileDialog::getOpenFileName(&w, QStringLiteral("Select Destination Directory"),
                                              folderEdit(w, pageIndex)->text(),
                                              QStringLiteral("All Files (*)"));
    if (!chosen.isEmpty())
        folderEdit(w, pageIndex)->setText(QFileInfo(chosen).absolutePath());
}

// The peer's controls follow its own check box.
void enablePeerOptions(SetupWizard& w, bool on) {
    // Ticks follow along with the enabling: switching the peer on ticks both defaults, switching
    // it off clears them. A caller that wants to keep earlier choices has to set the ticks again
    // afterwards, as showPage does.
    for (int id : {kPeerDefaultCd, kPeerDefaultMedia}) {
        auto* box = control<QCheckBox>(w, 2, id);
        box->setEnabled(on);
        box->setChecked(on);
    }
    folderEdit(w, 2)->setEnabled(on);
    page(w, 2)->findChild<QPushButton*>(QStringLiteral("BrowseButton"))->setEnabled(on);
}

// Fills page i from the state, then makes it current and adjusts the buttons. It does not save the
// page being left, so moves by the user go through goToSetupPage; only the constructor calls it
// directly, when there is no page to leave.
void showPage(SetupWizard& w, int i) {
    SetupState& s = w.state;
    if (i == 0)
        folderEdit(w, 0)->setText(QString::fromStdString(s.installDir));
    if (i == 1) {
        for (const OptionCheck& c : kOptionChecks)
            control<QCheckBox>(w, 1, c.id)->setChecked(s.*c.field);
        // Samples only join displays of an earlier installation; the launcher only where the
        // source folder carries one (there is none for this system).
        control<QCheckBox>(w, 1, kInstallSamples)->setEnabled(w.env.store.settingsKeyExisted);
        control<QCheckBox>(w, 1, kInstallStarter)->setEnabled(sourceHas(w, "Starter.EXE"));
    }
    if (i == 2) {
        const bool peer = sourceHas(w, "SonoDeck.EXE") || sourceHas(w, "sonodeck");
        // The plug-in is offered only when the source has no peer but does have the plug-in. With
        // neither present, the peer's controls stay visible but disabled, and the plug-in's box is
        // hidden.
        const bool plugInOnly = !peer && sourceHas(w, "QuorvAMP.EXE");
        for (const OptionCheck& c : kPeerChecks)
            control<QCheckBox>(w, 2, c.id)->setChecked(s.*c.field);
        folderEdit(w, 2)->setText(QString::fromStdString(s.peerDir));
        for (int id : {kInstallPeer, kPeerDefaultCd, kPeerDefaultMedia})
            control<QCheckBox>(w, 2, id)->setVisible(!plugInOnly);
        folderEdit(w, 2)->setVisible(!plugInOnly);
        control<QCheckBox>(w, 2, kInstallPlugIn)->setVisible(plugInOnly);
        // The flags are cleared in the state as well as on screen, so nothing of a peer that the
        // source lacks can reach runInstallation.
        if (!peer) {
            s.installPeer = s.peerDefaultCd = s.peerDefaultMedia = false;
            control<QCheckBox>(w, 2, kInstallPeer)->setChecked(false);
            control<QCheckBox>(w, 2, kInstallPeer)->setEnabled(false);
        }
        // The peer's box reports clicks only, so setting its tick above has not updated the
        // dependent controls and this call must.
        enablePeerOptions(w, peer && control<QCheckBox>(w, 2, kInstallPeer)->isChecked());
        // Undoes the ticks forced by enablePeerOptions. If the user chose the peer, cleared the CD
        // box and kept the media box, coming back first ticks both, and these lines then restore
        // false and true.
        if (peer) {
            control<QCheckBox>(w, 2, kPeerDefaultCd)->setChecked(s.peerDefaultCd);
            control<QCheckBox>(w, 2, kPeerDefaultMedia)->setChecked(s.peerDefaultMedia);
        }
    }
    w.pages->setCurrentIndex(i);
    w.index = i;
    w.findChild<QLabel*>(QStringLiteral("PageTitle"))
        ->setText(QString::fromLatin1(kPages[i].title));
    // Back shows on pages 1 to 3; Next and Cancel on 0 to 3; Finish on page 4 alone. On page 3
    // Next stays grey until install() has set installed, and that flag is not reset, so returning
    // to the page later finds Next enabled.
    button(w, kWizardBack)->setVisible(i >= 1 && i <= 3);
    button(w, kWizardNext)->setVisible(i <= 3);
    button(w, kWizardNext)->setEnabled(i != 3 || w.installed);
    button(w, kWizardFinish)->setVisible(i == 4);
    button(w, kWizardCancel)->setVisible(i <= 3);
}

// A folder typed in is made; false (with the message) when it is no folder afterwards.
bool takeFolder(SetupWizard& w, int pageIndex, std::string& into) {
    // Blanks around the name are dropped first, so an entry of blanks alone counts as empty and is
    // refused. On refusal `into` keeps its former value, and the message box has the folder as its
    // text and the complaint as its caption.
    const std::string folder = folderEdit(w, pageIndex)->text().trimmed().toStdString();
    if (folder.empty() || !makeFolders(folder)) {
        showMessage(w, QString::fromStdString(folder), QStringLiteral("Invalid directory name!"));
        return false;
    }
    into = folder;
    return true;
}

// Stores the fields of the current page; false means stay. It runs for Back as well as Next, so
// with the peer ticked and an unusable folder on page 2, neither direction leaves the page. Pages
// 3 and 4 have nothing to store.
bool leavePage(SetupWizard& w) {
    SetupState& s = w.state;
    switch (w.index) {
        case 0:
            return takeFolder(w, 0, s.installDir);
        case 1:
            for (const OptionCheck& c : kOptionChecks)
                s.*c.field = control<QCheckBox>(w, 1, c.id)->isChecked();
            return true;
        case 2:
            for (const OptionCheck& c : kPeerChecks)
                s.*c.field = control<QCheckBox>(w, 2, c.id)->isChecked();
            // The peer's folder is made only for a peer that is installed there (see
            // docs/DEVIATIONS.md, "Setup's peer folder").
            if (s.installPeer)
                return takeFolder(w, 2, s.peerDir);
            // Without the peer the text is only remembered, unchecked and possibly empty, so that
            // it reappears when the page is shown again.
            s.peerDir = folderEdit(w, 2)->text().trimmed().toStdString();
            return true;
        default:
            return true;
    }
}

// Runs the installation on the dialog's own thread and returns when it is over. Cancel is hidden
// and Install disabled meanwhile. Failure brings both back for another try, with Next still grey;
// success leaves Install disabled, so the button cannot start a second run.
void install(SetupWizard& w) {
    auto* text = page(w, 3)->findChild<QLabel*>(QStringLiteral("ProgressText"));
    auto* bar = page(w, 3)->findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    button(w, kWizardCancel)->setVisible(false);
    control<QPushButton>(w, 3, kInstallButton)->setEnabled(false);
    bar->setRange(0, 100);
    // The installation blocks the event loop, so without processEvents the label and bar would not
    // repaint until the end. The lambdas point at this page's widgets and at the wizard and remain
    // in env afterwards, so they must not be called once the wizard is destroyed.
    w.env.hooks.progress = [text, bar](const std::string& t, int percent) {
        text->setText(QString::fromStdString(t));
        bar->setValue(percent);
        QApplication::processEvents();
    };
    w.env.hooks.message = [&w](const std::string& t, const std::string& caption) {
        showMessage(w, QString::fromStdString(t), QString::fromStdString(caption));
    };
    const bool ok = runInstallation(w.env, w.state);
    // Override cursors stack in Qt, so this has to match the one set above; standing before the
    // test of ok, it covers both outcomes.
    QGuiApplication::restoreOverrideCursor();
    if (!ok) {
        control<QPushButton>(w, 3, kInstallButton)->setEnabled(true);
        button(w, kWizardCancel)->setVisible(true);
        return;
    }
    w.installed = true;
    page(w, 3)
        ->findChild<QLabel*>(QStringLiteral("PageText"))
        ->setText(QStringLiteral("Press the 'Next' button (below) to proceed..."));
    button(w, kWizardNext)->setEnabled(true);
}

// The pages are installed before the browser is asked to open topic 0, since the address points
// into that folder. Folder and topic path are joined as they are, without a separator being added.
void openHelp(SetupWizard&) {
    const std::string folder = helpFolder();
    installHelpPages(folder);
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QString::fromStdString(folder + helpTopicPath(0))));
}

QCheckBox* addCheck(QWidget* p, QVBoxLayout* layout, const OptionCheck& c) {
    auto* box = makeControl<QCheckBox>(p, c.id, QString::fromLatin1(c.text));
    layout->addWidget(box);
    return box;
}

// The row has no parent yet when returned; the caller's addLayout takes ownership. The edit and
// the button belong to page p from the start.
QHBoxLayout* folderRow(SetupWizard& w, QWidget* p, int pageIndex) {
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(p);
    edit->setObjectName(QStringLiteral("FolderEdit"));
    auto* browseButton = new QPushButton(QStringLiteral("Browse..."), p);
    browseButton->setObjectName(QStringLiteral("BrowseButton"));
    // Passing the wizard as context makes Qt drop the connection when the wizard is destroyed,
    // which keeps the captured reference from outliving it. The connections in makePage do the
    // same.
    QObject::connect(browseButton, &QPushButton::clicked, &w,
                     [&w, pageIndex] { browse(w, pageIndex); });
    row->addWidget(edit, 1);
    row->addWidget(browseButton);
    return row;
}

// Called from the constructor, so it may rely only on env, hooks, state and pages; the wizard's
// buttons do not exist yet. It builds widgets and connections only, and values from the state
// arrive later through showPage.
QWidget* makePage(SetupWizard& w, int i) {
    auto* p = new QWidget(w.pages);
    p->setObjectName(QString::fromLatin1(kPages[i].templateName));
    auto* outer = new QHBoxLayout(p);
    auto* picture = makeControl<QLabel>(p, kPicture);
    picture->setPixmap(QIcon(QStringLiteral(":/vivix.png")).pixmap(96, 96));
    // QIcon may deliver a pixmap smaller than asked for; scaling the contents stretches it to the
    // fixed 96 by 96.
    picture->setScaledContents(true);
    picture->setFixedSize(96, 96);
    outer->addWidget(picture, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout, 1);
    auto* text = new QLabel(p);
    text->setObjectName(QStringLiteral("PageText"));
    text->setWordWrap(true);
    layout->addWidget(text);
    switch (i) {
        case 0:
            text->setText(QStringLiteral(
                "Setup will install The Vivixian Screen Saver into the following folder:"));
            layout->addLayout(folderRow(w, p, 0));
            break;
        case 1: {
            text->setText(QStringLiteral("Choose the installation options:"));
            for (const OptionCheck& c : kOptionChecks)
                addCheck(p, layout, c);
            auto* settings = makeControl<QPushButton>(p, kSystemSaverSettings,
                                                      QStringLiteral("Screen Saver Settings..."));
            QObject::connect(settings, &QPushButton::clicked, &w, [&w] {
                // The hook may be unset, and calling an empty std::function throws. The result is
                // ignored, so a program that fails to start gives no message.
                if (w.env.hooks.start)
                    w.env.hooks.start("xscreensaver-settings", {});
            });
            layout->addWidget(settings, 0, Qt::AlignLeft);
            break;
        }
        case 2: {
            text->setText(QStringLiteral(
                "SonoDeck lets the displays follow the sound the computer plays. Folder for "
                "SonoDeck:"));
            auto* peer = addCheck(p, layout, kPeerChecks[0]);
            layout->addLayout(folderRow(w, p, 2));
            for (size_t c = 1; c < std::size(kPeerChecks); ++c)
                addCheck(p, layout, kPeerChecks[c]);
            // clicked fires for the user's action but not for setChecked, so filling the page from
            // the state does not overwrite the two default-player ticks through this connection.
            QObject::connect(peer, &QCheckBox::clicked, &w,
                             [&w](bool on) { enablePeerOptions(w, on); });
            break;
        }
        case 3: {
            text->setText(QStringLiteral("Press 'Install' to copy the files."));
            auto* progressText = new QLabel(p);
            progressText->setObjectName(QStringLiteral("ProgressText"));
            auto* bar = new QProgressBar(p);
            bar->setObjectName(QStringLiteral("ProgressBar"));
            auto* installButton =
                makeControl<QPushButton>(p, kInstallButton, QStringLiteral("Install"));
            QObject::connect(installButton, &QPushButton::clicked, &w, [&w] { install(w); });
            layout->addWidget(progressText);
            layout->addWidget(bar);
            layout->addWidget(installButton, 0, Qt::AlignLeft);
            break;
        }
        case 4: {
            text->setText(QStringLiteral(
                "The Vivixian Screen Saver is installed. Press 'Configure' to choose what it "
                "shows, or 'Finish' to end setup."));
            auto* configure =
                makeControl<QPushButton>(p, kConfigureSaver, QStringLiteral("Configure..."));
            // Starts the saver's copy in the system folder, not the one in the chosen directory.
            // Page 4 is normally reached only after mainCopy has put it there.
            QObject::connect(configure, &QPushButton::clicked, &w, [&w] {
                if (w.env.hooks.start)
                    w.env.hooks.start(
                        joinPath(specialFolderPath(SpecialFolder::system), kSaverFileName), {"/C"});
            });
            layout->addWidget(configure, 0, Qt::AlignLeft);
            break;
        }
        default:
            break;
    }
    // Takes up the spare height, so the controls stay at the top of the page.
    layout->addStretch(1);
    return p;
}

}  // namespace

QString setupCaption() {
    return QStringLiteral("Setup for Vivix ") +
           QString::fromStdString(formatProgramVersion(releaseProgramVersion()));
}

// The order matters: button() can find the buttons only once they are made, and showPage
// dereferences the pages, the buttons and the title label. fillSetupDefaults comes before showPage
// so that page 0 opens with the default folder instead of an empty edit.
SetupWizard::SetupWizard(SetupEnv& e, const SetupWizardHooks& h) : env(e), hooks(h) {
    setObjectName(QStringLiteral("SetupWizard"));
    pages = new QStackedWidget(this);
    for (int i = 0; i < kPageCount; ++i)
        pages->addWidget(makePage(*this, i));
    auto* buttons = new QHBoxLayout;
    const struct {
        int id;
        const char* text;
    } kButtons[] = {{kWizardHelp, "Help"},
                    {kWizardBack, "< &Back"},
                    {kWizardNext, "&Next >"},
                    {kWizardFinish, "Finish"},
                    {kWizardCancel, "Cancel"}};
    for (const auto& b : kButtons) {
        auto* pb = makeControl<QPushButton>(this, b.id, QString::fromLatin1(b.text));
        buttons->addWidget(pb);
        // The stretch after Help leaves it at the left edge and pushes the other buttons to the
        // right.
        if (b.id == kWizardHelp)
            buttons->addStretch(1);
    }
    QObject::connect(button(*this, kWizardBack), &QPushButton::clicked, this,
                     [this] { goToSetupPage(*this, index - 1); });
    QObject::connect(button(*this, kWizardNext), &QPushButton::clicked, this,
                     [this] { goToSetupPage(*this, index + 1); });
    QObject::connect(button(*this, kWizardFinish), &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(button(*this, kWizardCancel), &QPushButton::clicked, this,
                     &SetupWizard::reject);
    QObject::connect(button(*this, kWizardHelp), &QPushButton::clicked, this,
                     [this] { openHelp(*this); });
    auto* layout = new QVBoxLayout(this);
    // The page's title heads it; the window keeps the wizard's caption.
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("PageTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    setWindowTitle(setupCaption());
    fillSetupDefaults(env, state);
    showPage(*this, 0);
    resize(560, 340);
}

// Cancel, Escape and the window's close button all end up here. When page 4 ignores the call the
// dialog stays visible, and QDialog then refuses the close event too.
void SetupWizard::reject() {
    // Once the files are in, the wizard ends only through Finish.
    if (index < 4)
        QDialog::reject();
}

// The range is tested first, so an impossible target stores nothing and makes no folder. The page
// is left before the new one is shown, because showPage reads the state that leavePage has just
// written. Whether the installation has run is not checked here; the Next button's enabled state
// holds that rule.
bool goToSetupPage(SetupWizard& w, int to) {
    if (to < 0 || to >= kPageCount)
        return false;
    if (!leavePage(w))
        return false;
    showPage(w, to);
    return true;
}

// Returns 0 when the wizard ends through Finish, and 1 when it is cancelled or the settings store
// cannot be opened.
int runSetup(int argc, char** argv) {
    // Must come before any widget or message box. Being declared first, it is also destroyed last,
    // after env.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vivix-setup"));
    QApplication::setApplicationDisplayName(setupCaption());
    SetupEnv env;
    if (!initSetupEnv(env)) {
        QMessageBox::critical(nullptr, setupCaption(),
                              QStringLiteral("The settings store cannot be opened."));
        return 1;
    }
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vivix.png")));
    // The source folder is where the setup program was found, not where a link points.
    std::error_code ignored;
    // A relative argv[0] is completed with the current directory: media/setup started from /home
    // gives /home/media. The error code argument makes a failure here return an empty path instead
    // of throwing.
    env.sourceFolder =
        std::filesystem::absolute(std::filesystem::path(argv[0]), ignored).parent_path().string();
    env.programPath = selfExecutablePath();
    env.hooks.start = [](const std::string& path, const std::vector<std::string>& args) {
        ProcessHandle p;
        return startProgram(path, args, p);
    };
    env.hooks.sleep = [](uint32_t ms) { QThread::msleep(ms); };
    // The function itself is stored, so the speed is measured only if the installation asks for
    // it.
    env.hooks.processorMhz = measureProcessorMhz;
    env.hooks.refreshDesktop = refreshDesktopDatabases;
    std::string why;
    // Without the display modes setup still runs: the videoModes hook stays unset, the reason in
    // `why` is not shown, and the release at the end is skipped.
    const bool displays = holdDisplayModes(why);
    if (displays)
        env.hooks.videoModes = platformVideoModeSource();
    int code = 0;
    {
        // The inner block destroys the wizard before the display modes are released. The empty
        // hooks select Qt's own file and message dialogs.
        SetupWizard wizard(env, {});
        code = wizard.exec() == QDialog::Accepted ? 0 : 1;
    }
    if (displays)
        releaseDisplayModes();
    return code;
}

}  // namespace vivix
