/*
 * Drives a SkinnedWindow with synthetic mouse events and checks how it reacts: dragging by its
 * background, its border flags, and the pictures and signals of its close and push buttons.
 * Presses and releases go straight to the window or to its SkinImage children, so no real pointer
 * is involved. A button acts on the release, and the tests tell its state from the picture index.
 * The colour globals are shared by the whole process, so a test that sets them also puts them
 * back.
 */
#include "controls/SkinnedWindow.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "ControlsTestUtil.h"
#include "controls/SkinsAndColors.h"
#include "controls/VbColor.h"

using namespace controlstest;

namespace {
// The local position is worked out from the window's place at the moment of the call. After the
// window has moved under the pointer, the same global point therefore gives another local one, as
// with a real mouse. sendEvent delivers at once, so the caller can check the result on its next
// line.
void sendGlobal(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButton b, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
}  // namespace

TEST(SkinnedWindow, DraggingTheBackgroundMovesTheWindowWithThePointer) {
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
        SkinnedWindow w;
        w.resize(306, 184);
        w.move(100, 100);
        w.show();
        const QPoint start = w.pos();
        // The division gives (150, 10), a spot of bare background, since this window has no
        // children.
        const QPoint grab = w.mapToGlobal(QPoint(300, 20) / 2);
        sendGlobal(&w, QEvent::MouseButtonPress, grab, b, b);
        EXPECT_TRUE(w.Dragging());
        sendGlobal(&w, QEvent::MouseMove, grab + QPoint(150, 0), Qt::NoButton, b);
        EXPECT_EQ(w.pos(), start + QPoint(150, 0));
        // The offset counts from the grab point, not from the last move: the window goes to start
        // + (40, -30), not to start + (190, -30).
        sendGlobal(&w, QEvent::MouseMove, grab + QPoint(40, -30), Qt::NoButton, b);
        EXPECT_EQ(w.pos(), start + QPoint(40, -30));
        sendGlobal(&w, QEvent::MouseButtonRelease, grab + QPoint(40, -30), b, Qt::NoButton);
        EXPECT_FALSE(w.Dragging());
        sendGlobal(&w, QEvent::MouseMove, grab + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(w.pos(), start + QPoint(40, -30));
    }
}

TEST(SkinnedWindow, Tag2AndFrameless) {
    SkinnedWindow w;
    w.setTag2("500x300");
    EXPECT_EQ(w.Tag2(), "500x300");
    EXPECT_EQ(w.property("Tag2").toString(), "500x300");
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    SkinnedWindow tool(nullptr, SkinnedWindow::BorderToolWindow);
    EXPECT_FALSE(tool.windowFlags() & Qt::FramelessWindowHint);
}

TEST(SkinnedWindow, FramePicturesHaveTheirSizes) {
    const QSize sizes[SkinPictures::Count] = {{95, 23}, {95, 23}, {15, 15}, {15, 15}, {18, 13},
                                              {18, 13}, {18, 12}, {18, 12}, {15, 15}, {15, 15}};
    for (int i = 0; i < SkinPictures::Count; ++i) EXPECT_EQ(SkinPictures::Picture(i).size(), sizes[i]) << i;
}

TEST(SkinnedWindow, CloseButtonClosesAndPushButtonsClick) {
    SkinnedWindow w;
    w.resize(306, 184);
    w.AddTitle("Colors", "lblCaption", true);
    SkinImage* close = w.AddCloseButton();
    QLabel* caption = w.AddPushButton("Apply", "Apply", 20, 120);
    w.show();
    EXPECT_EQ(caption->property("Tag").toString(), "ButtonLabel");
    EXPECT_EQ(close->PictureIndex(), 4);
    // QRect's right() is the last column inside, here 301, which leaves columns 302 to 305 free
    // beside the button.
    EXPECT_EQ(close->geometry().right(), 306 - 5);

    int clicks = 0;
    QObject::connect(&w, &SkinnedWindow::ButtonClick, [&](const QString& n) { clicks += n == "Apply"; });
    SkinImage* img = w.PushButtonImage("Apply");
    ASSERT_NE(img, nullptr);
    press(img, QPoint(5, 5));
    release(img, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);

    press(close, QPoint(3, 3));
    release(close, QPoint(3, 3));
    EXPECT_FALSE(w.isVisible());
}

TEST(SkinnedWindow, PressFeedbackOfTheColourWindowFrame) {
    gButtonForeColor = vbcolor::RGB(0, 0, 255);
    // This is an index into the QBColor palette, not an RGB value: 12 gives the pure red expected
    // of the pressed caption.
    gButtonDownForeColor = 12;
    SkinnedWindow w;
    w.resize(306, 184);
    w.SetPressFeedback(true);
    SkinImage* close = w.AddCloseButton();
    QLabel* caption = w.AddPushButton("Save", "Save", 20, 120);
    w.show();
    SkinImage* img = w.PushButtonImage("Save");

    press(img, QPoint(5, 5));
    EXPECT_EQ(img->PictureIndex(), 1);
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // A release far outside the button still has to bring back the raised picture.
    release(img, QPoint(500, 500));
    EXPECT_EQ(img->PictureIndex(), 0);

    press(img, QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(img->PictureIndex(), 0);
    release(img, QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(img->PictureIndex(), 0);

    press(close, QPoint(3, 3), Qt::RightButton);
    EXPECT_EQ(close->PictureIndex(), 4);
    press(close, QPoint(3, 3));
    EXPECT_EQ(close->PictureIndex(), 5);
    release(close, QPoint(300, 300));  // released outside: no close
    EXPECT_EQ(close->PictureIndex(), 4);
    EXPECT_TRUE(w.isVisible());
    gButtonForeColor = 0;
    gButtonDownForeColor = 0;
}
