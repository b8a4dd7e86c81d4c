// Bad input for every reader (missing, empty, random, corrupt after a valid signature, sizes
// past the limits) and failed writes (read-only folder, full disk) for every writer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/PictureCodec.h"
#include "support/TestSupport.h"

namespace {

using testsupport::FileSizeLimit;

using testsupport::TempDir;
namespace fs = std::filesystem;

// Four bytes per pixel, each byte its index times 13 cut to eight bits, so the pattern wraps: byte
// 19 is 247 and byte 20 is 260 - 256 = 4. The width is widened to size_t first, so the product is
// not computed in int.
std::vector<uint8_t> Gradient(int w, int h) {
    std::vector<uint8_t> bits(size_t(w) * h * 4);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(i * 13);
    return bits;
}

// Runs both the whole and the reduced loader on one file. Any status but Ok will do, since noise
// may break a reader at different points, but a failed load must also leave its picture null.
void ExpectLoadFails(const std::string& path, const std::string& what) {
    Picture pic;
    // A width is planted before the load, so the null check below does not start from an untouched
    // picture.
    pic.width = 3;
    EXPECT_NE(codec::LoadPicture(path, pic), GpStatus::Ok) << what;
    EXPECT_TRUE(pic.isNull()) << what;
    Picture scaled;
    EXPECT_NE(codec::LoadPictureScaled(path, 4, 4, scaled), GpStatus::Ok) << what;
    EXPECT_TRUE(scaled.isNull()) << what;
}

// The status must separate a file that is not there (FileNotFound) from one that is there but is
// no picture (UnknownImageFormat), and the second must not depend on the file's extension.
TEST(CodecErrors, MissingEmptyAndRandomFiles) {
    TempDir dir;
    Picture pic;
    int w = 0, h = 0;
    EXPECT_EQ(codec::LoadPicture(dir.file("missing.jpg"), pic), GpStatus::FileNotFound);
    EXPECT_EQ(codec::ReadPictureSize(dir.file("missing.jpg"), w, h), GpStatus::FileNotFound);
    EXPECT_EQ(codec::LoadPictureScaled(dir.file("missing.jpg"), 1, 1, pic), GpStatus::FileNotFound);
    EXPECT_EQ(codec::DetectFormat(dir.file("missing.jpg")), codec::Format::Unknown);
    EXPECT_STREQ(codec::StatusName(GpStatus::FileNotFound), "FileNotFound");
    EXPECT_STREQ(codec::StatusName(GpStatus::UnknownImageFormat), "UnknownImageFormat");
    EXPECT_NE(codec::LoadPicture(dir.folder(), pic), GpStatus::Ok) << "a folder is no picture";

    // A fixed seed makes mt19937 give the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (const char* ext : {".jpg", ".png", ".gif", ".tif", ".bmp", ".ico"}) {
        std::string empty = dir.file(std::string("empty") + ext);
        testsupport::writeFile(empty, "");
        EXPECT_EQ(codec::LoadPicture(empty, pic), GpStatus::UnknownImageFormat) << ext;
        EXPECT_EQ(codec::ReadPictureSize(empty, w, h), GpStatus::UnknownImageFormat) << ext;

        std::string noise(3000, '\0');
        // The cast keeps the low eight bits of each 32-bit number.
        for (char& c : noise) c = char(rng());
        noise[0] = 'x';  // no signature by chance
        std::string random = dir.file(std::string("random") + ext);
        testsupport::writeFile(random, noise);
        EXPECT_EQ(codec::LoadPicture(random, pic), GpStatus::UnknownImageFormat) << ext;
        EXPECT_TRUE(pic.isNull());
    }
}

