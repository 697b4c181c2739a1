// Keys pressed in a widget, handed to a function before the widget sees them (Qt needs an object
// of a QObject subclass to filter another object's events).
#pragma once

#include <QKeyEvent>
#include <QObject>
#include <functional>

namespace vivix {

struct KeyFilter : QObject {
    // Returns true when it took the key.
    std::function<bool(int key)> onKey;

    KeyFilter(QObject* watched, std::function<bool(int key)> handler)
        : QObject(watched), onKey(std::move(handler)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && onKey)
            return onKey(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
};

}  // namespace vivix
