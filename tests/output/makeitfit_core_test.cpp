// The Make It Fit reduction without windows: the quality ladder, the size steps and their
// switch, the fit into the maximum box, and the numbers the windows read from their fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "output/MakeItFitCore.h"
#include "platform/PictureCodec.h"

namespace makeitfittest {

// A photo-like picture: smooth gradients, a few soft shapes and grain, so its JPEG size
// responds to quality and size the way a photograph's does.
Picture PhotoLike(int w, int h, uint32_t seed) {
    Picture p;
    p.width = w;
    p.height = h;
    p.bitsPerPixel = 24;
    p.bits.assign(static_cast<size_t>(w) * h * 4, 0);
    // The waves come from tables per row and column, the grain from a small xorshift generator
    // (a sum of two uniform values, roughly bell-shaped), so a few megapixels are made quickly.
    std::vector<double> sinX(w), cosX(w), sinY(h), cosY(h), cos11Y(h);
    for (int x = 0; x < w; ++x) {
        sinX[x] = std::sin(17.0 * x / w);
        cosX[x] = std::cos(17.0 * x / w);
    }
    for (int y = 0; y < h; ++y) {
        sinY[y] = std::sin(5.0 * y / h);
        cosY[y] = std::cos(5.0 * y / h);
        cos11Y[y] = std::cos(11.0 * y / h);
    }
    uint32_t state = seed * 2654435761u + 1;
    auto grain = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<int>(state & 15) + static_cast<int>((state >> 8) & 15) - 15;
    };
    for (int y = 0; y < h; ++y) {
        const double fy = double(y) / h;
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w;
            const double wave = 40 * (sinX[x] * cosY[y] + cosX[x] * sinY[y]) * cos11Y[y];
            const double dx = fx - 0.6, dy = fy - 0.4;
            const double disc = dx * dx + dy * dy < 0.04 ? 60 : 0;
            const double base[3] = {70 + 120 * fy + wave, 90 + 100 * fx - disc, 150 - 80 * fx * fy + disc};
            uint8_t* px = p.bits.data() + (static_cast<size_t>(y) * w + x) * 4;
            for (int c = 0; c < 3; ++c)
                px[c] = static_cast<uint8_t>(std::clamp(base[c] + grain(), 0.0, 255.0));
            px[3] = 0;
        }
    }
    return p;
}

}  // namespace makeitfittest

