/*
 * Checks how the picture canvas lays out, scrolls, zooms and draws its picture, and how it turns
 * mouse input into panning, cropping and colour picking. Most tests load a picture whose red and
 * green values give each pixel's column and row, so a colour read from the rendered view tells
 * which source pixel landed there. Mouse events go to the inner view or to the canvas around it,
 * and spies record the signals raised. Picture, zoom and fit mode have to be set before Resize,
 * which works out the layout the later checks rely on.
 */
#include "controls/ucCanvas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTimer>
#include <filesystem>

#include "ControlsTestUtil.h"
#include "controls/DibImage.h"
#include "platform/Globals.h"
#include "support/ShownColour.h"
#include "support/TestSupport.h"

using namespace controlstest;

namespace {

// Shows a 200 x 200 canvas over an empty data folder, so no cursor files exist unless a test
// copies them. The expected offsets below follow from that size unless a test resizes the canvas.
class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedData_ = gDataFolder;
        gDataFolder = dir_.folder();
        canvas_.resize(200, 200);
        canvas_.show();
    }
    void TearDown() override { gDataFolder = savedData_; }

    // Resize comes last so that the layout is worked out from the new picture, zoom and fit mode
    // together.
    void showPicture(int w, int h, int zoom = 1, bool fit = false) {
        makeCoordinatePicture(canvas_.DIB, w, h);
        canvas_.setZoom(zoom);
        canvas_.setFitMode(fit);
        canvas_.Resize();
    }
    // Puts the cursor files under the test's data folder, where the canvas looks for them.
    void copyShippedCursors() {
        std::filesystem::create_directories(dir_.path() / "cursors");
        for (const char* n : {"handgrab.cur", "handflat.cur", "pick.cur"})
            std::filesystem::copy_file(std::filesystem::path(LUMARIND_SOURCE_RESOURCES) / "cursors" / n,
                                       dir_.path() / "cursors" / n);
    }
    QWidget* view() { return canvas_.iCanvas(); }
    // Chooses a pop-up menu item as soon as a menu opens; records whether one opened.
    void chooseFromMenu(int index, bool* opened) {
        // The menu runs its own event loop inside the mouse event that opens it, so the choice has
        // to be queued before that event is sent; the timer then fires within the menu's loop. The
        // flag is written through a pointer and must outlive the timer.
        QTimer::singleShot(0, [index, opened] {
            if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                *opened = true;
                m->actions().at(index)->trigger();
                m->close();
            }
        });
    }

    testsupport::TempDir dir_;
    std::string savedData_;
    ucCanvas canvas_;
};

int red(const QImage& img, int x, int y) {
    return qRed(img.pixel(x, y));
}
int green(const QImage& img, int x, int y) {
    return qGreen(img.pixel(x, y));
}

// Fills the bits as one run of w x h 32-bit words, with the top byte cleared. The cast makes the
// product a size_t, so it can't overflow an int.
void makeSolidPicture(cDib& dib, int w, int h, QRgb colour) {
    dib.Create(w, h, 0);
    auto* px = reinterpret_cast<uint32_t*>(dib.lpBits());
    std::fill(px, px + static_cast<size_t>(w) * h, colour & 0xFFFFFFu);
}

}  // namespace

TEST_F(CanvasTest, ZoomBelowOneReadsBackAsOne) {
    canvas_.setZoom(0);
    EXPECT_EQ(canvas_.Zoom(), 1);
    canvas_.setZoom(-3);
    EXPECT_EQ(canvas_.Zoom(), 1);
    canvas_.setZoom(5);
    EXPECT_EQ(canvas_.Zoom(), 5);
}

