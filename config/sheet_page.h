// One page of the configuration sheet and the notifications the sheet sends it, as a table of
// entry functions filled by each page's builder.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vivix {

struct ConfigState;

struct SheetPage {
    QWidget* widget = nullptr;  // object name: the page's template name ("DLGMAIN", ...)
    QString title;
    // The page becomes the current page.
    std::function<void()> activate;
    // The page stops being the current page.
    std::function<void()> leave;
    // OK: false keeps the sheet open.
    std::function<bool()> apply;
    // Cancel, or the sheet's window closed.
    std::function<void()> cancel;
    // The sheet window is activated again (a test run or a preview may have ended).
    std::function<void()> sheetActivated;
};

// The pages, each built on `cs` inside `parent`. Dialog thread.
SheetPage makeChooserPage(ConfigState& cs, QWidget* parent);
SheetPage makeEditorPage(ConfigState& cs, QWidget* parent);
SheetPage makeAuxiliaryPage(ConfigState& cs, QWidget* parent);
SheetPage makeSoundPage(ConfigState& cs, QWidget* parent);
SheetPage makeVideoPage(ConfigState& cs, QWidget* parent);

}  // namespace vivix
