/*
 * Checks a custom-drawn button's window shape, colour arithmetic, painted pixels, layout, input
 * handling and saved properties. Most tests put one button on a window of known grey, set its
 * properties, then either draw a numbered state and read pixels back or send mouse, key and focus
 * events and read the state last drawn. The state numbers run through the whole suite: 0 normal, 1
 * pressed, 2 focused, 3 hovered, 4 checked. Signals are counted by spies, which must be attached
 * before the action they watch. Colours must be set before the draw whose pixels are read.
 */
#include "controls/CandyButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QTest>

#include "ControlsTestUtil.h"
#include "controls/VbColor.h"

using namespace controlstest;
using vbcolor::RGB;

namespace {

// A host window with a known background and one button without a caption.
struct Host {
    // The window owns the button as its child, so the raw pointer stays valid as long as the Host
    // lives and must not be deleted by a test.
    QWidget window;
    CandyButton* button;
    Host(int style, int w, int h) {
        // Tests that expect 240, 240, 240 rely on this colour showing through where the button
        // paints nothing, so changing it breaks the toolbar and corner checks.
        QPalette p = window.palette();
        p.setColor(QPalette::Window, QColor(240, 240, 240));
        window.setPalette(p);
        window.resize(300, 200);
        button = new CandyButton(&window, "cmdTest");
        button->setCaption("");
        button->setGeometry(10, 10, w, h);
        button->setStyle(style);
        window.show();
        // Start without the focus, whatever the platform gave the window at show time.
        QFocusEvent out(QEvent::FocusOut);
        // sendEvent delivers at once, unlike a posted event, so the button has handled the loss of
        // focus before a test takes its first look.
        QApplication::sendEvent(button, &out);
    }
    // The alpha byte is forced to 255 because qRgb yields opaque values; without it an equal
    // colour could compare as different.
    QRgb px(int x, int y) const { return button->DisplayedImage().pixel(x, y) | 0xFF000000u; }
    // DrawButton can write another state back into its argument. Here that change stays in the
    // local copy, so a test that wants to see it calls DrawButton itself.
    void draw(int state) { button->DrawButton(state); }
};

// Gives the pixel format that px returns. The RGB of vbcolor makes the values that the colour
// setters take and the getters return, so the two are not interchangeable.
QRgb rgb(int r, int g, int b) {
    return qRgb(r, g, b);
}

// The visible columns of one row of the window shape, as "first-last", or "" for none.
std::string shownColumns(const CandyButton& b, int y) {
    // -1 means that no visible column was found yet. Just the outermost columns are kept, so a gap
    // inside a row would not show in the result.
    int first = -1, last = -1;
    for (int x = 0; x < b.width(); ++x)
        if (b.mask().contains(QPoint(x, y))) {
            if (first < 0) first = x;
            last = x;
        }
    return first < 0 ? "" : std::to_string(first) + "-" + std::to_string(last);
}

}  // namespace

// At 24 x 12 the radius of style 2 is 6, half the height. The rows read the same from top and
// bottom, and first and last add up to 23, so the shape is symmetric both ways: row 1 and row 10
// both show 4-19. The outermost rows and columns are not part of the shape.
TEST(CandyButtonShape, RoundedShapesShowTheDocumentedRows) {
    Host h(2, 24, 12);
    const CandyButton& b = *h.button;
    EXPECT_EQ(b.CornerRadius(), 6);
    const char* rows[12] = {"",     "4-19", "3-20", "2-21", "1-22", "1-22",
                            "1-22", "1-22", "2-21", "3-20", "4-19", ""};
    for (int y = 0; y < 12; ++y) EXPECT_EQ(shownColumns(b, y), rows[y]) << "row " << y;

    h.button->setStyle(3);
    EXPECT_EQ(b.CornerRadius(), 3);
    EXPECT_EQ(shownColumns(b, 1), "2-21");
    h.button->setStyle(4);
    EXPECT_EQ(b.CornerRadius(), 4);
    EXPECT_EQ(shownColumns(b, 1), "3-20");

    // Styles 0 and 1 have no shape but keep the radius.
    h.button->setStyle(0);
    // An empty mask means in Qt that the widget is not clipped, so the whole rectangle is shown.
    // The radius below is the 4 left behind by style 4.
    EXPECT_TRUE(b.mask().isEmpty());
    EXPECT_EQ(b.CornerRadius(), 4);
}

