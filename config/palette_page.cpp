// The standard palette page ("DLGPALETTE"): the ten palette controls and the effect of one colour
// channel, or of all three together (the "All" button, or Ctrl held while changing), in the same
// generated rows as the module page, written straight into the edited display's palette.
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <array>
#include <memory>

#include "config/child_page.h"
#include "config/config_state.h"
#include "config/help.h"
#include "config/page_controls.h"
#include "config/slot_row.h"
#include "palette/palette_engine.h"

namespace vivix {

namespace {

enum PalettePageControl : int {
    kAllChannels = 1306,
    kRedChannel = 1303,
    kGreenChannel = 1304,
    kBlueChannel = 1305,
    kResetButton = 1087,
    kTestButton = 1085,
    kHelpButton = 1298,
    kSettingsGroup = 1038,
};

constexpr int kAll = 3;  // paletteChannel: all three channels

// The channel buttons by paletteChannel 0..3.
constexpr int kChannelButtons[4] = {kRedChannel, kGreenChannel, kBlueChannel, kAllChannels};
// The ampersand marks the letter that selects the button from the keyboard.
constexpr const char* kChannelTexts[4] = {"&Red", "&Green", "&Blue", "&All"};

// The effect buttons by effect value 0..6.
constexpr int kEffectButtons[kPaletteEffectCount] = {1307, 1309, 1311, 1310, 1308, 1070, 1071};

// Rows at y = 9 + 15 k, 12 high.
constexpr SlotRowLayout kPaletteRowLayout = {
    .label = {44, 62},
    .valueSlider = {109, 134},
    .valueBox = {244, 22},
    .lowSlider = {109, 42},
    .lowBox = {151, 22},
    .highSlider = {173, 42},
    .highBox = {215, 22},
    .sense = {239, 27},
    .source = {267, 46},
    .top = 9,
    .pitch = 15,
    .height = 12,
};

// The state behind one page. The connections made in makeStandardPalettePage share its ownership,
// so it lives as long as they do; the widgets it points to belong to Qt.
struct PalettePage {
    ConfigState& cs;
    QWidget* page = nullptr;
    std::array<SlotRow, kPaletteControlCount> rows{};
    QButtonGroup* effects = nullptr;
};

PaletteSettings& settings(PalettePage& p) {
    return storePalette(p.cs.store);
}

// "All" has no values of its own: 3 % 3 = 0, so the page then shows the red channel.
int shownChannel(const PalettePage& p) {
    return int(p.cs.paletteChannel % 3);
}

// "Both": Ctrl held, or "All" chosen.
bool both(PalettePage& p) {
    // Ctrl is looked up when the change arrives, so it counts for that one change and leaves the
    // chosen channel alone.
    return p.cs.paletteChannel == kAll || ctrlKeyHeld(p.cs);
}

// The channels a change goes to.
std::vector<int> targets(PalettePage& p, bool toAll) {
    // The shown channel is in the result either way, so what the page displays is also what was
    // stored.
    if (toAll)
        return {0, 1, 2};
    return {shownChannel(p)};
}

// Dark red, green or blue text for one channel, black for "All", on white.
void colourRows(PalettePage& p) {
    static const QColor kText[4] = {QColor(128, 0, 0), QColor(0, 128, 0), QColor(0, 0, 128),
                                    QColor(0, 0, 0)};
    // The colour goes by the chosen button and not by the shown channel, so "All" is black
    // although the values are red's. The clamp keeps the index within the four colours.
    const QColor text = kText[std::clamp(int(p.cs.paletteChannel), 0, 3)];
    for (SlotRow& r : p.rows) {
        for (QWidget* w : {static_cast<QWidget*>(r.valueBox), static_cast<QWidget*>(r.lowBox),
                           static_cast<QWidget*>(r.highBox), static_cast<QWidget*>(r.sense),
                           static_cast<QWidget*>(r.source)}) {
            // Starting from the widget's own palette leaves its other colour roles as they are.
            QPalette pal = w->palette();
            pal.setColor(QPalette::Text, text);
            pal.setColor(QPalette::ButtonText, text);
            pal.setColor(QPalette::Base, Qt::white);
            w->setPalette(pal);
        }
    }
}

// fillPalettePage: the rows and the effect of channel paletteChannel mod 3.
void fillPalettePage(PalettePage& p) {
    // Loads the rows and the effect from one channel, overwriting what the controls show. It needs
    // the rows and the effect buttons to exist, so it first runs when the whole page has been
    // built.
    PaletteSettings& s = settings(p);
    const int c = shownChannel(p);
    for (int k = 0; k < kPaletteControlCount; ++k) {
        const PaletteControl& pc = s.controls[size_t(c)][size_t(k)];
        fillSlotRow(p.rows[size_t(k)], s.minimum[size_t(k)], s.maximum[size_t(k)], pc.value,
                    pc.rangeLo, pc.rangeHi, pc.sense, pc.source);
        showSlotRowControls(p.rows[size_t(k)], true, pc.source);
    }
    const int32_t effect = s.effect[size_t(c)];
    // Without the blocker, checking a button here would reach effectChosen and write the shown
    // effect into the target channels as if the user had picked it.
    const QSignalBlocker quiet(p.effects);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while each button is set on its own. An effect value that matches no button leaves them all
    // unchecked.
    p.effects->setExclusive(false);
    for (QAbstractButton* b : p.effects->buttons())
        b->setChecked(p.effects->id(b) == effect);
    p.effects->setExclusive(true);
    colourRows(p);
}

// Copies the whole row, not just the slider that moved. With red at value 40 and green at 70,
// moving red's low slider with Ctrl held also sets green's value to 40.
void slidersMoved(PalettePage& p, int k) {
    const SlotRow& r = p.rows[size_t(k)];
    for (int c : targets(p, both(p))) {
        PaletteControl& pc = settings(p).controls[size_t(c)][size_t(k)];
        pc.value = r.valueSlider->value();
        pc.rangeLo = r.lowSlider->value();
        pc.rangeHi = r.highSlider->value();
    }
    markDisplayModified(p.cs, true);
}

// Typing goes to all three channels only with "All"; Ctrl plays no part.
void boxLeft(PalettePage& p, int k, SlotField field) {
    const SlotRow& r = p.rows[size_t(k)];
    PaletteSettings& s = settings(p);
    const int32_t lo = s.minimum[size_t(k)];
    const int32_t hi = s.maximum[size_t(k)];
    QLineEdit* box = fieldBox(r, field);
    bool number = false;
    int32_t typed = 0, clamped = 0;
    if (!takeTypedBox(*box, lo, hi, number, typed, clamped))
        return;
    // `|=` evaluates its right side every time, so each target channel gets the number; a
    // short-circuiting || would stop after the first channel that changed.
    bool changed = false;
    for (int c : targets(p, p.cs.paletteChannel == kAll)) {
        PaletteControl& pc = s.controls[size_t(c)][size_t(k)];
        int32_t* fields[] = {&pc.value, &pc.rangeLo, &pc.rangeHi};
        // Each channel's field is checked against the number on its own.
        changed |= applyTypedNumber(fieldSlider(r, field), box, lo, hi, number, typed, clamped,
                                    *fields[field]);
    }
    // Text that is not a number is replaced by refilling the page from the settings.
    if (!number)
        fillPalettePage(p);
    if (changed)
        markDisplayModified(p.cs, true);
}

// The new source goes to every target channel, but the visible controls of the row follow the
// shown channel's source.
void sourceChosen(PalettePage& p, int k, int32_t id) {
    PaletteSettings& s = settings(p);
    for (int c : targets(p, both(p)))
        s.controls[size_t(c)][size_t(k)].source = id;
    showSlotRowControls(p.rows[size_t(k)], true,
                        s.controls[size_t(shownChannel(p))][size_t(k)].source);
    markDisplayModified(p.cs, true);
}

// Clamped once before the loop, so all target channels get the same sense.
void senseChanged(PalettePage& p, int k, int value) {
    const int32_t sense = clampSenseSpinner(p.rows[size_t(k)].sense, value);
    for (int c : targets(p, both(p)))
        settings(p).controls[size_t(c)][size_t(k)].sense = sense;
    markDisplayModified(p.cs, true);
}

// A change of effect toggles two buttons, the old one off and the new one on; only the one
// switched on is stored.
void effectChosen(PalettePage& p, int effect, bool checked) {
    if (!checked)
        return;
    for (int c : targets(p, both(p)))
        settings(p).effect[size_t(c)] = effect;
    markDisplayModified(p.cs, true);
}

// With a palette in the framework the reset goes through it, otherwise straight to the edited
// settings. The sliders and boxes do not follow by themselves, so the page is filled again
// afterwards.
void resetControls(PalettePage& p) {
    markDisplayModified(p.cs, true);
    if (p.cs.fw.palette != nullptr)
        resetPaletteSettings(*p.cs.fw.palette);
    else
        resetPaletteControls(settings(p));
    fillPalettePage(p);
}

// All ten controls fit on one page, so the control's index is also its line: the last row starts
// at 9 + 15 * 9 = 144 and ends at 156, inside the group box. The handlers hold a plain pointer to
// the page state and rely on the connections made later to keep it alive.
void makeRows(PalettePage& p) {
    const PaletteSettings& s = settings(p);
    for (int k = 0; k < kPaletteControlCount; ++k) {
        PalettePage* page = &p;
        SlotRowHandlers handlers;
        handlers.sliderMoved = [page, k] { slidersMoved(*page, k); };
        handlers.boxLeft = [page, k](SlotField field) { boxLeft(*page, k, field); };
        handlers.sourceChosen = [page, k](int32_t id) { sourceChosen(*page, k, id); };
        handlers.senseChanged = [page, k](int v) { senseChanged(*page, k, v); };
        p.rows[size_t(k)] = makeSlotRow(*p.page, kPaletteRowLayout, k, k,
                                        QString::fromLatin1(kPaletteControlSpecs[k].editorLabel),
                                        s.animatable[size_t(k)] != 0, handlers);
    }
}

}  // namespace

ChildPage makeStandardPalettePage(ConfigState& cs, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("DLGPALETTE"));
    // Hidden while it is being built and shown once everything is placed and filled.
    page->hide();
    // Captured by value in the connections below, so the state stays alive after this function
    // returns and goes when the page and its connections do.
    auto p = std::make_shared<PalettePage>(PalettePage{.cs = cs, .page = page});

