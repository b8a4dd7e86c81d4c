#pragma once
// The zoom window "Zoom Picture": the picture in an image view with Reset, Zoom In and Zoom
// Out, over the editing surface, and a magnifying glass: while it is on, the view steps aside
// and a press or a drag with the left button over the paint area shows a 25 x 25 pixel square
// around the pointer four times enlarged. Nothing in the program opens it.
#include <QImage>
#include <QWidget>
#include <memory>

#include "editor/EditingSurfaceHost.h"
#include "editor/EditorWindows.h"

class CandyButton;
class EditingSurface;
class QGroupBox;
class QLabel;
class ResizeHandles;
class ucCanvas;

class frmZoom : public QWidget, public EditingSurfaceHost, public editorwindows::OneWindow<frmZoom> {
    Q_OBJECT
    friend class editorwindows::OneWindow<frmZoom>;

public:
    ~frmZoom() override;

    EditingSurface* surface = nullptr;
    ucCanvas* Canvas = nullptr;
    QGroupBox* fraZoom = nullptr;
    CandyButton* btn1to1 = nullptr;
    CandyButton* btnZoomIn = nullptr;
    CandyButton* btnZoomOut = nullptr;
    QGroupBox* fraMagnifier = nullptr;
    CandyButton* btnMag = nullptr;
    CandyButton* btnClose = nullptr;
    // The magnified view inside the paint area, 100 x 100.
    QLabel* Picture2 = nullptr;
    std::unique_ptr<ResizeHandles> handles;
    bool mMagnifierOn = false;

    // Puts a picture into the paint area (as its only undo state) and into the view.
    void LoadPicture(const QImage& picture);

    void btnMag_Click();
    void btnClose_Click();
    void btn1to1_Click();
    void btnZoomIn_Click();
    void btnZoomOut_Click();
    void mnuExit_Click();
    // Hands nothing back: the main window stays as it was.
    void RtnToMain();
    void RtnToMainNoPrmpt();
    // Only the dragged resize handle moves, so this places nothing.
    void AdjustPaintResizeBox() override {}
    void Form_Resize() override;
    void Unload();

    static int MinOf(int a, int b) { return a < b ? a : b; }
    static int MaxOf(int a, int b) { return a > b ? a : b; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    frmZoom();
    void Form_Load();
    void Form_Unload();
    // Draws the square around the paint-area point (X, Y) into Picture2 and moves it there.
    void DrawMagnifier(float X, float Y);

    QImage mPicture;
};
