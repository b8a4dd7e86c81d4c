// The main window's right-click menus, the wizard launchers, the crop command and the openers
// of the image properties dialog.
#include <QCursor>
#include <QFrame>
#include <QMenu>
#include <QMouseEvent>

#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/fProperties.h"
#include "mainwindow/frmVesk.h"
#include "mainwindow/frmmenus.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"

void frmVesk::installPopupMenus() {
    if (mPopupMenusInstalled) return;
    mPopupMenusInstalled = true;
    connect(Canvas, &ucCanvas::MouseDown, this, &frmVesk::Canvas_MouseDown);
    // The navigator bar's own press handler drags the bar; the right button opens its menu.
    onEvent(frmimagesnext, [this](QEvent* e) {
        if (e->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(e)->button() == Qt::RightButton &&
            static_cast<QMouseEvent*>(e)->buttons() == Qt::RightButton)
            PopupMenu(frmmenus::instance().mnuNavigator);
        return false;
    });
}

void frmVesk::PopupMenu(QMenu* menu) {
    menu->exec(QCursor::pos());
}

void frmVesk::Canvas_MouseDown(int Button, int Shift, int X, int Y) {
    (void)Shift, (void)X, (void)Y;
    // The right button alone; the left and middle buttons pan and crop.
    if (Button == 2) PopupMenu(frmmenus::instance().mnuCanvas);
}

void frmVesk::cboQuickSize_MouseDown(int Button, int Shift, int X, int Y) {
    (void)Shift, (void)X, (void)Y;
    if (Button == 2) PopupMenu(frmmenus::instance().mnuQuickSize);
}

// ---- Wizard launchers ----
// Each holds the window's command guard while the wizard's start lets pending events run, so
// that a second command asked for meanwhile does not start.

void frmVesk::btnCDSlideShow_Click() {
    CommandGuard guard(mResizing);
    if (!guard.entered()) return;
    mdlGeneral::OpenMultiEditWizard("CD");
}

void frmVesk::mnuDiscslideshow_Click() {
    btnCDSlideShow_Click();
}

void frmVesk::btnMultiEmail_Click() {
    CommandGuard guard(mResizing);
    if (!guard.entered()) return;
    // The wizard open in another mode is unloaded first, once the wizard exists.
    mdlGeneral::OpenMultiEditWizard("Email");
    desktop::DoEvents();
}

void frmVesk::mnuMultiplePictures_Click() {
    CommandGuard guard(mResizing);
    if (!guard.entered()) return;
    mdlGeneral::OpenMultiEditWizard("Email");
    desktop::DoEvents();
}

// The button row's "Batch" and "Icon" open what their captions name: the batch wizard, as the
// tool bar's "Multi Resize" does, and the icon creator, as its "Icon Creator" does.
void frmVesk::btnHide_Click() {
    btnResize_Click();
}

void frmVesk::btnIconSave_Click() {
    ToolBar_ButtonClick("IconCreator");
}

// ---- Crop ----

void frmVesk::mnuCrop_Click() {
    btnCropQuick_Click();
}

// ---- Image properties ----

void frmVesk::btnProperties_Click() {
    CommandGuard guard(mResizing);
    if (!guard.entered()) return;
    // Loading fills the values; showing it again brings it forward and reloads the preview.
    QPointer<fProperties> dialog = &fProperties::Load(this);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    desktop::DoEvents();
    if (!dialog) return;
    dialog->ImageLoad();
    desktop::DoEvents();
}

void frmVesk::mnuProp_Click() {
    // A dialog open modeless from the button cannot turn modal: it is brought forward.
    if (fProperties* open = fProperties::Instance(); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    QPointer<fProperties> dialog = &fProperties::Load(this);
    dialog->setModal(true);
    QuestionService::instance().execDialog(*dialog);
    delete dialog.data();
}