namespace {

using makeitfit::Outcome;
using makeitfit::Priority;

makeitfit::Request RequestFor(const Picture& p, double minW, double minH, double level, long long limit,
                              Priority first) {
    makeitfit::Request r;
    r.source = PixelView{p.width, p.height, p.bits.data()};
    r.width = p.width;
    r.height = p.height;
    r.minWidth = minW;
    r.minHeight = minH;
    r.qualityLevel = level;
    r.limitKilobytes = limit;
    r.first = first;
    return r;
}

std::vector<int> Qualities(const makeitfit::Result& r) {
    std::vector<int> q;
    for (const auto& t : r.trials) q.push_back(t.quality);
    return q;
}

TEST(MakeItFitCore, LadderStartsAt98AndNeverGoesBelow1) {
    const Picture p = makeitfittest::PhotoLike(48, 32, 3);
    makeitfit::Reducer reducer;
    int quality = 99;
    // No level (an unknown name gives 0), an impossible limit and no room for size steps.
    const auto r = reducer.Run(RequestFor(p, 48, 32, 0, 0, Priority::QualityFirst), quality);
    EXPECT_EQ(r.outcome, Outcome::SizeUsedUp);
    ASSERT_EQ(r.trials.size(), 98u);
    EXPECT_EQ(r.trials.front().quality, 98);
    EXPECT_EQ(r.trials.back().quality, 1);
    EXPECT_EQ(quality, 1);
}

TEST(MakeItFitCore, SizeStepsKeepTheShapeAndStopAtTheMinimumBox) {
    const Picture p = makeitfittest::PhotoLike(200, 100, 4);
    makeitfit::Reducer reducer;
    int quality = 99;
    // "Low Quality" (60): the ladder writes 98 down to 59, then the size steps run, then the
    // switch back finds the quality used up.
    const auto r = reducer.Run(RequestFor(p, 100, 50, 60, 0, Priority::QualityFirst), quality);
    EXPECT_EQ(r.outcome, Outcome::QualityUsedUp);
    std::vector<std::pair<int, int>> steps;
    for (const auto& t : r.trials) {
        if (t.width == 200) continue;
        if (!steps.empty() && steps.back() == std::make_pair(t.width, t.height)) continue;
        steps.emplace_back(t.width, t.height);
        EXPECT_EQ(t.quality, 59);
    }
    EXPECT_EQ(r.trials[39].quality, 59);
    // Each step takes a tenth off both sides alike (0.9, 0.81, 0.729, ...), the halves of a
    // pixel to even, until the last step lands on the minimum box.
    const std::vector<std::pair<int, int>> expected{{180, 90}, {162, 81}, {146, 73}, {131, 66},
                                                    {118, 59}, {106, 53}, {100, 50}};
    EXPECT_EQ(steps, expected);
}

// A 2560 x 1600 photo (here a tenth of it) that a size step brings under the limit keeps its
// 16:10 shape; the result is the size of the trial that fitted.
TEST(MakeItFitCore, ASizeStepResultKeepsTheAspectRatio) {
    const Picture p = makeitfittest::PhotoLike(256, 160, 8);
    // The stand-in's file grows with the pixels: 256 x 160 is 41 KB, one step fits in 35 KB.
    makeitfit::Reducer reducer([](const PixelView& v, int, std::vector<uint8_t>& out) {
        out.assign(static_cast<size_t>(v.width) * v.height, 0);
        return GpStatus::Ok;
    });
    int quality = 99;
    const auto r = reducer.Run(RequestFor(p, 10, 10, 95, 35, Priority::SizeFirst), quality);
    ASSERT_EQ(r.outcome, Outcome::Fitted);
    EXPECT_TRUE(r.bySizeStep);
    EXPECT_EQ(std::make_pair(r.width, r.height), std::make_pair(230, 144));
    ASSERT_NE(reducer.ResultPicture(), nullptr);
    EXPECT_EQ(reducer.ResultPicture()->Width(), 230);
    EXPECT_EQ(reducer.ResultPicture()->Height(), 144);
}

TEST(MakeItFitCore, SizeFirstKeepsTheQualityAndSwitchesWhenNoStepIsLeft) {
    const Picture p = makeitfittest::PhotoLike(60, 40, 5);
    makeitfit::Reducer reducer;
    int quality = 99;
    const auto r = reducer.Run(RequestFor(p, 60, 40, 95, 0, Priority::SizeFirst), quality);
    // No size step is possible, the ladder runs from 98 to 94, then the size steps are used up.
    EXPECT_EQ(r.outcome, Outcome::SizeUsedUp);
    EXPECT_EQ(Qualities(r), (std::vector<int>{98, 97, 96, 95, 94}));
}

TEST(MakeItFitCore, APictureUnderTheLimitStillTakesOneStep) {
    const Picture p = makeitfittest::PhotoLike(64, 48, 6);
    for (Priority first : {Priority::QualityFirst, Priority::SizeFirst}) {
        makeitfit::Reducer reducer;
        int quality = 99;
        const auto r = reducer.Run(RequestFor(p, 10, 10, 60, 1000, first), quality);
        ASSERT_EQ(r.outcome, Outcome::Fitted);
        if (first == Priority::QualityFirst) {
            EXPECT_EQ(r.quality, 98);
            EXPECT_EQ(r.width, 64);
            EXPECT_FALSE(r.bySizeStep);
        } else {
            EXPECT_EQ(r.quality, 99);
            EXPECT_EQ(r.width, 58);   // 57.6
            EXPECT_EQ(r.height, 43);  // 43.2: the shape stays 4:3
            EXPECT_TRUE(r.bySizeStep);
        }
        ASSERT_NE(reducer.ResultPicture(), nullptr);
        EXPECT_EQ(reducer.ResultPicture()->Width(), r.width);
    }
}

TEST(MakeItFitCore, ASecondRunContinuesFromTheQualityTheFirstReached) {
    const Picture p = makeitfittest::PhotoLike(40, 30, 7);
    makeitfit::Reducer reducer;
    int quality = 99;
    reducer.Run(RequestFor(p, 40, 30, 90, 0, Priority::QualityFirst), quality);
    EXPECT_EQ(quality, 89);
    const auto again = reducer.Run(RequestFor(p, 40, 30, 80, 0, Priority::QualityFirst), quality);
    EXPECT_EQ(again.trials.front().quality, 88);
}

TEST(MakeItFitCore, ATrialThatCannotBeEncodedEndsTheRunWithoutASuccess) {
    const Picture p = makeitfittest::PhotoLike(40, 30, 8);
    makeitfit::Reducer reducer([](const PixelView&, int, std::vector<uint8_t>& out) {
        out.clear();
        return GpStatus::Win32Error;
    });
    int quality = 99;
    const auto r = reducer.Run(RequestFor(p, 10, 10, 60, 100000, Priority::QualityFirst), quality);
    EXPECT_EQ(r.outcome, Outcome::TrialFailed);
    EXPECT_TRUE(r.trials.empty());
    EXPECT_EQ(reducer.ResultPicture(), nullptr);
}

TEST(MakeItFitCore, TrialSizesAreMeasuredAsFileLengthReportsThem) {
    EXPECT_EQ(makeitfit::KilobytesOf(0), 1);
    EXPECT_EQ(makeitfit::KilobytesOf(512), 1);   // half a kilobyte rounds to the even 0
    EXPECT_EQ(makeitfit::KilobytesOf(1536), 3);  // 1.5 rounds to 2
    EXPECT_EQ(makeitfit::KilobytesOf(101887), 100);
    EXPECT_EQ(makeitfit::KilobytesOf(101888), 101);  // 99.5 rounds to the even 100
}

TEST(MakeItFitCore, LimitCountsAMegabyteAs1000Kilobytes) {
    const struct {
        double value;
        const char* unit;
        long long kb;
    } cases[] = {{100, "KB", 100},   {1, "MB", 1000},    {0.5, "MB", 500},
                 {100.5, "KB", 100}, {101.5, "KB", 102}, {2, "kb", 2000}};
    for (const auto& c : cases)
        EXPECT_EQ(makeitfit::LimitKilobytes(c.value, c.unit), c.kb) << c.value << c.unit;
}

TEST(MakeItFitCore, QualityLevels) {
    const struct {
        const char* text;
        double first, second;
    } cases[] = {{"Highest Quality", 95, 95},
                 {"Higher Quality", 85, 85},
                 {"Medium Quality", 75, 75},
                 {"Lower Quality", 65, 65},
                 {"Lowest Quality", 50, 50},
                 {"Low Quality", 60, 70},
                 {"80", 0, 80},
                 {"low quality", 0, 0},
                 {"abc", 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(makeitfit::QualityLevel(c.text), c.first) << c.text;
        EXPECT_EQ(makeitfit::QualityLevel2(c.text), c.second) << c.text;
    }
}

TEST(MakeItFitCore, UnitConversions) {
    EXPECT_DOUBLE_EQ(makeitfit::UnitToPixels(4, "Inches"), 384);
    EXPECT_DOUBLE_EQ(makeitfit::UnitToPixels(4.5, "Inches"), 432);
    EXPECT_DOUBLE_EQ(makeitfit::UnitToPixels(3.3, "Inches"), 316.8);
    EXPECT_DOUBLE_EQ(makeitfit::UnitToPixels(150, "Twips"), 10);
    EXPECT_DOUBLE_EQ(makeitfit::UnitToPixels(123.456, "Pixels"), 123.456);
    EXPECT_DOUBLE_EQ(makeitfit::UnitToPixels(10, "Points"), 13.33);
    EXPECT_DOUBLE_EQ(makeitfit::UnitToPixels(2, "Characters"), 16);
    EXPECT_DOUBLE_EQ(makeitfit::UnitToPixels(10, "Millimeters"), 37.8);
    EXPECT_DOUBLE_EQ(makeitfit::UnitToPixels(10.16, "Centimeters"), 384);
    // To pixels compares the name exactly; from pixels without regard to case.
    EXPECT_EQ(makeitfit::UnitToPixels(4, "inches"), 0);
    EXPECT_DOUBLE_EQ(makeitfit::PixelsToUnit(384, "inches"), 4);
    EXPECT_DOUBLE_EQ(makeitfit::PixelsToUnit(384, "Centimeters"), 10.16);
    EXPECT_EQ(makeitfit::PixelsToUnit(384, "Furlongs"), 0);
}

TEST(MakeItFitCore, FitInBoxShrinksKeepingTheAspectAndNeverEnlarges) {
    const struct {
        int w, h;
        double bw, bh;
        int ow, oh;
    } cases[] = {
        {6000, 4000, 384, 576, 384, 256},  // wide picture into a tall box: the width decides
        {4000, 6000, 1000, 1000, 667, 1000},
        {300, 200, 1200, 900, 300, 200},     // already inside: kept, not enlarged
        {1000, 500, 316.8, 1000, 316, 158},  // a fraction of a pixel does not count
        {384, 576, 384, 576, 384, 576},
    };
    for (const auto& c : cases) {
        int ow = 0, oh = 0;
        ASSERT_TRUE(makeitfit::FitInBox(c.w, c.h, c.bw, c.bh, ow, oh));
        EXPECT_EQ(ow, c.ow) << c.w << "x" << c.h;
        EXPECT_EQ(oh, c.oh) << c.w << "x" << c.h;
    }
    int ow = 0, oh = 0;
    EXPECT_FALSE(makeitfit::FitInBox(100, 100, 0.5, 100, ow, oh));
    EXPECT_FALSE(makeitfit::FitInBox(100, 100, -384, 576, ow, oh));
}

}  // namespace
