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

// A photo whose end marker is gone, followed by zeros to a gigabyte. libjpeg walks through no
// more of them than a scan's blocks can take and a few megabytes besides, and then finds the
// file's end there. A baseline photo needs nothing after its last row: it loads as the whole
// file does. A progressive one, whose reader looks for a marker after its last scan and finds
// zeros, is refused, where the same file without the zeros loads as the whole file does. Either
// way no read goes more than a few tens of megabytes past the picture.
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
                EXPECT_EQ(Load(noEnd, minWidth, cut), GpStatus::Ok);
                EXPECT_TRUE(cut.bits == expected.bits) << "without the zeros";
            } else {
                ASSERT_EQ(status, GpStatus::Ok);
                EXPECT_TRUE(got.bits == expected.bits);
            }
        }
        // The size read and the two loads of the tailed file.
        EXPECT_LT(read, 3 * photo.size() + (uint64_t(64) << 20));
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

// A JPEG scan as its header names it: the frame's components (indices), its band of coefficients
// and its bits.
struct ScanSpec {
    std::vector<int> components;
    int ss = 0, se = 0, ah = 0, al = 0;
};

// The indices of `count` components.
std::vector<int> AllOf(int count) {
    std::vector<int> all;
    for (int c = 0; c < count; ++c) all.push_back(c);
    return all;
}

// A frame header (the segment's bytes after its length) of a width x height picture of 8-bit
// samples, `count` components numbered from 1, the first sampled h x v and the others 1 x 1.
std::string FrameHeader(int width, int height, int count, int h, int v) {
    std::string f{char(8),          char(height >> 8), char(height & 255),
                  char(width >> 8), char(width & 255), char(count)};
    for (int c = 0; c < count; ++c) f += {char(c + 1), char(c == 0 ? h << 4 | v : 0x11), '\0'};
    return f;
}

std::string ScanHeader(const ScanSpec& scan) {
    std::string h(1, char(scan.components.size()));
    for (const int c : scan.components) h += {char(c + 1), '\0'};
    return h + std::string{char(scan.ss), char(scan.se), char(scan.ah << 4 | scan.al)};
}

// A picture's frame as the scans of a generated progression see it.
struct Frame {
    const char* name;
    uint8_t marker;  // 0xC2 progressive Huffman, 0xCA progressive arithmetic, 0xC0 and 0xC9 sequential
    std::string header;
    int components;
    bool restarts;

    uint64_t Bound(const ScanSpec& scan) const {
        const std::string h = ScanHeader(scan);
        return codec::detail::JpegScanDataBytes(marker, reinterpret_cast<const uint8_t*>(header.data()),
                                                header.size(), reinterpret_cast<const uint8_t*>(h.data()),
                                                h.size(), restarts);
    }
    uint64_t Earned(const ScanSpec& scan, codec::detail::ScanProgression& progression) const {
        const std::string h = ScanHeader(scan);
        return codec::detail::JpegScanEarnedBytes(marker, reinterpret_cast<const uint8_t*>(header.data()),
                                                  header.size(), reinterpret_cast<const uint8_t*>(h.data()),
                                                  h.size(), restarts, progression);
    }
    // The blocks of component `c` a scan codes: alone, its own; with others, its blocks of every
    // MCU (those past the picture's edge too).
    uint64_t Blocks(int c, bool interleaved) const {
        const auto at = [&](size_t i) { return uint64_t(uint8_t(header[i])); };
        const uint64_t height = at(1) << 8 | at(2), width = at(3) << 8 | at(4);
        uint64_t maxH = 1, maxV = 1;
        for (int i = 0; i < components; ++i)
            maxH = std::max(maxH, at(7 + 3 * size_t(i)) >> 4),
            maxV = std::max(maxV, at(7 + 3 * size_t(i)) & 15);
        const uint64_t h = at(7 + 3 * size_t(c)) >> 4, v = at(7 + 3 * size_t(c)) & 15;
        if (interleaved)
            return (width + 8 * maxH - 1) / (8 * maxH) * ((height + 8 * maxV - 1) / (8 * maxV)) * h * v;
        return ((width * h + maxH - 1) / maxH + 7) / 8 * (((height * v + maxV - 1) / maxV + 7) / 8);
    }
};

