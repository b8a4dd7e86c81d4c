// The paint area's mouse and key handling for the eighteen tools, the end-point constraint,
// the finishing of open shapes and the Hand tool's panning.
#include <QLineF>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

#include "controls/CursorFile.h"
#include "controls/VbColor.h"
#include "editor/EditingSurface.h"
#include "editor/FloodFill.h"
#include "editor/PaintArea.h"
#include "editor/SurfaceWidgets.h"
#include "platform/Globals.h"

using vbcolor::nearest;

namespace {

bool AllowsCtrl(int tool) {
    return tool == EditingSurface::Line || tool == EditingSurface::Arrow;
}

}  // namespace

// Shift alone puts the end point on a 45-degree diagonal through the anchor at the smaller
// extent; Ctrl alone (Line and Arrow only) makes the line horizontal or vertical; any other
// combination leaves the pointer as it is.
void EditingSurface::ConstrainEndPoint(float X, float Y, int Shift, bool AllowCtrl) {
    const double x0 = mStartX, y0 = mStartY;
    const double dx = std::fabs(X - x0), dy = std::fabs(Y - y0);
    if (Shift == 1) {
        if (dy >= dx) {
            mEndX = static_cast<int>(nearest(X));
            mEndY = static_cast<int>(nearest(Y <= y0 ? y0 - dx : y0 + dx));
        } else {
            mEndX = static_cast<int>(nearest(X <= x0 ? x0 - dy : x0 + dy));
            mEndY = static_cast<int>(nearest(Y));
        }
    } else if (Shift == 2 && AllowCtrl) {
        if (dy < dx) {
            mEndX = static_cast<int>(nearest(X));
            mEndY = mStartY;
        } else {
            mEndX = mStartX;
            mEndY = static_cast<int>(nearest(Y));
        }
    } else {
        mEndX = static_cast<int>(nearest(X));
        mEndY = static_cast<int>(nearest(Y));
    }
}

void EditingSurface::picPaint_MouseDown(int Button, int Shift, float X, float Y) {
    if (RouteToSelection(0, Button, Shift, X, Y)) return;
    const int x = static_cast<int>(nearest(X)), y = static_cast<int>(nearest(Y));
    if (Button == 2) {
        if (mActiveTool == PickColor && Image().rect().contains(x, y))
            lblFillColor->setColor(Image().pixelColor(x, y));
        return;
    }
    if (Button != 1) return;
    mMouseDown = true;
    mStartX = x;
    mStartY = y;
    strokeLast_ = QPointF(X, Y);
    if (PaintAtPointer(X, Y)) return;
    switch (mActiveTool) {
        case PickColor:
            if (Image().rect().contains(x, y)) lblForeColor->setColor(Image().pixelColor(x, y));
            break;
        case Fill:
            Painted(FloodFill(Image(), x, y, StyleBrush(ForeColor(), mFillStyle)));
            break;
        case Pencil: {
            QPainter p(&Image());
            p.setPen(ToolPen(ForeColor()));
            p.drawPoint(x, y);
            Painted(QRect(x, y, 1, 1).adjusted(-mDotSize - 1, -mDotSize - 1, mDotSize + 1, mDotSize + 1));
            break;
        }
        case Text:
            PlaceTextBox(x, y);
            break;
        case Polygon:
            if (!mPolygonActive) {
                mPolygonActive = true;
                mPolygonPoints.assign(1, QPoint(x, y));
            } else {
                mPolygonPoints.push_back(QPoint(x, y));
            }
            RefreshOverlay();
            break;
        case Curve:
            if (!curveOpen()) DrawBezier(true, false, X, Y);
            break;
        case Hand:
            HandPress(X, Y);
            break;
        default:
            if (IsDragShape(mActiveTool) || mActiveTool == Zoom) {
                if (mActiveTool == SelectArea) PlaceSelection();
                mEndX = mStartX;
                mEndY = mStartY;
                RefreshOverlay();
            }
            break;
    }
}

