/*
 * Holds the pop-up menus for the canvas, the image navigator and the quick sizes in one hidden
 * owner object, created on first use. The constructor ties each item to a handler of this class,
 * and the handler passes the command to the main window, looked up anew at each click. The work
 * and nearly all state stay in the main window, so a change in what a command does belongs there.
 * The fit tick is the exception: the main window writes it back here.
 */
#include "mainwindow/frmmenus.h"

#include <QCoreApplication>
#include <QFrame>
#include <QMenu>

#include "controls/ucCanvas.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmVesk.h"

namespace {

// Null until instance() is first called and again after DeleteMenus.
frmmenus* gMenus = nullptr;

// The window goes with the application object, before the widgets' machinery does.
void DeleteMenus() {
    delete gMenus;
    gMenus = nullptr;
}

// The owner deletes the menu, so the pointers kept in the class need no delete of their own.
QMenu* NewMenu(QWidget* owner, const char* name, const QString& title) {
    auto* menu = new QMenu(title, owner);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// Runs `command` on the main window of the process, when there is one.
template <typename Command>
void OnWindow(Command command) {
    // Without a main window the command is silently dropped.
    if (frmVesk* w = frmVesk::Instance()) command(*w);
}

}  // namespace

// The object is the parent widget of its menus, so the application object must exist before the
// first call.
frmmenus& frmmenus::instance() {
    if (!gMenus) {
        gMenus = new frmmenus;
        // Registered once for each object created. Qt runs the routine from the application
        // object's destructor; a plain static object could outlive the application, which widgets
        // must not.
        qAddPostRoutine(DeleteMenus);
    }
    return *gMenus;
}

frmmenus::frmmenus() {
    setObjectName("frmmenus");
    // Adds one item and connects it. The menu owns the action; the member pointer to the handler
    // is captured by value, since the lambda runs long after the constructor has returned.
    const auto item = [this](QMenu* menu, const char* name, const QString& caption,
                             void (frmmenus::*handler)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };

    mnuCanvas = NewMenu(this, "mnuCanvas", "Canvas");
    mnuFit = item(mnuCanvas, "mnuFit", "Fit mode", &frmmenus::mnuFit_Click);
    mnuFit->setCheckable(true);
    // Starts ticked to agree with the main window's zoom list, which opens on "Fit screen". Later
    // changes come from frmVesk::setFitChecks.
    mnuFit->setChecked(true);
    mnuEmail = item(mnuCanvas, "mnuEmail", "Email Image...", &frmmenus::mnuEmail_Click);
    mnuRotateLeft = item(mnuCanvas, "mnuRotateLeft", "Rotate Left", &frmmenus::mnuRotateLeft_Click);
    mnuRotateRight = item(mnuCanvas, "mnuRotateRight", "Rotate Right", &frmmenus::mnuRotateRight_Click);
    mnuZoomIn = item(mnuCanvas, "mnuZoomIn", "Zoom in", &frmmenus::mnuZoomIn_Click);
    mnuZoomOut = item(mnuCanvas, "mnuZoomOut", "Zoom out", &frmmenus::mnuZoomOut_Click);
    ZoomNormal = item(mnuCanvas, "ZoomNormal", "Zoom normal", &frmmenus::ZoomNormal_Click);
    mnuUndo = item(mnuCanvas, "mnuUndo", "Undo", &frmmenus::mnuUndo_Click);
    mnuRedo = item(mnuCanvas, "mnuRedo", "Redo", &frmmenus::mnuRedo_Click);
    // Redo starts hidden, though its action is created and connected like the others.
    mnuRedo->setVisible(false);
    mnuCopy = item(mnuCanvas, "mnuCopy", "Copy to clipboard", &frmmenus::mnuCopy_Click);
    mnuCrop = item(mnuCanvas, "mnuCrop", "Crop...", &frmmenus::mnuCrop_Click);
    mnuMoveNext = item(mnuCanvas, "mnuMoveNext", "Move to next image", &frmmenus::mnuMoveNext_Click);
    mnuMovePrevious =
        item(mnuCanvas, "mnuMovePrevious", "Move to previous image", &frmmenus::mnuMovePrevious_Click);
    mnuProperties = item(mnuCanvas, "mnuProperties", "Properties...", &frmmenus::mnuProperties_Click);
    mnuSaveAs = item(mnuCanvas, "mnuSaveAs", "Save As...", &frmmenus::mnuSaveAs_Click);

    mnuNavigator = NewMenu(this, "mnuNavigator", "Navigator");
    mnuNext = item(mnuNavigator, "mnuNext", "Next Image", &frmmenus::mnuNext_Click);
    mnuPrevious = item(mnuNavigator, "mnuPrevious", "Previous Image", &frmmenus::mnuPrevious_Click);
    MnuHide = item(mnuNavigator, "MnuHide", "Hide", &frmmenus::MnuHide_Click);

    mnuQuickSize = NewMenu(this, "mnuQuickSize", "Quick Size");
    mnuAdd = item(mnuQuickSize, "mnuAdd", "Add as Preset Size", &frmmenus::mnuAdd_Click);
    mnuOpen = item(mnuQuickSize, "mnuOpen", "Open Preset Size Manager", &frmmenus::mnuOpen_Click);
}

void frmmenus::mnuFit_Click() {
    // The item ticks itself when chosen; the fit button sets the tick to the fit mode.
    OnWindow([](frmVesk& w) { w.btnFit_Click(); });
}
void frmmenus::mnuEmail_Click() {
    // Unlike the tool bar's "Email", no save question comes first.
    OnWindow([](frmVesk& w) { w.SendMail(); });
}
void frmmenus::mnuRotateLeft_Click() {
    OnWindow([](frmVesk& w) { w.btnRotateLeft_Click(); });
}
void frmmenus::mnuRotateRight_Click() {
    OnWindow([](frmVesk& w) { w.btnRotateRight_Click(); });
}
// The window's zoom button decides the step, including the limit and the way out of fit mode.
void frmmenus::mnuZoomIn_Click() {
    OnWindow([](frmVesk& w) { w.btnZoomQuick_Click(); });
}
void frmmenus::mnuZoomOut_Click() {
    OnWindow([](frmVesk& w) { w.btnZoomOut_Click(); });
}
void frmmenus::ZoomNormal_Click() {
    OnWindow([](frmVesk& w) { w.btnonetoone_Click(); });
}
// Undo() itself returns when there is no earlier step or a restore is already running, so no check
// is needed here.
void frmmenus::mnuUndo_Click() {
    OnWindow([](frmVesk& w) { w.Undo(); });
}
// With no later step Redo() restores no file but still applies the current step's size again.
void frmmenus::mnuRedo_Click() {
    OnWindow([](frmVesk& w) { w.Redo(); });
}
void frmmenus::mnuCopy_Click() {
    // Goes straight to the canvas's picture instead of through one of the window's click handlers.
    OnWindow([](frmVesk& w) { w.Canvas->DIB.CopyToClipboard(); });
}
void frmmenus::mnuCrop_Click() {
    OnWindow([](frmVesk& w) { w.btnCropQuick_Click(); });
}
void frmmenus::mnuMoveNext_Click() {
    OnWindow([](frmVesk& w) { w.btnNext_Click(); });
}
void frmmenus::mnuMovePrevious_Click() {
    OnWindow([](frmVesk& w) { w.btnPrevious_Click(); });
}
void frmmenus::mnuProperties_Click() {
    OnWindow([](frmVesk& w) { w.mnuProp_Click(); });
}
void frmmenus::mnuSaveAs_Click() {
    OnWindow([](frmVesk& w) { w.Export(QString()); });
}
// The navigator's Next and Previous call the same window methods as the canvas menu's two move
// items, so both menus behave alike.
void frmmenus::mnuNext_Click() {
    OnWindow([](frmVesk& w) { w.btnNext_Click(); });
}
void frmmenus::mnuPrevious_Click() {
    OnWindow([](frmVesk& w) { w.btnPrevious_Click(); });
}
// Here w.mnuNavigator is the main window's item, not this class's menu of the same name. Clearing
// its tick from code emits no triggered signal, so the panel is hidden explicitly as well.
void frmmenus::MnuHide_Click() {
    OnWindow([](frmVesk& w) {
        w.frmimagesnext->hide();
        w.mnuNavigator->setChecked(false);
    });
}
void frmmenus::mnuAdd_Click() {
    OnWindow([](frmVesk& w) { w.btnQuickAdd_Click(); });
}
void frmmenus::mnuOpen_Click() {
    OnWindow([](frmVesk& w) { w.mnucsmgr_Click(); });
}
