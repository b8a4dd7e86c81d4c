// The resampler's horizontal pass in its vector form gives what its plain form gives, within one
// level, for shrinking, enlarging and odd sizes.
#include "imaging/Resample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct PlainPass {
    PlainPass() { resample::UseVectorHorizontalPass(false); }
    ~PlainPass() { resample::UseVectorHorizontalPass(true); }
};

TEST(Resample, VectorHorizontalPassMatchesThePlainOneWithinOneLevel) {
    // Noise with hard edges, so every tap and the clamping at 0 and 255 are exercised.
    const int w = 333, h = 101;
    std::vector<uint8_t> src(size_t(w) * h * 4);
    uint32_t seed = 12345;
    for (size_t i = 0; i < src.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        src[i] = (i / 4 / 7) % 3 == 0 ? uint8_t(seed >> 24) : uint8_t((i / 4 % w) < w / 2 ? 0 : 255);
    }
    const PixelView view{w, h, src.data()};
    const struct {
        int w, h;
    } sizes[] = {{100, 30}, {37, 101}, {333, 50}, {1000, 303}, {1, 1}, {2, 7}, {665, 13}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.w << " x " << size.h);
        PixelBytes vector, plain;
        ASSERT_TRUE(resample::Bicubic(view, size.w, size.h, vector));
        {
            PlainPass plainPass;
            ASSERT_TRUE(resample::Bicubic(view, size.w, size.h, plain));
        }
        ASSERT_EQ(vector.size(), plain.size());
        int worst = 0;
        for (size_t i = 0; i < plain.size(); ++i)
            worst = std::max(worst, std::abs(int(vector[i]) - int(plain[i])));
        EXPECT_LE(worst, 1);
        for (size_t i = 3; i < vector.size(); i += 4) ASSERT_EQ(vector[i], 0) << "the fourth byte is 0";
    }
}

// A block the caller brings (a spare one of an earlier picture, larger or smaller) is written
// over whole: the result is the one an empty block gets, none of the old bytes left.
TEST(Resample, ABlockBroughtInIsWrittenOverWhole) {
    const int w = 97, h = 61;
    std::vector<uint8_t> src(size_t(w) * h * 4);
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 37 % 251);
    const PixelView view{w, h, src.data()};
    for (const bool bicubic : {true, false}) {
        for (const size_t brought : {size_t(0), size_t(40 * 30 * 4 / 2), size_t(40 * 30 * 4 * 3)}) {
            SCOPED_TRACE(::testing::Message() << (bicubic ? "bicubic" : "nearest") << ", " << brought);
            PixelBytes fresh, reused(brought, 0xAB);
            ASSERT_TRUE(bicubic ? resample::Bicubic(view, 40, 30, fresh)
                                : resample::Nearest(view, 40, 30, fresh));
            ASSERT_TRUE(bicubic ? resample::Bicubic(view, 40, 30, reused)
                                : resample::Nearest(view, 40, 30, reused));
            EXPECT_TRUE(reused == fresh);
        }
    }
}

}  // namespace
