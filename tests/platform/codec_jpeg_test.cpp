// JPEG reading and writing: pixels, layout, scale, EXIF orientation, grey and CMYK sources,
// truncated files, and the settings of the files written.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "platform/PictureCodec.h"
#include "support/BytesRead.h"
#include "support/Joined.h"
#include "support/TestSupport.h"

namespace {

using testsupport::TempDir;

// A width x height BGRX picture (bottom-up); colour(x, yFromTop) gives 0x00RRGGBB.
template <class F>
std::vector<uint8_t> MakePixels(int w, int h, F colour) {
    std::vector<uint8_t> bits(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = colour(x, y);
            uint8_t* p = bits.data() + (size_t(h - 1 - y) * w + x) * 4;
            p[0] = uint8_t(c);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c >> 16);
            p[3] = 0xAB;  // never alpha: whatever is here must not matter
        }
    }
    return bits;
}

// 0x00RRGGBB of the shown pixel (x, yFromTop).
uint32_t PixelAt(const Picture& p, int x, int y) {
    const uint8_t* q = p.bits.data() + (size_t(p.height - 1 - y) * p.width + x) * 4;
    return uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16) | (uint32_t(q[3]) << 24);
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int s = 0; s < 32; s += 8) {
        if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > tolerance) return false;
    }
    return true;
}

struct JpegInfo {
    int width = 0, height = 0, components = 0;
    J_COLOR_SPACE colourSpace = JCS_UNKNOWN;
    int h0 = 0, v0 = 0;
    bool progressive = false;
};

JpegInfo ReadJpegInfo(const std::string& bytes) {
    jpeg_decompress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&c, TRUE);
    JpegInfo info{int(c.image_width),      int(c.image_height),          c.num_components,
                  c.jpeg_color_space,      c.comp_info[0].h_samp_factor, c.comp_info[0].v_samp_factor,
                  bool(c.progressive_mode)};
    jpeg_destroy_decompress(&c);
    return info;
}

