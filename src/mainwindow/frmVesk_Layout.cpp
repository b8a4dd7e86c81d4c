// The main window's layout: its minimum size and the places of the tool bar row, the strip,
// the controls frame, the picture views and the scroll bars on every resize; the "Images" and
// "Stats" side panels; the floating sidebar and navigator bar, shown, hidden and dragged.
//
// Places are in the client area under the tool bar (the central widget), so the tool bar's
// height that a place would add is already counted out.
#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "batch/PictureBox.h"
#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "controls/ucProgress.h"
#include "mainwindow/frmVesk.h"
#include "platform/qt/Desktop.h"

namespace {

void DoEvents(int times = 1) {
    for (int i = 0; i < times; ++i) desktop::DoEvents();
}

// Minimum outer size of the window.
constexpr int kMinWidth = 346;
constexpr int kMinHeight = 378;
// The strip's offset under the tool bar, its height reserve and its width over a button's.
constexpr int kStripTop = 25;
constexpr int kStripHeightReserve = 35;
constexpr int kStripExtraWidth = 45;
// VScroll1 from the window's right edge; HScroll1 above the status bar (its own height).
constexpr int kVScrollFromRight = 19;
constexpr int kHScrollHeight = 15;
// The flat progress bar above the status bar.
constexpr int kProgressHeight = 8;
// The design height of the statistics panel.
constexpr int kStatsHeight = 505;
// The button row's width at which Properties and Help, kept to its right end, clear the five
// buttons at its left (Open, Save, Batch, Icon, Make It Fit); the tool bar's command buttons give
// way to it, not the other way round.
constexpr int kButtonRowWidth = 580;
// The tool bar's own margins and its extension button beside the button row.
constexpr int kToolBarReserve = 40;

int TwipsToPixels(double twips) {
    return static_cast<int>(std::nearbyint(twips / 15.0));
}

class EventHook : public QObject {
public:
    EventHook(QObject* target, std::function<bool(QEvent*)> handler)
        : QObject(target), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override { return handler_(e); }

private:
    std::function<bool(QEvent*)> handler_;
};

// Mouse events of a plain widget as the handlers take them: press, move, release.
void HookMouse(QObject* target, const std::function<void(int, int, int, int, int)>& handler) {
    target->installEventFilter(new EventHook(target, [handler](QEvent* e) {
        int kind = 0;
        if (e->type() == QEvent::MouseButtonPress)
            kind = 1;
        else if (e->type() == QEvent::MouseMove)
            kind = 2;
        else if (e->type() == QEvent::MouseButtonRelease)
            kind = 3;
        if (kind == 0) return false;
        const auto* m = static_cast<QMouseEvent*>(e);
        const int button = kind == 2 ? VbButton(m->buttons()) : VbButton(m->button());
        handler(kind, button, VbShift(m->modifiers()), int(m->position().x()), int(m->position().y()));
        return false;
    }));
}

}  // namespace

void frmVesk::onEvent(QObject* target, std::function<bool(QEvent*)> handler) {
    target->installEventFilter(new EventHook(target, std::move(handler)));
}

void frmVesk::ensureHooks() {
    installThumbHooks();
    installLayoutHooks();
    installDragHooks();
}

