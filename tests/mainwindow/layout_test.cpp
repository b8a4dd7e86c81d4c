// The layout of the real main window: its minimum size, every control inside the window at the
// smallest and at a large size, the "Images" and "Stats" tabs, the sidebar and navigator bar
// toggles, and the frames dragged with the mouse.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "controls/ucProgress.h"
#include "output/PictureBox.h"

using namespace mwtest;

namespace {

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Press(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
    Mouse(w, QEvent::MouseButtonPress, at, b, b);
}
void Move(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
    Mouse(w, QEvent::MouseMove, at, Qt::NoButton, held);
}
void Release(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
    Mouse(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton);
}

class LayoutTest : public MainWindowTest {
protected:
    void ResizeTo(int w, int h) {
        window->resize(w, h);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // Every shown control of the client area, and the bars, lie inside the window.
    void ExpectAllInside() {
        QWidget* client = window->centralWidget();
        const QRect area = client->rect();
        for (QObject* o : client->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || !w->isVisibleTo(window) || w->isWindow()) continue;
            // The floating bars lie on the picture view, clear of the controls frame.
            if (w == window->frmQuickEditor || w == window->frmimagesnext) {
                EXPECT_TRUE(window->Canvas->geometry().contains(w->geometry()))
                    << w->objectName().toStdString();
                EXPECT_FALSE(w->geometry().intersects(window->FrmControls->geometry()));
                continue;
            }
            EXPECT_TRUE(area.contains(w->geometry()))
                << w->objectName().toStdString() << " at " << w->x() << "," << w->y() << " " << w->width()
                << "x" << w->height() << " in " << area.width() << "x" << area.height();
        }
        const QRect whole = window->rect();
        for (QWidget* bar : std::initializer_list<QWidget*>{window->tbrMain, window->sbrMain, client})
            EXPECT_TRUE(whole.contains(bar->geometry())) << bar->objectName().toStdString();
        EXPECT_TRUE(window->tbrMain->rect().contains(window->Frame3->geometry()));
        // The tab strip over the left column stays clear of the controls frame beside it.
        EXPECT_FALSE(window->TabStrip1->geometry().intersects(window->FrmControls->geometry()));
    }

    // Every caption and value of the statistics panel and the controls frame shows whole.
    void ExpectTextsWhole() {
        for (QWidget* area : std::initializer_list<QWidget*>{window->frameStats, window->FrmControls}) {
            if (!area->isVisibleTo(window)) continue;
            for (QLabel* l : area->findChildren<QLabel*>()) {
                if (!l->isVisibleTo(window) || l->text().isEmpty()) continue;
                EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                    << l->objectName().toStdString() << " \"" << l->text().toStdString() << "\"";
            }
            for (CandyButton* b : area->findChildren<CandyButton*>()) {
                if (b->isVisibleTo(window)) {
                    EXPECT_LE(b->fontMetrics().horizontalAdvance(b->Caption()), b->width() - 4)
                        << b->objectName().toStdString();
                }
            }
            for (QGroupBox* g : area->findChildren<QGroupBox*>()) {
                if (g->isVisibleTo(window)) {
                    EXPECT_LE(g->fontMetrics().horizontalAdvance(g->title()) + 16, g->width())
                        << g->objectName().toStdString();
                }
            }
        }
        // A group's contents lie inside it, and the panels inside the statistics panel.
        for (QWidget* inner : std::initializer_list<QWidget*>{window->frameOriginal, window->frameOptimized,
                                                              window->TabStrip2, window->btnAnalyze}) {
            EXPECT_TRUE(window->frameStats->rect().contains(inner->geometry()))
                << inner->objectName().toStdString();
        }
        for (QGroupBox* g : {window->frameOriginal, window->frameOptimized})
            for (QLabel* l : g->findChildren<QLabel*>()) EXPECT_TRUE(g->rect().contains(l->geometry()));
        EXPECT_LE(window->TabStrip2->sizeHint().width(), window->TabStrip2->width());
    }
};

}  // namespace

