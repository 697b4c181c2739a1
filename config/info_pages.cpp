// The display editor's information pages ("DLGROOTINFO", "DLGPALETTEINFO", "DLGMODULEINFO"):
// what the selected part of the tree is for, the editor's menu ("Menu..." and a right click),
// the full-screen test run and help.
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/child_page.h"
#include "config/config_state.h"
#include "config/help.h"
#include "config/page_controls.h"

namespace vivix {

namespace {

// makeControl turns each number into the control's object name in decimal, and pageControl looks
// controls up by that name, so the numbers have to stay distinct within a page.
enum InfoPageControl : int {
    kMenuButton = 1388,
    kFullScreenButton = 1085,
    kHelpButton = 1298,
};

}  // namespace

// Builds the page as a child of `parent` and ties its connections to the page, so they end with
// it. They hold `cs` by reference, which therefore has to outlive the page, and copies of
// `openMenu` and `helpTopic`.
ChildPage makeInfoPage(ConfigState& cs, QWidget* parent, const char* templateName,
                       const QString& text, uint32_t helpTopic,
                       const std::function<void(const QPoint&)>& openMenu) {
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(templateName));
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* label = new QLabel(text, page);
    label->setObjectName(QStringLiteral("InfoText"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With this policy the label leaves a right click to its parent, so a click on the text opens
    // the same menu as a click on the bare page.
    label->setContextMenuPolicy(Qt::NoContextMenu);
    auto* menu = makeControl<QPushButton>(page, kMenuButton, QStringLiteral("Menu..."));
    auto* fullScreen =
        makeControl<QPushButton>(page, kFullScreenButton, QStringLiteral("Full Screen Preview"));
    auto* help = makeControl<QPushButton>(page, kHelpButton, QStringLiteral("Help"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(menu);
    buttons->addStretch(1);
    buttons->addWidget(fullScreen);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label, 1);
    layout->addLayout(buttons);
    page->setMinimumSize(dialogUnitRect(*page, 0, 0, 324, 194).size());

    QObject::connect(page, &QWidget::customContextMenuRequested, page,
                     [page, openMenu](const QPoint& at) { openMenu(page->mapToGlobal(at)); });
    // The point (0, height) is the button's lower left corner, so the menu opens below the button
    // and not over it.
    QObject::connect(menu, &QPushButton::clicked, page,
                     [menu, openMenu] { openMenu(menu->mapToGlobal(QPoint(0, menu->height()))); });
    QObject::connect(fullScreen, &QPushButton::clicked, page, [&cs] { startTestRun(cs); });
    QObject::connect(help, &QPushButton::clicked, page,
                     [&cs, page, helpTopic] { showHelp(cs, page, helpTopic); });
    page->show();
    ChildPage child;
    child.widget = page;
    return child;
}

}  // namespace vivix
