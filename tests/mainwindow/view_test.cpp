// The picture view of the real main window: fit, whole-step zoom, the zoom list, the preview
// image's layout and scroll bars, the canvas's scroll memory and its progress on the bar.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QScrollBar>

#include "MainWindowFixture.h"
#include "controls/ucProgress.h"
#include "output/PictureBox.h"

using namespace mwtest;

namespace {

// Drives the main window through its buttons, menu actions and zoom list, then compares three
// things that must agree: the canvas's zoom factor, its fit mode and the text the list shows.
// Pictures come from the base fixture's OpenPattern, and the base set-up has to run before
// CreateMainCommands because it provides the window. Some tests set the factor on the canvas
// directly to reach a starting point quickly, then use a window command for the step under test.
// The later tests size the preview widgets by hand, so their expected rectangles and scroll ranges
// follow from plain arithmetic.
class ViewTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        window->CreateMainCommands();
    }
    int Zoom() const { return window->Canvas->Zoom(); }
    bool Fit() const { return window->Canvas->FitMode(); }
    QString ListText() const { return window->cbQuick->currentText(); }
    // Setting the index from code does not make a combo box emit activated, which Qt sends only
    // for a user's choice, so the helper emits it itself. A missing entry ends only this helper,
    // not the calling test.
    void Choose(const QString& entry) {
        const int index = window->cbQuick->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        window->cbQuick->setCurrentIndex(index);
        emit window->cbQuick->activated(index);
    }
};

}  // namespace

TEST_F(ViewTest, ZoomListOffersTheDesignedEntriesAndStartsFitted) {
    QStringList entries;
    for (int i = 0; i < window->cbQuick->count(); ++i) entries << window->cbQuick->itemText(i);
    EXPECT_EQ(entries, QStringList({"Fit screen", "100%", "150%", "200%", "250%", "300%", "400%", "500%",
                                    "600%", "700%", "800%"}));
    EXPECT_EQ(ListText(), "Fit screen");
    EXPECT_TRUE(Fit());
}

// The button and the menu action must work on the same state: the button leaves fit mode and
// clears the action's check mark, and the action then enters it again and sets the mark.
TEST_F(ViewTest, FitTogglesAndShowsTheZoomItLeavesTo) {
    OpenPattern(40, 30);
    ASSERT_TRUE(Fit());
    window->btnFit_Click();
    EXPECT_FALSE(Fit());
    EXPECT_EQ(ListText(), "100%");
    EXPECT_FALSE(window->mnuFit->isChecked());
    window->mnuFit->trigger();  // the View menu's "Fit mode"
    EXPECT_TRUE(Fit());
    EXPECT_EQ(ListText(), "Fit screen");
    EXPECT_TRUE(window->mnuFit->isChecked());
}

TEST_F(ViewTest, ZoomInFromFitRaisesOnlyForAPictureThatFits) {
    OpenPattern(40, 30);  // far smaller than the view
    window->btnZoomQuick_Click();
    EXPECT_FALSE(Fit());
    EXPECT_EQ(Zoom(), 2);
    EXPECT_EQ(ListText(), "200%");

    // One pixel wider than the canvas, so the picture cannot fit at factor 1. Zooming in then only
    // leaves fit mode and the factor stays 1, whereas the 40 x 30 picture above went straight to
    // 2.
    const int wide = window->Canvas->width() + 1;
    // The first half left the canvas out of fit mode at factor 2, so both are put back before the
    // second picture is opened.
    window->Canvas->setFitMode(true);
    window->Canvas->setZoom(1);
    OpenPattern(wide, 20);
    window->mnuZoomIn->trigger();
    EXPECT_FALSE(Fit());
    EXPECT_EQ(Zoom(), 1);  // leaving fit mode already shows it larger
    EXPECT_EQ(ListText(), "100%");
}