TEST_F(CanvasTest, SmallPictureIsCentredWithoutScrolling) {
    canvas_.resize(300, 300);
    showPicture(100, 80, 2);
    // At zoom 2 the picture takes 200 x 160, which leaves margins of (300 - 200) / 2 = 50 and (300
    // - 160) / 2 = 70.
    EXPECT_EQ(view()->geometry(), QRect(50, 70, 200, 160));
    int hMax, vMax, h, v;
    canvas_.GetScrollInfo(hMax, vMax, h, v);
    EXPECT_EQ(hMax + vMax, 0);
    const QImage shot = canvas_.grab().toImage();
    // Workspace colour around the picture, the picture scaled by 2 inside.
    EXPECT_EQ(shot.pixel(10, 10), shot.pixel(299, 299));
    // Blue is 7 throughout the coordinate picture, so another value shows that this pixel isn't
    // part of it.
    EXPECT_NE(qBlue(shot.pixel(10, 10)), 7);
    // Source column 30 covers two view columns starting at 50 + 60; the second is read here. The
    // next check reads the second of the two rows showing source row 10.
    EXPECT_EQ(qRed(shot.pixel(50 + 2 * 30 + 1, 70 + 2 * 10)), 30);
    EXPECT_EQ(qGreen(shot.pixel(50 + 2 * 30 + 1, 70 + 2 * 10 + 1)), 10);
}

TEST_F(CanvasTest, FirstLayoutCentresAndResizeKeepsRelativePosition) {
    Spy resized(&canvas_, &ucCanvas::Resized);
    showPicture(400, 300);
    int hMax, vMax, h, v;
    canvas_.GetScrollInfo(hMax, vMax, h, v);
    // The ranges are 400 - 200 = 200 and 300 - 200 = 100, and the first layout starts in the
    // middle of each.
    EXPECT_EQ(std::tie(hMax, vMax, h, v), std::make_tuple(200, 100, 100, 50));
    canvas_.resize(300, 250);
    canvas_.GetScrollInfo(hMax, vMax, h, v);
    // The ranges shrink to 100 and 50, and the position stays halfway: 100 of 200 becomes 50 of
    // 100.
    EXPECT_EQ(std::tie(hMax, vMax, h, v), std::make_tuple(100, 50, 50, 25));
    EXPECT_GE(resized.count(), 2);
}

TEST_F(CanvasTest, SetScrollInfoClampsAndRaisesNoScroll) {
    showPicture(400, 300);
    Spy scrolled(&canvas_, &ucCanvas::Scroll);
    canvas_.SetScrollInfo(-5, 10000);
    int hMax, vMax, h, v;
    canvas_.GetScrollInfo(hMax, vMax, h, v);
    // Positions outside the range are pulled to its ends: -5 to 0 and 10000 to the maximum.
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, vMax);
    EXPECT_EQ(scrolled.count(), 0);
}

TEST_F(CanvasTest, ZoomedViewDrawsFromTheScrolledSourceColumn) {
    showPicture(150, 150, 3);
    canvas_.SetScrollInfo(7, 0);
    const QImage img = canvas_.RenderView();
    // Source column 2 starts at destination x -1: view columns 0 and 1 show it, 2 to 4 column 3.
    EXPECT_EQ(red(img, 0, 0), 2);
    EXPECT_EQ(red(img, 1, 0), 2);
    EXPECT_EQ(red(img, 2, 0), 3);
    EXPECT_EQ(red(img, 4, 0), 3);
    EXPECT_EQ(red(img, 5, 0), 4);
    // The top row shown is the picture's top row (the picture is stored bottom-up).
    EXPECT_EQ(green(img, 0, 0), 0);
    // With no vertical scroll, view rows 0 to 2 show source row 0, and row 3 starts source row 1.
    EXPECT_EQ(green(img, 0, 3), 1);
}

TEST_F(CanvasTest, FitModeShrinksLargePicturesAndKeepsSmallOnes) {
    showPicture(50, 40, 1, true);
    // A picture smaller than the canvas keeps its size and is centred: (200 - 50) / 2 = 75 and
    // (200 - 40) / 2 = 80.
    EXPECT_EQ(view()->geometry(), QRect(75, 80, 50, 40));
    EXPECT_FLOAT_EQ(canvas_.Frame().ScaleFactor(), 1.0f);

    showPicture(400, 200, 1, true);
    // Width is the tighter side: 200 / 400 = 0.5 gives 200 x 100, centred at y 50. View column 10
    // then shows source column 20, and row 30 shows row 60.
    EXPECT_EQ(view()->geometry(), QRect(0, 50, 200, 100));
    EXPECT_FLOAT_EQ(canvas_.Frame().ScaleFactor(), 0.5f);
    const QImage img = canvas_.RenderView();
    EXPECT_EQ(red(img, 10, 0), 20);
    EXPECT_EQ(green(img, 0, 30), 60);
    EXPECT_FALSE(canvas_.CanScroll());
}

