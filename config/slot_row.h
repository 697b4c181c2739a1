// One generated row of controls for a control slot, shared by the module settings page and the
// standard palette page: label, value slider and box, low and high sliders and boxes, the sense
// spinner and the source list, named by the identifier blocks, placed by a layout in dialog units.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QWidget;

namespace vivix {

// The identifier blocks of the generated controls: control `block + slot` for slots 0..31.
inline constexpr int kValueSliderBlock = 100;
inline constexpr int kValueBoxBlock = 132;
inline constexpr int kSenseSpinnerBlock = 164;
inline constexpr int kSenseBoxBlock = 196;
inline constexpr int kSourceListBlock = 228;
inline constexpr int kLowSliderBlock = 260;
inline constexpr int kHighSliderBlock = 292;
inline constexpr int kLowBoxBlock = 324;
inline constexpr int kHighBoxBlock = 356;
inline constexpr int kLabelBlock = 388;

inline constexpr int kSenseMin = 1;
inline constexpr int kSenseMax = 10;

// One slot's row (all null for a slot that has none).
struct SlotRow {
    QLabel* label = nullptr;
    QSlider* valueSlider = nullptr;
    QLineEdit* valueBox = nullptr;
    QSpinBox* sense = nullptr;  // the spinner; its text box is the sense box
    QComboBox* source = nullptr;
    QSlider* lowSlider = nullptr;
    QSlider* highSlider = nullptr;
    QLineEdit* lowBox = nullptr;
    QLineEdit* highBox = nullptr;
};

// Where a row's controls go, in dialog units: row r at y = top + pitch r, every control
// `height` high.
struct RowColumn {
    int x;
    int width;
};
struct SlotRowLayout {
    RowColumn label, valueSlider, valueBox, lowSlider, lowBox, highSlider, highBox, sense, source;
    int top;
    int pitch;
    int height;
};

// The three fields a row's slider-and-box pairs edit.
enum SlotField : int { kValueField = 0, kLowField = 1, kHighField = 2 };

// What a row does when its controls are used.
struct SlotRowHandlers {
    // A slider moved (its box already shows the position).
    std::function<void()> sliderMoved;
    // A box was left after typing: the field it edits.
    std::function<void(SlotField field)> boxLeft;
    // A source was chosen from the list: its ControlSource id.
    std::function<void(int32_t source)> sourceChosen;
    // The sense spinner moved to `sense` (not yet clamped).
    std::function<void(int sense)> senseChanged;
};

// Creates the row's controls as children of `page`, named by the blocks, in the keyboard order
// label, value slider, low slider, high slider, value box, low box, high box, sense, source; the
// source list holds every source when `animatable`, else "Set" and "Random". Dialog thread.
SlotRow makeSlotRow(QWidget& page, const SlotRowLayout& layout, int slot, int row,
                    const QString& name, bool animatable, const SlotRowHandlers& handlers);

// showSlotRow for one row: label and source list shown while `shown`; "Set" shows the value
// slider and box, "Random" the range sliders and boxes, a driven source also the sense.
void showSlotRowControls(SlotRow& row, bool shown, int32_t source);

// Sets the row from a slot's fields: the three sliders (all minimum..maximum) and boxes, the
// sense and the source list's selection (position 0 for a source it does not list).
void fillSlotRow(SlotRow& row, int32_t minimum, int32_t maximum, int32_t value, int32_t rangeLo,
                 int32_t rangeHi, int32_t sense, int32_t source);

// The sense a spinner moved to, kept within 1..10 (the spinner shows the kept value).
int32_t clampSenseSpinner(QSpinBox* spinner, int value);

// The slider and box of one field of a row.
QSlider* fieldSlider(const SlotRow& row, SlotField field);
QLineEdit* fieldBox(const SlotRow& row, SlotField field);

// A box left after typing. Returns false when the box was not edited. Otherwise `number` says
// whether the text read as a signed number, and `clamped` is that number within
// minimum..maximum.
bool takeTypedBox(QLineEdit& box, int32_t minimum, int32_t maximum, bool& number, int32_t& typed,
                  int32_t& clamped);

// The typing rule for one field: text that is no number puts the field's value back; a number is
// clamped and stored, and the slider and box show it when it differs from what was typed or
// from the field (then true: the display changed).
bool applyTypedNumber(QSlider* slider, QLineEdit* box, int32_t minimum, int32_t maximum,
                      bool number, int32_t typed, int32_t clamped, int32_t& field);

}  // namespace vivix
