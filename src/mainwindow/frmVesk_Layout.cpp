// The main window's layout: its minimum size and the places of the tool bar row, the strip,
// the controls frame, the picture views and the scroll bars on every resize; the "Images" and
// "Stats" side panels; the floating sidebar and navigator bar, shown, hidden and dragged.
//
// Places are in the client area under the tool bar (the central widget), so the tool bar's
// height that a place would add is already counted out.
#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "controls/ucProgress.h"
#include "mainwindow/frmVesk.h"
#include "output/PictureBox.h"
#include "platform/Rounding.h"
#include "platform/qt/Desktop.h"

namespace {

using desktop::DoEvents;

// The narrowest the quick-size list gets, and the widest (its design width).
constexpr int kQuickListMin = 300;
constexpr int kQuickListMax = 420;
// The sidebar's gap to the picture view's edges.
constexpr int kFloatingGap = 10;
// The strip's offset under the tool bar, its height reserve and its width over a button's.
constexpr int kStripTop = 25;
// The Open Folder button at the head of the Images panel, and the room it takes above the strip.
constexpr int kFolderButtonHeight = 26;
constexpr int kFolderButtonRoom = kFolderButtonHeight + 3;
constexpr int kStripHeightReserve = 35;
constexpr int kStripExtraWidth = 45;
// VScroll1 from the window's right edge; HScroll1 above the status bar (its own height).
constexpr int kVScrollFromRight = 19;
constexpr int kHScrollHeight = 15;
// The flat progress bar above the status bar.
constexpr int kProgressHeight = 8;
// The design height of the statistics panel.
constexpr int kStatsHeight = 505;
// The design width of the statistics panel, the least the left column takes.
constexpr int kStatsWidth = 105;
// The button row's width at which Properties and Help, kept to its right end, clear the five
// buttons at its left (Open, Save, Batch, Icon, Make It Fit); the tool bar's command buttons give
// way to it, not the other way round.
constexpr int kButtonRowWidth = 580;
// The tool bar's own margins and its extension button beside the button row.
constexpr int kToolBarReserve = 40;

int TwipsToPixels(double twips) {
    return rounding::RoundHalfEvenTo<int>(twips / 15.0);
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
    installToolBarOverflow();
    // The navigator bar draws its outline only around the buttons it shows; around a hidden one
    // it would leave a bare frame over the picture.
    const auto outlineNavigator = [this] {
        QRect shown;
        for (QWidget* b : std::initializer_list<QWidget*>{btnPrevious, btnNext})
            if (b->isVisibleTo(frmimagesnext)) shown |= b->geometry();
        frmimagesnext->setFrameShape(shown.isEmpty() ? QFrame::NoFrame : QFrame::StyledPanel);
        frmimagesnext->setFrameRect(shown.isEmpty() ? QRect() : shown.adjusted(-2, -2, 2, 2));
        frmimagesnext->update();
    };
    for (QWidget* b : std::initializer_list<QWidget*>{btnPrevious, btnNext})
        onEvent(b, [outlineNavigator](QEvent* e) {
            if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) outlineNavigator();
            return false;
        });
    outlineNavigator();
    // The smallest window still shows every control of the controls frame whole beside the left
    // column, and a picture view that holds the sidebar in two columns.
    {
        const int controlsW = cboQuickSize->x() + kQuickListMin + 10 + CandyButton2->width() + 10;
        layoutSidebar(2);
        const int viewH = frmQuickEditor->height() + 2 * kFloatingGap;
        layoutSidebar(1);
        const int minW = sideColumnWidth() + controlsW;
        const int minH = menuBar()->sizeHint().height() + tbrMain->sizeHint().height() +
                         FrmControls->height() + viewH + kProgressHeight + sbrMain->sizeHint().height();
        setMinimumSize(minW, minH);
    }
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
            if (width() < minimumWidth() || height() < minimumHeight()) {
                resize(std::max(width(), minimumWidth()), std::max(height(), minimumHeight()));
            } else {
                // The strip's frame, the tab strip over it and the strip's scroll bar, as wide as
                // the left column.
                const int sideW = sideColumnWidth();
                btnOpenFolder->setGeometry(0, kStripTop, sideW, kFolderButtonHeight);
                picFrame->setGeometry(0, kStripTop + kFolderButtonRoom, sideW,
                                      std::max(0, ch - kStripHeightReserve - kFolderButtonRoom));
                DoEvents();
                TabStrip1->setGeometry(0, 0, sideW, TabStrip1->sizeHint().height());
                vsbSlide->setGeometry(picFrame->width() - vsbSlide->width(), 0, vsbSlide->width(),
                                      picFrame->height());
                // The statistics panel keeps its place and shrinks with a low window.
                frameStats->resize(sideW, std::max(0, std::min(kStatsHeight, ch - frameStats->y() - 10)));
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
                // The quick-size list gives up width down to its least, the Undo button beside it.
                const int listW =
                    std::clamp(FrmControls->width() - cboQuickSize->x() - CandyButton2->width() - 20,
                               kQuickListMin, kQuickListMax);
                cboQuickSize->resize(listW, cboQuickSize->height());
                CandyButton2->move(cboQuickSize->x() + listW + 10, CandyButton2->y());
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
        // The floating bars keep their places at the picture view's edges; the sidebar takes a
        // second column where the view is too low for one.
        layoutSidebar(Canvas->height() >= sidebarHeight(1) + 2 * kFloatingGap ? 1 : 2);
        placeFloating(frmQuickEditor);
        placeFloating(frmimagesnext);
    } while (mResizeAgain && ++rounds < 3);
    mInFormResize = false;
}

