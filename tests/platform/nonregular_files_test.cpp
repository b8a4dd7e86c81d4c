// A named pipe, a device or a link to one in a picture's place: every load and whole-file read
// refuses it at once, as it refuses a folder, and none waits for a writer that never comes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/FileAccess.h"
#include "platform/PictureBudget.h"
#include "platform/PictureCodec.h"
#include "support/NodeFiles.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(NonRegularFiles, EveryReaderRefusesThemAtOnce) {
    testsupport::TempDir dir;
    const std::string pipe = dir.file("pipe.jpg");
    ASSERT_TRUE(testsupport::MakePipe(pipe));
    fs::create_symlink("pipe.jpg", dir.path() / "to-pipe.jpg");
    // The null device reads as an empty file at once; it is refused all the same.
    const bool device = testsupport::MakeDevice(dir.file("null.jpg"), 1, 3);
    if (device) fs::create_symlink("null.jpg", dir.path() / "to-null.jpg");

    using Refuses = std::function<bool(const std::string&)>;
    const struct {
        const char* name;
        Refuses refuses;
    } readers[] = {
        {"LoadPicture",
         [](const std::string& p) {
             Picture pic;
             return codec::LoadPicture(p, pic) != GpStatus::Ok && pic.isNull();
         }},
        {"LoadPicturePixels",
         [](const std::string& p) {
             Picture pic;
             return codec::LoadPicturePixels(p, pic) != GpStatus::Ok;
         }},
        {"LoadPictureScaled",
         [](const std::string& p) {
             Picture pic;
             return codec::LoadPictureScaled(p, 16, 16, pic) != GpStatus::Ok;
         }},
        {"ReadPictureScaled",
         [](const std::string& p) {
             return codec::ReadPictureScaled(p, 16, 16, [](const PixelView&) {}) != GpStatus::Ok;
         }},
        {"LoadForBox",
         [](const std::string& p) {
             const platform::Claim claim(platform::PictureBudget::Shared());
             const codec::BoxLoad load = codec::LoadForBox(p, {}, claim, [](Picture&) {});
             return load.status != GpStatus::Ok && !load.headerRead;
         }},
        {"ReadPictureSize",
         [](const std::string& p) {
             int w = 0, h = 0;
             return codec::ReadPictureSize(p, w, h) != GpStatus::Ok;
         }},
        {"DetectFormat",
         [](const std::string& p) { return codec::DetectFormat(p) == codec::Format::Unknown; }},
        // A number, not a status: only that it comes back at once counts.
        {"LoadBytes",
         [](const std::string& p) {
             codec::LoadBytes(p, 100, 100, 0, 0);
             return true;
         }},
        {"ReadWholeFile",
         [](const std::string& p) {
             std::string bytes = "before";
             return fileaccess::ReadWholeFile(p, bytes) == fileaccess::ReadStatus::Unreadable &&
                    bytes.empty();
         }},
        // The reason it records says what the source is.
        {"CopyFile",
         [&dir](const std::string& p) {
             return !atomicfile::CopyFile(p, dir.file("copy.jpg")) && !fs::exists(dir.file("copy.jpg")) &&
                    atomicfile::LastFailureReason() == "not a regular file";
         }},
    };
    for (const char* node : {"pipe.jpg", "to-pipe.jpg", "null.jpg", "to-null.jpg"}) {
        if (!device && std::string(node).find("null") != std::string::npos) continue;
        for (const auto& reader : readers) {
            SCOPED_TRACE(std::string(reader.name) + " on " + node);
            testsupport::PipeWatchdog watchdog(pipe);
            EXPECT_TRUE(reader.refuses(dir.file(node)));
            EXPECT_TRUE(watchdog.Done()) << "it waited for a writer";
        }
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
}

}  // namespace
