#pragma once
// The paint area: shows the surface's picture at the view scale and draws the surface's
// overlay (rubber bands, open shapes, the selection frame) over it without ever putting the
// overlay into the picture. Mouse positions go to the surface in picture pixels.
#include <QImage>
#include <QWidget>

class EditingSurface;

class PaintArea : public QWidget {
    Q_OBJECT
public:
    explicit PaintArea(EditingSurface* surface);

    QImage image;
    float zoom() const { return zoom_; }
    void setZoom(float zoom);
    // Sizes the widget to the picture at the view scale.
    void fitToImage();
    // Repaints the part of the view that shows this rectangle of the picture.
    void updateImageRect(const QRect& imageRect);
    // The view position of a picture point and back.
    QPointF toImage(QPointF view) const { return view / zoom_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    EditingSurface* surface_;
    float zoom_ = 1.0f;
};
