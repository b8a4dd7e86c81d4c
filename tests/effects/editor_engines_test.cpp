// The editors' effect and filter engines and the warp's mapping, on small pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "effects/frmWarp.h"
#include "effects/mdlEffect.h"
#include "effects/mdlFilter.h"
#include "imaging/filters/Rnd.h"

namespace {

QImage Filled(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Every pixel different: red x, green y, blue 7.
QImage Coordinates(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x, y, 7));
    return img;
}

// The pixel as qRgb gives it (opaque), whatever the alpha byte holds.
QRgb Rgb(const QImage& img, int x, int y) {
    return img.pixel(x, y) | 0xFF000000u;
}

QImage Filter(int filter, QImage img, int x1 = -1, int y1 = -1, int x2 = -1, int y2 = -1) {
    mdlFilter::FilterPicture(filter, img, x1, y1, x2, y2);
    return img;
}

QImage Effect(int kind, QImage img) {
    EXPECT_TRUE(mdlEffect::ApplyImageEffect(kind, img, nullptr));
    return img;
}

TEST(EditorFilters, SinglePixelFormulas) {
    struct Case {
        int filter;
        QRgb in, out;
    } cases[] = {
        {mdlFilter::BlackAndWhite, qRgb(191, 191, 191), qRgb(0, 0, 0)},
        {mdlFilter::BlackAndWhite, qRgb(0, 0, 192), qRgb(255, 255, 255)},
        {mdlFilter::Dirty, qRgb(10, 40, 200), qRgb(22, 8, 168)},
        {mdlFilter::Light, qRgb(10, 240, 0), qRgb(42, 255, 32)},
        {mdlFilter::Grayscale, qRgb(255, 255, 255), qRgb(245, 245, 245)},
        {mdlFilter::Grayscale, qRgb(100, 0, 0), qRgb(32, 32, 32)},
        {mdlFilter::InvertColors, qRgb(10, 40, 200), qRgb(245, 215, 55)},
        {mdlFilter::GrayBlackAndWhite, qRgb(0, 0, 0), qRgb(0, 0, 0)},
        {mdlFilter::Emboss, qRgb(90, 10, 200), qRgb(128, 128, 128)},
    };
    for (const Case& c : cases) {
        // 20 x 20: not a small region, and Emboss's flat interior.
        const QImage out = Filter(c.filter, Filled(20, 20, c.in));
        EXPECT_EQ(Rgb(out, 5, 5), c.out) << "filter " << c.filter;
    }
}

TEST(EditorFilters, LightAndDirtyAreWeakerOnASmallRegion) {
    // (0, 0, 15, 15): 225 < 256 adds 2; (0, 0, 16, 16): 256 adds 32.
    EXPECT_EQ(Rgb(Filter(mdlFilter::Light, Filled(20, 20, qRgb(100, 100, 100)), 0, 0, 15, 15), 15, 15),
              qRgb(102, 102, 102));
    EXPECT_EQ(Rgb(Filter(mdlFilter::Light, Filled(20, 20, qRgb(100, 100, 100)), 0, 0, 16, 16), 16, 16),
              qRgb(132, 132, 132));
    const QImage dirty = Filter(mdlFilter::Dirty, Filled(20, 20, qRgb(1, 100, 100)), 2, 2, 4, 4);
    EXPECT_EQ(Rgb(dirty, 3, 3), qRgb(1, 98, 98));
    EXPECT_EQ(Rgb(dirty, 5, 5), qRgb(1, 100, 100)) << "outside the region";
}

