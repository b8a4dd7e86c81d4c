/*
 * Paints the surface's small controls and hands their mouse events to callbacks set by the owner;
 * while a callback is empty, its event has no effect. Sizes given in twips become whole pixels by
 * integer division.
 */
#include "editor/SurfaceWidgets.h"

#include <QMouseEvent>
#include <QPainter>

#include "controls/VbInput.h"

Swatch::Swatch(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
    // 255 / 15 gives a square of 17 pixels.
    setFixedSize(255 / kTwipsPerPixel, 255 / kTwipsPerPixel);
}

void Swatch::setColor(const QColor& c) {
    color_ = c;
    update();
}

void Swatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), color_);
    p.setPen(Qt::black);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, hence the -1.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Swatch::mousePressEvent(QMouseEvent* e) {
    if (onPress) onPress(vbinput::vbButton(e->button()));
}

void Swatch::mouseDoubleClickEvent(QMouseEvent*) {
    if (onDoubleClick) onDoubleClick();
}

OptionPanel::OptionPanel(int widthTwips, int heightTwips, QWidget* parent) : QWidget(parent) {
    setFixedSize(widthTwips / kTwipsPerPixel, heightTwips / kTwipsPerPixel);
}

void OptionPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // Scaled only after the border is drawn, so the border stays in pixels while onPaint draws in
    // twips.
    p.scale(1.0 / kTwipsPerPixel, 1.0 / kTwipsPerPixel);
    if (onPaint) onPaint(p);
}

void OptionPanel::mousePressEvent(QMouseEvent* e) {
    // The reverse of the painter's scale: a press at pixel 10 is reported as 150.
    if (onPress)
        onPress(vbinput::vbButton(e->button()), static_cast<int>(e->position().x() * kTwipsPerPixel),
                static_cast<int>(e->position().y() * kTwipsPerPixel));
}

BezierHandle::BezierHandle(QWidget* parent) : QWidget(parent) {
    setFixedSize(60 / kTwipsPerPixel + 2, 60 / kTwipsPerPixel + 2);
    setCursor(Qt::SizeAllCursor);
    hide();
}

void BezierHandle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void BezierHandle::mousePressEvent(QMouseEvent* e) {
    // Global positions stay comparable even if the handle is moved between two events.
    if (onPress) onPress(e->globalPosition().toPoint());
}

void BezierHandle::mouseMoveEvent(QMouseEvent* e) {
    if (onMove) onMove(e->globalPosition().toPoint());
}

void BezierHandle::mouseReleaseEvent(QMouseEvent*) {
    if (onRelease) onRelease();
}
