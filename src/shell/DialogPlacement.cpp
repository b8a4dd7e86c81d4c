#include "shell/DialogPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

bool isDialog(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type == Qt::Dialog || type == Qt::Tool;
}

bool canOwn(const QWidget* candidate, const QWidget* dialog) {
    return candidate && candidate != dialog && candidate->isVisible() && !candidate->isMinimized() &&
           !dialog->isAncestorOf(candidate);
}

class Watch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the program's own show, not the window manager's restore of a minimised window.
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || !isDialog(w)) return false;
        // A dialog whose parent window is on screen is placed by Qt over that window already.
        const QWidget* parent = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        if (parent && parent->isVisible()) return false;
        if (QWidget* owner = dialogplacement::OwnerFor(w)) dialogplacement::PlaceOnOwner(w, owner);
        return false;
    }
};

}  // namespace

namespace dialogplacement {

void Install() {
    static Watch* watch = nullptr;
    if (watch || !qApp) return;
    watch = new Watch;
    watch->setParent(qApp);
    qApp->installEventFilter(watch);
}

QWidget* OwnerFor(const QWidget* dialog) {
    if (QWidget* modal = QApplication::activeModalWidget(); canOwn(modal, dialog)) return modal;
    if (QWidget* active = QApplication::activeWindow(); canOwn(active, dialog)) return active->window();
    QWidget* fallback = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!canOwn(top, dialog) || !top->isWindow() || top->windowType() == Qt::Popup ||
            top->windowType() == Qt::ToolTip)
            continue;
        if (qobject_cast<QMainWindow*>(top)) return top;
        if (!fallback) fallback = top;
    }
    return fallback;
}

void CentreOn(QWidget* window, const QWidget* owner) {
    if (!window || !owner) return;
    owner = owner->window();
    const QRect of = owner->frameGeometry();
    // Before the window manager frames it, the window's frame is its own geometry.
    const QRect df = window->frameGeometry();
    QPoint topLeft = of.center() - QPoint(df.width() / 2, df.height() / 2);
    if (QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - df.width())));
        topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - df.height())));
    }
    window->move(window->pos() + (topLeft - df.topLeft()));
}

void PlaceOnOwner(QWidget* dialog, QWidget* owner) {
    if (!dialog || !owner) return;
    owner = owner->window();
    dialog->winId();
    owner->winId();
    if (QWindow* handle = dialog->windowHandle()) handle->setTransientParent(owner->windowHandle());
    CentreOn(dialog, owner);
}

}  // namespace dialogplacement