void EditingSurface::picPaint_MouseMove(int Button, int Shift, float X, float Y) {
    if (RouteToSelection(1, Button, Shift, X, Y)) return;
    if (Button != 1 || !mMouseDown) return;
    const int x = static_cast<int>(nearest(X)), y = static_cast<int>(nearest(Y));
    if (PaintAtPointer(X, Y)) return;
    if (IsDragShape(mActiveTool)) {
        ConstrainEndPoint(X, Y, Shift, AllowsCtrl(mActiveTool));
        RefreshOverlay();
        return;
    }
    switch (mActiveTool) {
        case Pencil: {
            mEndX = mStartX;
            mEndY = mStartY;
            mStartX = x;
            mStartY = y;
            QPainter p(&Image());
            p.setPen(ToolPen(ForeColor()));
            p.drawLine(mStartX, mStartY, mEndX, mEndY);
            const int m = mDotSize + 1;
            Painted(
                QRect(QPoint(mStartX, mStartY), QPoint(mEndX, mEndY)).normalized().adjusted(-m, -m, m, m));
            break;
        }
        case Polygon:
            if (mPolygonPoints.size() == 1) mPolygonPoints.push_back(QPoint(x, y));
            mPolygonPoints.back() = QPoint(x, y);
            RefreshOverlay();
            break;
        case Curve:
            for (QPoint& pt : mBezierPoints) pt += QPoint(x - mStartX, y - mStartY);
            mStartX = x;
            mStartY = y;
            placeBezierHandles();
            RefreshOverlay();
            break;
        case Hand:
            if (mResizeDragging) HandMove(X, Y);
            break;
        default:
            break;
    }
}

void EditingSurface::picPaint_MouseUp(int Button, int Shift, float X, float Y) {
    if (RouteToSelection(2, Button, Shift, X, Y)) return;
    if (Button == 1 && mMouseDown) {
        mEndX = static_cast<int>(nearest(X));
        mEndY = static_cast<int>(nearest(Y));
        switch (mActiveTool) {
            case Line:
            case Rectangle:
            case Ellipse:
            case Arrow:
            case RoundedRectangle: {
                ConstrainEndPoint(X, Y, Shift, AllowsCtrl(mActiveTool));
                const QPoint a(mStartX, mStartY), b(mEndX, mEndY);
                mMouseDown = false;  // the rubber band goes with the final shape
                QPainter p(&Image());
                SetShapePenAndBrush(p, mActiveTool);
                DrawToolShape(p, mActiveTool, a, b);
                p.end();
                const int m = mDotSize + 12;
                Painted(QRect(a, b).normalized().adjusted(-m, -m, m, m));
                RefreshOverlay();
                break;
            }
            case SelectArea:
                if (std::abs(mEndX - mStartX) <= 1 || std::abs(mEndY - mStartY) <= 1) {
                    CancelSelection();
                } else {
                    ConstrainEndPoint(X, Y, Shift, false);
                    LiftSelection(QRect(QPoint(std::min(mStartX, mEndX), std::min(mStartY, mEndY)),
                                        QPoint(std::max(mStartX, mEndX), std::max(mStartY, mEndY))));
                }
                break;
            case Zoom:
                ZoomStep(Shift != 2, X, Y);
                break;
            case Hand:
                HandRelease();
                break;
            default:
                break;
        }
        mMouseDown = false;
        RefreshOverlay();
        if (mActiveTool != SelectArea && mActiveTool != Text && mActiveTool != Polygon &&
            mActiveTool != Curve && mActiveTool != Zoom)
            SetImageBuffer();
    }
    if (Button == 2 && mActiveTool == Zoom) ZoomStep(false, X, Y);
}

void EditingSurface::picPaint_KeyUp(int KeyCode, int /*Shift*/) {
    if (KeyCode == 13) cleanup();
}

// Finishes the active tool's open work: places a selection, or draws an open polygon or curve
// for good and records it as one undo step.
void EditingSurface::cleanup() {
    if (mActiveTool == SelectArea) {
        PlaceSelection();
    } else if (mActiveTool == Polygon && mPolygonActive) {
        DrawPolygon(true);
        mPolygonActive = false;
        RefreshOverlay();
        SetImageBuffer();
    } else if (mActiveTool == Curve && curveOpen()) {
        DrawBezier(false, true, 0, 0);
        for (QWidget* h : imgBezier) h->hide();
        RefreshOverlay();
        SetImageBuffer();
    }
}

