// The main window's step-window runs over its real thumbnail strip: the slide viewer and the
// multi-picture e-mail, which leaves the program running.
#include "batch/AltRuns.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QPushButton>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "batch/MailStandIn.h"
#include "batch/SlideShowView.h"
#include "batch/StepWindow.h"
#include "mainwindow/MainWindowGlobals.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/Desktop.h"
#include "shell/OpenUrl.h"

using namespace mwtest;
namespace fs = std::filesystem;

namespace {

// Runs the slide viewer and the picture mailing over a strip filled from a real folder. SetUp
// writes three pictures, lets the window browse to them and replaces the desktop's opener with one
// that records addresses in `opened`. A test queues what each dialog should do, starts the run
// with ViewIt() or MultiBatch() and checks the files, addresses or mail arguments that result.
// Dialogs must be queued before the run, which shows them as it goes.
class MainWindowRuns : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        fs::create_directories(home.path() / "pics");
        const int sizes[3][2] = {{60, 40}, {30, 50}, {44, 44}};
        for (int i = 0; i < 3; ++i) {
            const std::string name = names[size_t(i)];
            const std::string written = WritePicture(name, Pattern(sizes[i][0], sizes[i][1], i + 1));
            fs::rename(written, home.path() / "pics" / name);
        }
        // The run needs these files in the data folder. Those already there are skipped, because
        // copy_file throws when its target exists.
        for (const char* shipped : {"DHTML1.txt", "DHTML2.txt", "DHTML3.txt", "slideshow.js"})
            if (!fs::exists(gDataFolder + shipped))
                fs::copy_file(platform::AppPath() + shipped, gDataFolder + shipped);
        gFolderFiles.clear();
        const QString folder = QString::fromStdString((home.path() / "pics").string());
        // Answers the folder dialog that Browse() shows. The cast to a reference throws if another
        // kind of dialog comes first.
        QuestionService::instance().queueDialog([folder](QDialog& d) {
            dynamic_cast<QFileDialog&>(d).setDirectory(folder);
            d.accept();
            return d.result();
        });
        window->Browse();
        // Drops what browsing left behind, so Messages() in a test holds only what its own run
        // reported.
        QuestionService::instance().clear();
        QuestionService::instance().setScripted(true);
        // Returning true reports success without starting a browser. The function captures this
        // fixture, so TearDown has to remove it.
        desktop::SetOpenerForTests([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        weblaunch::SetBrowserFinderForTests([] { return true; });
    }
    void TearDown() override {
        desktop::SetOpenerForTests({});
        weblaunch::SetBrowserFinderForTests({});
        for (auto kind :
             {StepWindow::Kind::Form1, StepWindow::Kind::MultiEmail, StepWindow::Kind::SlideViewer})
            StepWindow::Unload(StepWindow::IfLoaded(kind));
        if (frmSlideShowView* v = frmSlideShowView::IfLoaded()) frmSlideShowView::Unload(v);
        // No event loop runs between tests, so deletions requested by deleteLater are carried out
        // here, before the base class takes its own state down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowTest::TearDown();
    }

    const std::vector<std::string> names = {"one.png", "two.png", "three.png"};
    std::vector<QUrl> opened;
};

TEST_F(MainWindowRuns, ViewItOverTheStripWritesThePageThatViewOpens) {
    ASSERT_EQ(window->optThumb.size(), 3u);
    // Set before the run so that the last line can show the run does not leave it checked.
    StepWindow::Get(StepWindow::Kind::SlideViewer).chkauto->setChecked(true);
    QuestionService::instance().queueDialog([](QDialog& d) {
        static_cast<frmSlideShowView&>(d).Command1->click();
        return 0;
    });
    window->ViewIt();

    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(gOutputFolder, gDataFolder);
    const std::string page = testsupport::readFile(gDataFolder + "slideshow.htm");
    for (const char* jpeg : {"one.jpg", "two.jpg", "three.jpg"}) {
        Picture p;
        EXPECT_EQ(codec::LoadPicture(gDataFolder + jpeg, p), GpStatus::Ok) << jpeg;
        // Each PNG of the strip must appear in the page as a quoted JPEG name, such as 'one.jpg'.
        EXPECT_NE(page.find(std::string("'") + jpeg + "'"), std::string::npos) << jpeg;
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile().toStdString(), gDataFolder + "slideshow.htm");
    EXPECT_FALSE(StepWindow::Get(StepWindow::Kind::SlideViewer).chkauto->isChecked());
}

TEST_F(MainWindowRuns, MultiBatchMailsTwoPicturesAndTheProgramStays) {
    mailtest::MailStandIn standIn;
    // One click for each picture in strip order: one and two get Command1 and are mailed, while
    // three, in the middle, gets Command2 and is left out.
    for (const char* button : {"Command1", "Command2", "Command1"})
        QuestionService::instance().queueDialog([button](QDialog& d) {
            d.findChild<QPushButton*>(button)->click();
            return 0;
        });
    window->MultiBatch();
    ASSERT_TRUE(standIn.ran());
    const std::vector<std::string> args = standIn.args();
    // Two pictures make four arguments, with the picture paths at positions 1 and 3.
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(fs::path(args[1]).filename(), "one.jpg");
    // The strip lists the folder in name order: one, three, two.
    EXPECT_EQ(fs::path(args[3]).filename(), "two.jpg");
    EXPECT_EQ(Messages(), (std::vector<QString>{"Your mail program was opened with 2 pictures attached."}));
    // Mailing must not end the program: the same window is still visible and registered.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(frmVesk::Instance(), window);
}

// Built on the base fixture rather than MainWindowRuns, so no folder has been browsed and the
// strip is empty.
class MainWindowWithoutPicture : public MainWindowTest {};

TEST_F(MainWindowWithoutPicture, SlideViewerStopsWithItsMessage) {
    window->ViewIt();
    EXPECT_EQ(Messages(),
              (std::vector<QString>{"No pictures found please open a folder with pictures in it."}));
    // The run stops before it writes a page.
    EXPECT_FALSE(fs::exists(gDataFolder + "slideshow.htm"));
}

}  // namespace
