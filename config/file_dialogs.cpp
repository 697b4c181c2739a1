/*
 * Turns file requests from the configuration program and from the display store into answers from
 * a Qt dialog or from a hook. The store enters through two callbacks, which rewrite its request as
 * a FileDialogRequest and call the same choosers as the pages do. A chooser asks the matching hook
 * in ConfigState first and runs a modal dialog only when that hook is null. An empty result stands
 * for cancel all the way back.
 */
#include "config/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include "config/config_state.h"

namespace vivix {

namespace {

// The cast is unchecked, so the context passed to the store callbacks must be the ConfigState
// itself.
ConfigState& stateOf(void* context) {
    return *static_cast<ConfigState*>(context);
}

// Qt separates patterns by spaces, not semicolons: "Pictures" with "*.a;*.b" becomes "Pictures
// (*.a *.b)".
QStringList qtFilters(const std::vector<FileFilter>& filters) {
    QStringList out;
    for (const auto& [text, pattern] : filters) {
        QString patterns = QString::fromStdString(pattern);
        patterns.replace(';', ' ');
        // "*.*" means every file, as the platform's dialogs took it.
        if (patterns == QStringLiteral("*.*"))
            patterns = QStringLiteral("*");
        // Both arguments go in with one call, so a "%1" or "%2" inside the filter text is not
        // itself replaced.
        out << QStringLiteral("%1 (%2)").arg(QString::fromStdString(text), patterns);
    }
    return out;
}

// Shows the dialog: the chosen paths, empty when cancelled.
QStringList runDialog(QWidget* parent, const FileDialogRequest& request, bool save) {
    QFileDialog dialog(parent, request.caption, request.folder);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets the user type the name of a file that does not exist yet; the open modes insist
    // on existing files.
    dialog.setFileMode(save               ? QFileDialog::AnyFile
                       : request.multiple ? QFileDialog::ExistingFiles
                                          : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.filters.isEmpty())
        dialog.setNameFilters(request.filters);
    // Qt adds the suffix only to a name typed without one.
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    // A name with '*' is a pattern, not a file, so it is not preselected.
    if (!request.fileName.isEmpty() && !request.fileName.contains('*'))
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

bool storeChoosesSaveFile(void* context, const SaveFileRequest& r, std::string& chosenPath) {
    FileDialogRequest request;
    request.caption = QStringLiteral("Save As");
    request.folder = QString::fromStdString(r.folder);
    request.fileName = QString::fromStdString(r.fileName);
    request.filters = qtFilters(r.filters);
    request.defaultSuffix = QString::fromStdString(r.defaultExtension);
    const QString chosen = chooseSaveFile(stateOf(context), nullptr, request);
    // Written on cancel too, so the caller's old path does not survive; the return value tells the
    // two cases apart.
    chosenPath = chosen.toStdString();
    return !chosen.isEmpty();
}

bool storeChoosesOpenFiles(void* context, const OpenFilesRequest& r,
                           std::vector<std::string>& chosenPaths) {
    FileDialogRequest request;
    request.caption = QStringLiteral("Open");
    const QString initial = QString::fromStdString(r.initialPath);
    // Splits at the last slash: "/a/b/c.vvx" gives folder "/a/b" and name "c.vvx", while a bare
    // "c.vvx" leaves the folder empty.
    const qsizetype slash = initial.lastIndexOf('/');
    request.folder = slash < 0 ? QString() : initial.left(slash);
    request.fileName = slash < 0 ? initial : initial.mid(slash + 1);
    request.filters = qtFilters(r.filters);
    request.multiple = r.multiple;
    chosenPaths.clear();
    for (const QString& path : chooseOpenFiles(stateOf(context), nullptr, request))
        chosenPaths.push_back(path.toStdString());
    return !chosenPaths.empty();
}

}  // namespace

QStringList chooseOpenFiles(ConfigState& cs, QWidget* parent, const FileDialogRequest& request) {
    if (cs.hooks.chooseOpenFiles != nullptr)
        return cs.hooks.chooseOpenFiles(cs.hooks.context, request);
    return runDialog(parent, request, false);
}

QString chooseSaveFile(ConfigState& cs, QWidget* parent, const FileDialogRequest& request) {
    if (cs.hooks.chooseSaveFile != nullptr)
        return cs.hooks.chooseSaveFile(cs.hooks.context, request);
    const QStringList chosen = runDialog(parent, request, true);
    return chosen.isEmpty() ? QString() : chosen.front();
}

// Looks up exactly this path, so any suffix must already be on it.
bool confirmReplace(ConfigState& cs, QWidget* parent, const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    return askYesNo(
        cs, parent,
        QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
        QStringLiteral("Confirm Save As"), QMessageBox::Warning);
}

void installDisplayFileDialogs(ConfigState& cs) {
    cs.displayDialogs.chooseSaveFile = storeChoosesSaveFile;
    cs.displayDialogs.chooseOpenFiles = storeChoosesOpenFiles;
}

}  // namespace vivix
