/*
 * Builds and runs a window in which the user crops the main window's untouched picture. The image
 * view holds the working picture: Initialize loads it from the path the main window gives, and
 * Apply hands the view's bitmap back. Two buttons that share one place switch the view between
 * crop frame and pan mode. The editing surface stays hidden behind the view. The Close button and
 * the title bar both end in Unload, which cleans up, forgets the window and has it deleted later,
 * while Apply just hides it.
 */
#include "editor/frmCrop.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QStatusBar>
#include <algorithm>

#include "controls/CandyButton.h"
#include "controls/SkinsAndColors.h"
#include "controls/ucCanvas.h"
#include "editor/EditingSurface.h"
#include "editor/EditorMainHost.h"
#include "editor/EditorWindows.h"
#include "editor/SurfaceWidgets.h"

namespace {

// A design place in twips as pixels.
QRect Twips(int left, int top, int width, int height) {
    // Each value is divided on its own and loses its fraction, so a right edge can differ by a
    // pixel from left plus width converted together.
    return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                 height / kTwipsPerPixel);
}

// The button column, a little wider than designed so that the captions fit this platform's font;
// the buttons keep their design tops and heights.
constexpr int kColumn = 92;
// Leaves 8 pixels free on both sides: 92 - 16 gives a width of 76, so the button runs from 8 to
// 84.
QRect Wide(int top, int height) {
    return QRect(8, top / kTwipsPerPixel, kColumn - 16, height / kTwipsPerPixel);
}
QRect Full(int top, int height) {
    return QRect(0, top / kTwipsPerPixel, kColumn, height / kTwipsPerPixel);
}

}  // namespace

frmCrop::frmCrop()
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmCrop");
    setWindowTitle("Crop Picture");
    editorwindows::PaintGrey(*this);

    // The editing surface lies hidden under everything; nothing of it is reachable here.
    surface = new EditingSurface(this);
    surface->setHost(this);
    surface->hide();

    tbToolBar = new QWidget(this);
    tbToolBar->setObjectName("tbToolBar");
    tbToolBar->setGeometry(Twips(0, 0, 10125, 420));
    Frame3 = new QGroupBox(" Tip: ", tbToolBar);
    Frame3->setObjectName("Frame3");
    Frame3->setGeometry(Twips(0, 0, 8415, 375));
    Label1 = new QLabel("      Click and drag to select area, then right click to crop", Frame3);
    Label1->setObjectName("Label1");
    // The label takes its size from Frame3, so the frame's geometry must be set first. Only the
    // left and top edges move in; right and bottom stay on the frame's.
    Label1->setGeometry(Frame3->rect().adjusted(40, 6, 0, 0));

    FrmControls = new QWidget(this);
    FrmControls->setObjectName("FrmControls");
    FrmControls->setAutoFillBackground(true);
    QPalette light = FrmControls->palette();
    light.setColor(QPalette::Window, QColor(224, 224, 224));
    FrmControls->setPalette(light);
    FrmControls->setGeometry(0, 480 / kTwipsPerPixel, kColumn, 6615 / kTwipsPerPixel);
    btnCrop = editorwindows::ColumnButton(FrmControls, "btnCrop", "Reset", "reset", Wide(840, 615));
    chkBestFit = new QCheckBox("Best Fit", FrmControls);
    chkBestFit->setObjectName("chkBestFit");
    chkBestFit->setGeometry(4, 1560 / kTwipsPerPixel, kColumn - 4, 255 / kTwipsPerPixel);
    // Ticked before the signal is connected further down: chkBestFit_Click uses Canvas, which does
    // not exist yet at this point.
    chkBestFit->setChecked(true);
    // This button and btnZoomIt fill the same rectangle, and one of them shows at a time. Each
    // caption names the mode that a click switches to, not the current one.
    btnCropit =
        editorwindows::ColumnButton(FrmControls, "btnCropit", "Turn Zoom On", "zoom", Full(1920, 735));
    btnZoomIt =
        editorwindows::ColumnButton(FrmControls, "btnZoomIt", "Turn Crop On", "crop", Full(1920, 735));
    btnZoomIn = editorwindows::ColumnButton(FrmControls, "btnZoomIn", "Zoom In", "in", Wide(2760, 615));
    btnZoomOut = editorwindows::ColumnButton(FrmControls, "btnZoomOut", "Zoom Out", "out", Wide(3480, 615));
    btnOK = editorwindows::ColumnButton(FrmControls, "btnOK", "Apply", "apply", Wide(4560, 615));
    btnCancel = editorwindows::ColumnButton(FrmControls, "btnCancel", "Close", QString(), Wide(5880, 495));
    for (CandyButton* hidden : {btnZoomIt, btnZoomIn, btnZoomOut}) hidden->hide();

    Canvas = new ucCanvas(this);
    Canvas->setObjectName("Canvas");
    sta = new QStatusBar(this);
    sta->setObjectName("sta");
    sta->setSizeGripEnabled(false);

    // Connected once all the controls exist, since the handlers use them without null checks. The
    // result of btnOK_Click is dropped here; on failure the window simply stays open.
    connect(btnCrop, &CandyButton::Click, this, [this] { btnCrop_Click(); });
    connect(btnCropit, &CandyButton::Click, this, [this] { btnCropit_Click(); });
    connect(btnZoomIt, &CandyButton::Click, this, [this] { btnZoomIt_Click(); });
    connect(btnZoomIn, &CandyButton::Click, this, [this] { btnZoomIn_Click(); });
    connect(btnZoomOut, &CandyButton::Click, this, [this] { btnZoomOut_Click(); });
    connect(btnOK, &CandyButton::Click, this, [this] { btnOK_Click(); });
    connect(btnCancel, &CandyButton::Click, this, [this] { btnCancel_Click(); });
    connect(chkBestFit, &QCheckBox::toggled, this, [this] { chkBestFit_Click(); });

    resize(10125 / kTwipsPerPixel, 8820 / kTwipsPerPixel);
}

