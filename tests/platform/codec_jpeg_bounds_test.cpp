// How far a JPEG read goes: segments passed over are sought past, not read, and the reduced
// decoder holds only what it decodes; a file that goes on past its picture is read only as far
// as the picture can reach; the header is read as libjpeg reads it; megabytes of what no encoder
// writes between a picture's parts are refused and reported as damage; and a read under way
// gives way to the program's end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "platform/CodecInternal.h"
#include "platform/PictureBudget.h"
#include "platform/PictureCodec.h"
#include "platform/ReadStop.h"
#include "support/BytesRead.h"
#include "support/ChunkBombs.h"
#include "support/Joined.h"
#include "support/JpegMetadata.h"
#include "support/LibjpegFiles.h"
#include "support/TestSupport.h"

namespace {

using testsupport::TempDir;

// A photo-like width x height picture (detail everywhere, so its file is as large as a photo's)
// encoded by libjpeg, baseline or progressive, 4:2:0.
std::string Encode(int width, int height, bool progressive) {
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            p[0] = uint8_t(y * 11 + x / 3), p[1] = uint8_t((x ^ y) * 5), p[2] = uint8_t(x * 7 + y * 3);
        }
    return testsupport::LibjpegFile(width, height, 3, rgb, 90, [progressive](jpeg_compress_struct& c) {
        if (progressive) jpeg_simple_progression(&c);
    });
}

// The picture whole (minWidth 0), or reduced to cover minWidth x 3/4 of it.
GpStatus Load(const std::string& path, int minWidth, Picture& pic) {
    return minWidth ? codec::LoadPictureScaled(path, minWidth, minWidth * 3 / 4, pic)
                    : codec::LoadPicture(path, pic);
}

// Loads `path` as Load does, reading fewer than `reads` bytes, and expects the picture `plain`
// gives.
void ExpectPictureOf(const std::string& path, const std::string& plain, int minWidth, uint64_t reads) {
    SCOPED_TRACE(minWidth ? "reduced" : "whole");
    Picture expected, got;
    ASSERT_EQ(Load(plain, minWidth, expected), GpStatus::Ok);
    const uint64_t before = testsupport::BytesRead();
    EXPECT_EQ(Load(path, minWidth, got), GpStatus::Ok);
    EXPECT_LT(testsupport::BytesRead() - before, reads);
    EXPECT_EQ(got.width, expected.width);
    EXPECT_EQ(got.height, expected.height);
    EXPECT_TRUE(got.bits == expected.bits);
}

// 32 MiB of comment segments, 512 of the longest, stand between a progressive photo's start and
// its frame (their zeros are holes of the file, no disk). The size read steps from one
// segment's length to the next, reading a little of each; the loads read the photo besides and
// give its pixels; the reduced decoder holds the photo's pieces, not the comments, and the load
// claims and holds on the picture budget what the photo alone does.
TEST(CodecJpegBounds, CommentSegmentsBeforeTheFrameAreSoughtPastAndNotHeld) {
    TempDir dir;
    const std::string photo = Encode(800, 600, true);
    const std::string plain = dir.file("plain.jpg"), commented = dir.file("commented.jpg");
    testsupport::writeFile(plain, photo);
    constexpr uint64_t kSegment = 65537, kSegments = 512;
    {
        const int fd = ::open(commented.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, photo.data(), 2, 0), 2);
        for (uint64_t i = 0; i < kSegments; ++i)
            ASSERT_EQ(::pwrite(fd, "\xFF\xFE\xFF\xFF", 4, off_t(2 + i * kSegment)), 4);
        const off_t rest = off_t(2 + kSegments * kSegment);
        ASSERT_EQ(::pwrite(fd, photo.data() + 2, photo.size() - 2, rest), ssize_t(photo.size() - 2));
        ::close(fd);
    }
    const uint64_t comments = kSegments * kSegment;

    const uint64_t before = testsupport::BytesRead();
    int w = 0, h = 0;
    ASSERT_EQ(codec::ReadPictureSize(commented, w, h), GpStatus::Ok);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_LT(testsupport::BytesRead() - before, comments / 32);

    for (const int minWidth : {0, 200})
        ExpectPictureOf(commented, plain, minWidth, comments / 16 + 2 * photo.size());

    EXPECT_EQ(codec::LoadBytes(commented, w, h, 200, 150), codec::LoadBytes(plain, w, h, 200, 150));
    uint64_t held[2] = {};
    for (int i = 0; i < 2; ++i) {
        platform::PictureBudget budget(uint64_t(1) << 30);
        const codec::BoxLoad load = codec::LoadForBox(
            i == 0 ? plain : commented,
            [&](int, int) {
                return codec::BoxPlan{200, 150};
            },
            platform::Claim(budget), [&](Picture&) { held[i] = budget.Held(); });
        ASSERT_EQ(load.status, GpStatus::Ok);
    }
    EXPECT_EQ(held[1], held[0]);
    EXPECT_LT(held[1], uint64_t(16) << 20);
}

