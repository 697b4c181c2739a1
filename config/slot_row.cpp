/*
 * Builds one row of linked controls for a control slot, and moves numbers between those controls
 * and the slot's fields. makeSlotRow creates, places and connects the widgets and reports use
 * through the handlers; it stores no settings itself. fillSlotRow goes the other way, writing
 * fields into the controls, and showSlotRowControls picks the ones that suit the source. A typed
 * box takes two steps: takeTypedBox reads and clamps the text, then applyTypedNumber stores the
 * result in a field and corrects the display. Signals are blocked around several updates made from
 * code, so that they are not reported as the user's.
 */
#include "config/slot_row.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>

#include "config/page_controls.h"
#include "framework/control_source.h"

namespace vivix {

namespace {

constexpr int kSourceListCount = 2;  // "Set" and "Random" for a slot that is not animatable

// The row index, not the slot number, sets the height on the page: with top 20 and pitch 14, row 3
// lies at y = 20 + 14 * 3 = 62 dialog units.
void place(QWidget& page, QWidget* w, const SlotRowLayout& layout, RowColumn column, int row) {
    w->setGeometry(dialogUnitRect(page, column.x, layout.top + layout.pitch * row, column.width,
                                  layout.height));
}

QSlider* makeSlider(QWidget& page, int id) {
    QSlider* s = makeControl<QSlider>(&page, id, Qt::Horizontal);
    s->setTickPosition(QSlider::TicksBelow);
    s->setFocusPolicy(Qt::StrongFocus);
    return s;
}

QLineEdit* makeBox(QWidget& page, int id) {
    QLineEdit* box = makeControl<QLineEdit>(&page, id);
    box->setFrame(true);
    return box;
}

// Our fonts run wider than the ones the page's layout was measured in: a name that does not fit
// its column is set smaller, never cut (right-aligned, it would lose its start), and keeps its
// whole text as a tool tip.
void fitLabelText(QLabel* label) {
    const QString text = label->text();
    const int room = label->width();
    QFont font = label->font();
    // Qt reports a point size of -1 for a font set in pixels, so the unit is found first and the
    // steps and the floor follow it.
    const bool points = font.pointSizeF() > 0;
    double size = points ? font.pointSizeF() : font.pixelSize();
    const double smallest = points ? 6.0 : 8.0;
    // Stops at the first size that fits or at the floor, where the text may still be too wide; the
    // tool tip then gives the whole name.
    while (QFontMetrics(font).horizontalAdvance(text) > room && size > smallest) {
        size -= points ? 0.5 : 1.0;
        if (points)
            font.setPointSizeF(size);
        else
            font.setPixelSize(int(size));
    }
    if (font != label->font()) {
        label->setFont(font);
        label->setToolTip(text);
    }
}

}  // namespace

// Qt's tab order follows creation order, so moving a makeControl call changes the keyboard order.
// `slot` picks the names and `row` the position: slot 5 in row 2 has value slider 105, two pitches
// below the top. The lambdas copy `handlers`, so the caller's object need not outlive the call.
SlotRow makeSlotRow(QWidget& page, const SlotRowLayout& layout, int slot, int row,
                    const QString& name, bool animatable, const SlotRowHandlers& handlers) {
    SlotRow r;
    r.label = makeControl<QLabel>(&page, kLabelBlock + slot, name);
    r.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(page, r.label, layout, layout.label, row);
    // Must come after place, since the label's width is the room the text is measured against.
    fitLabelText(r.label);
    r.valueSlider = makeSlider(page, kValueSliderBlock + slot);
    place(page, r.valueSlider, layout, layout.valueSlider, row);
    r.lowSlider = makeSlider(page, kLowSliderBlock + slot);
    place(page, r.lowSlider, layout, layout.lowSlider, row);
    r.highSlider = makeSlider(page, kHighSliderBlock + slot);
    place(page, r.highSlider, layout, layout.highSlider, row);
    r.valueBox = makeBox(page, kValueBoxBlock + slot);
    place(page, r.valueBox, layout, layout.valueBox, row);
    r.lowBox = makeBox(page, kLowBoxBlock + slot);
    place(page, r.lowBox, layout, layout.lowBox, row);
    r.highBox = makeBox(page, kHighBoxBlock + slot);
    place(page, r.highBox, layout, layout.highBox, row);
    r.sense = makeControl<QSpinBox>(&page, kSenseSpinnerBlock + slot);
    // The range starts at 0, below kSenseMin, so senseChanged can receive a 0; clampSenseSpinner
    // turns it into 1.
    r.sense->setRange(0, kSenseMax);
    if (QLineEdit* senseBox = r.sense->findChild<QLineEdit*>())
        senseBox->setObjectName(controlName(kSenseBoxBlock + slot));
    place(page, r.sense, layout, layout.sense, row);
    r.source = makeControl<QComboBox>(&page, kSourceListBlock + slot);
    const int entries = animatable ? kControlSourceCount : kSourceListCount;
    for (int i = 0; i < entries; ++i)
        r.source->addItem(QString::fromLatin1(kControlSourceList[i].name),
                          kControlSourceList[i].id);
    r.source->setMaxVisibleItems(8);
    place(page, r.source, layout, layout.source, row);
    r.label->setBuddy(r.valueSlider);

    for (SlotField field : {kValueField, kLowField, kHighField}) {
        QSlider* slider = fieldSlider(r, field);
        QLineEdit* box = fieldBox(r, field);
        QObject::connect(slider, &QSlider::valueChanged, &page, [slider, box, handlers] {
            {
                // setText also clears the box's modified flag, so a slider move replaces
                // half-typed text and takeTypedBox no longer counts the box as edited.
                const QSignalBlocker quiet(box);
                box->setText(QString::number(slider->value()));
            }
            handlers.sliderMoved();
        });
        // editingFinished can come without any typing, when the box merely loses focus;
        // takeTypedBox sorts those cases out.
        QObject::connect(box, &QLineEdit::editingFinished, &page,
                         [field, handlers] { handlers.boxLeft(field); });
    }
    QComboBox* source = r.source;
    // `activated` is sent for a choice by the user and not for setCurrentIndex, so fillSlotRow
    // does not set off sourceChosen. The handler gets the id kept in the item, not the list
    // position.
    QObject::connect(source, &QComboBox::activated, &page, [source, handlers](int index) {
        handlers.sourceChosen(source->itemData(index).toInt());
    });
    QObject::connect(r.sense, &QSpinBox::valueChanged, &page,
                     [handlers](int v) { handlers.senseChanged(v); });
    return r;
}

void showSlotRowControls(SlotRow& r, bool shown, int32_t source) {
    if (r.label == nullptr)
        return;
    // The test for a driven source relies on the order of the ids: those from kSourceOscillate
    // upwards use the sense. Any other id except kSourceSet shows the range controls alone.
    const bool set = source == kSourceSet;
    const bool driven = source >= kSourceOscillate;
    r.label->setVisible(shown);
    r.source->setVisible(shown);
    r.valueSlider->setVisible(shown && set);
    r.valueBox->setVisible(shown && set);
    r.sense->setVisible(shown && driven);
    r.lowSlider->setVisible(shown && !set);
    r.highSlider->setVisible(shown && !set);
    r.lowBox->setVisible(shown && !set);
    r.highBox->setVisible(shown && !set);
}

void fillSlotRow(SlotRow& r, int32_t minimum, int32_t maximum, int32_t value, int32_t rangeLo,
                 int32_t rangeHi, int32_t sense, int32_t source) {
    if (r.label == nullptr)
        return;
    setSlider(r.valueSlider, r.valueBox, minimum, maximum, value);
    setSlider(r.lowSlider, r.lowBox, minimum, maximum, rangeLo);
    setSlider(r.highSlider, r.highBox, minimum, maximum, rangeHi);
    {
        // Without the blocker, loading a slot would call senseChanged as if the user had turned
        // the spinner.
        const QSignalBlocker quiet(r.sense);
        r.sense->setValue(sense);
    }
    const QSignalBlocker quiet(r.source);
    const int index = r.source->findData(source);
    r.source->setCurrentIndex(index < 0 ? 0 : index);
}

// A spinner at 0 is set to 1 and 1 is returned for the caller to keep. The correction is made with
// signals blocked, so senseChanged is not entered a second time.
int32_t clampSenseSpinner(QSpinBox* spinner, int value) {
    const int clamped = std::clamp(value, kSenseMin, kSenseMax);
    if (clamped != value) {
        const QSignalBlocker quiet(spinner);
        spinner->setValue(clamped);
    }
    return clamped;
}

QSlider* fieldSlider(const SlotRow& r, SlotField field) {
    return field == kValueField ? r.valueSlider : field == kLowField ? r.lowSlider : r.highSlider;
}

QLineEdit* fieldBox(const SlotRow& r, SlotField field) {
    return field == kValueField ? r.valueBox : field == kLowField ? r.lowBox : r.highBox;
}

// Clearing the modified flag makes each edit count once: Return followed by leaving the box gives
// true, then false. The bounds may come in either order, which std::clamp alone does not allow:
// with minimum 100 and maximum 0, a typed 150 becomes 100. When the result is false, the output
// arguments are left untouched.
bool takeTypedBox(QLineEdit& box, int32_t minimum, int32_t maximum, bool& number, int32_t& typed,
                  int32_t& clamped) {
    if (!box.isModified())
        return false;
    box.setModified(false);
    typed = 0;
    number = readSignedNumber(box, typed);
    clamped =
        number ? std::clamp(typed, std::min(minimum, maximum), std::max(minimum, maximum)) : 0;
    return true;
}

// With range 0..100 and field 40, typing 150 stores and shows 100 and returns true; typing 60
// stores 60 and returns true, as the slider must follow; typing 40 changes nothing and returns
// false. Text that is no number also returns false, because the field kept its value even though
// the box was rewritten.
bool applyTypedNumber(QSlider* slider, QLineEdit* box, int32_t minimum, int32_t maximum,
                      bool number, int32_t typed, int32_t clamped, int32_t& field) {
    if (!number) {
        setSlider(slider, box, minimum, maximum, field);
        return false;
    }
    const bool changed = clamped != typed || clamped != field;
    if (changed)
        setSlider(slider, box, minimum, maximum, clamped);
    field = clamped;
    return changed;
}

}  // namespace vivix