TEST(EditorFilters, ReplaceColorTakesExactMatchesOnly) {
    QImage img = Filled(4, 1, qRgb(10, 20, 30));
    img.setPixel(1, 0, qRgb(10, 20, 31));
    gReplaceColorFrom = 10 + 256 * 20 + 65536 * 30;  // 0x00BBGGRR
    gReplaceColorTo = 255;                           // red
    img = Filter(mdlFilter::ReplaceColor, img);
    EXPECT_EQ(Rgb(img, 0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(Rgb(img, 1, 0), qRgb(10, 20, 31));
    EXPECT_EQ(Rgb(img, 3, 0), qRgb(255, 0, 0));
}

TEST(EditorFilters, NeighbourFiltersStayInsideThePicture) {
    const QImage flat = Filled(12, 9, qRgb(200, 100, 50));
    // Blur divides nine by ten everywhere inside, and the last row and column stay: nothing
    // outside the picture is read.
    const QImage blur = Filter(mdlFilter::Blur, flat);
    EXPECT_EQ(Rgb(blur, 5, 5), qRgb(180, 90, 45));
    for (int x = 0; x < 12; ++x) EXPECT_EQ(Rgb(blur, x, 8), qRgb(200, 100, 50)) << x;
    for (int y = 0; y < 9; ++y) EXPECT_EQ(Rgb(blur, 11, y), qRgb(200, 100, 50)) << y;
    // Crease and Wave move columns: every pixel still holds a colour of the picture.
    for (int filter : {mdlFilter::Crease, mdlFilter::Wave}) {
        const QImage moved = Filter(filter, Coordinates(30, 30));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                ASSERT_EQ(qRed(moved.pixel(x, y)), x) << filter;
                ASSERT_EQ(qBlue(moved.pixel(x, y)), 7) << filter;
            }
        // Wave at x = 1: round(4 sin 1) = 3 rows down.
        if (filter == mdlFilter::Wave) {
            EXPECT_EQ(qGreen(moved.pixel(1, 10)), 7);
        }
    }
    // Sharpen of a flat area keeps it; Snow too; Emboss's last row and column stay.
    EXPECT_EQ(Filter(mdlFilter::Sharpen, flat), flat);
    EXPECT_EQ(Filter(mdlFilter::Snow, flat), flat);
    EXPECT_EQ(Rgb(Filter(mdlFilter::Emboss, flat), 11, 8), qRgb(200, 100, 50));
}

TEST(EditorFilters, NeighbourFiltersReadThePictureAsItWas) {
    // A grey dot at (1, 1) on black: the pixels after it must see the dot, not its result.
    QImage dot = Filled(5, 5, qRgb(0, 0, 0));
    dot.setPixel(1, 1, qRgb(100, 100, 100));
    struct Case {
        int filter;
        QPoint at;
        int grey;
    } cases[] = {
        {mdlFilter::Blur, {2, 2}, 10},      // 100 / 10
        {mdlFilter::Sharpen, {2, 2}, 50},   // |0 + 0.5 x (0 - 100)|
        {mdlFilter::Snow, {2, 2}, 255},     // |0 + 24 x (0 - 100)|, clamped
        {mdlFilter::Emboss, {0, 0}, 228},   // |0 - 100 - 128|
        {mdlFilter::Sharpen, {1, 1}, 150},  // 100 + 0.5 x 100
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rgb(Filter(c.filter, dot), c.at.x(), c.at.y()), qRgb(c.grey, c.grey, c.grey)) << c.filter;
}

TEST(EditorFilters, WholePictureBoundsAreWrittenBackAndABrushSquareIsClipped) {
    QImage img = Filled(100, 80, qRgb(0, 0, 0));
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    mdlFilter::FilterPicture(mdlFilter::InvertColors, img, x1, y1, x2, y2);
    EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({0, 0, 99, 79}));
    // A square partly outside changes only the part inside.
    img = Filled(10, 10, qRgb(0, 0, 0));
    int a = -3, b = -3, c = 2, d = 2;
    const QRect changed = mdlFilter::FilterPicture(mdlFilter::InvertColors, img, a, b, c, d);
    EXPECT_EQ(changed, QRect(0, 0, 3, 3));
    int inverted = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) inverted += Rgb(img, x, y) == qRgb(255, 255, 255);
    EXPECT_EQ(inverted, 9);
}

TEST(EditorFilters, DiffuseTakesItsDrawsInOrderFromTheGenerator) {
    // Red y, green x, blue 10 x + y: each channel tells where it came from.
    QImage src(20, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) src.setPixel(x, y, qRgb(y, x, 10 * x + y));
    rnd::gState = 12345;
    const QImage once = Filter(mdlFilter::Diffuse, src);
    const uint64_t after = rnd::gState;
    rnd::gState = 12345;
    EXPECT_EQ(Filter(mdlFilter::Diffuse, src), once) << "the same seed, the same grain";
    // Column by column from (2, 2), four draws a pixel: red (x, y + d1), green (x + d2, y),
    // blue (x + d4, y + d3).
    rnd::gState = 12345;
    const auto d = [] { return static_cast<int>(std::floor(5.0f * static_cast<float>(rnd::Rnd()) - 2.0f)); };
    for (int x = 2; x <= 16; ++x)
        for (int y = 2; y <= 16; ++y) {
            const int d1 = d(), d2 = d(), d3 = d(), d4 = d();
            ASSERT_EQ(Rgb(once, x, y), qRgb(y + d1, x + d2, 10 * (x + d4) + y + d3) & qRgb(255, 255, 255))
                << x << "," << y;
        }
    EXPECT_EQ(rnd::gState, after) << "the generator moved past exactly the draws taken";
    EXPECT_EQ(Rgb(once, 17, 5), Rgb(src, 17, 5)) << "the last three columns stay";
}

