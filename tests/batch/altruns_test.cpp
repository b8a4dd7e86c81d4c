// The step-window runs over a main window stand-in, their end window, the welcome dialogs,
// the zoom preview and the size settings window.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <functional>

#include "AltRunFixture.h"
#include "MailStandIn.h"
#include "batch/PictureSteps.h"
#include "batch/WelcomeDialog.h"
#include "batch/frmMRszSettings.h"
#include "batch/frmPreview.h"
#include "controls/CandyButton.h"
#include "support/ReadFaults.h"
#include "support/ShownColour.h"

namespace fs = std::filesystem;
using Kind = StepWindow::Kind;
using slidetest::FolderNames;
using slidetest::Messages;

namespace {

class AltRuns : public alttest::AltRunTest {
protected:
    // The next modal step window answers with the button `name` ("Command1" Add, "Command2"
    // Skip, "Command3" Cancel), after the caption `caption` is typed where there is a box.
    void Answer(const char* name, const QString& caption = {}) {
        QuestionService::instance().queueDialog([name, caption](QDialog& d) {
            auto& w = static_cast<StepWindow&>(d);
            if (w.txtCaption) w.txtCaption->setText(caption);
            d.findChild<QPushButton*>(name)->click();
            return 0;
        });
    }
    std::string Page(const std::string& folder) { return testsupport::readFile(folder + "slideshow.htm"); }
};

TEST_F(AltRuns, ViewItWithoutPromptsWritesThePageAndViewOpensIt) {
    StepWindow::Get(Kind::SlideViewer).chkauto->setChecked(true);
    // The end window's View.
    QuestionService::instance().queueDialog([](QDialog& d) {
        static_cast<frmSlideShowView&>(d).Command1->click();
        return 0;
    });
    altruns::ViewIt(host);

    EXPECT_EQ(gOutputFolder, data.folder());
    const int halves[3][2] = {{20, 15}, {12, 18}, {25, 10}};
    for (size_t i = 0; i < 3; ++i) {
        const std::string jpeg = data.file(picturesteps::OutputName(host.folder + host.names[i]));
        const Picture p = Read(jpeg);
        EXPECT_EQ(p.width, halves[i][0]) << jpeg;
        EXPECT_EQ(p.height, halves[i][1]) << jpeg;
    }
    const std::string page = Page(data.folder());
    for (const char* name : {"'a.jpg'", "'b c.jpg'", "'d.jpg'"})
        EXPECT_NE(page.find(name), std::string::npos) << name;
    EXPECT_TRUE(fs::exists(data.file("SlideShow.js")));
    EXPECT_EQ(Dialogs(), (std::vector<QString>{"frmSlideShowView"}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile().toStdString(), data.file("slideshow.htm"));
    EXPECT_FALSE(frmSlideShowView::Get()->isVisible());
    EXPECT_FALSE(StepWindow::Get(Kind::SlideViewer).chkauto->isChecked());
    EXPECT_EQ(altruns::gBatchSavedCount, 3);
}

TEST_F(AltRuns, ViewItPromptsEachPictureWithItsCaption) {
    Answer("Command1", "Sea & <sun>");
    Answer("Command2");
    Answer("Command1");
    QuestionService::instance().queueDialog([](QDialog& d) {
        static_cast<frmSlideShowView&>(d).Command2->click();
        return 0;
    });
    altruns::ViewIt(host);
    // Skipped pictures are neither written nor listed; captions are escaped on the page.
    EXPECT_FALSE(fs::exists(data.file("b c.jpg")));
    const std::string page = Page(data.folder());
    EXPECT_NE(page.find("'a.jpg'>Sea &amp; &lt;sun&gt;</option>"), std::string::npos);
    EXPECT_EQ(page.find("b c.jpg"), std::string::npos);
    EXPECT_NE(page.find("'d.jpg'></option>"), std::string::npos);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(StepWindow::Get(Kind::SlideViewer).txtCaption->text().isEmpty());
}

TEST_F(AltRuns, StartTestsAndMissingPictures) {
    host.onShow = false;
    altruns::ViewIt(host);
    altruns::listitCD(host);
    altruns::MultiBatch(host);
    EXPECT_EQ(Messages(),
              (std::vector<QString>{"No pictures found please open a folder with pictures in it."}));
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"PictureOnShow", "PictureOnShow", "PictureOnShow"}));

    // A picture that cannot be read is named and left out; the run goes on.
    host.onShow = true;
    QuestionService::instance().clear();
    QuestionService::instance().setScripted(true);
    testsupport::writeFile(pictures.file("b c.png"), "not a picture");
    StepWindow::Get(Kind::SlideViewer).chkauto->setChecked(true);
    altruns::ViewIt(host);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].toStdString(),
              "The picture '" + pictures.file("b c.png") + "' could not be read, so it was left out.");
    EXPECT_TRUE(fs::exists(data.file("a.jpg")));
    EXPECT_TRUE(fs::exists(data.file("d.jpg")));
    EXPECT_EQ(Page(data.folder()).find("b c.jpg"), std::string::npos);
}

