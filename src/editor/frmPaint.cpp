/*
 * Runs the paint editor's main window around an editing surface that holds the picture and does
 * the drawing. The constructor makes the surface first, because the menus, tool bar and resize
 * handles all work on it. Pictures come in through TakePicture; they go back through RtnToMain,
 * which asks, or RtnToMainNoPrmpt, which does not. OK, Exit and the close box share Unload, which
 * may be refused and then leaves the editor open, while Cancel merely hides the window. Scrolling,
 * resizing and new pictures all lead to AdjustPaintResizeBox, which keeps the handles in place.
 */
#include "editor/frmPaint.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

#include "controls/SkinsAndColors.h"
#include "editor/EditingSurface.h"
#include "editor/EditorMainHost.h"
#include "editor/EditorWindows.h"
#include "editor/PaintArea.h"
#include "editor/ResizeHandles.h"
#include "editor/SurfaceWidgets.h"
#include "platform/Globals.h"
#include "platform/qt/QuestionService.h"
#include "shell/frmAbout.h"

namespace {

// The order matters: the index picks the icon in ToolbarIcon and the place of the separators, and
// the text is the key that RunToolbarKey receives.
const char* const kToolbarKeys[7] = {"New", "Open", "Save", "Print", "Cut", "Copy", "Paste"};

// Our own 16 x 16 pictures for the tool bar's buttons.
QIcon ToolbarIcon(int index) {
    QPixmap pm(16, 16);
    // A new pixmap has undefined contents, so it is cleared before the shapes are drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    // The cases follow kToolbarKeys, from 0 for New to 5 for Copy; Paste, at 6, takes the default
    // branch.
    switch (index) {
        case 0:  // a blank page with a folded corner
            p.setBrush(Qt::white);
            p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
            p.drawLine(10, 1, 10, 4);
            p.drawLine(10, 4, 13, 4);
            break;
        case 1:  // an open folder
            p.setBrush(QColor(230, 190, 60));
            p.drawRect(1, 4, 12, 9);
            p.setBrush(QColor(250, 220, 110));
            p.drawPolygon(QPolygon({{3, 7}, {15, 7}, {13, 13}, {1, 13}}));
            break;
        case 2:  // a disk
            p.setBrush(QColor(40, 60, 140));
            p.drawRect(2, 2, 12, 12);
            p.fillRect(5, 3, 6, 4, Qt::white);
            p.fillRect(5, 10, 6, 4, QColor(200, 200, 200));
            break;
        case 3:  // a printer
            p.setBrush(Qt::white);
            p.drawRect(4, 1, 8, 5);
            p.setBrush(QColor(160, 160, 160));
            p.drawRect(1, 6, 14, 6);
            p.setBrush(Qt::white);
            p.drawRect(4, 10, 8, 5);
            break;
        case 4:  // scissors
            p.drawLine(4, 1, 10, 10);
            p.drawLine(12, 1, 6, 10);
            p.drawEllipse(QPoint(5, 12), 2, 2);
            p.drawEllipse(QPoint(11, 12), 2, 2);
            break;
        case 5:  // two pages
            p.setBrush(Qt::white);
            p.drawRect(1, 1, 8, 10);
            p.drawRect(6, 5, 8, 10);
            break;
        default:  // a clipboard
            p.setBrush(QColor(180, 130, 70));
            p.drawRect(2, 2, 11, 13);
            p.setBrush(Qt::white);
            p.drawRect(4, 4, 7, 9);
            p.fillRect(6, 1, 3, 3, QColor(120, 120, 120));
            break;
    }
    return QIcon(pm);
}

// The title buttons' picture: a raised plate behind the caption.
QPixmap TitlePlate() {
    QPixmap pm(1035 / kTwipsPerPixel, 345 / kTwipsPerPixel);
    pm.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&pm);
    // White along the top and left and dark grey along the bottom and right make the plate look
    // raised. The grey lines come last and so own the corners they share with the white ones.
    p.setPen(Qt::white);
    p.drawLine(0, 0, pm.width() - 1, 0);
    p.drawLine(0, 0, 0, pm.height() - 1);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(0, pm.height() - 1, pm.width() - 1, pm.height() - 1);
    p.drawLine(pm.width() - 1, 0, pm.width() - 1, pm.height() - 1);
    return pm;
}

}  // namespace

