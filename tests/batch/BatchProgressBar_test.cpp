// The segmented bars: percentage and blocks, their pixels, and the calls that leave a bar alone.
#include "batch/BatchProgressBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

TEST(BatchProgressBar, PercentAndBlocks) {
    struct Case {
        int lastX, segW, minimum, maximum, value, percent, filled;
    };
    const Case cases[] = {
        {120, 5, 1, 100, 47, 46, 9},                                  // the quotient first: 100 / 99 x 46
        {120, 5, 1, 100, 100, 100, 20}, {120, 5, 1, 98, 98, 99, 20},  // 100 / 97 x 97 falls just below 100
        {120, 5, 1, 100, 1, 0, 0},      {120, 5, 3, 3, 3, 0, 0},      // an empty range
        {4, 5, 1, 100, 100, 100, 0},                                  // no block fits
        {120, 5, 1, 100, 5, 4, 1},                                    // 0.8 blocks round to 1
    };
    for (const Case& c : cases) {
        int percent = -1, filled = -1;
        BatchProgressBar::Blocks(c.lastX, c.segW, c.minimum, c.maximum, c.value, percent, filled);
        EXPECT_EQ(percent, c.percent) << c.value << " of " << c.minimum << ".." << c.maximum;
        EXPECT_EQ(filled, c.filled) << c.value << " of " << c.minimum << ".." << c.maximum;
    }
}

TEST(BatchProgressBar, DrawsBlocksAndLeavesTheBarAloneOutOfRange) {
    BatchProgressBar bar(121, 13, 5, 13);
    bar.SetProgressBarValue(1, 100, 47, false);
    const QImage shown = bar.image();
    const QRgb green = qRgb(0, 255, 0), black = qRgb(0, 0, 0);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(shown.pixel(2 + 6 * k, 6), green) << k;
        EXPECT_EQ(shown.pixel(6 + 6 * k, 6), green) << k;
        EXPECT_EQ(shown.pixel(7 + 6 * k, 6), black) << k;  // the gap between blocks
    }
    EXPECT_EQ(shown.pixel(56, 6), black);
    EXPECT_EQ(shown.pixel(1, 6), black);

    for (const auto& [minimum, maximum, value] : {std::tuple{1, 100, 101}, {1, 100, 0}, {-1, 100, 5}}) {
        bar.SetProgressBarValue(minimum, maximum, value, true);
        EXPECT_EQ(bar.image(), shown) << value;
    }
    // At the minimum the blocks stay and only the text 0% is written.
    bar.SetProgressBarValue(1, 100, 1, true);
    EXPECT_EQ(bar.percent(), 0);
    EXPECT_EQ(bar.image().pixel(50, 12), green);
    EXPECT_NE(bar.image(), shown);
}

// The percentage on every bar height the windows use: the light text lies whole inside the
// bar with a row left above and below for its outline, centred in height, and each character
// stands apart (columns without light text between them), so that "96%" does not run together.
TEST(BatchProgressBar, ThePercentageFitsTheBarAndItsCharactersStandApart) {
    const auto light = [](QRgb c) { return qRed(c) < 100 && qGreen(c) > 180 && qBlue(c) > 180; };
    for (const int height : {9, 13, 17}) {
        for (const auto& [value, text] : {std::pair{96, "96%"}, {100, "100%"}, {48, "48%"}, {8, "8%"}}) {
            SCOPED_TRACE(std::to_string(height) + " " + text);
            BatchProgressBar bar(121, height, 5, 13);
            bar.SetProgressBarValue(0, 100, value, true);
            const QImage& shown = bar.image();
            int top = height, bottom = -1, right = -1, runs = 0;
            bool inRun = false;
            for (int x = 0; x < shown.width(); ++x) {
                bool any = false;
                for (int y = 0; y < height; ++y)
                    if (light(shown.pixel(x, y))) {
                        any = true;
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                        right = x;
                    }
                runs += any && !inRun;
                inRun = any;
            }
            ASSERT_GE(bottom, 0) << "no text";
            EXPECT_GE(top, 1);
            EXPECT_LE(bottom, height - 2);
            EXPECT_LE(std::abs(top - (height - 1 - bottom)), 1) << "rows " << top << ".." << bottom;
            EXPECT_GE(bottom - top + 1, height / 2) << "the text is readable, not shrunk to a line";
            EXPECT_LT(right, shown.width() - 2);
            EXPECT_EQ(runs, static_cast<int>(std::string(text).size()));
        }
    }
}