// In fit mode and at every zoom the windows offer (1 to 25) a picture one pixel thin shows as a
// line at least one pixel wide, and a single pixel as a solid zoom x zoom block.
TEST_F(CanvasTest, ThinPicturesAndASinglePixelShowFittedAndAtEveryZoom) {
    using testsupport::FindColour;
    using testsupport::kVivid;
    using testsupport::SizeText;
    canvas_.resize(300, 200);
    struct Case {
        int w, h;
        QSize fitted;
    };
    // Fitting 1 x 5000 into a height of 200 scales by 0.04, which would leave the width below one
    // pixel; it must still come out as 1. The 5000 x 1 case does the same for the height.
    const Case cases[] = {{1, 5000, {1, 200}}, {5000, 1, {300, 1}}, {1, 1, {1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        makeSolidPicture(canvas_.DIB, c.w, c.h, kVivid);
        canvas_.setZoom(1);
        canvas_.setFitMode(true);
        canvas_.Resize();
        const testsupport::ColourArea shown = FindColour(canvas_.grab().toImage(), kVivid);
        EXPECT_EQ(SizeText(shown.box.size()), SizeText(c.fitted));
        EXPECT_TRUE(shown.solid());
        // Fit mode is switched off first so that the zoom decides the size in the loop below.
        canvas_.setFitMode(false);
        for (int zoom = 1; zoom <= 25; ++zoom) {
            canvas_.setZoom(zoom);
            canvas_.Resize();
            testsupport::ExpectShown(&canvas_, {c.w, c.h}, zoom);
        }
    }
}

TEST_F(CanvasTest, MousePositionsAreReportedInPicturePixels) {
    showPicture(200, 200, 4);
    canvas_.SetScrollInfo(10, 0);
    Spy down(&canvas_, &ucCanvas::MouseDown);
    press(view(), QPoint(6, 3));
    release(view(), QPoint(6, 3));
    // Stops the test here if nothing was recorded, since the next lines index the first call.
    // Fields 2 and 3 hold the picture column and row.
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(std::get<0>(down.calls[0]), 1);
    EXPECT_EQ(std::get<2>(down.calls[0]), 4);  // floor((6 + 10) / 4)
    EXPECT_EQ(std::get<3>(down.calls[0]), 0);
}

TEST_F(CanvasTest, DraggingScrollsWithThePointerAndStopsAtTheEdges) {
    showPicture(400, 300);
    Spy scrolled(&canvas_, &ucCanvas::Scroll);
    press(view(), QPoint(50, 50));
    move(view(), QPoint(30, 40));  // pointer left and up: the picture follows it
    int hMax, vMax, h, v;
    canvas_.GetScrollInfo(hMax, vMax, h, v);
    // The centred start is (100, 50). The pointer moved by (-20, -10), so the offsets grow by 20
    // and 10.
    EXPECT_EQ(h, 120);
    EXPECT_EQ(v, 60);
    EXPECT_EQ(scrolled.count(), 1);
    move(view(), QPoint(30, 40));  // no change: no Scroll
    EXPECT_EQ(scrolled.count(), 1);
    move(view(), QPoint(-500, -500));
    canvas_.GetScrollInfo(hMax, vMax, h, v);
    EXPECT_EQ(h, hMax);
    EXPECT_EQ(v, vMax);
    release(view(), QPoint(-500, -500));
    move(view(), QPoint(0, 0), Qt::NoButton);
    canvas_.GetScrollInfo(hMax, vMax, h, v);
    EXPECT_EQ(h, hMax);  // moves without the button do not pan
    // At the far corner the offsets are 200 and 100, so the first view pixel is picture pixel
    // (200, 100).
    EXPECT_EQ(canvas_.RenderView().pixel(0, 0) & 0xFFFFFF, qRgb(200, 100, 7) & 0xFFFFFF);
}

TEST_F(CanvasTest, BackgroundPressIsTakenInPictureCoordinates) {
    canvas_.resize(300, 300);
    showPicture(100, 80, 2);  // view at (50, 70)
    Spy down(&canvas_, &ucCanvas::MouseDown);
    // The point lies left of and above the view. Relative to it the position is (-40, -60), which
    // is reported as a negative picture position and not clamped to 0.
    press(&canvas_, QPoint(10, 10));
    release(&canvas_, QPoint(10, 10));
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(std::get<2>(down.calls[0]), -20);  // floor(-40 / 2)
    EXPECT_EQ(std::get<3>(down.calls[0]), -30);
}

TEST_F(CanvasTest, CropFrameDrawnWithTheMouseCropsThePicture) {
    showPicture(150, 100);
    canvas_.setWorkMode(ucCanvas::ModeCropFrame);
    press(view(), QPoint(10, 20) + QPoint(0, 0));
    // The view is centred: picture pixel (x, y) is at view (x, y) since the view is the picture.
    move(view(), QPoint(60, 40));
    move(view(), QPoint(110, 70));
    release(view(), QPoint(110, 70));
    // Right and bottom are exclusive: 10 to 110 gives a width of 100 and 20 to 70 a height of 50,
    // the size of the cropped picture below.
    EXPECT_EQ(canvas_.Frame().FrameRect(), (RectL{10, 20, 110, 70}));
    // The dashed frame is drawn on the picture.
    const QImage shown = canvas_.RenderView();
    const QRgb corner = shown.pixel(10, 20);
    // The dashes may show either colour at the corner, so both are accepted. A pixel well inside
    // the frame must keep its picture colour.
    EXPECT_TRUE(corner == qRgb(0, 0, 0) || corner == qRgb(255, 255, 255));
    EXPECT_EQ(red(shown, 50, 40), 50);

    Spy cropped(&canvas_, &ucCanvas::Crop);
    bool opened = false;
    // Queued before the right click, because the menu opens and closes within those mouse events.
    chooseFromMenu(0, &opened);
    press(view(), QPoint(50, 40), Qt::RightButton);
    release(view(), QPoint(50, 40), Qt::RightButton);
    EXPECT_TRUE(opened);
    EXPECT_EQ(cropped.count(), 1);
    ASSERT_EQ(canvas_.DIB.Width(), 100);
    ASSERT_EQ(canvas_.DIB.Height(), 50);
    EXPECT_TRUE(canvas_.Frame().IsFrameEmpty());
    const QImage result = DibToQImage(canvas_.DIB);
    EXPECT_EQ(qRed(result.pixel(0, 0)), 10);
    EXPECT_EQ(qGreen(result.pixel(0, 0)), 20);
    // The last pixel of the result is source pixel (10 + 99, 20 + 49).
    EXPECT_EQ(qRed(result.pixel(99, 49)), 109);
    EXPECT_EQ(qGreen(result.pixel(99, 49)), 69);
}

TEST_F(CanvasTest, CopyPutsTheFramedAreaOnTheClipboard) {
    showPicture(150, 100);
    canvas_.setWorkMode(ucCanvas::ModeCropFrame);
    canvas_.Frame().Init(0, 0, 150, 100);
    canvas_.Frame().SetFrameRect(5, 6, 25, 16, false);
    // Entry 1 copies the framed area without cropping: 25 - 5 = 20 wide and 16 - 6 = 10 high. Its
    // last row is source row 6 + 9 = 15.
    canvas_.mnuCrop_Click(1);
    const QImage clip = QApplication::clipboard()->image();
    ASSERT_EQ(clip.size(), QSize(20, 10));
    EXPECT_EQ(qRed(clip.pixel(0, 0)), 5);
    EXPECT_EQ(qGreen(clip.pixel(19, 9)), 15);
    EXPECT_EQ(canvas_.DIB.Width(), 150);  // the picture stays
}

TEST_F(CanvasTest, ClickWithoutDragRemovesTheFrameAndRightClickOutsideShowsNoMenu) {
    showPicture(150, 100);
    canvas_.setWorkMode(ucCanvas::ModeCropFrame);
    canvas_.Frame().Init(0, 0, 150, 100);
    canvas_.Frame().SetFrameRect(10, 10, 50, 50, false);

    bool opened = false;
    chooseFromMenu(4, &opened);
    press(view(), QPoint(100, 80), Qt::RightButton);
    release(view(), QPoint(100, 80), Qt::RightButton);
    // Lets the queued check run now, while its flag is still in scope; without this, false would
    // prove nothing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(canvas_.Frame().IsFrameEmpty());

    // This press falls inside the frame, and releasing it without a move clears the frame.
    press(view(), QPoint(20, 20));
    release(view(), QPoint(20, 20));
    EXPECT_TRUE(canvas_.Frame().IsFrameEmpty());
}

TEST_F(CanvasTest, PickModeReportsMovesWithoutPanning) {
    showPicture(400, 300, 2);
    canvas_.setWorkMode(ucCanvas::ModePickColor);
    Spy moved(&canvas_, &ucCanvas::MouseMove);
    int hMax, vMax, h0, v0, h, v;
    // The start position is kept for comparison: the picture is 800 x 600 at zoom 2, so it begins
    // centred at (300, 200).
    canvas_.GetScrollInfo(hMax, vMax, h0, v0);
    press(view(), QPoint(20, 20));
    move(view(), QPoint(60, 30));
    release(view(), QPoint(60, 30));
    canvas_.GetScrollInfo(hMax, vMax, h, v);
    EXPECT_EQ(std::tie(h, v), std::tie(h0, v0));
    ASSERT_EQ(moved.count(), 1);
    // With those offsets the reported pixel is (60 + 300) / 2 = 180 across and (30 + 200) / 2 =
    // 115 down.
    EXPECT_EQ(std::get<2>(moved.calls[0]), (60 + h0) / 2);
    EXPECT_EQ(std::get<3>(moved.calls[0]), (30 + v0) / 2);
}

TEST_F(CanvasTest, MouseEventsWithoutAPicture) {
    Spy down(&canvas_, &ucCanvas::MouseDown);
    canvas_.Resize();
    press(&canvas_, QPoint(5, 5));
    release(&canvas_, QPoint(5, 5));
    // A press is reported even with no picture loaded, and rendering gives a null image.
    EXPECT_EQ(down.count(), 1);
    EXPECT_TRUE(canvas_.RenderView().isNull());
}

TEST_F(CanvasTest, ProgressOfThePictureIsRelayed) {
    Spy progress(&canvas_, &ucCanvas::DIBProgress);
    Spy end(&canvas_, &ucCanvas::DIBProgressEnd);
    // Raised on the picture itself; the canvas passes both signals on under its own names.
    canvas_.DIB.Progress(42);
    canvas_.DIB.ProgressEnd();
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(std::get<0>(progress.calls[0]), 42);
    EXPECT_EQ(end.count(), 1);
}

TEST_F(CanvasTest, PointersFollowModeAndGesture) {
    copyShippedCursors();
    showPicture(400, 300);
    EXPECT_EQ(canvas_.PointerFile(), "cursors/handgrab.cur");
    press(view(), QPoint(10, 10));
    EXPECT_EQ(canvas_.PointerFile(), "cursors/handgrab.cur");
    release(view(), QPoint(10, 10));
    // After a drag gesture ends the pointer is the flat hand, not the grabbing hand shown before
    // the press.
    EXPECT_EQ(canvas_.PointerFile(), "cursors/handflat.cur");
    canvas_.setWorkMode(ucCanvas::ModePickColor);
    EXPECT_EQ(canvas_.PointerFile(), "cursors/pick.cur");
    canvas_.setWorkMode(ucCanvas::ModeCropFrame);
    EXPECT_EQ(canvas_.PointerFile(), "");
    EXPECT_EQ(view()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CanvasTest, MissingCursorFilesLeaveTheDefaultPointer) {
    // No cursor files are copied here, so pick mode keeps the arrow and reports an empty file
    // name.
    showPicture(400, 300);
    canvas_.setWorkMode(ucCanvas::ModePickColor);
    EXPECT_EQ(canvas_.PointerFile(), "");
    EXPECT_EQ(view()->cursor().shape(), Qt::ArrowCursor);
}
