#pragma once
// A target folder with three small pictures and the run's slide list over them, the shipped
// slide-show files as the source, and every question answered by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/SlideShow.h"
#include "platform/Globals.h"
#include "platform/Picture.h"
#include "platform/PictureCodec.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QuestionService.h"
#include "support/QuestionHistory.h"
#include "support/TestSupport.h"

namespace slidetest {

// A w x h picture of one colour, its channels given blue first.
inline Picture Plain(int w, int h, uint8_t blue, uint8_t green, uint8_t red) {
    return testsupport::SolidPicture(w, h, red, green, blue);
}

using testsupport::Messages;

inline std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SlideShowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& qs = QuestionService::instance();
        qs.clear();
        qs.setScripted(true);
        gSlideShowFiles.clear();
        // A run that converted a.jpg, "b c #1.jpg" and d.jpg to PNG: the written names.
        const int sizes[3][2] = {{40, 30}, {24, 36}, {50, 20}};
        for (size_t i = 0; i < slides.size(); ++i) {
            const Picture p = Plain(sizes[i][0], sizes[i][1], static_cast<uint8_t>(60 * i), 120, 200);
            ASSERT_EQ(
                codec::SavePng(target.file(slides[i].name), PixelView{p.width, p.height, p.bits.data()}),
                GpStatus::Ok);
        }
    }
    void TearDown() override { QuestionService::instance().clear(); }

    const std::string shipped = platform::AppPath();
    testsupport::TempDir target;
    std::vector<slideshow::Slide> slides = {
        {"a.png", "Sea"}, {"b c #1.png", "O'Neil <b>&amp;"}, {"d.png", ""}};
};

}  // namespace slidetest
