// Tiny hostile files whose headers claim a picture just inside the limits (16,000 x 15,625):
// each is refused, and refusing it costs the process almost no memory. The loads run in a
// forked child so that its peak resident size measures them alone.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "support/ChunkBombs.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

namespace {

using testsupport::TempDir;

constexpr uint32_t kWidth = 16000, kHeight = 15625;

void Le16(std::string& s, uint32_t v) {
    s += char(v & 255), s += char((v >> 8) & 255);
}
void Le32(std::string& s, uint32_t v) {
    Le16(s, v & 0xFFFF), Le16(s, v >> 16);
}
void Be32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 255);
}

void PngChunk(std::string& png, const char* type, const std::string& data) {
    Be32(png, uint32_t(data.size()));
    const std::string body = type + data;
    png += body;
    Be32(png, testsupport::crc32(body));
}

// A PNG of 8-bit RGBA whose few deflated bytes stand for a gigabyte of rows.
std::string HostilePng() {
    std::string png("\x89PNG\r\n\x1a\n", 8), ihdr;
    Be32(ihdr, kWidth), Be32(ihdr, kHeight);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    PngChunk(png, "IHDR", ihdr);
    PngChunk(png, "IDAT",
             std::string("\x78\x9c\xed\xc1\x01\x0d\x00\x00\x00\xc2\xa0\xf7\x4f\x6d\x0e\x37", 16));
    PngChunk(png, "IEND", "");
    return png;
}

// A one-strip grey TIFF (122 bytes of header and directory) and a few bytes of strip data.
std::string HostileTiff(uint16_t compression, uint32_t stripBytes) {
    std::string t("II*\0", 4);
    Le32(t, 8);
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    };
    const Entry entries[] = {{256, 4, kWidth},      {257, 4, kHeight}, {258, 3, 8},
                             {259, 3, compression}, {262, 3, 1},       {273, 4, 122},
                             {277, 3, 1},           {278, 4, kHeight}, {279, 4, stripBytes}};
    Le16(t, sizeof entries / sizeof entries[0]);
    for (const Entry& e : entries) {
        Le16(t, e.tag), Le16(t, e.type), Le32(t, 1);
        if (e.type == 3) {
            Le16(t, e.value), Le16(t, 0);
        } else {
            Le32(t, e.value);
        }
    }
    Le32(t, 0);
    return t + std::string("\x78\x9c\x63\x60\x18\x05\x00\x00\x00\x00", 10);
}

// A real baseline JPEG whose frame header is made to claim the large size; its scan data is
// that of a small picture, so the file ends long before the picture would.
std::string TruncatedJpeg() {
    std::vector<uint8_t> bits(64 * 64 * 4);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(i * 7);
    std::vector<uint8_t> jpeg;
    EXPECT_EQ(codec::EncodeJpeg(PixelView{64, 64, bits.data()}, 90, jpeg), GpStatus::Ok);
    std::string s(jpeg.begin(), jpeg.end() - 2);  // without its end marker
    const size_t sof = s.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    s[sof + 5] = char(kHeight >> 8), s[sof + 6] = char(kHeight & 255);
    s[sof + 7] = char(kWidth >> 8), s[sof + 8] = char(kWidth & 255);
    return s;
}

// A GIF frame as large as its screen with a dozen bytes of LZW data.
std::string HostileGif() {
    std::string g = "GIF89a";
    Le16(g, kWidth), Le16(g, kHeight);
    g += std::string("\x80\x00\x00\x00\x00\x00\xff\xff\xff", 9);  // two colours
    g += ',';
    Le16(g, 0), Le16(g, 0), Le16(g, kWidth), Le16(g, kHeight);
    g += std::string("\x00\x02\x0c\x84\x8f\xa9\xcb\xed\x0f\xa3\x9c\xb4\xda\x8b\xb3\x00;", 17);
    return g;
}

// A 24-bit BMP whose headers claim the large size, and no rows.
std::string HostileBmp() {
    std::string b = "BM";
    Le32(b, 54), Le32(b, 0), Le32(b, 54);
    Le32(b, 40), Le32(b, kWidth), Le32(b, kHeight);
    Le16(b, 1), Le16(b, 24);
    for (int field = 0; field < 6; ++field) Le32(b, 0);
    return b;
}

