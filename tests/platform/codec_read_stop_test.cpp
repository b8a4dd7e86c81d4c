// A read of a picture file that the program's end stops, or that the system fails (EIO), in every
// reader: the end stops it at its next block or row, whatever remains of the picture, and the load
// gives Aborted with nothing made; a failed read gives Win32Error and the system's reason, while a
// file cut short stays a damaged picture.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/PictureCodec.h"
#include "platform/ReadStop.h"
#include "support/ReadFaults.h"
#include "support/TestSupport.h"

namespace {

using testsupport::ReadFault;
using testsupport::TempDir;

// Pixels that hardly compress, so that a file holds many blocks' worth of its picture.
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

void Put16(std::string& s, unsigned v) {
    s += char(v & 255), s += char((v >> 8) & 255);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF), Put16(s, v >> 16);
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

// A 256-colour RLE8 BMP of `p` whose every pixel is a run of its own, rows ending in end-of-line
// codes and the picture in an end-of-picture code.
std::string Rle8Bmp(const Picture& p) {
    std::string runs;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x)
            runs += char(1), runs += char(p.bits[(size_t(y) * p.width + x) * 4]);
        runs += std::string("\0\0", 2);
    }
    runs += std::string("\0\1", 2);
    std::string info;
    Put32(info, 40), Put32(info, uint32_t(p.width)), Put32(info, uint32_t(p.height)), Put16(info, 1);
    Put16(info, 8), Put32(info, 1), Put32(info, uint32_t(runs.size())), Put32(info, 0), Put32(info, 0);
    Put32(info, 256), Put32(info, 0);
    for (uint32_t i = 0; i < 256; ++i) Put32(info, i * 0x010101u);
    std::string file = "BM";
    Put32(file, uint32_t(14 + info.size() + runs.size())), Put32(file, 0),
        Put32(file, uint32_t(14 + info.size()));
    return file + info + runs;
}

// An icon of one entry: `entry`'s bytes, `w` x `h` at `bitCount` bits.
std::string Ico(int w, int h, int bitCount, const std::string& entry) {
    std::string s;
    Put16(s, 0), Put16(s, 1), Put16(s, 1);
    s += char(w & 255), s += char(h & 255), s += char(0), s += char(0);
    Put16(s, 1), Put16(s, unsigned(bitCount)), Put32(s, uint32_t(entry.size())), Put32(s, 22);
    return s + entry;
}

// A 32-bit bitmap entry of `p` without alpha, so that its AND mask is read too.
std::string BitmapEntry(const Picture& p) {
    std::string s;
    Put32(s, 40), Put32(s, uint32_t(p.width)), Put32(s, uint32_t(p.height * 2)), Put16(s, 1), Put16(s, 32);
    for (int i = 0; i < 6; ++i) Put32(s, 0);
    s.append(reinterpret_cast<const char*>(p.bits.data()), p.bits.size());
    s += std::string(size_t((p.width + 31) / 32 * 4) * size_t(p.height), '\0');
    return s;
}

struct PictureFile {
    std::string name;
    std::string path;
};

// One file of each kind of reading: a reader a row at a time (BMP, a bitmap icon), through a
// block of its file (RLE, PNG, GIF, a PNG icon), in passes (interlaced PNG and GIF), a strip at
// a time (TIFF). Each is large enough that its middle byte lies in its picture's data, read
// after its header.
std::vector<PictureFile> EveryKindOfReader(const TempDir& dir) {
    const Picture small = Noise(64, 64), large = Noise(160, 160), gif = Noise(512, 512);
    std::vector<PictureFile> files;
    const auto add = [&](const std::string& name) {
        files.push_back({name, dir.file(name)});
        return files.back().path;
    };
    EXPECT_EQ(codec::SaveBmp(add("plain.bmp"), View(small)), GpStatus::Ok);
    testsupport::writeFile(add("runs.bmp"), Rle8Bmp(small));
    EXPECT_EQ(codec::SavePng(add("plain.png"), View(large)), GpStatus::Ok);
    WriteInterlacedPng(add("interlaced.png"), large);
    WriteGif(add("plain.gif"), gif, false);
    WriteGif(add("interlaced.gif"), gif, true);
    EXPECT_EQ(codec::SaveTiff(add("strips.tif"), View(large)), GpStatus::Ok);
    testsupport::writeFile(add("bitmap.ico"), Ico(64, 64, 32, BitmapEntry(small)));
    EXPECT_EQ(codec::SavePng(dir.file("entry.png"), View(small)), GpStatus::Ok);
    testsupport::writeFile(add("png.ico"), Ico(64, 64, 32, testsupport::readFile(dir.file("entry.png"))));
    return files;
}

