// The Text tool's box, Format > Font and the status bar's help on a real surface.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "EditorTestUtil.h"
#include "platform/qt/QuestionService.h"

using namespace editortest;

namespace {

// Each test gets its own surface showing a white 200x120 picture with an empty undo history. Keys
// go to the text box as raw events, and results are read back from the picture, the undo position
// and the status panels.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface.resize(700, 600);
        surface.show();
        surface.setPicture(Blank(200, 120));
        surface.ClearImageBuffers();
    }
    // QuestionService is one shared instance, so scripted mode and unused answers would leak into
    // later tests. Resetting here also covers a test that an ASSERT ended early.
    void TearDown() override {
        QuestionService::instance().setScripted(false);
        QuestionService::instance().clear();
    }
    // sendEvent delivers both events straight to the box before it returns, so the caller can
    // check at once and need not give the box focus.
    void key(Qt::Key k, const QString& text = QString()) {
        QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(surface.txtText, &down);
        QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(surface.txtText, &up);
    }
    void type(const QString& text) {
        // Qt's key codes for Latin letters equal their upper-case character codes, so 'e' is sent
        // as Key_E (0x45) while the text argument keeps the lower case that gets inserted. Other
        // characters may not map this way.
        for (QChar c : text) key(static_cast<Qt::Key>(c.toUpper().unicode()), QString(c));
    }
    // The painted pixels' bounds.
    QRect Painted() const {
        // The union with a null rectangle is the other rectangle, so r stays null, and isEmpty()
        // true, on an all-white picture. Pixels at (10,20) and (12,25) would give left 10, top 20,
        // right 12, bottom 25.
        QRect r;
        const QImage& img = surface.Picture();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!IsColor(img, x, y, Qt::white)) r |= QRect(x, y, 1, 1);
        return r;
    }
    // This is a slot index in a ring: it equals the number of steps only after ClearImageBuffers
    // and before the index wraps round.
    int Steps() const { return surface.Ring().mUndoCurrent; }

    EditingSurface surface;
    Driver d{surface};
};

TEST_F(TextTest, TheBoxGrowsOneLetterAheadAndEnterDrawsInTheForeColourOfThatMoment) {
    d.tool(EditingSurface::Text);
    d.click({10, 20});
    ASSERT_FALSE(surface.txtText->isHidden());
    EXPECT_EQ(surface.txtText->pos(), QPoint(10, 20));
    type("Hello");
    EXPECT_EQ(surface.txtText->text(), "Hello");
    QLabel ruler;
    ruler.setFont(surface.picPaint->font());
    // The extra O is the room for one more letter: the box must match a label holding the five
    // typed letters plus a capital O in the same font.
    ruler.setText("HelloO");
    ruler.adjustSize();
    EXPECT_EQ(surface.txtText->size(), ruler.size());
    EXPECT_EQ(surface.staPanels[0]->text(), "Press ENTER or double-click to finish inserting the text");

    surface.lblColor_MouseDown(5, 1);  // red, from the palette: the box stays open
    EXPECT_FALSE(surface.txtText->isHidden());
    key(Qt::Key_Return);
    EXPECT_TRUE(surface.txtText->isHidden());
    EXPECT_EQ(Steps(), 1);
    const QRect drawn = Painted();
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_GE(drawn.left(), 10);
    EXPECT_GE(drawn.top(), 20);
    EXPECT_LE(drawn.top(), 20 + surface.txtText->height() / 2) << "the text hangs from the box's top";
    bool red = false;
    for (int y = drawn.top(); y <= drawn.bottom(); ++y)
        for (int x = drawn.left(); x <= drawn.right(); ++x) red |= IsColor(surface.Picture(), x, y, Qt::red);
    EXPECT_TRUE(red);
}

TEST_F(TextTest, EscDropsTheTextAndAToolPressCommitsIt) {
    d.tool(EditingSurface::Text);
    d.click({10, 20});
    type("Gone");
    key(Qt::Key_Escape);
    EXPECT_TRUE(surface.txtText->isHidden());
    EXPECT_TRUE(Painted().isEmpty());
    EXPECT_EQ(Steps(), 0);

    // Escape recorded nothing, so the count is still 0 here and the 1 below belongs to "Kept"
    // alone.
    d.click({30, 40});
    type("Kept");
    d.tool(EditingSurface::Pencil);
    EXPECT_TRUE(surface.txtText->isHidden());
    EXPECT_FALSE(Painted().isEmpty());
    EXPECT_EQ(Steps(), 1);

    // An empty box still takes its step.
    d.tool(EditingSurface::Text);
    d.click({60, 60});
    key(Qt::Key_Return);
    EXPECT_EQ(Steps(), 2);
}

