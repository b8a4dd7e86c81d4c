// Save as from the main window: a picture opened, resized and saved through the real Save
// dialog (answered by the test) in each of the six types, each file decoded again with its own
// library; and the saves that must not lose the file they were to replace.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "MainWindowFixture.h"
#include "controls/ucCanvas.h"
#include "mainwindow/frmVesk.h"
#include "output/MakeItFitHost.h"
#include "output/PictureBox.h"
#include "output/SaverHost.h"
#include "output/frmICO.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/Settings.h"
#include "platform/qt/QuestionService.h"
#include "shell/MainWindowServices.h"
#include "shell/fDialogEx.h"
#include "support/ScriptedWindow.h"
#include "support/NodeFiles.h"
#include "support/PlantedLinks.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using testsupport::FileSizeLimit;

// The Save dialog's types; each is chosen at its place in the dialog's list.
using SaveDialogType = codec::Format;
constexpr SaveDialogType kBmp = codec::Format::Bmp, kGif = codec::Format::Gif, kJpeg = codec::Format::Jpeg,
                         kPng = codec::Format::Png, kTiff = codec::Format::Tiff, kIco = codec::Format::Ico;

class SaveExport : public mwtest::MainWindowTest {
protected:
    void SetUp() override {
        mwtest::MainWindowTest::SetUp();
        w = window;
        std::filesystem::create_directories(pics());
        gDialogJpegQuality.clear();
    }

    std::string pics() const { return home.folder() + "pics/"; }

    // Opens a 40 x 30 picture and resizes it to 20 x 15 through the typed size.
    void OpenAndResize() {
        const Picture source = mwtest::Pattern(40, 30);
        const std::string path = pics() + "start.png";
        ASSERT_EQ(codec::SavePng(path, PixelView{40, 30, source.bits.data()}), GpStatus::Ok);
        gCurrentFile = path;
        w->OpenImage(QString::fromStdString(path));
        ASSERT_EQ(w->Canvas->DIB.Width(), 40);
        w->lblNewHeight->setText("15");
        w->lblNewWidth->setText("20");
        ASSERT_TRUE(w->Command2_Click());
        ASSERT_EQ(w->Canvas->DIB.Width(), 20);
        ASSERT_EQ(w->Canvas->DIB.Height(), 15);
        // The preview image holds the picture at its target size, as the icon creator reads it.
        w->Image2->resize(20, 15);
        w->Image2->SetPicture(Picture{
            20, 15, 32, {}, {}, PixelBytes(w->Canvas->DIB.lpBits(), w->Canvas->DIB.lpBits() + 20 * 15 * 4)});
    }

    // Answers the next Save dialog: the type, the name typed, and (when given) the JPEG quality.
    void AnswerSaveDialog(SaveDialogType type, const QString& name,
                          std::optional<QString> quality = std::nullopt) {
        const int index = mwtest::SaveDialogIndex(type);
        testsupport::QueueFor("mDialogEx", [index, name, quality](QDialog& d) {
            auto* types = d.findChild<QComboBox*>("fileTypeCombo");
            types->setCurrentIndex(index);
            emit types->activated(index);
            emit types->textActivated(types->itemText(index));
            if (quality) d.findChild<fDialogEx*>()->txtJPEGQuality->setText(*quality);
            mwtest::TypeName(d, name);
            d.accept();
            return d.result();
        });
    }

    static std::vector<QString> Messages() { return mwtest::Messages(); }

    frmVesk* w = nullptr;
};

