// The quick preview: a saver started into a preview area's native window ("%s /P%lu") and
// stopped again by closing its window.
#pragma once

#include <string>

class QTimer;
class QWidget;

namespace vivix {

struct ConfigState;

// Time from the last change until a quick preview starts.
inline constexpr int kQuickPreviewDelayMs = 250;

// Starts the one-shot timer (250 ms) when quickPreview is on. Dialog thread.
void startPreviewTimer(ConfigState& cs, QTimer& timer);

// Closes the saver child in `area`, waits up to 1000 ms for the preview process and, when it
// still runs, beeps and terminates it. Nothing when no preview runs. Dialog thread.
void stopPreview(ConfigState& cs, QWidget& area);

// Writes the saver settings and starts the preview saver inside `area`. With a display name,
// "Active" is that name until the saver has started, then written back. Dialog thread.
void startPreview(ConfigState& cs, QWidget& area, const std::string& name = {});

// A black area with a native window of its own, for a saver child to draw into.
QWidget* makePreviewArea(QWidget* parent, int id);

}  // namespace vivix
