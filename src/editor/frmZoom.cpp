/*
 * Shows a picture in two ways that take turns in the same area: a fitted, zoomable canvas, and the
 * editing surface with a magnifying glass. LoadPicture keeps a copy for Reset and feeds both.
 * btnMag_Click hides the canvas to uncover the surface, and from then on the event filter on the
 * paint area turns left presses and drags into calls of DrawMagnifier. The Close button refreshes
 * the main window's quick editor before it unloads, while the title bar's close box goes straight
 * to Unload.
 */
#include "editor/frmZoom.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "controls/CandyButton.h"
#include "controls/DibImage.h"
#include "controls/SkinsAndColors.h"
#include "controls/ucCanvas.h"
#include "editor/EditingSurface.h"
#include "editor/EditorMainHost.h"
#include "editor/EditorWindows.h"
#include "editor/PaintArea.h"
#include "editor/ResizeHandles.h"
#include "editor/SurfaceWidgets.h"
#include "effects/EffectDialog.h"
#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "platform/Rounding.h"

namespace {

// A square of 25 picture pixels is shown in a view of 100, so the glass enlarges four times;
// changing one of the two changes that factor.
constexpr int kSquare = 25;
constexpr int kView = 100;
// The button column, wide enough for the captions in this platform's font.
constexpr int kColumnWidth = 92;

// Rounds half to even, as every conversion to a whole number here does.
int Round(double v) {
    return rounding::RoundHalfEvenTo<int>(v);
}

}  // namespace

frmZoom::frmZoom() : QWidget(nullptr, Qt::Window) {
    setObjectName("frmZoom");
    setWindowTitle("Zoom Picture");
    editorwindows::PaintGrey(*this);

    // The surface shows where the view steps aside; its palette has no place here.
    surface = new EditingSurface(this);
    surface->setHost(this);
    surface->fraColor->hide();
    Canvas = new ucCanvas(this);
    Canvas->setObjectName("Canvas");

    fraZoom = new QGroupBox("Zoom", this);
    fraZoom->setObjectName("fraZoom");
    fraZoom->setGeometry(0, 0, kColumnWidth, 160);
    btn1to1 = editorwindows::ColumnButton(fraZoom, "btn1to1", "Reset", "reset",
                                          QRect(8, 18, kColumnWidth - 16, 41));
    btnZoomIn = editorwindows::ColumnButton(fraZoom, "btnZoomIn", "Zoom In", "in",
                                            QRect(8, 64, kColumnWidth - 16, 41));
    btnZoomOut = editorwindows::ColumnButton(fraZoom, "btnZoomOut", "Zoom Out", "out",
                                             QRect(8, 110, kColumnWidth - 16, 41));
    fraMagnifier = new QGroupBox("Magnifying Glass", this);
    fraMagnifier->setObjectName("fraMagnifier");
    fraMagnifier->setGeometry(0, 166, kColumnWidth, 70);
    btnMag = editorwindows::ColumnButton(fraMagnifier, "btnMag", "Turn On", "zoom",
                                         QRect(4, 20, kColumnWidth - 8, 41));
    btnClose = editorwindows::ColumnButton(this, "btnClose", "Close", QString(),
                                           QRect(8, 246, kColumnWidth - 16, 33));

    // As a child of the paint area the view is placed in that area's coordinates and clipped to
    // it. It lies under the pointer, so it lets mouse events through to the paint area, where the
    // filter waits for them.
    Picture2 = new QLabel(surface->picPaint);
    Picture2->setObjectName("Picture2");
    Picture2->setAttribute(Qt::WA_TransparentForMouseEvents);
    Picture2->setGeometry(0, 0, kView, kView);
    Picture2->hide();
    surface->picPaint->installEventFilter(this);
    handles = std::make_unique<ResizeHandles>(*surface, *this);

    connect(btn1to1, &CandyButton::Click, this, [this] { btn1to1_Click(); });
    connect(btnZoomIn, &CandyButton::Click, this, [this] { btnZoomIn_Click(); });
    connect(btnZoomOut, &CandyButton::Click, this, [this] { btnZoomOut_Click(); });
    connect(btnMag, &CandyButton::Click, this, [this] { btnMag_Click(); });
    connect(btnClose, &CandyButton::Click, this, [this] { btnClose_Click(); });
    resize(10125 / kTwipsPerPixel, 8820 / kTwipsPerPixel);
}

frmZoom::~frmZoom() {
    // The handles go before the surface they work on, which Qt deletes with the window's children.
    handles.reset();
    Forget(this);
}

void frmZoom::Form_Load() {
    QImage blank(kView, kView, QImage::Format_RGB32);
    blank.fill(Qt::white);
    Picture2->setPixmap(QPixmap::fromImage(blank));
    surface->ResetForLoad();
    surface->mActiveTool = EditingSurface::Pencil;
    surface->mFilterBrushFilter = 2;
    surface->optTools_Click(EditingSurface::Pencil);
    SkinsAndColors::SetColors(this);
    Form_Resize();
    // The handles start at the paint area's edges; from then on only the dragged one moves.
    handles->Place();
}

void frmZoom::LoadPicture(const QImage& picture) {
    // Converting to RGB32 drops any alpha channel. This copy is what btn1to1_Click shows again, so
    // it must be stored before that call.
    mPicture = picture.convertToFormat(QImage::Format_RGB32);
    surface->HandIn(mPicture);
    handles->Place();
    btn1to1_Click();
}

// The surface and the canvas get the same rectangle. The canvas is raised so that it covers the
// surface while visible, and hiding it is all the magnifier needs to show the surface.
void frmZoom::Form_Resize() {
    const QRect area(kColumnWidth, 0, std::max(1, width() - kColumnWidth), std::max(1, height()));
    surface->setGeometry(area);
    Canvas->setGeometry(area);
    Canvas->raise();
}

