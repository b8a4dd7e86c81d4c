#include <gtest/gtest.h>

#include <vector>

#include "EditorTestUtil.h"
#include "editor/EditingSurfaceHost.h"
#include "editor/UndoRing.h"

using namespace editortest;

namespace {

struct CountingHost : EditingSurfaceHost {
    int adjusts = 0, resizes = 0;
    void AdjustPaintResizeBox() override { ++adjusts; }
    void Form_Resize() override { ++resizes; }
};

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface.resize(600, 500);
        surface.show();
        surface.setHost(&host);
        surface.setPicture(Blank(80, 60));
        surface.ClearImageBuffers();
        states.push_back(surface.Picture());
    }
    // One pencil stroke of its own, remembered as the state after it.
    void stroke(int i) {
        d.tool(EditingSurface::Pencil);
        d.press({2 + i * 5, 5});
        d.move({2 + i * 5, 5 + i * 3});
        d.release({2 + i * 5, 5 + i * 3});
        states.push_back(surface.Picture());
    }
    EditingSurface surface;
    CountingHost host;
    Driver d{surface};
    std::vector<QImage> states;
};

TEST_F(UndoTest, AfterTwelveStrokesExactlyTenUndosThenTenRedos) {
    EXPECT_FALSE(surface.mnuUndo->isEnabled());
    EXPECT_FALSE(surface.mnuRedo->isEnabled());
    for (int i = 0; i < 12; ++i) stroke(i);
    int undos = 0;
    while (surface.mnuUndo->isEnabled()) {
        surface.mnuUndo->trigger();
        ++undos;
        ASSERT_EQ(surface.Picture(), states[12 - undos]) << "undo " << undos;
    }
    EXPECT_EQ(undos, 10);
    EXPECT_EQ(host.adjusts, 10);
    EXPECT_EQ(host.resizes, 10);
    int redos = 0;
    while (surface.mnuRedo->isEnabled()) {
        surface.mnuRedo->trigger();
        ++redos;
        ASSERT_EQ(surface.Picture(), states[2 + redos]) << "redo " << redos;
    }
    EXPECT_EQ(redos, 10);
    EXPECT_TRUE(surface.mnuUndo->isEnabled());
}

TEST_F(UndoTest, AChangeAfterUndoDropsRedo) {
    stroke(0);
    stroke(1);
    stroke(2);
    surface.mnuUndo->trigger();
    surface.mnuUndo->trigger();
    EXPECT_TRUE(surface.mnuRedo->isEnabled());
    stroke(5);
    EXPECT_FALSE(surface.mnuRedo->isEnabled());
    surface.mnuUndo->trigger();
    EXPECT_EQ(surface.Picture(), states[1]);
    surface.mnuUndo->trigger();
    EXPECT_EQ(surface.Picture(), states[0]);
    EXPECT_FALSE(surface.mnuUndo->isEnabled());
    // Undo and Redo never touch the changed flag.
    surface.setChanged(false);
    surface.mnuRedo->trigger();
    EXPECT_FALSE(surface.Changed());
}

TEST_F(UndoTest, UndoFinishesAnOpenPolygonFirst) {
    stroke(0);
    d.tool(EditingSurface::Polygon);
    d.click({10, 10});
    d.click({50, 10});
    d.click({30, 40});
    surface.mnuUndo->trigger();  // draws the polygon (a step) and takes it back
    EXPECT_FALSE(surface.mPolygonActive);
    EXPECT_EQ(surface.Picture(), states[1]);
    surface.mnuRedo->trigger();
    EXPECT_TRUE(IsColor(surface.Picture(), 10, 10, Qt::black));
}

TEST_F(UndoTest, TallPicturesComeBackAtTheirSize) {
    QImage tall = Blank(30, 7000);
    tall.setPixel(29, 6999, qRgb(1, 2, 3));
    surface.setPicture(tall);
    surface.ClearImageBuffers();
    surface.setPicture(Blank(40, 20));  // as a crop would leave it
    surface.SetImageBuffer();
    surface.mnuUndo->trigger();
    EXPECT_EQ(surface.Picture().size(), QSize(30, 7000));
    EXPECT_EQ(surface.Picture(), tall);
    surface.mnuRedo->trigger();
    EXPECT_EQ(surface.Picture().size(), QSize(40, 20));
}

