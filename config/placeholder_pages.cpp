// The pages of the sheet that a later version fills: until then each says so plainly.
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/config_state.h"
#include "config/help.h"
#include "config/page_controls.h"
#include "config/sheet_page.h"

namespace vivix {

namespace {

// PropertySheet calls activate, leave, apply, cancel and sheetActivated on its pages without
// testing them first, so each one gets a body here although there is nothing to do.
SheetPage placeholder(ConfigState& cs, QWidget* parent, const char* templateName, const char* title,
                      const char* text, uint32_t helpTopic) {
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(templateName));
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(QString::fromLatin1(text), page);
    label->setObjectName(QStringLiteral("PlaceholderText"));
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch(1);
    auto* help = makeControl<QPushButton>(page, 1298, QStringLiteral("Help"));
    // The handler holds a reference to cs, which must therefore outlive the page. With page as the
    // context object, Qt drops the connection when the page is destroyed.
    QObject::connect(help, &QPushButton::clicked, page,
                     [&cs, page, helpTopic] { showHelp(cs, page, helpTopic); });
    layout->addWidget(help, 0, Qt::AlignRight);
    SheetPage p;
    p.widget = page;
    p.title = QString::fromLatin1(title);
    p.activate = [] {};
    p.leave = [] {};
    // PropertySheet::accept stops at the first page whose apply returns false, so a false here
    // would keep OK from closing the sheet.
    p.apply = [] { return true; };
    p.cancel = [] {};
    p.sheetActivated = [] {};
    return p;
}

}  // namespace

SheetPage makeVideoPlaceholderPage(ConfigState& cs, QWidget* parent) {
    return placeholder(cs, parent, "DLGVIDEO", "Video Mode",
                       "Choosing a video mode for the screen saver comes with a later version of "
                       "this program. Until then the saver plays in the desktop's own mode.",
                       kHelpVideoMode);
}

}  // namespace vivix
