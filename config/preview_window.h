// The interactive preview window: a freely sized top-level window in which a second copy of the
// program runs as a saver child, steered through the shared block ("Preview" display and
// previewRequest). Dragged by its whole surface; its pop-up menu maximises, restores, keeps it
// on top, shows the child's frame rate and closes it; keys pressed in it reach the child.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "platform/process.h"

namespace vivix {

struct ConfigState;

// The commands of the pop-up menu.
enum PreviewCommand : int {
    kPreviewMaximize = 104,
    kPreviewRestore = 105,
    kPreviewClose = 106,
    kPreviewAlwaysOnTop = 107,
    kPreviewFrameRate = 108,
};

// Time from the last size change until the child saver starts, and the refresh delay.
inline constexpr int kPreviewRestartMs = 200;
inline constexpr int kPreviewRefreshMs = 50;

// The window; Qt needs the subclass for its events, everything else is in the functions below.
struct PreviewWindow : QWidget {
    explicit PreviewWindow(ConfigState& cs);

    ConfigState& cs;
    QTimer restartTimer;  // 667: start the child saver
    QTimer refreshTimer;  // 666: save "Preview" again and ask the child to switch
    bool maximized = false;
    bool topmost = false;
    std::vector<ProcessHandle> children;  // started child savers not yet seen to end
    uint32_t childStarts = 0;             // child savers started so far
    bool dragging = false;                // moving by hand (no window manager to ask)
    QPoint dragOffset;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

// Saves the edited display as "Preview" (keeping "Active"), sets previewRequest, and opens the
// window ("Preview Window", 300 x 300 at 0, 0, or the placement stored in "PreviewPos").
// Dialog thread.
PreviewWindow* openPreviewWindow(ConfigState& cs);

// Stores the placement in "PreviewPos", closes the child saver and the window. Dialog thread.
void closePreviewWindow(ConfigState& cs);

// Restarts the 50 ms refresh timer; when it fires, "Preview" is saved again (keeping "Active"),
// previewRequest is set and the thread sleeps 50 ms. A burst of changes gives one refresh.
void requestPreviewRefresh(ConfigState& cs);

// Closes the child saver and starts a new one 200 ms later (as after a size change).
void restartPreviewChild(ConfigState& cs);

// Runs a pop-up menu command. Dialog thread.
void runPreviewCommand(PreviewWindow& window, int command);

}  // namespace vivix
