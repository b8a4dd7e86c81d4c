/*
 * Turns drags on three small widgets into new canvas sizes. A press stores the pointer position
 * and the picture, each move converts the distance from that anchor into picture pixels and
 * resizes from the stored picture, and the release lets the picture go. The host is told after
 * every step that changes the size.
 */
#include "editor/ResizeHandles.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <algorithm>
#include <cmath>
#include <functional>

#include "editor/EditingSurface.h"
#include "editor/EditingSurfaceHost.h"
#include "editor/PaintArea.h"
#include "editor/SurfaceWidgets.h"

namespace {

// Rounded up to whole pixels: (70 + 14) / 15 = 5.
constexpr int kHandleSide = (70 + kTwipsPerPixel - 1) / kTwipsPerPixel;
// The handles' offsets from the paint area's edges, in twips as designed.
constexpr int kBelow = 100 / kTwipsPerPixel + 1;
// 10 / 15 is 0 in whole numbers, so the added 1 is the entire offset; kBelow comes to 6 + 1 = 7.
constexpr int kAcross = 10 / kTwipsPerPixel + 1;

// Reports global positions, because the handle moves during its own drag and positions relative to
// it would shift along.
class Handle : public QWidget {
public:
    Handle(QWidget* parent, Qt::CursorShape shape) : QWidget(parent) {
        setFixedSize(kHandleSide, kHandleSide);
        setCursor(shape);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0, 0, 128));
        setPalette(pal);
    }
    std::function<void(QPoint)> onPress, onMove;
    std::function<void()> onRelease;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (onPress) onPress(e->globalPosition().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (onMove) onMove(e->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        if (onRelease) onRelease();
    }
};

}  // namespace

ResizeHandles::ResizeHandles(EditingSurface& surface, EditingSurfaceHost& host)
    : QObject(&surface), surface_(surface), host_(host) {
    const Qt::CursorShape shapes[3] = {Qt::SizeHorCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor};
    for (int i = 0; i < 3; ++i) {
        auto* h = new Handle(surface.paintScroll->viewport(), shapes[i]);
        h->setObjectName(QString("picPaintResize%1").arg(i));
        // The index is captured by value, so each handle keeps its own after the loop.
        h->onPress = [this, i](QPoint g) { picPaintResize_MouseDown(i, g); };
        h->onMove = [this, i](QPoint g) { picPaintResize_MouseMove(i, g); };
        h->onRelease = [this, i] { picPaintResize_MouseUp(i); };
        picPaintResize[i] = h;
    }
}

// Beside the right edge at half height, below the bottom edge at half width, and the corner
// handle diagonally off both; a handle that would leave the view stays at its edge, so it can
// always be reached.
void ResizeHandles::Place() {
    const QRect r = surface_.picPaint->geometry();
    const QSize view = surface_.paintScroll->viewport()->size();
    const QPoint at[3] = {{r.x() + r.width(), r.y() + r.height() / 2},
                          {r.x() + r.width() / 2 + kAcross, r.y() + r.height() + kBelow},
                          {r.x() + r.width() + kBelow, r.y() + r.height() + 2 * kBelow}};
    for (int i = 0; i < 3; ++i) {
        // The inner max keeps the upper bound from falling below 0 in a view smaller than a
        // handle, as std::clamp requires ordered bounds.
        picPaintResize[i]->move(std::clamp(at[i].x(), 0, std::max(0, view.width() - kHandleSide)),
                                std::clamp(at[i].y(), 0, std::max(0, view.height() - kHandleSide)));
        picPaintResize[i]->show();
        picPaintResize[i]->raise();
    }
}

void ResizeHandles::picPaintResize_MouseDown(int, QPoint global) {
    anchor_ = global;
    // Each step starts from this picture and not from the last result, so pixels cut off earlier
    // in the drag are still there when the pointer comes back.
    start_ = surface_.Picture();
    dragging_ = true;
}

void ResizeHandles::picPaintResize_MouseMove(int Index, QPoint global) {
    if (!dragging_) return;
    const float zoom = surface_.picPaint->zoom();
    // At zoom 4, a pointer 9 pixels from the anchor gives 2.25, rounded to 2 picture pixels.
    const int dx = static_cast<int>(std::lround((global.x() - anchor_.x()) / zoom));
    const int dy = static_cast<int>(std::lround((global.y() - anchor_.y()) / zoom));
    int w = surface_.Picture().width(), h = surface_.Picture().height();
    QPoint moved;
    // A side 10 wide ignores a dx of -10 or less. Its part of the anchor then stays put, so the
    // distance keeps counting from there.
    if (Index != 1 && dx != 0 && w + dx > 0) {
        w += dx;
        moved.rx() = static_cast<int>(std::lround(dx * zoom));
    }
    if (Index != 0 && dy != 0 && h + dy > 0) {
        h += dy;
        moved.ry() = static_cast<int>(std::lround(dy * zoom));
    }
    if (moved.isNull()) return;
    // The anchor advances by the distance used, not to the pointer: after 2 picture pixels at zoom
    // 4 it moves 8, and the ninth pixel counts towards the next step.
    anchor_ += moved;
    picPaintResize[Index]->move(picPaintResize[Index]->pos() + moved);
    surface_.ResizeCanvas(start_, w, h);
    host_.AdjustPaintResizeBox();
    host_.Form_Resize();
}

void ResizeHandles::picPaintResize_MouseUp(int) {
    dragging_ = false;
    start_ = QImage();
}
