// The Add steps of the e-mail and slide-viewer step windows, called directly.
#include "batch/PictureSteps.h"

#include <filesystem>

#include "SlideShowFixture.h"

namespace fs = std::filesystem;
using slidetest::Messages;

namespace {

// Calls the step functions directly with a plain 80 by 60 picture, then checks the JPEG written
// and the record made of it, an attachment or an option line. The file's name is derived from the
// global gCurrentFile, which the fixture sets for each test and restores afterwards; only its text
// matters, as the pixels come from `photo`. A record may be added only after a successful write,
// which calls with a folder that does not exist check.
class PictureSteps : public slidetest::SlideShowTest {
protected:
    void SetUp() override {
        SlideShowTest::SetUp();
        oldCurrent = gCurrentFile;
        gCurrentFile = "/pictures/Beach.png";
    }
    void TearDown() override {
        gCurrentFile = oldCurrent;
        SlideShowTest::TearDown();
    }
    // Reads a written file back. A failed load is recorded as a failure but the test goes on,
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    Picture Written(const std::string& path) {
        Picture p;
        EXPECT_EQ(codec::LoadPicture(path, p), GpStatus::Ok) << path;
        return p;
    }
    const Picture photo = slidetest::Plain(80, 60, 30, 140, 220);
    testsupport::TempDir run;
    std::string oldCurrent;
};

TEST_F(PictureSteps, NamesAndQualities) {
    // An extension that is already "jpg" keeps its case; another one, even "jpeg", is replaced,
    // and a name without one gains ".jpg".
    const std::pair<const char*, const char*> names[] = {{"/p/Beach.png", "Beach.jpg"},
                                                         {"/p/Beach.JPG", "Beach.JPG"},
                                                         {"/p/Beach.jpeg", "Beach.jpg"},
                                                         {"/p/Beach", "Beach.jpg"},
                                                         {"/p/b c #1.bmp", "b c #1.jpg"}};
    for (const auto& [source, name] : names) EXPECT_EQ(picturesteps::OutputName(source), name) << source;

    // Blanks around the number are ignored and the result is held to 1 to 100: "250" gives 100 and
    // "-5" gives 1, as does text that is no number.
    const std::pair<const char*, int> qualities[] = {{"", 1},      {"0", 1},     {"abc", 1}, {"75", 75},
                                                     {" 90 ", 90}, {"250", 100}, {"-5", 1}};
    for (const auto& [text, quality] : qualities) EXPECT_EQ(picturesteps::Quality(text), quality) << text;
}

TEST_F(PictureSteps, EmailStepWritesTheShownSizeAndAttachesIt) {
    MailMessage message;
    ASSERT_TRUE(picturesteps::AddEmailPicture(photo, 40, 30, "250", run.folder(), message));
    ASSERT_EQ(message.AttachmentCount, 1);
    EXPECT_EQ(message.Attachments[0].DisplayName, "Beach.jpg");
    EXPECT_EQ(message.Attachments[0].PathName, run.file("Beach.jpg"));
    const Picture jpeg = Written(run.file("Beach.jpg"));
    EXPECT_EQ(jpeg.width, 40);
    EXPECT_EQ(jpeg.height, 30);
    // The colour survives at full quality (a clamped 100, not an invalid 250).
    EXPECT_NEAR(jpeg.bits[2], 220, 3);
    EXPECT_NEAR(jpeg.bits[1], 140, 3);

    // A write that fails warns and attaches nothing.
    EXPECT_FALSE(picturesteps::AddEmailPicture(photo, 40, 30, "80", run.folder() + "missing/", message));
    // Still the one attachment of the first call, since the same message was passed again.
    EXPECT_EQ(message.AttachmentCount, 1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].toStdString(),
              "Failed to save the picture to the file: '" + run.folder() + "missing/Beach.jpg'");
}

TEST_F(PictureSteps, SlideViewerStepRecordsAnEscapedLineOnlyForWrittenFiles) {
    // The apostrophe would end the single-quoted attribute if it were not escaped, and the
    // upper-case extension must survive.
    gCurrentFile = "/pictures/O'Neil.JPG";
    std::vector<std::string> slidesList;
    ASSERT_TRUE(picturesteps::AddSlideViewerPicture(photo, 20, 50, "", "<i>Fish & chips</i>", run.folder(),
                                                    slidesList));
    EXPECT_EQ(slidesList,
              (std::vector<std::string>{
                  "<option value = 'O&#39;Neil.JPG'>&lt;i&gt;Fish &amp; chips&lt;/i&gt;</option>"}));
    // The file on disk keeps the plain name; escaping belongs to the list line only.
    const Picture jpeg = Written(run.file("O'Neil.JPG"));
    // 20 by 50 is not the photo's 4:3 shape, so the size is taken as given, not fitted.
    EXPECT_EQ(jpeg.width, 20);
    EXPECT_EQ(jpeg.height, 50);

    EXPECT_FALSE(
        picturesteps::AddSlideViewerPicture(photo, 20, 50, "80", "x", run.folder() + "missing/", slidesList));
    EXPECT_EQ(slidesList.size(), 1u);
}

}  // namespace
