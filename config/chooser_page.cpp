// "Choose Display" ("DLGMAIN"): the saved displays, the configuration status, random play, the
// quick preview and the full-screen test run.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "config/config_state.h"
#include "config/display_status.h"
#include "config/help.h"
#include "config/page_controls.h"
#include "config/preview_window.h"
#include "config/quick_preview.h"
#include "config/sheet_page.h"
#include "store/display_transfer.h"
#include "store/saved_displays.h"
#include "store/settings_key.h"

namespace vivix {

namespace {

// These ids are unique only within this page. The auxiliary page uses 1329 for a slider and 1332
// for a box, where here they are the preview area and an icon, so a lookup by id has to start from
// the right page.
enum ChooserControl : int {
    kDisplayList = 1078,
    kStatusBox = 1059,
    kSyncedIcon = 1332,
    kNotSyncedIcon = 1333,
    kSoundStatusText = 1334,
    kRandomButton = 1380,
    kQuickPreviewBox = 1323,
    kPreviewArea = 1329,
    kFullScreenButton = 1085,
    kHelpButton = 1298,
};

// The chooser's own state, owned by its page widget.
struct Chooser {
    // A reference, so the ConfigState must outlive every handler that holds this Chooser.
    ConfigState& cs;
    QWidget* page = nullptr;
    QListWidget* list = nullptr;
    QPlainTextEdit* status = nullptr;
    QLabel* syncedIcon = nullptr;
    QLabel* notSyncedIcon = nullptr;
    QLabel* soundText = nullptr;
    QPushButton* randomButton = nullptr;
    QCheckBox* quickPreview = nullptr;
    QWidget* area = nullptr;
    // Single shot: each start leads to at most one previewTimerFired. It is a child of the page
    // and goes with it.
    QTimer* previewTimer = nullptr;
};

// The two icons sit side by side in one row and exactly one is visible, so they look like a single
// icon that changes.
void refreshSoundStatus(Chooser& c) {
    const bool synced = displayFollowsSound(c.cs);
    c.syncedIcon->setVisible(synced);
    c.notSyncedIcon->setVisible(!synced);
    c.soundText->setText(QString::fromLatin1(soundStatusText(synced)));
}

// Compares with the stored "Active" name, so it has to run after activateDisplay has written the
// new one. Without a registry the name is empty and the button stays enabled.
void enableRandomButton(Chooser& c) {
    c.randomButton->setEnabled(readActiveName(c.cs) != kRandomDisplayName);
}

void refresh(Chooser& c) {
    refreshSoundStatus(c);
    c.status->setPlainText(QString::fromStdString(colourDepthText(colourDepthBits(c.cs))));
    {
        // Without the blocker, setChecked would emit toggled and run toggleQuickPreview, which
        // starts the timer or stops the preview although the user clicked nothing.
        const QSignalBlocker quiet(c.quickPreview);
        c.quickPreview->setChecked(c.cs.store.settings.quickPreview != 0);
    }
    selectInDisplayLists(c.cs, readActiveName(c.cs));
    enableRandomButton(c);
}

// Step 3 of choosing a display, after the display has been loaded and made active.
void afterDisplayChosen(Chooser& c) {
    enableRandomButton(c);
    refreshSoundStatus(c);
    startPreviewTimer(c.cs, *c.previewTimer);
}

// Also reached with an empty text when the list loses its current item; displayChoiceStands
// refuses that, and the display that is already active. If the user declines to drop changes, it
// has put the selection back before returning false.
void chooseDisplay(Chooser& c, const QString& chosen) {
    const std::string name = chosen.toStdString();
    if (!displayChoiceStands(c.cs, c.page, name))
        return;
    activateDisplay(c.cs, name);
    afterDisplayChosen(c);
}

// The first attempt fails when no random display can be loaded. activateDisplay has then already
// made the name active but could not select it, as the lists did not hold it yet; so the display
// is created, added to the lists and selected again.
void setRandomPlay(Chooser& c) {
    if (!activateDisplay(c.cs, kRandomDisplayName)) {
        createDefaultDisplay(c.cs.store, kModuleRandom, kRandomDisplayName);
        addToDisplayLists(c.cs, kRandomDisplayName);
        selectInDisplayLists(c.cs, kRandomDisplayName);
    }
    afterDisplayChosen(c);
}

// The running preview is stopped before the next starts in the same area, so a newly chosen
// display replaces the old picture.
void previewTimerFired(Chooser& c) {
    stopPreview(c.cs, *c.area);
    startPreview(c.cs, *c.area);
}

void toggleQuickPreview(Chooser& c, bool on) {
    // Changes the setting in memory only; it is stored with the other saver settings, for instance
    // by endConfiguration after OK.
    c.cs.store.settings.quickPreview = on ? 1 : 0;
    if (on) {
        startPreviewTimer(c.cs, *c.previewTimer);
    } else {
        // Stopping the preview alone would not do: a timeout still pending would start it again.
        c.previewTimer->stop();
        stopPreview(c.cs, *c.area);
    }
}

// Shared by every way out of the page: another page, Apply, Cancel and the full-screen run.
void leave(Chooser& c) {
    c.previewTimer->stop();
    stopPreview(c.cs, *c.area);
}

QLabel* iconLabel(QWidget* parent, int id, QStyle::StandardPixmap pixmap) {
    QLabel* label = makeControl<QLabel>(parent, id);
    label->setPixmap(parent->style()->standardIcon(pixmap).pixmap(32, 32));
    return label;
}

}  // namespace

SheetPage makeChooserPage(ConfigState& cs, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("DLGMAIN"));
    // Shared between the signal handlers and the SheetPage callbacks, and freed when the last of
    // them is gone. It holds only plain pointers to the widgets, which their Qt parents own, so
    // there is no ownership cycle.
    auto c = std::make_shared<Chooser>(Chooser{.cs = cs, .page = page});