TEST_F(LayoutTest, WindowKeepsItsMinimumSize) {
    const QSize minimum = window->minimumSize();
    // The least size that still shows the controls frame whole beside the left column.
    EXPECT_GE(minimum.width(), window->frameStats->width() + window->CandyButton2->x());
    EXPECT_GE(minimum.height(), 378);
    ResizeTo(200, 500);
    EXPECT_GE(window->width(), minimum.width());
    ResizeTo(500, 200);
    EXPECT_GE(window->height(), minimum.height());
    EXPECT_GE(window->width(), minimum.width());
}

TEST_F(LayoutTest, EveryControlStaysInsideTheWindowAndShowsWholeSmallAndLarge) {
    for (const QSize size : {window->minimumSize(), QSize(1016, 625), QSize(1600, 1200), QSize(700, 420)}) {
        SCOPED_TRACE(size.width());
        ResizeTo(size.width(), size.height());
        for (int tab : {0, 1}) {
            window->TabStrip1->setCurrentIndex(tab);
            ExpectAllInside();
            ExpectTextsWhole();
        }
        // The Undo button beside the quick-size list, both inside the controls frame.
        EXPECT_TRUE(window->FrmControls->rect().contains(window->CandyButton2->geometry()));
        EXPECT_LE(window->cboQuickSize->geometry().right(), window->CandyButton2->x());
    }
}

// A picture with a long name, at the window's smallest: the status bar names it shortened with
// an ellipsis, so the bar keeps its buttons on the window, and shows more of it as the window
// grows; the panel still holds the whole path.
TEST_F(LayoutTest, ALongFileNameIsShortenedInTheStatusBarAndKeepsTheBottomRowOnTheWindow) {
    ResizeTo(window->minimumWidth(), window->minimumHeight());
    const std::string path = WritePicture(std::string(180, 'n') + ".png", Pattern(20, 10));
    window->OpenImage(QString::fromStdString(path));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QLabel* panel = window->sbrPanels[1];
    EXPECT_EQ(window->PanelText(2), QString::fromStdString(path));
    const QString shown = panel->text();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(panel->fontMetrics().horizontalAdvance(shown), panel->contentsRect().width());
    for (QWidget* w : std::initializer_list<QWidget*>{window->CandyButton1, window->btnCDSlideShow,
                                                      window->btnMultiEmail, window->cbQuick, window->btnFit,
                                                      window->btnZoomOut, window->btnZoomQuick}) {
        EXPECT_TRUE(window->sbrMain->rect().contains(w->geometry())) << w->objectName().toStdString();
        EXPECT_TRUE(window->rect().contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size())))
            << w->objectName().toStdString();
    }
    ResizeTo(1600, 1000);
    EXPECT_GT(panel->text().size(), shown.size());
    EXPECT_EQ(window->PanelText(2), QString::fromStdString(path));
}

// The sidebar and the navigator bar keep their distances to the picture view's edges, however
// the window grows or shrinks; a drag gives them new places to keep.
TEST_F(LayoutTest, FloatingBarsKeepTheirPlacesAtEverySize) {
    ResizeTo(1016, 625);
    window->LayoutAfterStartup();
    QWidget* side = window->frmQuickEditor;
    QWidget* bar = window->frmimagesnext;
    const auto gaps = [this](QWidget* w) {
        const QRect view = window->Canvas->geometry();
        return QPoint(view.right() - w->geometry().right(), view.bottom() - w->geometry().bottom());
    };
    const int sideRight = gaps(side).x(), sideTop = side->y() - window->Canvas->y();
    const int barBottom = gaps(bar).y();
    for (const QSize size : {QSize(1600, 1200), window->minimumSize(), QSize(1200, 800)}) {
        SCOPED_TRACE(size.width());
        ResizeTo(size.width(), size.height());
        EXPECT_EQ(gaps(side).x(), sideRight);
        EXPECT_EQ(side->y() - window->Canvas->y(), sideTop);
        EXPECT_EQ(gaps(bar).y(), barBottom);
    }
    // Left where the user drops it: near the view's left edge, it keeps that distance.
    Press(side, {3, 3});
    Move(side, {3 - (side->x() - window->Canvas->x()) + 30, 3});
    Release(side, {3, 3});
    EXPECT_EQ(side->x(), window->Canvas->x() + 30);
    ResizeTo(1500, 900);
    EXPECT_EQ(side->x(), window->Canvas->x() + 30);
}

