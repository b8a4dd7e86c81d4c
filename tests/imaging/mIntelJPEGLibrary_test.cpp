#include "imaging/mIntelJPEGLibrary.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ImagingTestHelpers.h"
#include "imaging/cDIBSection.h"
#include "platform/PictureCodec.h"
#include "support/BytesRead.h"
#include "support/MemoryCap.h"
#include "support/NodeFiles.h"
#include "support/RacingLink.h"
#include "support/TestSupport.h"

using testsupport::TempDir;

namespace {

// Pixel (x, y), y = 0 the top row as shown.
uint8_t* SectionPixel(cDIBSection& s, int x, int y) {
    return s.DIBSectionBitsPtr() + size_t(s.Height() - 1 - y) * size_t(s.BytesPerScanLine()) + size_t(x) * 3;
}

void FillSection(cDIBSection& s) {
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            uint8_t* p = SectionPixel(s, x, y);
            p[0] = uint8_t(x * 20);
            p[1] = uint8_t(y * 20);
            p[2] = 100;
        }
}

// A one-channel JPEG written straight with libjpeg.
void WriteGreyJpeg(const std::string& path, int w, int h) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) row[size_t(x)] = uint8_t(x * 255 / std::max(1, w - 1));
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(f);
}

}  // namespace

TEST(cDIBSectionTest, RowsArePaddedToFourBytes) {
    cDIBSection s;
    ASSERT_TRUE(s.Create(5, 2));
    EXPECT_EQ(s.BytesPerScanLine(), 16);
    ASSERT_TRUE(s.Create(4, 2));
    EXPECT_EQ(s.BytesPerScanLine(), 12);
    EXPECT_FALSE(s.Create(0, 2));
    EXPECT_EQ(s.hDIB(), 0);
}

TEST(cDIBSectionTest, PictureInAndOut) {
    Picture pic;
    pic.width = 3;
    pic.height = 2;
    pic.bitsPerPixel = 32;
    pic.bits = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0};
    cDIBSection s;
    s.CreateFromPicture(pic);
    ASSERT_NE(s.hDIB(), 0);
    // Bottom row first in both.
    EXPECT_EQ(s.DIBSectionBitsPtr()[0], 1);
    EXPECT_EQ(s.DIBSectionBitsPtr()[12 + 8], 18);
    EXPECT_EQ(s.ToBGRX(), pic.bits);

    cDib target;
    ASSERT_TRUE(target.Create(4, 3, 0x00FFFFFF));
    s.PaintPicture(target.hDC(), 1, 1);
    EXPECT_EQ(imagingtest::At(target, 1, 1), (imagingtest::Bgr{10, 11, 12}));
    EXPECT_EQ(imagingtest::At(target, 3, 2), (imagingtest::Bgr{7, 8, 9}));
    EXPECT_EQ(imagingtest::At(target, 0, 0), (imagingtest::Bgr{255, 255, 255}));
}

TEST(cDIBSectionTest, ResampleSameSizeCopiesAndLargerInterpolates) {
    cDIBSection s;
    ASSERT_TRUE(s.Create(3, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = SectionPixel(s, x, y);
            p[0] = p[1] = p[2] = uint8_t(90 * x);
        }
    auto copy = s.Resample(3, 3);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ToBGRX(), s.ToBGRX());

    // 3 to 6 samples positions 0, 1/3, 2/3, 1, 4/3, 5/3: 0, 30, 60, 90, 120, 150.
    auto big = s.Resample(6, 6);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Width(), 6);
    const int expected[6] = {0, 30, 60, 90, 120, 150};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(SectionPixel(*big, x, 5)[0], expected[x]) << x;
}