TEST_F(AltRuns, ARunWaitingInItsStepWindowStartsNoOther) {
    QuestionService::instance().queueDialog([this](QDialog& d) {
        host.calls.clear();
        altruns::MultiBatch(host);
        altruns::ViewIt(host);
        EXPECT_TRUE(host.calls.empty());
        static_cast<StepWindow&>(d).Command3->click();
        return 0;
    });
    altruns::ViewIt(host);
    EXPECT_TRUE(gStepCancel);
    EXPECT_EQ(Dialogs(), (std::vector<QString>{"frmSlideViewer"}));
    EXPECT_FALSE(fs::exists(data.file("slideshow.htm")));
}

TEST_F(AltRuns, ListitCDCancelledAtTheSecondPictureLeavesNoShow) {
    testsupport::TempDir out;
    host.chosenFolder = out.folder();
    Answer("Command1");
    Answer("Command3");
    altruns::listitCD(host);
    EXPECT_TRUE(gStepCancel);
    EXPECT_EQ(Dialogs(), (std::vector<QString>{"Form1", "Form1"}));
    // The first picture was written at its shown size in its own type; nothing of the end.
    EXPECT_EQ(FolderNames(out.path()), (std::vector<std::string>{"a.png"}));
    const Picture a = Read(out.file("a.png"));
    EXPECT_EQ(a.width, 20);
    EXPECT_EQ(a.height, 15);

    // No folder chosen: nothing is shown.
    QuestionService::instance().clear();
    QuestionService::instance().setScripted(true);
    host.chosenFolder.clear();
    altruns::listitCD(host);
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_TRUE(Messages().empty());
}

