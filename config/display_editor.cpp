/*
 * Builds and runs the page on which a display is edited: a list of saved displays, a tree of the
 * display's palette and modules, and a frame that holds one child page. Selecting a tree item
 * closes the open child page and creates the one its tag calls for, while choosing another display
 * or deleting a module rebuilds the whole tree. Child pages may point into module instances, so
 * they are closed before those instances are freed. The signal handlers share one DisplayEditor
 * through a shared pointer, and the order in which makeEditorPage connects them decides which
 * changes made during construction are acted on.
 */
#include "config/display_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "config/config_state.h"
#include "config/help.h"
#include "config/key_filter.h"
#include "config/module_page.h"
#include "config/page_controls.h"
#include "config/preview_window.h"
#include "config/sheet_page.h"
#include "framework/module_lists.h"
#include "store/display_transfer.h"
#include "store/saved_displays.h"

namespace vivix {

namespace {

// Module items keep their kind under this role, beside the tag stored under Qt::UserRole.
// deleteSelectedModule needs it once the instance itself is gone.
constexpr int kKindRole = Qt::UserRole + 1;

// The information pages: the tree item they stand for, their text and help topic.
struct InfoPageSpec {
    TreeTag tag;
    const char* templateName;
    const char* text;
    uint32_t helpTopic;
};
// itemChosen searches this table by tag first; tags not listed here lead to the palette and module
// pages.
constexpr InfoPageSpec kInfoPages[] = {
    {kTagDisplay, "DLGROOTINFO",
     "This is the display being edited: a palette and the modules that draw with it.\n\n"
     "Select \"Palette\" or one of its pages to change the colours, \"Modules\" or one of the "
     "modules to change what is drawn. Right-click the tree, or press \"Menu...\", to add "
     "modules, to delete the current display or to import display files.\n\n"
     "Nothing is written until you press \"Save\" or \"Save As...\"; \"Interactive...\" "
     "shows every change in a window of its own as you make it.",
     kHelpCreateDisplay},
    {kTagPalette, "DLGPALETTEINFO",
     "The palette animates the 236 colours everything on the screen is drawn with.\n\n"
     "\"Standard\" sets how the red, green and blue channels change: their brightness, "
     "frequencies, durations, speed and direction, and the effect each channel plays. "
     "\"Custom\" paints the colours a channel plays when its effect is \"Custom\", and "
     "imports and exports them as palette files (*.PAL).",
     kHelpStandardPalette},
    {kTagModules, "DLGMODULEINFO",
     "The modules draw the display's figures and textures, one after another in every frame."
     "\n\nSelect a module to set its controls. Right-click the tree, or press \"Menu...\", "
     "and choose \"Add Module\" to add one; select a module and press Delete to remove it.",
     kHelpModules},
};

// The tree shows the second picture while the item is selected. The 16 x 16 size matches the icon
// size set in makeControls.
QIcon treeIcon(QWidget* w, QStyle::StandardPixmap normal, QStyle::StandardPixmap selected) {
    QIcon icon;
    icon.addPixmap(w->style()->standardIcon(normal).pixmap(16, 16), QIcon::Normal);
    icon.addPixmap(w->style()->standardIcon(selected).pixmap(16, 16), QIcon::Selected);
    return icon;
}

// With a null parent the item belongs to nobody until the caller adds it to the tree, as
// buildDisplayTree does for the root; otherwise the parent owns it.
QTreeWidgetItem* treeItem(QTreeWidgetItem* parent, const QString& text, TreeTag tag,
                          const QIcon& icon) {
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setData(0, Qt::UserRole, int(tag));
    item->setIcon(0, icon);
    return item;
}

QIcon leafIcon(DisplayEditor& ed) {
    return treeIcon(ed.tree, QStyle::SP_FileIcon, QStyle::SP_DialogApplyButton);
}

// Finds the item by its tag, so neither its text nor its position matters. Null while the tree has
// no root.
QTreeWidgetItem* modulesItem(DisplayEditor& ed) {
    QTreeWidgetItem* root = ed.tree->topLevelItem(0);
    if (root == nullptr)
        return nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->data(0, Qt::UserRole).toInt() == kTagModules)
            return root->child(i);
    return nullptr;
}

// Searches the kinds in order and returns the first instance with exactly this name. The tree
// depends on instance names being distinct, because its items hold a name and no pointer.
ModuleInstance* instanceNamed(Framework& fw, const QString& name) {
    for (int k = 0; k < kModuleKindCount; ++k)
        for (ModuleInstance* m = fw.moduleLists[size_t(k)]; m != nullptr; m = m->next)
            if (name == QString::fromLatin1(m->name))
                return m;
    return nullptr;
}

// Closes the previous page first, so the frame holds at most one. A child without a widget leaves
// the frame empty.
void openChildPage(DisplayEditor& ed, ChildPage child) {
    closeChildPage(ed);
    if (child.widget == nullptr)
        return;
    ed.child = std::move(child);
    // closeChildPage works from this pointer and not from child.widget, so both have to be set
    // together.
    ed.childWidget = ed.child.widget;
    ed.frame->layout()->addWidget(ed.child.widget);
    ed.child.widget->show();
}

// Tree selection: the item's tag decides the child page.
void itemChosen(std::shared_ptr<DisplayEditor> e, QTreeWidgetItem* item) {
    DisplayEditor& ed = *e;
    // Closing comes before the null test, so losing the selection empties the frame. The second
    // close inside openChildPage then finds nothing to do.
    closeChildPage(ed);
    if (item == nullptr)
        return;
    // The menu handler holds the shared pointer, which keeps the editor alive for as long as an
    // information page can call it.
    const auto menu = [e](const QPoint& at) { showEditorMenu(*e, at); };
    QWidget* host = ed.frame;
    const int tag = item->data(0, Qt::UserRole).toInt();
    for (const InfoPageSpec& info : kInfoPages)
        if (info.tag == tag) {
            openChildPage(ed, makeInfoPage(ed.cs, host, info.templateName,
                                           QString::fromLatin1(info.text), info.helpTopic, menu));
            return;
        }
    if (tag == kTagStandardPalette) {
        openChildPage(ed, makeStandardPalettePage(ed.cs, host));
    } else if (tag == kTagCustomPalette) {
        openChildPage(ed, makeCustomPalettePage(ed.cs, host));
    } else if (tag == kTagModule) {
        // The item's text is the instance's name. If no instance has that name, the frame stays
        // empty.
        if (ModuleInstance* m = instanceNamed(ed.cs.fw, item->text(0)))
            openChildPage(ed, makeModuleChildPage(ed.cs, host, *m));
    }
}

// deleteSelectedModule: the selected module item's instance goes, the others of its kind are
// renumbered, and a kind without instances becomes inactive.
void deleteSelectedModule(DisplayEditor& ed) {
    QTreeWidgetItem* item = ed.tree->currentItem();
    if (item == nullptr || item->data(0, Qt::UserRole).toInt() != kTagModule)
        return;
    // The module's page points into the instance: it goes first.
    closeChildPage(ed);
    const int32_t kind = item->data(0, kKindRole).toInt();
    const std::string name = item->text(0).toStdString();
    Framework& fw = ed.cs.fw;
    if (!removeModuleInstance(fw, name.c_str()))
        return;
    // The kind comes from item data, so it is checked before it is used as an index. An empty list
    // means the last instance of the kind was removed.
    if (isValidModuleId(kind) && fw.moduleLists[size_t(kind)] == nullptr)
        fw.kindActive[size_t(kind)] = 0;
    markDisplayModified(ed.cs, true);
    // Items find their instance by name, and the removal may have renumbered the others, so the
    // old texts cannot stay.
    buildDisplayTree(ed);
}

void displayChosen(DisplayEditor& ed, const QString& chosen) {
    const std::string name = chosen.toStdString();
    // Also ends the changes of the list made by buildDisplayTree: it selects the active display,
    // which does not count as a new choice.
    if (!displayChoiceStands(ed.cs, ed.page, name))
        return;
    // The load replaces the module instances, and the open page may point into them.
    closeChildPage(ed);
    activateDisplay(ed.cs, name);
    buildDisplayTree(ed);
}

// The name "&Save" saves under: the list's, or "Scratch".
std::string listedName(const DisplayEditor& ed) {
    const std::string name = ed.list->currentText().toStdString();
    return name.empty() ? std::string(kScratchDisplayName) : name;
}

void saveClicked(DisplayEditor& ed) {
    const std::string name = listedName(ed);
    // A name the lists do not hold yet is added without a question; one they hold is overwritten
    // only after a Yes. With nothing selected in the list, the name is "Scratch".
    if (!displayListsHold(ed.cs, name)) {
        addToDisplayLists(ed.cs, name);
        selectInDisplayLists(ed.cs, name);
    } else if (!askYesNo(ed.cs, ed.page,
                         QStringLiteral("Are you sure you want to overwrite the existing settings "
                                        "for %1?")
                             .arg(QString::fromStdString(name)),
                         QStringLiteral("Replace Existing Settings?"), QMessageBox::Question)) {
        return;
    }
    if (const Result saved = saveDisplay(ed.cs.store, name); !saved) {
        // The changes stay unsaved, and the user learns why.
        showError(ed.cs, ed.page,
                  QStringLiteral("The settings for %1 could not be saved.\n\n%2")
                      .arg(QString::fromStdString(name), QString::fromStdString(saved.reason)),
                  QStringLiteral("Save Failed"));
        return;
    }
    markDisplayModified(ed.cs, false);
    // Only the root's text is renewed. A full rebuild would close the child page the user is
    // working on and move the selection back to the root.
    if (QTreeWidgetItem* root = ed.tree->topLevelItem(0))
        root->setText(0, QString::fromStdString(readActiveName(ed.cs)));
}

void saveAsClicked(DisplayEditor& ed) {
    // The check box is copied into the display first, so that the exported settings carry what the
    // page shows.
    ed.cs.store.display.clearFirst = ed.clear->isChecked() ? 1 : 0;
    // When nothing was exported, the modified flag and the tree stay as they are, and the changes
    // still count as unsaved.
    if (!exportDisplay(ed.cs.store, ed.cs.displayDialogs, listedName(ed)))
        return;
    markDisplayModified(ed.cs, false);
    buildDisplayTree(ed);
}

void toggleInteractive(ConfigState& cs) {
    if (cs.previewWindow != nullptr)
        closePreviewWindow(cs);
    else
        openPreviewWindow(cs);
}

// Keeps the sheet on this page (OK answered with No).
void showThisPage(QWidget* page) {
    // Qt puts a stacked widget between a tab widget and its pages, so the direct parent is not the
    // one wanted and the search climbs until it meets the tab widget. Without one, nothing
    // happens.
    for (QWidget* w = page->parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            tabs->setCurrentWidget(page);
            return;
        }
}

// The three buttons returned by reference are needed only while makeEditorPage connects them; the
// other controls are kept in the DisplayEditor.
void makeControls(DisplayEditor& ed, QPushButton*& saveAs, QPushButton*& interactive,
                  QPushButton*& help) {
    QWidget* page = ed.page;
    auto* listLabel = new QLabel(QStringLiteral("Saved Displays"), page);
    ed.list = makeControl<QComboBox>(page, kEditorDisplayList);
    ed.list->setEditable(false);
    listLabel->setBuddy(ed.list);
    ed.tree = makeControl<QTreeWidget>(page, kEditorTree);
    ed.tree->setHeaderHidden(true);
    ed.tree->setColumnCount(1);
    // Makes the tree emit customContextMenuRequested, which makeEditorPage answers with the editor
    // menu.
    ed.tree->setContextMenuPolicy(Qt::CustomContextMenu);
    ed.tree->setIconSize(QSize(16, 16));
    ed.clear = makeControl<QCheckBox>(page, kEditorClearBox, QStringLiteral("Clear"));
    ed.save = makeControl<QPushButton>(page, kEditorSaveButton, QStringLiteral("&Save"));
    saveAs = makeControl<QPushButton>(page, kEditorSaveAsButton, QStringLiteral("Save &As..."));
    interactive =
        makeControl<QPushButton>(page, kEditorInteractiveButton, QStringLiteral("Interactive..."));
    help = makeControl<QPushButton>(page, kEditorHelpButton, QStringLiteral("Help"));
    ed.frame = makeControl<QFrame>(page, kEditorChildFrame);
    // openChildPage adds its widget to this layout, so the frame must have one before the first
    // item is selected.
    auto* frameLayout = new QVBoxLayout(ed.frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ed.save);
    buttons->addWidget(saveAs);
    auto* buttons2 = new QHBoxLayout;
    buttons2->addWidget(interactive);
    buttons2->addWidget(help);
    auto* left = new QVBoxLayout;
    left->addWidget(listLabel);
    left->addWidget(ed.list);
    left->addWidget(ed.tree, 1);
    left->addWidget(ed.clear);
    left->addLayout(buttons);
    left->addLayout(buttons2);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 0);
    // The stretch factors 0 and 1 give the extra width of a wider window to the child page and
    // leave the left column as it is.
    layout->addWidget(ed.frame, 1);
    ed.tree->setMinimumWidth(dialogUnitRect(*page, 0, 0, 110, 0).width());
}

}  // namespace

