/*
 * Checks loading a picture file at a requested size: own size, centred on a background, stretched,
 * strongly reduced, and failing. Each picture test writes a two-colour file with WriteHalves and
 * loads it through LoadPictureAtSize. Where pixels matter, ToDib turns the result into a cDib so
 * that At can read single points. The red and blue halves show where the picture was drawn, and
 * the white background shows where it was not.
 */
#include "imaging/modGDIPlusResize.h"

#include <gtest/gtest.h>

#include "ImagingTestHelpers.h"
#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "imaging/cDib.h"
#include "imaging/mGDIpEx.h"
#include "support/Joined.h"
#include "support/TestSupport.h"

using imagingtest::At;
using imagingtest::Bgr;
using testsupport::TempDir;

namespace {

// Left half red, right half blue, written as PNG or JPEG.
std::string WriteHalves(const TempDir& dir, const std::string& name, int w, int h, codec::Format format) {
    cDib d;
    // The fill colour holds red in its low byte, while Bgr lists blue first, so red is 0x000000FF
    // here and {0, 0, 255} below.
    EXPECT_TRUE(d.Create(w, h, 0x000000FF));
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) imagingtest::Set(d, x, y, {255, 0, 0});
    const std::string path = dir.file(name);
    // EXPECT rather than ASSERT, because gtest's fatal checks cannot be used in a function that
    // returns a value; the path is returned even after a failed save.
    EXPECT_TRUE(mGDIpEx::SaveDibGdip(d, path, format, 95, 24, 6));
    return path;
}

void ToDib(const Picture& p, cDib& d) {
    cDIBPal pal;
    cDIBDither dither;
    d.CreateFromStdPicture(p, pal, dither);
}

// The tolerance is inclusive and applies to each channel by itself, not to their sum.
bool Near(Bgr a, Bgr b, int tolerance) {
    return std::abs(a.b - b.b) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.r - b.r) <= tolerance;
}

}  // namespace

TEST(modGDIPlusResizeTest, MinusOneAsksForTheOwnSize) {
    TempDir dir;
    const std::string path = WriteHalves(dir, "a.png", 40, 20, codec::Format::Png);
    // One -1 is enough: the height of 100 is overwritten too, and both come back as the file's 40
    // x 20.
    int w = -1, h = 100;
    auto pic = modGDIPlusResize::LoadPictureAtSize(path, w, h, 0xFFFFFF, false);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(pic->width, 40);
    EXPECT_EQ(pic->bitsPerPixel, 32);
}

TEST(modGDIPlusResizeTest, KeepAspectCentresOnTheBackground) {
    TempDir dir;
    struct Case {
        int iw, ih;
        int left, top, dw, dh;
    };
    // 400 x 200 into 100 x 100 scales by 1/4 to 100 x 50, leaving (100 - 50) / 2 = 25 rows above;
    // the second case is the same turned on its side.
    const Case cases[] = {{400, 200, 0, 25, 100, 50}, {200, 400, 25, 0, 50, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iw);
        const std::string path =
            WriteHalves(dir, testsupport::Joined("k", c.iw, ".png"), c.iw, c.ih, codec::Format::Png);
        int w = 100, h = 100;
        auto pic = modGDIPlusResize::LoadPictureAtSize(path, w, h, 0xFFFFFF, true);
        ASSERT_NE(pic, nullptr);
        cDib d;
        ToDib(*pic, d);
        ASSERT_EQ(d.Width(), 100);
        ASSERT_EQ(d.Height(), 100);
        const Bgr white{255, 255, 255}, red{0, 0, 255}, blue{255, 0, 0};
        // Margins keep the background; the drawn area starts exactly at (left, top).
        EXPECT_EQ(At(d, c.left + c.dw / 4, c.top - 1 < 0 ? 0 : c.top - 1), c.top > 0 ? white : red);
        EXPECT_EQ(At(d, c.left > 0 ? c.left - 1 : 0, c.top + c.dh / 2), c.left > 0 ? white : red);
        EXPECT_EQ(At(d, c.left, c.top), red);
        EXPECT_EQ(At(d, c.left + c.dw - 1, c.top + c.dh - 1), blue);
        // With equal margins the mirror of the top-left corner is the last drawn pixel, (99, 74)
        // in the first case.
        EXPECT_EQ(At(d, 99 - c.left, 99 - c.top), blue);
        // A drawn area that reaches the edge has no pixel beyond it to test: x would be 100.
        if (c.left + c.dw < 100) {
            EXPECT_EQ(At(d, c.left + c.dw, 50), white);
        }
        if (c.top + c.dh < 100) {
            EXPECT_EQ(At(d, 50, c.top + c.dh), white);
        }
    }
    // Without KeepAspect the picture fills the whole size.
    const std::string path = dir.file("k400.png");
    int w = 100, h = 100;
    auto pic = modGDIPlusResize::LoadPictureAtSize(path, w, h, 0xFFFFFF, false);
    ASSERT_NE(pic, nullptr);
    cDib d;
    ToDib(*pic, d);
    // With the aspect kept, this corner of the 400 x 200 picture lay in the white margin.
    EXPECT_EQ(At(d, 0, 0), (Bgr{0, 0, 255}));
    EXPECT_EQ(At(d, 99, 99), (Bgr{255, 0, 0}));
}

TEST(modGDIPlusResizeTest, LargeJpegAtASmallSize) {
    TempDir dir;
    const std::string path = WriteHalves(dir, "big.jpg", 1600, 1200, codec::Format::Jpeg);
    // The same 4:3 shape as the file, so no margins appear although the aspect is kept.
    int w = 160, h = 120;
    auto pic = modGDIPlusResize::LoadPictureAtSize(path, w, h, 0xFFFFFF, true);
    ASSERT_NE(pic, nullptr);
    cDib d;
    ToDib(*pic, d);
    ASSERT_EQ(d.Width(), 160);
    ASSERT_EQ(d.Height(), 120);
    // JPEG is lossy, hence the tolerance; the samples stay at least ten pixels from the colour
    // edge at x = 80.
    EXPECT_TRUE(Near(At(d, 10, 60), {0, 0, 255}, 8));
    EXPECT_TRUE(Near(At(d, 150, 60), {255, 0, 0}, 8));
    EXPECT_TRUE(Near(At(d, 70, 5), {0, 0, 255}, 8));
    EXPECT_TRUE(Near(At(d, 90, 115), {255, 0, 0}, 8));
}

TEST(modGDIPlusResizeTest, UnreadableFileFails) {
    TempDir dir;
    testsupport::writeFile(dir.file("junk.png"), "junk");
    int w = 10, h = 10;
    std::string error;
    EXPECT_EQ(modGDIPlusResize::LoadPictureAtSize(dir.file("junk.png"), w, h, 0xFFFFFF, false, &error),
              nullptr);
    EXPECT_EQ(error, "Error loading picture " + dir.file("junk.png"));
    // The error argument may be left out.
    EXPECT_EQ(modGDIPlusResize::LoadPictureAtSize(dir.file("none.png"), w, h, 0xFFFFFF, false), nullptr);
    EXPECT_NE(modGDIPlusResize::StartGdiPlus(), 0);
}