void frmVesk::installLayoutHooks() {
    if (mLayoutHooks) return;
    mLayoutHooks = true;
    // The button row takes the tool bar's width and may shrink with the window.
    Frame3->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Frame3->setMinimumWidth(0);
    // A checkable menu item ticks itself before its handler runs; the handlers set the marks
    // themselves, so the item's own toggle is taken back first.
    const auto toggleItem = [this](QAction* item, void (frmVesk::*handler)()) {
        disconnect(item, &QAction::triggered, this, nullptr);
        connect(item, &QAction::triggered, this, [this, item, handler](bool checked) {
            item->setChecked(!checked);
            (this->*handler)();
        });
    };
    toggleItem(mnuFilterSidebar, &frmVesk::mnuFilterSidebar_Click);
    toggleItem(mnuNavigator, &frmVesk::mnuNavigator_Click);
    connect(mnuPrevious, &QAction::triggered, this, [this] { mnuPrevious_Click(); });

    HookMouse(frmimagesnext, [this](int kind, int button, int shift, int x, int y) {
        if (kind == 1)
            frmimagesnext_MouseDown(button, shift, x, y);
        else if (kind == 2)
            frmimagesnext_MouseMove(button, shift, x, y);
        else
            frmimagesnext_MouseUp(button, shift, x, y);
    });
    HookMouse(frmQuickEditor, [this](int kind, int button, int shift, int x, int y) {
        if (kind == 1)
            frmQuickEditor_MouseDown(button, shift, x, y);
        else if (kind == 2)
            frmQuickEditor_MouseMove(button, shift, x, y);
        else
            frmQuickEditor_MouseUp(button, shift, x, y);
    });
    HookMouse(FrmControls, [this](int kind, int button, int shift, int x, int y) {
        if (kind == 1) frmControls_MouseDown(button, shift, x, y);
    });
    connect(Image19, &PictureBox::MouseDown, this, &frmVesk::Image19_MouseDown);
    connect(Image19, &PictureBox::MouseMove, this, &frmVesk::Image19_MouseMove);
    connect(Image19, &PictureBox::MouseUp, this, &frmVesk::Image19_MouseUp);
    connect(imgFrmCtlDropDown, &PictureBox::MouseDown, this, &frmVesk::imgFrmCtlDropDown_MouseDown);
    connect(imgFrmCtlDropDown, &PictureBox::MouseMove, this, &frmVesk::imgFrmCtlDropDown_MouseMove);
    connect(Label34, &VbLabel::MouseUp, this, &frmVesk::Label34_MouseUp);
    connect(imgShowHideSolidColors, &PictureBox::Click, this, [this] { imgShowHideSolidColors_Click(); });
    // A click on the window's own background.
    onEvent(centralWidget(), [this](QEvent* e) {
        if (e->type() == QEvent::MouseButtonRelease) Form_Click();
        return false;
    });
}

void frmVesk::Form_Resize() {
    ensureHooks();
    // A resize raised while one is laid out (a size correction, or pending events let run)
    // is done once the current one ends.
    if (mInFormResize) {
        mResizeAgain = true;
        return;
    }
    mInFormResize = true;
    int rounds = 0;
    do {
        mResizeAgain = false;
        Frame3->setMinimumWidth(std::clamp(tbrMain->width() - kToolBarReserve, 0, kButtonRowWidth));
        DoEvents();
        QWidget* client = centralWidget();
        const int cw = client->width(), ch = client->height();
        const int scrollExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, VScroll1);

        if (!isMinimized()) {
            const QSize outer = frameGeometry().size();
            if (outer.width() < kMinWidth) {
                resize(width() + kMinWidth - outer.width(), height());
            } else if (outer.height() < kMinHeight) {
                resize(width(), height() + kMinHeight - outer.height());
            } else {
                // The strip's frame, the tab strip over it and the strip's scroll bar.
                const int buttonW = optThumb[0]->width();
                picFrame->setGeometry(0, kStripTop, buttonW + kStripExtraWidth,
                                      std::max(0, ch - kStripHeightReserve));
                DoEvents();
                TabStrip1->setGeometry(0, 0, picFrame->width(), TabStrip1->sizeHint().height());
                vsbSlide->setGeometry(picFrame->width() - vsbSlide->width(), 0, vsbSlide->width(),
                                      picFrame->height());
                // The statistics panel keeps its place and shrinks with a low window.
                frameStats->resize(frameStats->width(),
                                   std::max(0, std::min(kStatsHeight, ch - frameStats->y() - 10)));
                DoEvents();
                // VScroll1 runs from under the controls frame down to HScroll1.
                const int vTop = FrmControls->height();
                VScroll1->setGeometry(
                    cw - kVScrollFromRight, vTop, scrollExtent,
                    std::max(0, std::min(picFrame->height() - 5, ch - kHScrollHeight - vTop)));
                if (Image2->HasPicture()) {
                    HScroll1->show();
                    VScroll1->show();
                }
                const int left = frameStats->x() + frameStats->width();
                FrmControls->setGeometry(left, 0, std::max(0, cw - frameStats->width()),
                                         FrmControls->height());
                DoEvents();
                // The preview panel reaches down to the status bar.
                picSize->setGeometry(frameStats->width(), 4, std::max(0, cw - frameStats->width() - 20),
                                     std::max(0, ch - 4));
                layoutStrip();
            }
        }

        // Common layout, also when minimised or after a size correction. The progress bar runs
        // under the picture view, at the place and width the view takes below.
        const int canvasLeft = frameStats->x() + frameStats->width();
        const int canvasW = std::max(0, cw - frameStats->width());
        Progress->setGeometry(canvasLeft, ch - kProgressHeight, canvasW, kProgressHeight);
        DoEvents(2);
        QThread::msleep(2);
        DoEvents();
        const int hLeft = picFrame->width() - 5;
        HScroll1->setGeometry(hLeft, ch - kHScrollHeight, std::max(0, std::min(canvasW, cw - hLeft)),
                              kHScrollHeight);
        const int canvasTop = VScroll1->y();
        const int canvasH =
            std::max(0, std::min(VScroll1->width() + VScroll1->height() - 7, Progress->y() - canvasTop));
        const QRect canvasRect(canvasLeft, canvasTop, canvasW, canvasH);
        Canvas2->setGeometry(canvasRect);
        Canvas->setGeometry(canvasRect);
        // The button row spans the tool bar; Help and Properties keep to its right end.
        const int rowWidth = Frame3->width();
        for (QWidget* w : std::initializer_list<QWidget*>{Image4, Image6})
            w->setGeometry(0, w->y(), rowWidth, w->height());
        btnHelp->move(TwipsToPixels(rowWidth * 15.0 - btnHelp->width() * 15.0 - 400), btnHelp->y());
        btnProperties->move(
            TwipsToPixels(rowWidth * 15.0 - btnProperties->width() * 15.0 - btnHelp->width() * 15.0 - 800),
            btnProperties->y());
        // A floating bar never ends up outside the shrunken window.
        keepInside(frmQuickEditor);
        keepInside(frmimagesnext);
    } while (mResizeAgain && ++rounds < 3);
    mInFormResize = false;
}