// The caption lies on the picture: a click on it is its own and goes no further.
void ClickLabel::mousePressEvent(QMouseEvent* e) {
    e->accept();
}

// Reports a click on release, and only for the left button with the pointer still over the label,
// so dragging off before letting go calls the click off.
void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit Click();
}

// Order counts here: buildMenus borrows the surface's menus and the handles keep to the surface's
// paint area, so the surface comes first. Its changed flag is tied to the global gEditorChanged,
// whereas the crop window binds none.
frmPaint::frmPaint() {
    setObjectName("frmPaint");
    setWindowTitle("Lumarind Editor");
    editorwindows::PaintGrey(*this);
    surface = new EditingSurface(this);
    surface->setHost(this);
    surface->bindChangedFlag(&gEditorChanged);
    setCentralWidget(surface);
    buildToolBar();
    buildMenus();
    handles = std::make_unique<ResizeHandles>(*surface, *this);
    // The handles follow the paint area when it scrolls or changes its size on screen.
    surface->picPaint->installEventFilter(this);
    connect(surface->hscPaint, &QScrollBar::valueChanged, this, [this] { AdjustPaintResizeBox(); });
    connect(surface->vscPaint, &QScrollBar::valueChanged, this, [this] { AdjustPaintResizeBox(); });
    resize(10125 / kTwipsPerPixel, 8820 / kTwipsPerPixel);
}

frmPaint::~frmPaint() {
    // From here on AdjustPaintResizeBox finds a null pointer and does nothing. The handles work on
    // the surface, which Qt deletes later with the window's other children.
    handles.reset();
    Forget(this);
}

bool frmPaint::eventFilter(QObject* watched, QEvent* e) {
    // Qt sends these events after the geometry has changed, so the handles are placed by the new
    // values. The event is only observed here, and the paint area still receives it.
    if (watched == surface->picPaint && (e->type() == QEvent::Resize || e->type() == QEvent::Move))
        AdjustPaintResizeBox();
    return QMainWindow::eventFilter(watched, e);
}

void frmPaint::buildToolBar() {
    tbToolBar = addToolBar("tbToolBar");
    tbToolBar->setObjectName("tbToolBar");
    tbToolBar->setMovable(false);
    tbToolBar->setIconSize(QSize(16, 16));
    for (int i = 0; i < 7; ++i) {
        // Separators before Print and before Cut give three groups: New, Open, Save; Print; Cut,
        // Copy, Paste.
        if (i == 3 || i == 4) tbToolBar->addSeparator();
        QAction* a = tbToolBar->addAction(ToolbarIcon(i), kToolbarKeys[i]);
        a->setObjectName(QString("tb%1").arg(kToolbarKeys[i]));
        a->setToolTip(kToolbarKeys[i]);
        a->setData(QString(kToolbarKeys[i]));
        // The index is captured by value because the loop variable is gone by the time the button
        // is pressed.
        connect(a, &QAction::triggered, this, [this, i] { tbToolBar_ButtonClick(kToolbarKeys[i]); });
        tbButtons[i] = a;
    }
    // OK and Cancel as picture buttons with captions, beside the tool bar's buttons.
    auto* titles = new QWidget(tbToolBar);
    auto* row = new QHBoxLayout(titles);
    row->setContentsMargins(24, 0, 0, 0);
    const QString tip = "Click here to cancel your changes or to close this window";
    // Makes one title button and stores both labels through the pointer references, so the members
    // are set by the two calls below.
    auto plate = [&](const char* imgName, const char* lblName, const QString& caption, ClickLabel*& img,
                     ClickLabel*& lbl) {
        img = new ClickLabel(titles);
        img->setObjectName(imgName);
        img->setPixmap(TitlePlate());
        img->setToolTip(tip);
        // The caption is a child of the picture and covers all of it, so it is the one that gets
        // the clicks. Both labels are connected below; as the caption accepts its mouse events,
        // one click still gives one command.
        lbl = new ClickLabel(caption, img);
        lbl->setObjectName(lblName);
        lbl->setToolTip(tip);
        lbl->setProperty("Tag", "ButtonLabel");
        lbl->setAlignment(Qt::AlignCenter);
        // The size comes from the pixmap, because the layout has not yet given the picture its
        // size.
        lbl->setGeometry(img->pixmap().rect());
        row->addWidget(img);
    };
    plate("imgSave", "lblSave", "OK", imgSave, lblSave);
    plate("imgExit", "lblExit", "Cancel", imgExit, lblExit);
    tbToolBar->addWidget(titles);
    for (ClickLabel* l : {imgSave, lblSave})
        connect(l, &ClickLabel::Click, this, [this] { Command1_Click(); });
    for (ClickLabel* l : {imgExit, lblExit})
        connect(l, &ClickLabel::Click, this, [this] { Command2_Click(); });
}