// A floating bar stays on the picture view; one larger than the view keeps to its top left.
// Qt's own overflow of a tool bar unfolds a second row over the window's controls; here its
// button drops down a menu of the commands that do not fit instead.
void frmVesk::installToolBarOverflow() {
    auto* extension = tbrMain->findChild<QToolButton*>("qt_toolbar_ext_button");
    if (!extension) return;
    auto* menu = new QMenu(this);
    menu->setObjectName("tbrMainOverflow");
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (QAction* a : tbrMain->actions()) {
            QWidget* shown = tbrMain->widgetForAction(a);
            if (a->isVisible() && shown && shown != Frame3 && !shown->isVisible()) menu->addAction(a);
        }
    });
    // The tool bar rewires its button on every layout, so its presses are taken before it sees them.
    onEvent(extension, [extension, menu](QEvent* e) {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
                if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                    menu->popup(extension->mapToGlobal(QPoint(0, extension->height())));
                return true;
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                return true;
            default:
                return false;
        }
    });
}

void frmVesk::keepInside(QWidget* floating) {
    const QRect view = Canvas->geometry();
    const int x = std::max(view.left(), std::min(floating->x(), view.right() + 1 - floating->width()));
    const int y = std::max(view.top(), std::min(floating->y(), view.bottom() + 1 - floating->height()));
    if (x != floating->x() || y != floating->y()) floating->move(x, y);
}

// Each bar keeps its distance to the nearer vertical and the nearer horizontal edge of the view.
void frmVesk::anchorFloating(QWidget* floating) {
    const QRect view = Canvas->geometry();
    const QRect r = floating->geometry();
    const bool right = r.center().x() > view.center().x();
    const bool bottom = r.center().y() > view.center().y();
    floating->setProperty("anchorRight", right);
    floating->setProperty("anchorBottom", bottom);
    floating->setProperty("anchorGapX", right ? view.right() - r.right() : r.left() - view.left());
    floating->setProperty("anchorGapY", bottom ? view.bottom() - r.bottom() : r.top() - view.top());
}