void closeChildPage(DisplayEditor& ed) {
    // The page is taken out of the editor before any of its code runs. If closing() or hiding
    // leads back here, that inner call finds no widget and returns, so a page is not closed twice.
    ChildPage child = std::move(ed.child);
    ed.child = ChildPage{};
    QWidget* w = ed.childWidget.data();
    ed.childWidget = nullptr;
    if (w == nullptr)
        return;
    if (child.closing)
        child.closing();
    // Hidden first, so that a box still being typed in is left (and stored) while its instance
    // exists; deleted once the event that closed it is over, as a button of the page may be
    // what is running now.
    w->hide();
    // Without a parent the widget leaves the frame's layout at once, so the next page does not
    // share the space with one that is still waiting to be deleted.
    w->setParent(nullptr);
    w->deleteLater();
}

// Adds only the tree item; the instance must exist under this name already, or selecting the item
// opens no page. Does nothing while there is no "Modules" item.
void appendModuleItem(DisplayEditor& ed, int32_t kind, const char* name) {
    QTreeWidgetItem* modules = modulesItem(ed);
    if (modules == nullptr)
        return;
    QTreeWidgetItem* item = treeItem(modules, QString::fromLatin1(name), kTagModule, leafIcon(ed));
    item->setData(0, kKindRole, kind);
    modules->setExpanded(true);
}

