/*
 * Shows the picture at the current zoom, lets the surface draw its overlay on top, and passes
 * mouse and Enter events on to the surface with positions divided by the zoom. The widget's size
 * derives from the picture and the zoom: setZoom refreshes it, but code that replaces the public
 * image has to call fitToImage itself.
 */
#include "editor/PaintArea.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "controls/VbInput.h"
#include "editor/EditingSurface.h"

using namespace vbinput;

PaintArea::PaintArea(EditingSurface* surface) : QWidget(nullptr), surface_(surface) {
    setObjectName("picPaint");
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent must cover every exposed pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    image = QImage(1, 1, QImage::Format_RGB32);
    image.fill(Qt::white);
}

void PaintArea::setZoom(float zoom) {
    zoom_ = zoom;
    fitToImage();
    update();
}

void PaintArea::fitToImage() {
    // Rounding up keeps a partly covered last pixel visible: 101 pixels at zoom 0.5 need 51.
    resize(std::max(1, static_cast<int>(std::ceil(image.width() * zoom_))),
           std::max(1, static_cast<int>(std::ceil(image.height() * zoom_))));
}

void PaintArea::updateImageRect(const QRect& imageRect) {
    if (imageRect.isEmpty()) return;
    const QRectF view(imageRect.x() * zoom_, imageRect.y() * zoom_, imageRect.width() * zoom_,
                      imageRect.height() * zoom_);
    // Rounded outwards with one pixel to spare: picture column 3 at zoom 1.5 spans 4.5 to 6, so
    // view columns 3 to 6 are repainted.
    update(view.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void PaintArea::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    // Each exposed rectangle on its own, so that a moving selection costs what it covers, not
    // the bounding box of everything it touched.
    for (const QRect& view : e->region()) {
        p.fillRect(view, palette().color(QPalette::Window));
        if (zoom_ == 1.0f) {
            p.drawImage(view.topLeft(), image, view.intersected(image.rect()));
        } else {
            // Only the picture pixels under the exposed part are scaled.
            const QRect src =
                QRectF(view.x() / zoom_, view.y() / zoom_, view.width() / zoom_, view.height() / zoom_)
                    .toAlignedRect()
                    .intersected(image.rect());
            // Computed back from the rounded source, so that each picture pixel lands in the same
            // place whichever part is exposed.
            const QRectF dst(src.x() * zoom_, src.y() * zoom_, src.width() * zoom_, src.height() * zoom_);
            p.drawImage(dst, image, src);
        }
    }
    // From here the painter works in picture pixels, which is what the overlay is drawn in.
    p.scale(zoom_, zoom_);
    surface_->DrawOverlay(p);
}

void PaintArea::mousePressEvent(QMouseEvent* e) {
    const QPointF pt = toImage(e->position());
    surface_->picPaint_MouseDown(vbButton(e->button()), vbShift(e->modifiers()), static_cast<float>(pt.x()),
                                 static_cast<float>(pt.y()));
}

void PaintArea::mouseMoveEvent(QMouseEvent* e) {
    const QPointF pt = toImage(e->position());
    const float x = static_cast<float>(pt.x()), y = static_cast<float>(pt.y());
    // A move event has no single button of its own, so the set of held buttons is passed.
    surface_->picPaint_MouseMove(vbButtons(e->buttons()), vbShift(e->modifiers()), x, y);
    surface_->ShowToolHelp(0, x, y, 0, false);
}

void PaintArea::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF pt = toImage(e->position());
    surface_->picPaint_MouseUp(vbButton(e->button()), vbShift(e->modifiers()), static_cast<float>(pt.x()),
                               static_cast<float>(pt.y()));
    surface_->ShowToolHelp(0, 0, 0, 0, false);
}

void PaintArea::keyReleaseEvent(QKeyEvent* e) {
    // Return and the keypad's Enter both arrive as key code 13.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        surface_->picPaint_KeyUp(13, vbShift(e->modifiers()));
    else
        QWidget::keyReleaseEvent(e);
}
