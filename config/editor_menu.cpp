// The display editor's context menu: import display files, delete the current display, and add
// a module of any kind (the Random and Sequencer kinds while the display has none, the
// plug-ins of the plug-in folder while it has no PlugIn instance).
#include <QComboBox>
#include <QMenu>
#include <QSignalBlocker>
#include <cstdio>

#include "config/config_state.h"
#include "config/display_editor.h"
#include "config/plugin_list.h"
#include "framework/module_lists.h"
#include "store/display_transfer.h"
#include "store/saved_displays.h"

namespace vivix {

namespace {

QAction* addCommand(QMenu* menu, const QString& text, int command, DisplayEditor& ed) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::number(command));
    DisplayEditor* e = &ed;
    QObject::connect(action, &QAction::triggered, menu,
                     [e, command] { runEditorCommand(*e, command); });
    return action;
}

// Whether an instance of `kind` can be made in this build.
bool kindCreatable(const Framework& fw, int32_t kind) {
    return kind == kModuleSequencer || isBuiltinKindAvailable(fw, kind);
}

void importFiles(DisplayEditor& ed) {
    if (!askDiscardChanges(ed.cs, ed.page))
        return;
    std::vector<std::string> imported;
    if (importDisplayFiles(ed.cs.store, ed.cs.displayDialogs, &imported) != 0)
        selectInDisplayLists(ed.cs, imported.back());
    loadListedDisplay(ed);
}

// "&Delete current display": the entry before it is selected in both lists, then its file goes.
void deleteCurrentDisplay(DisplayEditor& ed) {
    const int index = ed.list->currentIndex();
    if (index < 0)
        return;
    const std::string name = ed.list->itemText(index).toStdString();
    removeFromDisplayLists(ed.cs, name);
    if (ed.list->count() > 0)
        selectInDisplayLists(ed.cs, ed.list->itemText(std::max(0, index - 1)).toStdString());
    deleteDisplay(ed.cs.store, name);
    loadListedDisplay(ed);
}

void addKind(DisplayEditor& ed, int32_t kind) {
    Framework& fw = ed.cs.fw;
    ModuleInstance* m = addModuleInstance(fw, kind);
    if (m == nullptr) {
        fw.kindActive[size_t(kind)] = fw.moduleLists[size_t(kind)] != nullptr ? 1 : 0;
        return;
    }
    appendModuleItem(ed, kind, m->name);
    markDisplayModified(ed.cs, true);
}

// A plug-in: a PlugIn instance naming the library, bound when the binding is there. A library
// that does not bind leaves the instance in the display.
void addPlugIn(DisplayEditor& ed, size_t index) {
    const std::vector<std::string> files = listPlugInFiles(plugInFolder(ed.cs.store));
    if (index >= files.size())
        return;
    Framework& fw = ed.cs.fw;
    ModuleInstance* m = addModuleInstance(fw, kModulePlugIn);
    if (m == nullptr) {
        fw.kindActive[kModulePlugIn] = fw.moduleLists[kModulePlugIn] != nullptr ? 1 : 0;
        return;
    }
    std::snprintf(m->pluginPath, sizeof m->pluginPath, "%s", files[index].c_str());
    if (ed.cs.store.hooks.loadPluginLibrary != nullptr)
        ed.cs.store.hooks.loadPluginLibrary(ed.cs.store, *m);
    appendModuleItem(ed, kModulePlugIn, m->name);
    markDisplayModified(ed.cs, true);
}

}  // namespace

void showEditorMenu(DisplayEditor& ed, const QPoint& at) {
    auto* menu = new QMenu(ed.page);
    menu->setObjectName(QStringLiteral("EditorMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addCommand(menu, QStringLiteral("&Import *.VVX File(s)..."), kImportCommand, ed);
    addCommand(menu, QStringLiteral("&Delete current display"), kDeleteDisplayCommand, ed);
    menu->addSeparator();
    QMenu* add = menu->addMenu(QStringLiteral("&Add Module"));
    add->setObjectName(QStringLiteral("AddModuleMenu"));
    const Framework& fw = ed.cs.fw;
    for (int32_t k = 0; k < kModuleKindCount; ++k) {
        const bool present = fw.moduleLists[size_t(k)] != nullptr;
        if (k == kModulePlugIn) {
            if (present)
                continue;
            const std::vector<std::string> files = listPlugInFiles(plugInFolder(ed.cs.store));
            if (files.empty())
                continue;
            QMenu* plugIns = add->addMenu(QStringLiteral("Plug-Ins"));
            plugIns->setObjectName(QStringLiteral("PlugInsMenu"));
            for (size_t i = 0; i < files.size(); ++i)
                addCommand(plugIns, QString::fromStdString(files[i]), kFirstPlugInCommand + int(i),
                           ed);
            continue;
        }
        if ((k == kModuleRandom || k == kModuleSequencer) && present)
            continue;
        addCommand(add, QString::fromLatin1(moduleKindName(k)), kFirstKindCommand + k, ed)
            ->setEnabled(kindCreatable(fw, k));
    }
    menu->popup(at);
}

void runEditorCommand(DisplayEditor& ed, int command) {
    if (command == kImportCommand) {
        importFiles(ed);
    } else if (command == kDeleteDisplayCommand) {
        deleteCurrentDisplay(ed);
    } else if (command >= kFirstKindCommand && command < kFirstKindCommand + kModuleKindCount) {
        addKind(ed, command - kFirstKindCommand);
    } else if (command >= kFirstPlugInCommand &&
               command < kFirstPlugInCommand + int(kMaxListedPlugIns)) {
        addPlugIn(ed, size_t(command - kFirstPlugInCommand));
    }
}

}  // namespace vivix