// The menu members are borrowed pointers to menus the surface made; this window adds Exit and sets
// names but creates no menu of its own. The order of the addMenu calls is the order on the bar.
void frmPaint::buildMenus() {
    QMenuBar* bar = menuBar();
    // The surface's File and Edit menus, with the editor's own Exit at the end of File.
    mnuFile = surface->mnuFile;
    mnuFile->setObjectName("mnuFile");
    bar->addMenu(mnuFile);
    mnuFile->addSeparator();
    mnuExit = mnuFile->addAction("&Exit", this, [this] { mnuExit_Click(); });
    mnuExit->setObjectName("mnuExit");
    mnuEdit = surface->mnuEdit;
    mnuEdit->setObjectName("mnuEdit");
    bar->addMenu(mnuEdit);
    bar->addMenu(surface->mnuFormat);
    // The surface's Effects, Filter and Help menus; opening them clears the status bar.
    mnuEffects = surface->mnuEffects;
    mnuEffects->setObjectName("mnuEffects");
    bar->addMenu(mnuEffects);
    mnuFilter = surface->mnuFilter;
    mnuFilter->setObjectName("mnuFilter");
    bar->addMenu(mnuFilter);
    mnuHelp = surface->mnuHelp;
    mnuHelp->setObjectName("mnuHelp");
    bar->addMenu(mnuHelp);
    mnuAbout = surface->mnuAbout;
    mnuAbout->setObjectName("mnuAbout");
}

// Resets the surface before choosing the start tools, so that the reset cannot undo them. The
// filter and the Pencil are chosen through the surface's own click handlers, and the handles are
// placed before the tool help is shown.
void frmPaint::Form_Load() {
    surface->ResetForLoad();
    surface->mnuFilterTools_Click(2);
    surface->mActiveTool = EditingSurface::Pencil;
    surface->mBrushShape = 0;
    surface->mDotSize = 0;
    surface->mFillOption = 0;
    surface->mFillStyle = 0;
    surface->optTools_Click(EditingSurface::Pencil);
    AdjustPaintResizeBox();
    surface->ShowToolHelp(0, 0, 0, 0, false);
    mTag2 = "306x184";
    SkinsAndColors::SkinHook(this, "Twips", true);
    SkinsAndColors::SetColors(this);
}

// The folder is stored before the picture goes in, and a call without one clears the previous
// folder. The handles are placed last because the new picture may have another size.
void frmPaint::TakePicture(const QImage& picture, const QString& folder) {
    surface->mPictureFolder = folder;
    surface->HandIn(picture);
    AdjustPaintResizeBox();
}

void frmPaint::AdjustPaintResizeBox() {
    // Scroll and resize events can arrive while there are no handles, before the constructor has
    // made them or after the destructor has dropped them.
    if (handles) handles->Place();
}

