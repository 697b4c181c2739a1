// "Video Mode" ("DLGVIDEO"): the mode each display device plays in while the saver runs.
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "config/config_state.h"
#include "config/help.h"
#include "config/page_controls.h"
#include "config/sheet_page.h"
#include "platform/window/display_modes.h"
#include "store/video_modes.h"

namespace vivix {

namespace {

// Some of these numbers also occur on the sound page for other controls (1039 and 1043, for
// example), so a lookup must start from this page's own widget.
enum VideoControl : int {
    kTestButton = 2,
    kDefaultModeText = 1039,
    kSaverModeText = 1040,
    kModeList = 1043,
    kSetButton = 1106,
    kClearButton = 1107,
    kExplanation = 1321,
    kDeviceBox = 1375,
    kHelpButton = 1298,
};

constexpr const char* kExplanationText =
    "Choose the mode each display is switched to while the screen saver runs. The saver always "
    "paints in 256 colors; the display shows them in the mode chosen here.";
// Ends in a space because the reason for the refusal is appended to it.
constexpr const char* kNoSwitchingText =
    "PLEASE NOTE: On the fly resolution changing is not supported on this system. ";

// State shared by the page's handlers, which hold it through a shared_ptr. The hold on the
// displays lasts as long as this object: the destructor gives it back when the last handler is
// gone, and only if it was obtained.
struct VideoPage {
    ConfigState& cs;
    QWidget* widget = nullptr;
    VideoModeSource source;
    bool holdsDisplays = false;
    // The stored mode before a test run stored the selected one (nullopt: none was stored).
    bool testing = false;
    // Has a meaning only while `testing` is true.
    std::optional<VideoMode> beforeTest;

    explicit VideoPage(ConfigState& c) : cs(c) {}
    ~VideoPage() {
        if (holdsDisplays)
            releaseDisplayModes();
    }
};

// Gives the name under which the device's mode is stored, kept as item data, and not the
// description shown in the box. It is empty when no device is selected.
std::string currentDevice(VideoPage& p) {
    auto* box = pageControl<QComboBox>(p.widget, kDeviceBox);
    if (box == nullptr || box->currentIndex() < 0)
        return {};
    return box->currentData().toString().toStdString();
}

void showStoredMode(VideoPage& p, const std::string& device) {
    VideoMode stored;
    const QString text = readStoredMode(p.cs.store, device, stored)
                             ? QString::fromStdString(describeMode(stored))
                             : QStringLiteral("Default");
    pageControl<QLabel>(p.widget, kSaverModeText)->setText(text);
}

// Refills everything that depends on the device: the mode list, the current mode and the stored
// one. The list then starts on the device's current mode, not on the stored one.
void fillForDevice(VideoPage& p, const std::string& device) {
    auto* list = pageControl<QListWidget>(p.widget, kModeList);
    list->clear();
    for (const VideoMode& m : p.source.modes(device)) {
        auto* item = new QListWidgetItem(QString::fromStdString(describeMode(m)), list);
        // The four numbers travel with the item in the order selectedMode takes them out, for
        // example {32, 1920, 1080, 60}; a change of order must be made in both places.
        item->setData(Qt::UserRole, QVariant::fromValue(QList<uint>{m.bitsPerPixel, m.width,
                                                                    m.height, m.refreshHz}));
    }
    VideoMode now;
    QString nowText;
    if (p.source.current(device, now))
        nowText = QString::fromStdString(describeMode(now));
    pageControl<QLabel>(p.widget, kDefaultModeText)->setText(nowText);
    showStoredMode(p, device);
    // Matching by text works because the items and nowText both come from describeMode.
    const auto same = list->findItems(nowText, Qt::MatchExactly);
    if (!same.isEmpty())
        list->setCurrentItem(same.front());
}

// Returns false and leaves `out` alone when nothing is selected or the item does not carry its
// four numbers.
bool selectedMode(VideoPage& p, VideoMode& out) {
    QListWidgetItem* item = pageControl<QListWidget>(p.widget, kModeList)->currentItem();
    if (item == nullptr)
        return false;
    const QList<uint> v = item->data(Qt::UserRole).value<QList<uint>>();
    if (v.size() != 4)
        return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Without a selection nothing is written. After a successful write the label is filled by reading
// the store again, so it shows what was really kept.
void setMode(VideoPage& p) {
    VideoMode m;
    const std::string device = currentDevice(p);
    if (selectedMode(p, m) && writeStoredMode(p.cs.store, device, m))
        showStoredMode(p, device);
}

void clearMode(VideoPage& p) {
    const std::string device = currentDevice(p);
    if (clearStoredMode(p.cs.store, device))
        pageControl<QLabel>(p.widget, kSaverModeText)->setText(QStringLiteral("Default"));
}

// Stores the selected mode for the length of a test run. If 640x480 was stored and 800x600 is
// selected, the store holds 800x600 during the run and endTest puts 640x480 back; if nothing was
// stored, endTest clears the entry.
void testMode(VideoPage& p) {
    VideoMode m;
    if (!selectedMode(p, m))
        return;
    const std::string device = currentDevice(p);
    VideoMode before;
    // Without the reset, a mode remembered from an earlier test would be written back for a device
    // that had none stored.
    p.beforeTest.reset();
    if (readStoredMode(p.cs.store, device, before))
        p.beforeTest = before;
    // The old mode is saved and the flag set before the run starts, so that endTest finds both
    // when the sheet is activated again.
    p.testing = true;
    writeStoredMode(p.cs.store, device, m);
    startTestRun(p.cs);
}

// Back from a test run: the device's stored mode is what it was before the test (none when none
// was stored; see docs/DEVIATIONS.md, "Video mode test").
void endTest(VideoPage& p) {
    // The sheet reports every activation, not only the end of a test. Clearing the flag makes the
    // restore happen once, so a mode set afterwards is not overwritten the next time the window is
    // activated.
    if (!p.testing)
        return;
    p.testing = false;
    const std::string device = currentDevice(p);
    if (p.beforeTest)
        writeStoredMode(p.cs.store, device, *p.beforeTest);
    else
        clearStoredMode(p.cs.store, device);
    showStoredMode(p, device);
}

}  // namespace

// The page's state is created here and captured by value in the handlers, which keeps it alive
// after this function returns. `cs` is held by reference and must outlive the page.
SheetPage makeVideoPage(ConfigState& cs, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("DLGVIDEO"));
    auto page = std::make_shared<VideoPage>(cs);
    page->widget = widget;

