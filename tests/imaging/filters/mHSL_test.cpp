// The HSL model on its own hue scale (red 0 ... magenta -1, never wrapped).
#include "imaging/filters/mHSL.h"

#include <gtest/gtest.h>

namespace {

TEST(mHSL, RGBToHSLOnTheSectorScale) {
    struct Case {
        int r, g, b;
        float h, s, l;
    };
    // Each sector is one unit wide. For 10, 20, 30 blue is the largest, so the hue is 4 + (10 -
    // 20) / 20 = 3.5, the saturation 20 / 40 and the lightness 20 / 255. Magenta ties red with
    // blue, and the expected -1 means that red wins; the blue formula would give 5.
    const Case cases[] = {
        {255, 0, 0, 0, 1, 0.5f},
        {255, 255, 0, 1, 1, 0.5f},
        {0, 255, 0, 2, 1, 0.5f},
        {0, 255, 255, 3, 1, 0.5f},
        {0, 0, 255, 4, 1, 0.5f},
        {255, 0, 255, -1, 1, 0.5f},
        {10, 20, 30, 3.5f, 0.5f, 20.0f / 255},
        {128, 128, 128, 0, 0, 128.0f / 255},
    };
    for (const auto& c : cases) {
        float h, s, l;
        mHSL::RGBToHSL(static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b), h, s,
                       l);
        EXPECT_NEAR(h, c.h, 1e-5) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(s, c.s, 1e-5) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(l, c.l, 1e-6) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(mHSL, HSLToRGBRoundsHalfToEven) {
    struct Case {
        float h, s, l;
        int r, g, b;
    };
    // Lightness 0 and 1 give black and white whatever the hue and saturation, and saturation 0
    // gives grey whatever the hue.
    const Case cases[] = {
        {0.5f, 0.25f, 0.5f, 159, 128, 96},  // 159.375, 127.5, 95.625
        {3.7f, 0.0f, 0.5f, 128, 128, 128},  {2.0f, 1.0f, 0.0f, 0, 0, 0},
        {-0.6f, 0.8f, 1.0f, 255, 255, 255}, {4.5f, 1.0f, 0.5f, 128, 0, 255},
    };
    for (const auto& c : cases) {
        uint8_t r, g, b;
        mHSL::HSLToRGB(c.h, c.s, c.l, r, g, b);
        EXPECT_EQ(r, c.r) << c.h;
        EXPECT_EQ(g, c.g) << c.h;
        EXPECT_EQ(b, c.b) << c.h;
    }
}

TEST(mHSL, RoundTripAndSafeOutsideTheRanges) {
    float h, s, l;
    // The values in between are hue 50 / 150, saturation 150 / 250 and lightness 125 / 255; none
    // of the three is exact in a float, so the way back depends on the final rounding.
    mHSL::RGBToHSL(200, 100, 50, h, s, l);
    uint8_t r, g, b;
    mHSL::HSLToRGB(h, s, l, r, g, b);
    EXPECT_EQ(r, 200);
    EXPECT_EQ(g, 100);
    EXPECT_EQ(b, 50);
    mHSL::HSLToRGB(40.0f, 3.0f, 2.0f, r, g, b);  // far outside: every channel is limited to a byte
    mHSL::HSLToRGB(-40.0f, -3.0f, -2.0f, r, g, b);
    EXPECT_EQ(mHSL::Max3(1.0f, 3.0f, 2.0f), 3.0f);
    EXPECT_EQ(mHSL::Min3(1.0f, 3.0f, 0.5f), 0.5f);
}

}  // namespace
