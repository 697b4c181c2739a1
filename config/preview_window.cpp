/*
 * Runs a saver process inside a top-level window and keeps it in step with the window's size and
 * the edited display. A size change closes the child and starts restartTimer, whose timeout
 * launches a new process with the window's native id. Display changes go through refreshTimer,
 * which saves the display under the preview name and sets previewRequest in the shared block.
 * ConfigState::previewWindow points to the one open window, and the functions that take a
 * ConfigState find it there. Closing stores the placement, stops both timers and waits for the
 * remaining children before the window is deleted.
 */
#include "config/preview_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QThread>
#include <QWindow>
#include <cstring>
#include <thread>

#include "config/config_state.h"
#include "platform/window/saver_child_window.h"
#include "store/saved_displays.h"
#include "store/settings_key.h"

namespace vivix {

namespace {

constexpr uint32_t kChildEndWaitMs = 1000;

// "PreviewPos": the 44-byte window placement record (length, flags, show state, minimised and
// maximised positions, normal rectangle), little-endian 32-bit fields.
constexpr uint32_t kPlacementSize = 44;
constexpr int32_t kShowNormal = 1;
constexpr int32_t kShowMaximized = 3;

struct Placement {
    int32_t showCmd = kShowNormal;
    QRect normal;
};

// The index counts 32-bit fields, not bytes: field 7, the left edge, starts at byte 28. Copying
// with memcpy avoids an unaligned access through a cast pointer.
void putField(uint8_t* bytes, int index, int32_t value) {
    std::memcpy(bytes + 4 * index, &value, 4);
}
int32_t getField(const uint8_t* bytes, int index) {
    int32_t value = 0;
    std::memcpy(&value, bytes + 4 * index, 4);
    return value;
}

void storePlacement(ConfigState& cs, const PreviewWindow& w) {
    if (cs.store.registry == nullptr)
        return;
    uint8_t bytes[kPlacementSize] = {};
    // The normal rectangle is the client area here (see docs/DEVIATIONS.md, "Preview window
    // placement").
    const QRect r = w.isMaximized() ? w.normalGeometry() : w.geometry();
    // Eleven fields of 4 bytes fill the 44-byte record. Right and bottom are one past the last
    // pixel, unlike QRect::right() and bottom(): a window at 10, 20 of 300 x 200 is stored as 10,
    // 20, 310, 220.
    const int32_t fields[11] = {int32_t(kPlacementSize),
                                0,
                                w.maximized ? kShowMaximized : kShowNormal,
                                -1,
                                -1,
                                -1,
                                -1,
                                r.left(),
                                r.top(),
                                r.left() + r.width(),
                                r.top() + r.height()};
    for (int i = 0; i < 11; ++i)
        putField(bytes, i, fields[i]);
    writeSettingsValue(cs.store, "PreviewPos", kRegBinary, bytes, kPlacementSize);
}

// Returns false and leaves `out` untouched when there is no registry, the value cannot be read, or
// a side is not within 1 to 65535. openPreviewWindow then keeps its default geometry.
bool readPlacement(ConfigState& cs, Placement& out) {
    uint8_t bytes[kPlacementSize];
    if (cs.store.registry == nullptr ||
        !readSettingsValue(cs.store, "PreviewPos", kRegBinary, bytes, kPlacementSize))
        return false;
    const int32_t left = getField(bytes, 7), top = getField(bytes, 8);
    // Widened before the subtraction: right 2000000000 and left -2000000000 differ by 4000000000,
    // which does not fit in int32_t. In 64 bits the difference stays correct and the range check
    // below rejects it.
    const int64_t width = int64_t(getField(bytes, 9)) - left;
    const int64_t height = int64_t(getField(bytes, 10)) - top;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return false;
    out.showCmd = getField(bytes, 2);
    out.normal = QRect(left, top, int(width), int(height));
    return true;
}

uint64_t windowId(const PreviewWindow& w) {
    return uint64_t(w.winId());
}

void closeChildSaver(PreviewWindow& w) {
    closeSaverChild(windowId(w));
}

// Children seen to have ended are forgotten; they were reaped on the way.
void forgetEndedChildren(PreviewWindow& w) {
    std::erase_if(w.children, [](ProcessHandle& p) { return !isProcessAlive(p); });
}

void startChildSaver(PreviewWindow& w) {
    w.restartTimer.stop();
    forgetEndedChildren(w);
    // Set before the launch, so that the request is already in the block when the new process
    // begins.
    if (w.cs.block != nullptr)
        w.cs.block->previewRequest = 1;
    if (w.cs.saverExecutable.empty())
        return;
    ProcessHandle child;
    // The switch and the decimal window id form a single argument, such as "/P4194310". The handle
    // is kept so that closePreviewWindow can wait for this process.
    if (startProgram(w.cs.saverExecutable, {"/P" + std::to_string(windowId(w))}, child)) {
        w.children.push_back(child);
        ++w.childStarts;
    }
    // The child selects no input, so pointer and keys stay with this window.
}

void refreshPreview(PreviewWindow& w) {
    w.refreshTimer.stop();
    // The save comes before the request, so that the stored display is already the new one when
    // previewRequest is seen.
    if (w.cs.store.registry != nullptr)
        saveDisplayKeepingActive(w.cs.store, kPreviewDisplayName);
    if (w.cs.block != nullptr)
        w.cs.block->previewRequest = 1;
    QThread::msleep(kPreviewRefreshMs);
}

void setTopmost(PreviewWindow& w, bool on) {
    w.topmost = on;
    // On the native window, so that the window (and the child inside it) is not re-created.
    if (QWindow* native = w.windowHandle())
        native->setFlag(Qt::WindowStaysOnTopHint, on);
}

}  // namespace

PreviewWindow::PreviewWindow(ConfigState& state) : QWidget(nullptr, Qt::Window), cs(state) {
    setObjectName(QStringLiteral("InteractivePreviewClass"));
    setWindowTitle(QStringLiteral("Preview Window"));
    setAttribute(Qt::WA_NativeWindow);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::StrongFocus);
    setWindowIcon(QApplication::windowIcon());
    // Calling start() on a running QTimer begins its interval anew, and a single-shot timer fires
    // once. Dragging the window's edge gives many resize events but one new child, 200 ms after
    // the last of them.
    restartTimer.setSingleShot(true);
    refreshTimer.setSingleShot(true);
    connect(&restartTimer, &QTimer::timeout, this, [this] { startChildSaver(*this); });
    connect(&refreshTimer, &QTimer::timeout, this, [this] { refreshPreview(*this); });
}