TEST(mIntelJPEGLibraryTest, SaveAndLoadAFile) {
    TempDir dir;
    cDIBSection s;
    ASSERT_TRUE(s.Create(5, 4));
    FillSection(s);
    const std::string path = dir.file("a.jpg");
    ASSERT_TRUE(mIntelJPEGLibrary::SaveJpegFile(s, path, 95));
    cDIBSection back;
    ASSERT_TRUE(mIntelJPEGLibrary::LoadJpegFile(back, path));
    ASSERT_EQ(back.Width(), 5);
    ASSERT_EQ(back.Height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(SectionPixel(back, x, y)[c], SectionPixel(s, x, y)[c], 24);
}

TEST(mIntelJPEGLibraryTest, ReplacedFileKeepsItsTimesAndPermissions) {
    TempDir dir;
    const std::string path = dir.file("old.jpg");
    testsupport::writeFile(path, "former");
    // Unusual but writable: a read-only file is refused, not replaced.
    ::chmod(path.c_str(), 0604);
    const timespec times[2] = {{1000000000, 0}, {1100000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    cDIBSection s;
    ASSERT_TRUE(s.Create(8, 8));
    FillSection(s);
    ASSERT_TRUE(mIntelJPEGLibrary::SaveJpegFile(s, path, 80));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
    EXPECT_EQ(codec::DetectFormat(path), codec::Format::Jpeg);

    // Only the permission bits: a set-user-ID or set-group-ID bit is never handed on.
    ASSERT_EQ(::chmod(path.c_str(), 06755), 0);
    ASSERT_TRUE(mIntelJPEGLibrary::SaveJpegFile(s, path, 80));
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);

    // A new name keeps the times the system gave it.
    const std::string fresh = dir.file("new.jpg");
    ASSERT_TRUE(mIntelJPEGLibrary::SaveJpegFile(s, fresh, 80));
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_GT(st.st_mtim.tv_sec, 1100000000);
}

// A save keeps the times of the file it replaces as the walk of its name found that file, and sets
// them on the new file in the folder the walk holds. While another user swaps its own folder on the
// name for a link of its own to a private folder of root's, each save lands in the racer's folder,
// keeping the times its own file had there, or is refused with "Permission denied": no save hands
// the racer's file the times of root's file, which keeps its own times and content.
TEST(mIntelJPEGLibraryTest, ASaveBehindARacedLinkNeitherTakesNorSetsAnotherFilesTimes) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can race as another user";
    TempDir dir;
    const std::filesystem::path secret = dir.path() / "secret";
    std::filesystem::create_directories(secret);
    ::chmod(secret.c_str(), 0700);
    testsupport::RacingLink racing(dir.path(), secret);
    if (racing.cannotExchange()) GTEST_SKIP() << testsupport::kNoExchange;
    ASSERT_TRUE(racing.running()) << racing.failure();
    const std::filesystem::path roots = secret / "pic.jpg", theirs = racing.folder() / "pic.jpg";
    const timespec rootTimes[2] = {{1000000000, 0}, {1100000000, 0}};
    const timespec theirTimes[2] = {{1200000000, 0}, {1300000000, 0}};
    testsupport::writeFile(roots, "root's");
    ASSERT_EQ(::utimensat(AT_FDCWD, roots.c_str(), rootTimes, 0), 0);
    cDIBSection s;
    ASSERT_TRUE(s.Create(8, 8));
    FillSection(s);
    const std::string name = (racing.at() / "pic.jpg").string();
    int rootsTimes = 0, otherTimes = 0;  // saves that gave the racer's file times not its own
    testsupport::ExpectRaced(testsupport::Race(racing, 100, [&](int) -> std::optional<int> {
        testsupport::writeFile(theirs, "theirs");
        ::utimensat(AT_FDCWD, theirs.c_str(), theirTimes, 0);
        const bool saved = mIntelJPEGLibrary::SaveJpegFile(s, name, 80);
        const int reason = errno;
        struct stat st {};
        if (::stat(theirs.c_str(), &st) == 0 && st.st_mtim.tv_sec != theirTimes[1].tv_sec)
            ++(st.st_mtim.tv_sec == rootTimes[1].tv_sec ? rootsTimes : otherTimes);
        return saved ? 0 : reason;
    }));
    EXPECT_EQ(rootsTimes, 0) << "saves that gave the racer's file the times of root's";
    EXPECT_EQ(otherTimes, 0) << "saves that left the racer's file without its times";
    struct stat st {};
    ASSERT_EQ(::stat(roots.c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, rootTimes[0].tv_sec);
    EXPECT_EQ(st.st_mtim.tv_sec, rootTimes[1].tv_sec);
    EXPECT_EQ(testsupport::readFile(roots), "root's");
}

TEST(mIntelJPEGLibraryTest, FailedSaveKeepsTheFormerFile) {
    TempDir dir;
    const std::string path = dir.file("keep.jpg");
    testsupport::writeFile(path, "former");
    cDIBSection s;
    ASSERT_TRUE(s.Create(300, 300));
    s.RandomiseBits(false);
    bool saved = true;
    imagingtest::WithFileSizeLimit(200, [&] { saved = mIntelJPEGLibrary::SaveJpegFile(s, path, 90); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(testsupport::readFile(path), "former");
}

TEST(mIntelJPEGLibraryTest, GreyJpegLoadsWithEqualChannels) {
    TempDir dir;
    const std::string path = dir.file("grey.jpg");
    WriteGreyJpeg(path, 16, 8);
    cDIBSection s;
    ASSERT_TRUE(mIntelJPEGLibrary::LoadJpegFile(s, path));
    ASSERT_EQ(s.Width(), 16);
    for (int x = 0; x < 16; ++x) {
        const uint8_t* p = SectionPixel(s, x, 3);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
    }
    EXPECT_GT(SectionPixel(s, 15, 3)[0], SectionPixel(s, 0, 3)[0] + 200);
}

TEST(mIntelJPEGLibraryTest, BuffersRoundTripAndReportFailures) {
    cDIBSection s;
    ASSERT_TRUE(s.Create(10, 6));
    FillSection(s);
    std::vector<uint8_t> buffer(100000);
    int32_t size = int32_t(buffer.size());
    ASSERT_TRUE(mIntelJPEGLibrary::SaveJpegBuffer(s, buffer.data(), size, 90));
    EXPECT_GT(size, 0);
    EXPECT_LT(size, int32_t(buffer.size()));
    cDIBSection back;
    ASSERT_TRUE(mIntelJPEGLibrary::LoadJpegBuffer(back, buffer.data(), size));
    EXPECT_EQ(back.Width(), 10);
    EXPECT_EQ(back.Height(), 6);

    int32_t tiny = 20;
    EXPECT_FALSE(mIntelJPEGLibrary::SaveJpegBuffer(s, buffer.data(), tiny, 90));
    EXPECT_EQ(tiny, 20);

    std::vector<std::string> messages;
    mIntelJPEGLibrary::SetMessageHandler([&](const std::string& m) { messages.push_back(m); });
    const uint8_t junk[] = {0xFF, 0xD8, 0xFF, 0x00, 0x01};
    EXPECT_FALSE(mIntelJPEGLibrary::LoadJpegBuffer(back, junk, sizeof junk));
    // Cut off in the middle of the pixel data: not shown as if it were whole.
    EXPECT_FALSE(mIntelJPEGLibrary::LoadJpegBuffer(back, buffer.data(), size - 40));
    EXPECT_EQ(back.hDIB(), 0);
    TempDir dir;
    EXPECT_FALSE(mIntelJPEGLibrary::LoadJpegFile(back, dir.file("missing.jpg")));
    // A named pipe in the picture's place is refused at once, never waited on.
    ASSERT_TRUE(testsupport::MakePipe(dir.file("pipe.jpg")));
    {
        testsupport::PipeWatchdog watchdog(dir.file("pipe.jpg"));
        EXPECT_FALSE(mIntelJPEGLibrary::LoadJpegFile(back, dir.file("pipe.jpg")));
        EXPECT_TRUE(watchdog.Done()) << "the load waited for a writer";
    }
    mIntelJPEGLibrary::SetMessageHandler({});
    EXPECT_EQ(messages, (std::vector<std::string>{"Failed to read JPG", "Cannot read Image Data from file.",
                                                  "Failed to read JPG", "Failed to read JPG"}));
}

// A JPEG file is read as the decoder takes it, a block at a time, and no further than its
// picture: a gigabyte of zeros after it (which a sparse file holds without disk) is never read.
// A file of the system's in its place that reads on without end fails as one that cannot be read;
// its load runs in a child whose memory is capped, so that a read that does not stop fails the
// test at the cap.
TEST(mIntelJPEGLibraryTest, AFileIsReadOnlyAsFarAsItsPicture) {
    TempDir dir;
    cDIBSection s;
    ASSERT_TRUE(s.Create(5, 4));
    FillSection(s);
    const std::string path = dir.file("long.jpg");
    ASSERT_TRUE(mIntelJPEGLibrary::SaveJpegFile(s, path, 95));
    const uint64_t picture = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, picture + (uint64_t(1) << 30));
    const uint64_t before = testsupport::BytesRead();
    cDIBSection back;
    ASSERT_TRUE(mIntelJPEGLibrary::LoadJpegFile(back, path));
    EXPECT_LT(testsupport::BytesRead() - before, picture + codec::kReadBlock);
    ASSERT_EQ(back.Width(), 5);
    ASSERT_EQ(back.Height(), 4);
    EXPECT_NEAR(SectionPixel(back, 4, 3)[0], SectionPixel(s, 4, 3)[0], 24);

    const std::string link = dir.file("pagemap.jpg");
    std::filesystem::create_symlink("/proc/self/pagemap", link);
    EXPECT_TRUE(testsupport::WithinMemory(uint64_t(256) << 20, [&link] {
        std::vector<std::string> messages;
        mIntelJPEGLibrary::SetMessageHandler([&](const std::string& m) { messages.push_back(m); });
        cDIBSection none;
        const bool loaded = mIntelJPEGLibrary::LoadJpegFile(none, link);
        return !loaded && none.hDIB() == 0 && messages == std::vector<std::string>{"Failed to read JPG"};
    }));
}