void frmPaint::Form_Resize() {
    if (isMinimized()) return;
    // Rounds up, so the minimum never falls below 2800 twips: at 15 twips to the pixel this gives
    // 187, where plain division would give 186. The resize below leads back here once more and
    // stops, because the height then equals the minimum.
    constexpr int kMinHeight = (2800 + kTwipsPerPixel - 1) / kTwipsPerPixel;
    if (height() < kMinHeight) resize(width(), kMinHeight);
}

void frmPaint::resizeEvent(QResizeEvent* e) {
    // The base class handles the event first, so that the handles are placed after it.
    QMainWindow::resizeEvent(e);
    Form_Resize();
    AdjustPaintResizeBox();
}

void frmPaint::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // The event comes both when the window gains and when it loses activation; the second test
    // keeps the gain, and the paint area then gets the keyboard.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) surface->picPaint->setFocus();
}

// The window comes to the front before the question so that the user sees the picture it is about.
// Edits left in a window hidden by Cancel are not asked about, because the first test already lets
// the new picture in.
bool frmPaint::MayReplacePicture() {
    if (!isVisible() || !surface->Changed()) return true;
    BringToFront();
    return surface->AskSaveChanges();
}

void frmPaint::BringToFront() {
    show();
    raise();
    activateWindow();
}

// No is the default button, so pressing Enter does not replace the main window's picture. The
// result decides the unload: the paths that return false leave before the main window is brought
// forward.
bool frmPaint::RtnToMain() {
    EditorMainHost* host = editormainhost::Get();
    const int answer = QuestionService::instance().msgBox("Open this picture in Lumarind?",
                                                          vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2,
                                                          "A question ...", this);
    if (answer == vb::vbYes) {
        // A picture the main window could not take stays here, so nothing is lost.
        if (host && !host->TakePicture(editorwindows::ToPicture(surface->Picture()))) return false;
    } else if (!surface->AskSaveChanges()) {
        return false;
    }
    if (host) host->BringToFront();
    return true;
}

void frmPaint::RtnToMainNoPrmpt() {
    editorwindows::HandBackWithoutAsking(*this, surface->Picture());
}

// The cleanup comes before the questions, so it has also run when an answer keeps the editor open.
bool frmPaint::Form_Unload() {
    surface->cleanup();
    return RtnToMain();
}

bool frmPaint::Unload() {
    // An unload asked for while one runs, or after it, does nothing further.
    if (mUnloading || IfLoaded() != this) return false;
    // The message box runs its own event loop, so a second close can arrive while the first still
    // waits for an answer; the flag turns it away. It is cleared before the result is looked at,
    // so a refused unload can be tried again.
    mUnloading = true;
    const bool leaving = Form_Unload();
    mUnloading = false;
    if (!leaving) {
        // The questions may have handed the input to another window; the edits stay in view.
        BringToFront();
        return false;
    }
    // Once forgotten, the window is no longer what IfLoaded returns, which stops another Unload
    // before the deferred deletion. Deletion waits because the call may come from a click on one
    // of the window's own children.
    Forget(this);
    hide();
    deleteLater();
    return true;
}

void frmPaint::closeEvent(QCloseEvent* e) {
    // Without this Qt would hide the window even when the user chose to keep it open.
    e->ignore();
    // While an effect dialog computes a change of the picture, the window holds still.
    if (isEnabled()) Unload();
}

void frmPaint::Command1_Click() {
    Unload();
}

void frmPaint::Command2_Click() {
    hide();
    // Opened with the main window hidden, the editor must not leave the program without a window.
    if (EditorMainHost* host = editormainhost::Get(); host && !host->MainWindowVisible())
        host->BringToFront();
}

void frmPaint::mnuExit_Click() {
    Unload();
}

void frmPaint::mnuAbout_Click() {
    surface->mnuAbout_Click();
}

void frmPaint::tbToolBar_ButtonClick(const QString& Key) {
    editorwindows::RunToolbarKey(*surface, Key);
}