// An icon whose one entry is the hostile PNG.
std::string HostileIco() {
    std::string ico;
    const std::string png = HostilePng();
    Le16(ico, 0), Le16(ico, 1), Le16(ico, 1);
    ico += std::string("\x00\x00\x00\x00", 4);
    Le16(ico, 1), Le16(ico, 32), Le32(ico, uint32_t(png.size())), Le32(ico, 22);
    return ico + png;
}

struct Outcome {
    GpStatus load = GpStatus::Ok;
    GpStatus scaled = GpStatus::Ok;
    GpStatus size = GpStatus::Ok;
    long growthKb = -1;
};

// The peak resident growth of `work` run in a forked child, in kB; -1 when the child said
// nothing. `work` returns the statuses it saw.
template <class Work>
Outcome InChild(Work work) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        Outcome o = work();
        ::getrusage(RUSAGE_SELF, &after);
        o.growthKb = after.ru_maxrss - before.ru_maxrss;
        const bool sent = ::write(fds[1], &o, sizeof o) == ssize_t(sizeof o);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    Outcome o;
    if (pid < 0 || ::read(fds[0], &o, sizeof o) != ssize_t(sizeof o)) o = Outcome{};
    ::close(fds[0]);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    return o;
}

// Loads (with and without indices), loads reduced and measures `path` in a child process; the
// child's peak resident size grows only by what these calls take.
Outcome LoadInChild(const std::string& path) {
    return InChild([&] {
        Outcome o;
        Picture pic, small;
        int w = 0, h = 0;
        o.load = codec::LoadPicture(path, pic);
        if (o.load == GpStatus::Ok) return o;
        o.load = codec::LoadPicturePixels(path, pic);
        o.scaled = codec::LoadPictureScaled(path, 16, 16, small);
        o.size = codec::ReadPictureSize(path, w, h);
        return o;
    });
}

TEST(CodecHostile, TinyFilesClaimingAHugePictureAreRefusedCheaply) {
    // A cut JPEG scan is found only by decoding it: its header alone reads as a picture.
    struct Case {
        const char* name;
        std::string bytes;
        bool headerRefused = true;
    };
    const Case cases[] = {
        {"hostile.png", HostilePng()},
        {"hostile_uncompressed.tif", HostileTiff(1, kWidth * kHeight)},
        {"hostile_deflate.tif", HostileTiff(8, 10)},
        {"truncated.jpg", TruncatedJpeg()},
        {"hostile.gif", HostileGif()},
        {"hostile.bmp", HostileBmp()},
        {"hostile_png_entry.ico", HostileIco()},
        {"arithmetic_cut_short.jpg", hostilefiles::ClaimingJpeg(64, 64, true, 207), false},
        {"flat_huffman_cut_at_600k.jpg", hostilefiles::ClaimingJpeg(kWidth, 4096, false, 600 * 1024), false},
        {"progressive_arithmetic_first_scan.jpg", hostilefiles::ClaimingJpeg(64, 64, true, 0, true), false},
    };
    TempDir dir;
    std::set<codec::Format> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(dir.file(c.name), c.bytes);
        covered.insert(codec::DetectFormat(dir.file(c.name)));
        const Outcome o = LoadInChild(dir.file(c.name));
        ASSERT_GE(o.growthKb, 0) << "the child reported nothing";
        EXPECT_NE(o.load, GpStatus::Ok);
        EXPECT_NE(o.scaled, GpStatus::Ok);
        if (c.headerRefused) {
            EXPECT_NE(o.size, GpStatus::Ok) << "the size read-out refuses what loading refuses";
        }
        EXPECT_LT(o.growthKb, 64 * 1024) << "peak memory grew by " << o.growthKb / 1024 << " MB";
    }
    // Every format the codec layer reads has its hostile file here.
    for (const pictureformats::PictureFormat* format : pictureformats::Readable())
        EXPECT_TRUE(covered.count(format->kind)) << "no hostile " << format->name << " file";
}

