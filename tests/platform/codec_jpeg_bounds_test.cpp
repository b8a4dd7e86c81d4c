// How far a JPEG read goes: segments passed over are sought past, not read, and the reduced
// decoder holds only what it decodes; a file that goes on past its picture is read only as far
// as the picture can reach; the header is read as libjpeg reads it; and a read under way gives
// way to the program's end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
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

// The pixels plain libjpeg makes of `bytes` at scale n/8, as the codec asks for them (BGRX,
// the fourth byte cleared), top row first; empty when libjpeg refuses the file.
std::vector<uint32_t> LibjpegPixels(const std::string& bytes, int n) {
    struct Errors {
        jpeg_error_mgr pub;
        jmp_buf jump;
    } err;
    jpeg_decompress_struct d;
    d.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<Errors*>(c->err)->jump, 1); };
    err.pub.emit_message = [](j_common_ptr, int) {};
    std::vector<uint32_t> out;
    jpeg_create_decompress(&d);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        return {};
    }
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_EXT_BGRX;
    d.scale_num = unsigned(n);
    d.scale_denom = 8;
    jpeg_start_decompress(&d);
    out.resize(size_t(d.output_width) * d.output_height);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out.data() + size_t(d.output_scanline) * d.output_width);
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_destroy_decompress(&d);
    for (uint32_t& p : out) p &= 0x00FFFFFFu;
    return out;
}

// A decoded picture's pixels, top row first, as LibjpegPixels gives them.
std::vector<uint32_t> TopDown(const Picture& pic) {
    std::vector<uint32_t> out(size_t(pic.width) * size_t(pic.height));
    for (int y = 0; y < pic.height; ++y)
        std::memcpy(&out[size_t(y) * size_t(pic.width)],
                    pic.bits.data() + size_t(pic.height - 1 - y) * size_t(pic.width) * 4,
                    size_t(pic.width) * 4);
    return out;
}

// The picture whole (minWidth 0), or reduced to cover minWidth x 3/4 of it.
GpStatus Load(const std::string& path, int minWidth, Picture& pic) {
    return minWidth ? codec::LoadPictureScaled(path, minWidth, minWidth * 3 / 4, pic)
                    : codec::LoadPicture(path, pic);
}

