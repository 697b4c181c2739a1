// The open-file and save-file dialogs of the configuration program, behind the hooks tests
// answer, and the store's display dialogs built on them.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace vivix {

struct ConfigState;

struct FileDialogRequest {
    QString caption;
    QString folder;       // where the dialog starts
    QString fileName;     // the name it proposes (save) or shows (open)
    QStringList filters;  // "text (patterns)", the first one chosen
    QString defaultSuffix;
    bool multiple = false;  // open: several files at once
};

// The chosen files (open) or file (save); empty when cancelled. The save dialog never asks about
// replacing a file itself: the caller asks about the file it really writes. Dialog thread.
QStringList chooseOpenFiles(ConfigState& cs, QWidget* parent, const FileDialogRequest& request);
QString chooseSaveFile(ConfigState& cs, QWidget* parent, const FileDialogRequest& request);

// Before replacing the file at `path`: true when there is none, or the user answers Yes to
// "<file> already exists.\nDo you want to replace it?" ("Confirm Save As"). Dialog thread.
bool confirmReplace(ConfigState& cs, QWidget* parent, const QString& path);

// The store's save-file and open-files dialogs on the two above.
void installDisplayFileDialogs(ConfigState& cs);

}  // namespace vivix
