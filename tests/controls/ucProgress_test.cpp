/*
 * Checks how the progress bar turns value, maximum and inner width into a bar width, and how it
 * paints, frames and saves itself. The width is worked out when the value or the border style is
 * set, not when the maximum changes, so the order of the setter calls matters in these tests.
 */
#include "controls/ucProgress.h"

#include <gtest/gtest.h>

#include "controls/VbColor.h"

namespace {
struct WidthCase {
    int width, max, value;
    long long expected;
};
}  // namespace

class ProgressWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(ProgressWidth, BarIsWidthTimesValueOverMax) {
    const WidthCase c = GetParam();
    ucProgress bar;
    // Without a border the whole widget width counts.
    bar.setBorderStyle(0);
    bar.resize(c.width, 10);
    bar.setMax(c.max);
    bar.setValue(c.value);
    EXPECT_EQ(bar.BarWidth(), c.expected);
}

// Fractions are cut off: 200 * 1 / 3 gives 66. Values above the maximum or below zero aren't
// clamped, so 250 of 100 gives 250, and a maximum of 0 or -7 counts as 1.
INSTANTIATE_TEST_SUITE_P(Table, ProgressWidth,
                         ::testing::Values(WidthCase{300, 100, 50, 150}, WidthCase{200, 3, 1, 66},
                                           WidthCase{200, 3, 2, 133}, WidthCase{100, 100, 250, 250},
                                           WidthCase{100, 100, -10, -10}, WidthCase{100, 0, 1, 100},
                                           WidthCase{100, -7, 1, 100}, WidthCase{0, 100, 50, 0}));

TEST(ucProgress, MaxStaysAtOneOrMore) {
    ucProgress bar;
    EXPECT_EQ(bar.Max(), 100);
    bar.setMax(0);
    EXPECT_EQ(bar.Max(), 1);
    PropertyBag bag;
    // Loading saved properties is a second way in for a maximum of 0, and it has to be raised to 1
    // as well.
    bag.WriteProperty("Max", 0);
    bar.ReadProperties(bag);
    EXPECT_EQ(bar.Max(), 1);
    bar.resize(50, 10);
    bar.setValue(1);  // would divide by a stored 0
    EXPECT_GT(bar.BarWidth(), 0);
}

TEST(ucProgress, SettingMaxDoesNotMoveTheBar) {
    ucProgress bar;
    bar.setBorderStyle(0);
    bar.resize(100, 10);
    bar.setValue(50);
    bar.setMax(200);
    // Still 100 * 50 / 100; the new maximum takes effect at the next setValue, giving 100 * 50 /
    // 200 = 25.
    EXPECT_EQ(bar.BarWidth(), 50);
    bar.setValue(50);
    EXPECT_EQ(bar.BarWidth(), 25);
}

TEST(ucProgress, PaintsBarAndRestAndSkipsUnchangedWidths) {
    QWidget host;
    auto* bar = new ucProgress(&host);
    bar->setBorderStyle(0);
    bar->setGeometry(0, 0, 100, 10);
    bar->setForeColor(vbcolor::RGB(255, 0, 0));
    bar->setBackColor(vbcolor::RGB(0, 0, 255));
    host.show();
    bar->setValue(30);
    const int painted = bar->PaintCount();
    bar->setValue(30);
    EXPECT_EQ(bar->PaintCount(), painted);
    const QImage img = bar->grab().toImage();
    // A 30-pixel bar covers columns 0 to 29, so column 30 is the first in the back colour. Setting
    // the alpha bits makes the values comparable with qRgb.
    EXPECT_EQ(img.pixel(29, 5) | 0xFF000000u, qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(30, 5) | 0xFF000000u, qRgb(0, 0, 255));

    bar->setValue(500);
    EXPECT_EQ(bar->grab().toImage().pixel(99, 5) | 0xFF000000u, qRgb(255, 0, 0));
    bar->setValue(-5);
    EXPECT_EQ(bar->grab().toImage().pixel(0, 5) | 0xFF000000u, qRgb(0, 0, 255));
}

TEST(ucProgress, BorderStylesAndTheirInnerWidth) {
    ucProgress bar;
    bar.resize(104, 10);
    bar.setValue(100);
    EXPECT_EQ(bar.BarWidth(), 100);  // the sunken border takes two pixels a side
    bar.setBorderStyle(1);
    // Style 1 takes one pixel a side: 104 - 2 = 102.
    EXPECT_EQ(bar.BarWidth(), 102);
    bar.setBorderStyle(3);  // not a style: the frame stays, the bar is recalculated
    EXPECT_EQ(bar.BarWidth(), 102);
    EXPECT_EQ(bar.BorderStyle(), 3);
}

TEST(ucProgress, SavedPropertiesLeaveDefaultsOut) {
    ucProgress bar;
    PropertyBag bag;
    bar.WriteProperties(bag);
    // Values still at their defaults aren't written, so a new bar leaves the bag empty.
    EXPECT_TRUE(bag.Values().isEmpty());
    bar.setMax(7);
    bar.setForeColor(vbcolor::RGB(1, 2, 3));
    bar.WriteProperties(bag);
    ucProgress other;
    other.ReadProperties(bag);
    EXPECT_EQ(other.Max(), 7);
    EXPECT_EQ(other.ForeColor(), vbcolor::RGB(1, 2, 3));
    // The back colour was never changed or saved, so reading the bag leaves the default in place.
    EXPECT_EQ(other.BackColor(), static_cast<long>(0x8000000Fu));
}
