// TIFF reading (through libtiff's RGBA path: compression, byte order, alpha, the Orientation
// tag) and writing (uncompressed, three 8-bit samples, RGB); broken offsets and truncation fail.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/PictureCodec.h"
#include "support/Joined.h"
#include "support/OrientedTiff.h"
#include "support/TestSupport.h"

namespace {

using testsupport::TempDir;

uint32_t PixelAt(const Picture& p, int x, int y) {
    const uint8_t* q = p.bits.data() + (size_t(p.height - 1 - y) * p.width + x) * 4;
    return uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16) | (uint32_t(q[3]) << 24);
}

// Writes a TIFF with libtiff: `samples` per pixel (4 = RGB + unassociated alpha), rows top-down.
// Its directory also holds a description, the software's name and an XMP packet, which the
// reader steps over (among the tags it uses and after them).
void WriteTiffFile(const std::string& path, const char* mode, int w, int h, int samples, uint16_t compression,
                   const std::vector<uint8_t>& rows, int rowsPerStrip) {
    TIFF* t = TIFFOpen(path.c_str(), mode);
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    if (samples == 4) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip));
    TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION, "A description the reader does not use");
    TIFFSetField(t, TIFFTAG_SOFTWARE, "Lumarind tests");
    const std::string xmp(300, 'x');
    TIFFSetField(t, TIFFTAG_XMLPACKET, uint32_t(xmp.size()), xmp.data());
    for (int y = 0; y < h; ++y) {
        ASSERT_EQ(
            TIFFWriteScanline(t, const_cast<uint8_t*>(rows.data()) + size_t(y) * w * samples, uint32_t(y), 0),
            1);
    }
    TIFFClose(t);
}

TEST(CodecTiff, SaveWritesUncompressedEightBitRgb) {
    TempDir dir;
    const int w = 9, h = 4;
    std::vector<uint8_t> bits(size_t(w) * h * 4);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(i * 29 + 3);
    std::string path = dir.file("out.tif");
    ASSERT_EQ(codec::SaveTiff(path, PixelView{w, h, bits.data()}), GpStatus::Ok);

    TIFF* t = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(t, nullptr);
    uint32_t tw = 0, th = 0;
    uint16_t samples = 0, bps = 0, photometric = 0, compression = 0, planar = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &tw);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &th);
    TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(t, TIFFTAG_PLANARCONFIG, &planar);
    EXPECT_EQ(tw, uint32_t(w));
    EXPECT_EQ(th, uint32_t(h));
    EXPECT_EQ(samples, 3);
    EXPECT_EQ(bps, 8);
    EXPECT_EQ(photometric, PHOTOMETRIC_RGB);
    EXPECT_EQ(compression, COMPRESSION_NONE);
    EXPECT_EQ(planar, PLANARCONFIG_CONTIG);
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        ASSERT_EQ(TIFFReadScanline(t, row.data(), uint32_t(y), 0), 1);
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = bits.data() + (size_t(h - 1 - y) * w + x) * 4;
            ASSERT_EQ(row[size_t(x) * 3], s[2]);
            ASSERT_EQ(row[size_t(x) * 3 + 1], s[1]);
            ASSERT_EQ(row[size_t(x) * 3 + 2], s[0]);
        }
    }
    TIFFClose(t);

    Picture pic;
    ASSERT_EQ(codec::LoadPicture(path, pic), GpStatus::Ok);
    EXPECT_EQ(pic.bitsPerPixel, 24);
    for (size_t i = 0; i < bits.size(); ++i) ASSERT_EQ(pic.bits[i], (i % 4 == 3) ? 0 : bits[i]) << i;
}

