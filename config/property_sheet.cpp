/*
 * Builds the tabbed configuration dialog and passes its events on to the pages through the
 * callbacks in each SheetPage. makePropertySheet adds pages and tabs in the same order, so a tab's
 * index is also its index in `pages`, and pageChanged relies on that. A tab change calls leave on
 * the old page, then activate on the new one. OK runs apply, Cancel runs cancel, and reactivating
 * the window ends a test run before the pages are told.
 */
#include "config/property_sheet.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "config/config_state.h"
#include "store/display_transfer.h"

namespace vivix {

namespace {

constexpr const char* kProgramTitle = "The Vivixian Screen Saver";

// The signal brings just the new index, so currentPage supplies the old one. Both are
// range-checked because QTabWidget reports -1 when it has no current tab.
void pageChanged(PropertySheet& sheet, int index) {
    if (sheet.currentPage >= 0 && sheet.currentPage < int(sheet.pages.size()))
        sheet.pages[size_t(sheet.currentPage)].leave();
    sheet.currentPage = index;
    if (index >= 0 && index < int(sheet.pages.size()))
        sheet.pages[size_t(index)].activate();
}

}  // namespace

QString sheetCaption(ProgramVersion program, uint16_t peerMajor, uint16_t peerMinor) {
    QString caption = QStringLiteral("%1 %2").arg(
        QString::fromLatin1(kProgramTitle), QString::fromStdString(formatProgramVersion(program)));
    if (peerMajor != 0)
        caption =
            QStringLiteral("%1 w/SonoDeck %2")
                .arg(caption, QString::fromStdString(formatProgramVersion({peerMajor, peerMinor})));
    return caption;
}

PropertySheet::PropertySheet(ConfigState& state) : QDialog(nullptr), cs(state) {}

// Pages apply in tab order and the first refusal ends the loop. The pages before it have applied
// by then and do so again on the next OK, so an apply must bear being repeated.
void PropertySheet::accept() {
    for (SheetPage& p : pages)
        if (!p.apply())
            return;
    QDialog::accept();
}

void PropertySheet::reject() {
    for (SheetPage& p : pages)
        p.cancel();
    QDialog::reject();
}

bool PropertySheet::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        // A test run started from a page has ended when the sheet comes back.
        endTestRun(cs.store, &cs.displayDialogs);
        for (SheetPage& p : pages)
            p.sheetActivated();
    }
    return QDialog::event(e);
}

PropertySheet* makePropertySheet(ConfigState& cs) {
    auto* sheet = new PropertySheet(cs);
    sheet->setObjectName(QStringLiteral("2003"));
    // The block may be absent. A peer major of 0 then gives the caption without its suffix.
    const SoundSyncBlock* b = cs.block;
    sheet->setWindowTitle(sheetCaption(releaseProgramVersion(), b ? b->peerVersionMajor.get() : 0,
                                       b ? b->peerVersionMinor.get() : 0));
    sheet->tabs = new QTabWidget(sheet);
    sheet->tabs->setObjectName(QStringLiteral("PropertySheetTabs"));
    sheet->tabs->setUsesScrollButtons(false);
    QStyle* style = sheet->style();
    const struct {
        SheetPage (*make)(ConfigState&, QWidget*);
        QStyle::StandardPixmap icon;
    } kPages[] = {
        {makeChooserPage, QStyle::SP_DesktopIcon},
        {makeEditorPage, QStyle::SP_FileDialogDetailedView},
        {makeAuxiliaryPage, QStyle::SP_FileDialogInfoView},
        {makeSoundPage, QStyle::SP_MediaVolume},
        {makeVideoPage, QStyle::SP_ComputerIcon},
    };
    for (const auto& page : kPages) {
        sheet->pages.push_back(page.make(cs, sheet->tabs));
        // Valid for this turn of the loop only: the next push_back may move the elements.
        const SheetPage& p = sheet->pages.back();
        sheet->tabs->addTab(p.widget, style->standardIcon(page.icon), p.title);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, sheet);
    buttons->setObjectName(QStringLiteral("SheetButtons"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, sheet, &PropertySheet::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &PropertySheet::reject);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(sheet->tabs);
    layout->addWidget(buttons);
    // Connected after the tabs are added, because adding the first one makes it current and emits
    // currentChanged. Connected earlier, this would activate a page while the sheet is still being
    // built.
    QObject::connect(sheet->tabs, &QTabWidget::currentChanged, sheet,
                     [sheet](int index) { pageChanged(*sheet, index); });
    return sheet;
}

}  // namespace vivix
