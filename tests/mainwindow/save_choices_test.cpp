// What the user chose when saving, as a user reaches it: the type of the save-type list and the
// picture's name in the Save dialog, one JPEG quality for the dialog, the preview and Make It
// Fit, icons made from the picture opened through File > Open, the questions that must be
// answered, Save with no picture, and the statistics of the file on screen.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <string>

#include "MainWindowFixture.h"
#include "mainwindow/clsMainCommands.h"
#include "output/MakeItFitHost.h"
#include "output/SaverCommon.h"
#include "shell/LocaleNumbers.h"
#include "shell/fDialogEx.h"
#include "support/TestSupport.h"

using namespace mwtest;
namespace fs = std::filesystem;

namespace {

// What the Save dialog showed when it opened.
struct Offered {
    QString type;
    QString name;
    QString quality;
};

class SaveChoices : public MainWindowTest {
protected:
    std::string pics() const { return home.folder() + "pics/"; }

    void SetUp() override {
        MainWindowTest::SetUp();
        fs::create_directories(pics());
        gDialogJpegQuality.clear();
    }

    std::string Write(const std::string& name, int w = 40, int h = 30, int seed = 1) {
        const std::string path = pics() + name;
        const Picture p = Pattern(w, h, seed);
        const std::string ext = fs::path(name).extension().string();
        GpStatus status = GpStatus::Ok;
        if (ext == ".jpg" || ext == ".jpeg")
            status = codec::SaveJpeg(path, View(p), 95);
        else if (ext == ".tif" || ext == ".tiff")
            status = codec::SaveTiff(path, View(p));
        else
            status = codec::SavePng(path, View(p));
        EXPECT_EQ(status, GpStatus::Ok);
        return path;
    }

    // File > Open through the real Open dialog.
    void OpenThroughDialog(const std::string& path) {
        QuestionService::instance().queueDialog([path](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(QString::fromStdString(path));
            d.accept();
            return d.result();
        });
        window->mnuOpenFile2_Click();
        ASSERT_EQ(gCurrentFile, path);
    }

    // Answers the next Save dialog: notes what it offered, optionally sets the quality box and
    // the name, and accepts.
    void AnswerSave(Offered& offered, const QString& name = QString(), const QString& quality = QString()) {
        QuestionService::instance().queueDialog([&offered, name, quality](QDialog& d) {
            auto* panel = d.findChild<fDialogEx*>();
            offered = {d.findChild<QComboBox*>("fileTypeCombo")->currentText(),
                       d.findChild<QLineEdit*>("fileNameEdit")->text(), panel->txtJPEGQuality->text()};
            if (!quality.isEmpty()) panel->cboQuality->setCurrentText(quality);
            if (!name.isEmpty()) TypeName(d, name);
            d.accept();
            return d.result();
        });
    }
};

}  // namespace