// The fuzzer starts from a small valid file of every format the codec layer reads, so that it
// reaches the inside of each reader.
TEST(CodecHostile, EveryReadableFormatHasAFuzzSeed) {
    std::set<codec::Format> seeded;
    for (const std::filesystem::directory_entry& seed :
         std::filesystem::directory_iterator(LUMARIND_FUZZ_SEEDS))
        seeded.insert(codec::DetectFormat(seed.path().string()));
    for (const pictureformats::PictureFormat* format : pictureformats::Readable())
        EXPECT_TRUE(seeded.count(format->kind)) << "no " << format->name << " file in tests/fuzz/seeds";
}

}  // namespace

namespace {

// Valid files of few bytes whose pictures are as large as the limits allow: loaded reduced (as
// thumbnails, strip pictures and shrinking batch rows are), each takes a few megabytes, and
// eight at once on eight threads stay far below what one of them takes whole.
TEST(CodecHostile, TinyValidBombsLoadReducedInLittleMemory) {
    TempDir dir;
    testsupport::writeFile(dir.file("screen.gif"), hostilefiles::ScreenGif());
    ASSERT_EQ(hostilefiles::ScreenGif().size(), 35u);
    ASSERT_TRUE(hostilefiles::WriteOneBitPng(dir.file("one_bit.png")));
    ASSERT_LT(testsupport::readFile(dir.file("one_bit.png")).size(), 64u * 1024);
    for (const char* name : {"screen.gif", "one_bit.png"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        const Outcome one = InChild([&] {
            Outcome o;
            Picture small;
            int fullW = 0, fullH = 0;
            o.scaled = codec::LoadPictureScaled(path, 126, 126, small, &fullW, &fullH);
            o.size = fullW == int(kWidth) && fullH == int(kHeight) && small.width >= 126 &&
                             small.height >= 126 && small.width < 1000
                         ? GpStatus::Ok
                         : GpStatus::GenericError;
            return o;
        });
        ASSERT_GE(one.growthKb, 0) << "the child reported nothing";
        EXPECT_EQ(one.scaled, GpStatus::Ok);
        EXPECT_EQ(one.size, GpStatus::Ok)
            << "the reduced picture covers the asked size and reports the full one";
        EXPECT_LT(one.growthKb, 64 * 1024) << "peak memory grew by " << one.growthKb / 1024 << " MB";

        const Outcome eight = InChild([&] {
            Outcome o;
            std::vector<std::thread> threads;
            std::vector<GpStatus> statuses(8, GpStatus::GenericError);
            for (size_t i = 0; i < statuses.size(); ++i)
                threads.emplace_back([&, i] {
                    Picture small;
                    statuses[i] = codec::LoadPictureScaled(path, 800, 600, small);
                });
            for (std::thread& t : threads) t.join();
            for (GpStatus st : statuses)
                if (st != GpStatus::Ok) o.scaled = st;
            return o;
        });
        ASSERT_GE(eight.growthKb, 0) << "the child reported nothing";
        EXPECT_EQ(eight.scaled, GpStatus::Ok);
        EXPECT_LT(eight.growthKb, 256 * 1024) << "peak memory grew by " << eight.growthKb / 1024 << " MB";
    }
}

}  // namespace

namespace {

// Whether `pic` is the fixtures' 16 x 16 picture: their colours (PNG), or the red channel as
// grey (TIFF), or the left half black and the right half white (GIF).
enum class Expect { Colours, Grey, Halves };
bool IsFixturePicture(const Picture& pic, Expect expect) {
    using chunkbombs::kSide;
    if (pic.width != kSide || pic.height != kSide || pic.bits.size() != size_t(kSide) * kSide * 4)
        return false;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const uint8_t* px = &pic.bits[(size_t(kSide - 1 - y) * kSide + size_t(x)) * 4];
            std::array<uint8_t, 3> rgb = chunkbombs::PixelAt(x, y);
            if (expect == Expect::Grey) rgb = {rgb[0], rgb[0], rgb[0]};
            if (expect == Expect::Halves) rgb.fill(x < kSide / 2 ? 0 : 255);
            if (px[2] != rgb[0] || px[1] != rgb[1] || px[0] != rgb[2]) return false;
        }
    }
    return true;
}