// The percentage is passed by reference and comes back limited to 0 to 100, which is why it has to
// be a variable. 0 gives the first colour and 100 the second. Halfway from 0 to 255 is 127.5 and
// 127 is expected, so the half is dropped, not rounded up.
TEST(CandyButtonColors, BlendColorsClampsThePercentInPlace) {
    CandyButton b;
    long pct = 50;
    EXPECT_EQ(b.BlendColors(RGB(0, 0, 0), RGB(255, 255, 255), pct), RGB(127, 127, 127));
    pct = 150;
    EXPECT_EQ(b.BlendColors(RGB(1, 2, 3), RGB(200, 100, 50), pct), RGB(200, 100, 50));
    EXPECT_EQ(pct, 100);
    pct = -5;
    EXPECT_EQ(b.BlendColors(RGB(1, 2, 3), RGB(200, 100, 50), pct), RGB(1, 2, 3));
    EXPECT_EQ(pct, 0);
    // Left uninitialised because GetRGB fills them. The three channel values differ, so a swapped
    // channel would fail the comparison.
    long r, g, bl;
    b.GetRGB(r, g, bl, RGB(10, 20, 30));
    EXPECT_EQ(std::tie(r, g, bl), std::make_tuple(10L, 20L, 30L));
}

struct GlossyCase {
    int style;
    int x, y;
    QRgb expected;
};

// The instantiation's prefix names this suite Faces/CandyButtonGlossy. The plain tests that use
// the same suite name below form a suite of their own and do not get this fixture.
class CandyButtonGlossy : public ::testing::TestWithParam<GlossyCase> {};

TEST_P(CandyButtonGlossy, FacePixelsOfASixtyByTwentyFourButton) {
    const GlossyCase c = GetParam();
    Host h(c.style, 60, 24);
    h.button->setColorButtonUp(RGB(80, 153, 233));
    h.button->setColorBright(RGB(176, 237, 255));
    h.draw(0);
    EXPECT_EQ(h.px(c.x, c.y), c.expected) << "style " << c.style << " at " << c.x << "," << c.y;
}

// The outer ring is the button colour at half strength: 80, 153, 233 becomes 40, 76, 116 with
// fractions dropped. Style 2 shows it both in row 1 and in column 1. The other points sample the
// face at different heights, where the colours depend on the style.
INSTANTIATE_TEST_SUITE_P(
    Faces, CandyButtonGlossy,
    ::testing::Values(GlossyCase{2, 30, 1, qRgb(40, 76, 116)}, GlossyCase{2, 30, 2, qRgb(238, 245, 253)},
                      GlossyCase{2, 30, 12, qRgb(83, 156, 233)}, GlossyCase{2, 30, 20, qRgb(150, 214, 249)},
                      GlossyCase{2, 2, 12, qRgb(68, 129, 193)}, GlossyCase{2, 1, 12, qRgb(40, 76, 116)},
                      GlossyCase{3, 30, 2, qRgb(220, 235, 251)}, GlossyCase{3, 30, 12, qRgb(168, 230, 254)},
                      GlossyCase{3, 2, 12, qRgb(91, 163, 235)}, GlossyCase{4, 30, 2, qRgb(158, 221, 251)},
                      GlossyCase{4, 30, 8, qRgb(108, 178, 239)}, GlossyCase{4, 30, 12, qRgb(83, 156, 233)},
                      GlossyCase{4, 12, 3, qRgb(236, 244, 253)}));

TEST(CandyButtonGlossy, FacesAreMirroredAndCoverTheShape) {
    for (int style : {2, 3, 4}) {
        Host h(style, 60, 24);
        h.button->setColorButtonUp(RGB(80, 153, 233));
        h.button->setColorBright(RGB(176, 237, 255));
        h.draw(0);
        const QImage face = h.button->DisplayedImage();
        // The corner stands for a pixel the face does not cover. If the mask ever included it, the
        // comparison below would fail at 0,0, since the pixel would be compared with itself.
        const QRgb untouched = face.pixel(0, 0);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 60; ++x) {
                if (!h.button->mask().contains(QPoint(x, y))) continue;
                // Column x is compared with 59 - x, its mirror in a width of 60. The ASSERT forms
                // stop at the first bad pixel instead of reporting up to 1440 of them per style.
                ASSERT_EQ(face.pixel(x, y), face.pixel(59 - x, y)) << style << " " << x << "," << y;
                // Every shown pixel was painted: the surface's own background is gone.
                ASSERT_NE(face.pixel(x, y), untouched) << style << " " << x << "," << y;
            }
    }
}