TEST_F(ViewTest, ZoomStepsStayWithinOneAndTwentyFive) {
    OpenPattern(40, 30);
    window->btnZoomQuick_Click();
    // From 24 the first press reaches 25 and the second must change nothing. The list has no entry
    // above 800%, yet it still has to show 2500%.
    window->Canvas->setZoom(24);
    window->btnZoomQuick_Click();
    window->btnZoomQuick_Click();
    EXPECT_EQ(Zoom(), 25);
    EXPECT_EQ(ListText(), "2500%");

    window->Canvas->setZoom(3);
    window->btnZoomOut_Click();
    EXPECT_EQ(Zoom(), 2);
    EXPECT_EQ(ListText(), "200%");
    window->btnZoomOut_Click();
    window->mnuZoomOut->trigger();  // at factor 1: back to fit mode, the check mark untouched
    EXPECT_TRUE(Fit());
    EXPECT_EQ(Zoom(), 1);
    EXPECT_EQ(ListText(), "Fit screen");

    // The mark is cleared while the canvas stays in fit mode, so a zoom-out that set it again
    // would show at the end. setChecked does not emit triggered, so it does not count as using the
    // menu command.
    window->mnuFit->setChecked(false);
    window->Canvas->setZoom(4);
    window->btnZoomOut_Click();  // in fit mode nothing happens
    EXPECT_EQ(Zoom(), 4);
    EXPECT_EQ(ListText(), "Fit screen");
    EXPECT_FALSE(window->mnuFit->isChecked());
}

TEST_F(ViewTest, ZoomNormalSetsFactorOneAndKeepsFitMode) {
    OpenPattern(40, 30);
    window->Canvas->setZoom(5);
    window->btnonetoone_Click();
    EXPECT_EQ(Zoom(), 1);
    EXPECT_TRUE(Fit());
    EXPECT_EQ(ListText(), "Fit screen");
}

// Factors are whole numbers, so an entry between two of them goes to the even one: 1.5 becomes 2,
// and 2.5 becomes 2 as well. The list then moves to the entry of the factor in use, which is why
// choosing 250% ends up showing 200%.
TEST_F(ViewTest, ZoomListAppliesWholeFactorsAndNamesTheOneApplied) {
    OpenPattern(40, 30);
    struct Case {
        const char* entry;
        int zoom;
        const char* shown;
    };
    for (const Case& c : {Case{"150%", 2, "200%"}, Case{"250%", 2, "200%"}, Case{"300%", 3, "300%"},
                          Case{"800%", 8, "800%"}, Case{"100%", 1, "100%"}}) {
        SCOPED_TRACE(c.entry);
        Choose(c.entry);
        EXPECT_FALSE(Fit());
        EXPECT_EQ(Zoom(), c.zoom);
        EXPECT_EQ(ListText(), c.shown);
    }
    Choose("Fit screen");
    EXPECT_TRUE(Fit());
    EXPECT_EQ(Zoom(), 1);
}

TEST_F(ViewTest, ResetImageWithoutAPictureChangesNothing) {
    PictureBox* image = window->Image2;
    image->SetPicture(Picture{});
    image->setGeometry(3, 4, 50, 60);
    image->show();
    window->Reset_Image(image, window->picBaseSize, false);
    // isVisibleTo asks whether the image itself was hidden, whatever the state of the window's
    // other parents. With a picture, the next test expects Reset_Image to hide it.
    EXPECT_TRUE(image->isVisibleTo(image->parentWidget()));
    EXPECT_EQ(image->geometry(), QRect(3, 4, 50, 60));
}