TEST(CodecErrors, ValidSignatureFollowedByNoiseFails) {
    TempDir dir;
    std::mt19937 rng(11);
    // Lengths are given where a signature holds zero bytes. Built from a plain literal, the string
    // would end at the first zero: the little-endian TIFF mark would lose its fourth byte and the
    // icon header would be empty.
    const std::string signatures[] = {std::string("\xFF\xD8\xFF\xE0", 4),
                                      std::string("\x89PNG\r\n\x1A\n", 8),
                                      "GIF89a",
                                      std::string("II*\0", 4),
                                      std::string("MM\0*", 4),
                                      "BM",
                                      std::string("\0\0\1\0\1\0", 6)};
    // Counts on across the signatures, so the 7 x 20 files all get names of their own.
    int n = 0;
    for (const std::string& sig : signatures) {
        for (int round = 0; round < 20; ++round) {
            std::string bytes = sig;
            // Between 10 and 409 bytes of noise, so some files end within a header and others run
            // past it.
            size_t len = 10 + rng() % 400;
            for (size_t i = 0; i < len; ++i) bytes += char(rng());
            std::string path = dir.file("noise" + std::to_string(n++) + ".pic");
            testsupport::writeFile(path, bytes);
            // The loop variable is a reference into the array, so subtracting the array's start
            // gives the signature's index for the message.
            ExpectLoadFails(
                path, "signature " + std::to_string(&sig - signatures) + " round " + std::to_string(round));
        }
    }
}

// Most significant byte first, as PNG stores its numbers: 100000 is 0x000186A0 and gives 00 01 86
// A0.
std::string Be32(uint32_t v) {
    return {char(v >> 24), char((v >> 16) & 255), char((v >> 8) & 255), char(v & 255)};
}
// Least significant byte first, as BMP and little-endian TIFF store theirs: 100000 gives A0 86 01
// 00.
std::string Le32(uint32_t v) {
    return {char(v & 255), char((v >> 8) & 255), char((v >> 16) & 255), char(v >> 24)};
}

// Files whose headers claim width x height, with little or nothing behind them.
std::string PngClaiming(uint32_t w, uint32_t h) {
    // The five bytes after the sizes are depth 8, colour type 2 (RGB), then zero for compression,
    // filter and interlace. The chunk type is kept in the string because the checksum covers it.
    std::string ihdr = "IHDR" + Be32(w) + Be32(h) + std::string("\x08\x02\0\0\0", 5);
    std::string idat = "IDAT" + std::string(32, '\0');
    // A chunk's length leaves out its type: the header string is 17 bytes long but declares 13,
    // and the data chunk declares 32. The checksums are correct, so a reader cannot reject the
    // file over them before it comes to the sizes.
    return std::string("\x89PNG\r\n\x1A\n", 8) + Be32(13) + ihdr + Be32(testsupport::crc32(ihdr)) + Be32(32) +
           idat + Be32(testsupport::crc32(idat));
}

// A 14-byte file header and a 40-byte info header put the pixels at 54. The info header is 16
// bytes of size, width, height, one plane and 24 bits (0x18), then 24 zero bytes. Only 64 bytes of
// pixels follow, whatever size is claimed.
std::string BmpClaiming(uint32_t w, uint32_t h) {
    std::string info = Le32(40) + Le32(w) + Le32(h) + std::string("\1\0\x18\0", 4) + std::string(24, '\0');
    return "BM" + Le32(54 + 64) + Le32(0) + Le32(54) + info + std::string(64, '\0');
}

// Works on its own copy, so the caller's string stays as it was. For 65000, which is 0xFDE8, it
// writes FD then E8; both positions must lie inside the string.
std::string Patch16Be(std::string s, size_t at, unsigned v) {
    s[at] = char(v >> 8), s[at + 1] = char(v & 255);
    return s;
}

// Needs a baseline file, whose frame header starts with FF C0. After that marker come two length
// bytes and one of precision, so the height is at +5 and the width at +7.
std::string JpegClaiming(const std::string& small, unsigned w, unsigned h) {
    size_t sof = small.find(std::string("\xFF\xC0", 2));
    std::string s = Patch16Be(small, sof + 5, h);
    return Patch16Be(s, sof + 7, w);
}

std::string GifClaiming(std::string s, unsigned w, unsigned h) {
    // Screen size at 6; the 2-entry table ends at 19, where the frame descriptor starts.
    s[6] = char(w & 255), s[7] = char(w >> 8), s[8] = char(h & 255), s[9] = char(h >> 8);
    // The descriptor at 19 has its introducer and four bytes of left and top first, which puts the
    // frame's width at 24 and its height at 26. Frame and screen are changed together so that they
    // still agree.
    s[24] = char(w & 255), s[25] = char(w >> 8), s[26] = char(h & 255), s[27] = char(h >> 8);
    return s;
}

