// The Sequencer's page ("DLGSEQUENCER"): the saved displays that can be played in a sequence,
// the sequence with each item's seconds and clear flag, ordered or random play, and the quick
// preview of the display chosen in either list. The rows are the sequence: after each change
// they are written back into the running display's sequence.
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "config/child_page.h"
#include "config/config_state.h"
#include "config/help.h"
#include "config/page_controls.h"
#include "config/quick_preview.h"
#include "store/display_file.h"
#include "store/saved_displays.h"

namespace vivix {

namespace {

// Control ids, which must differ within the page. connectControls looks up the two All buttons,
// Test and Help by id, because SequencerPage keeps no pointers to them.
enum SequencerControl : int {
    kSelectedList = 1018,
    kAvailableList = 1019,
    kAddButton = 1020,
    kRemoveButton = 1021,
    kAddAllButton = 3,
    kRemoveAllButton = 4,
    kSecondsBox = 1027,
    kClearFirstBox = 1036,
    kOrderedBox = 1029,
    kNameBox = 1024,
    kQuickPreviewBox = 1323,
    kPreviewArea = 1329,
    kUpButton = 1340,
    kDownButton = 1341,
    kTestButton = 1085,
    kHelpButton = 1298,
};

// appendRow writes these columns and rebuildSequence reads them back, so the cell texts are the
// data format between the two.
enum Column : int { kNameColumn = 0, kSecondsColumn = 1, kClearColumn = 2 };

// The widgets belong to the page's Qt object tree; the pointers here own nothing. The struct
// itself is held by a shared_ptr that the signal handlers and the ChildPage callbacks copy, so it
// lasts as long as any of them. `cs` is a reference and has to outlive them all.
struct SequencerPage {
    ConfigState& cs;
    QWidget* page = nullptr;
    QListWidget* available = nullptr;
    QTreeWidget* selected = nullptr;
    QLineEdit* seconds = nullptr;
    QCheckBox* clearFirst = nullptr;
    QCheckBox* ordered = nullptr;
    QCheckBox* quickPreview = nullptr;
    QLineEdit* name = nullptr;
    QWidget* area = nullptr;
    QPushButton* add = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* up = nullptr;
    QPushButton* down = nullptr;
};

Display& display(SequencerPage& p) {
    return p.cs.store.display;
}

// Constructing the item with the tree as its parent appends it and hands it over to the tree. Just
// the view changes here: after an edit the caller must run sequenceEdited to carry the rows into
// the display.
void appendRow(SequencerPage& p, const QString& name, const QString& seconds, bool clear) {
    auto* row = new QTreeWidgetItem(p.selected);
    row->setText(kNameColumn, name);
    row->setText(kSecondsColumn, seconds);
    row->setText(kClearColumn, clear ? QStringLiteral("Y") : QStringLiteral("N"));
}

// The rebuild: the sequence from the rows. An empty list leaves the sequence as it was.
void rebuildSequence(SequencerPage& p) {
    const int rows = p.selected->topLevelItemCount();
    if (rows == 0)
        return;
    Display& d = display(p);
    // Every item starts out blank, so nothing of the old sequence shows through. The position
    // returns to 0 because an old index could lie past the end of a shorter list.
    d.sequenceItems.assign(size_t(rows), SequenceItem{});
    d.sequencePosition = 0;
    d.orderedPlay = p.ordered->isChecked() ? 1 : 0;
    for (int i = 0; i < rows; ++i) {
        const QTreeWidgetItem* row = p.selected->topLevelItem(i);
        SequenceItem& item = d.sequenceItems[size_t(i)];
        // snprintf cuts a name that is too long for the field and still ends it with a null
        // character.
        std::snprintf(item.displayName, sizeof item.displayName, "%s",
                      row->text(kNameColumn).toStdString().c_str());
        // Starts at 0 so that the value is defined even when the cell holds no number. That can
        // happen: the validator of the seconds box does not stop an empty text from being added as
        // a row.
        int32_t seconds = 0;
        scanIntegers(row->text(kSecondsColumn).toStdString(), &seconds, 1);
        item.seconds = seconds;
        item.clearFirst = row->text(kClearColumn).startsWith('Y') ? 1 : 0;
    }
}

// After an add, remove or move.
void sequenceEdited(SequencerPage& p) {
    // The rebuild comes first, so that the display already holds the new sequence when it is
    // marked.
    rebuildSequence(p);
    markDisplayModified(p.cs, true);
}

// The old preview is stopped first, as there is one area and one process handle. With quick
// preview off or an empty name it stays at that. Starting one holds the dialog thread for at least
// 300 ms, because startPreview sleeps when it is given a name.
void showPreview(SequencerPage& p, const QString& name) {
    stopPreview(p.cs, *p.area);
    if (p.cs.store.settings.quickPreview != 0 && !name.isEmpty())
        startPreview(p.cs, *p.area, name.toStdString());
}

// Both the current item and its selection are tested because clearSelection() leaves the current
// item in place. After a choice in the other list, this one still has a current item but nothing
// selected. Up and Down stay enabled at the ends of the list, where moveChosen does nothing.
void enableButtons(SequencerPage& p) {
    const bool availableChosen =
        p.available->currentItem() != nullptr && p.available->currentItem()->isSelected();
    const bool rowChosen =
        p.selected->currentItem() != nullptr && p.selected->currentItem()->isSelected();
    p.add->setEnabled(availableChosen);
    p.remove->setEnabled(rowChosen);
    p.up->setEnabled(rowChosen);
    p.down->setEnabled(rowChosen);
}

// A display chosen in either list: its name shown, the other list's choice cleared, the
// buttons that apply enabled, its quick preview.
void displayChosen(SequencerPage& p, QAbstractItemView* other, const QString& name) {
    {
        // Keeps the other list's itemSelectionChanged from running its handler in the middle of
        // this one. The braces end the blocking before the preview starts.
        const QSignalBlocker quiet(other);
        other->clearSelection();
    }
    // The box also remembers the choice: switching quick preview on takes the name to show from
    // here.
    p.name->setText(name);
    enableButtons(p);
    showPreview(p, name);
}

void availableChosen(SequencerPage& p) {
    QListWidgetItem* item = p.available->currentItem();
    // The signal also comes when a selection is emptied. The test lets that pass without clearing
    // the other list or starting a preview.
    if (item != nullptr && item->isSelected())
        displayChosen(p, p.selected, item->text());
}

void rowChosen(SequencerPage& p) {
    QTreeWidgetItem* row = p.selected->currentItem();
    if (row != nullptr && row->isSelected())
        displayChosen(p, p.available, row->text(kNameColumn));
}

// Reached from the button and from a double click. The display stays in the available list, so it
// can be added several times. Seconds and the clear flag are copied from the boxes now; later
// changes to the boxes leave existing rows alone.
void addChosen(SequencerPage& p) {
    QListWidgetItem* item = p.available->currentItem();
    if (item == nullptr)
        return;
    appendRow(p, item->text(), p.seconds->text(), p.clearFirst->isChecked());
    sequenceEdited(p);
}

void addAll(SequencerPage& p) {
    // Rows follow the sorted order of the available list and share the same seconds and clear
    // flag. The sequence is rebuilt once after the loop, not once per row.
    for (int i = 0; i < p.available->count(); ++i)
        appendRow(p, p.available->item(i)->text(), p.seconds->text(), p.clearFirst->isChecked());
    sequenceEdited(p);
}

void removeChosen(SequencerPage& p) {
    const QList<QTreeWidgetItem*> chosen = p.selected->selectedItems();
    if (chosen.isEmpty())
        return;
    // Deleting a QTreeWidgetItem also takes it out of its tree. The buttons are set afterwards
    // because the removal can change which row is current and selected.
    delete chosen.front();
    enableButtons(p);
    sequenceEdited(p);
}

void removeAll(SequencerPage& p) {
    p.selected->clear();
    enableButtons(p);
    sequenceEdited(p);
}

// `step` is -1 for Up and 1 for Down. In a list of three rows, Down on the last one gives 2 + 1 =
// 3, which equals the count, so nothing moves and the display is not marked.
void moveChosen(SequencerPage& p, int step) {
    QTreeWidgetItem* row = p.selected->currentItem();
    if (row == nullptr || !row->isSelected())
        return;
    const int from = p.selected->indexOfTopLevelItem(row);
    const int to = from + step;
    if (to < 0 || to >= p.selected->topLevelItemCount())
        return;
    {
        // Taking the row out and selecting it again changes the selection. With signals on,
        // rowChosen would stop and restart the quick preview of a display that is already chosen.
        const QSignalBlocker quiet(p.selected);
        // takeTopLevelItem gives the row up without deleting it. `to` is the index in the finished
        // list and fits both directions: with A, B, C and A moved down, B, C remain and inserting
        // at 1 gives B, A, C.
        p.selected->takeTopLevelItem(from);
        p.selected->insertTopLevelItem(to, row);
        p.selected->setCurrentItem(row);
        row->setSelected(true);
    }
    p.selected->setFocus();
    sequenceEdited(p);
}

// The rows come straight from the running display's sequence and sequenceEdited is not called, so
// opening the page does not mark the display as modified.
void fillLists(SequencerPage& p) {
    // A sequence never nests: displays that play others are not offered.
    for (const std::string& name : listDisplayNames(p.cs.store))
        if (displayUsesKind(p.cs.store, name, kModuleRandom) == 0 &&
            displayUsesKind(p.cs.store, name, kModuleSequencer) == 0)
            p.available->addItem(QString::fromStdString(name));
    // Names are shown as the sequence holds them, without the filter used above and without
    // looking them up among the saved displays.
    for (const SequenceItem& item : display(p).sequenceItems)
        appendRow(p, QString::fromStdString(item.displayName), QString::number(item.seconds),
                  item.clearFirst != 0);
}

QPushButton* makeButton(SequencerPage& p, int id, const char* text) {
    return makeControl<QPushButton>(p.page, id, QString::fromLatin1(text));
}

void makeControls(SequencerPage& p) {
    auto* availableLabel = new QLabel(QStringLiteral("Available"), p.page);
    p.available = makeControl<QListWidget>(p.page, kAvailableList);
    p.available->setSortingEnabled(true);
    auto* selectedLabel = new QLabel(QStringLiteral("Selected"), p.page);
    p.selected = makeControl<QTreeWidget>(p.page, kSelectedList);
    p.selected->setRootIsDecorated(false);
    p.selected->setColumnCount(3);
    p.selected->setHeaderLabels(
        {QStringLiteral("Display Name"), QStringLiteral("Sec"), QStringLiteral("Clr")});
    p.selected->header()->setStretchLastSection(false);
    p.selected->header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    // The widths are given in dialog units and converted for this page, so that they scale with
    // its font. The name column takes whatever space is left.
    p.selected->setColumnWidth(kSecondsColumn, dialogUnitRect(*p.page, 0, 0, 34, 0).width());
    p.selected->setColumnWidth(kClearColumn, dialogUnitRect(*p.page, 0, 0, 32, 0).width());
    p.add = makeButton(p, kAddButton, "-->");
    p.remove = makeButton(p, kRemoveButton, "<--");
    auto* addAllButton = makeButton(p, kAddAllButton, "All -->");
    auto* removeAllButton = makeButton(p, kRemoveAllButton, "<-- All");
    p.up = makeButton(p, kUpButton, "Up");
    p.down = makeButton(p, kDownButton, "Down");
    auto* secondsLabel = new QLabel(QStringLiteral("Seconds:"), p.page);
    p.seconds = makeControl<QLineEdit>(p.page, kSecondsBox, QStringLiteral("16"));
    // Bounds what can be typed to six digits. The box is the validator's parent and deletes it.
    p.seconds->setValidator(new QIntValidator(0, 999999, p.seconds));
    p.seconds->setMaximumWidth(dialogUnitRect(*p.page, 0, 0, 30, 0).width());
    secondsLabel->setBuddy(p.seconds);
    p.clearFirst = makeControl<QCheckBox>(p.page, kClearFirstBox, QStringLiteral("Clear first"));
    p.clearFirst->setChecked(true);
    p.ordered = makeControl<QCheckBox>(p.page, kOrderedBox, QStringLiteral("Play in order"));
    // Set before connectControls attaches the toggled handlers. Otherwise showing the stored state
    // would count as an edit here, and would start or stop a preview for the box below.
    p.ordered->setChecked(display(p).orderedPlay != 0);
    p.quickPreview =
        makeControl<QCheckBox>(p.page, kQuickPreviewBox, QStringLiteral("Allow Quick Preview"));
    p.quickPreview->setChecked(p.cs.store.settings.quickPreview != 0);
    p.name = makeControl<QLineEdit>(p.page, kNameBox);
    p.name->setReadOnly(true);
    p.area = makePreviewArea(p.page, kPreviewArea);
    // The size is fixed, so the saver inside needs no restart on a resize, unlike the one in the
    // preview window.
    p.area->setFixedSize(160, 120);
    auto* test = makeButton(p, kTestButton, "Test Sequencer Settings");
    auto* help = makeButton(p, kHelpButton, "Help");

    // The equal stretches above and below keep the six buttons centred beside the lists.
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(p.add), static_cast<QWidget*>(p.remove),
                       static_cast<QWidget*>(addAllButton), static_cast<QWidget*>(removeAllButton),
                       static_cast<QWidget*>(p.up), static_cast<QWidget*>(p.down)})
        middle->addWidget(w);
    middle->addStretch(1);
    auto* lists = new QGridLayout;
    lists->addWidget(availableLabel, 0, 0);
    lists->addWidget(selectedLabel, 0, 2);
    lists->addWidget(p.available, 1, 0);
    lists->addLayout(middle, 1, 1);
    lists->addWidget(p.selected, 1, 2);
    // The lists share spare width 2 to 3, so 500 pixels split into about 200 and 300. The button
    // column has stretch 0 and keeps its own width.
    lists->setColumnStretch(0, 2);
    lists->setColumnStretch(2, 3);
    auto* secondsRow = new QHBoxLayout;
    secondsRow->addWidget(secondsLabel);
    secondsRow->addWidget(p.seconds);
    secondsRow->addStretch(1);
    auto* options = new QVBoxLayout;
    options->addLayout(secondsRow);
    options->addWidget(p.clearFirst);
    options->addWidget(p.ordered);
    options->addWidget(p.quickPreview);
    options->addWidget(p.name);
    options->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(test);
    buttons->addWidget(help);
    options->addLayout(buttons);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(options, 1);
    bottom->addWidget(p.area, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(p.page);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);
}