// The tool bar's overflow drops down a menu of the commands that do not fit; it never unfolds a
// second row over the controls under it.
TEST_F(LayoutTest, ToolBarOverflowIsAMenu) {
    ResizeTo(window->minimumWidth(), 700);
    auto* extension = window->tbrMain->findChild<QToolButton*>("qt_toolbar_ext_button");
    ASSERT_NE(extension, nullptr);
    ASSERT_TRUE(extension->isVisible());
    ASSERT_NE(window->findChild<QMenu*>("tbrMainOverflow"), nullptr);
    const int barHeight = window->tbrMain->height();
    QStringList listed;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions()) listed << a->text();
            menu->close();
        }
    });
    QTest::mouseClick(extension, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->tbrMain->height(), barHeight);
    EXPECT_TRUE(listed.contains("Icon Creator")) << listed.join(", ").toStdString();
    for (QAction* a : window->tbrMain->actions()) {
        QWidget* shown = window->tbrMain->widgetForAction(a);
        if (shown && shown->isVisible()) {
            EXPECT_FALSE(listed.contains(a->text())) << a->text().toStdString();
        }
    }
}

TEST_F(LayoutTest, AreasArePlacedBesideEachOther) {
    ResizeTo(1200, 800);
    QWidget* client = window->centralWidget();
    // The Open Folder button and the strip under the tab strip at the left; the controls frame
    // and the picture view right of the statistics panel; the progress bar along the bottom
    // under the view. The left column is as wide as the widest of the strip, the statistics
    // panel and the tabs.
    const int side = window->frameStats->width();
    EXPECT_GE(side, 80 + 45);
    EXPECT_EQ(window->btnOpenFolder->geometry(), QRect(0, 25, side, 26));
    EXPECT_EQ(window->picFrame->geometry(), QRect(0, 25 + 29, side, client->height() - 35 - 29));
    EXPECT_EQ(window->TabStrip1->x(), 0);
    EXPECT_EQ(window->TabStrip1->width(), window->picFrame->width());
    EXPECT_EQ(window->vsbSlide->x() + window->vsbSlide->width(), window->picFrame->width());
    EXPECT_EQ(window->FrmControls->geometry().topLeft(), QPoint(side, 0));
    EXPECT_EQ(window->FrmControls->width(), client->width() - side);
    EXPECT_EQ(window->Canvas->geometry().topLeft(), QPoint(side, window->FrmControls->height()));
    EXPECT_EQ(window->Canvas->width(), client->width() - side);
    EXPECT_EQ(window->Canvas2->geometry(), window->Canvas->geometry());
    EXPECT_EQ(window->Progress->y() + window->Progress->height(), client->height());
    EXPECT_LE(window->Canvas->geometry().bottom(), window->Progress->y());
    EXPECT_EQ(window->Progress->x(), window->Canvas->x());
    // Help and Properties keep to the right end of the button row.
    const int row = window->Frame3->width();
    EXPECT_EQ(window->btnHelp->x(), row - window->btnHelp->width() - 27);
    EXPECT_EQ(window->btnProperties->x(),
              row - window->btnProperties->width() - window->btnHelp->width() - 53);
}

TEST_F(LayoutTest, TabsSwitchBetweenStripAndStatistics) {
    window->TabStrip1->setCurrentIndex(0);
    EXPECT_TRUE(window->picFrame->isVisibleTo(window));
    EXPECT_TRUE(window->btnOpenFolder->isVisibleTo(window));
    EXPECT_FALSE(window->frameStats->isVisibleTo(window));
    window->TabStrip1->setCurrentIndex(1);
    EXPECT_FALSE(window->picFrame->isVisibleTo(window));
    EXPECT_FALSE(window->btnOpenFolder->isVisibleTo(window));
    EXPECT_TRUE(window->frameStats->isVisibleTo(window));
    EXPECT_TRUE(window->TabStrip2->isVisibleTo(window));
    // Only the panel of the statistics' own selected tab shows.
    EXPECT_NE(window->frameOriginal->isVisibleTo(window), window->frameOptimized->isVisibleTo(window));
}