TEST(CandyButtonGlossy, HoverAndCheckedUseTheirColours) {
    Host h(2, 60, 24);
    h.button->setColorButtonUp(RGB(80, 153, 233));
    h.button->setColorButtonHover(RGB(200, 100, 0));
    h.button->setColorButtonDown(RGB(10, 120, 40));
    h.draw(3);
    EXPECT_EQ(h.px(30, 1), rgb(100, 50, 0));  // the edge ring: half the hover colour
    h.draw(1);
    // Kept as a copy because setChecked draws again, and the two looks are compared afterwards.
    const QImage pressed = h.button->DisplayedImage();
    h.button->setChecked(true);
    EXPECT_EQ(h.button->LastDrawState(), 4);
    // Half of the down colour 10, 120, 40. The checked look thus shares its colour with the
    // pressed one, and setChecked draws it without a call to draw.
    EXPECT_EQ(h.px(30, 1), rgb(5, 60, 20));
    EXPECT_EQ(h.button->DisplayedImage(), pressed);  // no caption, so no shift tells them apart
}

TEST(CandyButtonLineFaces, ToolbarStyleStates) {
    Host h(1, 40, 20);
    h.draw(0);
    // In style 1 the normal state adds nothing to the window's grey, and the focused state below
    // leaves at least the middle alone.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(h.px(x, y), rgb(240, 240, 240)) << x << "," << y;
    h.draw(2);
    EXPECT_EQ(h.px(20, 10), rgb(240, 240, 240));

    h.draw(4);
    // The top line fades in at the left over columns 0 to 2. Column 37 is the mirror of column 2
    // in a width of 40, yet another colour is expected there, so this frame must not be drawn by
    // mirroring one half.
    EXPECT_EQ(h.px(0, 0), rgb(240, 240, 240));
    EXPECT_EQ(h.px(1, 0), rgb(203, 213, 214));
    EXPECT_EQ(h.px(1, 1), rgb(152, 175, 190));
    EXPECT_EQ(h.px(2, 0), rgb(122, 152, 175));
    EXPECT_EQ(h.px(10, 0), rgb(122, 152, 175));
    EXPECT_EQ(h.px(37, 0), rgb(152, 175, 190));
    EXPECT_EQ(h.px(5, 5), rgb(255, 255, 255));

    h.draw(1);
    EXPECT_EQ(h.px(20, 1), rgb(220, 218, 209));
    EXPECT_EQ(h.px(20, 4), rgb(229, 228, 222));  // the middle band's first line, drawn last
}

TEST(CandyButtonLineFaces, PushStyleHoverFrameAndCheckedLook) {
    Host h(0, 50, 20);
    h.draw(3);
    // Last column and last row of the 50 x 20 button, used as indexes and as the length of the
    // gradient.
    const long W1 = 49, H1 = 19;
    // The orange side colour of row 10: Mix(C2, C3, 10 / H1).
    auto mix = [](int a, int b, double t) { return static_cast<int>(std::nearbyint(t * b + a - t * a)); };
    // Row 10 of 19 gives t = 0.526, so the channels become 250, 196 and 90: the green, for
    // instance, is 216 - 38 * 10 / 19 = 196.
    const double t = 10.0 / H1;
    const QRgb side = rgb(mix(253, 248, t), mix(216, 178, t), mix(137, 48, t));
    EXPECT_EQ(h.px(1, 10), side);
    EXPECT_EQ(h.px(W1 - 1, 10), side);
    EXPECT_EQ(h.px(0, 10), rgb(0, 60, 116));
    EXPECT_EQ(h.px(W1, 10), rgb(0, 60, 116));
    EXPECT_EQ(h.px(0, 0), rgb(240, 240, 240));  // corners keep the background

    // In style 0 the checked state has no face of its own: it must match the normal one pixel for
    // pixel, unlike in the glossy styles, where it matches the pressed one.
    h.draw(0);
    const QImage normal = h.button->DisplayedImage();
    h.draw(4);
    EXPECT_EQ(h.button->DisplayedImage(), normal);
}

