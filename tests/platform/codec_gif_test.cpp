// GIF reading (first frame, palette and indices, transparency, interlace, frames smaller than
// the screen, broken streams) and writing from a palette and indices.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PictureCodec.h"
#include "support/BytesRead.h"
#include "support/ChunkBombs.h"
#include "support/TestSupport.h"

namespace {

using testsupport::TempDir;

constexpr uint64_t kMiB = uint64_t(1) << 20;

uint32_t PixelAt(const Picture& p, int x, int y) {
    const uint8_t* q = p.bits.data() + (size_t(p.height - 1 - y) * p.width + x) * 4;
    return uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16) | (uint32_t(q[3]) << 24);
}

struct Frame {
    int left, top, width, height;
    bool interlaced;
    int transparent;                    // -1 for none
    std::vector<GifColorType> colours;  // a power of two entries
    std::vector<uint8_t> indices;       // top-down
};

// Writes a GIF with giflib: the screen and one or two frames.
void WriteGifFile(const std::string& path, int screenW, int screenH, const std::vector<Frame>& frames) {
    int err = 0;
    GifFileType* g = EGifOpenFileName(path.c_str(), false, &err);
    ASSERT_NE(g, nullptr);
    ColorMapObject* global = GifMakeMapObject(int(frames[0].colours.size()), frames[0].colours.data());
    EGifSetGifVersion(g, true);
    ASSERT_EQ(EGifPutScreenDesc(g, screenW, screenH, 8, 0, global), GIF_OK);
    for (const Frame& f : frames) {
        if (f.transparent >= 0) {
            GraphicsControlBlock gcb{0, false, 0, f.transparent};
            GifByteType ext[4];
            size_t n = EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, int(n), ext);
        }
        ASSERT_EQ(EGifPutImageDesc(g, f.left, f.top, f.width, f.height, f.interlaced, nullptr), GIF_OK);
        // Interlaced frames are written in pass order.
        std::vector<int> order;
        if (f.interlaced) {
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = start[p]; y < f.height; y += step[p]) order.push_back(y);
        } else {
            for (int y = 0; y < f.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            std::vector<GifPixelType> line(f.indices.begin() + y * f.width,
                                           f.indices.begin() + (y + 1) * f.width);
            ASSERT_EQ(EGifPutLine(g, line.data(), f.width), GIF_OK);
        }
    }
    EGifCloseFile(g, &err);
    GifFreeMapObject(global);
}

TEST(CodecGif, SaveWritesPaletteAndIndicesThatLoadBack) {
    TempDir dir;
    const int w = 5, h = 3;
    std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456};  // 0x00RRGGBB
    std::vector<uint8_t> indices(w * h);
    for (int i = 0; i < w * h; ++i) indices[size_t(i)] = uint8_t(i % 5);
    std::string path = dir.file("out.gif");
    ASSERT_EQ(codec::SaveGif(path, w, h, palette, indices), GpStatus::Ok);

    // Checked with giflib: the palette padded to 8 entries, rows top-down.
    int err = 0;
    GifFileType* g = DGifOpenFileName(path.c_str(), &err);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(DGifSlurp(g), GIF_OK);
    EXPECT_EQ(g->SWidth, w);
    EXPECT_EQ(g->SHeight, h);
    EXPECT_EQ(g->ImageCount, 1);
    ASSERT_NE(g->SColorMap, nullptr);
    EXPECT_EQ(g->SColorMap->ColorCount, 8);
    EXPECT_EQ(g->SColorMap->Colors[1].Red, 0xFF);
    EXPECT_EQ(g->SColorMap->Colors[4].Red, 0x12);
    EXPECT_EQ(g->SColorMap->Colors[4].Green, 0x34);
    EXPECT_EQ(g->SColorMap->Colors[4].Blue, 0x56);
    const GifByteType* raster = g->SavedImages[0].RasterBits;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(raster[y * w + x], indices[size_t((h - 1 - y) * w + x)]);
    DGifCloseFile(g, &err);

    Picture pic;
    ASSERT_EQ(codec::LoadPicture(path, pic), GpStatus::Ok);
    ASSERT_TRUE(pic.isPaletted());
    EXPECT_EQ(pic.bitsPerPixel, 4);
    EXPECT_EQ(pic.indices, PixelBytes(indices.begin(), indices.end()));
    ASSERT_GE(pic.palette.size(), palette.size());
    for (size_t i = 0; i < palette.size(); ++i) EXPECT_EQ(pic.palette[i], palette[i]) << i;
    // Memory row 0 is the bottom row: index 0 there, so black at the bottom left.
    EXPECT_EQ(PixelAt(pic, 0, h - 1), 0u);
    EXPECT_EQ(PixelAt(pic, 1, h - 1), 0xFF0000u);
}

TEST(CodecGif, SaveRefusesIndicesOutsideThePalette) {
    TempDir dir;
    std::vector<uint32_t> palette = {0, 0xFFFFFF};
    std::vector<uint8_t> indices = {0, 1, 2, 0};
    EXPECT_EQ(codec::SaveGif(dir.file("x.gif"), 2, 2, palette, indices), GpStatus::InvalidParameter);
    EXPECT_EQ(codec::SaveGif(dir.file("x.gif"), 2, 2, palette, {0, 1, 1}), GpStatus::InvalidParameter);
    EXPECT_EQ(codec::SaveGif(dir.file("x.gif"), 2, 2, {}, {0, 0, 0, 0}), GpStatus::InvalidParameter);
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.gif")));
}

