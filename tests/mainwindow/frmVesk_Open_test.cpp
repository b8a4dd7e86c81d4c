// Opening a picture in the real main window: each format by path, the state an open leaves,
// a broken file, and the default save type.
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "MainWindowFixture.h"
#include "platform/PictureFormats.h"
#include "platform/Settings.h"
#include "shell/basInitEntry.h"
#include "support/FileDialogTyping.h"
#include "support/NodeFiles.h"
#include "support/ReadFaults.h"
#include "UnopenablePictures.h"

using namespace mwtest;

namespace {

struct FormatCase {
    const char* name;
    bool lossless;
};

class OpenFormats : public MainWindowTest, public ::testing::WithParamInterface<FormatCase> {};

}  // namespace

TEST_P(OpenFormats, OpensThePictureAndStartsAFreshHistory) {
    const Picture source = Pattern(37, 23, 3);
    const std::string path = WritePicture(GetParam().name, source);
    window->cboScale->setCurrentText("Inches");
    gPictureChanged = false;

    window->OpenImage(QString::fromStdString(path));

    ASSERT_EQ(CanvasSize(), QSize(37, 23));
    Picture decoded;
    ASSERT_EQ(codec::LoadPicture(path, decoded), GpStatus::Ok);
    EXPECT_EQ(Rgb(window->Canvas->DIB), Rgb(decoded));
    // Formats that keep every colour show the very pixels written.
    if (GetParam().lossless) {
        EXPECT_EQ(Rgb(window->Canvas->DIB), Rgb(source));
    }

    // The untouched copy: a 24-bit BMP of the canvas pixels.
    Picture untouched;
    ASSERT_EQ(codec::LoadPicture(frmVesk::UntouchedCopyPath(), untouched), GpStatus::Ok);
    EXPECT_EQ(codec::DetectFormat(frmVesk::UntouchedCopyPath()), codec::Format::Bmp);
    EXPECT_EQ(untouched.bitsPerPixel, 24);
    EXPECT_EQ(Rgb(untouched), Rgb(window->Canvas->DIB));

    // Size fields in pixels, the fixed rows, one undo step, the picture remembered.
    EXPECT_EQ(window->cboScale->currentText(), "Pixels");
    EXPECT_EQ(window->txtWidth->text(), "37");
    EXPECT_EQ(window->txtHeight->text(), "23");
    EXPECT_EQ(window->lblNewWidth->text(), "37");
    EXPECT_EQ(window->lblNewHeight->text(), "23");
    for (const char* row : {"Original Size", "Custom"}) {
        QTreeWidgetItem* r = window->QuickSizeRow(row);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->text(1), "37");
        EXPECT_EQ(r->text(2), "23");
        EXPECT_EQ(r->text(3), "Pixels");
    }
    EXPECT_EQ(window->SelectedQuickSize(), "Original Size");
    EXPECT_EQ(window->UndoStep(), 1);
    EXPECT_EQ(gUndoTable[1][0], "Open Image");
    EXPECT_TRUE(std::filesystem::exists(window->UndoStepPath(0)));
    EXPECT_FALSE(window->mnuUndo->isEnabled());
    EXPECT_FALSE(gPictureChanged);
    EXPECT_EQ(gNewWidth, 37);
    EXPECT_EQ(gNewHeight, 23);
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Images", "Last Opened"), path);
    EXPECT_EQ(basInitEntry::ReadIniEntry("Main", "Last Path", ""), home.folder());
    EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(EachFormat, OpenFormats,
                         ::testing::Values(FormatCase{"photo.jpg", false}, FormatCase{"photo.png", true},
                                           FormatCase{"photo.gif", false}, FormatCase{"photo.tif", true},
                                           FormatCase{"photo.bmp", true}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             return n.substr(n.find('.') + 1);
                         });

