// "Auxiliary Settings" ("DLGAUXILIARY"): the saver's timeouts, durations, captures, title,
// speed, priority and mouse wake-up.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "config/config_state.h"
#include "config/help.h"
#include "config/page_controls.h"
#include "config/preview_window.h"
#include "config/sheet_page.h"
#include "store/display_transfer.h"
#include "store/saver_settings.h"

namespace vivix {

namespace {

// One step past 240, the last value shown as a number of minutes. It is also the slider's maximum,
// so the far right end of the blank timeout slider reads "N/A".
constexpr int32_t kBlankNever = 241;  // shown as "N/A"

// One slider of the page, its box (0: none) and the setting it edits.
struct AuxSlider {
    int sliderId;
    int boxId;
    const char* label;
    int32_t minimum;
    int32_t maximum;
    // A member pointer lets one loop read and write any of the settings through settings.*field.
    // showSliderValue also compares it to recognise the blank timeout row, so that test does not
    // depend on the order of the table.
    int32_t SaverSettings::*field;
    const char* lowText;  // end labels of a slider without a box
    const char* highText;
};
constexpr AuxSlider kAuxSliders[] = {
    {1324, 1326, "Blank screen timeout (minutes):", 0, kBlankNever, &SaverSettings::blankTimeout,
     nullptr, nullptr},
    {1327, 1328, "Timeout before password is required (seconds):", 0, 900,
     &SaverSettings::gracePeriod, nullptr, nullptr},
    {1329, 1330, "Duration override (lengthen or shorten default Display durations):", -100, 100,
     &SaverSettings::durationMod, nullptr, nullptr},
    {1331, 1332, "Scale factor for screen captures (percent):", 1, 100,
     &SaverSettings::captureScale, nullptr, nullptr},
    {1314, 1315, "Seconds to display title:", 0, 120, &SaverSettings::titleSeconds, nullptr,
     nullptr},
    {1301, 0, "Animation Speed:", 0, 30, &SaverSettings::speed, "Fast", "Slow"},
};

// Pairs a button with the value kept in priorityClass. The button is checked only on an exact
// match, so a stored value outside the table selects none of the three.
struct AuxRadio {
    int id;
    const char* text;
    int32_t priorityClass;
};
constexpr AuxRadio kPriorityRadios[] = {
    {1065, "High", 0x80},
    {1067, "Normal", 0x20},
    {1066, "Low", 0x40},
};

struct AuxCheck {
    int id;
    const char* text;
    int32_t SaverSettings::*field;
};
constexpr AuxCheck kAuxChecks[] = {
    {1354, "Disable wakeup on mouse movement", &SaverSettings::disableMouse},
    {1355, "Tile Screen Captures", &SaverSettings::captureTile},
};

// Accepts a null box, which is what the speed slider passes, and then does nothing. The value 241
// turns into "N/A" only for the blank timeout; the grace period can also be 241 seconds and is
// then shown as the number.
void showSliderValue(QLineEdit* box, const AuxSlider& s, int32_t value) {
    if (box == nullptr)
        return;
    box->setText(s.field == &SaverSettings::blankTimeout && value == kBlankNever
                     ? QStringLiteral("N/A")
                     : QString::number(value));
}

// Runs once when the page is built and again on each activation, because cs.store.settings is
// shared with the other pages of the sheet.
void fill(ConfigState& cs, QWidget* page) {
    SaverSettings& settings = cs.store.settings;
    for (const AuxSlider& s : kAuxSliders) {
        QLineEdit* box = s.boxId != 0 ? pageControl<QLineEdit>(page, s.boxId) : nullptr;
        // The slider's position is clamped to its range, since a stored setting need not lie
        // within it: a durationMod of 150 puts the slider at 100, and a captureScale of 0 puts it
        // at 1.
        setSlider(pageControl<QSlider>(page, s.sliderId), box, s.minimum, s.maximum,
                  std::clamp(settings.*s.field, s.minimum, s.maximum));
        showSliderValue(box, s, settings.*s.field);
    }
    // setChecked does not emit clicked, so filling the buttons never runs storeButtons. In an
    // exclusive group Qt ignores unchecking the checked button; it is cleared when the loop checks
    // another one.
    for (const AuxRadio& r : kPriorityRadios)
        pageControl<QRadioButton>(page, r.id)
            ->setChecked(settings.priorityClass == r.priorityClass);
    for (const AuxCheck& c : kAuxChecks)
        pageControl<QCheckBox>(page, c.id)->setChecked(settings.*c.field != 0);
}

// A radio button or check box clicked: all three radio buttons and both check boxes are stored.
void storeButtons(ConfigState& cs, QWidget* page) {
    SaverSettings& settings = cs.store.settings;
    // With no radio button checked, priorityClass keeps its value, so clicking a check box does
    // not overwrite a stored priority that the table lacks.
    for (const AuxRadio& r : kPriorityRadios)
        if (pageControl<QRadioButton>(page, r.id)->isChecked())
            settings.priorityClass = r.priorityClass;
    for (const AuxCheck& c : kAuxChecks)
        settings.*c.field = pageControl<QCheckBox>(page, c.id)->isChecked() ? 1 : 0;
}

// Runs for each value change, so a drag can come through here many times. The setting changes in
// memory at once.
void sliderMoved(ConfigState& cs, QWidget* page, const AuxSlider& s, int value) {
    cs.store.settings.*s.field = value;
    showSliderValue(s.boxId != 0 ? pageControl<QLineEdit>(page, s.boxId) : nullptr, s, value);
    // An open preview has to be restarted to show the change, and the settings are written first
    // so that the new child does not start from the old ones. Without a preview the write waits
    // for leave, apply, a test run or the accepted end of the sheet.
    if (cs.previewWindow != nullptr) {
        writeSaverSettings(cs.store);
        restartPreviewChild(cs);
    }
}

}  // namespace

// The handlers keep a reference to cs and the page pointer, so cs must outlive the page.
// runConfiguration keeps to this by destroying the sheet before the state.
SheetPage makeAuxiliaryPage(ConfigState& cs, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("DLGAUXILIARY"));
    auto* grid = new QGridLayout;
    // Each slider uses two grid rows, the label above and the slider below: the third entry has
    // its label in row 4 and its slider in row 5.
    int row = 0;
    for (const AuxSlider& s : kAuxSliders) {
        auto* label = new QLabel(QString::fromLatin1(s.label), page);
        auto* slider = makeControl<QSlider>(page, s.sliderId, Qt::Horizontal);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setFocusPolicy(Qt::StrongFocus);
        label->setBuddy(slider);
        grid->addWidget(label, row, 0, 1, 3);
        ++row;
        if (s.boxId != 0) {
            grid->addWidget(slider, row, 0, 1, 2);
            auto* box = makeControl<QLineEdit>(page, s.boxId);
            // The box only mirrors the slider. Being read-only and without focus, it stays out of
            // the tab order and needs no handler that parses text.
            box->setReadOnly(true);
            box->setFocusPolicy(Qt::NoFocus);
            // Wide enough for the longest texts the table's ranges give, such as "-100" and "N/A",
            // with 12 pixels to spare for the frame.
            box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-0000")) +
                                 12);
            grid->addWidget(box, row, 2);
        } else {
            auto* ends = new QHBoxLayout;
            ends->addWidget(new QLabel(QString::fromLatin1(s.lowText), page));
            ends->addWidget(slider, 1);
            ends->addWidget(new QLabel(QString::fromLatin1(s.highText), page));
            grid->addLayout(ends, row, 0, 1, 3);
        }
        ++row;
        // Capturing s by reference is sound although the loop ends: it refers to an element of
        // kAuxSliders, which has static storage, not to a copy local to the loop.
        QObject::connect(slider, &QSlider::valueChanged, page,
                         [&cs, page, &s](int v) { sliderMoved(cs, page, s, v); });
    }

    auto* priority = new QGroupBox(QStringLiteral("Priority"), page);
    auto* priorityLayout = new QHBoxLayout(priority);
    // A button group is exclusive by default, so storeButtons finds at most one radio button
    // checked.
    auto* group = new QButtonGroup(page);
    for (const AuxRadio& r : kPriorityRadios) {
        // The parent is the group box, not the page, so pageControl has to find these buttons one
        // level down when it is given the page.
        auto* radio = makeControl<QRadioButton>(priority, r.id, QString::fromLatin1(r.text));
        group->addButton(radio);
        priorityLayout->addWidget(radio);
        QObject::connect(radio, &QRadioButton::clicked, page,
                         [&cs, page] { storeButtons(cs, page); });
    }
    auto* checks = new QVBoxLayout;
    for (const AuxCheck& c : kAuxChecks) {
        auto* box = makeControl<QCheckBox>(page, c.id, QString::fromLatin1(c.text));
        checks->addWidget(box);
        QObject::connect(box, &QCheckBox::clicked, page, [&cs, page] { storeButtons(cs, page); });
    }
    auto* previewButton = makeControl<QPushButton>(page, 1085, QStringLiteral("Preview"));
    auto* help = makeControl<QPushButton>(page, 1298, QStringLiteral("Help"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(previewButton);
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(priority);
    layout->addLayout(checks);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // Comes after all controls exist, because fill looks each of them up by its id.
    fill(cs, page);

    QObject::connect(previewButton, &QPushButton::clicked, page, [&cs] { startTestRun(cs); });
    QObject::connect(help, &QPushButton::clicked, page,
                     [&cs, page] { showHelp(cs, page, kHelpAuxiliary); });

    SheetPage sheetPage;
    sheetPage.widget = page;
    sheetPage.title = QStringLiteral("Auxiliary Settings");
    sheetPage.activate = [&cs, page] { fill(cs, page); };
    sheetPage.leave = [&cs] { writeSaverSettings(cs.store); };
    sheetPage.apply = [&cs] {
        writeSaverSettings(cs.store);
        return true;
    };
    // Nothing is rolled back on cancel: edits stay in cs.store.settings, and what leave or a
    // preview restart has written stays written.
    sheetPage.cancel = [] {};
    sheetPage.sheetActivated = [] {};
    return sheetPage;
}

}  // namespace vivix