// After an Unload this is the second call of Forget; it covers a window that is deleted in some
// other way.
frmCrop::~frmCrop() {
    Forget(this);
}

void frmCrop::Form_Load() {
    // The reset comes first so that it cannot overwrite the tool settings assigned below.
    surface->ResetForLoad();
    surface->mFilterBrushFilter = 2;
    surface->mActiveTool = EditingSurface::Pencil;
    surface->mBrushShape = 0;
    surface->mDotSize = 0;
    surface->mFillOption = 0;
    surface->mFillStyle = 0;
    mTag2 = "306x184";
    SkinsAndColors::SetColors(this);
}

// Also serves Reset, which therefore reads the picture again and drops a crop that was not
// applied. Without a main window the path is empty.
void frmCrop::Initialize() {
    const EditorMainHost* host = editormainhost::Get();
    editorwindows::LoadIntoCanvas(*Canvas, host ? host->UntouchedCopyPath() : std::string());
    Form_Resize();
}

// The view fills the window right of the button column, between the tip bar and the status
// bar, and never runs past the window's edge.
void frmCrop::Form_Resize() {
    const int left = FrmControls->width();
    const int top = tbToolBar->height();
    // The status bar is placed first because the view's height is measured up to its top. The view
    // keeps at least one pixel each way: a window 60 wide less the column of 92 would give -32,
    // which becomes 1.
    sta->setGeometry(0, height() - sta->sizeHint().height(), width(), sta->sizeHint().height());
    Canvas->setGeometry(left, top, std::max(1, width() - left), std::max(1, sta->y() - top));
    Canvas->raise();
}

void frmCrop::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

// Enters pan mode and brings out the zoom buttons; btnZoomIt_Click undoes each of these steps, so
// a change here needs its counterpart there.
void frmCrop::btnCropit_Click() {
    Canvas->setWorkMode(ucCanvas::ModePan);
    btnZoomIn->show();
    btnZoomOut->show();
    btnCropit->hide();
    btnZoomIt->show();
}

void frmCrop::btnZoomIt_Click() {
    Canvas->setWorkMode(ucCanvas::ModeCropFrame);
    btnZoomIn->hide();
    btnZoomOut->hide();
    btnZoomIt->hide();
    btnCropit->show();
}

// Runs on the toggled signal, so a change of the tick made by code comes through here as well as a
// click. The mode is set before Resize so that the new size follows it.
void frmCrop::chkBestFit_Click() {
    Canvas->setFitMode(chkBestFit->isChecked());
    Canvas->Resize();
    Canvas->Repaint();
}

void frmCrop::btnZoomIn_Click() {
    editorwindows::CanvasZoomIn(*Canvas, chkBestFit);
}

void frmCrop::btnZoomOut_Click() {
    editorwindows::CanvasZoomOut(*Canvas, chkBestFit);
    btnCropit->setCaption("Turn Crop On");
}

void frmCrop::btnCrop_Click() {
    Initialize();
}

void frmCrop::btnCancel_Click() {
    Unload();
}

// Hands over the bitmap held by the view, not the hidden surface's picture. It returns false and
// leaves the window up when there is no main window, no bitmap, or the main window refuses the
// picture. On success the window is hidden but not unloaded.
bool frmCrop::btnOK_Click() {
    Canvas->Resize();
    Canvas->Repaint();
    EditorMainHost* host = editormainhost::Get();
    if (!host || !Canvas->DIB.lpBits()) return false;
    if (!host->TakePicture(editorwindows::ToPicture(Canvas->DIB))) return false;
    hide();
    return true;
}

void frmCrop::RtnToMainNoPrmpt() {
    editorwindows::HandBackWithoutAsking(*this, surface->Picture());
}

void frmCrop::setintactivetool() {
    surface->setintactivetool();
}

void frmCrop::setintactivetoolZoom() {
    surface->SetImageBuffer();
    surface->mActiveTool = EditingSurface::SelectArea;
    surface->optTools_Click(1);
}

void frmCrop::Command1_Click() {
    Unload();
}

void frmCrop::Command2_Click() {
    hide();
}

// RtnToMain has an empty body in this class, so cleanup is all that happens here.
void frmCrop::Form_Unload() {
    surface->cleanup();
    RtnToMain();
}

// The surface is cleaned up while it still exists, and the window is forgotten before it goes.
// Deletion is deferred because this can run inside the click signal of btnCancel, a child that
// must outlive its own handler.
void frmCrop::Unload() {
    Form_Unload();
    Forget(this);
    hide();
    deleteLater();
}

void frmCrop::closeEvent(QCloseEvent* e) {
    // Qt's own closing is refused, since Unload already hides the window and arranges its
    // deletion.
    e->ignore();
    Unload();
}