void buildDisplayTree(DisplayEditor& ed) {
    {
        // Without the blocker, showing the stored value could emit toggled, and that handler marks
        // the display modified.
        const QSignalBlocker quiet(ed.clear);
        ed.clear->setChecked(ed.cs.store.display.clearFirst != 0);
    }
    const std::string active = readActiveName(ed.cs);
    selectInDisplayLists(ed.cs, active);
    // The tree's signals are blocked while it is cleared below, so itemChosen would not hear of it
    // and the old page would stay open.
    closeChildPage(ed);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ed.tree->setUpdatesEnabled(false);
    {
        // Keeps itemChosen from running on a tree that is half cleared or half filled.
        const QSignalBlocker quiet(ed.tree);
        ed.tree->clear();
        QTreeWidgetItem* root =
            treeItem(nullptr, QString::fromStdString(active), kTagDisplay,
                     treeIcon(ed.tree, QStyle::SP_ComputerIcon, QStyle::SP_ComputerIcon));
        // The root has to be in the tree before the modules are added, because appendModuleItem
        // looks for "Modules" below the first top-level item.
        ed.tree->addTopLevelItem(root);
        const QIcon folder = treeIcon(ed.tree, QStyle::SP_DirIcon, QStyle::SP_DirOpenIcon);
        QTreeWidgetItem* palette = treeItem(root, QStringLiteral("Palette"), kTagPalette, folder);
        treeItem(palette, QStringLiteral("Standard"), kTagStandardPalette, leafIcon(ed));
        treeItem(palette, QStringLiteral("Custom"), kTagCustomPalette, leafIcon(ed));
        treeItem(root, QStringLiteral("Modules"), kTagModules, folder);
        // Items are ordered by kind and, within a kind, in the order of the framework's list.
        for (int k = 0; k < kModuleKindCount; ++k)
            for (const ModuleInstance* m = ed.cs.fw.moduleLists[size_t(k)]; m != nullptr;
                 m = m->next)
                appendModuleItem(ed, k, m->name);
        root->setExpanded(true);
        palette->setExpanded(true);
    }
    ed.tree->setUpdatesEnabled(true);
    QGuiApplication::restoreOverrideCursor();
    // Done after the blocker has gone, so this selection does reach itemChosen and opens the
    // display's information page.
    ed.tree->setCurrentItem(ed.tree->topLevelItem(0));
}

