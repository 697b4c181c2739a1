// The configuration sheet: five pages in tabs, OK and Cancel (no Apply), the caption with the
// program's and the sound peer's versions, and the notifications the pages share.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "config/sheet_page.h"
#include "framework/program_version.h"

class QTabWidget;

namespace vivix {

struct ConfigState;

// "The Vivixian Screen Saver v2000.0905", with " w/SonoDeck v%04d.%04d" when the peer has
// published a version (major not 0).
QString sheetCaption(ProgramVersion program, uint16_t peerMajor, uint16_t peerMinor);

// The sheet; Qt needs the subclass for the window's activation and the closing buttons.
struct PropertySheet : QDialog {
    explicit PropertySheet(ConfigState& cs);

    ConfigState& cs;
    QTabWidget* tabs = nullptr;
    std::vector<SheetPage> pages;
    int currentPage = 0;

    void accept() override;  // OK: every page applies; one that refuses keeps the sheet open
    void reject() override;  // Cancel or the window closed

protected:
    bool event(QEvent* event) override;
};

// Builds the sheet with its pages on `cs`. Dialog thread.
PropertySheet* makePropertySheet(ConfigState& cs);

}  // namespace vivix
