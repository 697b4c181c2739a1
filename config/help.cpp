/*
 * Shows a help page for a topic number in a single reusable window. A topic is mapped to a path
 * below the help folder, and the first request copies the built-in pages into that folder. If the
 * wanted page is still absent, the user is offered the folder instead. The window and the flag for
 * the copy both live in ConfigState, so they last across requests.
 */
#include "config/help.h"

#include <QDesktopServices>
#include <QDirIterator>
#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "config/config_state.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace vivix {

namespace {

// The path starts with a slash because it is appended directly to the help folder.
struct HelpTopic {
    uint32_t topic;
    const char* path;
};
constexpr HelpTopic kHelpTopics[] = {
    {kHelpSound, "/Vivix/Configuration Dialog/Sound.htm"},
    {kHelpChooseDisplay, "/Vivix/Configuration Dialog/Choose Display.htm"},
    {kHelpStandardPalette, "/Vivix/Configuration Dialog/Edit Displays/Palette/Standard.htm"},
    {kHelpVideoMode, "/Vivix/Configuration Dialog/Video Mode.htm"},
    {kHelpCustomPalette, "/Vivix/Configuration Dialog/Edit Displays/Palette/Custom.htm"},
    {kHelpAuxiliary, "/Vivix/Configuration Dialog/Auxiliary Settings.htm"},
    {kHelpEditDisplays, "/Vivix/Configuration Dialog/Edit Displays/Edit Displays.htm"},
    {kHelpModules, "/Vivix/Configuration Dialog/Edit Displays/Modules/Modules.htm"},
    {kHelpCreateDisplay, "/Vivix/How To/How to create a display.htm"},
    {kHelpSequencer, "/Vivix/Configuration Dialog/Edit Displays/Modules/Sequencer.htm"},
};
constexpr const char* kHelpStartPage = "/QuorvaneHelp.htm";
// The pages built into the program (config/help.qrc).
constexpr const char* kHelpResourceRoot = ":/help";

// Qt::Window makes this a separate top-level window even with a parent, which still owns it. It
// deletes itself on close, so showHelp must test the held pointer before each reuse.
QWidget* makeHelpWindow(QWidget* parent) {
    auto* window = new QWidget(parent, Qt::Window);
    window->setObjectName(QStringLiteral("HelpWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Vivix Help"));
    auto* browser = new QTextBrowser(window);
    // showHelp finds the browser by this name and uses the result without a null check, so both
    // places must change together.
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    browser->setOpenLinks(true);
    browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    // The title follows the page, including pages reached by links. Passing the window as context
    // ends the connection when the window is destroyed.
    QObject::connect(browser, &QTextBrowser::sourceChanged, window,
                     [window, browser] { window->setWindowTitle(browser->documentTitle()); });
    window->resize(720, 560);
    return window;
}

}  // namespace

// A topic that is not in the table gets the start page, so the result is never empty.
std::string helpTopicPath(uint32_t topic) {
    for (const HelpTopic& t : kHelpTopics)
        if (t.topic == topic)
            return t.path;
    return kHelpStartPage;
}

std::string helpFolder() {
    return joinPath(specialFolderPath(SpecialFolder::windows), "help");
}

// A page that fails does not stop the others; it only makes the result false.
bool installHelpPages(const std::string& folder) {
    bool complete = true;
    bool any = false;
    QDirIterator it(QString::fromLatin1(kHelpResourceRoot), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString resource = it.next();
        any = true;
        // Cuts the resource root but keeps the slash after it: ":/help/Vivix/a.htm" loses its
        // first 6 characters and becomes "/Vivix/a.htm".
        const std::string relative =
            resource.mid(int(std::char_traits<char>::length(kHelpResourceRoot))).toStdString();
        const std::string target = folder + relative;
        QFile page(resource);
        if (!page.open(QIODevice::ReadOnly)) {
            complete = false;
            continue;
        }
        const QByteArray bytes = page.readAll();
        // A page left by an older version is replaced, so help always describes this program.
        std::string installed;
        // Identical pages are left untouched; an unreadable or missing one falls through to be
        // written.
        if (readFile(target, installed) &&
            installed == std::string_view(bytes.constData(), size_t(bytes.size())))
            continue;
        // A slash is always found, since the relative part begins with one. The folders must exist
        // before the page is written.
        const size_t slash = target.find_last_of('/');
        makeFolders(target.substr(0, slash));
        if (!writeFileAtomic(target, std::string_view(bytes.constData(), size_t(bytes.size()))))
            complete = false;
    }
    // Without any built-in page the loop never runs, and that must not count as a complete
    // installation.
    return complete && any;
}

void showHelp(ConfigState& cs, QWidget* parent, uint32_t topic) {
    const std::string folder = helpFolder();
    const std::string page = folder + helpTopicPath(topic);
    // Our own pages stand for the compiled help file (see docs/DEVIATIONS.md, "Help").
    if (!cs.helpPagesChecked) {
        // The result is not needed here, because the test for the wanted page below decides. The
        // flag is set even after a failure, so the copy is tried once per ConfigState and not at
        // each request.
        installHelpPages(folder);
        cs.helpPagesChecked = true;
    }
    if (!fileExists(page)) {
        const QString text =
            QStringLiteral(
                "The help pages of %1 are missing from\n%2\nand could not be "
                "installed there.\n\nDo you want to open that folder?")
                .arg(QStringLiteral("The Vivixian Screen Saver"), QString::fromStdString(folder));
        if (askYesNo(cs, parent, text, QStringLiteral("HTML Help not installed!"),
                     QMessageBox::Question)) {
            // The folder may not exist after a failed installation, and there would be nothing to
            // open.
            makeFolders(folder);
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
        }
        return;
    }
    // The parent matters only when the window is created; a reused window keeps its first one.
    if (!cs.helpWindow)
        cs.helpWindow = makeHelpWindow(parent);
    auto* browser = cs.helpWindow->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
    // fromLocalFile takes care of the spaces in the page paths.
    browser->setSource(QUrl::fromLocalFile(QString::fromStdString(page)));
    // An open window may lie behind others or be without focus, so it is also raised and
    // activated.
    cs.helpWindow->show();
    cs.helpWindow->raise();
    cs.helpWindow->activateWindow();
}

// Creates nothing, so callers have to be ready for null.
QWidget* helpWindow(ConfigState& cs) {
    return cs.helpWindow.data();
}

}  // namespace vivix
