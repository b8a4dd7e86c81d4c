// A batch run over a folder of tiny files whose pictures are as large as the loader allows:
// each is shrunk as its rows arrive, so the whole run stays far below what one of them takes
// whole, and the results are the right size, in list order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/BatchEngine.h"
#include "platform/PictureCodec.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

TEST(BatchMemory, EightTinyBombsRunInLittleMemory) {
    testsupport::TempDir dir;
    const std::string src = dir.file("src"), out = dir.file("out");
    fs::create_directories(src);
    fs::create_directories(out);
    std::vector<batch::BatchRow> rows;
    ASSERT_TRUE(hostilefiles::WriteOneBitPng(src + "/bomb0.png"));
    for (int i = 0; i < 8; ++i) {
        const std::string name = "bomb" + std::to_string(i) + (i % 2 ? ".gif" : ".png");
        if (i % 2) {
            testsupport::writeFile(src + "/" + name, hostilefiles::ScreenGif());
        } else if (i > 0) {
            fs::copy_file(src + "/bomb0.png", src + "/" + name);
        }
        rows.push_back({name});
    }

    batch::BatchSettings s;
    s.sourceFolder = src + "/";
    s.targetFolder = out;
    s.width = 800;
    s.height = 600;
    s.type = batch::OutputType::Jpeg;
    s.quality = 85;
    s.askOnClash = false;
    s.workers = 8;
    ASSERT_TRUE(hostilefiles::ResetPeak()) << "the resident peak cannot be reset here";
    const long before = hostilefiles::PeakKb();
    batch::BatchEngine engine;
    const batch::BatchResult r = engine.Run(s, rows);
    const long growth = hostilefiles::PeakKb() - before;

    EXPECT_EQ(batch::FailureNotice(r), "");
    ASSERT_EQ(r.written.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(r.writtenRows[i], i);
        int w = 0, h = 0;
        ASSERT_EQ(codec::ReadPictureSize(r.written[i], w, h), GpStatus::Ok);
        EXPECT_EQ(w, 614);
        EXPECT_EQ(h, 600);
    }
    // One of these pictures whole takes a gigabyte.
    EXPECT_LT(growth, 512 * 1024) << "the run's resident peak grew by " << growth / 1024 << " MB";
}