// Loads the listed display again even when it is the active one, and asks nothing about unsaved
// changes. With an empty list nothing is loaded, but the flag is still cleared and the tree
// rebuilt.
void loadListedDisplay(DisplayEditor& ed) {
    closeChildPage(ed);
    const std::string name = ed.list->currentText().toStdString();
    if (!name.empty())
        activateDisplay(ed.cs, name);
    markDisplayModified(ed.cs, false);
    buildDisplayTree(ed);
}

// The sequencer has a page of its own, made without the instance; the other kinds share one page
// built from theirs. That shared page has no callbacks, so opening, leaving and closing it run
// nothing extra.
ChildPage makeModuleChildPage(ConfigState& cs, QWidget* parent, ModuleInstance& instance) {
    if (instance.kind == kModuleSequencer)
        return makeSequencerPage(cs, parent);
    ChildPage child;
    child.widget = createModulePage(cs, parent, instance);
    return child;
}

SheetPage makeEditorPage(ConfigState& cs, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("DLGSETTINGS"));
    auto e = std::make_shared<DisplayEditor>(DisplayEditor{.cs = cs, .page = page});
    QPushButton *saveAs = nullptr, *interactive = nullptr, *help = nullptr;
    makeControls(*e, saveAs, interactive, help);

    // The list and the button are registered before the next two calls, which reach them only
    // through cs.
    cs.editorList = e->list;
    cs.saveButton = e->save;
    refreshDisplayLists(cs);
    markDisplayModified(cs, false);
    // Another page is about to replace the display: the child page may point into it.
    const QPointer<QWidget> alive(page);
    // This callback holds the editor and can outlast the page's widgets, hence the guarded
    // pointer: once the page is deleted, the call does nothing.
    cs.beforeDisplayReplaced = [e, alive] {
        if (alive)
            closeChildPage(*e);
    };
    QObject::connect(page, &QObject::destroyed, [&cs] { cs.beforeDisplayReplaced = nullptr; });
    // Connected before the first build, so that the root selected at its end opens its information
    // page.
    QObject::connect(e->tree, &QTreeWidget::currentItemChanged, page,
                     [e](QTreeWidgetItem* item) { itemChosen(e, item); });
    buildDisplayTree(*e);
    // The name the tree was built for. activate compares it with the list to notice a display
    // chosen on another page.
    e->remembered = e->list->currentText().toStdString();

    QObject::connect(e->tree, &QWidget::customContextMenuRequested, page, [e](const QPoint& at) {
        // The tree reports the position relative to its viewport, while the menu is given a global
        // one.
        showEditorMenu(*e, e->tree->viewport()->mapToGlobal(at));
    });
    // Delete removes the selected module, F10 shows "Interactive...".
    new KeyFilter(e->tree, [e, interactive](int key) {
        if (key == Qt::Key_Delete) {
            deleteSelectedModule(*e);
            return true;
        }
        if (key == Qt::Key_F10) {
            interactive->show();
            return true;
        }
        return false;
    });
    // Connected only now, after the list has been filled and the active display selected, so that
    // setting up the page does not count as choosing a display.
    QObject::connect(e->list, &QComboBox::currentTextChanged, page,
                     [e](const QString& text) { displayChosen(*e, text); });
    QObject::connect(e->clear, &QCheckBox::toggled, page, [e](bool on) {
        e->cs.store.display.clearFirst = on ? 1 : 0;
        markDisplayModified(e->cs, true);
    });
    QObject::connect(e->save, &QPushButton::clicked, page, [e] { saveClicked(*e); });
    QObject::connect(saveAs, &QPushButton::clicked, page, [e] { saveAsClicked(*e); });
    QObject::connect(interactive, &QPushButton::clicked, page, [e] { toggleInteractive(e->cs); });
    QObject::connect(help, &QPushButton::clicked, page,
                     [e] { showHelp(e->cs, e->page, kHelpEditDisplays); });

    SheetPage p;
    p.widget = page;
    p.title = QStringLiteral("Edit Displays");
    p.activate = [e] {
        // If the page was left showing one name and the list now shows another, the tree still
        // describes the old display and is rebuilt. With the same name, the tree and the open
        // child page are kept.
        if (e->list->currentText().toStdString() != e->remembered)
            buildDisplayTree(*e);
        e->save->setEnabled(e->cs.displayModified);
        // Lets the open page show its data again, which may have changed while another page was in
        // front.
        if (e->child.activated)
            e->child.activated();
    };
    p.leave = [e] {
        e->remembered = e->list->currentText().toStdString();
        if (e->child.deactivated)
            e->child.deactivated();
    };
    p.apply = [e] {
        // OK can be pressed while another page is in front, so a No brings this page forward and
        // returns false. Otherwise the child page is closed and true returned.
        if (!askDiscardChanges(e->cs, e->page)) {
            showThisPage(e->page);
            return false;
        }
        closeChildPage(*e);
        return true;
    };
    p.cancel = [e] { closeChildPage(*e); };
    p.sheetActivated = [] {};
    return p;
}

}  // namespace vivix
