// Opening Make It Fit from the main window: the menu command and the button beside it.
#include <QTabBar>

#include "mainwindow/frmVesk.h"
#include "output/PictureBox.h"
#include "output/frmMakeItFit.h"

void frmVesk::mnumakeitfit_Click() {
    // Make It Fit hands its result back through the window's host, registered here at the latest.
    InitSavingAndStatistics();
    frmMakeItFit::mnumakeitfit(Image2->GetPicture());
}

void frmVesk::btnMakeFit_Click() {
    mnumakeitfit_Click();
    // The statistics stay in view while the dialog works.
    TabStrip1->setCurrentIndex(1);
    TabStrip1_Click();
}