TEST_F(TextTest, FontCommandTakesFontAndColourAndCancelAppliesNothing) {
    auto& q = QuestionService::instance();
    q.setScripted(true);
    const QFont before = surface.picPaint->font();
    EXPECT_EQ(before.pointSizeF(), 9.75);
    surface.mnuFont->trigger();  // nothing queued: the font dialog is cancelled
    EXPECT_EQ(surface.picPaint->font(), before);
    EXPECT_EQ(surface.ForeColor(), QColor(Qt::black));

    QFont big = before;
    big.setPointSize(20);
    // Queued answers are used in order: font dialog first, then colour dialog. The static_casts
    // rely on that order, as a swapped queue would cast to the wrong class.
    q.queueDialog([big](QDialog& dlg) {
        static_cast<QFontDialog&>(dlg).setCurrentFont(big);
        return int(QDialog::Accepted);
    });
    q.queueDialog([](QDialog& dlg) {
        static_cast<QColorDialog&>(dlg).setCurrentColor(QColor(0, 128, 0));
        return int(QDialog::Accepted);
    });
    surface.mnuFont->trigger();
    EXPECT_EQ(surface.picPaint->font().pointSize(), 20);
    EXPECT_EQ(surface.txtText->font().pointSize(), 20);
    EXPECT_EQ(surface.lblTextSize->font().pointSize(), 20);
    EXPECT_EQ(surface.ForeColor(), QColor(0, 128, 0));
    // Three, not four: the cancelled font dialog is entry 0 and no colour dialog followed it.
    ASSERT_EQ(q.history().size(), 3u);
    EXPECT_EQ(q.history()[1].kind, "cdlFonts");
    EXPECT_EQ(q.history()[2].kind, "cdlColor");
}

TEST_F(TextTest, StatusPanelsShowHelpPositionAndDragSize) {
    d.tool(EditingSurface::Rectangle);
    d.press({10, 10});
    d.move({4, 30});
    // The size is the pointer minus the press point with its sign kept: 4 - 10 = -6 and 30 - 10 =
    // 20.
    EXPECT_EQ(surface.staPanels[2]->text(), "-6x20");
    EXPECT_EQ(surface.staPanels[0]->text(), "Press and hold down SHIFT to draw a square");
    d.release({4, 30});
    EXPECT_EQ(surface.staPanels[1]->text(), "0,0");
    EXPECT_EQ(surface.staPanels[2]->text(), "");

    surface.ShowToolHelp(0, 12.5f, 30, 0, false);
    EXPECT_EQ(surface.staPanels[1]->text(), "12.5,30");

    struct Case {
        int tool;
        const char* text;
    } tools[] = {
        {EditingSurface::SelectArea, "Selects a rectangular part of the picture to move or delete"},
        {EditingSurface::Eraser, "Erases a partion of the picture using the selected eraser width"},
        {EditingSurface::Ellipse, "Draws an ellips with the selected outline width and fill style"},
        {EditingSurface::Text, "Insert text into the picture"},
        {EditingSurface::Curve, "Draws a bezier curve with the selected curve width"},
        {EditingSurface::Zoom, "Zoom in or zoom out the image 1.25x (press and hold down CTRL to zoom out)"},
        {EditingSurface::Hand, "Pan to see other part of the picture"},
    };
    for (const Case& c : tools) {
        d.tool(c.tool);
        EXPECT_EQ(surface.staPanels[0]->text(), c.text) << c.tool;
    }
    d.tool(EditingSurface::Curve);
    d.click({50, 50});
    // The click left a curve open, so kind 0 now answers with the finishing prompt instead of the
    // Curve text in the table above.
    surface.ShowToolHelp(0, 0, 0, 0, false);
    EXPECT_EQ(surface.staPanels[0]->text(), "Press ENTER or double-click to finish drawing the curve");

    struct KindCase {
        int kind;
        const char* text;
    } kinds[] = {
        {1, "Click to set the foreground color; Right-click to set the background color"},
        {2, "Double-click to set the foreground color with custom color"},
        {3, "Double-click to set the background color with custom color"},
        {4, "Filtering... (37% complete)"},
        {5, "Retrieving color information... (37% complete)"},
        {7, ""},
    };
    for (const KindCase& k : kinds) {
        // Filling the position panel with "3,4" first makes the empty check below prove that the
        // second call clears it.
        surface.ShowToolHelp(0, 3, 4, 0, false);
        surface.ShowToolHelp(k.kind, 0, 0, 37, false);
        EXPECT_EQ(surface.staPanels[0]->text(), k.text) << k.kind;
        EXPECT_EQ(surface.staPanels[1]->text(), "") << k.kind;
    }
    // Opening the File or Edit menu clears all three panels.
    surface.ShowToolHelp(0, 3, 4, 0, false);
    emit surface.mnuEdit->aboutToShow();
    for (QLabel* panel : surface.staPanels) EXPECT_EQ(panel->text(), "");
}

}  // namespace