// What the format lets a block of a scan take at the most, from its own limits, in bits of
// Huffman-coded data or in decisions of arithmetic coding, as libjpeg decodes it.
// Huffman: a code is at most 16 bits, and the value after it at most 15 (libjpeg takes sizes up to
// 15): 31.
// - A DC coefficient's first bits are a code and a value, 31; a refinement sends one bit a block.
// - An AC coefficient's first bits take no more than a code and a value, 31: each code of a first
//   scan places a coefficient, or passes 16 zeros. A refinement sends at most a code of a
//   coefficient that becomes non-zero and its sign, 17, or one bit of correction.
// - A block of an AC scan takes besides at most two codes that send no coefficient: the run of
//   ends of band it ends with, and one written before its values, each a code and a count of
//   14 bits, 30.
// - A sequential block: a DC difference and 63 AC codes, each at most a code and a value.
// Arithmetic: a DC difference takes whether it is zero, its sign, 15 for the size of its
// magnitude (to 2^14) and 14 for its bits, 32; an AC value whether the band ends there, whether
// it is zero, its sign, 15 for its size and 14 for its bits, 33, and a zero passed over 1; a DC
// refinement 1; an AC refinement for each coefficient whether the band ends, whether it becomes
// non-zero, and its sign or correction, 3; a block of an AC scan or a sequential one besides
// the end of its band, 1.
struct FormatLimits {
    uint64_t dcFirst, dcRefine, acFirst, acRefine, acBlock;
    uint64_t sequential;  // a sequential block
    static FormatLimits Of(bool arithmetic) {
        if (arithmetic) return {32, 1, 33, 3, 1, 32 + 63 * 33 + 1};
        return {31, 1, 31, 17, 60, 64 * 31};
    }
    // The most bytes `units` of all a scan's blocks take in `intervals` restart intervals.
    // Huffman-coded data takes its bits' bytes, each of which may be 0xFF and take a stuffed zero
    // after it, and each interval ends in at most 7 bits of padding (a byte, perhaps stuffed) and
    // a 2-byte restart marker. The arithmetic decoder takes a byte of data for each 8 doublings of
    // its coding interval, and a decision leaves no less than the smallest probability estimate, 1
    // in 2^15 of a whole interval: 15 doublings, 2 bytes, stuffed 4; an interval ends in at most
    // 4 bytes that flush the coder, each perhaps stuffed, and a 2-byte marker.
    static uint64_t Bytes(bool arithmetic, uint64_t units, uint64_t intervals) {
        return arithmetic ? 4 * units + 10 * intervals : 2 * ((units + 7) / 8) + 4 * intervals;
    }
};

// libjpeg's view of a progression as it takes each scan, kept apart from the reader's: for each
// coefficient of each component the lowest bit of the last scan that sent it, which libjpeg
// expects the next scan of it to refine (it warns of any other, and of an AC scan of a component
// whose DC coefficient no scan has sent), and the lowest bit sent at all.
class LibjpegProgression {
public:
    // The most the data of `scan` takes for the bits it sends that libjpeg's order expects and no
    // earlier scan sent (nothing when it sends none), with a restart marker after every block it
    // earns for when `restarts`; the scan taken.
    uint64_t Take(const Frame& frame, const ScanSpec& scan, bool progressive) {
        const bool arithmetic = frame.marker > 0xC8;
        const FormatLimits limits = FormatLimits::Of(arithmetic);
        const int ss = progressive ? scan.ss : 0, se = progressive ? scan.se : 63,
                  ah = progressive ? scan.ah : 0, al = progressive ? scan.al : 0;
        uint64_t units = 0, blocks = 0;
        for (const int c : scan.components) {
            uint64_t perBlock = 0;
            bool sends = false;
            const bool acBeforeDc = ss > 0 && last_[size_t(c)][0] < 0;
            for (int k = ss; k <= se; ++k) {
                int& last = last_[size_t(c)][size_t(k)];
                int& lowest = lowest_[size_t(c)][size_t(k)];
                const bool expected = !acBeforeDc && std::max(last, 0) == ah;
                last = al;
                if (al >= lowest) continue;
                const bool first = lowest > 13;
                lowest = al;
                if (!expected) continue;
                sends = true;
                if (!progressive) continue;
                perBlock += k == 0 ? (first ? limits.dcFirst : limits.dcRefine)
                                   : (first ? limits.acFirst : limits.acRefine);
            }
            if (!sends) continue;
            if (!progressive)
                perBlock = limits.sequential;
            else if (ss > 0)
                perBlock += limits.acBlock;
            const uint64_t n = frame.Blocks(c, scan.components.size() > 1);
            units += n * perBlock;
            blocks += n;
        }
        if (blocks == 0) return 0;
        return FormatLimits::Bytes(arithmetic, units, frame.restarts ? blocks : 1);
    }

private:
    std::array<std::array<int, 64>, 4> last_ = [] {
        std::array<std::array<int, 64>, 4> all{};
        for (auto& c : all) c.fill(-1);
        return all;
    }();
    std::array<std::array<int, 64>, 4> lowest_ = [] {
        std::array<std::array<int, 64>, 4> all{};
        for (auto& c : all) c.fill(14);
        return all;
    }();
};

