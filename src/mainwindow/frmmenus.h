#pragma once
// The window that carries the main window's three right-click menus: "Canvas" on the picture,
// "Navigator" on the navigator bar and "Quick Size" on the quick-size list. It is made on first
// use (the first pop-up, or the first change of the fit mode's tick), kept for the process and
// never shown. Its items hold no logic of their own: each runs a command of the main window.
#include <QWidget>

class QAction;
class QMenu;

class frmmenus : public QWidget {
    Q_OBJECT
public:
    // The one instance, made on first use.
    static frmmenus& instance();

    QMenu* mnuCanvas = nullptr;
    QAction* mnuFit = nullptr;
    QAction* mnuEmail = nullptr;
    QAction* mnuRotateLeft = nullptr;
    QAction* mnuRotateRight = nullptr;
    QAction* mnuZoomIn = nullptr;
    QAction* mnuZoomOut = nullptr;
    QAction* ZoomNormal = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuCrop = nullptr;
    QAction* mnuMoveNext = nullptr;
    QAction* mnuMovePrevious = nullptr;
    QAction* mnuProperties = nullptr;
    QAction* mnuSaveAs = nullptr;

    QMenu* mnuNavigator = nullptr;
    QAction* mnuNext = nullptr;
    QAction* mnuPrevious = nullptr;
    QAction* MnuHide = nullptr;

    QMenu* mnuQuickSize = nullptr;
    QAction* mnuAdd = nullptr;
    QAction* mnuOpen = nullptr;

    // Item handlers: each runs the main window's command of the same meaning.
    void mnuFit_Click();
    void mnuEmail_Click();
    void mnuRotateLeft_Click();
    void mnuRotateRight_Click();
    void mnuZoomIn_Click();
    void mnuZoomOut_Click();
    void ZoomNormal_Click();
    void mnuUndo_Click();
    void mnuRedo_Click();
    void mnuCopy_Click();
    void mnuCrop_Click();
    void mnuMoveNext_Click();
    void mnuMovePrevious_Click();
    void mnuProperties_Click();
    void mnuSaveAs_Click();
    void mnuNext_Click();
    void mnuPrevious_Click();
    void MnuHide_Click();
    void mnuAdd_Click();
    void mnuOpen_Click();

private:
    frmmenus();
};