// A file that is no picture, a missing one, and each kind of picture that cannot be opened (as
// Next and the strip meet them too), opened by name: each says the one message, and the picture
// on screen, its untouched copy and its history stay as they were.
TEST_F(MainWindowTest, ABrokenFileShowsItsMessageAndKeepsThePicture) {
    OpenPattern(40, 30);
    const std::vector<uint8_t> before = Rgb(window->Canvas->DIB);
    const std::string untouchedBefore = testsupport::readFile(frmVesk::UntouchedCopyPath());
    const std::string broken = home.file("broken.jpg");
    std::string bytes = testsupport::readFile(WritePicture("good.jpg", Pattern(50, 50)));
    testsupport::writeFile(broken, bytes.substr(0, bytes.size() / 3));
    const std::string garbage = home.file("garbage.png");
    testsupport::writeFile(garbage, "not a picture at all");
    std::vector<std::string> unopenable = {broken, garbage, home.file("missing.bmp")};
    for (const UnopenablePicture& picture : UnopenablePictures(home)) {
        testsupport::writeFile(home.file(picture.name), picture.bytes);
        unopenable.push_back(home.file(picture.name));
    }

    for (const std::string& bad : unopenable) {
        QuestionService::instance().clear();
        window->OpenImage(QString::fromStdString(bad));
        EXPECT_EQ(Messages(), std::vector<QString>{"Error opening image."}) << bad;
        EXPECT_EQ(CanvasSize(), QSize(40, 30));
        EXPECT_EQ(Rgb(window->Canvas->DIB), before);
        EXPECT_EQ(testsupport::readFile(frmVesk::UntouchedCopyPath()), untouchedBefore);
        EXPECT_EQ(window->UndoStep(), 1);
    }
}

// A picture whose file read fails in the middle of its picture (a failing disk), chosen in File >
// Open: the message says why in the system's words, on a line of its own, and the picture on
// screen stays as it was.
TEST_F(MainWindowTest, AReadTheSystemFailsInFileOpenSaysWhyAndKeepsThePicture) {
    OpenPattern(40, 30);
    const std::vector<uint8_t> before = Rgb(window->Canvas->DIB);
    const std::string failing = WritePicture("failing.bmp", Pattern(64, 48));
    const testsupport::ReadFault fault(failing, std::filesystem::file_size(failing) / 2, EIO);
    QuestionService::instance().clear();
    QuestionService::instance().queueDialog([&](QDialog& d) {
        TypeName(d, QString::fromStdString(failing));
        d.accept();
        return d.result();
    });
    window->mnuOpenFile2_Click();
    EXPECT_EQ(Messages(), std::vector<QString>{"Error opening image.\nInput/output error"});
    EXPECT_EQ(CanvasSize(), QSize(40, 30));
    EXPECT_EQ(Rgb(window->Canvas->DIB), before);
    EXPECT_EQ(window->UndoStep(), 1);
}