TEST_F(SaveExport, EachTypeIsWrittenDecodedAndReopened) {
    struct Case {
        SaveDialogType type;
        const char* typed;
        const char* file;
        const char* saveType;
    };
    for (const Case& c :
         {Case{kJpeg, "photo", "photo.jpg", "JPEG .jpg"}, Case{kBmp, "photo", "photo.bmp", "Bitmap .bmp"},
          Case{kGif, "photo", "photo.gif", "GIF .gif"}, Case{kPng, "photo", "photo.png", "PNG .png"},
          Case{kTiff, "photo", "photo.tif", "TIFF .tif"}, Case{kIco, "photo", "photo.ico", "ICON .ico"}}) {
        SCOPED_TRACE(c.file);
        // Every save starts from the same resized picture.
        OpenAndResize();
        const std::vector<uint8_t> shown = mwtest::Rgb(w->Canvas->DIB);
        gPictureChanged = true;
        AnswerSaveDialog(c.type, c.typed, QString("60"));
        if (c.type == kIco) {
            // The icon creator, with its own choices.
            testsupport::QueueFor("frmICO", [](QDialog& d) {
                d.accept();
                return int(QDialog::Accepted);
            });
        }
        const std::string target = pics() + c.file;
        ASSERT_TRUE(w->Export(QString()))
            << (Messages().empty() ? QString() : Messages().back()).toStdString();
        ASSERT_TRUE(fs::exists(target));
        EXPECT_FALSE(gPictureChanged);
        EXPECT_EQ(w->cboFileType->currentText(), c.saveType);
        // The size read-out is that of the written file.
        EXPECT_EQ(w->lblOptimizedSize->text(),
                  QString::number(w->FileLength(QString::fromStdString(target))));
        // The picture on screen is the written file, with a history of its own.
        EXPECT_EQ(w->UndoMax(), 1);
        if (c.type != kIco) {
            EXPECT_EQ(w->Canvas->DIB.Width(), 20);
            EXPECT_EQ(w->Canvas->DIB.Height(), 15);
        }
        if (c.type == kBmp || c.type == kPng || c.type == kTiff) {
            EXPECT_EQ(mwtest::Rgb(w->Canvas->DIB), shown);
        }

        const std::string path = target;
        switch (c.type) {
            case kJpeg: {
                std::FILE* f = std::fopen(path.c_str(), "rb");
                ASSERT_TRUE(f);
                jpeg_decompress_struct info{};
                jpeg_error_mgr err{};
                info.err = jpeg_std_error(&err);
                jpeg_create_decompress(&info);
                jpeg_stdio_src(&info, f);
                ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
                EXPECT_EQ(info.image_width, 20u);
                EXPECT_EQ(info.image_height, 15u);
                EXPECT_EQ(info.num_components, 3);
                jpeg_destroy_decompress(&info);
                std::fclose(f);
                break;
            }
            case kBmp: {
                const std::string b = testsupport::readFile(path);
                ASSERT_GT(b.size(), 54u);
                EXPECT_EQ(b.substr(0, 2), "BM");
                EXPECT_EQ(uint8_t(b[18]), 20);
                EXPECT_EQ(uint8_t(b[22]), 15);
                EXPECT_EQ(uint8_t(b[28]), 24);  // bits a pixel
                EXPECT_EQ(uint8_t(b[30]), 0);   // no compression
                break;
            }
            case kGif: {
                int error = 0;
                GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
                ASSERT_TRUE(gif);
                ASSERT_EQ(DGifSlurp(gif), GIF_OK);
                EXPECT_EQ(gif->SWidth, 20);
                EXPECT_EQ(gif->SHeight, 15);
                EXPECT_TRUE(gif->SColorMap);
                EXPECT_EQ(gif->ImageCount, 1);
                DGifCloseFile(gif, &error);
                break;
            }
            case kPng: {
                std::FILE* f = std::fopen(path.c_str(), "rb");
                ASSERT_TRUE(f);
                png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
                png_infop info = png_create_info_struct(png);
                png_init_io(png, f);
                png_read_info(png, info);
                EXPECT_EQ(png_get_image_width(png, info), 20u);
                EXPECT_EQ(png_get_image_height(png, info), 15u);
                EXPECT_EQ(png_get_bit_depth(png, info), 8);
                EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB);
                png_destroy_read_struct(&png, &info, nullptr);
                std::fclose(f);
                break;
            }
            case kTiff: {
                TIFF* tif = TIFFOpen(path.c_str(), "r");
                ASSERT_TRUE(tif);
                uint32_t tw = 0, th = 0;
                uint16_t samples = 0, bits = 0, compression = 0;
                TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &tw);
                TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &th);
                TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
                TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
                TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
                TIFFClose(tif);
                EXPECT_EQ(tw, 20u);
                EXPECT_EQ(th, 15u);
                EXPECT_EQ(samples, 3);
                EXPECT_EQ(bits, 8);
                EXPECT_EQ(compression, COMPRESSION_NONE);
                break;
            }
            case kIco: {
                const std::string b = testsupport::readFile(path);
                ASSERT_GT(b.size(), 22u);
                EXPECT_EQ(uint8_t(b[2]), 1);  // an icon
                EXPECT_EQ(uint8_t(b[4]), 1);  // one image
                const int side = frmICO::instance().IconSize();
                EXPECT_EQ(uint8_t(b[6]), side);
                EXPECT_EQ(uint8_t(b[7]), side);
                EXPECT_EQ(w->Canvas->DIB.Width(), side);
                break;
            }
            default:
                ADD_FAILURE() << "no check for this type";
                break;
        }
    }
}

