// What the windows that carry a surface do to it as a whole: take a picture handed in, start
// afresh when they load, and give the canvas a new size from the resize handles.
#include <QPainter>

#include "editor/EditingSurface.h"
#include "editor/PaintArea.h"

// Open shapes, a drag and the selection belong to the picture being replaced: they go undrawn.
void EditingSurface::dropOpenWork() {
    mMouseDown = false;
    mResizeDragging = false;
    mPolygonActive = false;
    mPolygonPoints.assign(1, QPoint());
    for (QWidget* h : imgBezier) h->hide();
    CancelSelection();
}

void EditingSurface::HandIn(const QImage& picture) {
    dropOpenWork();
    setPicture(picture);
    ClearImageBuffers();
}

// A load asks no question: whatever an earlier window of this kind held is gone already.
void EditingSurface::ResetForLoad() {
    dropOpenWork();
    QImage blank(Picture().size(), QImage::Format_RGB32);
    blank.fill(BackColor());
    ImageZoom(0, 0, true);
    setPicture(blank);
    setChanged(false);
    ClearImageBuffers();
}

void EditingSurface::ResizeCanvas(const QImage& from, int width, int height) {
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(BackColor());
    QPainter p(&canvas);
    p.drawImage(0, 0, from);
    p.end();
    setPicture(canvas);
}
