#include "shell/DialogPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/qt/QuestionService.h"

namespace {

bool isDialog(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type == Qt::Dialog || type == Qt::Tool;
}

bool canOwn(const QWidget* candidate, const QWidget* dialog) {
    return candidate && candidate != dialog && candidate->isVisible() && !candidate->isMinimized() &&
           !(dialog && dialog->isAncestorOf(candidate));
}

// The windows that were active, the latest last. A window is active again some moments after a
// modal window over it closes; a question asked in between still belongs to it.
std::vector<QPointer<QWidget>>& recentlyActive() {
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

void noteActive(QWidget* window) {
    auto& windows = recentlyActive();
    std::erase_if(windows, [window](const QPointer<QWidget>& w) { return !w || w == window; });
    windows.emplace_back(window);
    if (windows.size() > 16) windows.erase(windows.begin());
}

// The margins the window manager gave the window's frame; none before it has framed it.
QMargins frameMargins(const QWidget* w) {
    return dialogplacement::FrameMargins(w->geometry(), w->frameGeometry());
}

class Watch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                noteActive(w);
            return false;
        }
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
    // A question asked without naming its window opens over the one that asked it.
    QuestionService::instance().setOwnerFinder([] { return OwnerFor(nullptr); });
}

QWidget* OwnerFor(const QWidget* dialog) {
    if (QWidget* modal = QApplication::activeModalWidget(); canOwn(modal, dialog)) return modal;
    if (QWidget* active = QApplication::activeWindow(); canOwn(active, dialog)) return active->window();
    const auto& recent = recentlyActive();
    for (auto it = recent.rbegin(); it != recent.rend(); ++it)
        if (canOwn(*it, dialog)) return *it;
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

QMargins FrameMargins(const QRect& inner, const QRect& outer) {
    const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                           outer.bottom() - inner.bottom());
    // A frame that does not hold the window is one worked out before the window manager framed it
    // (from the window's first 1 x 1 size on X, say): no margins are known yet.
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0) return {};
    return margins;
}

void CentreOn(QWidget* window, const QWidget* owner) {
    if (!window || !owner) return;
    owner = owner->window();
    // A window about to be shown is measured at the size it will show with: the size its first
    // show gives a window never sized, grown to what its layout needs.
    if (!window->isVisible()) {
        if (!window->testAttribute(Qt::WA_Resized)) {
            window->adjustSize();
            window->setAttribute(Qt::WA_Resized, false);
        }
        if (QLayout* layout = window->layout()) layout->activate();
    }
    // A window the window manager has not framed yet will get a frame like its owner's.
    QMargins margins = frameMargins(window);
    if (margins.isNull()) margins = frameMargins(owner);
    const QRect frame = window->geometry().marginsAdded(margins);
    QPoint topLeft = owner->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2);
    if (QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - frame.width())));
        topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - frame.height())));
    }
    // The window's own area, so that the frame lands where it was worked out whether or not the
    // window manager has framed the window yet.
    window->setGeometry(QRect(topLeft + QPoint(margins.left(), margins.top()), window->size()));
}

QSize RoomOnScreen(const QWidget* owner) {
    owner = owner->window();
    const QScreen* screen = owner->screen();
    if (!screen) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QMargins frame = frameMargins(owner);
    return screen->availableGeometry().size().shrunkBy(frame);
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
