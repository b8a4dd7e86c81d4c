// A read of a picture file that the program's end stops, or that the system fails (EIO), in every
// reader and at every read: the load gives Aborted (the end) or Win32Error with the system's
// reason (EIO), with nothing made and every buffer sound, on each road a picture is read by; a
// file cut short stays a damaged picture.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/PictureCodec.h"
#include "support/LibjpegFiles.h"
#include "support/OrientedTiff.h"
#include "support/ReadFaults.h"
#include "support/RleBmp.h"
#include "support/TestSupport.h"

namespace {

using rlebmp::PutLe16;
using rlebmp::PutLe32;
using testsupport::NumberedReadFault;
using testsupport::ReadFault;
using testsupport::TempDir;

// Pixels that hardly compress, so that a file holds its picture in many of its bytes.
Picture Noise(int w, int h) {
    Picture p;
    p.width = w;
    p.height = h;
    p.bits.resize(size_t(w) * size_t(h) * 4);
    uint32_t state = 12345;
    for (size_t i = 0; i < p.bits.size(); ++i) {
        state = state * 1103515245u + 12345u;
        p.bits[i] = (i % 4 == 3) ? 0 : uint8_t(state >> 16);
    }
    return p;
}

PixelView View(const Picture& p) {
    return PixelView{p.width, p.height, p.bits.data()};
}

// An interlaced 8-bit RGB PNG of `p`.
void WriteInterlacedPng(const std::string& path, const Picture& p) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    std::vector<png_bytep> rows(size_t(p.height));
    for (int y = 0; y < p.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(p.bits.data() + size_t(y) * size_t(p.width) * 4);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// A GIF of 256 greys whose indices are the first byte of each pixel of `p`, rows in the file's
// order (its four passes when interlaced).
void WriteGif(const std::string& path, const Picture& p, bool interlaced) {
    int err = 0;
    GifFileType* g = EGifOpenFileName(path.c_str(), false, &err);
    ASSERT_NE(g, nullptr);
    std::vector<GifColorType> greys(256);
    for (int i = 0; i < 256; ++i) greys[size_t(i)] = {GifByteType(i), GifByteType(i), GifByteType(i)};
    ColorMapObject* map = GifMakeMapObject(256, greys.data());
    ASSERT_EQ(EGifPutScreenDesc(g, p.width, p.height, 8, 0, map), GIF_OK);
    ASSERT_EQ(EGifPutImageDesc(g, 0, 0, p.width, p.height, interlaced, nullptr), GIF_OK);
    std::vector<int> order;
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
        for (int y = interlaced ? start[pass] : 0; y < p.height; y += interlaced ? step[pass] : 1)
            order.push_back(y);
    std::vector<GifPixelType> line(size_t(p.width));
    for (int y : order) {
        for (int x = 0; x < p.width; ++x)
            line[size_t(x)] = p.bits[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
        ASSERT_EQ(EGifPutLine(g, line.data(), p.width), GIF_OK);
    }
    EGifCloseFile(g, &err);
    GifFreeMapObject(map);
}

// An RLE8 BMP of the first byte of each pixel of `p`, every pixel a run of its own.
std::string Rle8Bmp(const Picture& p) {
    std::vector<std::vector<uint8_t>> rows(size_t(p.height), std::vector<uint8_t>(size_t(p.width)));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) rows[y][x] = p.bits[(y * size_t(p.width) + x) * 4];
    return rlebmp::File(p.width, p.height, 8, rlebmp::OnePixelCodes(rows, false, false));
}

// A deflate-compressed RGB TIFF of `p` in strips of 8 rows.
void WriteDeflateTiff(const std::string& path, const Picture& p) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(p.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(p.height));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_ADOBE_DEFLATE));
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(8));
    std::vector<uint8_t> row(size_t(p.width) * 3);
    bool written = true;
    for (int y = 0; y < p.height; ++y) {
        for (size_t x = 0; x < size_t(p.width); ++x)
            std::copy_n(&p.bits[(size_t(y) * size_t(p.width) + x) * 4], 3, &row[x * 3]);
        written = written && TIFFWriteScanline(t, row.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(t);
    ASSERT_TRUE(written) << path;
}

// An icon of one entry: `entry`'s bytes, `w` x `h` at `bitCount` bits.
std::string Ico(int w, int h, int bitCount, const std::string& entry) {
    std::string s;
    PutLe16(s, 0), PutLe16(s, 1), PutLe16(s, 1);
    s += char(w & 255), s += char(h & 255), s += char(0), s += char(0);
    PutLe16(s, 1), PutLe16(s, uint32_t(bitCount)), PutLe32(s, uint32_t(entry.size())), PutLe32(s, 22);
    return s + entry;
}

// A 32-bit bitmap entry of `p` without alpha, so that its AND mask is read too.
std::string BitmapEntry(const Picture& p) {
    std::string s;
    PutLe32(s, 40), PutLe32(s, uint32_t(p.width)), PutLe32(s, uint32_t(p.height * 2)), PutLe16(s, 1);
    PutLe16(s, 32);
    for (int i = 0; i < 6; ++i) PutLe32(s, 0);
    s.append(reinterpret_cast<const char*>(p.bits.data()), p.bits.size());
    s += std::string(size_t((p.width + 31) / 32 * 4) * size_t(p.height), '\0');
    return s;
}

// A 32-bit BMP of `p` whose V5 header names an alpha mask, each pixel's alpha its blue byte.
std::string AlphaBmp(const Picture& p) {
    std::string s = "BM";
    PutLe32(s, uint32_t(14 + 124 + p.bits.size())), PutLe32(s, 0), PutLe32(s, 14 + 124);
    PutLe32(s, 124), PutLe32(s, uint32_t(p.width)), PutLe32(s, uint32_t(p.height)), PutLe16(s, 1);
    PutLe16(s, 32), PutLe32(s, 3);  // bit fields
    for (int i = 0; i < 5; ++i) PutLe32(s, 0);
    PutLe32(s, 0xFF0000), PutLe32(s, 0xFF00), PutLe32(s, 0xFF), PutLe32(s, 0xFF000000);
    s.resize(14 + 124, '\0');
    for (size_t i = 0; i < p.bits.size(); i += 4)
        s += std::string{char(p.bits[i]), char(p.bits[i + 1]), char(p.bits[i + 2]), char(p.bits[i])};
    return s;
}

// A reader takes a small file in one read of a block; the files below hold a long part their
// picture does not use before its data, so that the data is read in pieces as the decoder asks
// for them: after a skip past the first block, in reads that grow from a small one, or in the
// next block.
constexpr size_t kPastOneBlock = size_t(codec::kReadBlock) + 1000;

// `jpeg` with a comment segment of the longest length after its start marker, that the reader
// skips, beginning the reads of its data a block further on.
std::string WithLongComment(const std::string& jpeg) {
    return jpeg.substr(0, 2) + "\xFF\xFE\xFF\xFF" + std::string(65533, 'c') + jpeg.substr(2);
}

// `png` with a private chunk its reader skips after its header chunk, past a block of the file.
std::string WithPrivateChunk(const std::string& png) {
    std::string chunk = "prVt" + std::string(kPastOneBlock, 'p');
    const uint32_t length = uint32_t(chunk.size() - 4), crc = testsupport::crc32(chunk);
    const auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char((v >> 16) & 255), char((v >> 8) & 255), char(v & 255)};
    };
    return png.substr(0, 33) + be32(length) + chunk + be32(crc) + png.substr(33);
}

