/*
 * Checks saving, loading and resampling of pictures through mGDIpEx. Saved files are read back in
 * two ways: through the program's own codec, compared pixel by pixel, and directly through libpng
 * and libtiff, which show the stored layout independently of that codec. Resampling is compared
 * with a slow bicubic computed straight from its definition. The failure tests take a file or
 * picture with known content, force an error and then check that the content is still there. Files
 * live in a temporary folder made by each test, so the tests share no state.
 */
#include "imaging/mGDIpEx.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "ImagingTestHelpers.h"
#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "imaging/cDib.h"
#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "support/Joined.h"
#include "support/TestSupport.h"

using imagingtest::At;
using imagingtest::Bgr;
using testsupport::TempDir;

namespace {

// Gives the largest difference in a single channel over the whole picture, so one stray pixel is
// enough to show. The rows of p.bits run against y: at height 21, y 0 is compared with row 20. The
// sizes must already agree, because the loops follow d alone; the fourth byte is ignored.
int MaxDifference(const cDib& d, const Picture& p) {
    int worst = 0;
    for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x) {
            const Bgr a = At(d, x, y);
            const uint8_t* q = p.bits.data() + (size_t(p.height - 1 - y) * p.width + x) * 4;
            worst = std::max({worst, std::abs(a.b - q[0]), std::abs(a.g - q[1]), std::abs(a.r - q[2])});
        }
    return worst;
}

// The kernel is 1 at 0 and 0 at every other whole number, so a picture resampled to its own size
// keeps its pixels. Between 1 and 2 it is negative: halfway between two pixels the weights are
// 0.5625 twice and -0.0625 twice, which add up to 1.
double CatmullRom(double x) {
    x = std::fabs(x);
    if (x < 1) return 1.5 * x * x * x - 2.5 * x * x + 1;
    if (x < 2) return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
    return 0;
}

// A direct two-dimensional bicubic of one output pixel: half-pixel centres, the kernel widened
// by the scale when shrinking, border pixels repeated, weights normalised.
double ReferenceBicubic(const cDib& s, int channel, int ox, int oy, int dw, int dh) {
    // Collects the source positions and weights for one output coordinate. Shrinking 40 to 9 gives
    // a scale of about 4.44, and the kernel then reaches 8.9 source pixels to each side; when
    // enlarging, f stays 1 and the reach is 2.
    auto axis = [](int o, int srcN, int dstN, std::vector<std::pair<int, double>>& taps) {
        const double scale = double(srcN) / dstN, f = std::max(1.0, scale);
        const double c = (o + 0.5) * scale - 0.5;
        double sum = 0;
        for (int j = int(std::floor(c - 2 * f)); j <= int(std::ceil(c + 2 * f)); ++j) {
            const double w = CatmullRom((j - c) / f);
            if (w == 0) continue;
            // The weight is taken from the unclamped position and only the index is limited, so an
            // edge pixel may appear several times in the list. That is how the border is repeated.
            taps.push_back({std::clamp(j, 0, srcN - 1), w});
            sum += w;
        }
        // A widened kernel sums to roughly the scale instead of 1, so without this division a
        // shrunken picture would come out too bright.
        for (auto& t : taps) t.second /= sum;
    };
    std::vector<std::pair<int, double>> tx, ty;
    axis(ox, s.Width(), dw, tx);
    axis(oy, s.Height(), dh, ty);
    double v = 0;
    for (auto [y, wy] : ty)
        for (auto [x, wx] : tx) {
            const Bgr p = At(s, x, y);
            v += wy * wx * (channel == 0 ? p.b : channel == 1 ? p.g : p.r);
        }
    // The negative weights can overshoot next to sharp edges, hence the limits. The result is left
    // unrounded, and the caller allows for the rounding.
    return std::clamp(v, 0.0, 255.0);
}

// A colourType of -1 means that no header was read; 0 would not do, because it is libpng's value
// for greyscale.
struct PngInfo {
    int bitDepth = 0, colourType = -1;
    uint32_t width = 0, height = 0;
};