// A photo whose end marker is gone, followed by zeros to a gigabyte, and one cut a third into its
// data and followed so, as a download into a file filled with zeros in advance leaves it. libjpeg
// walks through no more of the zeros than a scan's blocks can take and a few megabytes besides,
// and finds no end marker after the picture's data: each is refused, baseline and progressive,
// whole and reduced, where the same photo without the zeros and its end marker loads as the
// whole file does. No read goes more than a few tens of megabytes past the picture.
TEST(CodecJpegBounds, APhotoWithoutItsEndFollowedByZerosIsRefused) {
    TempDir dir;
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::string photo = Encode(1600, 1200, progressive);
        const std::string plain = dir.file("plain.jpg"), noEnd = dir.file("noend.jpg"),
                          tailed = dir.file("tailed.jpg"), cut = dir.file("cut.jpg");
        testsupport::writeFile(plain, photo);
        testsupport::writeFile(noEnd, photo.substr(0, photo.size() - 2));
        testsupport::writeFile(tailed, photo.substr(0, photo.size() - 2));
        std::filesystem::resize_file(tailed, uint64_t(1) << 30);
        testsupport::writeFile(cut, photo.substr(0, photo.size() / 3));
        std::filesystem::resize_file(cut, uint64_t(1) << 30);

        uint64_t read = testsupport::BytesRead();
        int w = 0, h = 0;
        EXPECT_EQ(codec::ReadPictureSize(tailed, w, h), GpStatus::Ok);
        read = testsupport::BytesRead() - read;
        for (const int minWidth : {0, 400}) {
            SCOPED_TRACE(minWidth ? "reduced" : "whole");
            Picture expected, got, whole;
            ASSERT_EQ(Load(plain, minWidth, expected), GpStatus::Ok);
            for (const std::string& zeros : {tailed, cut}) {
                const uint64_t before = testsupport::BytesRead();
                EXPECT_EQ(Load(zeros, minWidth, got), GpStatus::InvalidParameter) << zeros;
                read += testsupport::BytesRead() - before;
            }
            EXPECT_EQ(Load(noEnd, minWidth, whole), GpStatus::Ok);
            EXPECT_TRUE(whole.bits == expected.bits) << "without the zeros";
        }
        // The size read and the four loads of the files with zeros.
        EXPECT_LT(read, 5 * photo.size() + (uint64_t(128) << 20));
    }
}

// The picture `path` gives a load for a 160 x 120 box.
codec::BoxLoad LoadBox(const std::string& path, Picture& pic) {
    return codec::LoadForBox(
        path,
        [](int, int) {
            return codec::BoxPlan{160, 120};
        },
        platform::Claim(), [&](Picture& decoded) { pic = decoded; });
}

