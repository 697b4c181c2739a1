/*
 * Runs a saver process inside a preview area and ends it again. The handle in cs.quickPreview is
 * the shared state: a pid above 0 means a preview was started and not yet stopped. startPreview
 * fills it without checking for an earlier process, so callers run stopPreview first.
 */
#include "config/quick_preview.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "config/config_state.h"
#include "config/page_controls.h"
#include "platform/window/saver_child_window.h"
#include "store/saver_settings.h"
#include "store/settings_key.h"

namespace vivix {

namespace {

constexpr uint32_t kPreviewCloseWaitMs = 1000;
constexpr uint32_t kPreviewIdleWaitMs = 1000;
constexpr unsigned long kPreviewSettleMs = 300;

}  // namespace

void startPreviewTimer(ConfigState& cs, QTimer& timer) {
    if (cs.store.settings.quickPreview != 0)
        timer.start(kQuickPreviewDelayMs);
}

void stopPreview(ConfigState& cs, QWidget& area) {
    if (cs.quickPreview.pid <= 0)
        return;
    closeSaverChild(uint64_t(area.winId()));
    if (!waitProcess(cs.quickPreview, kPreviewCloseWaitMs)) {
        configBeep(cs);
        terminateProcess(cs.quickPreview, kPreviewCloseWaitMs);
    }
    // Cleared whether the process ended by itself or was terminated, so that a second stop returns
    // at the pid test.
    cs.quickPreview = ProcessHandle{};
}

void startPreview(ConfigState& cs, QWidget& area, const std::string& name) {
    writeSaverSettings(cs.store);
    std::string kept;
    if (!name.empty()) {
        kept = readActiveName(cs);
        writeSettingsString(cs.store, "Active", name);
    }
    if (!cs.saverExecutable.empty())
        startProgram(cs.saverExecutable, {"/P" + std::to_string(uint64_t(area.winId()))},
                     cs.quickPreview);
    if (!name.empty()) {
        // The old name goes back only after the wait for idle and a further 300 ms; restored
        // sooner, it could be what the new saver reads. The dialog thread is blocked meanwhile.
        if (cs.quickPreview.pid > 0)
            waitForIdle(cs.quickPreview, kPreviewIdleWaitMs, [] { return false; });
        QThread::msleep(kPreviewSettleMs);
        writeSettingsString(cs.store, "Active", kept);
    }
}

QWidget* makePreviewArea(QWidget* parent, int id) {
    QWidget* area = makeControl<QWidget>(parent, id);
    area->setAttribute(Qt::WA_NativeWindow);
    area->setAutoFillBackground(true);
    QPalette black = area->palette();
    black.setColor(QPalette::Window, Qt::black);
    area->setPalette(black);
    return area;
}

}  // namespace vivix
