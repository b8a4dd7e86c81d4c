// Drawing on the picture: pens and brushes from the chosen styles, the tools' shapes, the air
// brush, arrow, brush stamps, curve and polygon, and the overlay that shows what is still
// being dragged or left open without touching the picture.
#include <QPainter>
#include <QPainterPath>
#include <chrono>
#include <cmath>
#include <random>

#include "controls/VbColor.h"
#include "editor/EditingSurface.h"
#include "editor/PaintArea.h"
#include "editor/SurfaceWidgets.h"

using vbcolor::nearest;

namespace {

constexpr double kPi = 3.14159265358979;

QRectF Box(QPoint a, QPoint b) {
    const QRect r = QRect(a, b).normalized();
    return QRectF(r.left(), r.top(), r.width() - 1, r.height() - 1);
}

}  // namespace

// Pens are mDotSize + 1 pixels wide. A line style applies to the 1-pixel pen only: wider
// styled pens draw solid, as on the platform the editor was designed for.
QPen EditingSurface::ToolPen(const QColor& color) const {
    static const Qt::PenStyle kStyles[5] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                            Qt::DashDotDotLine};
    const int width = mDotSize + 1;
    const Qt::PenStyle style =
        width == 1 && mBorderStyle >= 0 && mBorderStyle < 5 ? kStyles[mBorderStyle] : Qt::SolidLine;
    return QPen(color, width, style, width == 1 ? Qt::SquareCap : Qt::RoundCap, Qt::RoundJoin);
}

// The Fill Style items: solid, transparent, then the six hatches.
QBrush EditingSurface::StyleBrush(const QColor& color, int style) const {
    static const Qt::BrushStyle kStyles[8] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                              Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                              Qt::CrossPattern, Qt::DiagCrossPattern};
    return QBrush(color, style >= 0 && style < 8 ? kStyles[style] : Qt::SolidPattern);
}

// The pen and brush of a shape tool: lines in the fore colour; boxes, ellipses and polygons
// by the fill option (outline only, outline in the fore colour around a fill, or fill only,
// its outline in the fill colour).
void EditingSurface::SetShapePenAndBrush(QPainter& p, int tool) const {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrushOrigin(0, 0);
    if (tool == SelectArea) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        return;
    }
    if (tool == Line || tool == Arrow) {
        p.setPen(ToolPen(ForeColor()));
        p.setBrush(Qt::NoBrush);
        return;
    }
    switch (mFillOption) {
        case 1:
            p.setPen(ToolPen(ForeColor()));
            p.setBrush(StyleBrush(FillColor(), mFillStyle));
            break;
        case 2:
            p.setPen(ToolPen(FillColor()));
            p.setBrush(StyleBrush(FillColor(), mFillStyle));
            break;
        default:
            p.setPen(ToolPen(ForeColor()));
            p.setBrush(Qt::NoBrush);
            break;
    }
}

// Boxes have both corners on their outline; the ellipse is inscribed in the drag rectangle
// and is not drawn while that rectangle has no width.
void EditingSurface::DrawToolShape(QPainter& p, int tool, QPoint a, QPoint b) const {
    switch (tool) {
        case Line:
            p.drawLine(a, b);
            break;
        case SelectArea:
        case Rectangle:
            if (a != b || tool == SelectArea) p.drawRect(Box(a, b));
            break;
        case Ellipse:
            if (a.x() != b.x()) p.drawEllipse(Box(a, b));
            break;
        case RoundedRectangle:
            p.drawRoundedRect(Box(a, b), 5, 5, Qt::AbsoluteSize);
            break;
        case Arrow:
            DrawArrow(p, a.x(), a.y(), b.x(), b.y());
            break;
        default:
            break;
    }
}

// The shaft, then two 10-pixel strokes at 45 degrees on either side, trailing back toward the
// start whichever way the arrow points.
void EditingSurface::DrawArrow(QPainter& p, int X1, int Y1, int X2, int Y2) const {
    p.drawLine(X1, Y1, X2, Y2);
    const float theta =
        X2 != X1 ? static_cast<float>(std::atan(static_cast<double>(Y2 - Y1) / (X2 - X1)) * 180 / kPi)
                 : 90.0f;
    int s = 0;
    if (X2 > X1 || (X2 == X1 && Y2 > Y1))
        s = 1;
    else if (X2 < X1 || (X2 == X1 && Y2 < Y1))
        s = -1;
    const double rad = kPi / 180;
    const QPoint a(static_cast<int>(nearest(X2 - 10.0 * s * std::cos((theta + 45) * rad))),
                   static_cast<int>(nearest(Y2 - 10.0 * s * std::sin((theta + 45) * rad))));
    const QPoint b(static_cast<int>(nearest(X2 - 10.0 * s * std::cos((45 - theta) * rad))),
                   static_cast<int>(nearest(Y2 + 10.0 * s * std::sin((45 - theta) * rad))));
    p.drawLine(QPoint(X2, Y2), a);
    p.drawLine(QPoint(X2, Y2), b);
}

