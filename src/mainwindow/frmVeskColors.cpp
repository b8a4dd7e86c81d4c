/*
 * Presents the main window to the colour settings window and opens that window. ShowColorSettings
 * registers a single static host, then reuses the live window or builds a new one. The QPointer
 * goes null when Qt deletes the window, which is how a closed window is told from an open one.
 */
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

namespace {

// The one colour settings window while it exists.
QPointer<frmColors>& theWindow() {
    static QPointer<frmColors> window;
    return window;
}

}  // namespace

frmColors* ShowColorSettings() {
    static frmVeskColorsHost host;
    QPointer<frmColors>& window = theWindow();
    colorshost::Register(&host);
    if (!window) {
        window = new frmColors(frmVesk::Instance());
        // Without this attribute a closed window would only be hidden, and the next call would
        // show it again with its old state.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    return window;
}

frmColors* IfShown() {
    frmColors* window = theWindow();
    return window && window->isVisible() ? window : nullptr;
}

}  // namespace frmveskcolors
