// The display editor ("Edit Displays", template "DLGSETTINGS"): the saved-display list, the tree
// of the edited display (its palette and its module instances), the buttons that save it, and on
// the right one child page at a time, chosen by the tree. Shared by the page and its context menu.
#pragma once

#include <QPointer>
#include <string>

#include "config/child_page.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QPoint;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vivix {

struct ConfigState;

// The editor's controls.
enum EditorControl : int {
    kEditorDisplayList = 1078,
    kEditorTree = 1362,
    kEditorClearBox = 1036,
    kEditorSaveButton = 1080,
    kEditorSaveAsButton = 1047,
    kEditorInteractiveButton = 1048,
    kEditorChildFrame = 1361,
    kEditorHelpButton = 1298,
};

// The context menu's commands: the plug-ins are 3001, 3002, ... and the kinds 3101 + ModuleId.
inline constexpr int kImportCommand = 1054;
inline constexpr int kDeleteDisplayCommand = 1077;
inline constexpr int kFirstPlugInCommand = 3001;
inline constexpr int kFirstKindCommand = 3101;

// What a tree item stands for (its data in Qt::UserRole; a module item's kind in UserRole + 1).
enum TreeTag : int {
    kTagDisplay = 1,
    kTagPalette,
    kTagStandardPalette,
    kTagCustomPalette,
    kTagModules,
    kTagModule,
};

struct DisplayEditor {
    ConfigState& cs;
    QWidget* page = nullptr;
    QComboBox* list = nullptr;
    QTreeWidget* tree = nullptr;
    QCheckBox* clear = nullptr;
    QPushButton* save = nullptr;
    QFrame* frame = nullptr;
    ChildPage child{};  // the open child page, if any
    QPointer<QWidget> childWidget{};
    std::string remembered{};  // the name shown when the page was left
};

// buildDisplayTree: "Clear" from the display, "Active" selected in both lists, the tree emptied
// and filled anew (root, Palette with Standard and Custom, Modules with every instance in
// ModuleId and list order), and its root selected. Dialog thread.
void buildDisplayTree(DisplayEditor& ed);

// Closes the open child page: it stores what it holds, then goes. Dialog thread.
void closeChildPage(DisplayEditor& ed);

// Appends an instance's item under "Modules".
void appendModuleItem(DisplayEditor& ed, int32_t kind, const char* name);

// The common tail of the menu's commands: the display selected in the list is loaded and made
// active, the modified flag cleared, and the tree rebuilt.
void loadListedDisplay(DisplayEditor& ed);

// showEditorMenu: the context menu at a global point (a pop-up named "EditorMenu" whose actions
// are named by their commands). Dialog thread.
void showEditorMenu(DisplayEditor& ed, const QPoint& at);

// Runs one of the menu's commands. Dialog thread.
void runEditorCommand(DisplayEditor& ed, int command);

}  // namespace vivix