// A termination request while a run reads its second picture ends the run as Cancel ends it:
// the first picture stays written, and nothing of the run's end (the show's page, its end window,
// the mail) is written, shown or sent from the pictures done so far; no picture is called
// unreadable.
TEST_F(AltRuns, ATerminationRequestDuringAReadEndsTheRunAsCancelDoes) {
    mailtest::MailStandIn mail;
    testsupport::TempDir cd, web;
    host.chosenFolder = cd.folder();
    gImageFolder = pictures.path().string();
    gTargetFolder = web.folder();
    host.handOver = {{"a.png", ""}, {"b c.png", ""}, {"d.png", ""}};
    StepWindow::Get(Kind::SlideViewer).chkauto->setChecked(true);
    StepWindow::Get(Kind::Form1).chkauto->setChecked(true);
    const struct {
        const char* run;
        std::function<void()> start;
        std::string kept;  // the first picture's file ("" for the mail, whose copy is no output)
        std::string page;  // the show's page its end writes ("" for the mail)
    } cases[] = {
        {"slide viewer", [&] { altruns::ViewIt(host); },
         data.file(picturesteps::OutputName(host.folder + "a.png")), data.file("slideshow.htm")},
        // The CD run prompts each picture whatever its do-not-prompt box says.
        {"CD slide show",
         [&] {
             Answer("Command1");
             altruns::listitCD(host);
         },
         cd.file("a.png"), cd.file("slideshow.htm")},
        {"web slide show", [&] { altruns::listitWeb(host); }, web.file("a.png"), web.file("slideshow.htm")},
        {"e-mail",
         [&] {
             Answer("Command1");
             altruns::MultiBatch(host);
         },
         "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        QuestionService::instance().clear();
        gStepCancel = false;
        {
            const testsupport::ReadFault end(pictures.file("b c.png"), 0,
                                             testsupport::ReadFault::EndOfProgram);
            c.start();
        }
        EXPECT_TRUE(gStepCancel);
        EXPECT_TRUE(c.kept.empty() || fs::exists(c.kept)) << c.kept;
        EXPECT_TRUE(c.page.empty() || !fs::exists(c.page)) << c.page;
        EXPECT_TRUE(Messages().empty());
        EXPECT_FALSE(mail.ran());
        EXPECT_TRUE(opened.empty());
    }
    EXPECT_EQ(FolderNames(cd.path()), (std::vector<std::string>{"a.png"}));
    EXPECT_EQ(FolderNames(web.path()), (std::vector<std::string>{"a.png"}));
    StepWindow::Get(Kind::Form1).chkauto->setChecked(false);
}

// A termination request while the last picture's step window waits closes that window
// unanswered: the run ends as Cancel ends it, with no show written from the pictures before.
TEST_F(AltRuns, ATerminationRequestAtTheLastStepWindowWritesNoShow) {
    testsupport::TempDir out;
    host.chosenFolder = out.folder();
    Answer("Command1");
    Answer("Command2");
    QuestionService::instance().queueDialog([](QDialog& d) {
        readstop::EndRequested();
        d.reject();
        return int(QDialog::Rejected);
    });
    altruns::listitCD(host);
    readstop::ResetForTests();
    EXPECT_TRUE(gStepCancel);
    EXPECT_EQ(FolderNames(out.path()), (std::vector<std::string>{"a.png"}));
    EXPECT_TRUE(opened.empty());
}

TEST_F(AltRuns, ListitCDWritesItsPageAndTheDiscFilesThatExist) {
    testsupport::TempDir out;
    host.chosenFolder = out.path().string();  // without the trailing '/'
    Answer("Command1", "One");
    Answer("Command2");
    Answer("Command1", "Three");
    QuestionService::instance().queueDialog([](QDialog& d) {
        static_cast<frmSlideShowView&>(d).Command1->click();
        return 0;
    });
    altruns::listitCD(host);
    EXPECT_EQ(FolderNames(out.path()),
              (std::vector<std::string>{"SlideShow.js", "a.png", "autorun.inf", "d.png", "slideshow.htm"}));
    const std::string page = Page(out.folder());
    EXPECT_NE(page.find("'a.png'>One</option>"), std::string::npos);
    EXPECT_NE(page.find("'d.png'>Three</option>"), std::string::npos);
    // The missing icon is reported; the View button opens the page where it was written.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].indexOf("movie32.ico"), -1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile().toStdString(), out.file("slideshow.htm"));
}

TEST_F(AltRuns, AShowThatCannotBeWrittenSaysWhyAndIsNotCalledReady) {
    // The viewer's page, and the CD show's script, where a folder of that name is.
    std::filesystem::create_directories(data.file("slideshow.htm"));
    StepWindow::Get(Kind::SlideViewer).chkauto->setChecked(true);
    altruns::ViewIt(host);
    EXPECT_TRUE(fs::exists(data.file(picturesteps::OutputName(host.folder + "a.png"))));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].toStdString(),
              "Failed to write the file: '" + data.file("slideshow.htm") + "': is a folder");
    // Neither run ends in the window that calls the show ready for viewing.
    EXPECT_TRUE(Dialogs().empty());

    QuestionService::instance().clear();
    QuestionService::instance().setScripted(true);
    testsupport::TempDir out;
    host.chosenFolder = out.folder();
    std::filesystem::create_directories(out.file("SlideShow.js"));
    Answer("Command1");
    Answer("Command2");
    Answer("Command2");
    altruns::listitCD(host);
    EXPECT_TRUE(fs::exists(out.file("a.png")));
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].toStdString(),
              "Failed to write the file: '" + out.file("SlideShow.js") + "': is a folder");
    EXPECT_EQ(Dialogs(), (std::vector<QString>{"Form1", "Form1", "Form1"}));
    EXPECT_TRUE(opened.empty());
}

// The show's script and the disc's files are copied from the data folder as the start copies the
// shipped files: one longer than any the program ships is refused by its length, nothing of it
// read or written, and the message says why.
TEST_F(AltRuns, AShippedFileLongerThanAnyShippedOneIsNotCopiedIntoTheShow) {
    for (const char* name : {"slideshow.js", "autorun.inf"}) {
        ASSERT_TRUE(fs::remove(data.file(name)));
        testsupport::writeFile(data.file(name), "x");
        fs::resize_file(data.file(name), uintmax_t(2) << 30);  // sparse: no disk taken
    }
    testsupport::TempDir out;
    host.chosenFolder = out.path().string();
    Answer("Command1", "One");
    Answer("Command2");
    Answer("Command2");
    QuestionService::instance().queueDialog([](QDialog& d) {
        static_cast<frmSlideShowView&>(d).Command1->click();
        return 0;
    });
    altruns::listitCD(host);
    EXPECT_EQ(FolderNames(out.path()), (std::vector<std::string>{"a.png", "slideshow.htm"}));
    const auto messages = Messages();
    for (const char* name : {"SlideShow.js", "autorun.inf"}) {
        const QString said =
            QString::fromStdString("Failed to write the file: '" + out.file(name) + "': File too large");
        EXPECT_NE(std::find(messages.begin(), messages.end(), said), messages.end()) << name;
    }
}

