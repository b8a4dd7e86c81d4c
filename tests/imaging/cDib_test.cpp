#include "imaging/cDib.h"

#include <gtest/gtest.h>

#include <vector>

#include "ImagingTestHelpers.h"
#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "platform/Clipboard.h"

using imagingtest::At;
using imagingtest::Bgr;

namespace {

// The whole picture as rows of colours, top row first.
std::vector<std::vector<Bgr>> Pixels(const cDib& d) {
    std::vector<std::vector<Bgr>> rows(static_cast<size_t>(d.Height()));
    for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x) rows[static_cast<size_t>(y)].push_back(At(d, x, y));
    return rows;
}

void MakeDistinct(cDib& d, int w, int h) {
    ASSERT_TRUE(d.Create(w, h, 0));
    imagingtest::FillDistinct(d);
}

}  // namespace

TEST(cDibTest, CreateFillsAndRefusesEmptySizes) {
    cDib d;
    ASSERT_TRUE(d.Create(3, 2, 0x00332211));
    EXPECT_EQ(d.Size(), 24);
    EXPECT_EQ(d.BytesPerScanLine(), 12);
    EXPECT_EQ(At(d, 2, 1), (Bgr{0x33, 0x22, 0x11}));
    EXPECT_EQ(d.lpBits()[3], 0);

    EXPECT_FALSE(d.Create(0, 5, 0));
    EXPECT_EQ(d.hDIB(), 0);
    EXPECT_FALSE(d.Create(5, 0, 0));
    EXPECT_EQ(d.hDIB(), 0);
    // 4 x Width x Height must fit a signed 32-bit number.
    EXPECT_FALSE(d.Create(30000, 30000, 0));
    EXPECT_EQ(d.hDIB(), 0);
}

TEST(cDibTest, DestroyKeepsTheFormerSize) {
    cDib d;
    ASSERT_TRUE(d.Create(7, 4, 0));
    d.Destroy();
    EXPECT_EQ(d.hDIB(), 0);
    EXPECT_EQ(d.Width(), 7);
    EXPECT_EQ(d.Height(), 4);
    EXPECT_EQ(d.Size(), 112);
    d.Destroy();
}

TEST(cDibTest, RotateLeftTurnsCounterClockwise) {
    cDib d;
    MakeDistinct(d, 3, 2);
    const auto before = Pixels(d);
    int progress = 0, ends = 0;
    d.Progress.connect([&](int32_t row) { EXPECT_EQ(row, progress++); });
    d.ProgressEnd.connect([&] { ++ends; });
    d.Orientation(true, false, false);
    ASSERT_EQ(d.Width(), 2);
    ASSERT_EQ(d.Height(), 3);
    EXPECT_EQ(progress, 2);
    EXPECT_EQ(ends, 1);
    // Shown (x, y) of the turned picture is the former (W - 1 - y, x).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(At(d, x, y), before[size_t(x)][size_t(2 - y)]) << x << "," << y;
}