PngInfo ReadPngHeader(const std::string& path) {
    PngInfo info;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return info;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pi = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point with a value other than 0. The block is
    // then skipped and the clean-up below still runs, so a damaged file yields the default values.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_info(png, pi);
        info.width = png_get_image_width(png, pi);
        info.height = png_get_image_height(png, pi);
        info.bitDepth = png_get_bit_depth(png, pi);
        info.colourType = png_get_color_type(png, pi);
    }
    png_destroy_read_struct(&png, &pi, nullptr);
    std::fclose(f);
    return info;
}

}  // namespace

// Every format with an encoder in the format table, a row added later too, is written under its
// own extension and decodes back as that format.
TEST(mGDIpExTest, EveryWriterWritesAFileThatDecodesBack) {
    cDib dib;
    // At width 37 a 24-bit row has 111 bytes, which is not a multiple of 4, so formats that pad
    // their rows, such as BMP, are tested with real padding.
    ASSERT_TRUE(dib.Create(37, 21, 0));
    imagingtest::FillGradient(dib);
    // The lossy writers and how far their pixels may stray; the others give the pixels back.
    const struct {
        codec::Format format;
        int tolerance;
    } lossy[] = {{codec::Format::Jpeg, 12}, {codec::Format::Gif, 20}};
    const std::vector<const pictureformats::PictureFormat*> rows = pictureformats::EncoderList();
    ASSERT_GE(rows.size(), 5u) << "BMP, GIF, JPEG, PNG and TIFF at least";
    for (const pictureformats::PictureFormat* row : rows) {
        SCOPED_TRACE(row->name);
        TempDir dir;
        const std::string path = dir.file(testsupport::Joined("a", pictureformats::DotExtension(row->kind)));
        ASSERT_TRUE(mGDIpEx::SaveDibGdip(dib, path, row->kind, 95, 24, 6));
        EXPECT_EQ(codec::DetectFormat(path), row->kind);
        Picture back;
        ASSERT_EQ(codec::LoadPicture(path, back), GpStatus::Ok);
        ASSERT_EQ(back.width, 37);
        ASSERT_EQ(back.height, 21);
        // Exact equality is the default, so a lossy format added to the table fails here until it
        // is given its own tolerance above.
        int tolerance = 0;
        for (const auto& l : lossy)
            if (l.format == row->kind) tolerance = l.tolerance;
        EXPECT_LE(MaxDifference(dib, back), tolerance);
        // The gradient has many colours, so a palette with a single entry would mean that they
        // were lost, and GIF cannot hold more than 256.
        if (row->kind == codec::Format::Gif) {
            EXPECT_GT(back.palette.size(), 1u);
            EXPECT_LE(back.palette.size(), 256u);
        }
    }
}

TEST(mGDIpExTest, PngIsEightBitRgb) {
    TempDir dir;
    cDib dib;
    ASSERT_TRUE(dib.Create(5, 4, 0x00123456));
    const std::string path = dir.file("p.png");
    ASSERT_TRUE(mGDIpEx::SaveDibGdip(dib, path, codec::Format::Png, 90, 24, 6));
    const PngInfo info = ReadPngHeader(path);
    EXPECT_EQ(info.width, 5u);
    EXPECT_EQ(info.height, 4u);
    EXPECT_EQ(info.bitDepth, 8);
    // The type without alpha is expected: the fourth byte of each pixel must not reach the file.
    EXPECT_EQ(info.colourType, PNG_COLOR_TYPE_RGB);
}

TEST(mGDIpExTest, TiffIsUncompressedThreeSamples) {
    TempDir dir;
    cDib dib;
    ASSERT_TRUE(dib.Create(6, 3, 0));
    imagingtest::FillDistinct(dib);
    const std::string path = dir.file("t.tif");
    ASSERT_TRUE(mGDIpEx::SaveDibGdip(dib, path, codec::Format::Tiff, 90, 24, 6));
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    uint16_t compression = 0, samples = 0, bits = 0;
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    EXPECT_EQ(compression, COMPRESSION_NONE);
    EXPECT_EQ(samples, 3);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(w, 6u);
    EXPECT_EQ(h, 3u);
    // The first strip row is the top row, red green blue.
    std::vector<uint8_t> row(size_t(TIFFScanlineSize(tif)));
    ASSERT_EQ(TIFFReadScanline(tif, row.data(), 0, 0), 1);
    EXPECT_EQ(row[0], At(dib, 0, 0).r);
    EXPECT_EQ(row[2], At(dib, 0, 0).b);
    TIFFClose(tif);

    // Only the uncompressed 24-bit form is written.
    EXPECT_FALSE(mGDIpEx::SaveDibGdip(dib, dir.file("lzw.tif"), codec::Format::Tiff, 90, 24, 2));
    // A refused compression value must not leave an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("lzw.tif")));
}

