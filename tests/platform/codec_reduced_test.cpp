// Reduced loads of every format: the rows streamed through the block reducer give the mean of
// each block of the whole picture, whichever order the file holds its rows in, and the picture's
// own size is reported. A load for a box reads the file it opened, and claims its memory on the
// budget between the header and the decode.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/PictureBudget.h"
#include "platform/PictureCodec.h"
#include "support/TestSupport.h"

namespace {

using testsupport::TempDir;

void Put16(std::string& s, unsigned v) {
    s += char(v & 255), s += char((v >> 8) & 255);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF), Put16(s, v >> 16);
}

// A picture whose every pixel differs, so a block taken from the wrong rows shows.
Picture Pattern(int w, int h) {
    Picture p;
    p.width = w, p.height = h, p.bitsPerPixel = 24;
    p.bits.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &p.bits[(size_t(y) * w + x) * 4];
            px[0] = uint8_t(x * 7 + y * 3), px[1] = uint8_t(y * 11), px[2] = uint8_t((x ^ y) * 5), px[3] = 0;
        }
    return p;
}

// A 24-bit BMP of `p`, its rows stored bottom row first or (topDown) top row first.
std::string Bmp24(const Picture& p, bool topDown) {
    const uint32_t stride = (uint32_t(p.width) * 3 + 3) & ~3u;
    std::string px;
    for (int i = 0; i < p.height; ++i) {
        const int memoryRow = topDown ? p.height - 1 - i : i;  // the picture's rows are bottom-up
        std::string row;
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* s = &p.bits[(size_t(memoryRow) * p.width + x) * 4];
            row += char(s[0]), row += char(s[1]), row += char(s[2]);
        }
        row.resize(stride, '\0');
        px += row;
    }
    std::string f = "BM";
    Put32(f, 54 + uint32_t(px.size())), Put32(f, 0), Put32(f, 54);
    Put32(f, 40), Put32(f, uint32_t(p.width)), Put32(f, uint32_t(topDown ? -p.height : p.height));
    Put16(f, 1), Put16(f, 24), Put32(f, 0), Put32(f, uint32_t(px.size()));
    Put32(f, 0), Put32(f, 0), Put32(f, 0), Put32(f, 0);
    return f + px;
}

TEST(CodecReduced, EveryFormatGivesTheMeansOfTheWholePicturesBlocks) {
    TempDir dir;
    const Picture pattern = Pattern(101, 67);
    const PixelView view{pattern.width, pattern.height, pattern.bits.data()};
    // An indexed picture for GIF: 64 colours, the index from the position.
    std::vector<uint32_t> palette(64);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint32_t(i * 4) | uint32_t(255 - i * 3) << 8;
    std::vector<uint8_t> indices(size_t(pattern.width) * pattern.height);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t((i * 13 + i / 101) % 64);

    ASSERT_EQ(codec::SavePng(dir.file("pattern.png"), view), GpStatus::Ok);
    ASSERT_EQ(codec::SaveTiff(dir.file("pattern.tif"), view), GpStatus::Ok);
    ASSERT_EQ(codec::SaveGif(dir.file("pattern.gif"), pattern.width, pattern.height, palette, indices),
              GpStatus::Ok);
    testsupport::writeFile(dir.file("bottom_up.bmp"), Bmp24(pattern, false));
    testsupport::writeFile(dir.file("top_down.bmp"), Bmp24(pattern, true));

    for (const char* name : {"pattern.png", "pattern.tif", "pattern.gif", "bottom_up.bmp", "top_down.bmp"}) {
        SCOPED_TRACE(name);
        Picture whole;
        ASSERT_EQ(codec::LoadPicture(dir.file(name), whole), GpStatus::Ok);
        // A factor of 3 (the picture is at least 6 times the asked size) and of 1.
        for (const auto& [minSide, factor] : {std::pair{11, 3}, std::pair{40, 1}}) {
            SCOPED_TRACE(minSide);
            Picture reduced;
            int fullW = 0, fullH = 0;
            ASSERT_EQ(codec::LoadPictureScaled(dir.file(name), minSide, minSide, reduced, &fullW, &fullH),
                      GpStatus::Ok);
            EXPECT_EQ(fullW, 101);
            EXPECT_EQ(fullH, 67);
            const Picture expected = testsupport::BlockMeans(whole, factor);
            ASSERT_EQ(reduced.width, expected.width);
            ASSERT_EQ(reduced.height, expected.height);
            size_t differences = 0;
            for (size_t i = 0; i < expected.bits.size(); ++i)
                differences += reduced.bits[i] != expected.bits[i];
            EXPECT_EQ(differences, 0u);
        }
    }
}

