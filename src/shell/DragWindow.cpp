#include "shell/DragWindow.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// After a move by the platform the window reports where it went; once it has stayed put for
// this long the move is over and the window is brought back onto the screen.
constexpr int kSettleMs = 400;

// Watches a window the platform is moving and puts it back on the screen when the move ends.
class SettleWatch : public QObject {
public:
    explicit SettleWatch(QWidget* window) : QObject(window), window_(window) {
        timer_.setSingleShot(true);
        timer_.setInterval(kSettleMs);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (window_) GlobalFunctions::KeepOnScreen(window_);
            deleteLater();
        });
        window->installEventFilter(this);
        timer_.start();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Move) timer_.start();
        return false;
    }

private:
    QPointer<QWidget> window_;
    QTimer timer_;
};

// One drag of a window by its background, from the press to the release.
class PointerDrag : public QObject {
public:
    PointerDrag(QWidget* window, Qt::MouseButton button, const QPoint& pressedAt)
        : QObject(window), window_(window), button_(button), start_(pressedAt), origin_(window->pos()) {
        // The press may have been on a control of the window; its moves come to the window.
        window->grabMouse();
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseMove: {
                const auto* m = static_cast<QMouseEvent*>(event);
                const QPoint global = m->globalPosition().toPoint();
                // The button came up without its release reaching the window: the drag is over.
                if (!(m->buttons() & button_)) {
                    finish();
                    return false;
                }
                if (!manual_) {
                    if ((global - start_).manhattanLength() < QApplication::startDragDistance()) return true;
                    // The platform's move starts only while the button is known to be held, so
                    // that it never waits for a next click with the window on the pointer.
                    QWindow* handle = window_->windowHandle();
                    if (handle && handle->startSystemMove()) {
                        new SettleWatch(window_);
                        finish();
                        return true;
                    }
                    manual_ = true;
                }
                window_->move(origin_ + (global - start_));
                return true;
            }
            case QEvent::MouseButtonRelease:
                // The release goes on to the window's own handlers, which may track the press too.
                if (static_cast<QMouseEvent*>(event)->button() == button_) finish();
                return false;
            case QEvent::Hide:
                finish();
                return false;
            default:
                return false;
        }
    }

private:
    void finish() {
        if (window_) {
            window_->removeEventFilter(this);
            window_->releaseMouse();
            if (manual_) GlobalFunctions::KeepOnScreen(window_);
        }
        // Off the window at once, so that a next press starts a drag of its own.
        setParent(nullptr);
        deleteLater();
    }

    QPointer<QWidget> window_;
    Qt::MouseButton button_;
    QPoint start_;
    QPoint origin_;
    bool manual_ = false;
};

}  // namespace

namespace GlobalFunctions {

void DragWindow(QWidget* window, Qt::MouseButton button) {
    DragWindow(window, button, QCursor::pos());
}

void DragWindow(QWidget* window, Qt::MouseButton button, const QPoint& pressedAt) {
    if (!window) return;
    window = window->window();
    // A second press while a drag runs leaves the first one in charge.
    for (QObject* child : window->children())
        if (dynamic_cast<PointerDrag*>(child)) return;
    new PointerDrag(window, button, pressedAt);
}

void KeepOnScreen(QWidget* window) {
    if (!window) return;
    window = window->window();
    QScreen* screen = window->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    // Where the frame is larger than the screen its top left corner stays visible.
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    if (x != frame.left() || y != frame.top())
        window->move(window->pos() + QPoint(x - frame.left(), y - frame.top()));
}

}  // namespace GlobalFunctions