// The page is the context object of each connection, so the handlers and their copies of `p` go
// when it is destroyed. `p` is passed as a shared_ptr because the handlers outlive this call.
void connectControls(const std::shared_ptr<SequencerPage>& p) {
    QWidget* page = p->page;
    QObject::connect(p->available, &QListWidget::itemSelectionChanged, page,
                     [p] { availableChosen(*p); });
    QObject::connect(p->available, &QListWidget::itemDoubleClicked, page, [p] { addChosen(*p); });
    QObject::connect(p->selected, &QTreeWidget::itemSelectionChanged, page, [p] { rowChosen(*p); });
    QObject::connect(p->add, &QPushButton::clicked, page, [p] { addChosen(*p); });
    QObject::connect(p->remove, &QPushButton::clicked, page, [p] { removeChosen(*p); });
    QObject::connect(pageControl<QPushButton>(page, kAddAllButton), &QPushButton::clicked, page,
                     [p] { addAll(*p); });
    QObject::connect(pageControl<QPushButton>(page, kRemoveAllButton), &QPushButton::clicked, page,
                     [p] { removeAll(*p); });
    QObject::connect(p->up, &QPushButton::clicked, page, [p] { moveChosen(*p, -1); });
    QObject::connect(p->down, &QPushButton::clicked, page, [p] { moveChosen(*p, 1); });
    // The play order is part of the sequence: it is kept and the display marked at once, so
    // that "&Save" offers it (see docs/DEVIATIONS.md, "Sequencer play order").
    QObject::connect(p->ordered, &QCheckBox::toggled, page, [p] {
        // Without rows rebuildSequence would return before storing the play order, so the display
        // is not marked either.
        if (p->selected->topLevelItemCount() == 0)
            return;
        sequenceEdited(*p);
    });
    QObject::connect(p->quickPreview, &QCheckBox::toggled, page, [p](bool on) {
        // Stored before showPreview runs, because that function tests the setting. If no display
        // has been chosen yet, the name box is empty and no preview starts.
        p->cs.store.settings.quickPreview = on ? 1 : 0;
        if (on)
            showPreview(*p, p->name->text());
        else
            stopPreview(p->cs, *p->area);
    });
    QObject::connect(pageControl<QPushButton>(page, kTestButton), &QPushButton::clicked, page, [p] {
        // The quick preview is ended so that it does not run beside the test. The rebuild then
        // makes the test play the rows and the play order as they stand on the page.
        stopPreview(p->cs, *p->area);
        rebuildSequence(*p);
        startTestRun(p->cs);
    });
    QObject::connect(pageControl<QPushButton>(page, kHelpButton), &QPushButton::clicked, page,
                     [p] { showHelp(p->cs, p->page, kHelpSequencer); });
}

}  // namespace

ChildPage makeSequencerPage(ConfigState& cs, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("DLGSEQUENCER"));
    page->hide();
    // The members not named here stay null until makeControls fills them, so it has to run before
    // the other steps. The lists are filled before the signals are connected, which keeps the
    // filling from running the handlers.
    auto p = std::make_shared<SequencerPage>(SequencerPage{.cs = cs, .page = page});
    makeControls(*p);
    fillLists(*p);
    enableButtons(*p);
    connectControls(p);
    page->setMinimumSize(dialogUnitRect(*page, 0, 0, 324, 194).size());
    // Needed because the hide() above marks the page as explicitly hidden; showing its parent
    // would not bring it back.
    page->show();

    ChildPage child;
    child.widget = page;
    // Switching away just ends the preview. The widgets keep their rows, and each edit has already
    // been written to the sequence.
    child.deactivated = [p] { stopPreview(p->cs, *p->area); };
    // A last rebuild leaves the sequence equal to the rows. It does not mark the display again,
    // since the edits did that when they were made.
    child.closing = [p] {
        stopPreview(p->cs, *p->area);
        rebuildSequence(*p);
    };
    return child;
}

}  // namespace vivix