TEST(CodecReduced, PixelsAloneKeepTheColoursWithoutPaletteOrIndices) {
    TempDir dir;
    std::vector<uint32_t> palette = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x123456};
    std::vector<uint8_t> indices(9 * 5);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t(i % 5);
    ASSERT_EQ(codec::SaveGif(dir.file("five.gif"), 9, 5, palette, indices), GpStatus::Ok);
    Picture withIndices, pixels;
    ASSERT_EQ(codec::LoadPicture(dir.file("five.gif"), withIndices), GpStatus::Ok);
    ASSERT_EQ(codec::LoadPicturePixels(dir.file("five.gif"), pixels), GpStatus::Ok);
    EXPECT_TRUE(withIndices.isPaletted());
    EXPECT_FALSE(pixels.isPaletted());
    EXPECT_TRUE(pixels.indices.empty());
    EXPECT_EQ(pixels.bits, withIndices.bits);
}

// Writes a solid w x h picture in the format its name's extension gives.
bool WriteSolid(const std::string& path, int w, int h, uint8_t red, uint8_t green, uint8_t blue) {
    const Picture p = testsupport::SolidPicture(w, h, red, green, blue);
    const PixelView view{p.width, p.height, p.bits.data()};
    const std::string ext = path.substr(path.find_last_of('.') + 1);
    if (ext == "jpg") return codec::SaveJpeg(path, view, 90) == GpStatus::Ok;
    if (ext == "png") return codec::SavePng(path, view) == GpStatus::Ok;
    if (ext == "tif") return codec::SaveTiff(path, view) == GpStatus::Ok;
    if (ext == "bmp") return codec::SaveBmp(path, view) == GpStatus::Ok;
    const std::vector<uint32_t> palette = {uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16, 0};
    return codec::SaveGif(path, w, h, palette, std::vector<uint8_t>(size_t(w) * h, 0)) == GpStatus::Ok;
}

// A file replaced by another picture once its header is read still decodes as the file the load
// opened: the size the plan was made for and the pixels belong to one picture.
TEST(LoadForBox, AFileReplacedAfterItsHeaderDecodesAsTheFileOpened) {
    TempDir dir;
    for (const char* ext : {"jpg", "png", "tif", "bmp", "gif"}) {
        SCOPED_TRACE(ext);
        const std::string path = dir.file(std::string("picture.") + ext);
        const std::string other = dir.file(std::string("other.") + ext);
        ASSERT_TRUE(WriteSolid(path, 200, 100, 220, 30, 30));
        ASSERT_TRUE(WriteSolid(other, 60, 150, 30, 30, 220));
        int planned[2] = {0, 0}, decoded[2] = {0, 0};
        uint8_t centre[3] = {0, 0, 0};
        const codec::BoxLoad load = codec::LoadForBox(
            path,
            [&](int w, int h) {
                planned[0] = w, planned[1] = h;
                EXPECT_EQ(std::rename(other.c_str(), path.c_str()), 0);
                return codec::BoxPlan{20, 20};
            },
            {},
            [&](Picture& p) {
                decoded[0] = p.width, decoded[1] = p.height;
                const uint8_t* px = &p.bits[(size_t(p.height / 2) * p.width + p.width / 2) * 4];
                centre[0] = px[2], centre[1] = px[1], centre[2] = px[0];
            });
        ASSERT_EQ(load.status, GpStatus::Ok);
        EXPECT_EQ(planned[0], 200);
        EXPECT_EQ(planned[1], 100);
        EXPECT_EQ(load.width, 200);
        EXPECT_EQ(load.height, 100);
        // Reduced, as the plan asked, keeping the shape of the picture opened.
        EXPECT_GE(decoded[1], 20);
        EXPECT_LT(decoded[0], 200);
        EXPECT_EQ(decoded[0], 2 * decoded[1]);
        EXPECT_GT(centre[0], 180);
        EXPECT_LT(centre[2], 80);
        // The path now names the other picture.
        int w = 0, h = 0;
        ASSERT_EQ(codec::ReadPictureSize(path, w, h), GpStatus::Ok);
        EXPECT_EQ(w, 60);
    }
}