// The most `scans` scans of the picture of `frame` take in a progression libjpeg's order allows
// (FormatLimits): each bit of each coefficient sent once, its first bits from bit 13 at the
// most and each of the 13 below in a refinement of its own, a DC coefficient in the blocks of
// its MCUs where those are more; and each scan an AC scan of the component of the most blocks,
// with a restart marker after each block of the picture's MCUs when `frame.restarts`.
uint64_t Costliest(const Frame& frame, uint64_t scans) {
    const bool arithmetic = frame.marker > 0xC8;
    const FormatLimits limits = FormatLimits::Of(arithmetic);
    uint64_t units = 0, most = 0, mcuBlocks = 0;
    for (int c = 0; c < frame.components; ++c) {
        const uint64_t alone = frame.Blocks(c, false), together = frame.Blocks(c, true);
        units += std::max(alone, together) * (limits.dcFirst + 13 * limits.dcRefine) +
                 alone * 63 * (limits.acFirst + 13 * limits.acRefine);
        most = std::max(most, alone);
        mcuBlocks += std::max(alone, together);
    }
    units += scans * most * limits.acBlock;
    // Each scan's bytes rounded up apart.
    return FormatLimits::Bytes(arithmetic, units, frame.restarts ? scans * mcuBlocks : scans) + 2 * scans;
}

// Progressions of scans as a read may meet them: in libjpeg's order, with scans repeated,
// shuffled, resent a bit lower as first scans, the order a hostile file takes, and at random.
class Progressions {
public:
    Progressions(int components, uint32_t seed) : components_(components), random_(seed) {}

    int Below(int n) { return int(random_() % uint32_t(n)); }

    // A progression in libjpeg's order: each component's DC coefficients first (all together,
    // or in groups), from a top bit down to a last one, a group of scans a bit; each component's
    // AC coefficients in groups of bands, each group from its own top bit to its own last one,
    // each bit's scans splitting the group's band anew; the groups' scans interleaved at random,
    // an AC scan after its component's first DC scan.
    std::vector<ScanSpec> InOrder() {
        std::vector<std::vector<ScanSpec>> queues;
        const std::vector<int> all = AllOf(components_);
        std::vector<ScanSpec> dc;
        const int dcTop = Below(14), dcLast = Below(dcTop + 1);
        size_t dcFirsts = 0;  // the first bit's scans
        for (int al = dcTop; al >= dcLast; --al) {
            if (al == dcTop - 1) dcFirsts = dc.size();
            std::vector<int> order = all;
            std::shuffle(order.begin(), order.end(), random_);
            for (size_t from = 0; from < order.size();) {
                const size_t n = 1 + size_t(Below(int(order.size() - from)));
                dc.push_back({{order.begin() + long(from), order.begin() + long(from + n)},
                              0,
                              0,
                              al == dcTop ? 0 : al + 1,
                              al});
                from += n;
            }
        }
        if (dcFirsts == 0) dcFirsts = dc.size();
        queues.push_back(dc);
        for (int c = 0; c < components_; ++c) {
            for (int from = 1; from <= 63;) {
                const int to = std::min(63, from + Below(20));
                const int top = Below(14), last = Below(top + 1);
                std::vector<ScanSpec> group;
                for (int al = top; al >= last; --al)
                    for (int ss = from; ss <= to;) {
                        const int se = std::min(to, ss + Below(to - from + 1));
                        group.push_back({{c}, ss, se, al == top ? 0 : al + 1, al});
                        ss = se + 1;
                    }
                if (Below(3) > 0) queues.push_back(group);
                from = to + 1;
            }
        }
        // The components whose first DC scans have been taken.
        std::vector<bool> started(size_t(components_), false);
        std::vector<ScanSpec> out;
        std::vector<size_t> next(queues.size());
        for (;;) {
            std::vector<size_t> ready;
            for (size_t q = 0; q < queues.size(); ++q)
                if (next[q] < queues[q].size() &&
                    (q == 0 || started[size_t(queues[q][next[q]].components[0])]))
                    ready.push_back(q);
            if (ready.empty()) break;
            const size_t q = ready[size_t(Below(int(ready.size())))];
            const ScanSpec& scan = queues[q][next[q]++];
            if (q == 0 && next[0] <= dcFirsts)
                for (const int c : scan.components) started[size_t(c)] = true;
            out.push_back(scan);
        }
        if (out.size() > size_t(codec::detail::kMostJpegScans))
            out.resize(size_t(codec::detail::kMostJpegScans));
        return out;
    }

