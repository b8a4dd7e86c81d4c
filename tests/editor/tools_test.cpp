/*
 * Drives an editing surface through its drawing, fill, zoom, pan and colour-picking tools and
 * judges the outcome mainly by single pixels of the picture. A test chooses a tool, sends press,
 * move and release through the driver or calls the surface's handlers directly, then reads back
 * the picture, the undo position or public state. Colours, fill option and dot size live in the
 * surface and carry over between drags, so they must be set before the drag they affect. The undo
 * position is cumulative too, and setPicture alone does not reset it. Tests that touch globals put
 * them back themselves, because the fixture has no teardown.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollBar>
#include <set>

#include "EditorTestUtil.h"
#include "platform/Globals.h"
#include "platform/qt/QuestionService.h"
#include "support/TestSupport.h"

using namespace editortest;

namespace {

class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface.resize(700, 600);
        surface.show();
        surface.setPicture(Blank(120, 100));
        surface.ClearImageBuffers();
    }
    const QImage& img() const { return surface.Picture(); }
    int countColor(QColor c, QRect area) const {
        int n = 0;
        // bottom() and right() are the last row and column inside a QRect, hence <= in both loops.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) n += IsColor(img(), x, y, c);
        return n;
    }
    EditingSurface surface;
    Driver d{surface};
};

// end is the expected end point of a drag from (10,10) to (30,14), a wide drag with extents 20 and
// 4 so that the two axes can be told apart.
struct ConstraintCase {
    int tool;
    Qt::KeyboardModifiers mods;
    QPoint end;
};

TEST_F(ToolsTest, EndPointConstraintsFollowTheKeysAndTheTool) {
    // Shift cuts both extents to the shorter one: 20 and 4 become 4 and 4, so the end is (14,14).
    // Ctrl on a Line or Arrow keeps the longer axis and flattens the other, giving (30,10). On a
    // Line both keys together leave the end free, and a Rectangle ignores Ctrl.
    const ConstraintCase cases[] = {
        {EditingSurface::Line, Qt::ShiftModifier, {14, 14}},
        {EditingSurface::Line, Qt::ControlModifier, {30, 10}},
        {EditingSurface::Line, Qt::ShiftModifier | Qt::ControlModifier, {30, 14}},
        {EditingSurface::Arrow, Qt::ControlModifier, {30, 10}},
        {EditingSurface::Rectangle, Qt::ControlModifier, {30, 14}},
        {EditingSurface::Rectangle, Qt::ShiftModifier, {14, 14}},
        {EditingSurface::Ellipse, Qt::NoModifier, {30, 14}},
    };
    for (const auto& c : cases) {
        d.tool(c.tool);
        d.press({10, 10});
        d.move({30, 14}, c.mods);
        EXPECT_EQ(QPoint(surface.mEndX, surface.mEndY), c.end) << "tool " << c.tool << " while dragging";
        d.release({30, 14}, c.mods);
        EXPECT_EQ(QPoint(surface.mEndX, surface.mEndY), c.end) << "tool " << c.tool << " at release";
    }
    // Equal extents already lie on the diagonal.
    d.tool(EditingSurface::Line);
    d.drag({10, 10}, {25, 25}, Qt::ShiftModifier);
    EXPECT_EQ(QPoint(surface.mEndX, surface.mEndY), QPoint(25, 25));
}

TEST_F(ToolsTest, ShapesLeaveTheirTellingPixels) {
    const QColor black(Qt::black), white(Qt::white);
    // Line: both ends drawn, nothing beside it.
    d.tool(EditingSurface::Line);
    d.drag({5, 5}, {25, 5});
    EXPECT_TRUE(IsColor(img(), 5, 5, black));
    EXPECT_TRUE(IsColor(img(), 25, 5, black));
    EXPECT_TRUE(IsColor(img(), 15, 6, white));
    // Rectangle: both corners on the outline, the inside untouched.
    d.tool(EditingSurface::Rectangle);
    d.drag({10, 20}, {30, 35});
    EXPECT_TRUE(IsColor(img(), 10, 20, black));
    EXPECT_TRUE(IsColor(img(), 30, 35, black));
    EXPECT_TRUE(IsColor(img(), 31, 36, white));
    EXPECT_TRUE(IsColor(img(), 20, 27, white));
    // Ellipse inscribed in the drag rectangle: touches the middle of each side, not the corners.
    d.tool(EditingSurface::Ellipse);
    d.drag({40, 20}, {60, 40});
    EXPECT_TRUE(IsColor(img(), 50, 20, black));
    EXPECT_TRUE(IsColor(img(), 40, 30, black));
    EXPECT_TRUE(IsColor(img(), 40, 20, white));
    // Rounded rectangle: straight sides, the corner pixel cut away.
    d.tool(EditingSurface::RoundedRectangle);
    d.drag({70, 20}, {100, 40});
    EXPECT_TRUE(IsColor(img(), 85, 20, black));
    EXPECT_TRUE(IsColor(img(), 70, 30, black));
    EXPECT_TRUE(IsColor(img(), 70, 20, white));
    // An ellipse of no width draws nothing.
    const QImage before = img();
    d.tool(EditingSurface::Ellipse);
    d.drag({10, 60}, {10, 90});
    EXPECT_EQ(img(), before);
}

TEST_F(ToolsTest, RubberBandsStayOutOfThePicture) {
    d.tool(EditingSurface::Rectangle);
    d.press({10, 10});
    d.move({40, 40});
    EXPECT_EQ(countColor(Qt::black, img().rect()), 0);
    d.release({40, 40});
    EXPECT_GT(countColor(Qt::black, img().rect()), 0);
}

TEST_F(ToolsTest, FilledShapesTakeTheFillOptionAndColours) {
    // Button 2 sets the fill colour, button 1 the fore colour. The fore colour stays black here,
    // so a red outline later can only come from the fill-only option.
    surface.lblColor_MouseDown(5, 2);           // fill red
    surface.fraOptFill_MouseDown(1, 200, 500);  // outline and fill
    d.tool(EditingSurface::Rectangle);
    d.drag({10, 10}, {30, 30});
    EXPECT_TRUE(IsColor(img(), 10, 10, Qt::black));
    EXPECT_TRUE(IsColor(img(), 20, 20, Qt::red));
    surface.fraOptFill_MouseDown(1, 200, 800);  // fill only: the outline in the fill colour
    d.drag({50, 10}, {70, 30});
    EXPECT_TRUE(IsColor(img(), 50, 10, Qt::red));
    EXPECT_TRUE(IsColor(img(), 60, 20, Qt::red));
}

TEST_F(ToolsTest, ArrowHeadsTrailBackTowardTheStart) {
    d.tool(EditingSurface::Arrow);
    d.drag({50, 10}, {50, 40});  // downward
    // The tip is (50,40) and the barbs end 7 pixels back and 7 to each side: (57,33) and (43,33).
    // (57,47) would be black if the head pointed the wrong way.
    EXPECT_TRUE(IsColor(img(), 57, 33, Qt::black));
    EXPECT_TRUE(IsColor(img(), 43, 33, Qt::black));
    EXPECT_TRUE(IsColor(img(), 57, 47, Qt::white));
    d.drag({100, 80}, {70, 80});  // right to left: the head opens to the right
    EXPECT_TRUE(IsColor(img(), 77, 73, Qt::black));
    EXPECT_TRUE(IsColor(img(), 77, 87, Qt::black));
    EXPECT_TRUE(IsColor(img(), 63, 73, Qt::white));
}

TEST_F(ToolsTest, EraserClearsItsSquareAboveAndRightOfThePointer) {
    surface.setPicture(Blank(60, 60, Qt::black));
    d.tool(EditingSurface::Eraser);
    surface.fraOptDot_MouseDown(1, 75 + 250, 150 + 250);  // dot size 3: pen 4
    d.click({20, 30});
    // A QRect made from two points includes both, so this is 5x5: the pen of 4 plus one. Equal
    // counts for the whole picture and for the square mean that every white pixel lies in it and
    // that they fill it.
    const QRect square(QPoint(20, 26), QPoint(24, 30));
    EXPECT_EQ(countColor(Qt::white, img().rect()), square.width() * square.height());
    EXPECT_EQ(countColor(Qt::white, square), square.width() * square.height());
}

TEST_F(ToolsTest, StarPolygonKeepsItsOddEvenHole) {
    surface.lblColor_MouseDown(5, 2);
    surface.fraOptFill_MouseDown(1, 0, 500);
    d.tool(EditingSurface::Polygon);
    // A five-pointed star drawn in one stroke around (60, 50).
    const QPoint star[5] = {{60, 5}, {86, 90}, {15, 35}, {105, 35}, {34, 90}};
    // The points visit every second tip, so the edges cross and enclose the middle twice. An even
    // count is outside under the odd-even rule, which leaves (60,50) white; (60,20) is enclosed
    // once and gets filled.
    for (const QPoint& p : star) d.click(p);
    EXPECT_TRUE(surface.mPolygonActive);
    EXPECT_EQ(countColor(Qt::red, img().rect()), 0);  // open edges are only shown
    surface.picPaint_KeyUp(13, 0);
    EXPECT_FALSE(surface.mPolygonActive);
    EXPECT_TRUE(IsColor(img(), 60, 50, Qt::white));  // the pentagon in the middle
    EXPECT_TRUE(IsColor(img(), 60, 20, Qt::red));    // inside the top point
    EXPECT_EQ(surface.Ring().mUndoCurrent, 1);
}

TEST_F(ToolsTest, FloodFillStaysInsideTheRing) {
    QImage ring = Blank(120, 100);
    {
        // The block ends the painter before the image is handed on; painting has to be finished
        // before the picture is used.
        QPainter p(&ring);
        p.setPen(QPen(Qt::black, 3));
        p.drawEllipse(QPoint(60, 50), 30, 30);
    }
    surface.setPicture(ring);
    surface.lblColor_MouseDown(5, 1);  // fore red
    d.tool(EditingSurface::Fill);
    d.click({60, 50});
    // The outline has radius 30 and is 3 wide, so at x = 60 it lies around y = 20 and y = 80. y =
    // 25 is still inside, y = 90 is beyond it.
    EXPECT_TRUE(IsColor(img(), 60, 50, Qt::red));
    EXPECT_TRUE(IsColor(img(), 60, 25, Qt::red));
    EXPECT_TRUE(IsColor(img(), 60, 20, Qt::black));
    EXPECT_TRUE(IsColor(img(), 5, 5, Qt::white));
    EXPECT_TRUE(IsColor(img(), 60, 90, Qt::white));
    // A click outside the picture does nothing.
    const QImage before = img();
    surface.picPaint_MouseDown(1, 0, 500, 500);
    surface.picPaint_MouseUp(1, 0, 500, 500);
    EXPECT_EQ(img(), before);
}

TEST_F(ToolsTest, HatchedFillPaintsDownwardDiagonalsAndKeepsTheGaps) {
    surface.lblColor_MouseDown(0, 1);
    surface.mnuFS_Click(4);  // Downward Diagonal
    d.tool(EditingSurface::Fill);
    d.click({60, 50});
    int painted = 0;
    for (int y = 20; y < 80; ++y)
        for (int x = 20; x < 100; ++x) {
            if (!IsColor(img(), x, y, Qt::black)) continue;
            ++painted;
            // Downward: from the upper left to the lower right.
            EXPECT_TRUE(IsColor(img(), x + 1, y + 1, Qt::black)) << x << "," << y;
            // A white upper-right neighbour tells the hatch from solid paint and from lines
            // running the other way.
            EXPECT_TRUE(IsColor(img(), x + 1, y - 1, Qt::white)) << x << "," << y;
        }
    // Without the lower limit the loop would pass on a picture with nothing painted; the upper
    // limit, half of 80 * 60 = 2400, rules out a solid fill.
    EXPECT_GT(painted, 100);
    EXPECT_LT(painted, 80 * 60 / 2);
}

TEST_F(ToolsTest, BrushStampsAreSixTimesThePenWidePlusOne) {
    // width is 6 * (dotSize + 1) + 1: dot size 0 gives 7 and dot size 7 gives 49. The run is
    // centred on the click, so the 7-wide stamp covers x 57 to 63.
    for (const auto& [dotSize, width] : {std::pair{0, 7}, std::pair{7, 49}}) {
        surface.setPicture(Blank(120, 100));
        surface.mDotSize = dotSize;
        d.tool(EditingSurface::Brush);
        surface.imgBrush_MouseDown(0);
        d.click({60, 50});
        int run = 0;
        for (int x = 0; x < 120; ++x) run += IsColor(img(), x, 50, Qt::black);
        EXPECT_EQ(run, width) << "dot size " << dotSize;
        EXPECT_TRUE(IsColor(img(), 60 - width / 2, 50 - width / 2, Qt::black));
    }
    // The diagonal cross: both diagonals, the middle of each side empty.
    surface.setPicture(Blank(120, 100));
    surface.mDotSize = 0;
    surface.imgBrush_MouseDown(5);
    d.click({60, 50});
    EXPECT_TRUE(IsColor(img(), 57, 47, Qt::black));
    EXPECT_TRUE(IsColor(img(), 63, 47, Qt::black));
    EXPECT_TRUE(IsColor(img(), 60, 47, Qt::white));
}

// A fast stroke reports positions far apart: the Brush and the Eraser still leave an unbroken
// track between them.
TEST_F(ToolsTest, BrushAndEraserLeaveNoGapsOnAFastStroke) {
    const struct {
        int tool;
        QColor ground, track;
    } cases[] = {{EditingSurface::Brush, Qt::white, Qt::black},
                 {EditingSurface::Eraser, Qt::black, Qt::white}};
    for (const auto& c : cases) {
        surface.setPicture(Blank(120, 100, c.ground));
        surface.ClearImageBuffers();
        d.tool(c.tool);
        surface.imgBrush_MouseDown(0);
        d.press({10, 50});
        // One event jumps 100 pixels, so a stamp at the reported points alone would leave a gap
        // along y = 50.
        d.move({110, 50});
        d.move({110, 10});
        d.release({110, 10});
        for (int x = 10; x <= 110; ++x) ASSERT_TRUE(IsColor(img(), x, 50, c.track)) << c.tool << " at " << x;
        for (int y = 10; y <= 50; ++y) ASSERT_TRUE(IsColor(img(), 110, y, c.track)) << c.tool << " at " << y;
        EXPECT_EQ(surface.Ring().mUndoCurrent, 1) << "one stroke, one step";
    }
}

TEST_F(ToolsTest, SeededAirBrushSpraysInsideItsSquare) {
    surface.SeedAirBrush(7);
    d.tool(EditingSurface::AirBrush);
    // points is a quarter of the square's area: dot size 0 gives 4x4 = 16 pixels and 4 points, dot
    // size 7 gives 32x32 = 1024 pixels and 256 points.
    for (const auto& [dotSize, points] : {std::pair{0, 4}, std::pair{7, 256}}) {
        surface.setPicture(Blank(120, 100));
        surface.mDotSize = dotSize;
        d.press({60, 50});
        const int size = (dotSize + 1) * 4;
        const QRect square(60 - size / 2, 50 - size / 2, size, size);
        const int inside = countColor(Qt::black, square);
        EXPECT_EQ(countColor(Qt::black, img().rect()), inside) << "dot size " << dotSize;
        EXPECT_LE(inside, points);
        EXPECT_GE(inside, points / 2);
        const QImage first = img();
        // No reseeding happens in between: DrawAirBrush has to start again from the stored seed at
        // each call, or the two sprays would differ.
        surface.setPicture(Blank(120, 100));
        surface.DrawAirBrush(60, 50, size);  // the same seed sprays the same points
        EXPECT_EQ(img(), first);
        d.release({60, 50});
    }
}

TEST_F(ToolsTest, FreehandToolsAndPickColorEachLeaveOneUndoStep) {
    d.tool(EditingSurface::Pencil);
    d.press({10, 10});
    d.move({20, 10});
    d.move({20, 30});
    d.release({20, 30});
    EXPECT_TRUE(IsColor(img(), 15, 10, Qt::black));
    EXPECT_TRUE(IsColor(img(), 20, 25, Qt::black));
    EXPECT_EQ(surface.Ring().mUndoCurrent, 1);
    // Pick Color: left the fore colour (and a step), right the fill colour (no step).
    surface.setPicture(Blank(120, 100, Qt::blue));
    d.tool(EditingSurface::PickColor);
    // The pencil step above still counts, as setPicture did not clear the ring: the right click
    // leaves 1 and the left click makes 2.
    d.click({5, 5}, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(surface.FillColor(), QColor(Qt::blue));
    EXPECT_EQ(surface.Ring().mUndoCurrent, 1);
    d.click({5, 5});
    EXPECT_EQ(surface.ForeColor(), QColor(Qt::blue));
    EXPECT_EQ(surface.Ring().mUndoCurrent, 2);
}

TEST_F(ToolsTest, CurveStartsAroundThePressMovesAndIsDrawnOnEnter) {
    d.tool(EditingSurface::Curve);
    d.press({60, 50});
    d.move({62, 50});
    d.release({62, 50});
    EXPECT_EQ(surface.mBezierPoints[0], QPoint(14, 2));
    EXPECT_EQ(surface.mBezierPoints[3], QPoint(114, 102));
    EXPECT_EQ(countColor(Qt::black, img().rect()), 0);
    d.tool(EditingSurface::Pencil);  // leaving the tool draws the curve for good
    EXPECT_GT(countColor(Qt::black, img().rect()), 50);
    EXPECT_TRUE(surface.imgBezier[0]->isHidden());
    EXPECT_EQ(surface.Ring().mUndoCurrent, 1);
}

TEST_F(ToolsTest, ZoomStepsStopAtBothLimits) {
    d.tool(EditingSurface::Zoom);
    for (float f : {1.25f, 1.5625f, 1.953125f}) {
        d.click({30, 30});
        EXPECT_FLOAT_EQ(surface.mZoomFactor, f);
    }
    d.click({30, 30}, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(surface.mZoomFactor, 1.5625f);
    d.click({30, 30}, Qt::NoModifier, Qt::RightButton);
    EXPECT_FLOAT_EQ(surface.mZoomFactor, 1.25f);
    EXPECT_EQ(surface.picPaint->width(), 150);
    EXPECT_EQ(surface.Picture().size(), QSize(120, 100));  // zoom is only a view
    EXPECT_EQ(surface.Ring().mUndoCurrent, 0);

    // Out: never under one pixel. In: the zoomed picture within 50,000 twips a side.
    surface.ImageZoom(0, 0, true);
    surface.setPicture(Blank(2, 3));
    // From 2 pixels wide the steps give 1.6, 1.28 and 1.024; a fourth would give 0.82, below one
    // pixel. So ten clicks stop at 0.8 * 0.8 * 0.8 = 0.512.
    for (int i = 0; i < 10; ++i) d.click({0, 0}, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(surface.mZoomFactor, 0.512f);
    surface.ImageZoom(0, 0, true);
    surface.setPicture(Blank(2666, 10));
    // At 15 twips a pixel, 2666 * 1.25 * 15 = 49987.5 is just within the limit; another step would
    // reach about 62484, so the second click changes nothing.
    d.click({0, 0});
    EXPECT_FLOAT_EQ(surface.mZoomFactor, 1.25f);
    d.click({0, 0});
    EXPECT_FLOAT_EQ(surface.mZoomFactor, 1.25f);
}

TEST_F(ToolsTest, HandPansWithoutCursorFilesAndTakesItsSnapshotSilently) {
    testsupport::TempDir empty;
    const std::string saved = gDataFolder;
    // An empty folder means no cursor file can be found. gDataFolder is restored by hand on the
    // last line, so use EXPECT here: a failed ASSERT would return before it.
    gDataFolder = empty.folder();
    auto& questions = QuestionService::instance();
    questions.setScripted(true);
    questions.clear();

    surface.setPicture(Blank(3000, 3000));
    // Lets pending layout work run first, since a scroll bar clamps setValue to its current range.
    QApplication::processEvents();
    surface.hscPaint->setValue(500);
    surface.vscPaint->setValue(400);
    d.tool(EditingSurface::Hand);
    const QPoint grab(600, 500);
    d.press(grab);
    d.move(grab - QPoint(40, 30));
    EXPECT_EQ(surface.hscPaint->value(), 540);
    EXPECT_EQ(surface.vscPaint->value(), 430);
    // The picture moved under the pointer; the grabbed point stays under it.
    d.move(grab - QPoint(40, 30) + QPoint(40, 30) - QPoint(100, 0));
    // Positions are relative to the picture, which has already scrolled, so the 100 adds to the
    // current 540 rather than to the starting 500.
    EXPECT_EQ(surface.hscPaint->value(), 640);
    d.release(grab);
    EXPECT_FALSE(surface.mMouseDown);
    EXPECT_FALSE(surface.mResizeDragging);
    // Panning alters no pixel, yet it records a step and marks the picture changed.
    EXPECT_EQ(surface.Ring().mUndoCurrent, 1);
    EXPECT_TRUE(surface.Changed());
    EXPECT_EQ(surface.picPaint->cursor().shape(), Qt::OpenHandCursor);
    d.tool(EditingSurface::Pencil);
    EXPECT_EQ(surface.picPaint->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(questions.history().empty());
    questions.setScripted(false);
    gDataFolder = saved;
}

TEST_F(ToolsTest, EachSurfaceKeepsItsOwnChangedFlag) {
    EditingSurface crop;
    crop.setPicture(Blank(50, 50));
    crop.ClearImageBuffers();
    // crop is never bound, so its own flag changes while the global stays false until surface is
    // clicked.
    surface.bindChangedFlag(&gEditorChanged);
    gEditorChanged = false;
    crop.picPaint_MouseDown(1, 0, 5, 5);
    crop.picPaint_MouseUp(1, 0, 5, 5);
    EXPECT_TRUE(crop.Changed());
    EXPECT_FALSE(gEditorChanged);
    d.click({5, 5});
    EXPECT_TRUE(gEditorChanged);
    surface.bindChangedFlag(nullptr);
    gEditorChanged = false;
}

}  // namespace