TEST(mGDIpExTest, GifGetsAnOptimalPaletteFromThePicture) {
    // Two colours that no fixed palette holds come back exactly.
    TempDir dir;
    cDib dib;
    ASSERT_TRUE(dib.Create(8, 8, 0x00214263));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) imagingtest::Set(dib, x, y, {200, 17, 90});
    const std::string path = dir.file("g.gif");
    ASSERT_TRUE(mGDIpEx::SaveDibGdip(dib, path, codec::Format::Gif, 90, 24, 6));
    Picture back;
    ASSERT_EQ(codec::LoadPicture(path, back), GpStatus::Ok);
    // With only two colours in the picture the palette has room for both, so any difference at all
    // would mean that the palette was not built from the picture.
    EXPECT_EQ(MaxDifference(dib, back), 0);
    EXPECT_LE(back.palette.size(), 256u);
}

// The old content is not a picture, so detecting a JPEG afterwards proves that the start of the
// file was really rewritten.
TEST(mGDIpExTest, SaveOverAnExistingFileReplacesIt) {
    TempDir dir;
    const std::string path = dir.file("x.jpg");
    testsupport::writeFile(path, "not a picture at all");
    cDib dib;
    ASSERT_TRUE(dib.Create(4, 4, 0x00FFFFFF));
    ASSERT_TRUE(mGDIpEx::SaveDibGdip(dib, path, codec::Format::Jpeg, 80, 24, 6));
    EXPECT_EQ(codec::DetectFormat(path), codec::Format::Jpeg);
}