TEST(EditorEffects, FlipsInvertAndResize) {
    const QImage src = Coordinates(5, 4);
    const QImage h = Effect(mdlEffect::FlipHorizontal, src);
    EXPECT_EQ(Rgb(h, 0, 1), Rgb(src, 4, 1));
    const QImage v = Effect(mdlEffect::FlipVertical, src);
    EXPECT_EQ(Rgb(v, 2, 0), Rgb(src, 2, 3));
    EXPECT_EQ(Effect(mdlEffect::FlipVertical, v), src);
    const QImage inv = Effect(mdlEffect::Invert, src);
    EXPECT_EQ(Rgb(inv, 3, 2), qRgb(252, 253, 248));
    gResizeFactorX = 0.5f;
    gResizeFactorY = 1.0f;
    EXPECT_EQ(Effect(mdlEffect::Resize, Coordinates(800, 600)).size(), QSize(400, 600));
    gResizeFactorX = 2.0f;
    gResizeFactorY = 0.25f;
    EXPECT_EQ(Effect(mdlEffect::Resize, Coordinates(5, 8)).size(), QSize(10, 2));
}

TEST(EditorEffects, RightAngleTurnsMovePixelsExactly) {
    const QImage src = Coordinates(5, 3);
    const QImage cw = mdlEffect::Rotated(src, 90, true);
    ASSERT_EQ(cw.size(), QSize(3, 5));
    EXPECT_EQ(Rgb(cw, 2, 0), Rgb(src, 0, 0)) << "old top-left at the top right";
    EXPECT_EQ(Rgb(cw, 0, 4), Rgb(src, 4, 2));
    const QImage acw = mdlEffect::Rotated(src, 90, false);
    EXPECT_EQ(Rgb(acw, 0, 4), Rgb(src, 0, 0)) << "anticlockwise: old top-left at the bottom left";
    EXPECT_EQ(mdlEffect::Rotated(src, 270, true), acw);
    const QImage half = mdlEffect::Rotated(src, 180, true);
    EXPECT_EQ(Rgb(half, 4, 2), Rgb(src, 0, 0));
    QImage turned = src;
    for (int i = 0; i < 4; ++i) turned = mdlEffect::Rotated(turned, 90, i % 2 == 0);
    EXPECT_EQ(turned.size(), src.size());
    turned = src;
    for (int i = 0; i < 4; ++i) turned = mdlEffect::Rotated(turned, 90, true);
    EXPECT_EQ(turned, src) << "four quarter turns give the picture back";
    // Through the engine with the settings the editor writes.
    gRotateAngle = 270;
    gRotateClockwise = true;
    EXPECT_EQ(Effect(mdlEffect::Rotate, src), acw);
}

TEST(EditorEffects, OtherAnglesLeaveNoHoles) {
    // A black square turned by 45 degrees: the middle is all black, no white pinholes.
    const QImage out = mdlEffect::Rotated(Filled(41, 41, qRgb(0, 0, 0)), 45, true);
    ASSERT_EQ(out.size(), QSize(41, 41));
    for (int y = 10; y <= 30; ++y)
        for (int x = 10; x <= 30; ++x) ASSERT_EQ(Rgb(out, x, y), qRgb(0, 0, 0)) << x << "," << y;
    EXPECT_EQ(Rgb(out, 0, 0), qRgb(255, 255, 255)) << "the corners lie outside the turned square";
    // The direction: clockwise by 45 moves the top row's middle towards the right.
    QImage marked = Filled(41, 41, qRgb(255, 255, 255));
    for (int y = 0; y < 10; ++y) marked.setPixel(20, y, qRgb(255, 0, 0));
    const QImage cw = mdlEffect::Rotated(marked, 45, true);
    EXPECT_EQ(Rgb(cw, 28, 12), qRgb(255, 0, 0));
    EXPECT_EQ(Rgb(cw, 12, 12), qRgb(255, 255, 255));
}

