// The previews with the real saver under an X server: the quick preview draws inside the preview
// area; the interactive preview restarts its child once after a burst of resizes, shows the
// child's frame-rate box on "Frame Rate" and reopens where it was.
#include <QCheckBox>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <memory>

#include "../config_fixture.h"
#include "config/page_controls.h"
#include "config/preview_window.h"
#include "config/property_sheet.h"
#include "platform/window/saver_child_window.h"
#include "store/settings_key.h"

namespace vivix::test {
namespace {

QImage grab(QWidget& w) {
    return QGuiApplication::primaryScreen()->grabWindow(w.winId()).toImage();
}

// The share of pixels in `area` of the image with exactly this colour.
double shareOf(const QImage& image, const QRect& area, QRgb colour) {
    int hits = 0, all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++all)
            hits += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return all ? double(hits) / all : 0.0;
}

struct PreviewX11 : ::testing::Test {
    std::unique_ptr<ConfigEnv> env;
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display ($DISPLAY is unset)";
        // The sheet's own block: the requests it raises reach no other test's saver (these
        // tests look at what the children draw, not at the display they switch to).
        env = std::make_unique<ConfigEnv>();
        ASSERT_TRUE(env->started);
        env->cs.saverExecutable = std::string(VIVIX_BINARY_DIR) + "/vivix";
    }
    ConfigState& cs() { return env->cs; }
};

TEST_F(PreviewX11, QuickPreviewDrawsInsideThePreviewArea) {
    cs().store.settings.quickPreview = 1;
    // A display of one light kind: the child must end within the sheet's 1000 ms after it is
    // closed, and a heavy drawing call of a Random pick can outlast that on a loaded machine.
    ASSERT_TRUE(writeSettingsString(cs().store, "Active", "[D] Vortex"));
    std::unique_ptr<PropertySheet> sheet(makePropertySheet(cs()));
    sheet->show();
    QWidget* chooser = sheet->findChild<QWidget*>(QStringLiteral("DLGMAIN"));
    QWidget* area = pageControl<QWidget>(chooser, 1329);
    ASSERT_NE(area, nullptr);
    const uint64_t areaId = uint64_t(area->winId());
    ASSERT_TRUE(waitFor([&] { return hasSaverChild(areaId); }, 20000)) << "no saver child";
    const QRect all(0, 0, area->width(), area->height());
    ASSERT_TRUE(waitFor([&] { return shareOf(grab(*area), all, qRgb(0, 0, 0)) < 0.95; }, 20000))
        << "the area stays black";
    const QImage first = grab(*area);
    EXPECT_TRUE(waitFor([&] { return grab(*area) != first; }, 15000)) << "the picture stands still";

    pageControl<QCheckBox>(chooser, 1323)->click();
    EXPECT_EQ(cs().quickPreview.pid, -1);
    EXPECT_EQ(env->beeps, 0) << "the preview closed by itself within 1000 ms";
    EXPECT_FALSE(hasSaverChild(areaId));
}

TEST_F(PreviewX11, InteractivePreviewRestartsOnceAfterABurstAndShowsTheFrameRate) {
    PreviewWindow* w = openPreviewWindow(cs());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Preview Window");
    ASSERT_TRUE(
        waitFor([&] { return w->childStarts == 1 && hasSaverChild(uint64_t(w->winId())); }, 20000));
    for (int i = 1; i <= 6; ++i) {
        w->resize(300 + 20 * i, 300 + 10 * i);
        QTest::qWait(10);
    }
    QTest::qWait(600);
    EXPECT_EQ(w->childStarts, 2u) << "one new child after the last size change";
    ASSERT_TRUE(waitFor([&] { return hasSaverChild(uint64_t(w->winId())); }, 20000));

    // The frame-rate box: light grey (192, 192, 192) in the top right corner.
    const auto corner = [&] { return QRect(w->width() - 50, 2, 40, 14); };
    const QRgb boxGrey = qRgb(192, 192, 192);
    QTest::qWait(1500);
    EXPECT_LT(shareOf(grab(*w), corner(), boxGrey), 0.3);
    runPreviewCommand(*w, kPreviewFrameRate);
    EXPECT_TRUE(waitFor([&] { return shareOf(grab(*w), corner(), boxGrey) > 0.5; }, 15000))
        << "no frame-rate box";

    // Closed and opened again, the window has its size and place back.
    w->setGeometry(40, 30, 280, 220);
    QTest::qWait(100);
    const QRect placed = w->geometry();
    closePreviewWindow(cs());
    EXPECT_EQ(cs().previewWindow, nullptr);
    QTest::qWait(50);
    w = openPreviewWindow(cs());
    EXPECT_EQ(w->geometry(), placed);
    closePreviewWindow(cs());
}

}  // namespace
}  // namespace vivix::test