// Phones keep a portrait's depth map and its original in Extended XMP, megabytes of APP1
// segments after the JFIF segment, and some writers put a long XMP packet before everything
// else. None of it is the picture's: the size read and every load seek past it, reading a few
// hundred bytes of each segment, and give the pixels of the file without it; an EXIF segment
// after it still turns the picture.
TEST(CodecJpegBounds, MegabytesOfXmpAreSoughtPastOnEveryRoad) {
    TempDir dir;
    constexpr uint64_t kMiB = uint64_t(1) << 20;
    const std::string baseline = Encode(640, 480, false), progressive = Encode(640, 480, true);
    const std::string extended = testsupport::PhoneXmpSegments(6 * kMiB),
                      standard = testsupport::XmpSegments(12 * kMiB, false);
    // Orientation 6, little-endian.
    const std::string exif = testsupport::JpegSegment(
        0xE1, std::string("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 32));
    struct Case {
        const char* name;
        const std::string& photo;
        size_t at;  // after the start marker (2) or the JFIF segment (20)
        const std::string& xmp;
        bool exifAfter;
    } cases[] = {
        {"a baseline photo with 6 MiB of Extended XMP after its JFIF segment", baseline, 20, extended, false},
        {"a progressive photo with 12 MiB of XMP after its start", progressive, 2, standard, false},
        {"a progressive photo with an EXIF segment after 6 MiB of Extended XMP", progressive, 20, extended,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.photo.substr(2, 4), std::string("\xFF\xE0\x00\x10", 4));
        const std::string rest = (c.exifAfter ? exif : std::string()) + c.photo.substr(c.at);
        const std::string plain = dir.file("plain.jpg"), path = dir.file("xmp.jpg");
        testsupport::writeFile(plain, c.photo.substr(0, c.at) + rest);
        testsupport::writeFile(path, c.photo.substr(0, c.at) + c.xmp + rest);

        const uint64_t before = testsupport::BytesRead();
        int w = 0, h = 0;
        bool refused = true;
        EXPECT_EQ(codec::ReadPictureSize(path, w, h, &refused), GpStatus::Ok);
        EXPECT_FALSE(refused);
        EXPECT_EQ(w, c.exifAfter ? 480 : 640);
        EXPECT_EQ(h, c.exifAfter ? 640 : 480);
        // A block as each walk of the header starts, then a few hundred bytes a segment.
        EXPECT_LT(testsupport::BytesRead() - before, c.xmp.size() / 32 + 4 * codec::kReadBlock);

        for (const int minWidth : {0, 160})
            ExpectPictureOf(path, plain, minWidth, c.xmp.size() / 16 + 2 * c.photo.size());

        Picture expected, got;
        ASSERT_EQ(LoadBox(plain, expected).status, GpStatus::Ok);
        const codec::BoxLoad load = LoadBox(path, got);
        EXPECT_EQ(load.status, GpStatus::Ok);
        EXPECT_EQ(got.width, expected.width);
        EXPECT_EQ(got.height, expected.height);
        EXPECT_TRUE(got.bits == expected.bits) << "by the box load";
    }
}

// A progressive photo without its end marker, followed by zeros: libjpeg's source ends the file
// where the zeros go past the loose bytes a read may walk through, and marks it as refused by a
// bound, whole or reduced. The photo cut short inside its last scan, without the zeros, ends as
// a short file does, unmarked.
TEST(CodecJpegBounds, LibjpegsSourceMarksTheFileItsBoundRefuses) {
    const std::string photo = Encode(1600, 1200, true);
    const std::string cut = photo.substr(0, photo.size() - 100);
    const std::string tailed = photo.substr(0, photo.size() - 2) + std::string(size_t(8) << 20, '\0');
    for (const int minWidth : {0, 400}) {
        SCOPED_TRACE(minWidth ? "reduced" : "whole");
        for (const std::string* bytes : {&tailed, &cut}) {
            codec::detail::MemoryReader in(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
            Picture pic;
            EXPECT_EQ(codec::detail::LoadJpeg(in, minWidth, minWidth * 3 / 4, pic, nullptr, nullptr),
                      GpStatus::InvalidParameter);
            EXPECT_EQ(in.BoundRefused(), bytes == &tailed) << (bytes == &tailed ? "with zeros" : "cut");
        }
    }
}

// libjpeg takes a segment whose length is 0 or 1 as one of nothing and reads on after its
// length, and steps over stray bytes before a marker with a warning, however many: the size read
// and the loads read such a file too, with the pixels libjpeg itself gives.
TEST(CodecJpegBounds, TheHeaderIsReadAsLibjpegReadsIt) {
    TempDir dir;
    const std::string photo = Encode(40, 30, false);
    struct Case {
        const char* name;
        std::string inserted;  // after the JFIF segment
    } cases[] = {
        {"an APP2 segment of length 0", std::string("\xFF\xE2\x00\x00", 4)},
        {"a comment of length 0", std::string("\xFF\xFE\x00\x00", 4)},
        {"a comment of length 1", std::string("\xFF\xFE\x00\x01", 4)},
        {"100 KiB of stray bytes", std::string(100 << 10, '\x55')},
        {"1 MiB of stray bytes", std::string(1 << 20, '\x00')},
        {"stray FF 00 pairs", std::string("\xFF\x00\x12\xFF\x00\xFF\x00", 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(photo.substr(2, 4), std::string("\xFF\xE0\x00\x10", 4));
        const std::string bytes = photo.substr(0, 20) + c.inserted + photo.substr(20);
        const std::string path = dir.file("variant.jpg");
        testsupport::writeFile(path, bytes);
        int w = 0, h = 0;
        EXPECT_EQ(codec::ReadPictureSize(path, w, h), GpStatus::Ok);
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 30);
        for (const int n : {8, 4}) {
            const Picture expected = testsupport::LibjpegPicture(bytes, 40 * n / 8, 30 * n / 8);
            ASSERT_FALSE(expected.isNull());
            Picture pic;
            ASSERT_EQ(codec::LoadPictureScaled(path, 40 * n / 8, 30 * n / 8, pic), GpStatus::Ok);
            EXPECT_EQ(pic.width, 40 * n / 8);
            EXPECT_TRUE(pic.bits == expected.bits) << "at " << n << "/8";
        }
    }
}

// Reads go on again, as in a fresh process, when the test ends however it ends.
struct EndReset {
    ~EndReset() { readstop::ResetForTests(); }
};

// A grey JPEG whose frame says 16000 x 15000 (240 MP), its scan header followed by zeros and its
// end marker. Its tables make every bit of the zeros data (a one-bit DC code of no difference, a
// one-bit AC code of a one-bit value), 127 bits a block: the picture's 2000 x 1875 blocks take
// 59,531,250 bytes of them, and it decodes as a flat picture of its size.
std::string WriteFlatPicture(const std::string& path) {
    std::string b("\xFF\xD8", 2);
    b += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
    b += std::string("\xFF\xC0\x00\x0B\x08\x3A\x98\x3E\x80\x01\x01\x11\x00", 13);
    const std::string oneCode("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16);
    b += std::string("\xFF\xC4\x00\x14\x00", 5) + oneCode + std::string("\x00", 1);
    b += std::string("\xFF\xC4\x00\x14\x10", 5) + oneCode + std::string("\x01", 1);
    b += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    testsupport::writeFile(path, b);
    std::filesystem::resize_file(path, b.size() + uint64_t(2000) * 1875 * 127 / 8);
    std::ofstream(path, std::ios::binary | std::ios::app) << "\xFF\xD9";
    return b;
}

// The program's end asked for while a picture is read on another thread, once the read is well
// into the picture's data (the test waits for the file's reads, as the kernel reports them):
// the read stops there and says Aborted, having read a small part of what the picture needs.
TEST(CodecJpegBounds, AReadUnderWayGivesWayToTheProgramsEnd) {
    TempDir dir;
    const std::string path = dir.file("frame.jpg");
    WriteFlatPicture(path);
    const int boxW = 2000, boxH = 1875;

    uint64_t before = testsupport::BytesRead();
    Picture whole;
    ASSERT_EQ(codec::LoadPictureScaled(path, boxW, boxH, whole), GpStatus::Ok);
    const uint64_t needs = testsupport::BytesRead() - before;
    ASSERT_EQ(whole.width, boxW);
    ASSERT_EQ(whole.height, boxH);
    const auto* px = reinterpret_cast<const uint32_t*>(whole.bits.data());
    EXPECT_EQ(std::count(px, px + size_t(boxW) * boxH, px[0]), ptrdiff_t(boxW) * boxH);
    ASSERT_GT(needs, uint64_t(50) << 20);

    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, path.c_str(), IN_ACCESS), 0);
    const int finished = ::eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(finished, 0);
    const EndReset reset;
    before = testsupport::BytesRead();
    GpStatus status = GpStatus::Ok;
    std::thread load([&] {
        Picture pic;
        status = codec::LoadPictureScaled(path, boxW, boxH, pic);
        const uint64_t one = 1;
        (void)!::write(finished, &one, sizeof one);
    });
    // Each read of the file is an event; the end is asked for once 4 MiB of the zeros are read.
    bool ended = false;
    while (!ended && testsupport::BytesRead() - before < (uint64_t(4) << 20)) {
        pollfd fds[2] = {{watch, POLLIN, 0}, {finished, POLLIN, 0}};
        if (::poll(fds, 2, -1) <= 0 && errno != EINTR) break;
        char events[4096];
        if (fds[0].revents & POLLIN) (void)!::read(watch, events, sizeof events);
        ended = fds[1].revents & POLLIN;
    }
    readstop::EndRequested();
    load.join();
    ::close(watch);
    ::close(finished);
    EXPECT_FALSE(ended) << "the read ended before the end was asked for";
    EXPECT_EQ(status, GpStatus::Aborted);
    EXPECT_LT(testsupport::BytesRead() - before, needs / 2);
}

// A file's bytes from memory, read as a file is (a read fails once the program's end has been
// asked for), that asks for the program's end as it serves its read number `stopAt` (none when
// 0), and counts its reads.
class StoppingReader final : public codec::detail::ByteReader {
public:
    StoppingReader(const std::string& bytes, size_t stopAt) : bytes_(bytes), stopAt_(stopAt) {}
    uint64_t size() const override { return bytes_.size(); }
    bool read(uint64_t offset, void* dst, size_t n) override {
        error_ = 0;
        if (readstop::Stopped()) {
            error_ = ECANCELED;
            return false;
        }
        if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
        std::memcpy(dst, bytes_.data() + offset, n);
        if (++reads_ == stopAt_) readstop::EndRequested();
        return true;
    }
    int error() const override { return error_; }
    size_t reads() const { return reads_; }

private:
    const std::string& bytes_;
    size_t stopAt_;
    size_t reads_ = 0;
    int error_ = 0;
};

// The end asked for as a read serves the load's last bytes: what is left of the load is the
// decode alone, no read to fail, and it gives way all the same. libjpeg's decode of a
// progressive picture makes its rows after its last scan is read, the reduced progressive
// decoder decodes its scans from memory, and a baseline picture's last rows are decoded from the
// last block read. The size read stops at its first read.
TEST(CodecJpegBounds, ADecodeGivesWayToTheProgramsEndAfterItsLastRead) {
    const std::string progressive = Encode(1600, 1200, true), baseline = Encode(1600, 1200, false);
    struct Case {
        const char* name;
        const std::string& bytes;
        int minWidth;
    } cases[] = {
        {"progressive, whole", progressive, 0},
        {"progressive, reduced", progressive, 400},
        {"baseline, whole", baseline, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EndReset reset;
        StoppingReader counting(c.bytes, 0);
        Picture pic;
        ASSERT_EQ(codec::detail::LoadJpeg(counting, c.minWidth, c.minWidth * 3 / 4, pic, nullptr, nullptr),
                  GpStatus::Ok);
        StoppingReader stopping(c.bytes, counting.reads());
        Picture stopped;
        EXPECT_EQ(
            codec::detail::LoadJpeg(stopping, c.minWidth, c.minWidth * 3 / 4, stopped, nullptr, nullptr),
            GpStatus::Aborted);
        EXPECT_EQ(stopping.reads(), counting.reads());
    }
    const EndReset reset;
    StoppingReader first(baseline, 1);
    int w = 0, h = 0;
    EXPECT_EQ(codec::detail::JpegSize(first, w, h), GpStatus::Aborted);
}

}  // namespace