TEST(mGDIpExTest, FailedSaveKeepsTheFormerFile) {
    cDib dib;
    // The picture has to be large enough for every encoder's output to exceed the limit of 100
    // bytes; a smaller one might be saved successfully.
    ASSERT_TRUE(dib.Create(200, 200, 0));
    imagingtest::FillGradient(dib);
    for (const pictureformats::PictureFormat* row : pictureformats::EncoderList()) {
        const codec::Format format = row->kind;
        SCOPED_TRACE(row->name);
        TempDir dir;
        const std::string path = dir.file("keep.img");
        testsupport::writeFile(path, "former");
        // Starting from true means that the check below also fails if the save never ran.
        bool saved = true;
        imagingtest::WithFileSizeLimit(100,
                                       [&] { saved = mGDIpEx::SaveDibGdip(dib, path, format, 90, 24, 6); });
        EXPECT_FALSE(saved);
        EXPECT_EQ(testsupport::readFile(path), "former");
        // The single entry is the former file itself, so an interrupted save must also clear away
        // any helper file it created.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
    // A format the program has no encoder for, and a missing picture.
    TempDir dir;
    EXPECT_FALSE(mGDIpEx::SaveDibGdip(dib, dir.file("a"), codec::Format::Ico, 90, 24, 6));
    EXPECT_FALSE(mGDIpEx::SaveDibGdip(dib, dir.file("u"), codec::Format::Unknown, 90, 24, 6));
    cDib none;
    EXPECT_FALSE(mGDIpEx::SaveDibGdip(none, dir.file("b.png"), codec::Format::Png, 90, 24, 6));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Root ignores permission bits, so the saves run as an unprivileged user; otherwise they could
// succeed in spite of the read-only folder.
TEST(mGDIpExTest, SaveIntoReadOnlyFolderKeepsTheFormerFile) {
    TempDir dir;
    const std::string path = dir.file("keep.png");
    testsupport::writeFile(path, "former");
    namespace fs = std::filesystem;
    // This call replaces the whole permission set, which removes write access for everyone while
    // the folder can still be listed and entered.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                    fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec);
    cDib dib;
    ASSERT_TRUE(dib.Create(4, 4, 0));
    for (const pictureformats::PictureFormat* row : pictureformats::EncoderList())
        EXPECT_FALSE(imagingtest::AsUnprivilegedUser([&] {
            return mGDIpEx::SaveDibGdip(dib, path, row->kind, 90, 24, 6);
        })) << row->name;
    // Giving write access back allows the counter-check: the same user can now save, so the
    // earlier failures came from the folder and not from the user or the picture.
    fs::permissions(dir.path(), fs::perms::owner_write | fs::perms::others_write, fs::perm_options::add);
    EXPECT_TRUE(imagingtest::AsUnprivilegedUser(
        [&] { return mGDIpEx::SaveDibGdip(dib, dir.file("b.png"), codec::Format::Png, 90, 24, 6); }));
    EXPECT_EQ(testsupport::readFile(path), "former");
}

TEST(mGDIpExTest, LoadPictureGdipGivesThirtyTwoBitPictures) {
    TempDir dir;
    cDib dib;
    ASSERT_TRUE(dib.Create(9, 5, 0));
    imagingtest::FillDistinct(dib);
    const std::string path = dir.file("l.png");
    ASSERT_TRUE(mGDIpEx::SaveDibGdip(dib, path, codec::Format::Png, 90, 24, 6));
    auto pic = mGDIpEx::LoadPictureGdip(path);
    ASSERT_NE(pic, nullptr);
    cDIBPal pal;
    cDIBDither dither;
    cDib loaded;
    EXPECT_EQ(loaded.CreateFromStdPicture(*pic, pal, dither), 24);
    EXPECT_EQ(MaxDifference(dib, *pic), 0);

    // The status starts as Ok so that the check notices a failed load that forgets to set it.
    GpStatus status = GpStatus::Ok;
    EXPECT_EQ(mGDIpEx::LoadPictureGdip(dir.file("missing.png"), status), nullptr);
    EXPECT_NE(status, GpStatus::Ok);
    // The text begins with the bytes of a JPEG, so recognising the type is not enough; the load
    // has to fail while decoding.
    testsupport::writeFile(dir.file("junk.jpg"), "\xFF\xD8\xFF garbage");
    EXPECT_EQ(mGDIpEx::LoadPictureGdip(dir.file("junk.jpg")), nullptr);
}

TEST(mGDIpExTest, ResampleGivesExactSizes) {
    struct Case {
        int w, h, nw, nh;
    };
    // The sizes cover an unchanged picture, shrinking, enlarging, a single source pixel, a single
    // output pixel, and one axis enlarged from 4 to 9 while the other shrinks from 200 to 3. The
    // flat colour survives only if the weights add up to 1 everywhere, at the borders too.
    const Case cases[] = {{10, 7, 10, 7}, {10, 7, 3, 2},  {10, 7, 31, 17},
                          {1, 1, 5, 3},   {97, 13, 1, 1}, {4, 200, 9, 3}};
    for (bool hq : {true, false})
        for (const Case& c : cases) {
            cDib d;
            ASSERT_TRUE(d.Create(c.w, c.h, 0x00405060));
            ASSERT_TRUE(mGDIpEx::ResampleDib(d, c.nw, c.nh, hq));
            EXPECT_EQ(d.Width(), c.nw);
            EXPECT_EQ(d.Height(), c.nh);
            EXPECT_EQ(d.Size(), c.nw * c.nh * 4);
            // A single colour stays that colour everywhere.
            for (int y = 0; y < c.nh; ++y)
                for (int x = 0; x < c.nw; ++x) ASSERT_EQ(At(d, x, y), (Bgr{0x40, 0x50, 0x60}));
        }
}

TEST(mGDIpExTest, BicubicMatchesADirectComputation) {
    struct Case {
        int w, h, nw, nh;
    };
    // In the last case the width shrinks from 17 to 6 while the height grows from 5 to 11, so each
    // axis needs its own scale and kernel width.
    const Case cases[] = {{12, 9, 12, 9}, {12, 9, 29, 20}, {40, 30, 9, 7}, {17, 5, 6, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " to " << c.nw << "x" << c.nh);
        cDib src;
        ASSERT_TRUE(src.Create(c.w, c.h, 0));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                imagingtest::Set(src, x, y,
                                 {uint8_t((x * 53 + y * 31) % 256), uint8_t(x * 255 / (c.w - 1)),
                                  uint8_t((x * y * 7) % 256)});
        // ResampleDib replaces the picture it is given, so it works on a copy and src stays
        // available for the reference.
        cDib d;
        ASSERT_TRUE(d.Create(c.w, c.h, 0));
        std::copy(src.lpBits(), src.lpBits() + src.Size(), d.lpBits());
        ASSERT_TRUE(mGDIpEx::ResampleDib(d, c.nw, c.nh, true));
        for (int y = 0; y < c.nh; ++y)
            for (int x = 0; x < c.nw; ++x) {
                const Bgr got = At(d, x, y);
                EXPECT_NEAR(got.b, ReferenceBicubic(src, 0, x, y, c.nw, c.nh), 1.0) << x << "," << y;
                EXPECT_NEAR(got.g, ReferenceBicubic(src, 1, x, y, c.nw, c.nh), 1.0) << x << "," << y;
                EXPECT_NEAR(got.r, ReferenceBicubic(src, 2, x, y, c.nw, c.nh), 1.0) << x << "," << y;
            }
    }
}

TEST(mGDIpExTest, NearestKeepsThePixelUnderEachCentre) {
    cDib d;
    ASSERT_TRUE(d.Create(4, 2, 0));
    imagingtest::FillDistinct(d);
    // A second picture with the same fill serves as the original, since d is overwritten by the
    // resampling.
    cDib src;
    ASSERT_TRUE(src.Create(4, 2, 0));
    imagingtest::FillDistinct(src);
    ASSERT_TRUE(mGDIpEx::ResampleDib(d, 8, 1, false));
    // Output x covers source x / 2; the one output row's centre lies on the boundary of the
    // two source rows and takes the upper one (memory row 1 of the bottom-up rows).
    for (int x = 0; x < 8; ++x) EXPECT_EQ(At(d, x, 0), At(src, x / 2, 0)) << x;
}

TEST(mGDIpExTest, FailedResampleKeepsThePicture) {
    cDib d;
    ASSERT_TRUE(d.Create(5, 5, 0));
    imagingtest::FillDistinct(d);
    // The bytes are copied out because the pointer itself would prove nothing if the buffer were
    // changed in place.
    const std::vector<uint8_t> before(d.lpBits(), d.lpBits() + d.Size());
    EXPECT_FALSE(mGDIpEx::ResampleDib(d, 0, 10, true));
    EXPECT_FALSE(mGDIpEx::ResampleDib(d, 10, -1, false));
    // At 4 bytes per pixel this size needs 6.4 billion bytes, more than a 32-bit integer can
    // count, so it must be refused before the old picture is given up.
    EXPECT_FALSE(mGDIpEx::ResampleDib(d, 40000, 40000, true));
    EXPECT_EQ(d.Width(), 5);
    EXPECT_EQ(std::vector<uint8_t>(d.lpBits(), d.lpBits() + d.Size()), before);
    cDib none;
    EXPECT_FALSE(mGDIpEx::ResampleDib(none, 10, 10, true));
}

// The type is matched without regard to case. An unknown type returns -1 and leaves the caller's
// Guid as it was, here still holding the value for PNG.
TEST(mGDIpExTest, EncodersByMimeType) {
    Guid jpeg, other;
    EXPECT_EQ(mGDIpEx::GetEncoderClsid("IMAGE/JPEG", jpeg), 2);
    EXPECT_EQ(mGDIpEx::GetEncoderClsid("image/png", other), 5);
    EXPECT_FALSE(jpeg == other);
    const Guid before = other;
    EXPECT_EQ(mGDIpEx::GetEncoderClsid("image/webp", other), -1);
    EXPECT_TRUE(other == before);

    Guid g;
    ASSERT_TRUE(mGDIpEx::GuidFromString(g, "{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}"));
    // The first three groups of the text are stored with their lowest byte first, so 1D5BE4B5
    // begins with B5 and ends with 1D, and FA4A begins with 4A. The last two groups keep their
    // written order, from 9C at index 8 to EB at index 15. The braces are required.
    EXPECT_EQ(g.Data[0], 0xB5);
    EXPECT_EQ(g.Data[3], 0x1D);
    EXPECT_EQ(g.Data[4], 0x4A);
    EXPECT_EQ(g.Data[8], 0x9C);
    EXPECT_EQ(g.Data[15], 0xEB);
    EXPECT_FALSE(mGDIpEx::GuidFromString(g, "1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB"));
}