bool EditingSurface::IsDragShape(int tool) {
    return tool == SelectArea || tool == Line || tool == Rectangle || tool == Ellipse || tool == Arrow ||
           tool == RoundedRectangle;
}

// The tools that do the same at the press and at every move: erase, spray, filter or stamp
// at the pointer. False for the other tools. The Eraser and the Brush also work the way between
// two reported positions, so a fast stroke leaves no gaps.
bool EditingSurface::PaintAtPointer(float X, float Y) {
    const int x = static_cast<int>(nearest(X)), y = static_cast<int>(nearest(Y));
    switch (mActiveTool) {
        case Eraser:
            StampAlong(X, Y, mDotSize + 1, [this](float sx, float sy) {
                EraseAt(static_cast<int>(nearest(sx)), static_cast<int>(nearest(sy)));
            });
            return true;
        case AirBrush:
            DrawAirBrush(x, y, (mDotSize + 1) * 4);
            return true;
        case FilterBrush:
            ApplyFilter(mFilterBrushFilter, x, y);
            return true;
        case Brush:
            StampAlong(X, Y, 3 * (mDotSize + 1),
                       [this](float sx, float sy) { DrawBrush(mBrushShape, sx, sy); });
            return true;
        default:
            return false;
    }
}

// Stamps at the pointer and, after a move, at even steps of at most `spacing` pixels along the
// way from the last stamp, the pointer included.
void EditingSurface::StampAlong(float X, float Y, int spacing,
                                const std::function<void(float, float)>& stamp) {
    const QPointF from = strokeLast_, to(X, Y);
    const double length = QLineF(from, to).length();
    const int steps = std::max(1, static_cast<int>(std::ceil(length / std::max(spacing, 1))));
    for (int i = 1; i <= steps; ++i) {
        const QPointF at = i == steps ? to : from + (to - from) * (static_cast<double>(i) / steps);
        stamp(static_cast<float>(at.x()), static_cast<float>(at.y()));
    }
    strokeLast_ = to;
}

// The Eraser clears a square of the pen's width above and right of the pointer, both corners
// included.
void EditingSurface::EraseAt(int x, int y) {
    const int w = mDotSize + 1;
    const QRect square(QPoint(x, y - w), QPoint(x + w, y));
    QPainter(&Image()).fillRect(square, BackColor());
    Painted(square);
}

// The Hand tool drags the view: the point grabbed stays under the pointer. Positions are
// taken in the scroll area's viewport, in 32-bit integers, so any picture size pans.
void EditingSurface::HandPress(float X, float Y) {
    SetHandCursor("cursors/handgrab.cur", Qt::ClosedHandCursor);
    const QPoint view(static_cast<int>(nearest(X * mZoomFactor)), static_cast<int>(nearest(Y * mZoomFactor)));
    handGrab_ = view + picPaint->pos();
    mStartX = handGrab_.x();
    mStartY = handGrab_.y();
    mResizeStartX = picPaint->pos().x();
    mResizeStartY = picPaint->pos().y();
    handScrollStart_ = QPoint(hscPaint->value(), vscPaint->value());
    mResizeDragging = true;
}

void EditingSurface::HandMove(float X, float Y) {
    const QPoint view(static_cast<int>(nearest(X * mZoomFactor)), static_cast<int>(nearest(Y * mZoomFactor)));
    const QPoint moved = view + picPaint->pos() - handGrab_;
    if (hscPaint->maximum() > 0) hscPaint->setValue(handScrollStart_.x() - moved.x());
    if (vscPaint->maximum() > 0) vscPaint->setValue(handScrollStart_.y() - moved.y());
}

void EditingSurface::HandRelease() {
    mResizeDragging = false;
    SetHandCursor("cursors/handflat.cur", Qt::OpenHandCursor);
}

// A missing or unreadable cursor file never stops the tool: the system's hand stands in.
void EditingSurface::SetHandCursor(const char* file, Qt::CursorShape fallback) {
    if (auto c = LoadCursorFile(gDataFolder + file))
        picPaint->setCursor(*c);
    else
        picPaint->setCursor(fallback);
}
