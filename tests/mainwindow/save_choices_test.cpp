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
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

#include "MainWindowFixture.h"
#include "mainwindow/clsMainCommands.h"
#include "output/MakeItFitHost.h"
#include "output/SaverCommon.h"
#include "platform/qt/ProgramEnd.h"
#include "shell/LocaleNumbers.h"
#include "shell/fDialogEx.h"
#include "support/ModalWindow.h"
#include "support/ScriptedWindow.h"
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
        testsupport::QueueFor("mDialogEx", [path](QDialog& d) {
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
        testsupport::QueueFor("mDialogEx", [&offered, name, quality](QDialog& d) {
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
        testsupport::QueueFor("frmICO", [](QDialog& d) {
            d.accept();
            return int(QDialog::Accepted);
        });
    };

    QuestionService::instance().clear();
    testsupport::QueueFor("mDialogEx", [](QDialog& d) {
        auto* types = d.findChild<QComboBox*>("fileTypeCombo");
        const int icon = SaveDialogIndex(codec::Format::Ico);
        types->setCurrentIndex(icon);
        emit types->textActivated(types->itemText(icon));
        TypeName(d, "saved");
        d.accept();
        return d.result();
    });
    acceptCreator();
    ASSERT_TRUE(window->Export(QString()));
    expectIcon(pics() + "saved.ico");

    OpenThroughDialog(pics() + "logo.png");
    acceptCreator();
    testsupport::QueueFor("mDialogEx", [this](QDialog& d) {
        TypeName(d, QString::fromStdString(pics() + "made"));
        d.accept();
        return d.result();
    });
    window->ToolBar_ButtonClick("IconCreator");
    expectIcon(pics() + "made.ico");
    EXPECT_TRUE(Messages().empty()) << Messages().front().toStdString();

    // The Open dialog does not list icons, but opens one whose name is typed.
    testsupport::QueueFor("mDialogEx", [this](QDialog& d) {
        TypeName(d, QString::fromStdString(pics() + "made.ico"));
        d.accept();
        return d.result();
    });
    window->mnuOpenFile2_Click();
    EXPECT_EQ(gCurrentFile, pics() + "made.ico");
    EXPECT_EQ(CanvasSize(), QSize(32, 32));
}

TEST_F(SaveChoices, SaveWithNoPictureSaysSoAndOpensNothing) {
    window->btnSave_Click();
    EXPECT_EQ(Messages(), std::vector<QString>{"There is no picture to save."});
    EXPECT_EQ(QuestionService::instance().history().size(), 1u) << "no dialog opened";
}

// The replace question after Save as has No as its default and the focus on it, and Esc keeps
// the file as well. Esc and the close box on the close-with-changes question keep the window
// open with its picture; No answers it.
TEST_F(SaveChoices, QuestionsAnswerEscWithWhatChangesNothing) {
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

    // A key goes to the widget with the focus, as a typed key does.
    const auto typeInto = [](QWidget* box, int key) {
        QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(focus, Qt::Key(key));
    };
    const auto askReplace = [&](int key) {
        QuestionService::instance().setScripted(false);
        testsupport::WhenModalShows<QMessageBox>([&, key](QMessageBox& box) {
            EXPECT_EQ(box.focusWidget(), box.button(QMessageBox::No));
            typeInto(&box, key);
            if (box.isVisible()) box.button(QMessageBox::Yes)->click();
        });
        const int answer = QuestionService::instance().msgBox(
            "clash.png already exists.\nDo you want to replace it?", asked);
        QuestionService::instance().setScripted(true);
        return answer;
    };
    EXPECT_EQ(askReplace(Qt::Key_Return), vb::vbNo);
    EXPECT_EQ(askReplace(Qt::Key_Escape), vb::vbNo);

    // The close-with-changes question.
    gPictureChanged = true;
    const std::vector<uint8_t> picture = Rgb(window->Canvas->DIB);
    const auto closeAndAnswer = [&](const std::function<void(QMessageBox&)>& answer) {
        QuestionService::instance().setScripted(false);
        testsupport::WhenModalShows<QMessageBox>([&](QMessageBox& box) {
            EXPECT_TRUE(box.text().startsWith("The picture appears to have changed."));
            answer(box);
            if (box.isVisible()) box.button(QMessageBox::No)->click();
        });
        window->close();
        QuestionService::instance().setScripted(true);
    };
    closeAndAnswer([&](QMessageBox& box) { typeInto(&box, Qt::Key_Escape); });
    EXPECT_EQ(ends, 0) << "Esc closed the window";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(gPictureChanged);
    EXPECT_EQ(Rgb(window->Canvas->DIB), picture);
    closeAndAnswer([](QMessageBox& box) { box.close(); });
    EXPECT_EQ(ends, 0) << "the close box closed the window";
    EXPECT_TRUE(window->isVisible());
    closeAndAnswer([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
    EXPECT_EQ(ends, 1) << "No closed the window";
}

// A termination request while the close question waits: the question goes unanswered, nothing
// is saved, no other question comes, and the window closes with its setting written.
TEST_F(SaveChoices, ATerminationRequestClosesWithoutAsking) {
    OpenThroughDialog(Write("changed.png"));
    gPictureChanged = true;
    QuestionService::instance().setScripted(false);
    bool questionClosed = false;
    testsupport::WhenModalShows<QMessageBox>([&](QMessageBox& box) {
        basThumbs::EndWithoutQuestions();
        questionClosed = !box.isVisible();
    });
    window->close();
    // No question is shown from now on.
    const bool noMoreQuestions = programend::QuestionsClosed();
    programend::ResetForTests();
    QuestionService::instance().setScripted(true);
    EXPECT_TRUE(questionClosed);
    EXPECT_TRUE(noMoreQuestions);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Options", "Quick Size"), "Original Size");
    EXPECT_FALSE(std::filesystem::exists(pics() + "changed.jpg"));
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
