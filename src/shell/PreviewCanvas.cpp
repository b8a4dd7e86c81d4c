#include "shell/PreviewCanvas.h"

#include <QPainter>
#include <cstring>

#include "platform/Picture.h"

PreviewCanvas::PreviewCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName("Preview");
}

bool PreviewCanvas::SetPicture(const Picture& picture) {
    if (picture.isNull()) return false;
    const size_t bytes = size_t(picture.width) * size_t(picture.height) * 4;
    if (picture.bits.size() < bytes) return false;
    if (!dib_.Create(picture.width, picture.height)) return false;
    std::memcpy(dib_.lpBits(), picture.bits.data(), bytes);
    return true;
}

void PreviewCanvas::Resize() {
    update();
}

void PreviewCanvas::Repaint() {
    update();
}

QImage PreviewCanvas::image() const {
    if (!dib_.hDIB() || dib_.Width() <= 0 || dib_.Height() <= 0) return QImage();
    // The working image is bottom-up blue, green, red, x: RGB32 rows read upside down.
    QImage view(dib_.lpBits(), dib_.Width(), dib_.Height(), dib_.BytesPerScanLine(), QImage::Format_RGB32);
    return view.mirrored(false, true);
}

void PreviewCanvas::paintEvent(QPaintEvent*) {
    const QImage picture = image();
    if (picture.isNull()) return;
    QPainter painter(this);
    if (!fitMode_) {
        painter.drawImage(QPoint(0, 0), picture);
        return;
    }
    // A picture one pixel thin keeps one pixel across where the scaling truncates it to none.
    const QSize fitted = picture.size().scaled(size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
}
