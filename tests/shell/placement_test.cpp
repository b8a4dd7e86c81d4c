// Dialogs open over the window that opened them, and dragged windows end on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "shell/DialogPlacement.h"
#include "shell/DragWindow.h"

namespace {

void SendMouse(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButton b, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

// A dialog without a parent widget, a tool window among them, gets the active window as its
// transient parent and opens centred on it; one larger than the room left stays on the screen.
TEST(DialogPlacement, ParentlessDialogsOpenCentredOnTheActiveWindow) {
    dialogplacement::Install();
    QWidget owner;
    owner.setGeometry(60, 80, 500, 360);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));

    for (const Qt::WindowType type : {Qt::Dialog, Qt::Tool}) {
        QDialog dialog(nullptr, type);
        dialog.resize(200, 120);
        dialog.show();
        ASSERT_NE(dialog.windowHandle(), nullptr);
        EXPECT_EQ(dialog.windowHandle()->transientParent(), owner.windowHandle());
        EXPECT_LE((dialog.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 4);
        dialog.hide();
    }

    const QRect area = owner.screen()->availableGeometry();
    QDialog large(nullptr, Qt::Dialog);
    large.resize(area.width() - 20, area.height() - 20);
    large.show();
    EXPECT_TRUE(area.contains(large.frameGeometry()));
}

// While no window is active, as in the moment after a modal window closed and before the window
// under it is active again, a dialog opens over the window that was active last, not over the
// main window; and a window not shown yet is centred at the size it shows with: what its layout
// needs, or for a window never sized, what its first show gives it.
TEST(DialogPlacement, TheLastActiveWindowOwnsAndTheShownSizeIsCentred) {
    dialogplacement::Install();
    QMainWindow main;
    main.setObjectName("main");
    main.setGeometry(0, 0, 900, 700);
    main.show();
    QWidget editor;
    editor.setGeometry(300, 200, 500, 400);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    {
        QDialog closing;
        closing.show();
        closing.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&closing));
    }
    // What the program sees until the window manager makes a window active again.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(nullptr);
    QT_WARNING_POP
    QDialog asked;
    EXPECT_EQ(dialogplacement::OwnerFor(&asked), &editor);

    const auto wide = [](QWidget& w) {
        auto* layout = new QHBoxLayout(&w);
        auto* part = new QWidget(&w);
        part->setMinimumSize(420, 260);
        layout->addWidget(part);
    };
    QWidget sized(nullptr, Qt::Window), unsized(nullptr, Qt::Window);
    wide(sized);
    sized.resize(200, 100);
    wide(unsized);
    for (QWidget* w : {&sized, &unsized}) {
        dialogplacement::CentreOn(w, &editor);
        w->show();
        EXPECT_GE(w->width(), 420);
        EXPECT_LE((w->frameGeometry().center() - editor.frameGeometry().center()).manhattanLength(), 4);
        w->hide();
    }
}

// A press and release on the background with no motion between them moves nothing, whatever the
// pointer does afterwards; a drag that ends off the screen is brought back onto it.
TEST(DragWindow, ClickWithoutMotionMovesNothingAndADragEndsOnScreen) {
    QWidget w;
    w.setGeometry(100, 100, 200, 150);
    w.show();
    const QPoint start = w.pos();
    const QPoint grab = w.mapToGlobal(QPoint(20, 20));
    GlobalFunctions::DragWindow(&w, Qt::LeftButton, grab);
    SendMouse(&w, QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
    SendMouse(&w, QEvent::MouseMove, grab + QPoint(200, 120), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w.pos(), start);

    const QRect area = w.screen()->availableGeometry();
    GlobalFunctions::DragWindow(&w, Qt::LeftButton, grab);
    SendMouse(&w, QEvent::MouseMove, grab + QPoint(0, area.height()), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(w.pos(), start + QPoint(0, area.height()));
    SendMouse(&w, QEvent::MouseButtonRelease, grab + QPoint(0, area.height()), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(area.contains(w.frameGeometry()));
    EXPECT_EQ(w.x(), start.x());
}

// The margins of a window's frame, and none before the window manager has framed it: a frame that
// Qt worked out from the window's first 1 x 1 size on X does not hold the window, and taking its
// margins put the window's corner at its owner's centre.
TEST(DialogPlacement, AFrameThatDoesNotHoldTheWindowGivesNoMargins) {
    const QRect window(349, 422, 465, 202);
    EXPECT_EQ(dialogplacement::FrameMargins(window, QRect(344, 398, 475, 231)), QMargins(5, 24, 5, 5));
    EXPECT_TRUE(dialogplacement::FrameMargins(window, window).isNull());
    EXPECT_TRUE(dialogplacement::FrameMargins(window, QRect(349, 422, 1, 1)).isNull());
}
