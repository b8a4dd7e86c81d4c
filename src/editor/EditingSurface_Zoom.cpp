// The view scale: the Zoom tool's steps and the zoom of the paint area. Zoom is only a view;
// the picture keeps its full resolution.
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

#include "editor/EditingSurface.h"
#include "editor/PaintArea.h"
#include "editor/SurfaceWidgets.h"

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

// Shows the picture at mZoomFactor (1 after a reset) with the picture point (X, Y) in the
// middle of the view where the view allows.
void EditingSurface::ImageZoom(float X, float Y, bool Reset) {
    if (Reset) mZoomFactor = 1.0f;
    picPaint->setZoom(mZoomFactor);
    if (curveOpen()) placeBezierHandles();
    const QSize view = paintScroll->viewport()->size();
    hscPaint->setValue(static_cast<int>(std::lround(X * mZoomFactor - view.width() / 2.0)));
    vscPaint->setValue(static_cast<int>(std::lround(Y * mZoomFactor - view.height() / 2.0)));
}