    auto* group =
        makeControl<QGroupBox>(page, kSettingsGroup, QStringLiteral("Standard Palette Settings"));
    group->setGeometry(dialogUnitRect(*page, 2, 0, 318, 160));
    // The channel and effect buttons are all children of the page. Separate button groups keep the
    // two choices apart, so picking a channel does not uncheck the effect.
    auto* channels = new QButtonGroup(page);
    for (int ch = 0; ch < 4; ++ch) {
        // "&All" first, then red, green and blue.
        const int row = (ch + 1) % 4;
        auto* b = makeControl<QRadioButton>(page, kChannelButtons[ch],
                                            QString::fromLatin1(kChannelTexts[ch]));
        // The group id stays the channel number while the line is rotated: "All" (3) lands at y =
        // 12, red (0) at 27, green at 42 and blue at 57.
        b->setGeometry(dialogUnitRect(*page, 8, 12 + 15 * row, 34, 12));
        channels->addButton(b, ch);
    }
    makeRows(*p);
    group->lower();

    auto* effectGroup = new QGroupBox(QStringLiteral("Color Effect"), page);
    effectGroup->setGeometry(dialogUnitRect(*page, 2, 162, 318, 26));
    p->effects = new QButtonGroup(page);
    // The id of each button is its effect value, which is what fillPalettePage compares and
    // effectChosen stores.
    for (int e = 0; e < kPaletteEffectCount; ++e) {
        auto* b = makeControl<QRadioButton>(page, kEffectButtons[e],
                                            QString::fromLatin1(paletteEffectName(e)));
        b->setGeometry(dialogUnitRect(*page, 8 + 44 * e, 172, 44, 12));
        p->effects->addButton(b, e);
    }
    auto* note =
        new QLabel(QStringLiteral("Hold the CTRL key down to change red, green, and blue."), page);
    note->setGeometry(dialogUnitRect(*page, 4, 191, 316, 10));
    auto* reset =
        makeControl<QPushButton>(page, kResetButton, QStringLiteral("Reset Palette Controls"));
    reset->setGeometry(dialogUnitRect(*page, 4, 204, 96, 14));
    auto* test = makeControl<QPushButton>(page, kTestButton, QStringLiteral("Test"));
    test->setGeometry(dialogUnitRect(*page, 178, 204, 70, 14));
    auto* help = makeControl<QPushButton>(page, kHelpButton, QStringLiteral("Help"));
    help->setGeometry(dialogUnitRect(*page, 252, 204, 68, 14));
    page->setMinimumSize(dialogUnitRect(*page, 0, 0, 324, 222).size());

    // The channel is kept in the shared state, so a page made later opens on the one chosen last.
    // The clamp gives a button even for a value outside 0..3.
    if (QAbstractButton* b = channels->button(std::clamp(int(cs.paletteChannel), 0, 3)))
        b->setChecked(true);
    fillPalettePage(*p);

    // Switching channels only changes what is shown; the palette is not touched and the display is
    // not marked modified.
    QObject::connect(channels, &QButtonGroup::idClicked, page, [p](int ch) {
        p->cs.paletteChannel = ch;
        fillPalettePage(*p);
    });
    QObject::connect(p->effects, &QButtonGroup::idToggled, page,
                     [p](int e, bool checked) { effectChosen(*p, e, checked); });
    QObject::connect(reset, &QPushButton::clicked, page, [p] { resetControls(*p); });
    QObject::connect(test, &QPushButton::clicked, page, [p] { startTestRun(p->cs); });
    QObject::connect(help, &QPushButton::clicked, page,
                     [p] { showHelp(p->cs, p->page, kHelpStandardPalette); });
    page->show();

    ChildPage child;
    child.widget = page;
    return child;
}

}  // namespace vivix