uint64_t Middle(const std::string& path) {
    return uint64_t(std::filesystem::file_size(path)) / 2;
}

}  // namespace

// The program's end asked for while a reader takes the block or row that holds the middle of the
// file: the load gives way at its next block or row, with Aborted and nothing made, however much
// of the picture its block still holds; a load for a box says it stopped and uses nothing. The
// same file loads whole once reads go on again.
TEST(CodecReadStop, EveryReaderGivesWayToTheProgramsEndAndMakesNothing) {
    TempDir dir;
    for (const PictureFile& file : EveryKindOfReader(dir)) {
        SCOPED_TRACE(file.name);
        {
            const ReadFault end(file.path, Middle(file.path), ReadFault::EndOfProgram);
            Picture pic;
            pic.width = 3;
            EXPECT_EQ(codec::LoadPicture(file.path, pic), GpStatus::Aborted);
            EXPECT_TRUE(pic.isNull());
        }
        {
            const ReadFault end(file.path, Middle(file.path), ReadFault::EndOfProgram);
            bool used = false;
            const codec::BoxLoad load = codec::LoadForBox(
                file.path,
                [](int, int) {
                    return codec::BoxPlan{16, 16};
                },
                {}, [&](Picture&) { used = true; });
            EXPECT_EQ(load.status, GpStatus::Aborted);
            EXPECT_TRUE(load.stopped);
            EXPECT_FALSE(used);
        }
        Picture whole;
        EXPECT_EQ(codec::LoadPicture(file.path, whole), GpStatus::Ok);
    }
}

// A read the system fails in the middle of the picture (its header read well): the load gives
// Win32Error with nothing made, and says why in the system's words; the next load that reads
// well says no reason. A file cut short there is a damaged picture, with no reason.
TEST(CodecReadStop, AReadTheSystemFailsSaysWhyAndAFileCutShortStaysDamaged) {
    TempDir dir;
    for (const PictureFile& file : EveryKindOfReader(dir)) {
        SCOPED_TRACE(file.name);
        {
            const ReadFault failing(file.path, Middle(file.path), EIO);
            int w = 0, h = 0;
            EXPECT_EQ(codec::ReadPictureSize(file.path, w, h), GpStatus::Ok);
            Picture pic;
            EXPECT_EQ(codec::LoadPicture(file.path, pic), GpStatus::Win32Error);
            EXPECT_TRUE(pic.isNull());
            EXPECT_EQ(codec::LastReadError(), "Input/output error");
        }
        Picture whole;
        EXPECT_EQ(codec::LoadPicture(file.path, whole), GpStatus::Ok);
        EXPECT_EQ(codec::LastReadError(), "");

        const std::string bytes = testsupport::readFile(file.path);
        const std::string cut = dir.file("cut-" + file.name);
        testsupport::writeFile(cut, bytes.substr(0, bytes.size() / 2));
        Picture damaged;
        EXPECT_EQ(codec::LoadPicture(cut, damaged), GpStatus::InvalidParameter);
        EXPECT_EQ(codec::LastReadError(), "");
    }
}