// Writes a JPEG with libjpeg directly: `components` samples a pixel in `space`, rows top-down,
// and an optional APP1 payload.
void WriteJpegFile(const std::string& path, int w, int h, int components, J_COLOR_SPACE space,
                   const std::vector<uint8_t>& samples, const std::string& app1 = {},
                   bool progressive = false, int bigApp2Markers = 0) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    if (!app1.empty()) {
        jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(app1.data()),
                          unsigned(app1.size()));
    }
    // Large profile-like markers push the frame header far into the file.
    const std::string filler(60000, 'p');
    for (int i = 0; i < bigApp2Markers; ++i) {
        jpeg_write_marker(&c, JPEG_APP0 + 2, reinterpret_cast<const JOCTET*>(filler.data()),
                          unsigned(filler.size()));
    }
    for (int y = 0; y < h; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(y) * w * components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

// An EXIF block holding one orientation entry, little-endian.
std::string ExifOrientation(int orientation) {
    std::string s("Exif\0\0", 6);
    const unsigned char tiff[] = {'I',
                                  'I',
                                  42,
                                  0,
                                  8,
                                  0,
                                  0,
                                  0,  // header, IFD at 8
                                  1,
                                  0,  // one entry
                                  0x12,
                                  0x01,
                                  3,
                                  0,
                                  1,
                                  0,
                                  0,
                                  0,  // orientation, SHORT, 1
                                  (unsigned char)orientation,
                                  0,
                                  0,
                                  0,  // value
                                  0,
                                  0,
                                  0,
                                  0};  // no next IFD
    s.append(reinterpret_cast<const char*>(tiff), sizeof tiff);
    return s;
}

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

TEST(CodecJpeg, SaveAndLoadKeepsPixelsAndOrientationOfRows) {
    TempDir dir;
    // Top half red, bottom half blue, a green square at the top left: catches flipped rows
    // and swapped channels.
    auto bits = MakePixels(64, 48, [](int x, int y) {
        if (x < 16 && y < 16) return kGreen;
        return y < 24 ? kRed : kBlue;
    });
    std::string path = dir.file("out.jpg");
    ASSERT_EQ(codec::SaveJpeg(path, PixelView{64, 48, bits.data()}, 95), GpStatus::Ok);

    Picture pic;
    ASSERT_EQ(codec::LoadPicture(path, pic), GpStatus::Ok);
    EXPECT_EQ(pic.width, 64);
    EXPECT_EQ(pic.height, 48);
    EXPECT_EQ(pic.bitsPerPixel, 24);
    EXPECT_FALSE(pic.isPaletted());
    ASSERT_EQ(pic.bits.size(), size_t(64) * 48 * 4);
    EXPECT_TRUE(Near(PixelAt(pic, 4, 4), kGreen, 8)) << std::hex << PixelAt(pic, 4, 4);
    EXPECT_TRUE(Near(PixelAt(pic, 40, 4), kRed, 8)) << std::hex << PixelAt(pic, 40, 4);
    EXPECT_TRUE(Near(PixelAt(pic, 40, 44), kBlue, 8)) << std::hex << PixelAt(pic, 40, 44);
    for (size_t i = 3; i < pic.bits.size(); i += 4) ASSERT_EQ(pic.bits[i], 0) << "fourth byte at " << i;

    int w = 0, h = 0;
    ASSERT_EQ(codec::ReadPictureSize(path, w, h), GpStatus::Ok);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(codec::DetectFormat(path), codec::Format::Jpeg);
}

TEST(CodecJpeg, WritesBaselineYCbCr420AndQualityMatters) {
    TempDir dir;
    auto bits = MakePixels(
        96, 64, [](int x, int y) { return uint32_t((x * 7 + y * 3) & 255) * 0x010101u ^ (x << 16); });
    PixelView view{96, 64, bits.data()};
    ASSERT_EQ(codec::SaveJpeg(dir.file("q90.jpg"), view, 90), GpStatus::Ok);
    ASSERT_EQ(codec::SaveJpeg(dir.file("q10.jpg"), view, 10), GpStatus::Ok);
    std::string q90 = testsupport::readFile(dir.file("q90.jpg"));
    std::string q10 = testsupport::readFile(dir.file("q10.jpg"));
    JpegInfo info = ReadJpegInfo(q90);
    EXPECT_EQ(info.width, 96);
    EXPECT_EQ(info.height, 64);
    EXPECT_EQ(info.components, 3);
    EXPECT_EQ(info.colourSpace, JCS_YCbCr);
    EXPECT_EQ(info.h0, 2);
    EXPECT_EQ(info.v0, 2);
    EXPECT_FALSE(info.progressive);
    EXPECT_LT(q10.size(), q90.size());

    // The memory encoder uses the same settings: the same bytes.
    std::vector<uint8_t> mem;
    ASSERT_EQ(codec::EncodeJpeg(view, 90, mem), GpStatus::Ok);
    EXPECT_EQ(std::string(mem.begin(), mem.end()), q90);
}

TEST(CodecJpeg, QualityOutsideRangeIsClampedAndBadViewsRefused) {
    TempDir dir;
    auto bits = MakePixels(8, 8, [](int, int) { return kWhite; });
    std::vector<uint8_t> a, b;
    ASSERT_EQ(codec::EncodeJpeg(PixelView{8, 8, bits.data()}, 250, a), GpStatus::Ok);
    ASSERT_EQ(codec::EncodeJpeg(PixelView{8, 8, bits.data()}, 100, b), GpStatus::Ok);
    EXPECT_EQ(a, b);
    std::vector<uint8_t> none;
    EXPECT_EQ(codec::EncodeJpeg(PixelView{0, 8, bits.data()}, 90, none), GpStatus::InvalidParameter);
    EXPECT_EQ(codec::EncodeJpeg(PixelView{8, 8, nullptr}, 90, none), GpStatus::InvalidParameter);
    EXPECT_EQ(codec::SaveJpeg(dir.file("x.jpg"), PixelView{8, -1, bits.data()}, 90),
              GpStatus::InvalidParameter);
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.jpg")));
}

TEST(CodecJpeg, ScaledLoadPicksSmallestCoveringScale) {
    TempDir dir;
    auto bits = MakePixels(400, 200, [](int x, int) { return x < 200 ? kRed : kBlue; });
    std::string path = dir.file("big.jpg");
    ASSERT_EQ(codec::SaveJpeg(path, PixelView{400, 200, bits.data()}, 90), GpStatus::Ok);
    struct Case {
        int minW, minH, expectW, expectH;
    } cases[] = {
        {100, 50, 100, 50},    // 2/8
        {101, 50, 150, 75},    // 3/8
        {10, 10, 50, 25},      // 1/8
        {0, 0, 50, 25},        // nothing asked: the smallest
        {400, 10, 400, 200},   // whole
        {900, 900, 400, 200},  // more than there is: whole
    };
    for (const Case& c : cases) {
        Picture pic;
        int fw = 0, fh = 0;
        ASSERT_EQ(codec::LoadPictureScaled(path, c.minW, c.minH, pic, &fw, &fh), GpStatus::Ok);
        EXPECT_EQ(pic.width, c.expectW) << c.minW << "x" << c.minH;
        EXPECT_EQ(pic.height, c.expectH) << c.minW << "x" << c.minH;
        EXPECT_EQ(fw, 400);
        EXPECT_EQ(fh, 200);
        EXPECT_TRUE(Near(PixelAt(pic, 1, 1), kRed, 12));
        EXPECT_TRUE(Near(PixelAt(pic, pic.width - 2, pic.height - 2), kBlue, 12));
    }
}

// A progressive picture's coefficients are held while it decodes: its claim on the picture
// budget counts them as the file samples them (8 x 8 blocks of 128 bytes, rows and columns
// rounded up to whole sampling units), not as if every pixel held three full samples, which
// would let fewer large photos decode at once than the budget allows, and libjpeg's rows of
// samples beside them, a few hundred kilobytes here. Decoded reduced, it holds only each block's
// top-left coefficients the reduced size needs (2 bytes each), 8 bytes a block more, and the
// file's bytes but its JFIF segment (18 bytes) once, with the 8 bytes after them its bit reader
// may look at. Each load holds the block its bytes are read through.
TEST(CodecJpeg, TheMemoryClaimedCountsTheCoefficientsAsTheFileSamplesThem) {
    TempDir dir;
    const int w = 1000, h = 600;
    struct Case {
        const char* name;
        int components;
        J_COLOR_SPACE space;
        bool progressive;
        int scale;  // of 8
        uint64_t coefficients;
        bool plusFile;
    } cases[] = {
        // Y 126 x 76 blocks, Cb and Cr 63 x 38 each (4:2:0).
        {"colour.jpg", 3, JCS_RGB, true, 8, (126 * 76 + 2 * 63 * 38) * 128, false},
        {"grey.jpg", 1, JCS_GRAYSCALE, true, 8, 125 * 75 * 128, false},
        // At 2/8, Y keeps 2 x 2 coefficients a block and Cb and Cr, at half the resolution, 4 x 4.
        {"colour.jpg", 3, JCS_RGB, true, 2, 126 * 76 * (2 * 4 + 8) + 2 * 63 * 38 * (2 * 16 + 8), true},
        {"grey.jpg", 1, JCS_GRAYSCALE, true, 3, 125 * 75 * (2 * 9 + 8), true},
        // One scan: decoded row by row, nothing held.
        {"baseline.jpg", 3, JCS_RGB, false, 8, 0, false},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> samples(size_t(w) * h * size_t(c.components), 128);
        const std::string path = dir.file(c.name);
        WriteJpegFile(path, w, h, c.components, c.space, samples, {}, c.progressive);
        const uint64_t file = std::filesystem::file_size(path);
        const int sw = (w * c.scale + 7) / 8, sh = (h * c.scale + 7) / 8;
        const uint64_t claimed =
            c.scale == 8 ? codec::LoadBytes(path, w, h) : codec::LoadBytes(path, w, h, sw, sh);
        const uint64_t counted = codec::kReadBlock + uint64_t(sw) * uint64_t(sh) * 4 + c.coefficients;
        SCOPED_TRACE(testsupport::Joined(c.name, " at ", c.scale, "/8"));
        if (c.plusFile) {
            EXPECT_EQ(claimed, counted + (file - 18) + 8);
        } else if (c.progressive) {
            EXPECT_GE(claimed, counted);
            EXPECT_LT(claimed, counted + (uint64_t(512) << 10));
        } else {
            EXPECT_EQ(claimed, counted);
        }
    }
}

TEST(CodecJpeg, ExifOrientationIsApplied) {
    TempDir dir;
    // Stored 32 x 16 with a red top-left quadrant on white.
    const int w = 32, h = 16;
    std::vector<uint8_t> rgb(size_t(w) * h * 3, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = rgb.data() + (size_t(y) * w + x) * 3;
            p[1] = p[2] = 0;
        }
    // Quadrant of the shown picture that is red, for orientations 1 to 8.
    enum { TL, TR, BR, BL };
    const int redQuadrant[9] = {0, TL, TR, BR, BL, TL, TR, BR, BL};
    for (int o = 1; o <= 8; ++o) {
        std::string path = dir.file(testsupport::Joined("o", o, ".jpg"));
        WriteJpegFile(path, w, h, 3, JCS_RGB, rgb, ExifOrientation(o));
        Picture pic;
        ASSERT_EQ(codec::LoadPicture(path, pic), GpStatus::Ok) << o;
        bool turned = o >= 5;
        ASSERT_EQ(pic.width, turned ? h : w) << o;
        ASSERT_EQ(pic.height, turned ? w : h) << o;
        int qx[4] = {pic.width / 4, pic.width * 3 / 4, pic.width * 3 / 4, pic.width / 4};
        int qy[4] = {pic.height / 4, pic.height / 4, pic.height * 3 / 4, pic.height * 3 / 4};
        for (int q = 0; q < 4; ++q) {
            uint32_t expect = q == redQuadrant[o] ? kRed : kWhite;
            EXPECT_TRUE(Near(PixelAt(pic, qx[q], qy[q]), expect, 16))
                << "orientation " << o << " quadrant " << q << std::hex << " got "
                << PixelAt(pic, qx[q], qy[q]);
        }
        int sw = 0, sh = 0;
        ASSERT_EQ(codec::ReadPictureSize(path, sw, sh), GpStatus::Ok);
        EXPECT_EQ(sw, pic.width);
        EXPECT_EQ(sh, pic.height);
        // A reduced load honours the orientation too, and compares against the shown size.
        Picture small;
        int fw = 0, fh = 0;
        ASSERT_EQ(codec::LoadPictureScaled(path, 1, 1, small, &fw, &fh), GpStatus::Ok);
        EXPECT_EQ(fw, pic.width);
        EXPECT_EQ(fh, pic.height);
        EXPECT_EQ(small.width, pic.width / 8);
        EXPECT_EQ(small.height, pic.height / 8);
    }
}

// A frame header that follows large segments is found by stepping over them: the size read
// reads their markers and lengths, not the file, however long it goes on after the picture.
TEST(CodecJpeg, SizeIsReadWhenTheHeaderLiesFarIntoTheFile) {
    TempDir dir;
    std::vector<uint8_t> rgb(size_t(24) * 8 * 3, 128);
    std::string path = dir.file("profiles.jpg");
    WriteJpegFile(path, 24, 8, 3, JCS_RGB, rgb, ExifOrientation(8), false, 6);
    const uint64_t picture = std::filesystem::file_size(path);
    ASSERT_GT(picture, 360000u);
    // A gigabyte of zeros after the picture, which take no disk.
    std::filesystem::resize_file(path, picture + (uint64_t(1) << 30));
    const uint64_t before = testsupport::BytesRead();
    int w = 0, h = 0;
    ASSERT_EQ(codec::ReadPictureSize(path, w, h), GpStatus::Ok);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 24);
    EXPECT_LT(testsupport::BytesRead() - before, uint64_t(2) << 20);
    Picture pic;
    ASSERT_EQ(codec::LoadPicture(path, pic), GpStatus::Ok);
    EXPECT_EQ(pic.width, 8);
    EXPECT_LT(testsupport::BytesRead() - before, uint64_t(4) << 20);
}