void frmZoom::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

// The view shows the window's picture again, fitted.
void frmZoom::btn1to1_Click() {
    cDib dib;
    cDIBPal pal;
    cDIBDither dither;
    // The bitmap is built in a local and swapped in only on success, so a failed conversion leaves
    // the canvas with the picture it had. With no picture loaded the view is just fitted again.
    if (!mPicture.isNull() && dib.CreateFromStdPicture(effects::PictureFromImage(mPicture), pal, dither) != 0)
        Canvas->DIB.Swap(dib);
    Canvas->setFitMode(true);
    Canvas->Resize();
    Canvas->Repaint();
}

void frmZoom::btnZoomIn_Click() {
    // There is no Best Fit box in this window, hence the null where the crop window passes its
    // own.
    editorwindows::CanvasZoomIn(*Canvas, nullptr);
}

void frmZoom::btnZoomOut_Click() {
    editorwindows::CanvasZoomOut(*Canvas, nullptr);
}

void frmZoom::btnMag_Click() {
    mMagnifierOn = !mMagnifierOn;
    btnMag->setCaption(mMagnifierOn ? "Turn Off" : "Turn On");
    Canvas->setVisible(!mMagnifierOn);
    fraZoom->setVisible(!mMagnifierOn);
}

// The quick editor is refreshed while this window is hidden but not yet forgotten; Unload then
// hides it again, which changes nothing.
void frmZoom::btnClose_Click() {
    mMagnifierOn = false;
    hide();
    if (EditorMainHost* host = editormainhost::Get()) host->RefreshQuickEditor();
    Unload();
}

void frmZoom::mnuExit_Click() {
    RtnToMain();
}

void frmZoom::RtnToMain() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void frmZoom::RtnToMainNoPrmpt() {
    editorwindows::HandBackWithoutAsking(*this, surface->Picture());
}

void frmZoom::Form_Unload() {
    mMagnifierOn = false;
    surface->cleanup();
    RtnToMain();
}

// RtnToMain, called from Form_Unload, works off waiting events, so other handlers may run before
// the window is forgotten. Deletion is deferred because btnClose may still be inside its click
// signal.
void frmZoom::Unload() {
    Form_Unload();
    Forget(this);
    hide();
    deleteLater();
}

void frmZoom::closeEvent(QCloseEvent* e) {
    e->ignore();
    Unload();
}

// The square's top left lies 11 pixels up and left of the pointer and within 1 to W - 24 (H -
// 24); the view is centred on the pointer and stays inside the paint area. What lies past the
// picture's edge shows white, as the paint area's background.
void frmZoom::DrawMagnifier(float X, float Y) {
    const QImage& picture = surface->Picture();
    const int W = picture.width(), H = picture.height();
    // With W = 200 and X = 50 the square starts at 39 and covers 39 to 63. At X = 199, 187 is cut
    // to 175 and the start is 176, so the last column, 200, lies past the picture and keeps the
    // background colour. The lower limit is applied last, so a picture narrower than 25 still
    // gives a start of 1.
    const int sx = MaxOf(MinOf(Round(X - 12), Round(W - kSquare)), 0) + 1;
    const int sy = MaxOf(MinOf(Round(Y - 12), Round(H - kSquare)), 0) + 1;
    QImage square(kSquare, kSquare, QImage::Format_RGB32);
    square.fill(surface->BackColor());
    QPainter sp(&square);
    sp.drawImage(QPoint(0, 0), picture, QRect(sx, sy, kSquare, kSquare));
    // Painting must end before the image is read for scaling.
    sp.end();
    // Fast transformation takes the nearest pixel, so each picture pixel becomes a plain 4 x 4
    // block instead of a blur.
    Picture2->setPixmap(
        QPixmap::fromImage(square.scaled(kView, kView, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    // Worked out in picture pixels: with W = 200, X = 120 gives 70, and X = 190 gives 140, cut to
    // 100 so that the view ends at the edge. The zoom factor then turns this into a place in the
    // paint area.
    const int vx = MaxOf(MinOf(Round(X - 50), Round(W - kView)), 0);
    const int vy = MaxOf(MinOf(Round(Y - 50), Round(H - kView)), 0);
    const float zoom = surface->picPaint->zoom();
    Picture2->move(Round(vx * zoom), Round(vy * zoom));
    Picture2->update();
}

bool frmZoom::eventFilter(QObject* watched, QEvent* e) {
    if (watched != surface->picPaint) return QWidget::eventFilter(watched, e);
    const auto type = e->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, e);
    // The cast holds because the three event types let through above are all carried by
    // QMouseEvent.
    auto* me = static_cast<QMouseEvent*>(e);
    // The pointer is turned into picture coordinates, which DrawMagnifier expects at any zoom.
    const QPointF at = surface->picPaint->toImage(me->position());
    const float X = static_cast<float>(at.x()), Y = static_cast<float>(at.y());
    if (type == QEvent::MouseButtonPress && mMagnifierOn) {
        // With the glass on no tool acts: a left press shows the view, any press ends here.
        if (me->button() == Qt::LeftButton) {
            DrawMagnifier(X, Y);
            Picture2->show();
            Picture2->raise();
        }
        return true;
    }
    // The buttons must equal the left one exactly, so a drag with a second button held does not
    // move the glass. Moves and releases go on to the paint area; with the glass on, only presses
    // are kept from it.
    if (type == QEvent::MouseMove && mMagnifierOn && me->buttons() == Qt::LeftButton) DrawMagnifier(X, Y);
    if (type == QEvent::MouseButtonRelease) Picture2->hide();
    return false;
}