// `gif` (of a global table of 256 entries) with a comment extension before its frame that ends
// just before the end of the file's first block, so that the frame's codes run over into the
// next one.
std::string WithComment(const std::string& gif) {
    const size_t at = 13 + 256 * 3;
    std::string comment = "\x21\xFE";
    while (at + comment.size() + 256 < size_t(codec::kReadBlock) - 300)
        comment += char(255) + std::string(255, 'g');
    return gif.substr(0, at) + comment + '\0' + gif.substr(at);
}

struct PictureFile {
    std::string name;
    std::string path;
};

// One small file of each kind of reading: a reader a row at a time (BMP, a bitmap icon; a BMP with
// alpha reads its rows once first, to see whether its alpha is used), through a block of its file
// (RLE, JPEG, PNG, GIF, a PNG icon), in scans or passes (progressive JPEG, interlaced PNG and GIF,
// these three with their data in pieces after a long unused part), a strip or a tile at a time
// (TIFF). Each picture is 32 x 32.
std::vector<PictureFile> EveryKindOfReader(const TempDir& dir) {
    const Picture noise = Noise(32, 32);
    std::vector<PictureFile> files;
    const auto add = [&](const std::string& name) {
        files.push_back({name, dir.file(name)});
        return files.back().path;
    };
    EXPECT_EQ(codec::SaveJpeg(add("baseline.jpg"), View(noise), 90), GpStatus::Ok);
    EXPECT_EQ(codec::SaveJpeg(add("progressive.jpg"), View(noise), 90), GpStatus::Ok);
    EXPECT_TRUE(testsupport::makeProgressive(files.back().path));
    testsupport::writeFile(files.back().path, WithLongComment(testsupport::readFile(files.back().path)));
    EXPECT_EQ(codec::SavePng(add("plain.png"), View(noise)), GpStatus::Ok);
    WriteInterlacedPng(add("interlaced.png"), noise);
    testsupport::writeFile(files.back().path, WithPrivateChunk(testsupport::readFile(files.back().path)));
    WriteGif(add("plain.gif"), noise, false);
    WriteGif(add("interlaced.gif"), noise, true);
    testsupport::writeFile(files.back().path, WithComment(testsupport::readFile(files.back().path)));
    EXPECT_EQ(codec::SaveBmp(add("plain.bmp"), View(noise)), GpStatus::Ok);
    testsupport::writeFile(add("runs.bmp"), Rle8Bmp(noise));
    testsupport::writeFile(add("alpha.bmp"), AlphaBmp(noise));
    orientedtiff::Write(add("strips.tif"), noise, 1, false);
    orientedtiff::Write(add("tiles.tif"), noise, 1, true);
    WriteDeflateTiff(add("deflate.tif"), noise);
    testsupport::writeFile(add("bitmap.ico"), Ico(32, 32, 32, BitmapEntry(noise)));
    EXPECT_EQ(codec::SavePng(dir.file("entry.png"), View(noise)), GpStatus::Ok);
    testsupport::writeFile(add("png.ico"), Ico(32, 32, 32, testsupport::readFile(dir.file("entry.png"))));
    return files;
}

