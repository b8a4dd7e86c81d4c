/*
 * Drives the save progress window, the window alpha helper, picture box sizing and window dragging
 * on real Qt widgets. The SaveWait fixture installs an observer that runs at each fade step and
 * records the alpha with the label text of that moment, so a test can compare a whole fade
 * afterwards. The progress window is shared through basThumbs, so the fixture closes one that a
 * test leaves open.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <vector>

#include "shell/DragWindow.h"
#include "shell/basThumbs.h"
#include "shell/frmSaveWait.h"
#include "shell/modResizeBlt.h"
#include "shell/modTransparentForm.h"

namespace {

// The end value is included when the steps land on it: Steps(240, 20, -20) gives 240, 220 and so
// on down to 20, twelve values. A step of 0 would never reach the end.
std::vector<int> Steps(int from, int to, int step) {
    std::vector<int> v;
    for (int a = from; step > 0 ? a <= to : a >= to; a += step) v.push_back(a);
    return v;
}

class SaveWait : public ::testing::Test {
protected:
    void SetUp() override {
        basThumbs::SetSaveWaitAlphaObserver([this](int alpha) {
            alphas.push_back(alpha);
            frmSaveWait* w = basThumbs::SaveWaitWindow();
            // Without a window an empty text is stored, which keeps labels and alphas the same
            // length.
            labels.push_back(w ? w->lblMsg->text() : QString());
        });
    }
    void TearDown() override {
        // The observer captures the fixture, so it is removed before the closing fade below and
        // before the fixture dies.
        basThumbs::SetSaveWaitAlphaObserver(nullptr);
        if (basThumbs::SaveWaitWindow()) basThumbs::ShowSaveWait(false, QString());
    }
    std::vector<int> alphas;
    std::vector<QString> labels;
};

TEST_F(SaveWait, ShowFadesInTo230) {
    basThumbs::ShowSaveWait(true, "Saving photo.jpg");
    // 10 is expected twice, once ahead of the fade and once as its first step: 10, 10, 30, up to
    // 230.
    std::vector<int> expected{10};
    for (int a : Steps(10, 230, 20)) expected.push_back(a);
    EXPECT_EQ(alphas, expected);

    frmSaveWait* w = basThumbs::SaveWaitWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Working...");
    EXPECT_EQ(w->lblMsg->text(), "Saving photo.jpg");
    EXPECT_EQ(w->Label1->text(), "Please Wait");
    EXPECT_NEAR(w->windowOpacity(), 230 / 255.0, 0.01);
}

TEST_F(SaveWait, HideFadesOutWithTheNewMessageAndCloses) {
    basThumbs::ShowSaveWait(true, "Saving");
    alphas.clear();
    labels.clear();
    basThumbs::ShowSaveWait(false, "Done");
    EXPECT_EQ(alphas, Steps(240, 20, -20));
    for (const QString& l : labels) EXPECT_EQ(l, "Done");
    EXPECT_EQ(basThumbs::SaveWaitWindow(), nullptr);
}

TEST_F(SaveWait, CallsAreNotCounted) {
    basThumbs::ShowSaveWait(true, "a");
    basThumbs::ShowSaveWait(true, "b");
    // One hide closes the window after two shows.
    basThumbs::ShowSaveWait(false, "c");
    EXPECT_EQ(basThumbs::SaveWaitWindow(), nullptr);
}

TEST_F(SaveWait, HideWithoutShowFadesNothingVisible) {
    basThumbs::ShowSaveWait(false, "x");
    EXPECT_EQ(alphas, Steps(240, 20, -20));
    EXPECT_EQ(basThumbs::SaveWaitWindow(), nullptr);
}

TEST(WindowAlpha, OutOfRangeLeavesTheWindowAlone) {
    QWidget w;
    w.setWindowOpacity(0.5);
    EXPECT_EQ(modTransparentForm::SetWindowAlpha(&w, 256), 1);
    EXPECT_EQ(modTransparentForm::SetWindowAlpha(&w, -1), 1);
    // 0.5 is not a whole number of 255ths, so the comparison leaves room for rounding.
    EXPECT_NEAR(w.windowOpacity(), 0.5, 0.005);
    EXPECT_EQ(modTransparentForm::SetWindowAlpha(&w, 0), 0);
    EXPECT_DOUBLE_EQ(w.windowOpacity(), 0.0);
    EXPECT_EQ(modTransparentForm::SetWindowAlpha(&w, 255), 0);
    EXPECT_DOUBLE_EQ(w.windowOpacity(), 1.0);
    EXPECT_EQ(modTransparentForm::SetWindowAlpha(nullptr, 10), 2);
}

TEST(SizePictureBoxClient, KeepsTheBorderAround) {
    QWidget parent;
    QWidget box(&parent);
    box.setContentsMargins(2, 2, 2, 2);
    box.setGeometry(7, 9, 30, 30);
    modResizeBlt::SizePictureBoxClient(&box, 100, 50);
    // The margins add 2 + 2 on each axis, so a 100 x 50 client area needs 104 x 54.
    EXPECT_EQ(box.geometry(), QRect(7, 9, 104, 54));
    EXPECT_EQ(box.contentsRect().size(), QSize(100, 50));

    modResizeBlt::SizePictureBoxClient(&box, 32766, 50);  // 32770 does not fit 16 bits
    EXPECT_EQ(box.geometry(), QRect(7, 9, 104, 54));
}

TEST(DragWindow, WindowFollowsThePointerUntilRelease) {
    QWidget w;
    w.setGeometry(50, 60, 120, 80);
    w.show();
    // Read back, since the window system may place the window elsewhere than asked.
    const QPoint start = w.pos();
    QCursor::setPos(100, 100);
    GlobalFunctions::DragWindow(&w);
    QCursor::setPos(130, 120);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(130, 120), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &move);
    EXPECT_EQ(w.pos(), start + QPoint(30, 20));

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(130, 120), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &release);
    QCursor::setPos(200, 200);
    QMouseEvent later(QEvent::MouseMove, QPointF(5, 5), QPointF(200, 200), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &later);
    EXPECT_EQ(w.pos(), start + QPoint(30, 20));
}

}  // namespace