void frmVesk::keepInside(QWidget* floating) {
    QWidget* client = centralWidget();
    const int x = std::max(0, std::min(floating->x(), client->width() - floating->width()));
    const int y = std::max(0, std::min(floating->y(), client->height() - floating->height()));
    if (x != floating->x() || y != floating->y()) floating->move(x, y);
}

void frmVesk::LayoutAfterStartup() {
    ensureHooks();
    const QRect inner = picFrame->contentsRect();
    vsbSlide->setGeometry(inner.width() - vsbSlide->width(), 0, vsbSlide->width(), inner.height());
    frmQuickEditor->hide();
    frmQuickEditor->move(centralWidget()->width() - frmQuickEditor->width() - 10, Canvas->y() + 10);
    frmimagesnext->move(Canvas->width() / 2, frmimagesnext->y());
    DoEvents();
    if (mnuFilterSidebar->isChecked()) frmQuickEditor->show();
    keepInside(frmQuickEditor);
    keepInside(frmimagesnext);
    frmQuickEditor->raise();
    frmimagesnext->raise();
}

void frmVesk::TabStrip1_Click() {
    ensureHooks();
    if (TabStrip1->tabText(TabStrip1->currentIndex()) == "Images") {
        picFrame->show();
        for (QWidget* stats :
             std::initializer_list<QWidget*>{TabStrip2, frameOriginal, frameOptimized, frameStats})
            stats->hide();
        return;
    }
    frameStats->show();
    TabStrip2->show();
    picFrame->hide();
    // The statistics tab strip shows the one panel of its selected tab.
    TabStrip2_Click();
}

void frmVesk::TabStripSet() {}

void frmVesk::mnuFilterSidebar_Click() {
    if (mnuFilterSidebar->isChecked()) {
        frmQuickEditor->hide();
        mnuFilterSidebar->setChecked(false);
    } else {
        frmQuickEditor->show();
        frmQuickEditor->raise();
        mnuFilterSidebar->setChecked(true);
    }
}

void frmVesk::mnuNavigator_Click() {
    if (mnuNavigator->isChecked()) {
        frmimagesnext->hide();
        mnuNavigator->setChecked(false);
    } else {
        frmimagesnext->show();
        frmimagesnext->raise();
        mnuNavigator->setChecked(true);
    }
}

// ---- Floating frames ----