TEST(CandyButtonLayout, IconPlacementByAlignmentAndPressedShift) {
    Host h(0, 100, 30);
    QPixmap icon(16, 16);
    icon.fill(QColor(255, 0, 255));
    h.button->setPicture(icon);
    const QRgb magenta = rgb(255, 0, 255);
    struct {
        int alignment, state, x, y;
    } cases[] = {{0, 0, 42, 7}, {0, 1, 43, 8}, {2, 0, 8, 7}, {3, 0, 76, 7}, {7, 0, 0, 0}};
    for (auto c : cases) {
        h.button->setPictureAlignment(c.alignment);
        h.draw(c.state);
        EXPECT_EQ(h.px(c.x, c.y), magenta) << c.alignment << "/" << c.state;
        EXPECT_EQ(h.px(c.x + 15, c.y + 15), magenta) << c.alignment << "/" << c.state;
        // One step diagonally past the icon's last pixel, so an icon drawn larger than 16 x 16
        // fails here.
        EXPECT_NE(h.px(c.x + 16, c.y + 16), magenta) << c.alignment << "/" << c.state;
    }
}

TEST(CandyButtonLayout, CaptionIsCentredInTheForeColour) {
    Host h(1, 120, 30);
    h.button->setForeColor(RGB(255, 0, 0));
    h.button->setCaption("WWWW");
    h.draw(0);
    // Start values outside the 120 columns. If no red pixel is found, maxX stays -1 and the ASSERT
    // stops the test before a meaningless middle is computed.
    int minX = 999, maxX = -1;
    const QImage img = h.button->DisplayedImage();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            if (qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 120) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    ASSERT_GE(maxX, 0);
    // Half the button's width, with 3 pixels of play for the side bearings of the letters and for
    // smoothed edges that miss the colour limits.
    EXPECT_NEAR((minX + maxX) / 2.0, 60, 3);
}

TEST(CandyButtonLayout, ADisabledButtonDrawsItsCaptionGreyUntilEnabledAgain) {
    Host h(0, 120, 30);
    h.button->setForeColor(RGB(255, 0, 0));
    h.button->setCaption("WWWW");
    h.draw(0);
    // The pixels of one colour: the ForeColor's, or the grey a palette gives disabled text.
    const auto captionPixels = [&h](const QColor& colour) {
        const QImage img = h.button->DisplayedImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) | 0xFF000000u) == colour.rgb()) ++n;
        return n;
    };
    const QColor red(255, 0, 0);
    const QColor grey = h.button->palette().color(QPalette::Disabled, QPalette::ButtonText);
    // The counts below tell the two looks apart by exact colour, so they mean nothing if the
    // palette's grey were the ForeColor.
    ASSERT_NE(grey.rgb(), red.rgb());
    const int drawn = captionPixels(red), greyBefore = captionPixels(grey);
    ASSERT_GT(drawn, 0);
    h.button->setEnabled(false);
    EXPECT_EQ(captionPixels(red), 0);
    // The face may already hold pixels of this grey, so they are counted beforehand and the
    // caption's must come on top. Smoothed edge pixels match neither colour exactly and are left
    // out. No draw call is needed: setEnabled itself has to bring the new look.
    EXPECT_GE(captionPixels(grey), greyBefore + drawn);
    h.button->setEnabled(true);
    EXPECT_EQ(captionPixels(red), drawn);
}

TEST(CandyButtonInput, PressReleaseClickAndStates) {
    Host h(0, 60, 24);
    CandyButton* b = h.button;
    Spy click(b, &CandyButton::Click);
    Spy down(b, &CandyButton::MouseDown);
    Spy up(b, &CandyButton::MouseUp);
    press(b, QPoint(10, 10), Qt::RightButton);
    EXPECT_EQ(b->LastDrawState(), 1);
    ASSERT_EQ(down.count(), 1);
    // The signal's first argument is the number of the mouse button, 2 for the right one and 1 for
    // the left. The right button gets the pressed look and both mouse signals, but no Click.
    EXPECT_EQ(std::get<0>(down.calls[0]), 2);
    release(b, QPoint(10, 10), Qt::RightButton);
    EXPECT_EQ(click.count(), 0);
    EXPECT_EQ(b->LastDrawState(), 2);  // focused after the release

    press(b, QPoint(10, 10));
    release(b, QPoint(10, 10));
    EXPECT_EQ(click.count(), 1);
    // Counts the release of the right button as well as that of the left.
    EXPECT_EQ(up.count(), 2);
}

