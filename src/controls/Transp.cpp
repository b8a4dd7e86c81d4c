/*
 * Shapes a window by rendering its background into an image and masking out one colour, and hands
 * window dragging on to the shell.
 */
#include "controls/Transp.h"

#include <QBitmap>
#include <QImage>
#include <QWidget>

#include "controls/VbColor.h"
#include "shell/DragWindow.h"

namespace Transp {

void MakeWindowRegion(QWidget* Form, long TransparentColor) {
    if (!Form || Form->width() <= 0 || Form->height() <= 0) return;
    // RGB32 pixels read as fully opaque, as ToQRgb's result is, so equal colours match.
    QImage surface(Form->size(), QImage::Format_RGB32);
    Form->render(&surface, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QImage mask = surface.createMaskFromColor(vbcolor::ToQRgb(TransparentColor), Qt::MaskInColor);
    Form->setMask(QBitmap::fromImage(mask));
}

void DragWindow(QWidget* Form) {
    GlobalFunctions::DragWindow(Form);
}

}  // namespace Transp