void frmVesk::frameMouseDown(QFrame* frame, int Button, int X, int Y) {
    if (Button != 1) return;
    mFrameDragging = true;
    mDraggedFrame = frame;
    mFrameGrabX = X;
    mFrameGrabY = Y;
    setCursor(Qt::ArrowCursor);
}

// The frame follows the pointer, keeping the point where it was taken under it. X and Y are
// relative to the frame, which moves with them.
void frmVesk::frameMouseMove(int X, int Y) {
    if (!mFrameDragging || !mDraggedFrame) {
        unsetCursor();
        return;
    }
    mDraggedFrame->move(mDraggedFrame->x() + X - mFrameGrabX, mDraggedFrame->y() + Y - mFrameGrabY);
    keepInside(mDraggedFrame);
}

void frmVesk::frmimagesnext_MouseDown(int Button, int Shift, int X, int Y) {
    (void)Shift;
    // The right button is the navigator menu's; the pop-up menus open it, no drag starts.
    if (Button == 2) return;
    frameMouseDown(frmimagesnext, Button, X, Y);
}

void frmVesk::frmQuickEditor_MouseDown(int Button, int Shift, int X, int Y) {
    (void)Shift;
    frameMouseDown(frmQuickEditor, Button, X, Y);
}

void frmVesk::frmimagesnext_MouseMove(int Button, int Shift, int X, int Y) {
    (void)Button, (void)Shift;
    frameMouseMove(X, Y);
}

void frmVesk::frmQuickEditor_MouseMove(int Button, int Shift, int X, int Y) {
    (void)Button, (void)Shift;
    frameMouseMove(X, Y);
}

void frmVesk::frmimagesnext_MouseUp(int Button, int Shift, int X, int Y) {
    (void)Button, (void)Shift, (void)X, (void)Y;
    mFrameDragging = false;
    mDraggedFrame = nullptr;
    unsetCursor();
}

void frmVesk::frmQuickEditor_MouseUp(int Button, int Shift, int X, int Y) {
    frmimagesnext_MouseUp(Button, Shift, X, Y);
}

// ---- The controls frame, dragged by its images ----

void frmVesk::Image19_MouseDown(int Button, int Shift, int X, int Y) {
    (void)Button, (void)Shift;
    Shape1->hide();
    Image3->hide();
    FrmControls->lower();
    mDragStartX = X;
    mDragStartY = Y;
    mDragging = true;
}

void frmVesk::Image19_MouseMove(int Button, int Shift, int X, int Y) {
    (void)Button, (void)Shift;
    FrmControls->unsetCursor();
    if (!mDragging) return;
    FrmControls->move(FrmControls->x(), FrmControls->y() - (mDragStartY - Y));
    FrmControls->move(FrmControls->x() - (mDragStartX - X), FrmControls->y());
}

void frmVesk::Image19_MouseUp(int Button, int Shift, int X, int Y) {
    (void)Button, (void)Shift, (void)X, (void)Y;
    DoEvents(2);
    mDragging = false;
}

void frmVesk::imgFrmCtlDropDown_MouseDown(int Button, int Shift, int X, int Y) {
    (void)Button, (void)Shift, (void)X, (void)Y;
    DoEvents(3);
}

void frmVesk::imgFrmCtlDropDown_MouseMove(int Button, int Shift, int X, int Y) {
    Image19_MouseMove(Button, Shift, X, Y);
}

void frmVesk::frmControls_MouseDown(int Button, int Shift, int X, int Y) {
    (void)Button, (void)Shift, (void)X, (void)Y;
}

void frmVesk::Label34_MouseUp(int Button, int Shift, int X, int Y) {
    (void)Button, (void)Shift, (void)X, (void)Y;
    DoEvents(2);
}

void frmVesk::Form_Click() {
    Shape1->hide();
    Image3->hide();
}

void frmVesk::imgShowHideSolidColors_Click() {
    if (imgSkins.size() < 4) return;
    const Picture ticked = imgSkins[2]->GetPicture();
    const Picture shown = imgShowHideSolidColors->GetPicture();
    const bool isTicked =
        shown.width == ticked.width && shown.height == ticked.height && shown.bits == ticked.bits;
    imgShowHideSolidColors->SetPicture(isTicked ? imgSkins[3]->GetPicture() : ticked);
    chkSmartSize_Click();
}
