#include "mainwindow/frmVeskColors.h"

#include <QPointer>

#include "controls/SkinnedWindow.h"
#include "controls/frmColors.h"
#include "mainwindow/frmVesk.h"

QPixmap frmVeskColorsHost::SkinPicture(int index) const {
    return SkinPictures::Picture(index);
}

QPixmap frmVeskColorsHost::FormPicture() const {
    // The main window draws no picture of its own behind its controls.
    return QPixmap();
}

QWidget* frmVeskColorsHost::MainWindow() const {
    return frmVesk::Instance();
}

void frmVeskColorsHost::RedrawMainWindow() {
    frmVesk* main = frmVesk::Instance();
    if (!main || !main->isVisible()) return;
    main->hide();
    main->repaint();
    main->show();
}

namespace frmveskcolors {

frmColors* ShowColorSettings() {
    static frmVeskColorsHost host;
    static QPointer<frmColors> window;
    colorshost::Register(&host);
    if (!window) {
        window = new frmColors(frmVesk::Instance());
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    return window;
}

}  // namespace frmveskcolors