// Qt also sends a resize event when the window is first shown. That is what starts the first
// child, since openPreviewWindow launches none itself.
void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    closeChildSaver(*this);
    restartTimer.start(kPreviewRestartMs);
}

void PreviewWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The whole surface works as the caption: the window manager moves it, or, without one,
    // the window follows the pointer itself.
    QWindow* native = windowHandle();
    if (native == nullptr || !native->startSystemMove()) {
        dragging = true;
        // Measured from the frame's corner because move() places the frame. A press at 130, 90
        // with the frame at 100, 50 gives the offset 30, 40; a pointer at 200, 200 then moves the
        // frame to 170, 160.
        dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
}

void PreviewWindow::mouseMoveEvent(QMouseEvent* event) {
    if (dragging)
        move(event->globalPosition().toPoint() - dragOffset);
}

void PreviewWindow::mouseReleaseEvent(QMouseEvent* event) {
    dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void PreviewWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    auto add = [&menu](int command, const char* text) {
        QAction* a = menu.addAction(QString::fromLatin1(text));
        a->setObjectName(QString::number(command));
        a->setData(command);
        return a;
    };
    add(kPreviewMaximize, "Maximize");
    add(kPreviewRestore, "Restore");
    menu.addSeparator();
    QAction* onTop = add(kPreviewAlwaysOnTop, "Always on Top");
    onTop->setCheckable(true);
    onTop->setChecked(topmost);
    add(kPreviewFrameRate, "Frame Rate");
    menu.addSeparator();
    add(kPreviewClose, "Close");
    // exec returns null when the menu is dismissed without a choice, and then no command runs.
    if (QAction* chosen = menu.exec(event->globalPos()))
        runPreviewCommand(*this, chosen->data().toInt());
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    // Esc belongs to the window itself (see docs/DEVIATIONS.md, "Esc in the preview window").
    if (event->key() == Qt::Key_Escape)
        return;
    sendKeyToSaverChild(windowId(*this), event->nativeVirtualKey(), true);
}

