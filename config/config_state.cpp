/*
 * Holds together the state that the configuration pages share: it wires the store's callbacks to
 * dialogs and lists, keeps the chooser's and the editor's display lists in step, and carries out a
 * change of display. A choice goes through displayChoiceStands, which may ask about unsaved
 * changes, and then activateDisplay, which loads, records and selects it. Either list may be
 * absent, and list changes are made with signals blocked so that they do not count as choices by
 * the user. Optional hooks can stand in for message boxes, the Ctrl key query and the beep.
 */
#include "config/config_state.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QSignalBlocker>

#include "config/preview_window.h"
#include "modules/builtin_kinds.h"
#include "sequencing/sequencing_kinds.h"
#include "store/plugin_folder.h"
#include "store/saved_displays.h"
#include "store/saver_settings.h"
#include "store/settings_key.h"

// The pages and the icon compiled into this static library are registered by hand: nothing
// else refers to them, so the linker would leave them out.
static void initConfigResources() {
    // The macro declares a function of the global namespace, so it cannot be used inside vivix;
    // that is why this helper stands outside.
    Q_INIT_RESOURCE(config);
}

namespace vivix {

namespace {

// Valid only for the pointer initConfigState puts in displayDialogs.context, which is the
// ConfigState itself.
ConfigState& stateOf(void* context) {
    return *static_cast<ConfigState*>(context);
}

bool storeAsksYesNo(void* context, const std::string& text, const std::string& caption) {
    return askYesNo(stateOf(context), nullptr, QString::fromStdString(text),
                    QString::fromStdString(caption), QMessageBox::Question);
}

bool storeListHas(void* context, const std::string& name) {
    return displayListsHold(stateOf(context), name);
}

void storeAddsName(void* context, const std::string& name) {
    addToDisplayLists(stateOf(context), name);
}

void storeRefreshes(void* context) {
    refreshDisplayLists(stateOf(context));
}

// Qt keeps override cursors on a stack, so each call with true needs one with false, or the wait
// cursor stays. The context is unused because the cursor belongs to the whole application.
void storeWaitCursor(void*, bool on) {
    if (on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

// The position at which `text` keeps a list of `count` items sorted without case.
template <class ItemText>
int sortedPosition(int count, const QString& text, ItemText itemText) {
    // Stops at the first item that is not less than the text. With "Alpha" and "Gamma" in the
    // list, "beta" passes "Alpha", stops at "Gamma" and gives 1; an empty list gives 0, and a text
    // after all items gives count.
    int i = 0;
    while (i < count && itemText(i).compare(text, Qt::CaseInsensitive) < 0)
        ++i;
    return i;
}

// The configuration program's plug-in binding: a library without a required entry point is
// named to the user.
bool configBindsPlugIn(Store& store, ModuleInstance& instance) {
    const PlugInBinding binding = bindPlugInInFolder(store, instance);
    // The message only informs; whether the module counts as bound is still decided by
    // binding.bound.
    if (binding.missingExport != nullptr) {
        auto& cs = *static_cast<ConfigState*>(store.hooks.pluginContext);
        const QString text = QStringLiteral(
                                 "This plug-in module does not export a required entry point.\n\n"
                                 "Please inform the developer of this plug-in module that the'%1' "
                                 "entry point has not been properly exported.")
                                 .arg(QString::fromLatin1(binding.missingExport));
        showError(cs, nullptr, text, QStringLiteral("Invalid Plug-In Module"));
    }
    return binding.bound;
}

}  // namespace

// Expects cs.registry and cs.haveRegistry to be set already. It stores addresses of cs and its
// members in the framework, the store and the callbacks, so cs must stay at the same address from
// here on.
void initConfigState(ConfigState& cs) {
    initConfigResources();
    initRealClock(cs.clock);
    cs.fw.clock = &cs.clock;
    registerBuiltinKinds(cs.fw);
    registerSequencingKinds(cs.fw, &cs.store);
    cs.store.registry = cs.haveRegistry ? &cs.registry : nullptr;
    cs.store.framework = &cs.fw;
    cs.store.hooks.loadPluginLibrary = configBindsPlugIn;
    cs.store.hooks.pluginContext = &cs;
    cs.displayDialogs.context = &cs;
    cs.displayDialogs.askYesNo = storeAsksYesNo;
    cs.displayDialogs.isInDisplayList = storeListHas;
    cs.displayDialogs.addToDisplayLists = storeAddsName;
    cs.displayDialogs.refreshDisplayLists = storeRefreshes;
    cs.displayDialogs.setWaitCursor = storeWaitCursor;
    installDisplayFileDialogs(cs);
}

bool askYesNo(ConfigState& cs, QWidget* parent, const QString& text, const QString& caption,
              QMessageBox::Icon icon) {
    if (cs.hooks.askYesNo != nullptr)
        return cs.hooks.askYesNo(cs.hooks.context, parent, text, caption, icon);
    QMessageBox box(icon, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Anything but Yes counts as no, including closing the box.
    return box.exec() == QMessageBox::Yes;
}

void showError(ConfigState& cs, QWidget* parent, const QString& text, const QString& caption) {
    if (cs.hooks.showMessage != nullptr) {
        cs.hooks.showMessage(cs.hooks.context, text, caption, QMessageBox::Critical);
        return;
    }
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

// Gives an empty string without a registry, which callers treat as no active display.
std::string readActiveName(ConfigState& cs) {
    std::string active;
    if (cs.store.registry != nullptr)
        readSettingsString(cs.store, "Active", active);
    return active;
}

// MatchFixedString ignores case, so "Waves" and "waves" are the same display here. A list whose
// page does not exist counts as not holding the name.
bool displayListsHold(ConfigState& cs, const std::string& name) {
    const QString text = QString::fromStdString(name);
    return (cs.chooserList && !cs.chooserList->findItems(text, Qt::MatchFixedString).isEmpty()) ||
           (cs.editorList && cs.editorList->findText(text, Qt::MatchFixedString) >= 0);
}

void addToDisplayLists(ConfigState& cs, const std::string& name) {
    const QString text = QString::fromStdString(name);
    if (QListWidget* list = cs.chooserList.data();
        list && list->findItems(text, Qt::MatchFixedString).isEmpty()) {
        // Inserting into an empty list can change the current item, which would otherwise be taken
        // for a choice by the user.
        const QSignalBlocker quiet(list);
        list->insertItem(
            sortedPosition(list->count(), text, [list](int i) { return list->item(i)->text(); }),
            text);
    }
    if (QComboBox* list = cs.editorList.data();
        list && list->findText(text, Qt::MatchFixedString) < 0) {
        const QSignalBlocker quiet(list);
        list->insertItem(
            sortedPosition(list->count(), text, [list](int i) { return list->itemText(i); }), text);
    }
}

void removeFromDisplayLists(ConfigState& cs, const std::string& name) {
    const QString text = QString::fromStdString(name);
    if (QListWidget* list = cs.chooserList.data()) {
        const QSignalBlocker quiet(list);
        // findItems returns its own list of pointers, so the items can be deleted while looping;
        // deleting an item also takes it out of the widget.
        for (QListWidgetItem* item : list->findItems(text, Qt::MatchFixedString))
            delete item;
    }
    if (QComboBox* list = cs.editorList.data()) {
        const QSignalBlocker quiet(list);
        // Searched again after each removal, because the indexes behind the removed entry move
        // down by one.
        for (int i = list->findText(text, Qt::MatchFixedString); i >= 0;
             i = list->findText(text, Qt::MatchFixedString))
            list->removeItem(i);
    }
}

// A name that is missing clears the selection: the list gets a null current item and the combo box
// index -1, which is what findText returns.
void selectInDisplayLists(ConfigState& cs, const std::string& name) {
    const QString text = QString::fromStdString(name);
    if (QListWidget* list = cs.chooserList.data()) {
        const QSignalBlocker quiet(list);
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchFixedString);
        list->setCurrentItem(found.isEmpty() ? nullptr : found.front());
    }
    if (QComboBox* list = cs.editorList.data()) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(list->findText(text, Qt::MatchFixedString));
    }
}

void refreshDisplayLists(ConfigState& cs) {
    const std::vector<std::string> names =
        cs.store.registry != nullptr ? listDisplayNames(cs.store) : std::vector<std::string>{};
    // Clearing drops the selection along with the items, so the active display is selected again
    // once both lists are filled.
    if (QListWidget* list = cs.chooserList.data()) {
        const QSignalBlocker quiet(list);
        list->clear();
        for (const std::string& name : names)
            list->addItem(QString::fromStdString(name));
    }
    if (QComboBox* list = cs.editorList.data()) {
        const QSignalBlocker quiet(list);
        list->clear();
        for (const std::string& name : names)
            list->addItem(QString::fromStdString(name));
    }
    selectInDisplayLists(cs, readActiveName(cs));
}

void markDisplayModified(ConfigState& cs, bool modified) {
    cs.displayModified = modified;
    if (cs.saveButton)
        cs.saveButton->setEnabled(modified);
    // Only a change asks for a new preview here; clearing the flag does not, so activateDisplay
    // makes its own request.
    if (modified && cs.previewWindow != nullptr)
        requestPreviewRefresh(cs);
}

bool displayChoiceStands(ConfigState& cs, QWidget* page, const std::string& name) {
    // Tested before the question, so picking the active display again never asks about unsaved
    // changes.
    if (name.empty() || name == readActiveName(cs))
        return false;
    if (!askDiscardChanges(cs, page)) {
        // The widget already shows the refused name, so both lists are set back to the display
        // that is still active.
        selectInDisplayLists(cs, readActiveName(cs));
        return false;
    }
    return true;
}

// Returns whether the display could be loaded. The name becomes active even when it could not, and
// setRandomPlay relies on that when it then creates the missing display.
bool activateDisplay(ConfigState& cs, const std::string& name) {
    // Runs before loadDisplay, while the old display is still in place.
    if (cs.beforeDisplayReplaced)
        cs.beforeDisplayReplaced();
    const bool loaded = loadDisplay(cs.store, name) != 0;
    writeSettingsString(cs.store, "Active", name);
    selectInDisplayLists(cs, name);
    markDisplayModified(cs, false);
    if (cs.previewWindow != nullptr)
        requestPreviewRefresh(cs);
    return loaded;
}

bool ctrlKeyHeld(ConfigState& cs) {
    if (cs.hooks.ctrlHeld != nullptr)
        return cs.hooks.ctrlHeld(cs.hooks.context);
    // Asks for the state of the keys at this moment; keyboardModifiers would give the state as of
    // the last event received.
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

void configBeep(ConfigState& cs) {
    if (cs.hooks.beep != nullptr)
        cs.hooks.beep(cs.hooks.context);
    else
        QApplication::beep();
}

void startTestRun(ConfigState& cs) {
    // Edits such as a moved slider may exist only in memory so far, so they are written before the
    // run begins.
    writeSaverSettings(cs.store);
    beginTestRun(cs.store);
}

// True means the caller may go on. The modified flag is left alone even after a yes;
// activateDisplay clears it once the other display has been loaded.
bool askDiscardChanges(ConfigState& cs, QWidget* page) {
    if (!cs.displayModified)
        return true;
    return askYesNo(cs, page,
                    QStringLiteral("Proceeding will cause the changes you've made to the current "
                                   "display to be lost.\n\nAre you sure want to discard your "
                                   "changes?"),
                    QStringLiteral("Discard changes?"), QMessageBox::Warning);
}

}  // namespace vivix
