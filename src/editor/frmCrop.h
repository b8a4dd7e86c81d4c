#pragma once
// The crop window "Crop Picture": the untouched copy in an image view whose crop frame the
// user drags and crops through the view's own menu, a zoom mode with Zoom In, Zoom Out and
// Best Fit, Reset, Apply (the crop becomes the untouched copy in the main window) and Close.
// The editing surface it carries lies hidden inside; its flag is its own and its load asks
// nothing.
#include <QWidget>

#include "editor/EditingSurfaceHost.h"
#include "editor/EditorWindows.h"

class CandyButton;
class EditingSurface;
class QCheckBox;
class QGroupBox;
class QLabel;
class QStatusBar;
class ucCanvas;

class frmCrop : public QWidget, public EditingSurfaceHost, public editorwindows::OneWindow<frmCrop> {
    Q_OBJECT
    friend class editorwindows::OneWindow<frmCrop>;

public:
    ~frmCrop() override;

    EditingSurface* surface = nullptr;
    QWidget* tbToolBar = nullptr;
    QGroupBox* Frame3 = nullptr;
    QLabel* Label1 = nullptr;
    QWidget* FrmControls = nullptr;
    CandyButton* btnCrop = nullptr;
    QCheckBox* chkBestFit = nullptr;
    CandyButton* btnCropit = nullptr;
    CandyButton* btnZoomIt = nullptr;
    CandyButton* btnZoomIn = nullptr;
    CandyButton* btnZoomOut = nullptr;
    CandyButton* btnOK = nullptr;
    CandyButton* btnCancel = nullptr;
    ucCanvas* Canvas = nullptr;
    QStatusBar* sta = nullptr;

    // Loads the untouched copy into the view, fitted, in crop-frame mode.
    void Initialize();
    QString Tag2() const { return mTag2; }
    void setTag2(const QString& value) { mTag2 = value; }

    void btnCropit_Click();
    void btnZoomIt_Click();
    void btnZoomIn_Click();
    void btnZoomOut_Click();
    void chkBestFit_Click();
    void btnCancel_Click();
    void btnCrop_Click();
    // Apply: the picture in the view becomes the untouched copy; the window hides. A copy that
    // could not be written leaves the window open with its crop.
    bool btnOK_Click();

    void AdjustPaintResizeBox() override {}
    void Form_Resize() override;
    // The crop window hands nothing back when it unloads.
    void RtnToMain() {}
    void RtnToMainNoPrmpt();
    void setintactivetool();
    void setintactivetoolZoom();
    void Command1_Click();
    void Command2_Click();
    // Unloads the window (Form_Unload runs).
    void Unload();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    frmCrop();
    void Form_Load();
    void Form_Unload();

    QString mTag2;
};