// Rewrites the width and length tags of a little-endian TIFF as LONG values.
std::string TiffClaiming(std::string s, uint32_t w, uint32_t h) {
    // Each byte goes through uint8_t first; a plain char of 0x80 or more could be negative and
    // would set the high bits of the result.
    auto u16 = [&](size_t o) { return unsigned(uint8_t(s[o])) | (unsigned(uint8_t(s[o + 1])) << 8); };
    // Bytes 4 to 7 hold the offset of the directory, read here as two halves.
    size_t ifd = u16(4) | (u16(6) << 16);
    for (unsigned i = 0, n = u16(ifd); i < n; ++i) {
        // The directory is a two-byte count followed by entries of 12 bytes: tag at 0, type at 2,
        // count at 4, value at 8.
        size_t e = ifd + 2 + i * 12;
        unsigned tag = u16(e);
        if (tag != 256 && tag != 257) continue;
        // Type 4 is LONG. A SHORT ends at 65535 and could not hold 100000. Both replacements keep
        // the string's length, so offsets elsewhere in the file stay right.
        s.replace(e + 2, 2, std::string("\4\0", 2));
        s.replace(e + 8, 4, Le32(tag == 256 ? w : h));
    }
    return s;
}

TEST(CodecErrors, SizesPastTheLimitsAreRefusedBeforeLoading) {
    TempDir dir;
    auto bits = Gradient(16, 16);
    PixelView view{16, 16, bits.data()};
    ASSERT_EQ(codec::SaveJpeg(dir.file("small.jpg"), view, 80), GpStatus::Ok);
    ASSERT_EQ(codec::SaveTiff(dir.file("small.tif"), view), GpStatus::Ok);
    // All indices are 1 with a palette of two colours, which gives the two-entry table that the
    // fixed offsets in GifClaiming count on.
    std::vector<uint8_t> idx(16 * 16, 1);
    ASSERT_EQ(codec::SaveGif(dir.file("small.gif"), 16, 16, {0, 0xFFFFFF}, idx), GpStatus::Ok);
    std::string jpg = testsupport::readFile(dir.file("small.jpg"));
    std::string tif = testsupport::readFile(dir.file("small.tif"));
    std::string gif = testsupport::readFile(dir.file("small.gif"));

    // The patched files load as they are before the sizes change, so the refusal is the size's.
    testsupport::writeFile(dir.file("same.tif"), TiffClaiming(tif, 16, 16));
    Picture same;
    ASSERT_EQ(codec::LoadPicture(dir.file("same.tif"), same), GpStatus::Ok);
    testsupport::writeFile(dir.file("same.gif"), GifClaiming(gif, 16, 16));
    ASSERT_EQ(codec::LoadPicture(dir.file("same.gif"), same), GpStatus::Ok);

    // JPEG and GIF store a side in 16 bits, so their largest cases stop at 65000 where the other
    // formats claim 100000.
    struct Case {
        std::string name, bytes;
    } cases[] = {
        {"png_100000x100000", PngClaiming(100000, 100000)},
        {"bmp_100000x100000", BmpClaiming(100000, 100000)},
        {"tif_100000x100000", TiffClaiming(tif, 100000, 100000)},
        {"jpg_65000x65000", JpegClaiming(jpg, 65000, 65000)},
        {"gif_65000x65000", GifClaiming(gif, 65000, 65000)},
        {"png_40000x10", PngClaiming(40000, 10)},
        {"bmp_10x40000", BmpClaiming(10, 40000)},
        // Each side allowed, the area (900 megapixels) not.
        {"png_30000x30000", PngClaiming(30000, 30000)},
        {"jpg_30000x30000", JpegClaiming(jpg, 30000, 30000)},
        {"gif_30000x30000", GifClaiming(gif, 30000, 30000)},
        {"tif_30000x30000", TiffClaiming(tif, 30000, 30000)},
    };
    for (const Case& c : cases) {
        // These names have no extension, so only the content can tell the format.
        std::string path = dir.file(c.name);
        testsupport::writeFile(path, c.bytes);
        Picture pic;
        EXPECT_EQ(codec::LoadPicture(path, pic), GpStatus::OutOfMemory) << c.name;
        EXPECT_TRUE(pic.isNull());
        int w = 0, h = 0;
        // Starts false, so the check below passes only if the call itself sets it.
        bool refused = false;
        EXPECT_EQ(codec::ReadPictureSize(path, w, h, &refused), GpStatus::OutOfMemory) << c.name;
        EXPECT_TRUE(refused) << c.name << ": its header read";
        EXPECT_EQ(codec::LoadPictureScaled(path, 8, 8, pic), GpStatus::OutOfMemory) << c.name;
        EXPECT_TRUE(codec::LoadForBox(path, {}, {}, {}).refused) << c.name;
    }
}

