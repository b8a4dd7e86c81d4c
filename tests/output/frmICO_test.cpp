// The icon creator driven headless, alone and through the icon saver.
#include "output/frmICO.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <filesystem>

#include "FakeSaverHost.h"
#include "controls/CandyButton.h"
#include "output/SaverCommon.h"
#include "output/SaverObject.h"
#include "platform/PictureCodec.h"

using namespace outputtest;
namespace fs = std::filesystem;

namespace {

// Joins two bytes, low byte first, as ICO files store their numbers: 0x08 0x00 gives 8. The casts
// to uint8_t come first because char may be signed, and a byte of 0x80 or more would then fill the
// high half with ones. Nothing checks the range, so test the length of b before calling.
uint16_t Le16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// Runs the icon window both directly and through the saver. frmICO::instance() is one window
// shared by the tests here, so whatever a test selects is still selected in the next one unless
// SetUp puts it back.
class IconTest : public ::testing::Test, public SaverFixture {
protected:
    void SetUp() override {
        picture = Pattern(64, 48);
        host.SetCanvas(picture);
        host.image2.w = 64;
        host.image2.h = 48;
        host.image2.picture = picture;
        // The original is 100x80 while the canvas and image2 hold 64x48, so a width alone tells
        // which picture ended up where.
        host.original = Pattern(100, 80, 3);
        // Every test starts from the window's first state: 32x32 at 24 bits.
        frmICO& ico = frmICO::instance();
        ico.Option2->setChecked(true);
        ico.opt24Bit->setChecked(true);
    }
    // Takes the whole route through CreateSaver and CallSaveFile and returns the path reported by
    // the saver, which is empty after a cancel or a failed write. The saver opens the icon window
    // on the way, so a test queues its dialog script before calling this.
    std::string SaveIcon(const std::string& saveAs) {
        auto saver = CreateSaver("ICON .ico");
        SaverArgs args;
        args.SourceImage = &host.image2;
        args.WorkPicture = &host.picture1;
        args.SaveAsName = saveAs;
        return CallSaveFile(saver.get(), args);
    }
    Picture picture;
};

TEST_F(IconTest, SaveWritesTheSizeAndDepthTheUserLeftSelected) {
    QuestionService::instance().queueDialog([](QDialog& d) {
        auto& ico = static_cast<frmICO&>(d);
        EXPECT_EQ(ico.BmpPicture().width, 32) << "the preview was prepared before showing";
        ico.Option1->click();
        ico.opt8Bit->click();
        EXPECT_EQ(ico.IcoPicture().width, 16) << "the preview shows the icon as written";
        Click(ico.btnSave);
        return d.result();
    });
    const std::string target = SaveIcon(dir.file("x"));
    // The name was passed as "x", so the saver has added the extension itself.
    ASSERT_EQ(target, dir.file("x.ico"));
    const std::string b = testsupport::readFile(target);
    // The parts are 6 + 16 bytes of icon header and directory entry, a 40-byte bitmap header, 256
    // palette entries of 4 bytes, one byte per pixel, and a 1-bit mask whose 16 rows are each
    // padded to 4 bytes: 1406 in all. The assertion also guards the byte reads below.
    ASSERT_EQ(b.size(), 22u + 40 + 1024 + 16 * 16 + 16 * 4);
    // Byte 6 is the width in the first directory entry. The bit depth sits 14 bytes into the
    // bitmap header, which starts at 22, hence offset 36.
    EXPECT_EQ(uint8_t(b[6]), 16);
    EXPECT_EQ(Le16(b, 36), 8);
    EXPECT_FALSE(gPictureChanged);
    EXPECT_FALSE(gIconCancelled);
    EXPECT_EQ(gOptimizedFileSize, host.FileLength(target));
    EXPECT_EQ(host.image2.picture.width, 100) << "Image2 gets picOriginal's image back";
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(fs::exists(dir.file("x"))) << "the icon goes to the one target path";
}

TEST_F(IconTest, TheWindowKeepsItsChoicesAndReducesFromTheMainPicture) {
    QuestionService::instance().queueDialog([](QDialog& d) {
        auto& ico = static_cast<frmICO&>(d);
        ico.Option1->click();
        ico.opt4Bit->click();
        Click(ico.btnSave);
        return 1;
    });
    ASSERT_FALSE(SaveIcon(dir.file("first.ico")).empty());
    // Nothing resets the window between the two saves, so the size and depth checked here are
    // those clicked in the first script.
    QuestionService::instance().queueDialog([&](QDialog& d) {
        auto& ico = static_cast<frmICO&>(d);
        EXPECT_TRUE(ico.Option1->isChecked());
        EXPECT_TRUE(ico.opt4Bit->isChecked());
        ico.Option2->click();
        // Back at 32x32, the reduction starts again from the picture on screen, not from 16x16 nor
        // from the preview image (which the first save gave picOriginal's picture).
        EXPECT_EQ(ico.BmpPicture().bits, savercommon::StretchPicture(picture, 32, 32).bits);
        Click(ico.btnSave);
        return 1;
    });
    const std::string second = SaveIcon(dir.file("second.ico"));
    const std::string b = testsupport::readFile(second);
    // 22 + 40 bytes of headers, 16 palette entries of 4 bytes, 32 * 32 / 2 = 512 bytes of pixels
    // and a mask of 32 * 4 = 128 bytes.
    EXPECT_EQ(b.size(), 766u) << "32x32 at 4 bits";
}

TEST_F(IconTest, CancelWritesNothingButThePreview) {
    // A file left by an earlier test would satisfy the existence check below, so it has to go
    // first.
    fs::remove(gWorkFolder + "written.ico");
    QuestionService::instance().queueDialog([](QDialog& d) {
        Click(static_cast<frmICO&>(d).btnCancel);
        return 0;
    });
    EXPECT_EQ(SaveIcon(dir.file("c.ico")), "");
    EXPECT_FALSE(fs::exists(dir.file("c.ico")));
    EXPECT_TRUE(fs::exists(gWorkFolder + "written.ico"));
    EXPECT_FALSE(gIconCancelled);
    EXPECT_TRUE(gPictureChanged);
    EXPECT_EQ(host.picture1.picture.width, 0) << "the work picture is untouched";
    // Still 64 wide: the swap to the 100-wide original belongs to a completed save.
    EXPECT_EQ(host.image2.picture.width, 64);
}

TEST_F(IconTest, AnUnwritableTargetIsReported) {
    QuestionService::instance().queueDialog([](QDialog& d) {
        Click(static_cast<frmICO&>(d).btnSave);
        return 1;
    });
    // The folder "missing" is never created, so opening the target fails whatever rights the test
    // runs with.
    const std::string target = dir.file("missing/x.ico");
    EXPECT_EQ(SaveIcon(target), "");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Failed to save the picture to the file: '" + QString::fromStdString(target) +
                                 "'\nNo such file or directory");
    EXPECT_TRUE(gPictureChanged);
}

