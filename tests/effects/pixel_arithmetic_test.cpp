// The pixel arithmetic of the effect dialogs: the contrast amount and step, brightness,
// colour balance, and the pixel arrays with their display-format packings.
#include <gtest/gtest.h>

#include <QImage>

#include "effects/DDBHelper.h"
#include "effects/frmColorBal.h"
#include "effects/modContrast.h"
#include "imaging/cDib.h"

namespace {

TEST(ContrastArithmetic, SliderValueGivesAmountRoundedHalfToEven) {
    // A slider step is worth a fifth, with the sign turned: 3 gives -0.6 and rounds to -1, 7 gives
    // -1.4 and also rounds to -1, 8 gives -1.6 and rounds to -2.
    const std::pair<int, int> cases[] = {{0, 0},  {1, 0},  {2, 0},  {-1, 0},    {-2, 0},   {3, -1},
                                         {7, -1}, {8, -2}, {-3, 1}, {100, -20}, {-100, 20}};
    for (const auto& [slider, amount] : cases)
        EXPECT_EQ(modContrast::ContrastAmount(slider), amount) << slider;
}

TEST(ContrastArithmetic, StepSpreadsFromTheMiddleAndClamps) {
    struct Case {
        int slider, from, to;
    };
    // Slider 100 is the amount -20: values from 128 up gain 20 and values up to 127 lose 20, so
    // 250 stops at 255 and 10 at 0. Slider -100 moves them the other way, and values next to the
    // middle cross it: 128 becomes 108 and 127 becomes 147.
    const Case cases[] = {{100, 250, 255},  {100, 200, 220},  {100, 128, 148},  {100, 127, 107}, {100, 10, 0},
                          {-100, 255, 235}, {-100, 128, 108}, {-100, 127, 147}, {-100, 0, 20},   {0, 77, 77}};
    for (const Case& c : cases) {
        const ChannelTables t = modContrast::ContrastTables(modContrast::ContrastAmount(c.slider));
        EXPECT_EQ(t.red[c.from], c.to) << c.slider << " " << c.from;
        EXPECT_EQ(t.blue[c.from], c.to);
        EXPECT_EQ(t.green[c.from], c.to);
    }
    // The record routines the tables come from: channels in 0x00BBGGRR, each moved on its side.
    modContrast::ChannelRecord r = modContrast::SplitRgb(0x0A80C8);  // blue 10, green 128, red 200
    // Blue 10 - 20 stops at 0, green 128 + 20 is 148 or 0x94, and red 200 + 20 is 220 or 0xDC.
    EXPECT_EQ(modContrast::RgbFromRecord(modContrast::ContrastStep(r, -20)), 0x0094DC);
    // ContrastStep changes the record it is given, so the caller's copy holds the new values too.
    EXPECT_EQ(r.red, 220);
}

TEST(BrightnessArithmetic, AddsAndClampsEveryChannel) {
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 100, 230));
    // 205 + 50 reaches 255 exactly, while 206 + 50 is one too many and has to be clamped instead
    // of wrapping to 0.
    image.setPixel(1, 0, qRgb(255, 205, 206));
    image.setPixel(2, 0, qRgb(10, 20, 30));
    modContrast::AdjustBrightness(50, image);
    EXPECT_EQ(image.pixel(0, 0), qRgb(50, 150, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
    // The second call works on the image already brightened in place: the last pixel goes from 10,
    // 20, 30 to 60, 70, 80 and then to 0.
    modContrast::AdjustBrightness(-100, image);
    EXPECT_EQ(image.pixel(2, 0), qRgb(0, 0, 0));
}

TEST(ColorBalanceArithmetic, ChannelMovesTowardTheEndByTheFactorRoundedHalfToEven) {
    struct Case {
        int slider, value, expected;
    };
    // A positive factor covers that share of the way to 255, a negative one that share of the way
    // to 0. For 50 and 0 this is 127.5, rounded to 128; for -50 and 3 it is 1.5, rounded to 2.
    const Case cases[] = {{0, 77, 77},
                          {100, 0, 255},
                          {100, 77, 255},
                          {-100, 200, 0},
                          {50, 0, 128},
                          {-50, 255, 128},
                          {50, 1, 128},
                          {-50, 3, 2},
                          // 0.3 is held in single precision, 0.30000001192...: 76.5 rounds up.
                          {30, 0, 77}};
    for (const Case& c : cases)
        EXPECT_EQ(frmColorBal::BalanceChannel(c.value, frmColorBal::Factor(c.slider)), c.expected)
            << c.slider << " " << c.value;
}

TEST(ChannelTables, ApplyToTheWorkingImageLeavesTheFourthByte) {
    cDib dib;
    // The fill colour has red in its low byte: red 0x30, green 0x20, blue 0x10. In memory the
    // bytes stand as blue, green, red and a fourth one.
    ASSERT_TRUE(dib.Create(2, 1, 0x00102030));
    dib.lpBits()[3] = 0x7F;
    // Only the entries for the pixel's own values differ from identity, each with its own result,
    // so a channel sent through the wrong table would show.
    ChannelTables t = ChannelTables::Identity();
    t.red[0x30] = 1;
    t.green[0x20] = 2;
    t.blue[0x10] = 3;
    t.Apply(dib);
    EXPECT_EQ(dib.lpBits()[0], 3);
    EXPECT_EQ(dib.lpBits()[1], 2);
    EXPECT_EQ(dib.lpBits()[2], 1);
    EXPECT_EQ(dib.lpBits()[3], 0x7F);
}

// ---- pixel arrays ----

QImage Pattern(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    // Red follows the column, green the row and blue their sum, so swapped axes, channels or rows
    // change the image. The masks wrap the values at 256.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 13) & 0xFF, (x + y) & 0xFF));
    return image;
}

TEST(DDBHelper, PictureRoundTripsThroughTheArrayAtEveryWidth) {
    // 10,000 pixels is beyond the 8,191 that 16-bit counters allowed at 32 bits a pixel.
    for (const int width : {1, 3, 10000}) {
        const QImage source = Pattern(width, 3);
        DDBHelper::PixelArray pixels;
        int16_t depth = 0;
        DDBHelper::GetBitmapPixels(source, pixels, depth);
        EXPECT_EQ(depth, 32);
        ASSERT_EQ(pixels.Width(), width);
        // The last pixel of the last row is where a wrong row length or a counter that is too
        // small shows first.
        const QRgb last = source.pixel(width - 1, 2);
        EXPECT_EQ(pixels(width - 1, 2).red, qRed(last));
        EXPECT_EQ(pixels(width - 1, 2).green, qGreen(last));
        EXPECT_EQ(pixels(width - 1, 2).blue, qBlue(last));
        QImage back;
        // The depth found while reading is handed on, so the picture is rebuilt in the format it
        // was read with.
        DDBHelper::SetBitmapPixels(back, depth, pixels);
        EXPECT_EQ(back, source) << width;
    }
}

TEST(DDBHelper, DisplayFormatsPackAndUnpack) {
    DDBHelper::PixelArray pixels;
    pixels.Resize(3, 2);
    pixels(0, 0) = {255, 255, 255};
    // The fields are given in the order blue, green, red, so red is 3 when the pixel is read back.
    pixels(2, 1) = {1, 2, 3};
    // 24 and 32 bits give the same array back; rows are a whole number of 16-bit words.
    for (const int16_t depth : {int16_t(24), int16_t(32)}) {
        // Works on a copy, because writing may change the array it is given, as the 15 and 16 bit
        // cases below show.
        DDBHelper::PixelArray copy = pixels;
        const DDBHelper::DeviceBitmap bitmap = DDBHelper::WritePixels(copy, depth);
        // At 24 bits three pixels take 9 bytes, rounded up to 10 for whole 16-bit words; at 32
        // bits they take 12. Both are then doubled for the two rows.
        EXPECT_EQ(bitmap.bits.size(), (depth == 24 ? 10u : 12u) * 2);
        if (depth == 32) {
            EXPECT_EQ(bitmap.bits[3], 0);
        }
        DDBHelper::PixelArray back;
        DDBHelper::ReadPixels(bitmap, back);
        EXPECT_EQ(back(2, 1).red, 3);
        EXPECT_EQ(back(0, 0).green, 255);
    }
    // White at 15 and 16 bits: the packing lowers the caller's channels to the format's top,
    // and reading gives the raw values back.
    struct Case {
        int16_t depth;
        int green;
        uint8_t high;
    };
    // Green has six bits at 16 bits a pixel and five at 15, so its top is 63 or 31. The 200 passed
    // in is cut to that top and not scaled, which would give 50 or 25. With all bits set the word
    // is 0xFFFF or 0x7FFF, and bits[1] is its high byte.
    for (const Case c : {Case{16, 63, 0xFF}, Case{15, 31, 0x7F}}) {
        DDBHelper::PixelArray white;
        white.Resize(1, 1);
        white(0, 0) = {255, 200, 255};
        const DDBHelper::DeviceBitmap bitmap = DDBHelper::WritePixels(white, c.depth);
        EXPECT_EQ(white(0, 0).green, c.green);
        EXPECT_EQ(white(0, 0).red, 31);
        EXPECT_EQ(bitmap.bits[1], c.high);
        DDBHelper::PixelArray back;
        DDBHelper::ReadPixels(bitmap, back);
        EXPECT_EQ(back(0, 0).blue, 31);
        EXPECT_EQ(back(0, 0).green, c.green);
        EXPECT_EQ(back(0, 0).red, 31);
    }
    // 8 bits: nearest palette entry, and back.
    DDBHelper::PixelArray grey;
    grey.Resize(1, 1);
    grey(0, 0) = {200, 200, 200};
    // 200 is 8 away from 0xC0 and 55 away from 0xFF, so entry 1 is chosen. Reading back gives the
    // palette's colour, not the 200 that went in.
    const DDBHelper::DeviceBitmap indexed = DDBHelper::WritePixels(grey, 8, {0x000000, 0xC0C0C0, 0xFFFFFF});
    EXPECT_EQ(indexed.bits[0], 1);
    DDBHelper::PixelArray back;
    DDBHelper::ReadPixels(indexed, back);
    EXPECT_EQ(back(0, 0).red, 0xC0);
}

TEST(DDBHelper, UnknownDepthAndMissingPaletteRaiseTheirErrors) {
    // Four bits a pixel is a depth the reader does not accept, and the palette is left empty for
    // the last case.
    DDBHelper::DeviceBitmap bitmap{2, 2, 4, std::vector<uint8_t>(4), {}};
    DDBHelper::PixelArray pixels;
    try {
        DDBHelper::ReadPixels(bitmap, pixels);
        FAIL() << "no error";
    } catch (const DDBHelper::DDBError& e) {
        EXPECT_EQ(e.Number, 1001);
        // The error names GetBitmapPixels as its source even though ReadPixels was called
        // directly.
        EXPECT_EQ(e.Source, "DDBHelper.GetBitmapPixels");
        EXPECT_STREQ(e.what(), "Invalid number of bits per pixel: 4");
    }
    pixels.Resize(1, 1);
    QImage image;
    try {
        DDBHelper::SetBitmapPixels(image, 12, pixels);
        FAIL() << "no error";
    } catch (const DDBHelper::DDBError& e) {
        EXPECT_EQ(e.Number, 1001);
        EXPECT_STREQ(e.what(), "Invalid number of bits per pixel: 12");
    }
    // The depth is now accepted, but the same bitmap still has no palette, so reading fails with
    // the other error number.
    bitmap.bitsPerPixel = 8;
    try {
        DDBHelper::ReadPixels(bitmap, pixels);
        FAIL() << "no error";
    } catch (const DDBHelper::DDBError& e) {
        EXPECT_EQ(e.Number, 1002);
        EXPECT_STREQ(e.what(), "Error matching bitmap palette");
    }
}

}  // namespace
