// The floating selection and the Edit menu's clipboard commands on a real surface, with the
// offscreen platform's real clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include "EditorTestUtil.h"
#include "platform/qt/QuestionService.h"
#include "support/QuestionHistory.h"

using namespace editortest;

namespace {

// A picture whose pixel (x, y) is red x, green y, blue 7, so every pixel says where it was.
QImage Coordinates(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x, y, 7));
    return img;
}

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface.resize(700, 600);
        surface.show();
        original = Coordinates(120, 100);
        surface.setPicture(original);
        surface.ClearImageBuffers();
        QGuiApplication::clipboard()->clear();
    }
    // Select Area from (50, 40) to (20, 10): the 29 x 29 area at (21, 11).
    void Lift() {
        d.tool(EditingSurface::SelectArea);
        d.drag({50, 40}, {20, 10});
    }
    int Steps() const { return surface.Ring().mUndoCurrent; }
    const QImage& img() const { return surface.Picture(); }

    EditingSurface surface;
    Driver d{surface};
    QImage original;
    const QRect area{21, 11, 29, 29};
};

TEST_F(SelectionTest, SelectAreaLiftsInsideTheBandAndCopyPutsItsPixelsOnTheClipboard) {
    Lift();
    ASSERT_TRUE(surface.SelectionShows());
    EXPECT_EQ(surface.SelectionRect(), area);
    EXPECT_EQ(img(), original) << "lifting changes no pixel: the frame lives over the picture";
    EXPECT_TRUE(surface.mnuCopy->isEnabled());
    EXPECT_FALSE(surface.mnuPaste->isEnabled());
    surface.mnuCopy->trigger();
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied, original.copy(area));
    EXPECT_TRUE(surface.mnuPaste->isEnabled());
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(surface.mnuPaste->isEnabled()) << "Paste follows the clipboard";

    // A band of one pixel or less lifts nothing.
    d.tool(EditingSurface::Pencil);
    d.tool(EditingSurface::SelectArea);
    d.drag({30, 30}, {31, 60});
    EXPECT_FALSE(surface.SelectionShows());
    EXPECT_FALSE(surface.mnuCut->isEnabled());
}

TEST_F(SelectionTest, PlainDragClearsTheSourceAtThePressAndUndoTakesTheMoveBack) {
    Lift();
    d.press({30, 20});
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ASSERT_TRUE(IsColor(img(), x, y, Qt::white)) << x << "," << y;
    d.move({40, 32});
    EXPECT_EQ(surface.SelectionRect().topLeft(), QPoint(31, 23)) << "the grab point stays under the pointer";
    d.release({40, 32});
    const int before = Steps();
    d.tool(EditingSurface::Pencil);  // places it
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_EQ(img().copy(QRect(QPoint(31, 23), area.size())), original.copy(area));
    surface.mnuUndo->trigger();
    EXPECT_EQ(img(), original);
}

TEST_F(SelectionTest, CtrlDragLeavesTheSourceAndUndoPlacesFirst) {
    d.tool(EditingSurface::Pencil);
    d.click({5, 5});
    const QImage beforeLift = img();
    Lift();
    d.press({30, 20}, Qt::ControlModifier);
    EXPECT_EQ(img(), beforeLift);
    d.move({60, 60}, Qt::ControlModifier);
    d.release({60, 60}, Qt::ControlModifier);
    const QPoint at = surface.SelectionRect().topLeft();
    EXPECT_EQ(at, QPoint(51, 51));
    // Undo places the moved copy as one step and takes that step back at once; Redo brings
    // the copy back placed, beside its untouched source.
    surface.mnuUndo->trigger();
    EXPECT_FALSE(surface.SelectionShows());
    EXPECT_EQ(img(), beforeLift);
    surface.mnuRedo->trigger();
    EXPECT_EQ(img().copy(QRect(at, area.size())), original.copy(area));
    EXPECT_EQ(img().copy(area), original.copy(area));
}