TEST(cDibTest, OrientationTable) {
    cDib original;
    MakeDistinct(original, 4, 3);
    const auto p = Pixels(original);
    const int W = 4, H = 3;
    struct Case {
        const char* name;
        bool rotate, mirror, flip;
        int w, h;
        // The former (shown) position whose colour lands at (x, y).
        Bgr (*expected)(const std::vector<std::vector<Bgr>>&, int x, int y);
    };
    const Case cases[] = {
        {"none", false, false, false, W, H,
         [](const auto& p, int x, int y) { return p[size_t(y)][size_t(x)]; }},
        {"mirror", false, true, false, W, H,
         [](const auto& p, int x, int y) { return p[size_t(y)][size_t(W - 1 - x)]; }},
        {"flip", false, false, true, W, H,
         [](const auto& p, int x, int y) { return p[size_t(H - 1 - y)][size_t(x)]; }},
        {"both", false, true, true, W, H,
         [](const auto& p, int x, int y) { return p[size_t(H - 1 - y)][size_t(W - 1 - x)]; }},
        // Turn left then flip: the transpose; turn left then mirror: the other diagonal.
        {"left+flip", true, false, true, H, W,
         [](const auto& p, int x, int y) { return p[size_t(x)][size_t(y)]; }},
        {"left+mirror", true, true, false, H, W,
         [](const auto& p, int x, int y) { return p[size_t(H - 1 - x)][size_t(W - 1 - y)]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cDib d;
        MakeDistinct(d, W, H);
        int ends = 0;
        d.ProgressEnd.connect([&] { ++ends; });
        d.Orientation(c.rotate, c.mirror, c.flip);
        EXPECT_EQ(ends, 1);
        ASSERT_EQ(d.Width(), c.w);
        ASSERT_EQ(d.Height(), c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) EXPECT_EQ(At(d, x, y), c.expected(p, x, y)) << x << "," << y;
    }
}

TEST(cDibTest, FourLeftTurnsGiveThePictureBack) {
    cDib d;
    MakeDistinct(d, 5, 3);
    const auto before = Pixels(d);
    for (int i = 0; i < 4; ++i) d.Orientation(true, false, false);
    EXPECT_EQ(d.Width(), 5);
    EXPECT_EQ(Pixels(d), before);
}

TEST(cDibTest, RightTurnIsLeftThenBothFlips) {
    cDib d;
    MakeDistinct(d, 3, 2);
    const auto before = Pixels(d);
    d.Orientation(true, false, false);
    d.Orientation(false, true, true);
    ASSERT_EQ(d.Width(), 2);
    ASSERT_EQ(d.Height(), 3);
    // Clockwise: shown (x, y) is the former (y, H - 1 - x).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(At(d, x, y), before[size_t(1 - x)][size_t(y)]);
    // The top-left pixel is the former bottom-left one.
    EXPECT_EQ(At(d, 0, 0), before[1][0]);
}

TEST(cDibTest, OrientationWithoutImageRaisesNothing) {
    cDib d;
    int events = 0;
    d.ProgressEnd.connect([&] { ++events; });
    d.Orientation(true, true, true);
    EXPECT_EQ(events, 0);
}

TEST(cDibTest, GetBestFitInfoTable) {
    struct Case {
        int w, h, dstW, dstH;
        bool stretch;
        int left, top, width, height;
    };
    const Case cases[] = {
        {400, 300, 800, 600, false, 200, 150, 400, 300},
        {1600, 1000, 800, 600, false, 0, 50, 800, 500},
        {800, 600, 800, 600, false, 0, 0, 800, 600},
        // Equal ratios take the height rule.
        {1600, 1200, 800, 600, false, 0, 0, 800, 600},
        {1000, 2000, 800, 600, false, 250, 0, 300, 600},
        {400, 300, 800, 600, true, 0, 0, 800, 600},
        {7, 5, 3, 600, true, 0, 299, 3, 2},
        // Products of exactly .5 round to the even neighbour.
        {40, 5, 100, 100, true, 0, 44, 100, 12},
        {40, 7, 100, 100, true, 0, 41, 100, 18},
        // The ratio is single precision: 0.1f x 25 is a little over 2.5.
        {1000, 25, 100, 100, false, 0, 48, 100, 3},
        // A thin picture keeps one pixel across where its short side rounds to nothing.
        {1, 5000, 900, 320, false, 449, 0, 1, 320},
        {5000, 1, 900, 320, false, 0, 159, 900, 1},
        {1, 5000, 900, 320, true, 449, 0, 1, 320},
        {1, 1, 900, 320, false, 449, 159, 1, 1},
        {1, 1, 900, 320, true, 290, 0, 320, 320},
        // 0.5 rounds to 1, not to its even neighbour 0; 1.5 still to 2.
        {1000, 5, 100, 100, false, 0, 49, 100, 1},
        {1000, 15, 100, 100, false, 0, 49, 100, 2},
    };
    for (const Case& c : cases) {
        cDib d;
        ASSERT_TRUE(d.Create(c.w, c.h, 0));
        int left = -1, top = -1, width = -1, height = -1;
        d.GetBestFitInfo(c.dstW, c.dstH, left, top, width, height, c.stretch);
        EXPECT_EQ(left, c.left) << c.w << "x" << c.h;
        EXPECT_EQ(top, c.top) << c.w << "x" << c.h;
        EXPECT_EQ(width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(height, c.height) << c.w << "x" << c.h;
    }
}

TEST(cDibTest, CreateFromStdPictureOfTrueColour) {
    Picture pic;
    pic.width = 3;
    pic.height = 2;
    pic.bitsPerPixel = 32;
    pic.bits.resize(24);
    for (size_t i = 0; i < pic.bits.size(); ++i) pic.bits[i] = uint8_t(i * 9);
    cDIBPal pal;
    pal.CreateEGA();
    cDIBDither dither;
    cDib d;
    EXPECT_EQ(d.CreateFromStdPicture(pic, pal, dither), 24);
    EXPECT_EQ(PixelBytes(d.lpBits(), d.lpBits() + 24), pic.bits);
    EXPECT_EQ(pal.Count(), 16);  // left alone
    EXPECT_TRUE(dither.PalID().empty());

    // Taking the buffer over gives the same picture.
    Picture moved = pic;
    cDib taken;
    EXPECT_EQ(taken.CreateFromStdPicture(std::move(moved), pal, dither), 24);
    EXPECT_EQ(PixelBytes(taken.lpBits(), taken.lpBits() + 24), pic.bits);

    // An empty picture copies nothing and leaves the image as it was.
    EXPECT_EQ(d.CreateFromStdPicture(Picture{}, pal, dither), 0);
    EXPECT_EQ(d.Width(), 3);
    EXPECT_NE(d.hDIB(), 0);
}

TEST(cDibTest, CreateFromStdPictureOfPalettedSources) {
    struct Case {
        int bpp;
        int expected;
        int width;
        std::vector<uint8_t> firstRow;  // packed bytes of the bottom row
    };
    // Bottom row indices: 1 0 1 1 0 ... (pixel x has index (x % 3 != 1) for 1 bit, x % 16 else).
    const Case cases[] = {
        {1, 1, 10, {0xB6, 0xC0, 0, 0}},
        {4, 4, 5, {0x01, 0x23, 0x40, 0}},
        {8, 8, 3, {0, 1, 2, 0}},
        {2, 4, 3, {0x01, 0x20, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        Picture pic;
        pic.width = c.width;
        pic.height = 2;
        pic.bitsPerPixel = c.bpp;
        const int colours = 1 << c.bpp;
        for (int i = 0; i < colours; ++i)
            pic.palette.push_back(uint32_t(i * 3) | uint32_t(i) << 8 | uint32_t(255 - i) << 16);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < c.width; ++x)
                pic.indices.push_back(uint8_t(c.bpp == 1 ? (x % 3 != 1) : x % colours));
        pic.bits.assign(size_t(c.width) * 2 * 4, 0);
        for (size_t i = 0; i < pic.indices.size(); ++i) {
            const uint32_t col = pic.palette[pic.indices[i]];
            pic.bits[i * 4] = col & 0xFF;
            pic.bits[i * 4 + 1] = (col >> 8) & 0xFF;
            pic.bits[i * 4 + 2] = (col >> 16) & 0xFF;
        }
        cDIBPal pal;
        cDIBDither dither;
        cDib d;
        EXPECT_EQ(d.CreateFromStdPicture(pic, pal, dither), c.expected);
        EXPECT_EQ(pal.Count(), 1 << c.expected);
        EXPECT_EQ(pal.rgbB(1), 3);
        EXPECT_EQ(pal.rgbG(1), 1);
        EXPECT_EQ(pal.rgbR(1), 254);
        const int rowBytes = ((c.expected * c.width + 31) / 32) * 4;
        ASSERT_EQ(dither.PalID().size(), size_t(rowBytes) * 2);
        EXPECT_EQ(std::vector<uint8_t>(dither.PalID().begin(), dither.PalID().begin() + rowBytes),
                  c.firstRow);
    }
}

TEST(cDibTest, BlitsAndStretchesBetweenSurfaces) {
    cDib src;
    MakeDistinct(src, 4, 3);
    // LoadBlt copies a Width x Height block from (1, 1) of the source surface.
    cDib part;
    ASSERT_TRUE(part.Create(2, 2, 0));
    part.LoadBlt(src.hDC(), 1, 1);
    EXPECT_EQ(At(part, 0, 0), At(src, 1, 1));
    EXPECT_EQ(At(part, 1, 1), At(src, 2, 2));

    // Paint at zoom 2 doubles every pixel.
    cDib big;
    ASSERT_TRUE(big.Create(10, 8, 0x00FFFFFF));
    src.Paint(big.hDC(), 1, 1, 2);
    EXPECT_EQ(At(big, 0, 0), (Bgr{255, 255, 255}));
    EXPECT_EQ(At(big, 1, 1), At(src, 0, 0));
    EXPECT_EQ(At(big, 2, 2), At(src, 0, 0));
    EXPECT_EQ(At(big, 8, 6), At(src, 3, 2));
    EXPECT_EQ(At(big, 9, 7), (Bgr{255, 255, 255}));

    // A negative target extent mirrors.
    cDib mirrored;
    ASSERT_TRUE(mirrored.Create(4, 3, 0));
    src.Stretch(mirrored.hDC(), 3, 0, -4, 3, 0, 0, 4, 3, COLORONCOLOR);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(mirrored, x, 1), At(src, 3 - x, 1));

    // LoadDIBBlt stretches the whole source over the whole target, keeping chosen pixels.
    cDib half;
    ASSERT_TRUE(half.Create(2, 1, 0));
    half.LoadDIBBlt(src);
    EXPECT_EQ(At(half, 0, 0), At(src, 1, 1));
    EXPECT_EQ(At(half, 1, 0), At(src, 3, 1));

    // Nothing happens without an image.
    cDib none;
    none.LoadBlt(src.hDC(), 0, 0);
    none.Paint(big.hDC(), 0, 0, 1);
    EXPECT_EQ(At(big, 0, 0), (Bgr{255, 255, 255}));
}

TEST(cDibTest, CopyToClipboardHandsThePixelsToTheHook) {
    cDib d;
    MakeDistinct(d, 3, 2);
    std::vector<uint8_t> seen;
    int w = 0, h = 0;
    clipboard::SetImageHandler([&](const PixelView& v) {
        w = v.width;
        h = v.height;
        seen.assign(v.bits, v.bits + size_t(v.width) * v.height * 4);
        return true;
    });
    d.CopyToClipboard();
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(seen, std::vector<uint8_t>(d.lpBits(), d.lpBits() + 24));

    seen.clear();
    cDib empty;
    empty.CopyToClipboard();
    EXPECT_TRUE(seen.empty());
    clipboard::SetImageHandler({});
    EXPECT_FALSE(clipboard::PutImage(PixelView{3, 2, d.lpBits()}));
}

// Pictures larger than the turn's tiles, with sides that are no multiple of them: every pixel
// lands where the plain turn and the mirrors done one after the other put it.
TEST(cDibTest, TurnsOfLargePicturesMatchTheirSteps) {
    const int W = 150, H = 70;
    cDib plain;
    MakeDistinct(plain, W, H);
    const auto before = Pixels(plain);
    plain.Orientation(true, false, false);
    ASSERT_EQ(plain.Width(), H);
    ASSERT_EQ(plain.Height(), W);
    for (int y = 0; y < W; ++y)
        for (int x = 0; x < H; ++x)
            ASSERT_EQ(At(plain, x, y), before[size_t(x)][size_t(W - 1 - y)]) << x << "," << y;
    for (const auto& [mirror, flip] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
        SCOPED_TRACE(std::to_string(mirror) + std::to_string(flip));
        cDib once, steps;
        MakeDistinct(once, W, H);
        MakeDistinct(steps, W, H);
        once.Orientation(true, mirror, flip);
        // Before the turn, a flip reverses each row and a mirror the order of the rows.
        steps.Orientation(false, flip, mirror);
        steps.Orientation(true, false, false);
        EXPECT_EQ(Pixels(once), Pixels(steps));
    }
}