// Enter, Return and Space click the focused button like any push button of the desktop: pressed
// while the key is down, one click when it comes up, none for the key's auto-repeat.
TEST(CandyButtonInput, EnterReturnAndSpaceClickOnRelease) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        // A new button for each key, so focus, pressed state and counts start afresh.
        Host h(0, 60, 24);
        CandyButton* b = h.button;
        Spy click(b, &CandyButton::Click);
        Spy down(b, &CandyButton::MouseDown);
        QKeyEvent keyDown(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(b, &keyDown);
        EXPECT_EQ(b->LastDrawState(), 1);
        ASSERT_EQ(down.count(), 1);
        // A key press is reported as MouseDown with button 1, as if the left mouse button had gone
        // down.
        EXPECT_EQ(std::get<0>(down.calls[0]), 1);
        EXPECT_EQ(click.count(), 0);
        // The last argument marks the event as auto-repeat. It must not count as a second press.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(b, &repeat);
        EXPECT_EQ(down.count(), 1);
        QKeyEvent keyUp(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(b, &keyUp);
        EXPECT_EQ(click.count(), 1);
        // A release without its press (the press went to another control) clicks nothing.
        QApplication::sendEvent(b, &keyUp);
        EXPECT_EQ(click.count(), 1);
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(b, &other);
        EXPECT_EQ(down.count(), 1);
    }
}

// Tab reaches the buttons, the focused one shows it, and Esc clicks the window's Cancel button.
TEST(CandyButtonInput, TabFocusShowsAndEscClicksTheCancelButton) {
    QWidget window;
    window.resize(200, 60);
    auto* ok = new CandyButton(&window, "ok");
    auto* cancel = new CandyButton(&window, "cancel");
    ok->setGeometry(4, 4, 80, 26);
    cancel->setGeometry(90, 4, 80, 26);
    // Marks the button that Esc clicks, whichever button has the focus.
    cancel->setCancel(true);
    EXPECT_TRUE(cancel->Cancel());
    EXPECT_EQ(ok->focusPolicy(), Qt::StrongFocus);
    window.show();
    window.activateWindow();
    // A widget has the focus only in the active window, so without this wait the focus checks
    // below could fail for reasons outside the button.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ok->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Taken while the other button has the focus, so the later difference comes from the focus
    // moving here.
    const QImage unfocused = cancel->grab().toImage();
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_TRUE(cancel->hasFocus());
    EXPECT_NE(cancel->grab().toImage(), unfocused);

    Spy okClick(ok, &CandyButton::Click);
    Spy cancelClick(cancel, &CandyButton::Click);
    ok->setFocus();
    // The key goes to the focused button, but the click must come from the Cancel button alone.
    QTest::keyClick(ok, Qt::Key_Escape);
    EXPECT_EQ(cancelClick.count(), 1);
    EXPECT_EQ(okClick.count(), 0);
    cancel->setCancel(false);
    QTest::keyClick(ok, Qt::Key_Escape);
    EXPECT_EQ(cancelClick.count(), 1);
}

