#pragma once
// A left click as the mouse gives it, press then release: in the middle of a widget or at a point.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace testsupport {

// A left click at `at` (the widget's own coordinates).
inline void LeftClickAt(QWidget* w, const QPointF& at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

inline void LeftClick(QWidget* w) {
    LeftClickAt(w, QPointF(w->width() / 2.0, w->height() / 2.0));
}

}  // namespace testsupport
