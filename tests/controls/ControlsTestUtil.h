#pragma once
// Small helpers for the control tests: mouse events sent straight to a widget, and pictures
// whose pixels tell where they came from.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <tuple>
#include <type_traits>
#include <vector>

#include "imaging/cDib.h"

namespace controlstest {

inline void sendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}
inline void press(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    sendMouse(w, QEvent::MouseButtonPress, p, b, b);
}
inline void move(QWidget* w, QPoint p, Qt::MouseButtons held = Qt::LeftButton,
                 Qt::KeyboardModifiers mods = Qt::NoModifier) {
    sendMouse(w, QEvent::MouseMove, p, Qt::NoButton, held, mods);
}
inline void release(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    sendMouse(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
}

// A picture whose pixel (x, y) as shown has red x, green y and blue 7.
inline void makeCoordinatePicture(cDib& dib, int w, int h) {
    dib.Create(w, h, 0);
    uint8_t* bits = dib.lpBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = bits + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
            p[0] = 7;
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x);
            p[3] = 0;
        }
}

// Records every emission of one signal with its arguments.
template <class Obj, class... Args>
class Spy {
public:
    Spy(Obj* sender, void (Obj::*signal)(Args...)) {
        QObject::connect(sender, signal, [this](Args... args) { calls.emplace_back(args...); });
    }
    int count() const { return static_cast<int>(calls.size()); }
    std::vector<std::tuple<std::decay_t<Args>...>> calls;
};

}  // namespace controlstest