TEST_F(SaveExport, JpegQualityComesFromTheDialogBox) {
    OpenAndResize();
    struct Case {
        const char* typed;
        int quality;
    };
    for (const Case& c : {Case{"60", 60}, Case{"0", 97}, Case{"100", 100}, Case{"150", 100}}) {
        SCOPED_TRACE(c.typed);
        if (w->Canvas->DIB.Width() != 20) OpenAndResize();
        std::vector<uint8_t> expected;
        ASSERT_EQ(codec::EncodeJpeg(w->Canvas->DIB.View(), c.quality, expected), GpStatus::Ok);
        const QString name = QString("q%1").arg(c.quality) + c.typed;
        AnswerSaveDialog(kJpeg, name, QString(c.typed));
        ASSERT_TRUE(w->Export(QString()));
        EXPECT_EQ(gDialogJpegQuality, std::to_string(c.quality)) << "the quality the saver takes";
        const std::string written = testsupport::readFile(pics() + name.toStdString() + ".jpg");
        EXPECT_EQ(written, std::string(expected.begin(), expected.end()));
    }
}

TEST_F(SaveExport, TypedExtensionChoosesTheTypeAndOtherNamesGetOne) {
    OpenAndResize();
    // The JPEG type chosen, a PNG name typed: a PNG file under the typed name.
    AnswerSaveDialog(kJpeg, "typed.png");
    ASSERT_TRUE(w->Export(QString()));
    EXPECT_EQ(codec::DetectFormat(pics() + "typed.png"), codec::Format::Png);
    EXPECT_FALSE(fs::exists(pics() + "typed.png.jpg"));
    EXPECT_EQ(w->cboFileType->currentText(), "PNG .png");

    // A name whose extension is none of the six keeps it and gets the type's own.
    OpenAndResize();
    AnswerSaveDialog(kGif, "holiday.v2");
    ASSERT_TRUE(w->Export(QString()));
    EXPECT_EQ(codec::DetectFormat(pics() + "holiday.v2.gif"), codec::Format::Gif);
    EXPECT_FALSE(fs::exists(pics() + "holiday.v2"));
    EXPECT_EQ(w->Canvas->DIB.Width(), 20) << "the reopened file is the one written";

    // The completed name names a file the dialog did not ask about: the same question first.
    const std::string clash = pics() + "clash.v2.gif";
    testsupport::writeFile(clash, "old");
    QuestionService::instance().clear();
    QuestionService::instance().queueAnswer(vb::vbNo);
    AnswerSaveDialog(kGif, "clash.v2");
    EXPECT_FALSE(w->Export(QString()));
    EXPECT_EQ(testsupport::readFile(clash), "old");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "clash.v2.gif already exists.\nDo you want to replace it?");
}

TEST_F(SaveExport, CancelChangesNothing) {
    OpenAndResize();
    gPictureChanged = true;
    const int history = w->UndoMax();
    // A second Save as asked for while the first one's dialog is open does not start.
    bool nested = true;
    QuestionService::instance().queueDialog([this, &nested](QDialog& d) {
        nested = w->Export(QString());
        d.reject();
        return d.result();
    });
    EXPECT_FALSE(w->Export(QString()));
    EXPECT_FALSE(nested);
    EXPECT_EQ(QuestionService::instance().history().size(), 1u);
    EXPECT_TRUE(gPictureChanged);
    EXPECT_EQ(w->UndoMax(), history);
    EXPECT_EQ(w->Canvas->DIB.Width(), 20);
    EXPECT_EQ(fs::directory_iterator(pics())->path().filename(), "start.png");
}