TEST_F(AltRuns, ListitWebWorksTheHandOverListIntoTheTarget) {
    testsupport::TempDir target;
    gImageFolder = pictures.path().string();
    gTargetFolder = target.folder();
    host.handOver = {{"a.png", "First"}, {"d.png", "Last"}};
    StepWindow::Get(Kind::Form1).chkauto->setChecked(true);
    altruns::listitWeb(host);
    StepWindow::Get(Kind::Form1).chkauto->setChecked(false);
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_EQ(FolderNames(target.path()),
              (std::vector<std::string>{"SlideShow.js", "a.png", "d.png", "slideshow.htm"}));
    const std::string page = Page(target.folder());
    EXPECT_NE(page.find("'a.png'>First</option>"), std::string::npos);
    EXPECT_NE(page.find("'d.png'>Last</option>"), std::string::npos);
    EXPECT_EQ(StepWindow::Get(Kind::Form1).Picture1->size(), QSize(100, 100));

    // No image folder: nothing happens.
    gImageFolder.clear();
    host.calls.clear();
    altruns::listitWeb(host);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(AltRuns, MultiBatchMailsTheAddedPicturesAndTheProgramStays) {
    mailtest::MailStandIn standIn;
    Answer("Command1");
    Answer("Command2");
    Answer("Command1");
    altruns::MultiBatch(host);
    ASSERT_TRUE(standIn.ran());
    const std::vector<std::string> args = standIn.args();
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0], "--attach");
    EXPECT_EQ(fs::path(args[1]).filename(), "a.jpg");
    EXPECT_EQ(fs::path(args[3]).filename(), "d.jpg");
    const Picture d = Read(args[3]);
    EXPECT_EQ(d.width, 25);
    EXPECT_EQ(d.height, 10);
    EXPECT_EQ(StepWindow::Get(Kind::MultiEmail).txtQuality->text(), "90");
    EXPECT_EQ(Messages(), (std::vector<QString>{"Your mail program was opened with 2 pictures attached."}));

    // A second run starts with an empty message.
    QuestionService::instance().clear();
    QuestionService::instance().setScripted(true);
    Answer("Command1");
    Answer("Command2");
    Answer("Command2");
    altruns::MultiBatch(host);
    EXPECT_EQ(standIn.args().size(), 2u);
    // Cancel sends nothing.
    fs::remove(standIn.bin.file("args"));
    Answer("Command3");
    altruns::MultiBatch(host);
    EXPECT_FALSE(standIn.ran());
}

TEST_F(AltRuns, WelcomeDialogsStartTheirRunOnlyWithOK) {
    using W = WelcomeDialog::Kind;
    host.onShow = false;
    const std::pair<W, std::vector<std::string>> cases[] = {{W::SlideViewer, {"PictureOnShow"}},
                                                            {W::WebSlideShow, {"HandOverList"}},
                                                            {W::CDSlideShow, {"PictureOnShow"}},
                                                            {W::MultiEmail, {"PictureOnShow"}}};
    for (const auto& [kind, calls] : cases) {
        QPointer<WelcomeDialog> cancelled = new WelcomeDialog(kind);
        cancelled->btnCancel->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(cancelled.isNull());
        EXPECT_TRUE(host.calls.empty());

        QPointer<WelcomeDialog> ok = new WelcomeDialog(kind);
        EXPECT_EQ(
            ok->Label3->text(),
            "Before running this tool please open a folder full of images by going to File|Open Folder");
        ok->btnOK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(ok.isNull());
        EXPECT_EQ(host.calls, calls);
        host.calls.clear();
    }
    // The slide viewer's welcome led to its message; the engine ran over the empty list.
    EXPECT_EQ(Messages(),
              (std::vector<QString>{"No pictures found please open a folder with pictures in it."}));
}