    auto* layout = new QVBoxLayout(widget);
    auto* explanation =
        makeControl<QLabel>(widget, kExplanation, QString::fromLatin1(kExplanationText));
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    auto* devices = makeControl<QComboBox>(widget, kDeviceBox);
    layout->addWidget(devices);
    auto* middle = new QHBoxLayout;
    auto* modes = makeControl<QListWidget>(widget, kModeList);
    middle->addWidget(modes, 1);
    auto* buttons = new QVBoxLayout;
    auto* set = makeControl<QPushButton>(widget, kSetButton, QStringLiteral("-->   Set   -->"));
    auto* clear =
        makeControl<QPushButton>(widget, kClearButton, QStringLiteral("&Clear (use default mode)"));
    buttons->addWidget(set);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    middle->addLayout(buttons);
    layout->addLayout(middle, 1);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Default mode for device:"), widget), 0, 0);
    grid->addWidget(makeControl<QLabel>(widget, kDefaultModeText), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Run screen saver in:"), widget), 1, 0);
    grid->addWidget(makeControl<QLabel>(widget, kSaverModeText), 1, 1);
    layout->addLayout(grid);
    auto* bottom = new QHBoxLayout;
    auto* test =
        makeControl<QPushButton>(widget, kTestButton, QStringLiteral("&Test Video Mode Settings"));
    auto* help = makeControl<QPushButton>(widget, kHelpButton, QStringLiteral("Help"));
    bottom->addWidget(test);
    bottom->addStretch(1);
    bottom->addWidget(help);
    layout->addLayout(bottom);

    page->source = cs.videoModes;
    std::string why;
    bool switchable = false;
    // A mode source supplied in `cs` is used as it is, and the displays are not held. Only without
    // one does the page hold the displays and ask the platform.
    if (!page->source.devices) {
        page->holdsDisplays = holdDisplayModes(why);
        page->source = platformVideoModeSource();
        // When the hold fails, the && skips the second call, so `why` stays as holdDisplayModes
        // left it.
        switchable = page->holdsDisplays && displayModesSwitchable(why);
    } else {
        // A supplied source without a videoSwitchable function counts as switchable.
        switchable = !cs.videoSwitchable || cs.videoSwitchable(why);
    }
    // Only the controls are disabled; the lists below are still filled if the devices can be read,
    // so the modes can be seen but not chosen. Help stays usable.
    if (!switchable) {
        for (QWidget* w :
             {static_cast<QWidget*>(set), static_cast<QWidget*>(clear), static_cast<QWidget*>(test),
              static_cast<QWidget*>(devices), static_cast<QWidget*>(modes)})
            w->setEnabled(false);
        explanation->setText(QString::fromLatin1(kNoSwitchingText) + QString::fromStdString(why));
    }
    // With neither a hold nor a supplied source, the devices are not queried and the box stays
    // empty.
    if (page->holdsDisplays || cs.videoModes.devices) {
        for (const VideoDevice& d : page->source.devices())
            devices->addItem(QString::fromStdString(d.description),
                             QString::fromStdString(storedModeName(d.name)));
        if (devices->count() > 0) {
            devices->setCurrentIndex(0);
            fillForDevice(*page, currentDevice(*page));
        }
    }
    // Connected after the box is filled: adding the first item already changes the current index
    // and would otherwise fill the mode list an extra time. An index of -1 means no device is
    // selected.
    QObject::connect(devices, &QComboBox::currentIndexChanged, widget, [page](int index) {
        if (index >= 0)
            fillForDevice(*page, currentDevice(*page));
    });
    QObject::connect(set, &QPushButton::clicked, widget, [page] { setMode(*page); });
    QObject::connect(clear, &QPushButton::clicked, widget, [page] { clearMode(*page); });
    QObject::connect(test, &QPushButton::clicked, widget, [page] { testMode(*page); });
    QObject::connect(help, &QPushButton::clicked, widget,
                     [&cs, widget] { showHelp(cs, widget, kHelpVideoMode); });

    SheetPage p;
    p.widget = widget;
    p.title = QStringLiteral("Video Mode");
    // Set and Clear write to the store at once, so OK has nothing left to save and leaving the
    // page nothing to collect.
    p.activate = [] {};
    p.leave = [] {};
    p.apply = [] { return true; };
    p.cancel = [] {};
    p.sheetActivated = [page] { endTest(*page); };
    return p;
}

}  // namespace vivix