// A header that reads, of a picture the file is too short for, is refused from its header as a
// picture too large is, and told from a header that does not read: a file cut inside its header,
// or one with a picture's first bytes and nothing a header can be read from.
TEST(CodecErrors, AHeaderThatReadsIsToldFromOneThatDoesNot) {
    TempDir dir;
    auto bits = Gradient(16, 16);
    PixelView view{16, 16, bits.data()};
    ASSERT_EQ(codec::SaveJpeg(dir.file("small.jpg"), view, 80), GpStatus::Ok);
    ASSERT_EQ(codec::SaveTiff(dir.file("small.tif"), view), GpStatus::Ok);
    ASSERT_EQ(codec::SavePng(dir.file("small.png"), view), GpStatus::Ok);
    ASSERT_EQ(codec::SaveBmp(dir.file("small.bmp"), view), GpStatus::Ok);
    std::vector<uint8_t> idx(16 * 16, 1);
    ASSERT_EQ(codec::SaveGif(dir.file("small.gif"), 16, 16, {0, 0xFFFFFF}, idx), GpStatus::Ok);
    const auto bytes = [&](const char* name) { return testsupport::readFile(dir.file(name)); };
    const std::string bmp = bytes("small.bmp");

    // The expected flag is the point of the table: InvalidParameter stands in both groups, so the
    // status alone cannot tell them apart. The cuts at 20 bytes fall inside the headers: the PNG
    // ends after its width (8 + 4 + 4 + 4), before the height.
    struct Case {
        std::string name, bytes;
        GpStatus status;
        bool refused;
    } cases[] = {
        // 16000 x 15625 is within the limits; a few bytes cannot hold it.
        {"claiming.png", PngClaiming(16000, 15625), GpStatus::InvalidParameter, true},
        {"claiming.jpg", JpegClaiming(bytes("small.jpg"), 16000, 15625), GpStatus::InvalidParameter, true},
        {"claiming.gif", GifClaiming(bytes("small.gif"), 16000, 15625), GpStatus::InvalidParameter, true},
        {"claiming.tif", TiffClaiming(bytes("small.tif"), 16000, 15625), GpStatus::InvalidParameter, true},
        {"short.bmp", bmp.substr(0, bmp.size() - 20), GpStatus::InvalidParameter, true},
        {"empty.png", "", GpStatus::UnknownImageFormat, false},
        {"text.jpg", "not a picture at all", GpStatus::UnknownImageFormat, false},
        {"signature.bmp", "BM" + std::string(12, '\xFF'), GpStatus::InvalidParameter, false},
        {"cut.png", bytes("small.png").substr(0, 20), GpStatus::InvalidParameter, false},
        {"cut.jpg", bytes("small.jpg").substr(0, 20), GpStatus::InvalidParameter, false},
        {"cut.gif", bytes("small.gif").substr(0, 20), GpStatus::InvalidParameter, false},
        {"cut.bmp", bmp.substr(0, 20), GpStatus::InvalidParameter, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        testsupport::writeFile(path, c.bytes);
        Picture pic;
        EXPECT_EQ(codec::LoadPicture(path, pic), c.status);
        int w = 0, h = 0;
        // Starts as the opposite of what is expected, so a call that leaves it untouched fails in
        // either group.
        bool refused = !c.refused;
        EXPECT_EQ(codec::ReadPictureSize(path, w, h, &refused), c.status);
        EXPECT_EQ(refused, c.refused);
        const codec::BoxLoad load = codec::LoadForBox(path, {}, {}, {});
        EXPECT_EQ(load.status, c.status);
        EXPECT_EQ(load.refused, c.refused);
        // False for refused headers too, so a caller has to look at the refused flag to tell the
        // two groups apart.
        EXPECT_FALSE(load.headerRead);
    }
}

// Each writer, saving a small picture to `path`.
struct Writer {
    // Also serves as the extension of the files the tests write.
    const char* name;
    // The second argument receives the error text and may be null.
    std::function<GpStatus(const std::string&, std::string*)> save;
};

std::vector<Writer> Writers(const std::vector<uint8_t>& bits, int w, int h) {
    // The view is built on the caller's pixels, which must outlive the returned writers. The
    // lambdas copy the view and the sizes, since these locals are gone once the function returns.
    PixelView view{w, h, bits.data()};
    return {
        {"jpg", [=](const std::string& p, std::string* e) { return codec::SaveJpeg(p, view, 90, e); }},
        {"png", [=](const std::string& p, std::string* e) { return codec::SavePng(p, view, e); }},
        {"tif", [=](const std::string& p, std::string* e) { return codec::SaveTiff(p, view, e); }},
        {"gif",
         [=](const std::string& p, std::string* e) {
             std::vector<uint8_t> idx(size_t(w) * h);
             // The GIF writer takes no colours from the pixels: its indices count 0 to 255 and
             // start again, within the 256-entry palette below.
             for (size_t i = 0; i < idx.size(); ++i) idx[i] = uint8_t(i & 255);
             std::vector<uint32_t> pal(256);
             for (size_t i = 0; i < 256; ++i) pal[i] = uint32_t(i * 0x010307);
             return codec::SaveGif(p, w, h, pal, idx, e);
         }},
    };
}

using ReadOnlyFolder = testsupport::LockedFolder;

TEST(CodecErrors, SaveIntoReadOnlyFolderKeepsTheOldFile) {
    TempDir dir;
    auto bits = Gradient(40, 30);
    fs::path folder = dir.path() / "locked";
    fs::create_directory(folder);
    // The old files have to be written before the folder is locked.
    for (const Writer& wr : Writers(bits, 40, 30)) {
        testsupport::writeFile(folder / (std::string("old.") + wr.name), "the old picture");
    }
    // Declared after the temporary folder, so it is destroyed before it.
    ReadOnlyFolder lock(folder);
    if (!lock.effective()) GTEST_SKIP() << "running as root on a file system without the immutable attribute";
    for (const Writer& wr : Writers(bits, 40, 30)) {
        std::string target = (folder / (std::string("old.") + wr.name)).string();
        std::string error;
        EXPECT_NE(wr.save(target, &error), GpStatus::Ok) << wr.name;
        EXPECT_FALSE(error.empty()) << wr.name;
        EXPECT_EQ(testsupport::readFile(target), "the old picture") << wr.name;
    }
    int files = 0;
    // One old file for each of the four writers; a fifth would be a leftover of a failed save.
    for (auto& e : fs::directory_iterator(folder)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 4) << "no temporary file left behind";
}

TEST(CodecErrors, SaveOnAFullDiskKeepsTheOldFileAndReportsFailure) {
    TempDir dir;
    // Noise does not compress: every format needs well over the limit.
    std::vector<uint8_t> bits(size_t(200) * 200 * 4);
    std::mt19937 rng(3);
    for (uint8_t& b : bits) b = uint8_t(rng());
    for (const Writer& wr : Writers(bits, 200, 200)) {
        std::string target = dir.file(std::string("full.") + wr.name);
        testsupport::writeFile(target, "the old picture");
        // Declared outside the inner block, so the result outlives the limit and is checked after
        // it is lifted.
        GpStatus st;
        std::string error;
        {
            FileSizeLimit limit(4096);
            st = wr.save(target, &error);
        }
        EXPECT_NE(st, GpStatus::Ok) << wr.name;
        EXPECT_FALSE(error.empty()) << wr.name;
        EXPECT_EQ(testsupport::readFile(target), "the old picture") << wr.name;
        // Without the limit the same save succeeds and replaces the file.
        ASSERT_EQ(wr.save(target, nullptr), GpStatus::Ok) << wr.name;
        // Shows that the failure above came from the limit and that the old text was not kept
        // merely because nothing was ever written.
        EXPECT_NE(testsupport::readFile(target), "the old picture") << wr.name;
    }
    int files = 0;
    for (auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
    // Each successful save replaced its own target, so four names remain after eight saves.
    EXPECT_EQ(files, 4) << "no temporary file left behind";
}

}  // namespace