TEST_F(AltRuns, WelcomeTextsNameEachTool) {
    using W = WelcomeDialog::Kind;
    const struct {
        W kind;
        const char* caption;
        const char* title;
        const char* tool;
    } cases[] = {{W::SlideViewer, "Lumarind Web Slide Show", "Welcome To Lumarind Slide Viewer",
                  "Lumarind Slide Viewer"},
                 {W::WebSlideShow, "Lumarind Web Slide Show", "Welcome To Lumarind Web Slide Show",
                  "Lumarind Web Slide Show"},
                 {W::CDSlideShow, "", "Welcome To Lumarind Web Slide Show to CD", "Lumarind Web Slide Show"},
                 {W::MultiEmail, "", "Welcome To Lumarind Multi Email", "Lumarind Multi Email"}};
    for (const auto& c : cases) {
        WelcomeDialog d(c.kind);
        d.setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(d.windowTitle(), c.caption);
        EXPECT_EQ(d.Label1->text(), c.title);
        EXPECT_EQ(d.Label4->text(),
                  QString("Preset the desired size and quality, this will be used on each image opened in ") +
                      c.tool);
    }
}

TEST(ZoomPreview, ZoomSizesBarsAndCentring) {
    frmPreview preview;
    EXPECT_EQ(preview.Text1->text(), "Zoom 100%");
    preview.SetSourcePicture(slidetest::Plain(200, 120, 10, 20, 30));
    preview.HScroll5->setValue(1);
    // A quarter plus 25, centred in the 320 x 240 viewport, both bars off.
    EXPECT_EQ(preview.PictureZoom->size(), QSize(75, 55));
    EXPECT_EQ(preview.PictureZoom->pos(), QPoint((320 - 75) / 2, (240 - 55) / 2));
    EXPECT_FALSE(preview.HScroll1->isEnabled());
    EXPECT_FALSE(preview.VScroll1->isEnabled());
    EXPECT_EQ(preview.Text1->text(), "Zoom 25%");

    preview.HScroll5->setValue(20);
    EXPECT_EQ(preview.PictureZoom->size(), QSize(1025, 625));
    EXPECT_EQ(preview.PictureZoom->pos(), QPoint(0, 0));
    EXPECT_EQ(preview.HScroll1->maximum(), 1025 - 320);
    EXPECT_EQ(preview.VScroll1->maximum(), 625 - 240);
    EXPECT_TRUE(preview.HScroll1->isEnabled());
    EXPECT_EQ(preview.Text1->text(), "Zoom 500%");
    preview.HScroll1->setValue(300);
    preview.VScroll1->setValue(100);
    EXPECT_EQ(preview.PictureZoom->pos(), QPoint(-300, -100));
    // The zoomed picture carries the source's colour.
    const QImage shown = preview.PictureZoom->pixmap().toImage();
    EXPECT_EQ(shown.pixelColor(500, 300), QColor(30, 20, 10));

    preview.UpdatePic();
    EXPECT_EQ(preview.HScroll5->value(), 4);
    EXPECT_EQ(preview.PictureZoom->size(), QSize(225, 145));
    EXPECT_EQ(preview.Text1->text(), "Zoom 100%");
}

// At every zoom the slider offers (25 % to 500 %) a picture one pixel thin shows as a line at
// least one pixel across: each side covers its zoomed length to within a pixel.
TEST(ZoomPreview, PicturesOnePixelThinShowAtEveryZoom) {
    frmPreview preview;
    const QRgb v = testsupport::kVivid;
    for (const QSize size : {QSize(1, 500), QSize(500, 1), QSize(1, 1)}) {
        SCOPED_TRACE(testsupport::SizeText(size));
        preview.SetSourcePicture(slidetest::Plain(size.width(), size.height(), qBlue(v), qGreen(v), qRed(v)));
        for (int step = preview.HScroll5->minimum(); step <= preview.HScroll5->maximum(); ++step) {
            preview.HScroll5->setValue(step);
            const testsupport::ColourArea shown =
                testsupport::FindColour(preview.PictureZoom->pixmap().toImage(), v);
            EXPECT_TRUE(testsupport::Covers(shown.box.width(), size.width() * step / 4.0) &&
                        testsupport::Covers(shown.box.height(), size.height() * step / 4.0))
                << testsupport::SizeText(shown.box.size()) << " at " << step * 25 << "%";
        }
    }
}

TEST(SizeSettings, NextHidesTheWindow) {
    frmMRszSettings settings;
    settings.show();
    EXPECT_EQ(settings.windowTitle(), "Form3");
    EXPECT_EQ(settings.cboScale->currentText(), "Pixels");
    emit settings.cmdNext->Click();
    EXPECT_FALSE(settings.isVisible());
    emit settings.cmdBack->Click();
    EXPECT_FALSE(settings.isVisible());
}

}  // namespace
