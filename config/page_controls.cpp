#include "config/page_controls.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

namespace vivix {

QRect dialogUnitRect(const QWidget& widget, int x, int y, int width, int height) {
    const QFontMetrics fm(widget.font());
    // The average width of the letters, as the dialog manager measured its base unit.
    const int baseX = std::max(1, (fm.horizontalAdvance(QStringLiteral(
                                       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                                       26 +
                                   1) /
                                      2);
    const int baseY = std::max(1, fm.height());
    return QRect(x * baseX / 4, y * baseY / 8, width * baseX / 4, height * baseY / 8);
}

void setSlider(QSlider* slider, QLineEdit* box, int32_t minimum, int32_t maximum, int32_t value) {
    if (slider != nullptr) {
        const QSignalBlocker quiet(slider);
        slider->setRange(minimum, maximum);
        // In 64 bits: a range over the whole 32-bit span must not overflow.
        slider->setPageStep(int((int64_t(maximum) - int64_t(minimum)) / 24 + 1));
        slider->setValue(value);
    }
    if (box != nullptr) {
        const QSignalBlocker quiet(box);
        box->setText(QString::number(value));
        box->setModified(false);
    }
}

bool readSignedNumber(const QLineEdit& box, int32_t& value) {
    bool ok = false;
    const int v = box.text().trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

}  // namespace vivix
