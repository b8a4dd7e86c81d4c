/*
 * Resizes a widget from the outside so that its contents area gets the wanted size.
 */
#include "shell/modResizeBlt.h"

#include <QWidget>

namespace modResizeBlt {

void SizePictureBoxClient(QWidget* box, int w, int h) {
    if (!box) return;
    const QRect inner = box->contentsRect();
    // A box 100 wide with 96 inside gives dx 4, so w 200 makes it 204 wide.
    const int dx = box->width() - inner.width();
    const int dy = box->height() - inner.height();
    const long outerW = long(w) + dx;
    const long outerH = long(h) + dy;
    if (outerW < 0 || outerH < 0 || outerW > 32767 || outerH > 32767) return;
    box->setGeometry(box->x(), box->y(), int(outerW), int(outerH));
}

}  // namespace modResizeBlt