    // Any scan libjpeg decodes, in order or not: the DC coefficients of a few components, or a
    // band of one's AC coefficients, a first scan from any bit or a refinement of any bit.
    ScanSpec AnyScan() {
        ScanSpec scan;
        if (Below(4) == 0) {
            std::vector<int> all = AllOf(components_);
            std::shuffle(all.begin(), all.end(), random_);
            scan.components.assign(all.begin(), all.begin() + 1 + Below(components_));
        } else {
            scan.components = {Below(components_)};
            scan.ss = 1 + Below(63);
            scan.se = Below(2) ? 63 : scan.ss + Below(64 - scan.ss);
        }
        if (Below(2)) {
            scan.al = Below(14);
        } else {
            scan.al = Below(13);
            scan.ah = scan.al + 1;
        }
        return scan;
    }

    std::vector<ScanSpec> AtRandom() {
        std::vector<ScanSpec> out(size_t(1 + Below(codec::detail::kMostJpegScans)));
        for (ScanSpec& scan : out) scan = AnyScan();
        return out;
    }

    // A progression in order, then scans at random.
    std::vector<ScanSpec> InOrderThenAtRandom() {
        std::vector<ScanSpec> out = InOrder();
        while (out.size() < size_t(codec::detail::kMostJpegScans) && Below(40)) out.push_back(AnyScan());
        return out;
    }

    // A progression in order shuffled: AC scans before their DC ones, refinements before their
    // first scans, bits out of order, bands overlapping.
    std::vector<ScanSpec> Shuffled() {
        std::vector<ScanSpec> out = InOrder();
        std::shuffle(out.begin(), out.end(), random_);
        return out;
    }

    // Every coefficient of every component sent as a first scan from bit 13, then again, whole
    // bands at a time, as first scans of each lower bit: each adds a bit, which libjpeg's order
    // sends as a refinement.
    std::vector<ScanSpec> ResentLower() {
        std::vector<ScanSpec> out;
        const std::vector<int> all = AllOf(components_);
        for (int al = 13; al >= 0 && out.size() + size_t(components_) < 256; --al) {
            out.push_back({all, 0, 0, 0, al});
            for (int c = 0; c < components_; ++c) out.push_back({{c}, 1, 63, 0, al});
        }
        return out;
    }

    // The hostile file's order: the DC coefficients, then first scans of one component's bands
    // 63 to 63, 62 to 63, ... 1 to 63 from bit 13, then the same from bit 12 and so on: each
    // adds a bit of one coefficient and sends its band's others again.
    static std::vector<ScanSpec> WideningBands(int components) {
        const std::vector<int> all = AllOf(components);
        std::vector<ScanSpec> out{{all, 0, 0, 0, 1}};
        for (int i = 0; out.size() < size_t(codec::detail::kMostJpegScans); ++i)
            out.push_back({{0}, 63 - i % 63, 63, 0, 13 - i / 63});
        return out;
    }

private:
    int components_;
    std::mt19937 random_;
};

