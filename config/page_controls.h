// Small helpers every configuration page shares: controls named by their identifiers, dialog
// units, and the slider-and-box setup.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>

class QLineEdit;
class QSlider;

namespace vivix {

// The object name of control `id`: its identifier in decimal.
inline QString controlName(int id) {
    return QString::number(id);
}

// The control `id` of a page (null when it has none of that type).
template <class T>
T* pageControl(const QWidget* page, int id) {
    return page->findChild<T*>(controlName(id));
}

// A widget made as control `id` of `parent`.
template <class T, class... Args>
T* makeControl(QWidget* parent, int id, Args&&... args) {
    T* w = new T(std::forward<Args>(args)..., parent);
    w->setObjectName(controlName(id));
    return w;
}

// A rectangle in dialog units of the widget's font as pixels (x and width in quarters of the
// average character width, y and height in eighths of the character height).
QRect dialogUnitRect(const QWidget& widget, int x, int y, int width, int height);

// setSlider: range minimum..maximum, page step (maximum - minimum) / 24 + 1, position value; the
// box, when there is one, shows value as a signed number. Signals stay quiet meanwhile.
void setSlider(QSlider* slider, QLineEdit* box, int32_t minimum, int32_t maximum, int32_t value);

// Reads a box as a signed number; false for anything else (blank, letters, overflow).
bool readSignedNumber(const QLineEdit& box, int32_t& value);

}  // namespace vivix
