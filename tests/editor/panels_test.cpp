/*
 * Checks how the editing surface's option panels, palette, colour dialogs and style menus turn
 * input into state. Panel tests call a mouse handler directly in twips or send a press in pixels,
 * at 15 twips to the pixel, and then read the surface's fields. The last test follows the chosen
 * style and pen size through to the drawn pixels. The fixture gives each test a fresh surface, but
 * the question service is a shared instance, so its scripted mode is switched off after use.
 */
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QMenu>

#include "EditorTestUtil.h"
#include "platform/qt/QuestionService.h"

using namespace editortest;

namespace {

class PanelsTest : public ::testing::Test {
protected:
    // The surface has to be shown: Qt's isVisible() is false for a child of a hidden parent,
    // whatever the tool asks for.
    void SetUp() override {
        surface.resize(700, 600);
        surface.show();
    }
    EditingSurface surface;
};

TEST_F(PanelsTest, DotSizeCellsIncludeTheirUpperAndLeftEdges) {
    struct Case {
        int button, x, y, size;
    };
    // Cells are 250 twips square from (75, 150), two to a row, so size = row * 2 + column: (330,
    // 660) is row 2, column 1, size 5. Order matters: the misses and the right button expect the 7
    // that the hit at (574, 1149) left behind.
    const Case cases[] = {
        {1, 75, 150, 0}, {1, 325, 150, 1}, {1, 324, 399, 0}, {1, 75, 400, 2}, {1, 574, 1149, 7},
        {1, 74, 150, 7}, {1, 75, 1150, 7}, {1, 575, 500, 7}, {2, 75, 150, 7}, {1, 330, 660, 5},
    };
    for (const auto& c : cases) {
        surface.fraOptDot_MouseDown(c.button, c.x, c.y);
        EXPECT_EQ(surface.mDotSize, c.size) << c.button << " at " << c.x << "," << c.y;
    }
    // A real click: pixel (30, 20) is (450, 300) twips, the right cell of the first row.
    controlstest::press(surface.fraOptDot, {30, 20});
    EXPECT_EQ(surface.mDotSize, 1);
}

TEST_F(PanelsTest, FillPanelBandsAndGaps) {
    // Bands start at 125, 450 and 775 and are 300 twips high. A Y in a gap expects the option of
    // the hit before it, as 430 does after 424, so the order must stay.
    const std::pair<int, int> cases[] = {{125, 0}, {424, 0}, {430, 0},  {450, 1},  {749, 1},
                                         {760, 1}, {775, 2}, {1074, 2}, {1075, 2}, {100, 2}};
    for (const auto& [y, option] : cases) {
        surface.fraOptFill_MouseDown(1, 300, y);
        EXPECT_EQ(surface.mFillOption, option) << "Y " << y;
    }
    surface.fraOptFill_MouseDown(2, 300, 200);
    EXPECT_EQ(surface.mFillOption, 2);
}

TEST_F(PanelsTest, ToolsShowTheirPanels) {
    Driver d(surface);
    const struct {
        int tool;
        bool dot, fill, brush;
    } cases[] = {{EditingSurface::Pencil, true, false, false},
                 {EditingSurface::Rectangle, true, true, false},
                 {EditingSurface::Brush, true, false, true},
                 {EditingSurface::Hand, false, false, false}};
    for (const auto& c : cases) {
        d.tool(c.tool);
        EXPECT_EQ(surface.mActiveTool, c.tool);
        EXPECT_EQ(surface.fraOptDot->isVisible(), c.dot) << c.tool;
        EXPECT_EQ(surface.fraOptFill->isVisible(), c.fill) << c.tool;
        EXPECT_EQ(surface.fraBrush->isVisible(), c.brush) << c.tool;
    }
    EXPECT_EQ(surface.optTools[EditingSurface::Arrow]->toolTip(), "Arrow");
    // The brush picker: a press on the lower right stamp.
    controlstest::press(surface.fraBrush, {405 / 15 + 2, (210 + 4 * 270) / 15 + 2});
    EXPECT_EQ(surface.mBrushShape, 9);
}

TEST_F(PanelsTest, PaletteButtonsChooseForeAndFill) {
    controlstest::press(surface.lblColor[5], {3, 3});
    EXPECT_EQ(surface.ForeColor(), QColor(255, 0, 0));
    EXPECT_EQ(surface.FillColor(), QColor(Qt::white));
    controlstest::press(surface.lblColor[13], {3, 3}, Qt::RightButton);
    EXPECT_EQ(surface.FillColor(), QColor(0, 0, 255));
    EXPECT_EQ(surface.ForeColor(), QColor(255, 0, 0));
    controlstest::press(surface.lblColor[9], {3, 3}, Qt::MiddleButton);
    EXPECT_EQ(surface.ForeColor(), QColor(255, 0, 0));
    EXPECT_EQ(surface.FillColor(), QColor(0, 0, 255));
}

TEST_F(PanelsTest, CancelledColourDialogKeepsTheColour) {
    auto& q = QuestionService::instance();
    q.setScripted(true);
    q.queueDialog([](QDialog& dlg) {
        // The dialog holds green when it is rejected, so code that ignored the result would change
        // the colour.
        static_cast<QColorDialog&>(dlg).setCurrentColor(Qt::green);
        return int(QDialog::Rejected);
    });
    surface.lblForeColor_DblClick();
    EXPECT_EQ(surface.ForeColor(), QColor(Qt::black));
    q.queueDialog([](QDialog& dlg) {
        static_cast<QColorDialog&>(dlg).setCurrentColor(QColor(10, 20, 30));
        return int(QDialog::Accepted);
    });
    surface.mnuFillColor->trigger();
    EXPECT_EQ(surface.FillColor(), QColor(10, 20, 30));
    ASSERT_EQ(q.history().size(), 2u);
    EXPECT_EQ(q.history()[1].kind, "cdlColor");
    q.setScripted(false);
    q.clear();
}

TEST_F(PanelsTest, StyleItemsKeepOneCheckAndHideTransparent) {
    surface.mnuBS[3]->trigger();
    // A second trigger would uncheck a plain checkable action; the chosen style must stay checked.
    surface.mnuBS[3]->trigger();
    EXPECT_EQ(surface.mBorderStyle, 3);
    int checked = 0;
    for (QAction* a : surface.mnuBS) checked += a->isChecked();
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(surface.mnuBS[3]->isChecked());
    surface.mnuFS[6]->trigger();
    EXPECT_EQ(surface.mFillStyle, 6);
    EXPECT_FALSE(surface.mnuFS[1]->isVisible());
}

TEST_F(PanelsTest, WidePensDrawSolidWhateverTheLineStyle) {
    surface.setPicture(Blank(100, 40));
    surface.mnuBS_Click(1);  // Dash
    Driver d(surface);
    d.tool(EditingSurface::Line);
    d.drag({5, 10}, {95, 10});
    int gaps = 0;
    // White pixels along the line's 91 columns count as gaps.
    for (int x = 5; x <= 95; ++x) gaps += IsColor(surface.Picture(), x, 10, Qt::white);
    EXPECT_GT(gaps, 10);
    surface.fraOptDot_MouseDown(1, 75, 400);  // pen 3
    // Dash is still set here, so only the pen size differs from the first line.
    d.drag({5, 30}, {95, 30});
    gaps = 0;
    for (int x = 5; x <= 95; ++x) gaps += IsColor(surface.Picture(), x, 30, Qt::white);
    EXPECT_EQ(gaps, 0);
}

}  // namespace
