#pragma once
// The main window as the colour settings window sees it, and the main window's routine that
// opens that window: one instance at a time, shown modeless.
#include "controls/ColorsHost.h"

class frmColors;

class frmVeskColorsHost : public ColorsHost {
public:
    QPixmap SkinPicture(int index) const override;
    QPixmap FormPicture() const override;
    QWidget* MainWindow() const override;
    void RedrawMainWindow() override;
};

namespace frmveskcolors {
// Registers the main window with the colour settings window, makes the window when there is
// none and shows it modeless. Closing the window ends it; the next call makes a new one.
frmColors* ShowColorSettings();
// The colour settings window while it is shown, else nullptr.
frmColors* IfShown();
}  // namespace frmveskcolors