TEST(Warp, MappingAndBilinearSampling) {
    const QImage src = Coordinates(30, 20);
    // Nothing selected: the picture comes back whole, last row and column included.
    EXPECT_EQ(frmWarp::ApplyWarp(src, frmWarp::Params::For(-1, src.size())), src);
    // Arctan's branches.
    EXPECT_FLOAT_EQ(Arctan::Arctan(0, 0), 3.14159265f / 2);
    EXPECT_FLOAT_EQ(Arctan::Arctan(-1, 0.005f), -3.14159265f / 2);
    EXPECT_NEAR(Arctan::Arctan(1, -1), 3.14159265f * 3 / 4, 1e-6);
    // Twist shows the pixel just above the centre as itself, turned by 1/50 radian a pixel.
    const frmWarp::Params twist = frmWarp::Params::For(1, src.size());
    float x0 = 0, y0 = 0;
    ASSERT_TRUE(frmWarp::WarpMap(twist, 15, 9, x0, y0));
    EXPECT_NEAR(x0, 15 - std::sin(0.02), 1e-4);
    EXPECT_NEAR(y0, 9, 1e-3);
    // Fish Eye at r = R fails and keeps the point before.
    frmWarp::Params fish = frmWarp::Params::For(0, QSize(8, 8));
    fish.R = 4;
    x0 = 1.5f;
    y0 = 2.5f;
    EXPECT_FALSE(frmWarp::WarpMap(fish, 8, 4, x0, y0));
    EXPECT_EQ(x0, 1.5f);
    EXPECT_EQ(y0, 2.5f);
    // Wave: a point above the top row is white.
    const QImage wave = frmWarp::ApplyWarp(src, frmWarp::Params::For(2, src.size()));
    EXPECT_EQ(Rgb(wave, 12, 0), qRgb(255, 255, 255));
}

// The warp as one pass over the rows computes it: each pixel maps to its source point (a failed
// mapping keeps the point before it) and mixes the four pixels there, each channel rounded.
QImage ReferenceWarp(const QImage& src, const frmWarp::Params& p) {
    const int w = src.width(), h = src.height();
    QImage out(w, h, QImage::Format_RGB32);
    float x0 = 0, y0 = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            frmWarp::WarpMap(p, float(x), float(y), x0, y0);
            if (!(x0 >= 0 && y0 >= 0 && x0 < w && y0 < h)) {
                out.setPixel(x, y, qRgb(255, 255, 255));
                continue;
            }
            const int ix = int(std::floor(x0)), iy = int(std::floor(y0));
            const float fx = x0 - ix, fy = y0 - iy;
            const auto channel = [&](int shift) {
                const auto c = [&](int cx, int cy) {
                    return float((src.pixel(std::min(cx, w - 1), std::min(cy, h - 1)) >> shift) & 0xFF);
                };
                return int(std::nearbyint(c(ix, iy) * (1 - fx) * (1 - fy) + c(ix, iy + 1) * (1 - fx) * fy +
                                          c(ix + 1, iy) * fx * (1 - fy) + c(ix + 1, iy + 1) * fx * fy));
            };
            out.setPixel(x, y, qRgb(channel(16), channel(8), channel(0)));
        }
    return out;
}

// However the work is shared out, every transform gives, pixel for pixel, what one pass over
// the rows gives.
TEST(Warp, EveryThreadCountGivesWhatOnePassOverTheRowsGives) {
    const QImage src = Coordinates(137, 95);
    for (int index = -1; index <= 5; ++index) {
        const frmWarp::Params p = frmWarp::Params::For(index, src.size());
        const QImage expected = ReferenceWarp(src, p);
        EXPECT_EQ(frmWarp::ApplyWarp(src, p), expected) << index;
        EXPECT_EQ(frmWarp::WarpPicture(src, p, src.size(), 4), expected) << index;
    }
}

// A warp computed on a copy at another size shows what the picture's own warp shows there.
TEST(Warp, AWarpOfASmallerCopyShowsThePicturesWarp) {
    QImage src(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) src.setPixel(x, y, qRgb(x * 255 / 599, y * 255 / 399, 128));
    const QImage copy = src.scaled(150, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int index : {1, 2, 4}) {
        const frmWarp::Params p = frmWarp::Params::For(index, src.size());
        const QImage small = frmWarp::WarpPicture(copy, p, src.size(), 1);
        const QImage full = frmWarp::WarpPicture(src, p, src.size(), 0);
        ASSERT_EQ(small.size(), copy.size());
        long difference = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 150; ++x) {
                const QRgb a = small.pixel(x, y), b = full.pixel(x * 4, y * 4);
                difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b));
            }
        EXPECT_LT(difference / (150 * 100 * 2), 4) << index;
    }
}

}  // namespace