// 512 MiB of comment segments, 8192 of the longest, stand between a progressive photo's start
// and its frame (their zeros are holes of the file, no disk). The size read steps from one
// segment's length to the next, reading a little of each; the loads read the photo besides and
// give its pixels; the reduced decoder holds the photo's pieces, not the comments, and the load
// claims and holds on the picture budget what the photo alone does.
TEST(CodecJpegBounds, CommentSegmentsBeforeTheFrameAreSoughtPastAndNotHeld) {
    TempDir dir;
    const std::string photo = Encode(800, 600, true);
    const std::string plain = dir.file("plain.jpg"), commented = dir.file("commented.jpg");
    testsupport::writeFile(plain, photo);
    constexpr uint64_t kSegment = 65537, kSegments = 8192;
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

    uint64_t before = testsupport::BytesRead();
    int w = 0, h = 0;
    ASSERT_EQ(codec::ReadPictureSize(commented, w, h), GpStatus::Ok);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_LT(testsupport::BytesRead() - before, comments / 32);

    for (const int minWidth : {0, 200}) {
        SCOPED_TRACE(minWidth ? "reduced" : "whole");
        Picture expected, got;
        ASSERT_EQ(Load(plain, minWidth, expected), GpStatus::Ok);
        before = testsupport::BytesRead();
        ASSERT_EQ(Load(commented, minWidth, got), GpStatus::Ok);
        EXPECT_LT(testsupport::BytesRead() - before, comments / 16 + 2 * photo.size());
        EXPECT_EQ(got.width, expected.width);
        EXPECT_TRUE(got.bits == expected.bits);
    }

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

// A photo whose end marker is gone, followed by zeros to a gigabyte. libjpeg walks through no
// more of them than a scan's blocks can take and a few megabytes besides, and then finds the
// file's end there. A baseline photo needs nothing after its last row: it loads as the whole
// file does. A progressive one, whose reader cannot tell that no scan was to come, is refused as
// the same file without the zeros is. Either way no read goes more than a few tens of megabytes
// past the picture.
TEST(CodecJpegBounds, APhotoWithoutItsEndFollowedByZerosIsReadOnlyAsFarAsItsPictureReaches) {
    TempDir dir;
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::string photo = Encode(1600, 1200, progressive);
        const std::string plain = dir.file("plain.jpg"), noEnd = dir.file("noend.jpg"),
                          tailed = dir.file("tailed.jpg");
        testsupport::writeFile(plain, photo);
        testsupport::writeFile(noEnd, photo.substr(0, photo.size() - 2));
        testsupport::writeFile(tailed, photo.substr(0, photo.size() - 2));
        std::filesystem::resize_file(tailed, uint64_t(1) << 30);

        uint64_t read = testsupport::BytesRead();
        int w = 0, h = 0;
        EXPECT_EQ(codec::ReadPictureSize(tailed, w, h), GpStatus::Ok);
        read = testsupport::BytesRead() - read;
        for (const int minWidth : {0, 400}) {
            SCOPED_TRACE(minWidth ? "reduced" : "whole");
            Picture expected, got, cut;
            ASSERT_EQ(Load(plain, minWidth, expected), GpStatus::Ok);
            const uint64_t before = testsupport::BytesRead();
            const GpStatus status = Load(tailed, minWidth, got);
            read += testsupport::BytesRead() - before;
            if (progressive) {
                EXPECT_EQ(status, GpStatus::InvalidParameter);
                EXPECT_EQ(Load(noEnd, minWidth, cut), status);
            } else {
                ASSERT_EQ(status, GpStatus::Ok);
                EXPECT_TRUE(got.bits == expected.bits);
            }
        }
        // The size read and the two loads of the tailed file.
        EXPECT_LT(read, 3 * photo.size() + (uint64_t(64) << 20));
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
            const std::vector<uint32_t> expected = LibjpegPixels(bytes, n);
            ASSERT_FALSE(expected.empty());
            Picture pic;
            ASSERT_EQ(codec::LoadPictureScaled(path, 40 * n / 8, 30 * n / 8, pic), GpStatus::Ok);
            EXPECT_EQ(pic.width, 40 * n / 8);
            EXPECT_TRUE(TopDown(pic) == expected) << "at " << n << "/8";
        }
    }
}

// Reads go on again, as in a fresh process, when the test ends however it ends.
struct EndReset {
    ~EndReset() { readstop::ResetForTests(); }
};

// A grey JPEG whose frame says 16000 x 15000 (240 MP), cut after its scan header and followed by
// zeros to 256 MiB. Its tables make every bit of the zeros data (a one-bit DC code of no
// difference, a one-bit AC code of a one-bit value), 127 bits a block: the picture's need is 60
// MB of them, and it decodes as a flat picture of its size.
std::string WriteCutFrame(const std::string& path) {
    std::string b("\xFF\xD8", 2);
    b += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
    b += std::string("\xFF\xC0\x00\x0B\x08\x3A\x98\x3E\x80\x01\x01\x11\x00", 13);
    const std::string oneCode("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16);
    b += std::string("\xFF\xC4\x00\x14\x00", 5) + oneCode + std::string("\x00", 1);
    b += std::string("\xFF\xC4\x00\x14\x10", 5) + oneCode + std::string("\x01", 1);
    b += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    testsupport::writeFile(path, b);
    std::filesystem::resize_file(path, uint64_t(256) << 20);
    return b;
}

// The program's end asked for while a picture is read on another thread, once the read is well
// into the picture's data (the test waits for the file's reads, as the kernel reports them):
// the read stops there and says Aborted, having read a small part of what the picture needs.
TEST(CodecJpegBounds, AReadUnderWayGivesWayToTheProgramsEnd) {
    TempDir dir;
    const std::string path = dir.file("frame.jpg");
    WriteCutFrame(path);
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