// Whatever the order, number and overlap of its scans, a read lets a JPEG's scans take no more
// than the picture coded once in the costliest progression libjpeg's order allows, with as many
// scans, and no scan more than the format lets its band take: a scan earns the coefficients it
// sends bits of that no earlier scan sent where libjpeg's order expects them, so that one that
// sends a band again as a first scan to add a bit (libjpeg decodes it with a warning) earns
// nothing, one that adds nothing earns nothing, and a scan in libjpeg's order earns its whole
// band. The bounds are the format's own (FormatLimits), the progression libjpeg's
// (LibjpegProgression). Over thousands of generated progressions, for grey, colour and CMYK
// pictures, Huffman- and arithmetic-coded, with and without restarts, progressive and
// sequential.
TEST(CodecJpegBounds, AJpegsScansEarnNoMoreThanItsCostliestProgression) {
    using codec::detail::ScanProgression;
    const std::pair<const char*, std::string> pictures[] = {
        {"grey 203 x 131", FrameHeader(203, 131, 1, 1, 1)},
        {"colour 4:2:0 203 x 131", FrameHeader(203, 131, 3, 2, 2)},
        {"CMYK 64 x 48", FrameHeader(64, 48, 4, 1, 1)},
    };
    for (const auto& [name, header] : pictures) {
        const int components = uint8_t(header[5]);
        for (const uint8_t marker : {0xC2, 0xCA}) {
            for (const bool restarts : {false, true}) {
                const Frame frame{name, marker, header, components, restarts};
                SCOPED_TRACE(testsupport::Joined(name, marker == 0xCA ? ", arithmetic" : ", Huffman",
                                                 restarts ? ", restarts" : ""));
                Progressions make(components, 20261217u + marker + restarts);
                // How a progression's scans are to earn: each its band, or no more than libjpeg's
                // order lets it.
                enum class Expect { Bounded, WholeBands };
                const auto check = [&](const char* kind, const std::vector<ScanSpec>& scans, Expect expect,
                                       const std::vector<bool>& repeats = {}) {
                    SCOPED_TRACE(kind);
                    ScanProgression progression;
                    LibjpegProgression libjpeg;
                    uint64_t total = 0;
                    for (size_t i = 0; i < scans.size(); ++i) {
                        const uint64_t earned = frame.Earned(scans[i], progression),
                                       most = libjpeg.Take(frame, scans[i], true);
                        total += earned;
                        ASSERT_LE(earned, most) << "scan " << i;
                        if (i < repeats.size() && repeats[i]) {
                            ASSERT_EQ(earned, 0u) << "scan " << i << ", a repeat";
                        } else if (expect == Expect::WholeBands) {
                            ASSERT_EQ(earned, frame.Bound(scans[i]))
                                << "scan " << i << ", in libjpeg's order";
                        }
                    }
                    ASSERT_LE(total, Costliest(frame, scans.size())) << scans.size() << " scans";
                };
                for (int round = 0; round < 40; ++round) {
                    check("in order", make.InOrder(), Expect::WholeBands);
                    // Copies of scans put in after them earn nothing, and leave the scans after
                    // them in libjpeg's order (a copy of an earlier scan than the last of its
                    // coefficients would not: libjpeg expects the next to refine the copy's bits).
                    std::vector<ScanSpec> repeated = make.InOrder(), scans;
                    std::vector<bool> repeats;
                    for (const ScanSpec& scan : repeated) {
                        scans.push_back(scan);
                        repeats.push_back(false);
                        if (make.Below(3) == 0 && scans.size() + 1 < size_t(codec::detail::kMostJpegScans)) {
                            scans.push_back(scan);
                            repeats.push_back(true);
                        }
                    }
                    scans.resize(std::min(scans.size(), size_t(codec::detail::kMostJpegScans)));
                    check("in order with repeats", scans, Expect::WholeBands, repeats);
                    check("in order, then at random", make.InOrderThenAtRandom(), Expect::Bounded);
                    check("shuffled", make.Shuffled(), Expect::Bounded);
                    check("at random", make.AtRandom(), Expect::Bounded);
                }
                check("resent lower", make.ResentLower(), Expect::Bounded);
                check("widening bands", Progressions::WideningBands(components), Expect::Bounded);
            }
        }
        // Sequential: a scan of components none of whose coefficients came earlier earns their
        // blocks whole, again nothing; one of several components some of which came earlier earns
        // only the others' blocks, with their restart intervals alone.
        for (const uint8_t marker : {0xC0, 0xC9}) {
            for (const bool restarts : {false, true}) {
                const Frame frame{name, marker, header, components, restarts};
                SCOPED_TRACE(testsupport::Joined(name, marker == 0xC9 ? ", arithmetic" : ", Huffman",
                                                 restarts ? ", restarts" : "", ", sequential"));
                const std::vector<ScanSpec> orders[] = {
                    // A scan a component, then each again, then all together.
                    [&] {
                        std::vector<ScanSpec> scans;
                        for (int pass = 0; pass < 2; ++pass)
                            for (int c = 0; c < components; ++c) scans.push_back({{c}, 0, 63, 0, 0});
                        scans.push_back({AllOf(components), 0, 63, 0, 0});
                        return scans;
                    }(),
                    // The first component alone, then all together, then all again.
                    {{{0}, 0, 63, 0, 0}, {AllOf(components), 0, 63, 0, 0}, {AllOf(components), 0, 63, 0, 0}},
                };
                for (const std::vector<ScanSpec>& scans : orders) {
                    ScanProgression progression;
                    LibjpegProgression libjpeg;
                    for (size_t i = 0; i < scans.size(); ++i) {
                        const uint64_t earned = frame.Earned(scans[i], progression),
                                       most = libjpeg.Take(frame, scans[i], false);
                        EXPECT_LE(earned, most) << "scan " << i;
                        if (i == 0 || (scans[i].components.size() == 1 && i < size_t(components))) {
                            EXPECT_EQ(earned, frame.Bound(scans[i])) << "scan " << i << ", its first";
                        }
                        if (most == 0) {
                            EXPECT_EQ(earned, 0u) << "scan " << i << ", a repeat";
                        }
                    }
                }
            }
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