TEST_F(SaveExport, ReplacingAFileWritesTheNewPictureAfterOneQuestion) {
    for (SaveDialogType type : {kJpeg, kBmp, kPng}) {
        SCOPED_TRACE(codec::FormatName(type));
        OpenAndResize();
        const char* ext = type == kJpeg ? ".jpg" : type == kBmp ? ".bmp" : ".png";
        const std::string target = pics() + "old" + ext;
        testsupport::writeFile(target, "old");
        QuestionService::instance().clear();
        QuestionService::instance().queueAnswer(vb::vbYes);  // the dialog's "already exists" question
        AnswerSaveDialog(type, QString("old") + ext);
        ASSERT_TRUE(w->Export(QString()));
        EXPECT_NE(testsupport::readFile(target), "old");
        Picture back;
        ASSERT_EQ(codec::LoadPicture(target, back), GpStatus::Ok);
        EXPECT_EQ(back.width, 20);
        EXPECT_EQ(Messages().size(), 1u) << "only the dialog asked";
        for (const auto& entry : fs::directory_iterator(pics()))
            EXPECT_NE(entry.path().filename().string()[0], '.') << "no work file left beside the picture";
    }
}

TEST_F(SaveExport, AFailedWriteKeepsTheOldFileAndSaysSo) {
    for (SaveDialogType type : {kPng, kJpeg, kTiff}) {
        SCOPED_TRACE(codec::FormatName(type));
        OpenAndResize();
        gPictureChanged = true;
        const int history = w->UndoMax();
        const char* ext = type == kJpeg ? ".jpg" : type == kTiff ? ".tif" : ".png";
        const std::string target = pics() + "keep" + ext;
        testsupport::writeFile(target, "the old picture");
        QuestionService::instance().clear();
        QuestionService::instance().queueAnswer(vb::vbYes);
        AnswerSaveDialog(type, QString("keep") + ext);
        bool written = true;
        {
            // Every encoder's output is longer than 64 bytes.
            FileSizeLimit limit(64);
            written = w->Export(QString());
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(testsupport::readFile(target), "the old picture");
        const auto messages = Messages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1], "Failed to save the picture to the file: '" + QString::fromStdString(target) +
                                   "'\nFile too large")
            << "the message names the file the user chose, and why it failed";
        EXPECT_TRUE(gPictureChanged);
        EXPECT_EQ(w->UndoMax(), history) << "nothing was reopened";
        EXPECT_EQ(w->Canvas->DIB.Width(), 20);
        for (const auto& entry : fs::directory_iterator(pics()))
            EXPECT_NE(entry.path().filename().string()[0], '.') << "no work file left beside the picture";
    }
}

// A name typed with "/" at its end names a folder. Where none stands the save makes nothing, and
// its message names the file as typed, with no extension added, and the system's reason; a folder
// that stands, typed with or without the "/", is entered by the dialog, which asks nothing and
// saves nothing.
TEST_F(SaveExport, ANameEndingInASlashIsReportedAsTyped) {
    OpenAndResize();
    fs::create_directories(pics() + "sub");
    struct Case {
        const char* typed;
        const char* reason;  // none: the dialog enters the folder
    } cases[] = {
        {"newdir/", "Is a directory"},
        {"newdir/x.jpg/", "No such file or directory"},
        {"sub/", nullptr},
        {"sub", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        gPictureChanged = true;
        QuestionService::instance().clear();
        QString entered;
        testsupport::QueueFor("mDialogEx", [&](QDialog& d) {
            mwtest::TypeName(d, c.typed);
            d.accept();
            entered = static_cast<QFileDialog&>(d).directory().absolutePath();
            return d.result();
        });
        EXPECT_FALSE(w->Export(QString()));
        if (c.reason) {
            ASSERT_EQ(Messages().size(), 1u);
            EXPECT_EQ(Messages()[0].toStdString(),
                      "Failed to save the picture to the file: '" + pics() + c.typed + "'\n" + c.reason);
        } else {
            EXPECT_TRUE(Messages().empty());
        }
        const std::string shown = c.reason ? pics().substr(0, pics().size() - 1) : pics() + "sub";
        EXPECT_EQ(entered.toStdString(), shown) << "the folder the dialog shows";
        EXPECT_TRUE(gPictureChanged);
        EXPECT_FALSE(fs::exists(pics() + "newdir"));
        EXPECT_TRUE(fs::is_empty(pics() + "sub"));
        EXPECT_EQ(std::distance(fs::directory_iterator(pics()), fs::directory_iterator()), 2);
    }
}

// Save as onto a named pipe or a device node, named or through a link: refused at once, with no
// question whether to replace it first, with a message that says it is no picture file; every
// node stays as it was and the picture stays unsaved.
TEST_F(SaveExport, ASaveOntoAPipeOrADeviceIsRefusedAndLeavesItAsItWas) {
    OpenAndResize();
    const std::string pipe = pics() + "pipe.png";
    ASSERT_TRUE(testsupport::MakePipe(pipe));
    std::vector<std::string> names = {"pipe.png"};
    if (testsupport::MakeDevice(pics() + "zero.png", 1, 5, 0666)) names.push_back("zero.png");
    for (size_t i = 0, named = names.size(); i < named; ++i) {
        fs::create_symlink(names[i], pics() + "to-" + names[i]);
        names.push_back("to-" + names[i]);
    }
    std::vector<testsupport::Node> before;
    for (const std::string& name : names) before.push_back(testsupport::NodeAt(pics() + name));

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        gPictureChanged = true;
        QuestionService::instance().clear();
        AnswerSaveDialog(kPng, QString::fromStdString(name));
        testsupport::PipeWatchdog watchdog(pipe);
        EXPECT_FALSE(w->Export(QString()));
        EXPECT_TRUE(watchdog.Done()) << "the save waited for a reader";
        const auto messages = Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Failed to save the picture to the file: '" +
                                   QString::fromStdString(pics() + name) + "'\nNot a picture file");
        EXPECT_TRUE(gPictureChanged);
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(testsupport::NodeAt(pics() + names[i]), before[i]) << names[i];
    }
}

