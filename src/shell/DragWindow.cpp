#include "shell/DragWindow.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Moves the window with the pointer until the button is released, where the platform cannot
// move it itself.
class PointerDrag : public QObject {
public:
    explicit PointerDrag(QWidget* window)
        : QObject(window), window_(window), start_(QCursor::pos()), origin_(window->pos()) {
        window->grabMouse();
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseMove:
                if (window_) window_->move(origin_ + (QCursor::pos() - start_));
                return true;
            case QEvent::MouseButtonRelease:
            case QEvent::Hide:
                finish();
                return event->type() == QEvent::MouseButtonRelease;
            default:
                return false;
        }
    }

private:
    void finish() {
        if (window_) {
            window_->releaseMouse();
            window_->removeEventFilter(this);
        }
        deleteLater();
    }

    QPointer<QWidget> window_;
    QPoint start_;
    QPoint origin_;
};

}  // namespace

namespace GlobalFunctions {

void DragWindow(QWidget* window) {
    if (!window) return;
    window = window->window();
    if (QWindow* handle = window->windowHandle(); handle && handle->startSystemMove()) return;
    new PointerDrag(window);
}

}  // namespace GlobalFunctions
