// "Sound" ("DLGSOUND"): the sound-sync settings and the state of the sound peer, sonodeck.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "config/config_state.h"
#include "config/help.h"
#include "config/page_controls.h"
#include "config/sheet_page.h"
#include "framework/version_records.h"
#include "store/display_transfer.h"

namespace vivix {

namespace {

// The ids serve twice: makeControl names each control with one, and pageControl finds the control
// again by it.
enum SoundControl : int {
    kLowerResolution = 1042,
    kAutoGain = 1044,
    kTrackInfo = 1039,
    kAutoRunPeer = 1043,
    kHomingSlider = 1336,
    kLaunchButton = 1109,
    kPeerText = 1110,
    kTestButton = 1085,
    kHelpButton = 1298,
};

// Ties a check box to the settings field it edits. The pointer to member lets creation, fill and
// store walk the same table, so a new row there needs no further code for loading and saving.
struct SoundCheck {
    int id;
    const char* text;
    int32_t SaverSettings::*field;
};
// The order here is the order of the boxes on the page, from top to bottom.
constexpr SoundCheck kSoundChecks[] = {
    {kLowerResolution, "Lower resolution when syncing", &SaverSettings::lowerResolution},
    {kAutoGain, "Auto Adjust Gain", &SaverSettings::autoGain},
    {kTrackInfo, "Display track info", &SaverSettings::showTrackInfo},
    {kAutoRunPeer, "Auto run SonoDeck", &SaverSettings::autoRunSoundPeer},
};

// Upper end of the homing slider, at its "Weak" side; 0 is the "Strong" side.
constexpr int32_t kHomingMax = 1000;

// Having no registry gives 0, which the rest of the page treats as a peer that is not installed.
uint32_t peerStructVer(ConfigState& cs) {
    return cs.store.registry != nullptr ? readPeerStructVer(*cs.store.registry) : 0;
}

// The media player's visualisation plug-in has no Linux form: its branch of the page is never
// shown (see docs/DEVIATIONS.md, "Sound page without the media-player plug-in").
constexpr bool kMediaPlayerPlugIn = false;

// Any non-zero field shows as a checked box. A homing rate outside the slider's range is shown at
// the nearer end, so a stored 1500 appears as 1000, and the next store writes 1000 back.
void fill(ConfigState& cs, QWidget* page) {
    const SaverSettings& s = cs.store.settings;
    for (const SoundCheck& c : kSoundChecks)
        pageControl<QCheckBox>(page, c.id)->setChecked(s.*c.field != 0);
    setSlider(pageControl<QSlider>(page, kHomingSlider), nullptr, 0, kHomingMax,
              std::clamp(s.homingRate, 0, kHomingMax));
}

// Reads every control, hidden or disabled ones included, so settings that showPeerState has put
// out of reach keep the state fill gave them. Check boxes are stored as exactly 0 or 1: a field
// that held 5 comes back as 1.
void store(ConfigState& cs, QWidget* page) {
    SaverSettings& s = cs.store.settings;
    for (const SoundCheck& c : kSoundChecks)
        s.*c.field = pageControl<QCheckBox>(page, c.id)->isChecked() ? 1 : 0;
    s.homingRate = pageControl<QSlider>(page, kHomingSlider)->value();
}

// The peer's state: which controls make sense and what the text box says.
void showPeerState(ConfigState& cs, QWidget* page) {
    // Read once, so that the controls and the text below agree on the same version.
    const uint32_t peer = peerStructVer(cs);
    auto* launch = pageControl<QPushButton>(page, kLaunchButton);
    pageControl<QCheckBox>(page, kAutoRunPeer)->setVisible(peer != 0);
    // While kMediaPlayerPlugIn is false, this comes down to whether a peer version was found.
    const bool soundPossible = peer != 0 || kMediaPlayerPlugIn;
    launch->setVisible(soundPossible);
    launch->setText(peer != 0 ? QStringLiteral("Launch SonoDeck")
                              : QStringLiteral("Launch WinAMP"));
    for (int id : {kLowerResolution, kTrackInfo, kAutoGain})
        pageControl<QCheckBox>(page, id)->setEnabled(soundPossible);
    pageControl<QSlider>(page, kHomingSlider)->setEnabled(soundPossible);

    // The order of the tests matters. A missing peer is caught first, or it would be reported as a
    // mismatch with interface 0; a wrong version comes before the running state, since starting
    // such a peer would not help. A null block counts as not running and keeps soundRunning from
    // being read through a null pointer.
    QString text;
    if (peer == 0)
        text = kMediaPlayerPlugIn ? QStringLiteral(
                                        "Sound synchronized visuals are available when running via "
                                        "WinAMP's visualization interface.")
                                  : QStringLiteral(
                                        "SonoDeck has not been installed -- sound synchronization "
                                        "is unavaliable!");
    else if (peer != kSoundSyncBlockVersion)
        text = QStringLiteral(
                   "This version of SonoDeck (interface %1) does not work with this "
                   "version of %2, which speaks interface %3.  Please install the "
                   "current versions of both programs.")
                   .arg(peer)
                   .arg(QStringLiteral("The Vivixian Screen Saver"))
                   .arg(kSoundSyncBlockVersion);
    else if (cs.block == nullptr || cs.block->soundRunning == 0)
        text = QStringLiteral(
            "SonoDeck must be running in order for sound synchronization to "
            "function.");
    else
        text = QStringLiteral(
                   "The present versions of %1 and SonoDeck will function together "
                   "to provide sound synchronization.")
                   .arg(QStringLiteral("The Vivixian Screen Saver"));
    pageControl<QPlainTextEdit>(page, kPeerText)->setPlainText(text);
}

}  // namespace

// The handlers hold `cs` by reference, so it must outlive the page. Connections use the page as
// their context and end with it.
SheetPage makeSoundPage(ConfigState& cs, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("DLGSOUND"));
    auto* layout = new QVBoxLayout(page);
    for (const SoundCheck& c : kSoundChecks)
        layout->addWidget(makeControl<QCheckBox>(page, c.id, QString::fromLatin1(c.text)));
    auto* homingLabel = new QLabel(QStringLiteral("Amplitude homing:"), page);
    auto* homing = makeControl<QSlider>(page, kHomingSlider, Qt::Horizontal);
    homing->setTickPosition(QSlider::TicksBelow);
    homingLabel->setBuddy(homing);
    auto* homingRow = new QHBoxLayout;
    homingRow->addWidget(new QLabel(QStringLiteral("Strong"), page));
    homingRow->addWidget(homing, 1);
    homingRow->addWidget(new QLabel(QStringLiteral("Weak"), page));
    layout->addWidget(homingLabel);
    layout->addLayout(homingRow);
    auto* peerText = makeControl<QPlainTextEdit>(page, kPeerText);
    peerText->setReadOnly(true);
    // Room for about five lines of text; longer messages scroll.
    peerText->setMaximumHeight(peerText->fontMetrics().height() * 5);
    layout->addWidget(peerText);
    auto* launch = makeControl<QPushButton>(page, kLaunchButton, QStringLiteral("Launch SonoDeck"));
    auto* test = makeControl<QPushButton>(page, kTestButton, QStringLiteral("Test All Settings"));
    auto* help = makeControl<QPushButton>(page, kHelpButton, QStringLiteral("Help"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(launch);
    buttons->addStretch(1);
    buttons->addWidget(test);
    buttons->addWidget(help);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // Both calls look controls up by id, so they must follow the creation of all of them.
    fill(cs, page);
    showPeerState(cs, page);

    // The version is read again at the click, so a peer that has gone since the page was last
    // shown is not started.
    QObject::connect(launch, &QPushButton::clicked, page, [&cs] {
        if (cs.store.registry != nullptr && peerStructVer(cs) != 0)
            startSoundPeer(*cs.store.registry, 0, 0, false);
    });
    // Stores first, so that the settings hold what the controls show before the test run starts.
    QObject::connect(test, &QPushButton::clicked, page, [&cs, page] {
        store(cs, page);
        startTestRun(cs);
    });
    QObject::connect(help, &QPushButton::clicked, page,
                     [&cs, page] { showHelp(cs, page, kHelpSound); });

    SheetPage sheetPage;
    sheetPage.widget = page;
    sheetPage.title = QStringLiteral("Sound");
    // Reloads the controls from the settings, which loses no edits because leave has stored them.
    // The peer's state is read again too, so a peer started while another page was open is noticed
    // on return.
    sheetPage.activate = [&cs, page] {
        fill(cs, page);
        showPeerState(cs, page);
    };
    sheetPage.leave = [&cs, page] { store(cs, page); };
    // This page has no input to refuse, so it never keeps the sheet open.
    sheetPage.apply = [&cs, page] {
        store(cs, page);
        return true;
    };
    // The empty functions are set on purpose: calling a std::function that holds nothing throws
    // std::bad_function_call.
    sheetPage.cancel = [] {};
    sheetPage.sheetActivated = [] {};
    return sheetPage;
}

}  // namespace vivix