TEST(CandyButtonInput, HoverStartsInsideTheEdgeAndNotWhileDraggingWithTheLeftButton) {
    Host h(0, 60, 24);
    CandyButton* b = h.button;
    Spy enter(b, &CandyButton::MouseEnter);
    Spy leave(b, &CandyButton::MouseLeave);
    // Column 0 is the edge and does not count as inside, whereas 1,1 further down does.
    move(b, QPoint(0, 10), Qt::NoButton);
    EXPECT_FALSE(b->MouseOver());
    move(b, QPoint(20, 10), Qt::LeftButton);
    EXPECT_EQ(enter.count(), 0);
    // The left button blocks the hover when it is held alone; with Ctrl held too, the hover
    // starts. The next move stays inside and must not signal MouseEnter again.
    move(b, QPoint(21, 10), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(b->LastDrawState(), 3);
    move(b, QPoint(22, 10), Qt::NoButton);
    EXPECT_EQ(enter.count(), 1);

    QEvent leaveEvent(QEvent::Leave);
    QApplication::sendEvent(b, &leaveEvent);
    EXPECT_EQ(leave.count(), 1);
    EXPECT_FALSE(b->MouseOver());
    EXPECT_EQ(b->LastDrawState(), 0);

    move(b, QPoint(1, 1), Qt::NoButton);
    EXPECT_TRUE(b->MouseOver());
    // Dragging out with the left button alone shows the normal look.
    move(b, QPoint(-3, 5), Qt::LeftButton);
    EXPECT_FALSE(b->MouseOver());
    EXPECT_EQ(b->LastDrawState(), 0);
}

TEST(CandyButtonInput, CheckedShowsOnlyTheCheckedLook) {
    Host h(1, 60, 24);
    CandyButton* b = h.button;
    Spy changed(b, &CandyButton::PropertyChanged);
    b->setChecked(true);
    b->setChecked(true);
    // setStyle and setPictureAlignment behave differently: they signal nothing when the value
    // stays the same.
    EXPECT_EQ(changed.count(), 2);  // also when the value does not change
    press(b, QPoint(10, 10));
    EXPECT_EQ(b->LastDrawState(), 4);
    release(b, QPoint(10, 10));
    move(b, QPoint(12, 10), Qt::NoButton);
    EXPECT_EQ(b->LastDrawState(), 4);
    int state = 3;
    b->DrawButton(state);
    // DrawButton replaces the requested state in the caller's variable, so 3 comes back as 4 while
    // the button is checked.
    EXPECT_EQ(state, 4);
    QEvent leaveEvent(QEvent::Leave);
    QApplication::sendEvent(b, &leaveEvent);
    EXPECT_EQ(b->LastDrawState(), 4);
}

TEST(CandyButtonInput, LosingFocusWhileHoveredShowsTheNormalLook) {
    Host h(0, 60, 24);
    CandyButton* b = h.button;
    move(b, QPoint(5, 5), Qt::NoButton);
    ASSERT_TRUE(b->MouseOver());
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(b, &out);
    // Losing the focus drops the hover look even though the pointer has not left.
    EXPECT_EQ(b->LastDrawState(), 0);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(b, &in);
    EXPECT_EQ(b->LastDrawState(), 0);  // the pointer is over it: no focus look
}

TEST(CandyButtonProperties, SettingAnUnchangedStyleOrAlignmentDoesNothing) {
    Host h(2, 60, 24);
    // Attached after Host has set style 2, so the signal from that first change is not counted.
    Spy changed(h.button, &CandyButton::PropertyChanged);
    h.button->setStyle(2);
    h.button->setPictureAlignment(0);
    EXPECT_EQ(changed.count(), 0);
    h.button->setStyle(4);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(std::get<0>(changed.calls[0]), QString("Style"));
}

TEST(CandyButtonProperties, SavedPropertiesRoundTrip) {
    QWidget host;
    CandyButton a(&host, "CandyButton");
    PropertyBag bag;
    a.WriteProperties(bag);
    // A new button leaves Caption and Style out of the bag, but writes the six keys below even
    // when nobody has changed them. Code that reads a bag must therefore cope with absent keys.
    EXPECT_FALSE(bag.Contains("Caption"));
    for (const char* k :
         {"Checked", "ColorButtonHover", "ColorButtonUp", "ColorButtonDown", "ColorBright", "DisplayHand"})
        EXPECT_TRUE(bag.Contains(k)) << k;
    EXPECT_FALSE(bag.Contains("Style"));

    a.setCaption("Save");
    a.setStyle(3);
    a.setColorButtonUp(RGB(1, 2, 3));
    a.setDisplayHand(true);
    // A fresh bag, so that what is read back comes from this second write alone.
    PropertyBag bag2;
    a.WriteProperties(bag2);
    CandyButton b(&host, "Other");
    b.ReadProperties(bag2);
    EXPECT_EQ(b.Caption(), "Save");
    EXPECT_EQ(b.Style(), 3);
    EXPECT_EQ(b.ColorButtonUp(), RGB(1, 2, 3));
    // DisplayHand is checked through its effect: reading the property must also set the cursor.
    EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);
    // Never set on the first button, so this is the hover colour that a new button starts with.
    EXPECT_EQ(b.ColorButtonHover(), 0xFFC090);
}