TEST_F(SaveChoices, TheDialogStartsOnTheListedTypeWithThePicturesNameInIt) {
    const struct {
        const char* opened;
        const char* listType;  // chosen in the save-type list after opening; "" keeps the opened one
        const char* dialogType;
        const char* proposed;
        codec::Format written;
    } cases[] = {
        {"shot.png", "GIF .gif", "GIF (*.gif)", "shot.gif", codec::Format::Gif},
        {"holiday.jpeg", "", "JPEG (*.jpg)", "holiday.jpg", codec::Format::Jpeg},
        {"scan.tiff", "", "TIFF (*.tif)", "scan.tif", codec::Format::Tiff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        const std::string original = Write(c.opened);
        const std::string before = testsupport::readFile(original);
        OpenThroughDialog(original);
        if (*c.listType) window->cboFileType->setCurrentText(c.listType);
        QuestionService::instance().clear();
        Offered offered;
        AnswerSave(offered);
        ASSERT_TRUE(window->Export(QString()));
        EXPECT_EQ(offered.type, c.dialogType);
        EXPECT_EQ(offered.name, c.proposed);
        EXPECT_EQ(codec::DetectFormat(pics() + c.proposed), c.written);
        EXPECT_TRUE(Messages().empty()) << "no question about replacing the original";
        EXPECT_EQ(testsupport::readFile(original), before);
    }
    // A name typed with the type's other extension is kept as typed.
    Offered offered;
    QuestionService::instance().clear();
    AnswerSave(offered, "copy.jpeg");
    window->cboFileType->setCurrentText("JPEG .jpg");
    ASSERT_TRUE(window->Export(QString()));
    EXPECT_EQ(codec::DetectFormat(pics() + "copy.jpeg"), codec::Format::Jpeg);
    EXPECT_FALSE(fs::exists(pics() + "copy.jpeg.jpg"));
}

TEST_F(SaveChoices, OneJpegQualityForTheDialogThePreviewAndMakeItFit) {
    OpenThroughDialog(Write("photo.png", 60, 40));
    window->cboFileType->setCurrentText("JPEG .jpg");
    const auto previewBytes = [this] {
        window->Analyze(true);
        return testsupport::readFile(gWorkFolder + "tmp.jpg");
    };
    const auto encodedAt = [this](int quality) {
        std::vector<uint8_t> jpeg;
        EXPECT_EQ(codec::EncodeJpeg(window->Canvas->DIB.View(), quality, jpeg), GpStatus::Ok);
        return std::string(jpeg.begin(), jpeg.end());
    };
    EXPECT_EQ(previewBytes(), encodedAt(95));

    // Saved at "Lower Quality": the file, the next preview and the next dialog all take 65. (Each
    // save reopens the file written, so the expected bytes are taken before it.)
    Offered first, second;
    AnswerSave(first, "low", "Lower Quality");
    std::string expected = encodedAt(65);
    ASSERT_TRUE(window->Export(QString()));
    EXPECT_EQ(first.quality, "95");
    EXPECT_EQ(testsupport::readFile(pics() + "low.jpg"), expected);
    EXPECT_EQ(previewBytes(), encodedAt(65));
    AnswerSave(second, "again");
    expected = encodedAt(65);
    ASSERT_TRUE(window->Export(QString()));
    EXPECT_EQ(second.quality, "65");
    EXPECT_EQ(testsupport::readFile(pics() + "again.jpg"), expected);

    // Make It Fit hands back the quality of its trial: the same one everywhere again.
    makeitfithost::Get()->SetSaveDialogQuality(71);
    EXPECT_EQ(previewBytes(), encodedAt(71));
    Offered third;
    AnswerSave(third, "fitted");
    expected = encodedAt(71);
    ASSERT_TRUE(window->Export(QString()));
    EXPECT_EQ(third.quality, "71");
    EXPECT_EQ(testsupport::readFile(pics() + "fitted.jpg"), expected);
}

// The icon saver and the icon creator reduce the picture on screen, reached as a user reaches
// them: File > Open, then ICON in the Save dialog or the tool bar's Icon Creator.
TEST_F(SaveChoices, IconsAreMadeFromThePictureOpened) {
    OpenThroughDialog(Write("logo.png", 64, 64, 4));
    const Picture expected =
        savercommon::StretchPicture(savercommon::PictureFromDib(window->Canvas->DIB), 32, 32);
    const auto expectIcon = [&](const std::string& path) {
        Picture icon;
        ASSERT_EQ(codec::LoadPicture(path, icon), GpStatus::Ok) << path;
        ASSERT_EQ(icon.width, 32);
        ASSERT_EQ(icon.height, 32);
        EXPECT_EQ(Rgb(icon), Rgb(expected));
    };
    const auto acceptCreator = [] {
        QuestionService::instance().queueDialog([](QDialog& d) {
            d.accept();
            return int(QDialog::Accepted);
        });
    };

    QuestionService::instance().clear();
    QuestionService::instance().queueDialog([](QDialog& d) {
        auto* types = d.findChild<QComboBox*>("fileTypeCombo");
        types->setCurrentIndex(5);
        emit types->textActivated(types->itemText(5));
        TypeName(d, "saved");
        d.accept();
        return d.result();
    });
    acceptCreator();
    ASSERT_TRUE(window->Export(QString()));
    expectIcon(pics() + "saved.ico");

    OpenThroughDialog(pics() + "logo.png");
    acceptCreator();
    QuestionService::instance().queueDialog([this](QDialog& d) {
        d.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(pics() + "made"));
        d.accept();
        return d.result();
    });
    window->ToolBar_ButtonClick("IconCreator");
    expectIcon(pics() + "made.ico");
    EXPECT_TRUE(Messages().empty()) << Messages().front().toStdString();
}