TEST_F(SelectionTest, RedoDropsAShowingSelection) {
    d.tool(EditingSurface::Pencil);
    d.click({5, 5});
    const QImage dotted = img();
    surface.mnuUndo->trigger();
    Lift();
    d.press({30, 20});
    d.move({35, 20});
    d.release({35, 20});
    surface.mnuRedo->trigger();
    EXPECT_FALSE(surface.SelectionShows());
    EXPECT_FALSE(surface.mnuCopy->isEnabled());
    EXPECT_EQ(img(), dotted) << "the floating pixels are dropped, not placed";
}

TEST_F(SelectionTest, DeleteOfAnUnmovedSelectionFillsExactlyItsArea) {
    Lift();
    const int before = Steps();
    surface.mnuDelete->trigger();
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_FALSE(surface.SelectionShows());
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool inside = area.contains(x, y);
            ASSERT_EQ(IsColor(img(), x, y, Qt::white), inside) << x << "," << y;
            if (!inside) {
                ASSERT_EQ(img().pixel(x, y), original.pixel(x, y));
            }
        }
    // A moved selection's source was cleared by its drag: Delete takes only the floating pixels.
    surface.setPicture(original);
    Lift();
    d.press({30, 20});
    d.move({90, 70});
    d.release({90, 70});
    const QImage afterDrag = img();
    surface.mnuDelete->trigger();
    EXPECT_EQ(img(), afterDrag);
}

TEST_F(SelectionTest, CutThenPasteShowsThePixelsAgainWithoutFrameOrSnapshot) {
    Lift();
    surface.mnuCut->trigger();
    EXPECT_TRUE(IsColor(img(), 30, 20, Qt::white));
    const int before = Steps();
    surface.mnuPaste->trigger();
    EXPECT_EQ(Steps(), before);
    ASSERT_TRUE(surface.SelectionShows());
    EXPECT_TRUE(surface.mSelectionPasted);
    EXPECT_EQ(surface.SelectionRect(), area);
    EXPECT_EQ(surface.SelectionImage(), original.copy(area));
    EXPECT_EQ(surface.mActiveTool, EditingSurface::SelectArea);
    // The first press on a pasted selection keeps the grab point under the pointer too.
    d.press({25, 15});
    d.move({75, 65});
    d.release({75, 65});
    EXPECT_EQ(surface.SelectionRect().topLeft(), QPoint(71, 61));
    EXPECT_TRUE(IsColor(img(), 30, 20, Qt::white)) << "a pasted selection clears nothing at its press";
}

// Pasted pixels placed where they landed are in the picture: the picture counts as changed
// from the paste on, the placing is one undo step, and New asks before it drops them.
TEST_F(SelectionTest, APastePlacedWithoutMovingIsAChangeAndOneUndoStep) {
    QImage block(10, 8, QImage::Format_RGB32);
    block.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(block);
    surface.setChanged(false);
    surface.mnuPaste->trigger();
    ASSERT_TRUE(surface.SelectionShows());
    EXPECT_TRUE(surface.Changed()) << "the pasted pixels show";
    d.tool(EditingSurface::Pencil);  // places the selection where it lies
    EXPECT_FALSE(surface.SelectionShows());
    EXPECT_TRUE(IsColor(img(), 5, 4, Qt::red));
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(surface.Changed());
    ASSERT_TRUE(surface.mnuUndo->isEnabled());

    QuestionService::instance().setScripted(true);
    QuestionService::instance().clear();
    QuestionService::instance().queueAnswer(vb::vbCancel);
    surface.mnuNew->trigger();
    EXPECT_EQ(testsupport::Messages(), std::vector<QString>{"Do you want to save the changes?"});
    EXPECT_TRUE(IsColor(img(), 5, 4, Qt::red)) << "Cancel keeps the picture";

    surface.mnuUndo->trigger();
    EXPECT_EQ(img(), original);
    // A lifted selection put back unmoved changes nothing and takes no step.
    surface.setChanged(false);
    Lift();
    d.tool(EditingSurface::Pencil);
    EXPECT_EQ(img(), original);
    EXPECT_FALSE(surface.Changed());
}