// The "bmp" and "ico" boxes show the reduced picture and the icon read back, pixel for pixel,
// each over a grey shadow that shows beyond its right and bottom edges, at both sizes.
TEST_F(IconTest, ThePreviewsShowTheirPicturesOverTheirShadows) {
    frmICO& ico = frmICO::instance();
    for (QRadioButton* size : {ico.Option2, ico.Option1}) {
        size->click();
        const int n = ico.IconSize();
        SCOPED_TRACE(n);
        ico.show();
        const QImage shot = ico.grab().toImage();
        ico.hide();
        const QRgb grey = qRgb(0x80, 0x80, 0x80);
        for (const auto& [box, picture] :
             {std::pair{ico.PicBmp, ico.BmpPicture()}, {ico.picIco, ico.IcoPicture()}}) {
            SCOPED_TRACE(box->objectName().toStdString());
            ASSERT_EQ(picture.width, n);
            ASSERT_EQ(picture.height, n);
            // The grab covers the whole window, so the box's origin is converted to window
            // coordinates before pixels are read.
            const QPoint at = box->mapTo(&ico, QPoint(0, 0));
            int differing = 0;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    // Picture rows run bottom-up with four bytes per pixel in blue, green, red
                    // order, while the grab counts from the top. At n = 32, screen row 0 reads
                    // picture row 31, starting at byte 31 * 32 * 4 = 3968.
                    const uint8_t* px = picture.bits.data() + (static_cast<size_t>(n - 1 - y) * n + x) * 4;
                    // Mismatches are counted, so a wrong picture gives one failure and not up to
                    // 1024.
                    differing += shot.pixel(at + QPoint(x, y)) != qRgb(px[2], px[1], px[0]);
                }
            EXPECT_EQ(differing, 0) << "of " << n * n << " pixels";
            // The shadow: below and right of the preview, not above or left of it.
            EXPECT_EQ(shot.pixel(at + QPoint(n + 1, n + 1)), grey);
            EXPECT_EQ(shot.pixel(at + QPoint(n / 2, n + 1)), grey);
            EXPECT_NE(shot.pixel(at + QPoint(-1, n / 2)), grey);
        }
    }
}

TEST_F(IconTest, PreviewWriteWithAnEmptyNameGivesTheWrittenIcoPath) {
    frmICO& ico = frmICO::instance();
    ico.LoadBmp();
    EXPECT_TRUE(fs::exists(gWorkFolder + "tmp.bmp"));
    std::string name;
    // The name is passed by reference: it goes in empty and comes back holding the path that was
    // written.
    EXPECT_TRUE(ico.WriteIco(name));
    EXPECT_EQ(name, gWorkFolder + "written.ico");
    EXPECT_EQ(fs::file_size(name), 3266u);
    EXPECT_EQ(gIconBitDepth, 24);
}

}  // namespace