TEST_F(SaveChoices, SaveWithNoPictureSaysSoAndOpensNothing) {
    window->btnSave_Click();
    EXPECT_EQ(Messages(), std::vector<QString>{"There is no picture to save."});
    EXPECT_EQ(QuestionService::instance().history().size(), 1u) << "no dialog opened";
}

// The close-with-changes question is answered only by Yes or No: Esc and the close box leave it
// open. The replace question after Save as has No as its default.
TEST_F(SaveChoices, QuestionsThatMustBeAnswered) {
    OpenThroughDialog(Write("keep.png"));

    // Both replace questions of Save as have No as their default: Enter keeps the file.
    const std::string clash = pics() + "clash.png";
    testsupport::writeFile(clash, "old");
    QuestionService::instance().clear();
    Offered offered;
    AnswerSave(offered, "clash.png");
    window->cboFileType->setCurrentText("PNG .png");
    EXPECT_FALSE(window->Export(QString()));
    EXPECT_EQ(testsupport::readFile(clash), "old");
    ASSERT_EQ(QuestionService::instance().history().size(), 2u);
    const int asked = QuestionService::instance().history()[0].buttons;
    EXPECT_EQ(asked & vb::vbDefaultButton2, vb::vbDefaultButton2);

    QuestionService::instance().setScripted(false);
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enter);
    });
    const int answer =
        QuestionService::instance().msgBox("clash.png already exists.\nDo you want to replace it?", asked);
    QuestionService::instance().setScripted(true);
    EXPECT_EQ(answer, vb::vbNo);

    // The close-with-changes question: Esc and the close box leave it open; No answers it.
    gPictureChanged = true;
    QuestionService::instance().setScripted(false);
    bool stillOpenAfterEsc = false, stillOpenAfterClose = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &esc);
        QCoreApplication::processEvents();
        stillOpenAfterEsc = box->isVisible();
        box->close();
        QCoreApplication::processEvents();
        stillOpenAfterClose = box->isVisible();
        box->button(QMessageBox::No)->click();
    });
    window->close();
    QuestionService::instance().setScripted(true);
    EXPECT_TRUE(stillOpenAfterEsc);
    EXPECT_TRUE(stillOpenAfterClose);
    EXPECT_EQ(ends, 1) << "No closed the window";
}

TEST_F(SaveChoices, TheOriginalsDownloadTimesFollowTheFileOnScreen) {
    const auto expectTimesOf = [this](const std::string& path) {
        const long kb = window->FileLength(QString::fromStdString(path));
        EXPECT_EQ(window->lblOriginalSize->text(), QString::number(kb));
        EXPECT_EQ(window->lblOrigModem->text(), localenumbers::Format(window->CalcDLTime(1, kb), 2));
        EXPECT_EQ(window->lblOrigT1->text(), localenumbers::Format(window->CalcDLTime(5, kb), 2));
    };
    OpenThroughDialog(Write("small.png", 8, 8));
    expectTimesOf(pics() + "small.png");
    OpenThroughDialog(Write("large.png", 300, 200, 7));
    expectTimesOf(pics() + "large.png");
    Offered offered;
    window->cboFileType->setCurrentText("Bitmap .bmp");
    AnswerSave(offered, "copy");
    ASSERT_TRUE(window->Export(QString()));
    expectTimesOf(pics() + "copy.bmp");
}