// Save as to a name behind another user's link in a shared folder ("/tmp/planted/sub/x.jpg"), as
// typed or completed with the type's extension: refused at once, with no question whether to
// replace the file at the link's far end, which stays as it was.
TEST_F(SaveExport, ASaveBehindAnotherUsersLinkInASharedFolderIsRefusedWithoutAQuestion) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a link to another user";
    OpenAndResize();
    const testsupport::SharedFolders folders(home.path() / "links");
    ASSERT_TRUE(folders.made);
    const fs::path far = folders.secret / "sub";
    fs::create_directories(far);
    testsupport::writeFile(far / "x.jpg", "the owner's picture");
    testsupport::writeFile(far / "x.v2.jpg", "the owner's picture");
    const fs::path planted = folders.shared / "planted";
    ASSERT_TRUE(testsupport::PlantLink(folders.secret, planted, testsupport::kOtherUser));
    struct Case {
        const char* typed;
        const char* saved;
    };
    for (const Case& c : {Case{"sub/x.jpg", "x.jpg"}, Case{"sub/x", "x.jpg"}, Case{"sub/x.v2", "x.v2.jpg"}}) {
        SCOPED_TRACE(c.typed);
        gPictureChanged = true;
        QuestionService::instance().clear();
        AnswerSaveDialog(kJpeg, QString::fromStdString((planted / c.typed).string()));
        EXPECT_FALSE(w->Export(QString()));
        const auto messages = Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].toStdString(), "Failed to save the picture to the file: '" +
                                                 (planted / "sub" / c.saved).string() +
                                                 "'\nPermission denied");
        EXPECT_TRUE(gPictureChanged);
        EXPECT_EQ(testsupport::readFile(far / "x.jpg"), "the owner's picture");
        EXPECT_EQ(testsupport::readFile(far / "x.v2.jpg"), "the owner's picture");
        EXPECT_EQ(std::distance(fs::directory_iterator(far), fs::directory_iterator()), 2);
    }
}

TEST_F(SaveExport, UnappliedTypedSizeWarnsFirstUnlessSwitchedOff) {
    OpenAndResize();
    for (const char* setting : {"0", "1"}) {
        SCOPED_TRACE(setting);
        settings::SaveSetting(settings::kAppName, "Warning", "ManualUpdateShow", setting);
        QuestionService::instance().clear();
        w->chgManual1 = true;
        QuestionService::instance().queueDialog([](QDialog& d) {
            d.reject();
            return d.result();
        });
        QuestionService::instance().queueDialog([](QDialog& d) {
            d.reject();
            return d.result();
        });
        w->Export(QString());
        const auto& history = QuestionService::instance().history();
        ASSERT_FALSE(history.empty());
        EXPECT_EQ(history.front().kind == "frmWarningSizeChng", std::string(setting) == "0");
    }
}

}  // namespace
