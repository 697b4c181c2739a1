// The configuration program's process-wide record: the settings store and the framework it
// edits, the shared sound block, the sheet's shared state (display lists, modified flag, quick
// preview, interactive preview window) and the hooks tests answer instead of the user.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "config/file_dialogs.h"
#include "framework/framework.h"
#include "framework/sound_sync.h"
#include "palette/custom_palette_editor.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "store/display_transfer.h"
#include "store/store.h"
#include "store/video_modes.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

namespace vivix {

struct PreviewWindow;  // config/preview_window.h

// Where the program meets the user: every question and sound goes through here, so tests answer
// them without a message box. Null entries use the ordinary Qt dialogs.
struct ConfigHooks {
    void* context = nullptr;
    // A Yes/No question; true on Yes.
    bool (*askYesNo)(void* context, QWidget* parent, const QString& text, const QString& caption,
                     QMessageBox::Icon icon) = nullptr;
    // The screen's bits per pixel. Null: 8, the saver's own palette surface.
    int32_t (*screenBits)(void* context) = nullptr;
    // The short beep (a preview that had to be terminated, a palette file that did not load).
    void (*beep)(void* context) = nullptr;
    // Whether a Ctrl key is held. Null: the keyboard's state.
    bool (*ctrlHeld)(void* context) = nullptr;
    // The file dialogs: the chosen paths, empty when cancelled. Null: Qt's file dialogs.
    QStringList (*chooseOpenFiles)(void* context, const FileDialogRequest& request) = nullptr;
    QString (*chooseSaveFile)(void* context, const FileDialogRequest& request) = nullptr;
    // A message box with an OK button and no owner. Null: Qt's message box.
    void (*showMessage)(void* context, const QString& text, const QString& caption,
                        QMessageBox::Icon icon) = nullptr;
};

struct ConfigState {
    Registry registry;
    bool haveRegistry = false;
    Clock clock;
    Framework fw;
    Store store;

    // The shared sound block, under these names (tests keep theirs apart).
    std::string mappingName = kSoundSyncMappingName;
    std::string eventName = kSoundSyncEventName;
    SoundSync sync;
    SoundSyncBlock* block = nullptr;

    // The program started for the quick preview and the interactive preview; empty starts
    // nothing (runConfiguration sets the running executable).
    std::string saverExecutable;

    ConfigHooks hooks;
    // The store's side of the dialogs (display lists, questions) for imports and test runs.
    DisplayDialogs displayDialogs;

    // The sheet's shared state. The two display lists hold the same names (the chooser's list
    // and the editor's drop-down list, while there are pages for them); the modified flag drives
    // the editor's "&Save" button when there is one.
    QPointer<QListWidget> chooserList;
    QPointer<QComboBox> editorList;
    bool displayModified = false;
    QPointer<QPushButton> saveButton;
    // Called before a page replaces the running display (the editor closes its child page,
    // which may point into the instances about to be freed).
    std::function<void()> beforeDisplayReplaced;

    // The channel the standard palette page edits: 0 red, 1 green, 2 blue, 3 all.
    int32_t paletteChannel = 0;
    // The custom palette editor's state; it outlives its page.
    CustomPaletteEditor customPaletteEditor;

    // The quick preview's process, and the interactive preview and help windows while open.
    ProcessHandle quickPreview;
    PreviewWindow* previewWindow = nullptr;
    QPointer<QWidget> helpWindow;
    // Set once this run has brought the installed help pages up to date.
    bool helpPagesChecked = false;
    // The folder the image-open dialog was last left in.
    QString imageFolder;
    // The displays and modes the "Video Mode" page lists, and whether modes can be switched at
    // all (false with the reason). Empty: the X server's, through SDL.
    VideoModeSource videoModes;
    std::function<bool(std::string& why)> videoSwitchable;

    ConfigState() = default;
    ConfigState(const ConfigState&) = delete;
    ConfigState& operator=(const ConfigState&) = delete;
};

// Readies the record: clock, framework with the built-in and sequencing kinds, the store wired
// to both, the display dialogs. The registry is opened by the caller. Dialog thread.
void initConfigState(ConfigState& cs);

// The same question as the hooks or a message box ask it. Dialog thread.
bool askYesNo(ConfigState& cs, QWidget* parent, const QString& text, const QString& caption,
              QMessageBox::Icon icon);

// A failure told to the user: the hooks' message, or a message box with an error icon. Dialog
// thread.
void showError(ConfigState& cs, QWidget* parent, const QString& text, const QString& caption);

// The saver's "Active" value ("" when missing).
std::string readActiveName(ConfigState& cs);

// Whether a display list holds `name` (compared without case).
bool displayListsHold(ConfigState& cs, const std::string& name);
// Adds `name` to both display lists where it is missing, keeping them sorted without case.
void addToDisplayLists(ConfigState& cs, const std::string& name);
// Removes `name` from both display lists.
void removeFromDisplayLists(ConfigState& cs, const std::string& name);
// Selects `name` in every display list.
void selectInDisplayLists(ConfigState& cs, const std::string& name);
// Refills every display list from the saved displays and selects "Active".
void refreshDisplayLists(ConfigState& cs);

// markDisplayModified: stores the flag, enables "&Save" by it and, when the flag is set while
// the interactive preview window is open, asks that window for a refresh. Dialog thread.
void markDisplayModified(ConfigState& cs, bool modified);

// Whether a display chosen in a list is to be loaded: not when it is none or the active one; not
// when the edited display has unsaved changes and "Discard changes?" is answered No (the lists
// then show the active display again). Dialog thread.
bool displayChoiceStands(ConfigState& cs, QWidget* page, const std::string& name);

// Loads the saved display `name` into the edited display and makes it active, as choosing it
// does: "Active", both lists' selection, the modified flag cleared, and a refresh of the
// interactive preview when it is open. The editor's child page is closed first. False when the
// display did not load. Dialog thread.
bool activateDisplay(ConfigState& cs, const std::string& name);

// Whether a Ctrl key is held (the hook, or the keyboard).
bool ctrlKeyHeld(ConfigState& cs);

// The short beep (the hook, or the desktop's).
void configBeep(ConfigState& cs);

// A test run of the edited display: the saver settings written, then beginTestRun.
void startTestRun(ConfigState& cs);

// askDiscardChanges: proceeds at once without changes; otherwise asks "Discard changes?".
bool askDiscardChanges(ConfigState& cs, QWidget* page);

}  // namespace vivix
