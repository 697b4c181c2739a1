// The "Video Mode" page over a fixed list of devices and modes: what it lists and shows, Set,
// Clear and Test, and the disabled page where modes cannot be switched.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <memory>

#include "config/page_controls.h"
#include "config/sheet_page.h"
#include "config_fixture.h"
#include "store/video_modes.h"

namespace vivix::test {
namespace {

// Runs the video page over callbacks that report two made-up devices and their modes, so no real
// display is queried or switched. build() installs the callbacks and then creates the page; stored
// modes and the switchable flag that a test wants shown at the start are set before it. The tests
// then press the page's controls and compare its labels with what the store holds for the device.
// A page built again is another child of the same parent, and the lookups go to the newest one.
struct VideoPageFixture : ::testing::Test, ConfigEnv {
    std::unique_ptr<QWidget> parent = std::make_unique<QWidget>();
    SheetPage page;
    bool switchable = true;

    void build() {
        cs.videoModes.devices = [] {
            return std::vector<VideoDevice>{{"\\\\.\\Display1", "Left"},
                                            {"\\\\.\\Display2", "Right"}};
        };
        // The second device has a single mode, so a refilled list can be told from the first one
        // by its length.
        cs.videoModes.modes = [](const std::string& d) {
            if (d == "\\\\.\\Display2")
                return std::vector<VideoMode>{{8, 1280, 1024, 60}};
            return std::vector<VideoMode>{{8, 1024, 768, 60}, {8, 800, 600, 75}, {8, 640, 480, 60}};
        };
        cs.videoModes.current = [](const std::string& d, VideoMode& out) {
            out =
                d == "\\\\.\\Display2" ? VideoMode{8, 1280, 1024, 60} : VideoMode{8, 1024, 768, 60};
            return true;
        };
        // The reason is filled in even when switching is possible; the flag is read through the
        // fixture at the time of the call.
        cs.videoSwitchable = [this](std::string& why) {
            why = "This X server offers only the mode it runs in.";
            return switchable;
        };
        // Reports a started test run without launching anything, which leaves just the storing and
        // restoring of the mode to observe.
        cs.store.hooks.startTestSaver = [](Store&) { return true; };
        page = makeVideoPage(cs, parent.get());
    }
    template <class T>
    T* control(int id) {
        return pageControl<T>(page.widget, id);
    }
    QString text(int id) { return control<QLabel>(id)->text(); }
    void select(int row) { control<QListWidget>(1043)->setCurrentRow(row); }
};

TEST_F(VideoPageFixture, ListsTheDevicesModesAndTheCurrentAndStoredMode) {
    // A refresh rate of 0 is shown as "(default refresh)" further down.
    writeStoredMode(cs.store, "\\\\.\\Display1", {8, 640, 480, 0});
    build();
    EXPECT_EQ(page.widget->objectName(), "DLGVIDEO");
    auto* devices = control<QComboBox>(1375);
    ASSERT_EQ(devices->count(), 2);
    EXPECT_EQ(devices->itemText(1), "Right");
    auto* modes = control<QListWidget>(1043);
    ASSERT_EQ(modes->count(), 3);
    // A depth of 8 bits is written as 2^8 = 256 colours, with the number padded on the left to
    // eight characters.
    EXPECT_EQ(modes->item(1)->text(), "     256 colors at 800x600 75Hz");
    EXPECT_EQ(text(1039), "     256 colors at 1024x768 60Hz");
    EXPECT_EQ(modes->currentRow(), 0);  // the current mode is selected
    EXPECT_EQ(text(1040), "     256 colors at 640x480 (default refresh)");
    // Another device refills the page for it.
    devices->setCurrentIndex(1);
    EXPECT_EQ(modes->count(), 1);
    // Modes are stored per device: the one written above belongs to the first device, so the
    // second shows "Default".
    EXPECT_EQ(text(1040), "Default");
}

TEST_F(VideoPageFixture, SetAndClearStoreAndDeleteTheDevicesMode) {
    build();
    select(1);
    control<QPushButton>(1106)->click();
    EXPECT_EQ(text(1040), "     256 colors at 800x600 75Hz");
    VideoMode m;
    ASSERT_TRUE(readStoredMode(cs.store, "\\\\.\\Display1", m));
    // The parentheses keep the preprocessor from splitting the braced value at its commas into
    // extra macro arguments.
    EXPECT_EQ(m, (VideoMode{8, 800, 600, 75}));
    control<QPushButton>(1107)->click();
    EXPECT_EQ(text(1040), "Default");
    EXPECT_FALSE(readStoredMode(cs.store, "\\\\.\\Display1", m));
}

// The test run plays in the selected mode; back in the sheet, the stored mode is what it was.
TEST_F(VideoPageFixture, TestStoresTheSelectedModeOnlyForTheRun) {
    for (const bool storedBefore : {true, false}) {
        SCOPED_TRACE(storedBefore ? "a mode was stored" : "none was stored");
        // The second round has to clear the store explicitly, since the mode of the first round is
        // still there after it was restored.
        if (storedBefore)
            writeStoredMode(cs.store, "\\\\.\\Display1", {8, 640, 480, 0});
        else
            clearStoredMode(cs.store, "\\\\.\\Display1");
        build();
        VideoMode during;
        select(1);
        control<QPushButton>(2)->click();
        // While the run lasts, the selected 800x600 is what the store holds.
        EXPECT_TRUE(readStoredMode(cs.store, "\\\\.\\Display1", during));
        EXPECT_EQ(during.width, 800u);
        // Called by hand in place of the sheet becoming active again, the moment at which the page
        // puts the earlier mode back.
        page.sheetActivated();
        VideoMode after;
        // With nothing stored before, restoring means deleting the entry, not writing a default
        // mode.
        EXPECT_EQ(readStoredMode(cs.store, "\\\\.\\Display1", after), storedBefore);
        if (storedBefore) {
            EXPECT_EQ(after.width, 640u);
        }
    }
}

TEST_F(VideoPageFixture, WithoutSwitchingTheControlsAreDisabledAndThePageSaysWhy) {
    switchable = false;
    build();
    for (int id : {1106, 1107, 2})
        EXPECT_FALSE(control<QPushButton>(id)->isEnabled()) << id;
    EXPECT_FALSE(control<QComboBox>(1375)->isEnabled());
    EXPECT_FALSE(control<QListWidget>(1043)->isEnabled());
    EXPECT_TRUE(
        text(1321).startsWith("PLEASE NOTE: On the fly resolution changing is not "
                              "supported on this system."));
    // The sentence supplied by the callback has to follow the fixed notice.
    EXPECT_TRUE(text(1321).contains("only the mode it runs in"));
}

}  // namespace
}  // namespace vivix::test
