/*
 * Exercises cFrame, a selection rectangle that can be clipped to bounds, scaled, hit-tested and
 * drawn as a dashed border. The rectangle is kept unscaled; scaling and the drawing offset apply
 * only to what is read out or painted. Right and bottom are exclusive throughout, which decides
 * both the hit tests and the pixels expected of the border.
 */
#include "controls/cFrame.h"

#include <gtest/gtest.h>

#include <QImage>

TEST(cFrame, SetFrameRectPutsCornersInOrder) {
    cFrame f;
    // Each axis is sorted on its own: 50 and 10 become left 10 and right 50, 40 and 20 become top
    // 20 and bottom 40.
    f.SetFrameRect(50, 40, 10, 20, false);
    EXPECT_EQ(f.FrameRect(), (RectL{10, 20, 50, 40}));
}

TEST(cFrame, ClippingToBounds) {
    cFrame f;
    f.Init(0, 0, 100, 80);
    f.SetFrameRect(-10, -10, 30, 30, true);
    EXPECT_EQ(f.FrameRect(), (RectL{0, 0, 30, 30}));
    // This lies wholly to the right of the bounds, which end at 100. With false it is stored
    // unclipped, and only Crop then empties it.
    f.SetFrameRect(120, 10, 150, 40, false);
    f.Crop();
    EXPECT_TRUE(f.IsFrameEmpty());
}

TEST(cFrame, ScalingRoundsHalvesToEven) {
    cFrame f;
    f.SetFrameRect(1, 1, 3, 3, false);
    f.setScaleFactor(2.5f);
    // 1 * 2.5 = 2.5 goes to 2 and 3 * 2.5 = 7.5 goes to 8, the even neighbour each time.
    EXPECT_EQ(f.ScaledRect(), (RectL{2, 2, 8, 8}));
    // Zero and negative factors are raised to the smallest one allowed, 0.001.
    f.setScaleFactor(0);
    EXPECT_FLOAT_EQ(f.ScaleFactor(), 0.001f);
    f.setScaleFactor(-4);
    EXPECT_FLOAT_EQ(f.ScaleFactor(), 0.001f);
}

TEST(cFrame, PointInFrameExcludesRightAndBottom) {
    cFrame f;
    f.SetFrameRect(10, 20, 50, 40, false);
    EXPECT_TRUE(f.IsPointInFrame(10, 20));
    EXPECT_FALSE(f.IsPointInFrame(50, 30));
    EXPECT_FALSE(f.IsPointInFrame(30, 40));
    EXPECT_TRUE(f.IsPointInFrame(49, 39));
}

TEST(cFrame, GetFrameRectOfEmptyFrameLeavesValues) {
    cFrame f;
    long l = 1, t = 2, r = 3, b = 4;
    f.GetFrameRect(l, t, r, b, false);
    EXPECT_EQ(l + t + r + b, 10);
    f.SetFrameRect(2, 2, 4, 4, false);
    f.setScaleFactor(2);
    f.GetFrameRect(l, t, r, b, true);
    EXPECT_EQ((RectL{l, t, r, b}), (RectL{4, 4, 8, 8}));
}

TEST(cFrame, BrushesAreThePatternRotated) {
    cFrame f;
    const uint8_t rows[8] = {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99};
    for (int k = 0; k < 8; ++k)
        for (int m = 0; m < 8; ++m) EXPECT_EQ(f.BrushRow(k, m), rows[(m + k) % 8]);
    // Eight turns go once round the brushes and end at the first again.
    for (int i = 0; i < 8; ++i) f.RotateBrush();
    EXPECT_EQ(f.BrushIndex(), 0);
}

TEST(cFrame, PaintDrawsDashedBorderAndNothingWhenEmpty) {
    QImage img(40, 40, QImage::Format_RGB32);
    // The fill is neither black nor white, so any pixel the border touches can be told from the
    // background.
    img.fill(qRgb(10, 200, 30));
    cFrame f;
    f.PaintToDC(img, 0, 0);
    EXPECT_EQ(img.pixel(5, 5), qRgb(10, 200, 30));

    f.SetFrameRect(8, 10, 20, 30, false);
    f.PaintToDC(img, -2, 0);  // drawn from x 6 to 17, y 10 to 29
    // Row 10 uses pattern row 2 (&H33): columns 6 and 7 are 1 bits (white), column 8 a 0 bit.
    EXPECT_EQ(img.pixel(6, 10), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(8, 10), qRgb(0, 0, 0));
    // The right edge is the column before the exclusive right.
    const QRgb right = img.pixel(17, 20);
    EXPECT_TRUE(right == qRgb(0, 0, 0) || right == qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(18, 20), qRgb(10, 200, 30));
    EXPECT_EQ(img.pixel(10, 20), qRgb(10, 200, 30));  // inside stays
    // The bottom edge is row 29, the left edge column 6.
    EXPECT_NE(img.pixel(10, 29), qRgb(10, 200, 30));
    EXPECT_NE(img.pixel(6, 25), qRgb(10, 200, 30));
    EXPECT_EQ(img.pixel(10, 30), qRgb(10, 200, 30));
    // The frame itself is not moved by drawing it offset.
    EXPECT_EQ(f.ScaledRect(), (RectL{8, 10, 20, 30}));
}