// How a load went: its status and whether it made a picture.
struct Outcome {
    GpStatus status = GpStatus::GenericError;
    bool made = false;
};

// A picture the loads must let go when they fail.
Picture Held() {
    return testsupport::SolidPicture(2, 2, 1, 2, 3);
}

// Every road a picture file is read by: the size read, the whole picture, a reduced picture and
// a picture for a box (reduced too).
struct Road {
    const char* name;
    std::function<Outcome(const std::string& path)> load;
};
const Road kRoads[] = {
    {"size",
     [](const std::string& path) {
         int w = 0, h = 0;
         const GpStatus st = codec::ReadPictureSize(path, w, h);
         return Outcome{st, st == GpStatus::Ok && w == 32 && h == 32};
     }},
    {"whole",
     [](const std::string& path) {
         Picture pic = Held();
         const GpStatus st = codec::LoadPicture(path, pic);
         return Outcome{st, !pic.isNull()};
     }},
    {"reduced",
     [](const std::string& path) {
         Picture pic = Held();
         const GpStatus st = codec::LoadPictureScaled(path, 8, 8, pic);
         return Outcome{st, !pic.isNull()};
     }},
    {"box",
     [](const std::string& path) {
         bool used = false;
         const codec::BoxLoad load = codec::LoadForBox(
             path,
             [](int, int) {
                 return codec::BoxPlan{8, 8};
             },
             {}, [&](Picture&) { used = true; });
         // A load for a box says it stopped exactly when the end stopped it.
         EXPECT_EQ(load.stopped, load.status == GpStatus::Aborted);
         return Outcome{load.status, used};
     }},
};

// The reads each load is failed at: every one up to this many.
constexpr uint64_t kFailedReads = 40;

// How many reads of `path` a load on `road` makes when they all go well, and what it gives.
uint64_t CountReads(const std::string& path, const Road& road, Outcome& clean) {
    const NumberedReadFault count(path, NumberedReadFault::Never, EIO);
    clean = road.load(path);
    return count.Reads();
}

// Each of the load's first `reads` reads in turn failed by the system (EIO) or refused because
// the program's end was asked for just before it: the load gives Win32Error with the system's
// reason, or Aborted, and makes nothing.
void ExpectEachReadFailsCleanly(const std::string& path, const Road& road, uint64_t reads) {
    for (uint64_t number = 0; number < std::min(reads, kFailedReads); ++number) {
        for (const int error : {int(ReadFault::EndOfProgram), EIO}) {
            SCOPED_TRACE("read " + std::to_string(number) + (error == EIO ? ", EIO" : ", end"));
            Outcome failed;
            {
                const NumberedReadFault fault(path, number, error);
                failed = road.load(path);
            }
            const bool eio = error == EIO;
            const GpStatus expected = eio ? GpStatus::Win32Error : GpStatus::Aborted;
            const bool saysWhy = !eio || codec::LastReadError() == "Input/output error";
            EXPECT_EQ(failed.status, expected);
            EXPECT_TRUE(saysWhy) << codec::LastReadError();
            EXPECT_FALSE(failed.made);
        }
    }
}

}  // namespace