    auto* displays = new QGroupBox(QStringLiteral(" Saved Displays "), page);
    c->list = makeControl<QListWidget>(displays, kDisplayList);
    c->list->setSelectionMode(QAbstractItemView::SingleSelection);
    (new QVBoxLayout(displays))->addWidget(c->list);

    auto* statusLabel = new QLabel(QStringLiteral("Configuration status:"), page);
    c->status = makeControl<QPlainTextEdit>(page, kStatusBox);
    c->status->setReadOnly(true);
    // Limits the box to about six lines of text; the fixed font height makes this follow the
    // user's font.
    c->status->setMaximumHeight(c->status->fontMetrics().height() * 6);
    statusLabel->setBuddy(c->status);
    c->syncedIcon = iconLabel(page, kSyncedIcon, QStyle::SP_MediaVolume);
    c->notSyncedIcon = iconLabel(page, kNotSyncedIcon, QStyle::SP_MediaVolumeMuted);
    c->soundText = makeControl<QLabel>(page, kSoundStatusText);
    c->randomButton =
        makeControl<QPushButton>(page, kRandomButton, QStringLiteral("Set to Random Play Mode"));
    c->quickPreview =
        makeControl<QCheckBox>(page, kQuickPreviewBox, QStringLiteral("Enable Quick Preview"));
    c->area = makePreviewArea(page, kPreviewArea);
    c->area->setFixedSize(200, 150);
    auto* fullScreen =
        makeControl<QPushButton>(page, kFullScreenButton, QStringLiteral("Full Screen Preview"));
    auto* help = makeControl<QPushButton>(page, kHelpButton, QStringLiteral("Help"));
    c->previewTimer = new QTimer(page);
    c->previewTimer->setSingleShot(true);

    auto* soundRow = new QHBoxLayout;
    soundRow->addWidget(c->syncedIcon);
    soundRow->addWidget(c->notSyncedIcon);
    soundRow->addWidget(c->soundText, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(statusLabel);
    right->addWidget(c->status);
    right->addLayout(soundRow);
    right->addWidget(c->randomButton);
    right->addWidget(c->quickPreview);
    right->addWidget(c->area, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fullScreen);
    buttons->addWidget(help);
    right->addLayout(buttons);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(displays, 1);
    layout->addLayout(right);

    // Must be set before refreshDisplayLists, which fills the list through this pointer and
    // selects the active display in it.
    cs.chooserList = c->list;
    refreshDisplayLists(cs);
    refresh(*c);
    startPreviewTimer(cs, *c->previewTimer);

    // Connected only after the first fill, so building the page neither activates a display nor
    // toggles the preview. Later programmatic changes rely on the signal blockers instead.
    QObject::connect(c->list, &QListWidget::currentTextChanged, page,
                     [c](const QString& text) { chooseDisplay(*c, text); });
    QObject::connect(c->randomButton, &QPushButton::clicked, page, [c] { setRandomPlay(*c); });
    QObject::connect(c->quickPreview, &QCheckBox::toggled, page,
                     [c](bool on) { toggleQuickPreview(*c, on); });
    QObject::connect(c->previewTimer, &QTimer::timeout, page, [c] { previewTimerFired(*c); });
    // The quick preview is stopped first so that it does not run beside the full-screen run. It
    // comes back through activate or sheetActivated.
    QObject::connect(fullScreen, &QPushButton::clicked, page, [c] {
        leave(*c);
        startTestRun(c->cs);
    });
    QObject::connect(help, &QPushButton::clicked, page,
                     [c] { showHelp(c->cs, c->page, kHelpChooseDisplay); });

    SheetPage sheetPage;
    sheetPage.widget = page;
    sheetPage.title = QStringLiteral("Choose Display");
    sheetPage.activate = [c] {
        refresh(*c);
        startPreviewTimer(c->cs, *c->previewTimer);
    };
    sheetPage.leave = [c] { leave(*c); };
    sheetPage.apply = [c] {
        leave(*c);
        return true;
    };
    sheetPage.cancel = [c] { leave(*c); };
    // Acts only while this page is showing; with another page in front, the timer would start a
    // preview that nobody sees.
    sheetPage.sheetActivated = [c] {
        if (c->page->isVisible())
            startPreviewTimer(c->cs, *c->previewTimer);
    };
    return sheetPage;
}

}  // namespace vivix