// The ring keeps only what changed between neighbouring states, yet every restore is exact,
// also across the wrap from slot 10 to slot 0.
TEST(UndoRingTest, KeepsChangedRectanglesAndRestoresExactly) {
    UndoRing ring;
    QImage pic = Blank(400, 300);
    ring.ClearImageBuffers(pic);
    std::vector<QImage> states{pic.copy()};
    for (int i = 0; i < 15; ++i) {
        pic.setPixel(10 + i * 20, 10 + i * 15, qRgb(i, 0, 0));
        pic.setPixel(15 + i * 20, 12 + i * 15, qRgb(0, i, 0));
        ring.SetImageBuffer(pic);
        states.push_back(pic.copy());
    }
    EXPECT_EQ(ring.mUndoCurrent, 15 % UndoRing::kSlots);
    EXPECT_LT(ring.BytesHeld(), size_t(pic.sizeInBytes()) * 11 / 10);
    for (int back = 1; back <= 10; ++back) ASSERT_EQ(ring.Undo(), states[15 - back]) << back;
    EXPECT_FALSE(ring.CanUndo());
    for (int fwd = 1; fwd <= 10; ++fwd) ASSERT_EQ(ring.Redo(), states[5 + fwd]) << fwd;
    EXPECT_FALSE(ring.CanRedo());
}

// A change of the whole picture is kept once, as the picture before it, and the states come
// back exactly in any mix of whole changes, small changes and changes of size.
TEST(UndoRingTest, AWholeChangeIsKeptOnceAndEveryMixOfStepsRestoresExactly) {
    UndoRing ring;
    QImage pic = Blank(100, 80);
    pic.setPixel(3, 4, qRgb(9, 8, 7));
    ring.ClearImageBuffers(pic);
    const size_t picture = size_t(pic.sizeInBytes());
    for (int i = 0; i < 10; ++i) {
        pic.invertPixels();
        ring.SetImageBuffer(pic);
    }
    EXPECT_EQ(ring.BytesHeld(), 11 * picture) << "ten whole changes and the state on screen";

    std::vector<QImage> states{pic.copy()};
    ring.ClearImageBuffers(pic);
    const auto record = [&](const QImage& next) {
        pic = next.copy();
        ring.SetImageBuffer(pic);
        states.push_back(pic.copy());
    };
    record(pic.copy(10, 10, 60, 40));  // a crop
    pic.setPixel(5, 5, qRgb(200, 0, 0));
    record(pic);
    pic.invertPixels();
    record(pic);
    record(pic.scaled(90, 70));  // larger again
    QImage band = pic.copy();
    for (int x = 0; x < 90; ++x) band.setPixel(x, 30, qRgb(0, 0, 255));
    record(band);
    for (int back = 1; back <= 5; ++back) ASSERT_EQ(ring.Undo(), states[5 - back]) << back;
    for (int fwd = 1; fwd <= 3; ++fwd) ASSERT_EQ(ring.Redo(), states[fwd]) << fwd;
    // A change after Undo drops the undone states and keeps the rest exact.
    QImage branch = states[3].copy();
    branch.fill(Qt::green);
    ring.SetImageBuffer(branch);
    EXPECT_FALSE(ring.CanRedo());
    ASSERT_EQ(ring.Undo(), states[3]);
    ASSERT_EQ(ring.Undo(), states[2]);
    ASSERT_EQ(ring.Redo(), states[3]);
    ASSERT_EQ(ring.Redo(), branch);
}

// Past their budget (here four pictures), the steps give up the oldest states first; the
// states kept still come back exactly, and the last change can always be taken back.
TEST(UndoRingTest, TheOldestStatesGoWhenTheStepsPassTheirBudget) {
    UndoRing ring(0);
    QImage pic = Blank(100, 80);
    ring.ClearImageBuffers(pic);
    const size_t picture = size_t(pic.sizeInBytes());
    std::vector<QImage> states{pic.copy()};
    for (int i = 0; i < 10; ++i) {
        pic.setPixel(i, i, qRgb(i, 0, 0));
        pic.invertPixels();
        ring.SetImageBuffer(pic);
        states.push_back(pic.copy());
        EXPECT_LE(ring.StepBytes(), ring.Budget(picture)) << i;
    }
    EXPECT_EQ(ring.Budget(picture), 4 * picture);
    int back = 0;
    while (ring.CanUndo()) ASSERT_EQ(ring.Undo(), states[10 - ++back]);
    EXPECT_EQ(back, 4);
    // A single step larger than the budget stays.
    UndoRing tight(0);
    tight.ClearImageBuffers(Blank(400, 300));
    tight.SetImageBuffer(Blank(10, 10));
    EXPECT_TRUE(tight.CanUndo());
    EXPECT_EQ(tight.Undo().size(), QSize(400, 300));
}

}  // namespace