TEST_F(SelectionTest, PasteIntoSelectionSqueezesTheClipboardAtTheTopLeftWithTwoSteps) {
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QPainter(&wide).fillRect(100, 0, 100, 100, Qt::blue);
    QGuiApplication::clipboard()->setImage(wide);
    d.tool(EditingSurface::SelectArea);
    d.drag({9, 9}, {60, 60});
    ASSERT_EQ(surface.SelectionRect().size(), QSize(50, 50));
    const int before = Steps();
    surface.mnuPasteIntoSelection->trigger();
    EXPECT_EQ(Steps(), before + 2);
    ASSERT_TRUE(surface.SelectionShows());
    EXPECT_EQ(surface.SelectionRect(), QRect(0, 0, 50, 50));
    const QImage& s = surface.SelectionImage();
    EXPECT_TRUE(IsColor(s, 0, 0, Qt::red));
    EXPECT_TRUE(IsColor(s, 24, 49, Qt::red));
    EXPECT_TRUE(IsColor(s, 25, 0, Qt::blue));
    EXPECT_TRUE(IsColor(s, 49, 49, Qt::blue));
}

TEST_F(SelectionTest, CropGivesTheSelectionsPictureInOneStep) {
    Lift();
    const int before = Steps();
    surface.mnuCrop->trigger();
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_EQ(img(), original.copy(area));
    EXPECT_FALSE(surface.SelectionShows());
    // Clear keeps the size and takes one step.
    surface.mnuClear->trigger();
    EXPECT_EQ(img().size(), area.size());
    EXPECT_TRUE(IsColor(img(), 28, 28, Qt::white));
    EXPECT_EQ(Steps(), before + 2);
}

TEST_F(SelectionTest, ToolbarCommandsWithNothingSelectedChangeNoPixel) {
    for (const char* key : {"Cut", "Copy", "Crop"}) {
        surface.ToolBar_ButtonClick(key);
        EXPECT_EQ(img(), original) << key;
    }
    surface.mnuDelete_Click();
    surface.mnuCut_Click();
    surface.mnuCrop_Click();
    EXPECT_EQ(img(), original);
    EXPECT_EQ(Steps(), 0);
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
}

}  // namespace

namespace {

// Another program may change the clipboard while the editor is in the background: Paste is
// checked again when the window becomes active.
TEST(SelectionWindowTest, PasteIsCheckedAgainWhenTheWindowIsActivated) {
    QWidget window, other;
    auto* surface = new EditingSurface(&window);
    window.show();
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    QImage dot(3, 3, QImage::Format_RGB32);
    dot.fill(Qt::green);
    QGuiApplication::clipboard()->setImage(dot);
    surface->mnuPaste->setEnabled(false);  // as if the change had gone unnoticed
    window.activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(surface->mnuPaste->isEnabled());
    QGuiApplication::clipboard()->clear();
}

TEST_F(SelectionTest, AnEffectChangesOnlyTheFloatingSelection) {
    Lift();
    const int before = Steps();
    surface.ImageEffect(4, 0, 0);  // invert
    EXPECT_EQ(img(), original);
    EXPECT_EQ(Steps(), before);
    EXPECT_EQ(surface.SelectionImage().pixel(0, 0) & 0xFFFFFFu, ~original.pixel(21, 11) & 0xFFFFFFu);
    d.tool(EditingSurface::Pencil);
    EXPECT_EQ(Steps(), before + 1) << "a changed selection is placed as one step";
    EXPECT_EQ(img().copy(area), surface.SelectionImage());
}

}  // namespace
