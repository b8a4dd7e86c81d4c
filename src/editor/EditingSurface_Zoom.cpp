// The view scale: the Zoom tool's steps and the zoom of the paint area. Zoom is only a view;
// the picture keeps its full resolution.
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

#include "editor/EditingSurface.h"
#include "editor/EditingSurfaceHost.h"
#include "editor/PaintArea.h"
#include "editor/SurfaceWidgets.h"
#include "effects/mdlEffect.h"
#include "platform/Rounding.h"

// In: by 1.25 while the zoomed picture stays within 50,000 twips a side. Out: by 1.25 while
// the zoomed picture keeps at least one pixel a side.
void EditingSurface::ZoomStep(bool in, float X, float Y) {
    const double w = Picture().width(), h = Picture().height();
    if (in) {
        if (w * kTwipsPerPixel * mZoomFactor * 1.25 * 2 > 100000 ||
            h * kTwipsPerPixel * mZoomFactor * 1.25 * 2 > 100000)
            return;
        mZoomFactor = mZoomFactor * 1.25f;
    } else {
        const float next = mZoomFactor / 1.25f;
        if (w * next < 1 || h * next < 1) return;
        mZoomFactor = next;
    }
    ImageZoom(X, Y, false);
}

// The zoom step shows the picture at mZoomFactor with the picture point (X, Y) as near the
// middle of the view as the scroll range allows; the reset shows it at 1:1 again. Either way
// the picture keeps its full resolution, so what was drawn while zoomed stays.
void EditingSurface::ImageZoom(float X, float Y, bool Reset) {
    if (Reset) {
        if (mZoomFactor == 1.0f) return;
        mZoomFactor = 1.0f;
        picPaint->setZoom(mZoomFactor);
        if (curveOpen()) placeBezierHandles();
        if (host_) {
            host_->AdjustPaintResizeBox();
            host_->Form_Resize();
            host_->ShowPaintResizeHandles(true);
        }
        return;
    }
    if (effectBusy_) return;
    gResizeFactorX = mZoomFactor;
    gResizeFactorY = mZoomFactor;
    picPaint->setZoom(mZoomFactor);
    if (curveOpen()) placeBezierHandles();
    if (host_) {
        host_->ShowPaintResizeHandles(false);
        host_->AdjustPaintResizeBox();
        host_->Form_Resize();
    }
    // Each bar scrolls to where the point sits in the middle: (p - v / 2) / (P - v) of its
    // range, with p the point and P the paint area's extent in view pixels, v the visible
    // extent; a picture no larger than the view does not scroll.
    const QSize view = paintScroll->viewport()->size();
    const auto centre = [](QScrollBar* bar, double point, int extent, int visible) {
        if (bar->maximum() <= 0 || extent <= visible) return;
        const double v =
            rounding::RoundHalfEven((point - visible / 2.0) / (extent - visible) * bar->maximum());
        bar->setValue(v < 0 ? 0 : v > bar->maximum() ? bar->maximum() : static_cast<int>(v));
    };
    centre(hscPaint, double{X} * mZoomFactor, picPaint->width(), view.width());
    centre(vscPaint, double{Y} * mZoomFactor, picPaint->height(), view.height());
    picPaint->setFocus();
}