TEST_F(LayoutTest, ViewMenuShowsAndHidesTheSidebars) {
    window->LayoutAfterStartup();
    ASSERT_TRUE(window->frmQuickEditor->isVisibleTo(window));
    window->mnuFilterSidebar->trigger();
    EXPECT_FALSE(window->frmQuickEditor->isVisibleTo(window));
    EXPECT_FALSE(window->mnuFilterSidebar->isChecked());
    emit window->btnQBHide->Click();
    EXPECT_TRUE(window->frmQuickEditor->isVisibleTo(window));
    EXPECT_TRUE(window->mnuFilterSidebar->isChecked());

    ASSERT_TRUE(window->frmimagesnext->isVisibleTo(window));
    window->mnuNavigator->trigger();
    EXPECT_FALSE(window->frmimagesnext->isVisibleTo(window));
    EXPECT_FALSE(window->mnuNavigator->isChecked());
    // A resize leaves the hidden bar hidden, as its menu item says.
    ResizeTo(900, 700);
    EXPECT_FALSE(window->frmimagesnext->isVisibleTo(window));
    window->mnuNavigator->trigger();
    EXPECT_TRUE(window->frmimagesnext->isVisibleTo(window));
    EXPECT_TRUE(window->mnuNavigator->isChecked());
}

TEST_F(LayoutTest, StartUpPlacesTheSidebarAndTheNavigatorBar) {
    ResizeTo(1000, 700);
    window->LayoutAfterStartup();
    QWidget* client = window->centralWidget();
    EXPECT_EQ(window->frmQuickEditor->x(), client->width() - window->frmQuickEditor->width() - 10);
    EXPECT_EQ(window->frmQuickEditor->y(), window->Canvas->y() + 10);
    EXPECT_EQ(window->frmimagesnext->x(), window->Canvas->width() / 2);
    EXPECT_EQ(window->vsbSlide->x() + window->vsbSlide->width(), window->picFrame->contentsRect().width());
}

// The navigator bar's outline goes round the buttons it shows: where Previous or Next is
// hidden the window shows what lies behind the bar, with no empty frame.
TEST_F(LayoutTest, TheNavigatorOutlinesOnlyTheButtonsItShows) {
    ResizeTo(1000, 700);
    window->LayoutAfterStartup();
    QFrame* bar = window->frmimagesnext;
    ASSERT_TRUE(bar->isVisibleTo(window));
    const QRect area(bar->mapTo(window, QPoint(0, 0)), bar->size());
    bar->hide();
    const QImage behind = window->grab(area).toImage();
    bar->show();
    // Whether any pixel of the bar's columns from..to differs from what lies behind it.
    const auto drawn = [&](const QImage& shot, int from, int to) {
        for (int y = 0; y < shot.height(); ++y)
            for (int x = from; x <= to; ++x)
                if (shot.pixel(x, y) != behind.pixel(x, y)) return true;
        return false;
    };
    // The last column left of the outline that Next alone would have.
    const int middle = window->btnNext->x() - 3;
    for (const auto& [previous, next] :
         {std::pair{true, true}, {false, true}, {true, false}, {false, false}}) {
        SCOPED_TRACE(std::string(previous ? "Previous" : "-") + (next ? " Next" : " -"));
        window->btnPrevious->setVisible(previous);
        window->btnNext->setVisible(next);
        const QImage shot = window->grab(area).toImage();
        EXPECT_EQ(drawn(shot, 0, middle), previous);
        EXPECT_EQ(drawn(shot, middle + 1, shot.width() - 1), next);
        // The outline: the bar's own pixels round a shown button, beyond the button itself.
        for (QWidget* b : std::initializer_list<QWidget*>{window->btnPrevious, window->btnNext}) {
            if (!b->isVisibleTo(bar)) continue;
            const QRect r = b->geometry().adjusted(-2, -2, 1, 1);
            bool outlined = false;
            for (int x = r.left(); x <= r.right(); ++x)
                outlined |= shot.pixel(x, r.top()) != behind.pixel(x, r.top());
            EXPECT_TRUE(outlined) << b->objectName().toStdString();
        }
    }
}