TEST(CodecTiff, LoadsCompressedBigEndianAndAlphaOverBlack) {
    TempDir dir;
    // Two pixels a row: opaque red, half-transparent white; three rows in strips of two.
    std::vector<uint8_t> rgba;
    rgba.reserve(3 * 8);
    for (int y = 0; y < 3; ++y) rgba.insert(rgba.end(), {255, 0, 0, 255, 255, 255, 255, 128});
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 3; ++y) rgb.insert(rgb.end(), {0, 0, 255, uint8_t(y * 100), 0, 0});
    struct Case {
        const char* name;
        const char* mode;
        int samples;
        uint16_t compression;
        const std::vector<uint8_t>* rows;
        uint32_t left, right;
        int bitsPerPixel;
    } cases[] = {
        {"rgba_lzw_le.tif", "w", 4, COMPRESSION_LZW, &rgba, 0xFF0000, 0x808080, 32},
        {"rgba_deflate_be.tif", "wb", 4, COMPRESSION_ADOBE_DEFLATE, &rgba, 0xFF0000, 0x808080, 32},
        {"rgb_packbits_be.tif", "wb", 3, COMPRESSION_PACKBITS, &rgb, 0x0000FF, 0x000000, 24},
        {"rgba_lzw_bigtiff_be.tif", "wb8", 4, COMPRESSION_LZW, &rgba, 0xFF0000, 0x808080, 32},
        {"rgb_deflate_bigtiff_le.tif", "wl8", 3, COMPRESSION_ADOBE_DEFLATE, &rgb, 0x0000FF, 0x000000, 24},
    };
    for (const Case& c : cases) {
        std::string path = dir.file(c.name);
        WriteTiffFile(path, c.mode, 2, 3, c.samples, c.compression, *c.rows, 2);
        Picture pic;
        ASSERT_EQ(codec::LoadPicture(path, pic), GpStatus::Ok) << c.name;
        EXPECT_EQ(pic.width, 2);
        EXPECT_EQ(pic.height, 3);
        EXPECT_EQ(pic.bitsPerPixel, c.bitsPerPixel) << c.name;
        EXPECT_EQ(PixelAt(pic, 0, 0), c.left) << c.name << std::hex << " " << PixelAt(pic, 0, 0);
        EXPECT_EQ(PixelAt(pic, 1, 0), c.right) << c.name << std::hex << " " << PixelAt(pic, 1, 0);
        int w = 0, h = 0;
        ASSERT_EQ(codec::ReadPictureSize(path, w, h), GpStatus::Ok);
        EXPECT_EQ(w, 2);
        EXPECT_EQ(h, 3);
    }
    // Rows keep their order: the bottom row of the packbits file is the third row written.
    Picture pic;
    ASSERT_EQ(codec::LoadPicture(dir.file("rgb_packbits_be.tif"), pic), GpStatus::Ok);
    EXPECT_EQ(PixelAt(pic, 1, 2), 0xC80000u);
}

// The first pixel (x, y from the top) where two pictures of one size differ, or "none".
std::string FirstDifference(const Picture& a, const Picture& b) {
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (PixelAt(a, x, y) != PixelAt(b, x, y)) return std::to_string(x) + ", " + std::to_string(y);
    return "none";
}