TEST(CodecGif, FirstFrameOnItsScreenWithTransparencyAndInterlace) {
    TempDir dir;
    std::vector<GifColorType> colours = {{10, 20, 30}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    Frame first{2, 1, 4, 9, true, 3, colours, {}};
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 4; ++x) first.indices.push_back(uint8_t(x == 3 ? 3 : (y % 3)));
    Frame second{0, 0, 8, 12, false, -1, colours, std::vector<uint8_t>(8 * 12, 1)};
    std::string path = dir.file("anim.gif");
    WriteGifFile(path, 8, 12, {first, second});

    Picture pic;
    ASSERT_EQ(codec::LoadPicture(path, pic), GpStatus::Ok);
    EXPECT_EQ(pic.width, 8);
    EXPECT_EQ(pic.height, 12);
    ASSERT_TRUE(pic.isPaletted());
    EXPECT_EQ(pic.bitsPerPixel, 4);  // a 4-entry table
    // The first frame's rows in their places (interlace undone), nothing of the second frame.
    for (int y = 0; y < 9; ++y) {
        const uint32_t expect[3] = {0x0A141E, 0xFF0000, 0x00FF00};
        EXPECT_EQ(PixelAt(pic, 2, 1 + y), expect[y % 3]) << y;
        EXPECT_EQ(PixelAt(pic, 5, 1 + y), 0u) << "transparent pixel is black, row " << y;
    }
    // Outside the frame: transparent, so black.
    EXPECT_EQ(PixelAt(pic, 0, 0), 0u);
    EXPECT_EQ(PixelAt(pic, 7, 11), 0u);
    EXPECT_EQ(PixelAt(pic, 1, 5), 0u);
    int w = 0, h = 0;
    ASSERT_EQ(codec::ReadPictureSize(path, w, h), GpStatus::Ok);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 12);
}

TEST(CodecGif, BrokenAndTruncatedStreamsFail) {
    TempDir dir;
    // A 4 x 4 picture whose LZW data starts with a clear code followed by a code that names
    // no table entry yet.
    const unsigned char broken[] = {'G',  'I',  'F',  '8',  '9', 'a', 4, 0, 4, 0,
                                    0x80, 0,    0,                     // screen, 2-entry global table
                                    0,    0,    0,    255,  255, 255,  // table
                                    0x2C, 0,    0,    0,    0,   4,   0, 4, 0, 0,  // image descriptor
                                    8,                                             // LZW minimum code size
                                    3,    0x00, 0xFF, 0x03,                        // codes 256 (clear), 511
                                    0,    0x3B};
    std::string path = dir.file("broken_lzw.gif");
    testsupport::writeFile(path, std::string(reinterpret_cast<const char*>(broken), sizeof broken));
    Picture pic;
    EXPECT_NE(codec::LoadPicture(path, pic), GpStatus::Ok);
    EXPECT_TRUE(pic.isNull());

    std::vector<uint8_t> indices(64 * 64);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t((i * 7919) >> 5);
    std::vector<uint32_t> palette(256);
    for (size_t i = 0; i < 256; ++i) palette[i] = uint32_t(i * 0x010203);
    ASSERT_EQ(codec::SaveGif(dir.file("full.gif"), 64, 64, palette, indices), GpStatus::Ok);
    std::string bytes = testsupport::readFile(dir.file("full.gif"));
    for (size_t keep : {bytes.size() / 2, bytes.size() - 30, size_t(800), size_t(10)}) {
        testsupport::writeFile(dir.file("cut.gif"), bytes.substr(0, keep));
        Picture cut;
        EXPECT_NE(codec::LoadPicture(dir.file("cut.gif"), cut), GpStatus::Ok) << keep;
        EXPECT_TRUE(cut.isNull());
    }
}

// Before its frame a GIF's data sub-blocks cost nothing, but the bytes that frame them (block
// introducers, labels, sub-block lengths) and the graphic control extension the picture takes
// are counted, a few megabytes of them at most. A file that goes on past them is refused at the
// size read and reported as a damaged picture, never passed over, and no road walks much
// further than that allowance.
TEST(CodecGif, CountedBytesBeforeTheFrameEndTheWalkAndTheFileIsReportedDamaged) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string extensions;
        uint64_t walk;  // the most a road may read
    };
    std::string emptyComments;
    for (int i = 0; i < 4000000; ++i) emptyComments.append("!\xFE\0", 3);
    const Case cases[] = {
        // Bytes of 1, taken in turn as a length and as data: sub-blocks of a byte.
        {"a comment of 12 million sub-blocks of a byte", "!\xFE" + std::string(24000000, '\x01') + '\0',
         9 * kMiB},
        {"4 million empty comments", emptyComments, 5 * kMiB},
        {"a graphic control extension of 24 MiB",
         chunkbombs::GifExtension(0xF9, std::string(24 * kMiB, '\x01')), 5 * kMiB},
    };
    const std::string path = dir.file("walk.gif");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(path, chunkbombs::GifWithExtensions(c.extensions));
        uint64_t before = testsupport::BytesRead();
        int w = 0, h = 0;
        bool refused = false;
        EXPECT_EQ(codec::ReadPictureSize(path, w, h, &refused), GpStatus::InvalidParameter);
        EXPECT_TRUE(refused);
        EXPECT_LT(testsupport::BytesRead() - before, c.walk) << "by the size read";
        before = testsupport::BytesRead();
        const codec::BoxLoad box = codec::LoadForBox(path, {}, {}, {});
        EXPECT_EQ(box.status, GpStatus::InvalidParameter);
        EXPECT_TRUE(box.refused);
        EXPECT_LT(testsupport::BytesRead() - before, c.walk) << "by the box load";
    }
}

}  // namespace