TEST_F(LayoutTest, FloatingFramesFollowTheLeftButtonOnly) {
    ResizeTo(1000, 700);
    QFrame* bar = window->frmimagesnext;
    bar->move(300, 400);
    Press(bar, {5, 5});
    EXPECT_TRUE(window->FrameDragging());
    Move(bar, {45, 25});
    EXPECT_EQ(bar->pos(), QPoint(340, 420));
    Release(bar, {5, 5});
    EXPECT_FALSE(window->FrameDragging());
    Move(bar, {80, 80}, Qt::NoButton);
    EXPECT_EQ(bar->pos(), QPoint(340, 420));

    // The right button opens the navigator menu and drags nothing; the middle one does nothing.
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        bool menuOpened = false;
        QTimer::singleShot(0, [&] {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                menuOpened = true;
                menu->close();
            }
        });
        Press(bar, {5, 5}, b);
        QCoreApplication::processEvents();
        EXPECT_EQ(menuOpened, b == Qt::RightButton);
        EXPECT_FALSE(window->FrameDragging());
        Move(bar, {50, 50}, b);
        Release(bar, {50, 50}, b);
        EXPECT_EQ(bar->pos(), QPoint(340, 420));
    }

    // The sidebar is dragged the same way and cannot leave the picture view.
    QFrame* side = window->frmQuickEditor;
    side->move(500, window->Canvas->y() + 20);
    Press(side, {3, 3});
    Move(side, {-2000, 3});
    EXPECT_EQ(side->pos(), QPoint(window->Canvas->x(), window->Canvas->y() + 20));
    Release(side, {3, 3});
}

TEST_F(LayoutTest, ControlsFrameFollowsItsHandleUntilReleased) {
    window->Shape1->show();
    window->Image3->show();
    const QPoint start = window->FrmControls->pos();
    Press(window->Image19, {4, 4});
    EXPECT_FALSE(window->Shape1->isVisibleTo(window));
    EXPECT_FALSE(window->Image3->isVisibleTo(window));
    Move(window->Image19, {14, 24});
    EXPECT_EQ(window->FrmControls->pos(), start + QPoint(10, 20));
    Release(window->Image19, {4, 4});
    Move(window->Image19, {40, 40}, Qt::NoButton);
    EXPECT_EQ(window->FrmControls->pos(), start + QPoint(10, 20));
    // A resize puts it back under the tool bar.
    ResizeTo(900, 700);
    EXPECT_EQ(window->FrmControls->pos(), QPoint(window->frameStats->width(), 0));
}

TEST_F(LayoutTest, ClickOnTheBackgroundHidesThePreviewFrame) {
    window->Shape1->show();
    window->Image3->show();
    QWidget* client = window->centralWidget();
    Press(client, {2, client->height() - 2});
    Release(client, {2, client->height() - 2});
    EXPECT_FALSE(window->Shape1->isVisibleTo(window));
    EXPECT_FALSE(window->Image3->isVisibleTo(window));
}

TEST_F(LayoutTest, CheckImageTogglesBetweenTheSkinsPictures) {
    window->imgSkins[2]->SetPicture(Pattern(13, 13, 2));
    window->imgSkins[3]->SetPicture(Pattern(13, 13, 3));
    window->imgShowHideSolidColors->SetPicture(Pattern(13, 13, 2));
    window->imgShowHideSolidColors_Click();
    EXPECT_EQ(Rgb(window->imgShowHideSolidColors->GetPicture()), Rgb(Pattern(13, 13, 3)));
    window->imgShowHideSolidColors_Click();
    EXPECT_EQ(Rgb(window->imgShowHideSolidColors->GetPicture()), Rgb(Pattern(13, 13, 2)));
}