void PreviewWindow::keyReleaseEvent(QKeyEvent* event) {
    // Esc acts on release, and only to leave the maximized state. Neither its press nor its
    // release is passed on to the child from these handlers; the menu's Frame Rate command sends
    // the child an Esc press instead.
    if (event->key() == Qt::Key_Escape) {
        if (maximized)
            runPreviewCommand(*this, kPreviewRestore);
        return;
    }
    sendKeyToSaverChild(windowId(*this), event->nativeVirtualKey(), false);
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    event->ignore();  // closePreviewWindow takes the window down
    closePreviewWindow(cs);
}

PreviewWindow* openPreviewWindow(ConfigState& cs) {
    // A window that is already open is returned as it is, with no new save and no new request.
    if (cs.previewWindow != nullptr)
        return cs.previewWindow;
    // Saved before the window exists, so that the first child, started by the resize on showing,
    // finds the current display stored.
    if (cs.store.registry != nullptr)
        saveDisplayKeepingActive(cs.store, kPreviewDisplayName);
    if (cs.block != nullptr)
        cs.block->previewRequest = 1;
    auto* w = new PreviewWindow(cs);
    cs.previewWindow = w;
    w->setGeometry(0, 0, 300, 300);
    Placement placement;
    if (readPlacement(cs, placement)) {
        w->setGeometry(placement.normal);
        w->maximized = placement.showCmd == kShowMaximized;
        w->topmost = false;
    }
    // The normal rectangle has been set by now, so a window that opens maximized has a size to go
    // back to on Restore.
    if (w->maximized)
        w->showMaximized();
    else
        w->show();
    return w;
}

void closePreviewWindow(ConfigState& cs) {
    PreviewWindow* w = cs.previewWindow;
    if (w == nullptr)
        return;
    // From here on requestPreviewRefresh, restartPreviewChild and a second closePreviewWindow find
    // no window and do nothing.
    cs.previewWindow = nullptr;
    storePlacement(cs, *w);
    // The window lives on until its deferred deletion. A timer left running could fire in that
    // time and start a child that the loop below has not waited for.
    w->restartTimer.stop();
    w->refreshTimer.stop();
    closeChildSaver(*w);
    std::this_thread::yield();
    // The children were asked to close; one that does not is ended, so none outlives us.
    for (ProcessHandle& child : w->children)
        if (!waitProcess(child, kChildEndWaitMs))
            terminateProcess(child, kChildEndWaitMs);
    w->hide();
    // Deletion is deferred because this can run inside the window's own closeEvent, or from
    // contextMenuEvent while the menu, a child of the window, is still on the stack. Deleting at
    // once would destroy objects that are still in use.
    w->deleteLater();
}

void requestPreviewRefresh(ConfigState& cs) {
    if (cs.previewWindow != nullptr)
        cs.previewWindow->refreshTimer.start(kPreviewRefreshMs);
}

void restartPreviewChild(ConfigState& cs) {
    if (cs.previewWindow == nullptr)
        return;
    closeChildSaver(*cs.previewWindow);
    cs.previewWindow->restartTimer.start(kPreviewRestartMs);
}

void runPreviewCommand(PreviewWindow& w, int command) {
    switch (command) {
        case kPreviewMaximize:
            w.showMaximized();
            // Kept by hand because the stored show state and the Esc release both go by this flag.
            // storePlacement asks Qt's own window state just to choose which rectangle to store.
            w.maximized = true;
            break;
        case kPreviewRestore:
            w.showNormal();
            w.maximized = false;
            break;
        case kPreviewClose:
            closePreviewWindow(w.cs);
            break;
        case kPreviewAlwaysOnTop:
            setTopmost(w, !w.topmost);
            break;
        case kPreviewFrameRate:
            sendKeyToSaverChild(windowId(w), kKeysymEscape, true);
            break;
        default:
            break;
    }
}

}  // namespace vivix