// A named pipe, or a link to one, whose name is typed into the Open dialog is refused at once, as a
// broken file is: no writer ever comes, and the window goes on working.
TEST_F(MainWindowTest, APipeNamedInTheOpenDialogIsRefusedAtOnceAndTheWindowGoesOn) {
    OpenPattern(40, 30);
    const std::vector<uint8_t> before = Rgb(window->Canvas->DIB);
    const std::string pipe = home.file("pipe.jpg");
    ASSERT_TRUE(testsupport::MakePipe(pipe));
    std::filesystem::create_symlink("pipe.jpg", home.path() / "to-pipe.jpg");

    for (const std::string& named : {pipe, home.file("to-pipe.jpg")}) {
        SCOPED_TRACE(named);
        QuestionService::instance().clear();
        QuestionService::instance().queueDialog([&](QDialog& d) {
            TypeName(d, QString::fromStdString(named));
            d.accept();
            return d.result();
        });
        testsupport::PipeWatchdog watchdog(pipe);
        window->mnuOpenFile2_Click();
        EXPECT_TRUE(watchdog.Done()) << "the open waited for a writer";
        EXPECT_EQ(Messages(), std::vector<QString>{"Error opening image."});
        EXPECT_EQ(CanvasSize(), QSize(40, 30));
        EXPECT_EQ(Rgb(window->Canvas->DIB), before);
        EXPECT_EQ(window->UndoStep(), 1);
    }
    const std::string next = WritePicture("next.png", Pattern(12, 9));
    window->OpenImage(QString::fromStdString(next));
    EXPECT_EQ(CanvasSize(), QSize(12, 9));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

TEST_F(MainWindowTest, APathIsLoadedUpToItsFirstNul) {
    const std::string path = WritePicture("nul.png", Pattern(12, 9));
    QString withNul = QString::fromStdString(path);
    withNul += QChar(0);
    withNul += "ignored";
    window->OpenImage(withNul);
    EXPECT_EQ(CanvasSize(), QSize(12, 9));
}

TEST_F(MainWindowTest, ACancelledOpenDialogChangesNothingButTheImageFolder) {
    OpenPattern(20, 10);
    gImageFolder = "/somewhere/else.png";
    window->mnuOpenFile2_Click();  // the dialog gets no answer: cancelled
    EXPECT_EQ(gImageFolder, "");
    EXPECT_EQ(CanvasSize(), QSize(20, 10));
    EXPECT_EQ(window->UndoStep(), 1);
}

TEST_F(MainWindowTest, OpeningAChangedPictureStopsWhenTheSaveIsCancelled) {
    OpenPattern(20, 10);
    gPictureChanged = true;
    const std::string other = WritePicture("other.png", Pattern(8, 8));
    // Yes to saving first; the Save dialog is then cancelled: the open does not go on.
    QuestionService::instance().queueAnswer(vb::vbYes);
    window->OpenImage(QString::fromStdString(other));
    EXPECT_EQ(CanvasSize(), QSize(20, 10));
    EXPECT_TRUE(gPictureChanged);
    // No opens the other picture without saving.
    QuestionService::instance().queueAnswer(vb::vbNo);
    window->OpenImage(QString::fromStdString(other));
    EXPECT_EQ(CanvasSize(), QSize(8, 8));
}

TEST_F(MainWindowTest, SetExtDefChoosesTheSaveTypeFromTheExtension) {
    const struct {
        const char* path;
        const char* type;
        const char* ext;
    } cases[] = {
        {"/p/a.JPG", "JPEG .jpg", "jpg"},   {"/p/a.jpeg", "JPEG .jpg", "jpeg"},
        {"/p/a.gif", "GIF .gif", "gif"},    {"/p/a.Tif", "TIFF .tif", "tif"},
        {"/p/a.png", "PNG .png", "png"},    {"/p/a.bmp", "Bitmap .bmp", "bmp"},
        {"/p/a.ico", "Bitmap .bmp", "ico"},  // unknown: the type stays as it was
    };
    for (const auto& c : cases) {
        window->SetExtDef(c.path);
        EXPECT_EQ(window->cboFileType->currentText(), c.type) << c.path;
        EXPECT_EQ(window->strExtDef, c.ext) << c.path;
    }
}

TEST_F(MainWindowTest, TheOpenDialogCaseRemembersTheFolderAndTheSaveType) {
    const std::string path = WritePicture("chosen.gif", Pattern(16, 12));
    QuestionService::instance().queueDialog([&](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(QString::fromStdString(path));
        d.accept();
        return d.result();
    });
    window->cboFileType->setCurrentText("JPEG .jpg");
    window->mnuOpenFile2_Click();
    EXPECT_EQ(CanvasSize(), QSize(16, 12));
    EXPECT_EQ(gImageFolder, path);
    EXPECT_EQ(window->cboFileType->currentText(), "GIF .gif");
    EXPECT_EQ(window->strExtDef, "gif");
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Folder", "Path"), home.folder());
    // "Fit Screen" is no row of the list: selecting it passed quietly.
    EXPECT_EQ(window->SelectedQuickSize(), "Original Size");
    EXPECT_TRUE(Messages().empty());
}

// The Open dialog's list names TIFF files by "*.tif": it lists x.tif (and, matching in any case,
// X.JPG) but not x.tiff, which opens when its name is typed.
TEST_F(MainWindowTest, TheOpenDialogListsTifFilesAndOpensATiffFileWhoseNameIsTyped) {
    const QString folder = QString::fromStdString(home.folder() + "scans");
    std::filesystem::create_directories(folder.toStdString());
    const Picture picture = Pattern(18, 11, 4);
    const PixelView view{picture.width, picture.height, picture.bits.data()};
    const std::string tiff = (folder + "/long.tiff").toStdString();
    ASSERT_EQ(codec::SaveTiff((folder + "/short.tif").toStdString(), view), GpStatus::Ok);
    ASSERT_EQ(codec::SaveTiff(tiff, view), GpStatus::Ok);
    ASSERT_EQ(codec::SaveJpeg((folder + "/LOUD.JPG").toStdString(), view, 90), GpStatus::Ok);

    QStringList listed;
    QuestionService::instance().queueDialog([&](QDialog& d) {
        auto& dialog = static_cast<QFileDialog&>(d);
        auto* model = d.findChild<QFileSystemModel*>();
        if (!model) return int(QDialog::Rejected);
        dialog.setDirectory(folder);
        const auto names = [&] {
            QStringList shown;
            const QModelIndex root = model->index(folder);
            for (int row = 0; row < model->rowCount(root); ++row)
                shown << model->index(row, 0, root).data().toString();
            return shown;
        };
        // The model reads the folder on a thread of its own.
        const bool shown = QTest::qWaitFor(
            [&] { return names().contains("short.tif") && names().contains("LOUD.JPG"); }, 20000);
        EXPECT_TRUE(shown) << "the dialog never listed the folder";
        listed = names();
        TypeName(d, QString::fromStdString(tiff));
        d.accept();
        return d.result();
    });
    window->mnuOpenFile2_Click();

    EXPECT_TRUE(listed.contains("short.tif")) << listed.join(' ').toStdString();
    EXPECT_TRUE(listed.contains("LOUD.JPG")) << listed.join(' ').toStdString();
    EXPECT_FALSE(listed.contains("long.tiff")) << listed.join(' ').toStdString();
    EXPECT_EQ(gCurrentFile, tiff);
    EXPECT_EQ(CanvasSize(), QSize(18, 11));
    EXPECT_EQ(Rgb(window->Canvas->DIB), Rgb(picture));
    EXPECT_EQ(window->cboFileType->currentText(), "TIFF .tif");
    EXPECT_TRUE(Messages().empty());
}

// The working picture has no alpha: a PNG with transparent parts opens laid over black and is
// saved opaque.
TEST_F(MainWindowTest, ATransparentPngIsSavedOpaque) {
    QImage see(6, 4, QImage::Format_ARGB32);
    see.fill(QColor(20, 200, 90, 255));
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 4; ++y) see.setPixelColor(x, y, QColor(250, 120, 30, 0));
    const QString source = QString::fromStdString(home.file("see.png"));
    ASSERT_TRUE(see.save(source, "PNG"));
    window->OpenImage(source);
    ASSERT_EQ(CanvasSize(), QSize(6, 4));

    const QString saved = QString::fromStdString(home.file("flat"));
    QuestionService::instance().queueDialog([saved](QDialog& d) {
        auto* types = d.findChild<QComboBox*>("fileTypeCombo");
        const QString caption = pictureformats::Of(codec::Format::Png)->saveFilter.caption;
        const int entry = types->findText(caption);
        if (entry < 0) return int(QDialog::Rejected);
        types->setCurrentIndex(entry);
        emit types->textActivated(caption);
        TypeName(d, saved);
        d.accept();
        return d.result();
    });
    ASSERT_TRUE(window->Export(QString()));

    const QImage back(saved + ".png");
    ASSERT_EQ(back.size(), QSize(6, 4));
    EXPECT_FALSE(back.hasAlphaChannel());
    EXPECT_EQ(back.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(back.pixelColor(5, 3), QColor(20, 200, 90));
}

// The second Open dialog names the picture on screen with its name selected, as desktop file
// dialogs do: a path typed into it replaces that name rather than following it.
TEST_F(MainWindowTest, APathTypedIntoTheSecondOpenDialogReplacesTheNameItOffers) {
    const std::string first = WritePicture("p1600.jpg", Pattern(16, 12));
    std::filesystem::create_directories(home.path() / "elsewhere");
    const std::string typed = WritePicture("elsewhere/typed.png", Pattern(20, 10, 2));
    auto& qs = QuestionService::instance();
    qs.queueDialog([&](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(QString::fromStdString(first));
        d.accept();
        return d.result();
    });
    window->mnuOpenFile2_Click();
    ASSERT_EQ(CanvasSize(), QSize(16, 12));

    // The dialog comes up, its folder is read, and only then does the window manager give it
    // the focus; the user types a whole path and presses Enter.
    testsupport::TypedName name;
    qs.queueDialog([&](QDialog& d) {
        name = testsupport::TypeIntoFileDialogOnceShown(d, QString::fromStdString(typed));
        return d.result();
    });
    window->mnuOpenFile2_Click();
    EXPECT_EQ(name.offered, "p1600.jpg");
    EXPECT_EQ(name.selected, "p1600.jpg");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(CanvasSize(), QSize(20, 10));
    EXPECT_EQ(gCurrentFile, typed);
}
