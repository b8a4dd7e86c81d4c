// The size preview: trial files in the work folder, the statistics it fills, and what it
// must leave alone.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTimer>
#include <filesystem>

#include "FakeSaverHost.h"
#include "output/SaverCommon.h"
#include "output/SaverObject.h"
#include "platform/PictureCodec.h"

using namespace outputtest;
namespace fs = std::filesystem;

namespace {

// The picture being edited is 40x30 and the current file is 16x8, so a width found in a control
// shows which of the two was loaded there.
class PreviewTest : public ::testing::Test, public SaverFixture {
protected:
    void SetUp() override {
        picture = Pattern(40, 30);
        host.SetCanvas(picture);
        host.image2.w = 40;
        host.image2.h = 30;
        host.image2.picture = picture;
        current = dir.file("current.png");
        const Picture small = Pattern(16, 8);
        codec::SavePng(current, PixelView{16, 8, small.bits.data()});
        gCurrentFile = current;
    }
    // Creates a new saver for each preview, so nothing can carry over inside the saver object. The
    // arguments point at the host's controls, and the quality list stays null unless a test
    // supplies one.
    void Preview(const char* type, QComboBox* list = nullptr) {
        auto saver = CreateSaver(type);
        SaverArgs args;
        args.SourceImage = &host.image2;
        args.WorkPicture = &host.picture1;
        args.QualityList = list;
        CallGetTemp(saver.get(), args);
    }
    Picture picture;
    std::string current;
};

TEST_F(PreviewTest, EachSaverMeasuresItsTrialFileAndKeepsTheCurrentFile) {
    // The tab count is 0 for JPEG and 1 for the others, and the icon preview writes its trial as a
    // bitmap, so neither column follows from the type's name.
    struct Case {
        const char* type;
        const char* trial;
        codec::Format format;
        int tabs;
    };
    for (const Case& c : {Case{"JPEG .jpg", "tmp.jpg", codec::Format::Jpeg, 0},
                          Case{"PNG .png", "tmp.png", codec::Format::Png, 1},
                          Case{"GIF .gif", "tmp.gif", codec::Format::Gif, 1},
                          Case{"TIFF .tif", "tmp.tif", codec::Format::Tiff, 1},
                          Case{"Bitmap .bmp", "tmp.bmp", codec::Format::Bmp, 1},
                          Case{"ICON .ico", "tmp.bmp", codec::Format::Bmp, 1}}) {
        SCOPED_TRACE(c.type);
        host.statsTab = host.newTab = 0;
        // A file length is never negative, so -5 left in place would show that a size was not set
        // on this pass.
        gOptimizedFileSize = gOriginalFileSize = -5;
        host.picHidden = Picture{};
        Preview(c.type);
        const std::string trial = gWorkFolder + c.trial;
        // The format is recognised from the file's content, so a trial with the right name but the
        // wrong encoder fails here.
        ASSERT_EQ(codec::DetectFormat(trial), c.format);
        EXPECT_EQ(gOptimizedFileSize, host.FileLength(trial));
        EXPECT_EQ(host.optimizedCaption, QString::number(gOptimizedFileSize));
        EXPECT_EQ(gCurrentFile, current);
        EXPECT_EQ(gOriginalFileSize, host.FileLength(current));
        EXPECT_EQ(host.picHidden.width, 16) << "the current picture at its own size";
        EXPECT_EQ(host.statsTab, c.tabs);
        EXPECT_TRUE(gPictureChanged) << "a preview saves nothing";
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PreviewTest, JpegTrialUsesTheQualityList) {
    QComboBox list;
    list.setEditable(true);
    const PixelView view{picture.width, picture.height, picture.bits.data()};
    struct Case {
        const char* text;
        int quality;
    };
    // Named levels are matched with their exact case: "Lower Quality" gives 65, while "lower
    // quality" is not recognised and falls to 97. A plain number is used as it is.
    for (const Case& c : {Case{"Lower Quality", 65}, Case{"42", 42}, Case{"lower quality", 97}}) {
        SCOPED_TRACE(c.text);
        list.setEditText(c.text);
        Preview("JPEG .jpg", &list);
        std::vector<uint8_t> expected;
        ASSERT_EQ(codec::EncodeJpeg(view, c.quality, expected), GpStatus::Ok);
        // Compares the whole file with a direct encoding at the expected quality, since a size
        // alone could agree by chance.
        EXPECT_EQ(testsupport::readFile(gWorkFolder + "tmp.jpg"),
                  std::string(expected.begin(), expected.end()));
    }
}

TEST_F(PreviewTest, AFailedTrialShowsNoSizeAndLeavesNoStaleFile) {
    // An earlier preview's file is there; this preview has no picture to write.
    for (const char* type : {"JPEG .jpg", "PNG .png"}) {
        SCOPED_TRACE(type);
        const std::string trial = gWorkFolder + (std::string(type) == "PNG .png" ? "tmp.png" : "tmp.jpg");
        // If the old trial stayed, the preview could measure its 5000 bytes and show them as the
        // new size.
        testsupport::writeFile(trial, std::string(5000, 'x'));
        host.canvas.Destroy();
        // Starting values differ from zero and from each other, so the checks can tell a size that
        // was reset from one that was left alone.
        gOptimizedFileSize = 7;
        gOriginalFileSize = 3;
        host.originalCaption = "3";
        host.dlTime = 0;
        Preview(type);
        EXPECT_FALSE(fs::exists(trial));
        EXPECT_EQ(gOptimizedFileSize, 0);
        EXPECT_EQ(host.optimizedCaption, "");
        EXPECT_EQ(gOriginalFileSize, 3) << "the current file's size is left as it was";
        EXPECT_EQ(host.originalCaption, "3");
        EXPECT_EQ(host.dlTime, 1) << "the download times still follow";
    }
}

TEST_F(PreviewTest, ASecondPreviewCannotStartInsideTheFirst) {
    int nested = 0;
    // The host calls this in the middle of a preview. The zero timer fires at the next event
    // processing, and this test does none itself, so a nested count of 1 proves that it ran inside
    // the outer Preview call.
    host.onTab = [&] {
        // Posted while the first preview runs; its message processing delivers it.
        QTimer::singleShot(0, [&] {
            ++nested;
            Preview("TIFF .tif");
        });
    };
    Preview("PNG .png");
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(host.statsTab, 1) << "the inner preview was refused";
    EXPECT_FALSE(fs::exists(gWorkFolder + "tmp.tif"));
    EXPECT_TRUE(fs::exists(gWorkFolder + "tmp.png"));
    // Removed before the last preview so that no further nested call is posted. That preview also
    // shows that the guard is released once the first one ends.
    host.onTab = nullptr;
    Preview("TIFF .tif");
    EXPECT_TRUE(fs::exists(gWorkFolder + "tmp.tif")) << "a later preview runs";
}

TEST_F(PreviewTest, IconPreviewWithoutAPictureChangesNothing) {
    host.image2.picture = Picture{};
    Preview("ICON .ico");
    EXPECT_FALSE(fs::exists(gWorkFolder + "tmp.bmp"));
    EXPECT_EQ(host.statsTab, 0);
    // The caption and the size still hold their starting values, so the icon preview gave up
    // before showing anything. The failed JPEG and PNG previews differ: they clear the caption and
    // set the size to 0.
    EXPECT_EQ(host.optimizedCaption, "unset");
    EXPECT_EQ(gOptimizedFileSize, -5);
}

TEST_F(PreviewTest, GifAndIconPreviewsShowTheDrawnPictureInTheSource) {
    // The control is drawn at 10x5 while its picture is 40x30, so the widths below tell the drawn
    // picture from the original.
    host.image2.w = 10;
    host.image2.h = 5;
    Preview("PNG .png");
    EXPECT_EQ(host.picture1.picture.width, 10);
    EXPECT_EQ(host.image2.picture.width, 40) << "PNG leaves the source control alone";
    Preview("GIF .gif");
    // GIF puts the picture drawn at 10x5 back into the source control and turns stretching off, so
    // it is shown at its own size.
    EXPECT_EQ(host.image2.picture.width, 10);
    EXPECT_FALSE(host.image2.stretch);
}

}  // namespace