// Size² / 4 single pixels in the fore colour, uniform over a square of side Size centred on
// (X, Y). The generator is seeded afresh on every call.
void EditingSurface::DrawAirBrush(int X, int Y, int Size) {
    const auto seed =
        airBrushSeed_ ? *airBrushSeed_
                      : static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const long n = nearest(Size * Size * 0.25);
    QImage& img = Image();
    const QRgb fore = ForeColor().rgb();
    for (long i = 0; i < n; ++i) {
        const double r1 = unit(rng), r2 = unit(rng);
        const int px = static_cast<int>(std::floor(X - Size / 2.0 + Size * r1));
        const int py = static_cast<int>(std::floor(Y - Size / 2.0 + Size * r2));
        if (img.rect().contains(px, py)) img.setPixel(px, py, fore);
    }
    Painted(QRect(X - Size / 2 - 1, Y - Size / 2 - 1, Size + 2, Size + 2));
}

// A stamp 2r + 1 pixels wide (r = 3 × pen width) in the fore colour, drawn with a 1-pixel pen.
void EditingSurface::DrawBrush(int Shape, float X, float Y) {
    const int w = mDotSize + 1, r = 3 * w;
    const int x = static_cast<int>(nearest(X)), y = static_cast<int>(nearest(Y));
    const QColor fore = ForeColor();
    QPainter p(&Image());
    p.setBrushOrigin(0, 0);
    p.setPen(QPen(fore, 1, Qt::SolidLine, Qt::SquareCap));
    p.setBrush(Qt::NoBrush);
    switch (Shape) {
        case 0:
            p.fillRect(QRect(x - r, y - r, 2 * r + 1, 2 * r + 1), fore);
            break;
        case 1:
            p.setBrush(StyleBrush(fore, mFillStyle));
            p.drawEllipse(QPoint(x, y), r, r);
            break;
        case 2:
            p.drawRect(QRect(x - r, y - r, 2 * r, 2 * r));
            break;
        case 3:
            p.drawEllipse(QPoint(x, y), r, r);
            break;
        case 4:
            p.drawLine(x - r, y, x + r, y);
            p.drawLine(x, y - r, x, y + r);
            break;
        case 5:
            p.drawLine(x - r, y + r, x + r, y - r);
            p.drawLine(x - r, y - r, x + r, y + r);
            break;
        case 6:
            p.drawLine(x - r, y + r, x + r, y - r);
            break;
        case 7:
            p.drawLine(x - r, y - r, x + r, y + r);
            break;
        case 8:
            p.drawLine(x - r, y, x + r, y);
            break;
        case 9:
            p.drawLine(x, y - r, x, y + r);
            break;
        default:
            return;
    }
    Painted(QRect(x - r - 1, y - r - 1, 2 * r + 3, 2 * r + 3));
}

bool EditingSurface::curveOpen() const {
    return !imgBezier[0]->isHidden();
}

// Each handle is centred on its curve point, at the view scale.
void EditingSurface::placeBezierHandles() {
    for (int i = 0; i < 4; ++i) {
        QWidget* h = imgBezier[i];
        const QPoint c(static_cast<int>(nearest(mBezierPoints[i].x() * mZoomFactor)),
                       static_cast<int>(nearest(mBezierPoints[i].y() * mZoomFactor)));
        h->move(c - QPoint(h->width() / 2, h->height() / 2));
    }
}