// A file that starts as a JPEG and holds only zeros after its first segment is damaged where the
// next marker must be. libjpeg steps over stray bytes before a marker, and so does the header's
// walk, but no more than a few megabytes of them: the size read and the load refuse the file
// after that, not after reading three gigabytes, and the size read reports it as a damaged
// picture, not as a file whose header does not read.
TEST(CodecJpeg, AJpegStartFollowedByZerosIsRefusedAfterAFewMegabytes) {
    TempDir dir;
    const std::string path = dir.file("zeros.jpg");
    testsupport::writeFile(path, std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01", 12));
    std::filesystem::resize_file(path, uint64_t(3) << 30);
    const uint64_t before = testsupport::BytesRead();
    int w = 0, h = 0;
    bool refused = false;
    EXPECT_EQ(codec::ReadPictureSize(path, w, h, &refused), GpStatus::InvalidParameter);
    EXPECT_TRUE(refused);
    Picture pic;
    EXPECT_EQ(codec::LoadPicture(path, pic), GpStatus::InvalidParameter);
    EXPECT_LT(testsupport::BytesRead() - before, uint64_t(12) << 20);
}

// libjpeg refuses a side past 65,500 before it gives the picture's size; the header's walk reads
// the size from the frame header, so the picture is refused as one past the limits, its header
// read, as a picture past the limits in any other format is.
TEST(CodecJpeg, AFrameWiderThanLibjpegTakesIsRefusedWithItsHeaderRead) {
    TempDir dir;
    const std::string path = dir.file("wide.jpg");
    const auto bits = MakePixels(40, 30, [](int x, int y) { return uint32_t(x * 6 + y * 0x0800); });
    ASSERT_EQ(codec::SaveJpeg(path, PixelView{40, 30, bits.data()}, 90), GpStatus::Ok);
    std::string bytes = testsupport::readFile(path);
    const size_t frame = bytes.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    bytes.replace(frame + 7, 2, "\xFF\xFF");  // the width
    testsupport::writeFile(path, bytes);
    int w = 0, h = 0;
    bool refused = false;
    EXPECT_EQ(codec::ReadPictureSize(path, w, h, &refused), GpStatus::OutOfMemory);
    EXPECT_TRUE(refused);
    Picture pic;
    EXPECT_EQ(codec::LoadPicture(path, pic), GpStatus::OutOfMemory);
}

TEST(CodecJpeg, GreyAndCmykSourcesLoadAsColour) {
    TempDir dir;
    // Grey ramp.
    std::vector<uint8_t> grey(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) grey[size_t(y) * 16 + x] = uint8_t(x < 8 ? 40 : 200);
    WriteJpegFile(dir.file("grey.jpg"), 16, 16, 1, JCS_GRAYSCALE, grey);
    Picture pic;
    ASSERT_EQ(codec::LoadPicture(dir.file("grey.jpg"), pic), GpStatus::Ok);
    EXPECT_EQ(pic.bitsPerPixel, 24);
    EXPECT_TRUE(Near(PixelAt(pic, 2, 2), 0x282828, 3)) << std::hex << PixelAt(pic, 2, 2);
    EXPECT_TRUE(Near(PixelAt(pic, 13, 13), 0xC8C8C8, 3)) << std::hex << PixelAt(pic, 13, 13);

    // CMYK as Adobe writes it (inks stored inverted): left red, right black.
    std::vector<uint8_t> cmyk(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = cmyk.data() + (size_t(y) * 16 + x) * 4;
            if (x < 8) {
                p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
            } else {
                p[0] = 255, p[1] = 255, p[2] = 255, p[3] = 0;
            }
        }
    WriteJpegFile(dir.file("cmyk.jpg"), 16, 16, 4, JCS_CMYK, cmyk);
    ASSERT_EQ(ReadJpegInfo(testsupport::readFile(dir.file("cmyk.jpg"))).components, 4);
    ASSERT_EQ(codec::LoadPicture(dir.file("cmyk.jpg"), pic), GpStatus::Ok);
    EXPECT_TRUE(Near(PixelAt(pic, 2, 2), kRed, 6)) << std::hex << PixelAt(pic, 2, 2);
    EXPECT_TRUE(Near(PixelAt(pic, 13, 13), 0, 6)) << std::hex << PixelAt(pic, 13, 13);
}

TEST(CodecJpeg, TruncatedFilesFailWhole) {
    TempDir dir;
    std::vector<uint8_t> rgb(size_t(64) * 64 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 37 + (i >> 7));
    for (bool progressive : {false, true}) {
        std::string full = dir.file(progressive ? "p.jpg" : "b.jpg");
        WriteJpegFile(full, 64, 64, 3, JCS_RGB, rgb, {}, progressive);
        std::string bytes = testsupport::readFile(full);
        for (size_t keep : {bytes.size() / 2, bytes.size() - 40, size_t(200), size_t(3)}) {
            std::string cut = dir.file("cut.jpg");
            testsupport::writeFile(cut, bytes.substr(0, keep));
            Picture pic;
            pic.width = 5;  // a failed load leaves no picture behind
            EXPECT_NE(codec::LoadPicture(cut, pic), GpStatus::Ok) << progressive << " " << keep;
            EXPECT_TRUE(pic.isNull());
            Picture scaled;
            EXPECT_NE(codec::LoadPictureScaled(cut, 8, 8, scaled), GpStatus::Ok)
                << progressive << " " << keep;
        }
    }
}

// A read for a moment decodes into the block its thread kept from its last read, larger or
// smaller, without clearing it first: each picture shows its own pixels and none of the
// earlier one's, also when the file ends early and the decoder makes the missing rows up.
TEST(CodecJpeg, AReadIntoTheThreadsKeptBlockShowsNothingOfTheLastPicture) {
    TempDir dir;
    const auto solid = [](int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> rgb(size_t(w) * h * 3);
        for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
        return rgb;
    };
    WriteJpegFile(dir.file("red.jpg"), 800, 600, 3, JCS_RGB, solid(800, 600, 255, 0, 0));
    WriteJpegFile(dir.file("blue.jpg"), 400, 200, 3, JCS_RGB, solid(400, 200, 0, 0, 255), {}, true);
    WriteJpegFile(dir.file("white.jpg"), 640, 480, 1, JCS_GRAYSCALE, solid(640, 480, 255, 255, 255));
    // A white picture ended after a third of its scan: libjpeg makes the rest up.
    const std::string whole = testsupport::readFile(dir.file("white.jpg"));
    testsupport::writeFile(dir.file("cut.jpg"), whole.substr(0, whole.size() / 3) + "\xFF\xD9");
    struct Read {
        const char* name;
        int minW, minH, w, h;
        uint32_t colour;  // every pixel, or 0 for a file whose rows are made up
    } reads[] = {
        {"red.jpg", 400, 300, 400, 300, kRed}, {"blue.jpg", 100, 50, 100, 50, kBlue},
        {"red.jpg", 400, 300, 400, 300, kRed}, {"white.jpg", 320, 240, 320, 240, kWhite},
        {"red.jpg", 400, 300, 400, 300, kRed}, {"cut.jpg", 320, 240, 320, 240, 0},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.name);
        int seen = 0, wrong = 0, red = 0, fourth = 0;
        const GpStatus st =
            codec::ReadPictureScaled(dir.file(r.name), r.minW, r.minH, [&](const PixelView& v) {
                ASSERT_EQ(v.width, r.w);
                ASSERT_EQ(v.height, r.h);
                for (size_t i = 0; i < size_t(v.width) * size_t(v.height); ++i) {
                    const uint8_t* p = v.bits + i * 4;
                    const uint32_t c = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
                    ++seen;
                    if (r.colour && !Near(c, r.colour, 12)) ++wrong;
                    if (r.colour != kRed && Near(c, kRed, 60)) ++red;
                    if (p[3] != 0) ++fourth;
                }
            });
        ASSERT_EQ(st, GpStatus::Ok);
        EXPECT_EQ(seen, r.w * r.h);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(red, 0);
        EXPECT_EQ(fourth, 0);
    }
}

}  // namespace