TEST_F(ViewTest, ResetImageLaysThePreviewOutBySizingOptions) {
    OpenPattern(400, 100);  // the canvas picture best fits a 200 x 100 box at 200 x 50
    PictureBox* image = window->Image2;
    window->picBaseSize->resize(200, 100);
    image->SetPicture(Pattern(40, 10));
    image->move(30, 20);
    const auto reset = [&](bool smart, bool bestFit, bool typed) {
        // Signals are blocked so that no handler of the two check boxes runs in between; the
        // layout checked below comes from the one Reset_Image call.
        window->chkSmartSize->blockSignals(true);
        window->chkBestfit->blockSignals(true);
        window->chkSmartSize->setChecked(smart);
        window->chkBestfit->setChecked(bestFit);
        window->chkSmartSize->blockSignals(false);
        window->chkBestfit->blockSignals(false);
        window->chgManual = window->chgManual1 = typed;
        image->show();
        window->Reset_Image(image, window->picBaseSize, true);
    };

    reset(false, true, false);  // no smart size: stretched to the box
    EXPECT_EQ(image->size(), QSize(200, 100));
    EXPECT_FALSE(image->isVisibleTo(image->parentWidget()));

    // The preview's 40 x 10 picture is four times as wide as high, so a height of 100 gives a
    // width of 400. Reset_Image also clears both flags, so a typed size counts for one layout
    // only.
    reset(true, true, true);  // a typed size: as tall as the box, the picture's aspect, wider than the box
    EXPECT_EQ(image->size(), QSize(400, 100));
    EXPECT_FALSE(window->chgManual);
    EXPECT_FALSE(window->chgManual1);

    reset(true, true, false);  // best fit of the canvas picture, never enlarged
    EXPECT_EQ(image->size(), QSize(200, 50));

    // The frame surrounds the preview by 8 pixels; the grip sits on the frame's corner.
    EXPECT_EQ(window->Shape1->geometry(), QRect(22, 12, 216, 66));
    // The image keeps its position (30, 20), so the grip lands at (230, 70), which is the
    // preview's own bottom right corner: 30 + 200 and 20 + 50.
    EXPECT_EQ(window->Image3->pos(), QPoint(22 + 216 - 8, 12 + 66 - 8));
}

TEST_F(ViewTest, ScrollBarsFollowThePreviewAndPanIt) {
    OpenPattern(40, 30);
    window->picSize->resize(120, 90);
    // Exactly as wide as its 120-pixel box and one pixel taller than its 90, so only the vertical
    // bar is enabled, with the overflow 91 - 90 = 1 as its maximum. The next size swaps the roles:
    // 150 - 120 = 30.
    window->Image2->resize(120, 91);
    window->Set_Scrolls();
    EXPECT_FALSE(window->HScroll1->isEnabled());
    EXPECT_TRUE(window->VScroll1->isEnabled());
    EXPECT_EQ(window->VScroll1->minimum(), 1);
    EXPECT_EQ(window->VScroll1->maximum(), 1);

    window->Image2->resize(150, 90);
    window->Set_Scrolls();
    EXPECT_TRUE(window->HScroll1->isEnabled());
    EXPECT_FALSE(window->VScroll1->isEnabled());
    EXPECT_EQ(window->HScroll1->maximum(), 30);
    // A vertical offset of 7 shows that the horizontal bar moves the image sideways only, to minus
    // the bar's value.
    window->Image2->move(0, 7);
    window->HScroll1->setValue(12);
    EXPECT_EQ(window->Image2->pos(), QPoint(-12, 7));
}

TEST_F(ViewTest, GetScrollKeepsThePositionThatSetScrollRestores) {
    OpenPattern(400, 300);
    window->Canvas->setFitMode(false);
    // At factor 4 the 400 x 300 picture takes 1600 x 1200 pixels, which leaves scroll ranges
    // beyond the 37 and 21 set below.
    window->Canvas->setZoom(4);
    window->Canvas->Resize();
    window->Canvas->SetScrollInfo(37, 21);
    window->GetScroll();
    EXPECT_GT(window->lngScrollHMax, 37);
    EXPECT_GT(window->lngScrollVMax, 21);
    EXPECT_EQ(window->lngScrollHPos, 37);
    EXPECT_EQ(window->lngScrollVPos, 21);

    // Scrolling back to the origin first means that the position read at the end can only come
    // from the values GetScroll stored in the window.
    window->Canvas->SetScrollInfo(0, 0);
    window->SetScroll();
    int hMax = 0, vMax = 0, h = 0, v = 0;
    window->Canvas->GetScrollInfo(hMax, vMax, h, v);
    EXPECT_EQ(QPoint(h, v), QPoint(37, 21));
}

TEST_F(ViewTest, CanvasProgressMovesTheWindowsBar) {
    OpenPattern(40, 30);
    window->Progress->setMax(100);
    emit window->Canvas->DIBProgress(37);
    EXPECT_EQ(window->Progress->Value(), 37);
}