// A new curve runs from the upper left to the lower right of a 100-pixel square around the
// press, its control points on the other two corners; a final curve goes into the picture.
void EditingSurface::DrawBezier(bool PlaceHandles, bool Final, float X, float Y) {
    if (PlaceHandles) {
        // The handles' top-left corners lie 50 pixels out; the curve runs through their centres.
        const int x = static_cast<int>(nearest(X)), y = static_cast<int>(nearest(Y));
        const int c = 60 / kTwipsPerPixel / 2;
        mBezierPoints = {QPoint(x - 50 + c, y - 50 + c), QPoint(x + 50 + c, y - 50 + c),
                         QPoint(x - 50 + c, y + 50 + c), QPoint(x + 50 + c, y + 50 + c)};
        placeBezierHandles();
        for (QWidget* h : imgBezier) {
            h->show();
            h->raise();
        }
    }
    if (Final) {
        QPainterPath path(mBezierPoints[0]);
        path.cubicTo(mBezierPoints[1], mBezierPoints[2], mBezierPoints[3]);
        QPainter p(&Image());
        p.setPen(ToolPen(ForeColor()));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.end();
        const int m = mDotSize + 2;
        Painted(path.boundingRect().toAlignedRect().adjusted(-m, -m, m, m));
    } else {
        RefreshOverlay();
    }
}

// A final polygon is closed, filled by the fill option with the odd-even rule, so that a
// star's middle stays open.
void EditingSurface::DrawPolygon(bool Final) {
    if (!Final) {
        RefreshOverlay();
        return;
    }
    if (mPolygonPoints.empty()) return;
    QPainter p(&Image());
    SetShapePenAndBrush(p, Polygon);
    p.drawPolygon(mPolygonPoints.data(), static_cast<int>(mPolygonPoints.size()), Qt::OddEvenFill);
    p.end();
    QRect bounds;
    for (const QPoint& pt : mPolygonPoints) bounds |= QRect(pt, QSize(1, 1));
    const int m = mDotSize + 2;
    Painted(bounds.adjusted(-m, -m, m, m));
}

// An open polygon or curve is shown again in the current pen after a change of pen.
void EditingSurface::FinishShape() {
    if ((mActiveTool == Polygon && mPolygonActive) || (mActiveTool == Curve && curveOpen())) RefreshOverlay();
}

void EditingSurface::DrawOverlay(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawFloatingSelection(p);
    if (mMouseDown && IsDragShape(mActiveTool)) {
        SetShapePenAndBrush(p, mActiveTool);
        DrawToolShape(p, mActiveTool, QPoint(mStartX, mStartY), QPoint(mEndX, mEndY));
    }
    if (mActiveTool == Polygon && mPolygonActive && mPolygonPoints.size() >= 2) {
        p.setPen(ToolPen(ForeColor()));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(mPolygonPoints.data(), static_cast<int>(mPolygonPoints.size()));
    }
    if (curveOpen()) {
        QPainterPath path(mBezierPoints[0]);
        path.cubicTo(mBezierPoints[1], mBezierPoints[2], mBezierPoints[3]);
        p.setPen(ToolPen(ForeColor()));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
}

QRect EditingSurface::OverlayBounds() const {
    QRect r;
    if (mMouseDown) r |= QRect(QPoint(mStartX, mStartY), QPoint(mEndX, mEndY)).normalized();
    if (mPolygonActive)
        for (const QPoint& pt : mPolygonPoints) r |= QRect(pt, QSize(1, 1));
    if (curveOpen())
        for (const QPoint& pt : mBezierPoints) r |= QRect(pt, QSize(1, 1));
    if (r.isNull()) return r;
    const int m = mDotSize + 12;  // the pen and an arrow's head
    return r.adjusted(-m, -m, m, m);
}

void EditingSurface::RefreshOverlay() {
    const QRect now = OverlayBounds();
    picPaint->updateImageRect(overlayShown_ | now);
    overlayShown_ = now;
}

void EditingSurface::Painted(const QRect& imageRect) {
    picPaint->updateImageRect(imageRect);
}

// Dragging one handle moves that point of the curve; the grabbed spot stays under the pointer.
void EditingSurface::bezierHandle_MouseDown(int Index, QPoint global) {
    bezierGrab_ = Index;
    bezierGrabGlobal_ = global;
    bezierGrabPoint_ = mBezierPoints[Index];
    mResizeDragging = true;
}

void EditingSurface::bezierHandle_MouseMove(int Index, QPoint global) {
    if (!mResizeDragging || bezierGrab_ != Index) return;
    const QPointF moved = QPointF(global - bezierGrabGlobal_) / mZoomFactor;
    mBezierPoints[Index] =
        bezierGrabPoint_ + QPoint(static_cast<int>(nearest(moved.x())), static_cast<int>(nearest(moved.y())));
    placeBezierHandles();
    RefreshOverlay();
}

void EditingSurface::bezierHandle_MouseUp() {
    mResizeDragging = false;
    bezierGrab_ = -1;
}
