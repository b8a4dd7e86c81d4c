#pragma once
// Acting on a modal window as a user does, once it is up: the window's exec() runs its own event
// loop, in which a polling timer finds the window and hands it to the test.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>

namespace testsupport {

// Calls `act` with the modal window of class T as soon as it is shown (polled on the event loop,
// for at most 20 s). Arm it before the call that opens the window.
template <typename T>
void WhenModalShows(std::function<void(T&)> act) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, act = std::move(act)] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        const bool up = window && window->isVisible();
        if (!up && clock->elapsed() < 20000) return;
        timer->stop();
        timer->deleteLater();
        if (up) act(*window);
    });
    timer->start();
}

}  // namespace testsupport