TEST(CodecTiff, OrientationTagShowsThePictureTurnedAsEveryViewerDoes) {
    TempDir dir;
    const Picture stored = orientedtiff::Asymmetric(97, 61);
    struct Case {
        int value;
        bool tiled;
        orientedtiff::Entry entry;
        int shown;  // the orientation the picture shows
    };
    std::vector<Case> cases;
    for (int o = 1; o <= 8; ++o) cases.insert(cases.end(), {{o, false, {}, o}, {o, true, {}, o}});
    // Values the tag does not define show the picture as stored.
    cases.insert(cases.end(), {{0, false, {}, 1}, {9, false, {}, 1}, {9, true, {}, 1}});
    // One value of any integer type counts, as libtiff reads the tag: a LONG8 of a classic file
    // from where its field points, of a BigTIFF from the field itself.
    cases.insert(cases.end(), {{6, false, {TIFF_LONG, 1}, 6},
                               {6, true, {TIFF_LONG, 1}, 6},
                               {3, false, {TIFF_SSHORT, 1}, 3},
                               {8, true, {TIFF_SSHORT, 1}, 8},
                               {7, false, {TIFF_SLONG, 1}, 7},
                               {5, false, {TIFF_BYTE, 1}, 5},
                               {2, true, {TIFF_SBYTE, 1}, 2},
                               {6, false, {TIFF_LONG8, 1}, 6},
                               {6, true, {TIFF_LONG8, 1}, 6},
                               {4, false, {TIFF_SLONG8, 1}, 4}});
    // Nothing else does: a negative value, one past a SHORT's range, several values or none, or a
    // type that holds no integer.
    cases.insert(cases.end(), {{-6, false, {TIFF_SSHORT, 1}, 1},
                               {-6, true, {TIFF_SLONG8, 1}, 1},
                               {0x10006, false, {TIFF_LONG, 1}, 1},
                               {6, false, {TIFF_SHORT, 2}, 1},
                               {6, true, {TIFF_SHORT, 2}, 1},
                               {6, false, {TIFF_SHORT, 0}, 1},
                               {6, false, {TIFF_UNDEFINED, 1}, 1},
                               {6, false, {TIFF_RATIONAL, 1}, 1}});
    for (const Case& c : cases) {
        const std::string name = testsupport::Joined("o", c.value, "_type", c.entry.type, "x", c.entry.count,
                                                     c.tiled ? "_tiles" : "_strips");
        SCOPED_TRACE(name);
        const std::string path = dir.file(name + ".tif");
        orientedtiff::Write(path, stored, c.value, c.tiled, c.entry);
        const Picture expected = orientedtiff::Shown(stored, c.shown);

        Picture pic;
        ASSERT_EQ(codec::LoadPicture(path, pic), GpStatus::Ok);
        ASSERT_EQ(pic.width, expected.width);
        ASSERT_EQ(pic.height, expected.height);
        EXPECT_EQ(FirstDifference(pic, expected), "none");

        int w = 0, h = 0;
        ASSERT_EQ(codec::ReadPictureSize(path, w, h), GpStatus::Ok);
        EXPECT_EQ(w, expected.width);
        EXPECT_EQ(h, expected.height);

        // A reduced load reports the shown size and reduces the shown picture: the same as the
        // shown picture stored plainly gives.
        const std::string plain = dir.file(name + ".png");
        ASSERT_EQ(codec::SavePng(plain, PixelView{expected.width, expected.height, expected.bits.data()}),
                  GpStatus::Ok);
        Picture small, plainSmall;
        int fw = 0, fh = 0;
        ASSERT_EQ(codec::LoadPictureScaled(path, 12, 12, small, &fw, &fh), GpStatus::Ok);
        ASSERT_EQ(codec::LoadPictureScaled(plain, 12, 12, plainSmall), GpStatus::Ok);
        EXPECT_EQ(fw, expected.width);
        EXPECT_EQ(fh, expected.height);
        ASSERT_EQ(small.width, plainSmall.width);
        ASSERT_EQ(small.height, plainSmall.height);
        ASSERT_LT(small.width, expected.width);
        EXPECT_EQ(FirstDifference(small, plainSmall), "none");
    }
}

// Points the first strip of a little-endian, single-strip TIFF past the end of the file.
std::string WithStripOffsetPastEnd(std::string bytes) {
    auto u16 = [&](size_t o) { return uint16_t(uint8_t(bytes[o]) | (uint8_t(bytes[o + 1]) << 8)); };
    auto u32 = [&](size_t o) { return uint32_t(u16(o)) | (uint32_t(u16(o + 2)) << 16); };
    size_t ifd = u32(4);
    for (unsigned i = 0, n = u16(ifd); i < n; ++i) {
        size_t e = ifd + 2 + i * 12;
        if (u16(e) == TIFFTAG_STRIPOFFSETS && u16(e + 2) == TIFF_LONG && u32(e + 4) == 1) {
            uint32_t past = uint32_t(bytes.size() + 100000);
            std::memcpy(&bytes[e + 8], &past, 4);
        }
    }
    return bytes;
}

TEST(CodecTiff, OffsetsPastTheEndAndTruncationFail) {
    TempDir dir;
    const int w = 32, h = 16;
    std::vector<uint8_t> rgb(size_t(w) * h * 3, 77);
    std::string good = dir.file("good.tif");
    WriteTiffFile(good, "w", w, h, 3, COMPRESSION_NONE, rgb, h);
    Picture pic;
    ASSERT_EQ(codec::LoadPicture(good, pic), GpStatus::Ok);
    std::string bytes = testsupport::readFile(good);

    std::string pastEnd = WithStripOffsetPastEnd(bytes);
    ASSERT_NE(pastEnd, bytes);
    testsupport::writeFile(dir.file("offset_past_end.tif"), pastEnd);
    Picture bad;
    EXPECT_NE(codec::LoadPicture(dir.file("offset_past_end.tif"), bad), GpStatus::Ok);
    EXPECT_TRUE(bad.isNull());

    // libtiff puts the pixels before the directory: cut into the pixels, and into the header.
    for (size_t keep : {size_t(8 + w * h * 3 / 2), size_t(6)}) {
        testsupport::writeFile(dir.file("cut.tif"), bytes.substr(0, keep));
        Picture cut;
        EXPECT_NE(codec::LoadPicture(dir.file("cut.tif"), cut), GpStatus::Ok) << keep;
        EXPECT_TRUE(cut.isNull());
    }
}

}  // namespace