// Each read of every reader's file, on every road, in turn failed by the system (EIO) or refused
// because the program's end was asked for just before it: the load gives Win32Error with the
// system's reason, or Aborted, and makes nothing; the sanitizers see every buffer that failure
// leaves. Once reads go well again the same load gives the picture and no reason.
TEST(CodecReadFaults, EveryReadOfEveryReaderFailsCleanlyOnEveryRoad) {
    TempDir dir;
    for (const PictureFile& file : EveryKindOfReader(dir)) {
        for (const Road& road : kRoads) {
            SCOPED_TRACE(file.name + ", " + road.name);
            Outcome clean;
            const uint64_t reads = CountReads(file.path, road, clean);
            ASSERT_EQ(clean.status, GpStatus::Ok);
            ASSERT_TRUE(clean.made);
            ASSERT_GT(reads, 0u);
            ExpectEachReadFailsCleanly(file.path, road, reads);
            const Outcome again = road.load(file.path);
            EXPECT_EQ(again.status, GpStatus::Ok);
            EXPECT_TRUE(again.made);
            EXPECT_EQ(codec::LastReadError(), "");
        }
    }
}

// A JPEG whose frame claims a side past the limits, its header walked on after the frame past a
// long comment into the file's next block: refused as too large when its reads go well; when one
// of them fails, after the frame was read too, the load gives that failure, not the refusal.
TEST(CodecReadFaults, AReadThatFailsAfterAFramePastTheLimitsIsTheLoadsFailure) {
    TempDir dir;
    const std::string path = dir.file("wide.jpg");
    const std::string frame("\x08\x00\x10\x9C\x40\x01\x01\x11\x00", 9);  // 40,000 x 16, grey
    testsupport::writeFile(path, "\xFF\xD8" + testsupport::JpegSegment(0xC0, frame) +
                                     testsupport::JpegSegment(0xFE, std::string(65533, 'c')) + "\xFF\xD9");
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        Outcome clean;
        const uint64_t reads = CountReads(path, road, clean);
        ASSERT_EQ(clean.status, GpStatus::OutOfMemory);
        ASSERT_GT(reads, 1u);
        ExpectEachReadFailsCleanly(path, road, reads);
    }
}

// The program's end asked for while a reader takes the bytes that hold the middle of the file:
// the load gives way at its next block or row, with Aborted and nothing made, however much of
// the picture it already holds; a load for a box says it stopped and uses nothing.
TEST(CodecReadFaults, EveryReaderGivesWayToTheProgramsEndWithThePictureInHand) {
    TempDir dir;
    for (const PictureFile& file : EveryKindOfReader(dir)) {
        SCOPED_TRACE(file.name);
        const uint64_t middle = uint64_t(std::filesystem::file_size(file.path)) / 2;
        for (const Road& road : kRoads) {
            if (std::string(road.name) == "size") continue;
            SCOPED_TRACE(road.name);
            const ReadFault end(file.path, middle, ReadFault::EndOfProgram);
            const Outcome stopped = road.load(file.path);
            EXPECT_EQ(stopped.status, GpStatus::Aborted);
            EXPECT_FALSE(stopped.made);
        }
    }
}

// A file cut short at its middle, before its picture ends, is a damaged picture, with no reason
// given.
TEST(CodecReadFaults, AFileCutShortStaysDamaged) {
    TempDir dir;
    for (const PictureFile& file : EveryKindOfReader(dir)) {
        SCOPED_TRACE(file.name);
        const std::string bytes = testsupport::readFile(file.path);
        const std::string cut = dir.file("cut-" + file.name);
        testsupport::writeFile(cut, bytes.substr(0, bytes.size() / 2));
        Picture damaged = Held();
        EXPECT_EQ(codec::LoadPicture(cut, damaged), GpStatus::InvalidParameter);
        EXPECT_TRUE(damaged.isNull());
        EXPECT_EQ(codec::LastReadError(), "");
    }
}
