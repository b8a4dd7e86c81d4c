// The floating selection: lifting an area with the Select Area tool, dragging it, placing it
// back onto the picture and its dotted frame. The selection is drawn by the paint area over
// the picture, so neither its pixels nor its frame enter the picture before it is placed.
#include <QAction>
#include <QPainter>
#include <cmath>

#include "controls/VbColor.h"
#include "editor/EditingSurface.h"
#include "editor/PaintArea.h"

using vbcolor::nearest;

namespace {

enum MouseEvent { kDown, kMove, kUp };

}  // namespace

// The selection lies one pixel inside the rubber band, so the band is its frame. The rubber
// band's pixels outside the picture come out in the background colour.
void EditingSurface::LiftSelection(const QRect& frame) {
    const QRect area(frame.left() + 1, frame.top() + 1, frame.width() - 2, frame.height() - 2);
    if (area.isEmpty()) {
        CancelSelection();
        return;
    }
    QImage lifted(area.size(), QImage::Format_RGB32);
    lifted.fill(BackColor());
    QPainter(&lifted).drawImage(QPoint(0, 0), Picture(), area);
    selImage_ = lifted;
    selPos_ = area.topLeft();
    // Delete of the unmoved selection clears this area, the inside of the band.
    liftedFrom_ = area;
    selShowing_ = true;
    mSelectionUnmoved = true;
    mSelectionPasted = false;
    mSelectionDragging = false;
    SetSelectionItems(true);
    RefreshOverlay();
}

void EditingSurface::CancelSelection() {
    RefreshOverlay();
}

void EditingSurface::SetSelectionItems(bool enabled) {
    for (QAction* a : {mnuCut, mnuCopy, mnuDelete, mnuCrop})
        if (a) a->setEnabled(enabled);
}

// Hides the selection without putting its pixels anywhere.
void EditingSurface::DropSelection() {
    if (!selShowing_) return;
    selShowing_ = false;
    mSelectionDragging = false;
    selGrabbed_ = false;
    SetSelectionItems(false);
    Painted(SelectionFrameBounds());
    RefreshOverlay();
}

void EditingSurface::PlaceSelection() {
    if (!selShowing_) return;
    selShowing_ = false;
    selGrabbed_ = false;
    mSelectionDragging = false;
    const QRect at = SelectionRect();
    QPainter(&Image()).drawImage(at.topLeft(), selImage_);
    Painted(SelectionFrameBounds());
    // Only a lifted selection put back where it was leaves the picture as it was; pasted
    // pixels are a change even where they were pasted.
    if (!mSelectionUnmoved || mSelectionPasted) SetImageBuffer();
    mSelectionPasted = false;
    SetSelectionItems(false);
    RefreshOverlay();
}

// The frame is the overlay's: the effects call this around their work, which marks the
// selection as changed and shows the frame at the selection's present size.
void EditingSurface::DrawSelectionRect() {
    if (!selShowing_) return;
    mSelectionUnmoved = false;
    Painted(SelectionFrameBounds());
    RefreshOverlay();
}

// The selection's rectangle with its frame one pixel around it.
QRect EditingSurface::SelectionFrameBounds() const {
    if (selImage_.isNull()) return QRect();
    return SelectionRect().adjusted(-1, -1, 1, 1);
}

// The pixels, then the frame just outside them while the selection rests; a selection made by
// Paste has no frame until it is dragged.
void EditingSurface::DrawFloatingSelection(QPainter& p) const {
    if (!selShowing_) return;
    p.drawImage(selPos_, selImage_);
    if (mSelectionPasted || mSelectionDragging) return;
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    const QRect r = SelectionRect();
    p.drawRect(QRectF(r.left() - 1, r.top() - 1, r.width() + 1, r.height() + 1));
}

// A press on the showing selection belongs to the selection until the button comes up again,
// whatever the active tool.
bool EditingSurface::RouteToSelection(int event, int Button, int Shift, float X, float Y) {
    if (event == kDown) {
        if (!selShowing_) return false;
        const QPoint at(static_cast<int>(std::floor(X)), static_cast<int>(std::floor(Y)));
        if (!SelectionRect().contains(at)) return false;
        selGrabbed_ = Button == 1;
        picSelect_MouseDown(Button, Shift, X - selPos_.x(), Y - selPos_.y());
        return true;
    }
    if (!selGrabbed_) return false;
    if (event == kMove) {
        picSelect_MouseMove(Button, Shift, X - selPos_.x(), Y - selPos_.y());
    } else {
        selGrabbed_ = false;
        picSelect_MouseUp(Button, Shift, X - selPos_.x(), Y - selPos_.y());
    }
    return true;
}

// The first left press on a lifted selection clears its source, unless Ctrl alone is held,
// which drags a copy away. The grab point is kept in the selection's own pixels.
void EditingSurface::picSelect_MouseDown(int Button, int Shift, float X, float Y) {
    if (Button == 1) {
        mSelectionDragging = true;
        if (!mSelectionPasted && mSelectionUnmoved && Shift != 2) {
            const QRect source = SelectionRect();
            QPainter(&Image()).fillRect(source, BackColor());
            Painted(source);
            mSelectionUnmoved = false;
            *changed_ = true;
        }
        mStartX = static_cast<int>(nearest(X));
        mStartY = static_cast<int>(nearest(Y));
        mSelectionPasted = false;
        Painted(SelectionFrameBounds());
    }
    ShowToolHelp(0, 0, 0, 0, false);
}

// The point arrives in the selection's pixels, which move with the pointer, so the grab point
// stays under it. Only what the selection leaves and enters is painted again.
void EditingSurface::picSelect_MouseMove(int Button, int /*Shift*/, float X, float Y) {
    if ((Button & 1) == 0 || !mSelectionDragging) return;
    mEndX = static_cast<int>(nearest(X));
    mEndY = static_cast<int>(nearest(Y));
    const QPoint step(mEndX - mStartX, mEndY - mStartY);
    if (step.isNull()) return;
    const QRect before = SelectionFrameBounds();
    selPos_ += step;
    Painted(SelectionFrameBounds());
    // The strips of the former place that the selection uncovered.
    const int dx = step.x(), dy = step.y();
    if (dx != 0)
        Painted(QRect(dx > 0 ? before.left() : before.right() + dx + 1, before.top(), std::abs(dx),
                      before.height())
                    .intersected(before));
    if (dy != 0)
        Painted(QRect(before.left(), dy > 0 ? before.top() : before.bottom() + dy + 1, before.width(),
                      std::abs(dy))
                    .intersected(before));
}

void EditingSurface::picSelect_MouseUp(int Button, int /*Shift*/, float /*X*/, float /*Y*/) {
    if (Button == 1) {
        mSelectionUnmoved = false;
        mSelectionDragging = false;
        Painted(SelectionFrameBounds());
    }
}
