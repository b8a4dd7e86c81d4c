// Drag-to-resize on the preview of the real main window: a click frames the preview and marks
// the picture as manually sized, the preview moves with the left button, and the grip stretches
// the frame and then the preview.
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>

#include "MainWindowFixture.h"
#include "mainwindow/MainWindowGlobals.h"
#include "output/PictureBox.h"

using namespace mwtest;

namespace {

// Drives the preview (Image2) and its grip (Image3) with synthetic mouse events and checks the
// frame (Shape1), the positions and the manual-size flags after each step. Events are delivered
// synchronously, so a result can be checked on the next line. Positions are local to the receiving
// widget: once a drag has moved it, the same pointer spot has its old local position again, which
// is why releases use the press point. A move passes NoButton as its button and names the pressed
// one in held.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class DragResizeTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // This flag is a global and not part of the window, so it is cleared here for each test to
        // show that its own click sets it.
        gManualResize = false;
        // The preview panel with a 200 x 100 preview at (20, 30).
        window->picSize->setGeometry(105, 4, 600, 400);
        window->picSize->show();
        window->picBaseSize->setGeometry(0, 0, 600, 400);
        window->picBaseSize->show();
        window->Image2->SetPicture(Pattern(50, 25));
        window->Image2->setGeometry(20, 30, 200, 100);
        window->Image2->show();
    }

    void Click(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
        Mouse(w, QEvent::MouseButtonPress, at, b, b);
        Mouse(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton);
    }
};

}  // namespace

TEST_F(DragResizeTest, ClickFramesThePreviewAndMarksItManuallySized) {
    Click(window->Image2, {10, 10});
    EXPECT_TRUE(gManualResize);
    EXPECT_TRUE(window->Shape1->isVisibleTo(window));
    EXPECT_TRUE(window->Image3->isVisibleTo(window));
    // The frame stands 8 pixels outside the preview on each side: 20 - 8 = 12, 30 - 8 = 22, 200 +
    // 16 = 216 and 100 + 16 = 116.
    EXPECT_EQ(window->Shape1->geometry(), QRect(12, 22, 216, 116));
    // The grip's top left sits on the preview's bottom right corner: 20 + 200 and 30 + 100.
    EXPECT_EQ(window->Image3->pos(), QPoint(220, 130));
    EXPECT_FALSE(window->Dragging());
}

TEST_F(DragResizeTest, RightClickMovesNothingButStillFrames) {
    Mouse(window->Image2, QEvent::MouseButtonPress, {10, 10}, Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(window->Dragging());
    Mouse(window->Image2, QEvent::MouseMove, {60, 60}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(window->Image2->pos(), QPoint(20, 30));
    Mouse(window->Image2, QEvent::MouseButtonRelease, {60, 60}, Qt::RightButton, Qt::NoButton);
    EXPECT_TRUE(gManualResize);
    EXPECT_TRUE(window->Shape1->isVisibleTo(window));
}

TEST_F(DragResizeTest, LeftDragMovesThePreview) {
    QWidget* preview = window->Image2;
    Mouse(preview, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(window->Shape1->isVisibleTo(window));
    Mouse(preview, QEvent::MouseMove, {25, 17}, Qt::NoButton, Qt::LeftButton);
    // The pointer went 15 right and 7 down from the press point, so (20, 30) becomes (35, 37).
    EXPECT_EQ(preview->pos(), QPoint(35, 37));
    Mouse(preview, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(window->Shape1->geometry(), QRect(27, 29, 216, 116));
}

TEST_F(DragResizeTest, GripStretchesTheFrameAndThenThePreview) {
    Click(window->Image2, {10, 10});
    // Cleared after the framing click, so that the check below shows the grip's move setting it.
    window->chgManual1 = false;
    QWidget* grip = window->Image3;
    Mouse(grip, QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(window->Image2->isVisibleTo(window));
    Mouse(grip, QEvent::MouseMove, {52, 22}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(window->chgManual1);
    EXPECT_TRUE(window->chgManual);
    // The move of (50, 20) is added to the 216 x 116 frame, while its top left corner stays put.
    EXPECT_EQ(window->Shape1->geometry(), QRect(12, 22, 266, 136));
    EXPECT_EQ(grip->pos(), QPoint(270, 150));
    Mouse(grip, QEvent::MouseButtonRelease, {2, 2}, Qt::LeftButton, Qt::NoButton);

    // The release takes the 8 pixel margins off again: 266 - 16 = 250 and 136 - 16 = 120.
    EXPECT_EQ(window->Image2->geometry(), QRect(20, 30, 250, 120));
    EXPECT_TRUE(window->Image2->Stretch());
    EXPECT_TRUE(window->Image2->isVisibleTo(window));
    EXPECT_TRUE(window->chgManual1);
    EXPECT_TRUE(gManualResize);
    EXPECT_FALSE(window->Dragging());
}

TEST_F(DragResizeTest, GripCannotTurnTheFrameInsideOut) {
    Click(window->Image2, {10, 10});
    QWidget* grip = window->Image3;
    Mouse(grip, QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton, Qt::LeftButton);
    Mouse(grip, QEvent::MouseMove, {-500, -500}, Qt::NoButton, Qt::LeftButton);
    // A move of -502 would make the width 216 - 502 = -286, so the frame stays as it was.
    EXPECT_EQ(window->Shape1->geometry(), QRect(12, 22, 216, 116));
    // Dragged to a frame too small for a preview: the preview keeps its size.
    Mouse(grip, QEvent::MouseMove, {2 - 205, 2 - 105}, Qt::NoButton, Qt::LeftButton);
    // Measured from the unchanged frame, 216 - 205 and 116 - 105 both leave 11, less than the 16
    // that the margins take.
    EXPECT_EQ(window->Shape1->size(), QSize(11, 11));
    Mouse(grip, QEvent::MouseButtonRelease, {2, 2}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(window->Image2->size(), QSize(200, 100));
    // The release also sets the frame back around the unchanged preview.
    EXPECT_EQ(window->Shape1->geometry(), QRect(12, 22, 216, 116));
}
