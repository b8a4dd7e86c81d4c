/*
 * Scales alpha to Qt's opacity range of 0.0 to 1.0, so 51 becomes 0.2.
 */
#include "shell/modTransparentForm.h"

#include <QWidget>

namespace modTransparentForm {

int SetWindowAlpha(QWidget* window, int alpha) {
    if (alpha < 0 || alpha > 255) return 1;
    if (!window) return 2;
    window->setWindowOpacity(alpha / 255.0);
    return 0;
}

}  // namespace modTransparentForm