// An icon whose one entry is `png`.
std::string IcoOfPng(const std::string& png) {
    std::string ico;
    Le16(ico, 0), Le16(ico, 1), Le16(ico, 1);
    ico += std::string("\x10\x10\x00\x00", 4);
    Le16(ico, 1), Le16(ico, 32), Le32(ico, uint32_t(png.size())), Le32(ico, 22);
    return ico + png;
}

// Small files whose chunks, extensions or tags claim or unpack to far more than the picture:
// the program uses none of them, so none is read into memory or inflated. Each file is loaded
// (whole, reduced, and measured) at the cost of the file and little more; a picture is read
// as it stands, a file without one refused.
TEST(CodecHostile, UnusedChunksExtensionsAndTagsCostNothing) {
    struct Case {
        std::string name;
        std::string bytes;
        bool read;
        Expect expect = Expect::Colours;
    };
    std::vector<Case> cases;
    // As libpng's own huge_*_chunk.png: 57 bytes, a chunk declaring 0x3FFFFFFF bytes.
    for (const char* type : {"pCAL", "iTXt", "sCAL", "tEXt", "zTXt", "iCCP", "sPLT", "ruSt"})
        cases.push_back({std::string("huge_") + type + "_chunk.png", chunkbombs::HugeChunkPng(type), false});
    ASSERT_EQ(cases[0].bytes.size(), 57u);
    cases.push_back({"huge_iTXt_chunk_entry.ico", IcoOfPng(chunkbombs::HugeChunkPng("iTXt")), false});
    cases.push_back({"many_ztxt.png", chunkbombs::ManyZtxtPng(1000, 1 << 20), true});
    cases.push_back({"big_text.png", chunkbombs::BigTextPng(16 << 20), true});
    cases.push_back({"many_ztxt_entry.ico", IcoOfPng(chunkbombs::ManyZtxtPng(200, 1 << 20)), true});
    // Within the few megabytes of extensions a GIF may hold before its picture.
    cases.push_back({"big_comment.gif", chunkbombs::CommentGif(2 << 20, 1000), true, Expect::Halves});
    cases.push_back({"many_tags.tif", chunkbombs::ManyTagsTiff(200, 1 << 20), true, Expect::Grey});
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        testsupport::writeFile(path, c.bytes);
        // Each road in a child of its own, so that the peak measures that road alone.
        const long limitKb = long(c.bytes.size() / 1024) + 8 * 1024;
        const Outcome load = InChild([&] {
            Outcome r;
            Picture pic;
            r.load = codec::LoadPicture(path, pic);
            if (r.load == GpStatus::Ok && !IsFixturePicture(pic, c.expect)) r.load = GpStatus::GenericError;
            return r;
        });
        const Outcome scaled = InChild([&] {
            Outcome r;
            Picture small;
            r.scaled = codec::LoadPictureScaled(path, 8, 8, small);
            return r;
        });
        const Outcome size = InChild([&] {
            Outcome r;
            int w = 0, h = 0;
            r.size = codec::ReadPictureSize(path, w, h);
            return r;
        });
        for (const Outcome* o : {&load, &scaled, &size}) {
            ASSERT_GE(o->growthKb, 0) << "the child reported nothing";
            EXPECT_LT(o->growthKb, limitKb) << "peak memory grew by " << o->growthKb / 1024
                                            << " MB for a file of " << c.bytes.size() / 1024 << " kB";
        }
        if (c.read) {
            EXPECT_EQ(load.load, GpStatus::Ok) << "the picture is read as it stands";
            EXPECT_EQ(scaled.scaled, GpStatus::Ok);
            EXPECT_EQ(size.size, GpStatus::Ok);
        } else {
            EXPECT_NE(load.load, GpStatus::Ok);
            EXPECT_NE(scaled.scaled, GpStatus::Ok);
        }
    }
}

}  // namespace