void frmVesk::placeFloating(QWidget* floating) {
    const QVariant gapX = floating->property("anchorGapX");
    if (gapX.isValid()) {
        const QRect view = Canvas->geometry();
        const int gapY = floating->property("anchorGapY").toInt();
        const int x = floating->property("anchorRight").toBool()
                          ? view.right() + 1 - gapX.toInt() - floating->width()
                          : view.left() + gapX.toInt();
        const int y = floating->property("anchorBottom").toBool()
                          ? view.bottom() + 1 - gapY - floating->height()
                          : view.top() + gapY;
        floating->move(x, y);
    }
    keepInside(floating);
}

int frmVesk::sideColumnWidth() const {
    const int stripW = optThumb[0]->width() + kStripExtraWidth;
    return std::max({stripW, kStatsWidth, mStatsPanelWidth, TabStrip1->sizeHint().width()});
}

void frmVesk::layoutStatsPanel() {
    const QFontMetrics fm(frameStats->font());
    const auto textW = [&fm](const QString& text) { return fm.horizontalAdvance(text) + 6; };
    const int rowH = fm.height() + 4;
    // Sizes are whole kilobytes; times are seconds with up to two decimals.
    const int valueW = textW("99999.99");
    int captionW = 0, noteW = 0, titleW = 0;
    for (QGroupBox* frame : {frameOriginal, frameOptimized}) {
        for (QLabel* l : frame->findChildren<QLabel*>("lblTimeCaption"))
            captionW = std::max(captionW, textW(l->text()));
        for (QLabel* l : frame->findChildren<QLabel*>("lblTimeNote"))
            noteW = std::max(noteW, textW(l->text()));
        titleW = std::max(titleW, QFontMetrics(frame->font()).horizontalAdvance(frame->title()) + 24);
    }
    const int frameW = std::max({captionW + valueW + 8, noteW + 8, titleW});
    const QStringList sizeCaptions = {"lblOrigCaption", "lblNewCaption"};
    int sizeCaptionW = 0;
    for (const QString& name : sizeCaptions)
        if (auto* l = frameStats->findChild<QLabel*>(name))
            sizeCaptionW = std::max(sizeCaptionW, textW(l->text()));
    const int kbW = textW("kb");
    const int panelW =
        std::max({frameW + 4, TabStrip2->sizeHint().width() + 4, sizeCaptionW + valueW + kbW + 8,
                  btnAnalyze->fontMetrics().horizontalAdvance(btnAnalyze->Caption()) + 24});

    // The two sizes, each with its caption and unit.
    int y = 8;
    const struct {
        const char* caption;
        QLabel* value;
        const char* unit;
    } sizes[] = {{"lblOrigCaption", lblOriginalSize, "lblOrigKb"},
                 {"lblNewCaption", lblOptimizedSize, "lblNewKb"}};
    for (const auto& row : sizes) {
        if (auto* l = frameStats->findChild<QLabel*>(row.caption)) l->setGeometry(4, y, sizeCaptionW, rowH);
        row.value->setGeometry(4 + sizeCaptionW, y, valueW, rowH);
        if (auto* l = frameStats->findChild<QLabel*>(row.unit))
            l->setGeometry(6 + sizeCaptionW + valueW, y, kbW, rowH);
        y += rowH + 2;
    }
    y += 2;
    TabStrip2->setGeometry(2, y, panelW - 4, TabStrip2->sizeHint().height());
    y += TabStrip2->height() + 2;
    // Each time panel: its note under the title, then a caption and a value a row.
    const int titleH = QFontMetrics(frameOriginal->font()).height() + 4;
    const int frameH = titleH + rowH * 6 + 10;
    for (QGroupBox* frame : {frameOriginal, frameOptimized}) {
        frame->setGeometry(2, y, panelW - 4, frameH);
        int row = titleH;
        for (QLabel* l : frame->findChildren<QLabel*>("lblTimeNote"))
            l->setGeometry(4, row, frameW - 8, rowH);
        row += rowH;
        const QList<QLabel*> captions = frame->findChildren<QLabel*>("lblTimeCaption");
        const QList<VbLabel*> values =
            frame == frameOriginal
                ? QList<VbLabel*>{lblOrigModem, lblOrigBroadband, lblOrigADSL, lblOrigISDN, lblOrigT1}
                : QList<VbLabel*>{lblModem, lblBroadband, lblADSL, lblISDN, lblT1};
        for (int i = 0; i < int(values.size()); ++i) {
            if (i < int(captions.size())) captions[i]->setGeometry(4, row, captionW, rowH);
            values[i]->setGeometry(4 + captionW, row, valueW, rowH);
            row += rowH + 2;
        }
    }
    y += frameH + 8;
    imgAutoAnalyzer->setGeometry(4, y, 16, 16);
    y += 22;
    btnAnalyze->setGeometry(4, y, panelW - 8, 26);
    y += 32;
    Image21->setGeometry(4, y, 16, 16);
    Label72->setGeometry(24, y, panelW - 28, rowH);
    imgskinStats->setGeometry(0, y + rowH + 4, panelW, 20);
    mStatsPanelWidth = panelW;
    frameStats->setGeometry(0, kStripTop, panelW, kStatsHeight);
}

