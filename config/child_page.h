// The child pages of the display editor ("Edit Displays"): one at a time on the right of the
// editor, chosen by its tree. Each builder makes the page inside `parent` and says what the
// editor tells it.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class QPoint;
class QWidget;

namespace vivix {

struct ConfigState;
struct ModuleInstance;

struct ChildPage {
    QWidget* widget = nullptr;  // object name: its template ("DLGPALETTE", ...)
    // The editor page became the sheet's current page again / was left. May stay empty.
    std::function<void()> activated;
    std::function<void()> deactivated;
    // The page is about to go: it stores what it still holds.
    std::function<void()> closing;
};

// The standard palette page "DLGPALETTE".
ChildPage makeStandardPalettePage(ConfigState& cs, QWidget* parent);
// The custom palette page "DLGCUSTOMPALETTE".
ChildPage makeCustomPalettePage(ConfigState& cs, QWidget* parent);
// The Sequencer's page "DLGSEQUENCER", editing the running display's sequence.
ChildPage makeSequencerPage(ConfigState& cs, QWidget* parent);
// An information page ("DLGROOTINFO", "DLGPALETTEINFO", "DLGMODULEINFO"): its text, "Menu..."
// and a right click open the editor's menu at a global point, "Full Screen Preview" a test run,
// "Help" the topic.
ChildPage makeInfoPage(ConfigState& cs, QWidget* parent, const char* templateName,
                       const QString& text, uint32_t helpTopic,
                       const std::function<void(const QPoint&)>& openMenu);
// The module settings page of an instance ("DLGMODULE", "DLGBITMAP"), or the Sequencer's page.
ChildPage makeModuleChildPage(ConfigState& cs, QWidget* parent, ModuleInstance& instance);

}  // namespace vivix