// The claim is taken once the header is read and before the decode, covers the decode and what
// the caller makes of it, is held while the picture is used, and goes when the caller lets it
// go. A header past the limits, or a stop while the claim waits, ends the load with nothing
// claimed and nothing decoded.
TEST(LoadForBox, TheClaimComesBetweenTheHeaderAndTheDecode) {
    TempDir dir;
    const std::string path = dir.file("photo.jpg");
    ASSERT_TRUE(WriteSolid(path, 400, 300, 10, 200, 10));
    platform::PictureBudget budget(uint64_t(1) << 30);
    int asked = 0;
    const platform::Claim claim(budget, [&] {
        ++asked;
        return false;
    });
    const uint64_t expected = codec::LoadBytes(path, 400, 300, 50, 50) + 1000;
    uint64_t heldAtPlan = 1, heldInUse = 0;
    {
        const codec::BoxLoad load = codec::LoadForBox(
            path,
            [&](int, int) {
                heldAtPlan = budget.Held();
                return codec::BoxPlan{50, 50, 1000};
            },
            claim, [&](Picture&) { heldInUse = budget.Held(); });
        ASSERT_EQ(load.status, GpStatus::Ok);
        EXPECT_EQ(heldAtPlan, 0u);
        EXPECT_GT(asked, 0);
        EXPECT_EQ(heldInUse, expected);
        EXPECT_EQ(load.claim.Bytes(), expected);
        EXPECT_EQ(budget.Held(), expected);
    }
    EXPECT_EQ(budget.Held(), 0u);

    // A 24-bit BMP header declaring 100000 x 100000 pixels, and nothing after it.
    std::string huge = "BM";
    Put32(huge, 54), Put32(huge, 0), Put32(huge, 54);
    Put32(huge, 40), Put32(huge, 100000), Put32(huge, 100000);
    Put16(huge, 1), Put16(huge, 24), Put32(huge, 0), Put32(huge, 0);
    Put32(huge, 0), Put32(huge, 0), Put32(huge, 0), Put32(huge, 0);
    testsupport::writeFile(dir.file("huge.bmp"), huge);
    asked = 0;
    bool planned = false, used = false;
    codec::BoxLoad refused = codec::LoadForBox(
        dir.file("huge.bmp"),
        [&](int, int) {
            planned = true;
            return codec::BoxPlan{};
        },
        claim, [&](Picture&) { used = true; });
    EXPECT_EQ(refused.status, GpStatus::OutOfMemory);
    EXPECT_FALSE(refused.headerRead);
    EXPECT_FALSE(planned);
    EXPECT_FALSE(used);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(budget.Held(), 0u);

    // The budget is spent elsewhere and the work stops while the claim waits.
    platform::PictureBudget full(100);
    ASSERT_TRUE(full.Acquire(100));
    const platform::BudgetClaim other(full, 100);
    codec::BoxLoad stopped = codec::LoadForBox(
        path,
        [](int, int) {
            return codec::BoxPlan{50, 50};
        },
        platform::Claim(full, [] { return true; }), [&](Picture&) { used = true; });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_TRUE(stopped.headerRead);
    EXPECT_EQ(stopped.status, GpStatus::Aborted);
    EXPECT_FALSE(used);
    EXPECT_EQ(full.Held(), 100u);
}

}  // namespace