int frmVesk::sidebarHeight(int columns) const {
    const int items = 10;
    const int rows = (items + columns - 1) / columns;
    return 18 + rows * 24 + 4;
}

void frmVesk::layoutSidebar(int columns) {
    const std::initializer_list<CandyButton*> buttons = {btnSharpenQuick, btnSoftenQuick, btnAutoCorrect,
                                                         btnImageEditor,  btnContrast,    btnContras2,
                                                         btnBrighten2,    btnSharpen,     btnSoften};
    int buttonW = 85;
    for (CandyButton* b : buttons)
        buttonW = std::max(buttonW, b->fontMetrics().horizontalAdvance(b->Caption()) + 14);
    const int rows = (int(buttons.size()) + 1 + columns - 1) / columns;
    int i = 0;
    for (CandyButton* b : buttons) {
        b->setGeometry(2 + (i / rows) * (buttonW + 2), 18 + (i % rows) * 24, buttonW, 22);
        ++i;
    }
    const int x = 2 + (i / rows) * (buttonW + 2), y = 18 + (i % rows) * 24;
    const int half = (buttonW - 1) / 2;
    btnRotateLeft->setGeometry(x, y, half, 22);
    btnRotateRight->setGeometry(x + buttonW - half, y, half, 22);
    const QSize size(4 + columns * (buttonW + 2) - 2, sidebarHeight(columns));
    if (frmQuickEditor->size() != size) {
        // A wider sidebar grows to the left when it keeps to the view's right edge.
        const bool right = frmQuickEditor->property("anchorRight").toBool();
        const int oldRight = frmQuickEditor->x() + frmQuickEditor->width();
        frmQuickEditor->resize(size);
        if (right) frmQuickEditor->move(oldRight - size.width(), frmQuickEditor->y());
    }
    btnQBHide->setGeometry(frmQuickEditor->width() - 18, 1, 16, 16);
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
    anchorFloating(frmQuickEditor);
    anchorFloating(frmimagesnext);
    frmQuickEditor->raise();
    frmimagesnext->raise();
}

void frmVesk::TabStrip1_Click() {
    ensureHooks();
    if (TabStrip1->tabText(TabStrip1->currentIndex()) == "Images") {
        showStripPanel(true);
        return;
    }
    showStripPanel(false);
    frameStats->show();
    TabStrip2->show();
    // The statistics tab strip shows the one panel of its selected tab.
    TabStrip2_Click();
}

void frmVesk::showStripPanel(bool images) {
    picFrame->setVisible(images);
    btnOpenFolder->setVisible(images);
    if (!images) return;
    for (QWidget* stats :
         std::initializer_list<QWidget*>{TabStrip2, frameOriginal, frameOptimized, frameStats})
        stats->hide();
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
    // Where the user leaves a bar is the place it keeps from now on.
    if (mFrameDragging && mDraggedFrame) anchorFloating(mDraggedFrame);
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
