// Next and previous picture of the folder in the real main window: stepping through the
// folder's pictures, past files that cannot be read or opened, and the visibility of the two
// buttons.
#include <QAction>
#include <QToolButton>
#include <fstream>

#include "MainWindowFixture.h"
#include "UnopenablePictures.h"
#include "controls/CandyButton.h"
#include "support/ReadFaults.h"

using namespace mwtest;

namespace {

class NextPrevTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        std::filesystem::create_directories(home.path() / "pics");
        // Listing order: a.jpg, b.PNG, c.jpg (unreadable), d.tif, e.gif; the widths tell them apart.
        Write("a.jpg", "written.jpg", 21);
        Write("b.PNG", "written.png", 22);
        std::ofstream(home.path() / "pics" / "c.jpg") << "this is no picture";
        Write("d.tif", "written.tif", 24);
        Write("e.gif", "written.gif", 25);
        std::ofstream(home.path() / "pics" / "notes.txt") << "not listed";
    }

    void Write(const std::string& name, const std::string& as, int width) {
        const std::string written = WritePicture("pics/" + as, Pattern(width, 10, width));
        std::filesystem::rename(written, home.path() / "pics" / name);
    }

    std::string Path(const std::string& name) const { return (home.path() / "pics" / name).string(); }

    void Open(const std::string& name) { window->OpenImage(QString::fromStdString(Path(name))); }

    int Width() const { return window->Canvas->DIB.Width(); }
    bool NextShown() const { return window->btnNext->isVisibleTo(window); }
    bool PreviousShown() const { return window->btnPrevious->isVisibleTo(window); }
};

}  // namespace

TEST_F(NextPrevTest, NextStepsThroughTheFolderPastUnreadableFiles) {
    Open("a.jpg");
    ASSERT_EQ(Width(), 21);
    QuestionService::instance().clear();

    emit window->btnNext->Click();
    EXPECT_EQ(gCurrentFile, Path("b.PNG"));
    EXPECT_EQ(Width(), 22);
    EXPECT_TRUE(NextShown());
    EXPECT_TRUE(PreviousShown());

    window->mnuNext->trigger();  // View > Next Image
    EXPECT_EQ(gCurrentFile, Path("d.tif"));
    EXPECT_EQ(Width(), 24);

    window->btnNext_Click();
    EXPECT_EQ(gCurrentFile, Path("e.gif"));
    EXPECT_FALSE(NextShown());
    EXPECT_TRUE(PreviousShown());

    // At the last picture Next only hides itself.
    window->btnNext->show();
    window->btnNext_Click();
    EXPECT_EQ(gCurrentFile, Path("e.gif"));
    EXPECT_FALSE(NextShown());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(NextPrevTest, PreviousStepsBackToTheFirstPicture) {
    Open("e.gif");
    QuestionService::instance().clear();

    window->btnPrevious_Click();
    EXPECT_EQ(gCurrentFile, Path("d.tif"));
    EXPECT_TRUE(NextShown());
    EXPECT_TRUE(PreviousShown());

    window->mnuPrevious->trigger();  // View > Previous Image
    EXPECT_EQ(gCurrentFile, Path("b.PNG"));

    window->btnPrevious_Click();
    EXPECT_EQ(gCurrentFile, Path("a.jpg"));
    EXPECT_EQ(Width(), 21);
    EXPECT_FALSE(PreviousShown());
    EXPECT_TRUE(NextShown());

    // At the first picture Previous does nothing.
    window->btnPrevious_Click();
    EXPECT_EQ(gCurrentFile, Path("a.jpg"));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(NextPrevTest, OpeningShowsTheButtonsThatLeadSomewhere) {
    Open("b.PNG");
    EXPECT_TRUE(NextShown());
    EXPECT_TRUE(PreviousShown());
    Open("a.jpg");
    EXPECT_TRUE(NextShown());
    EXPECT_FALSE(PreviousShown());
}

TEST_F(NextPrevTest, NothingFollowsWhenOnlyUnreadableFilesRemain) {
    std::filesystem::remove(home.path() / "pics" / "d.tif");
    std::filesystem::remove(home.path() / "pics" / "e.gif");
    Open("b.PNG");
    window->btnNext->show();
    window->btnNext_Click();
    EXPECT_EQ(gCurrentFile, Path("b.PNG"));
    EXPECT_FALSE(NextShown());
}

TEST_F(NextPrevTest, APictureOutsideTheListingStepsNowhere) {
    Open("a.jpg");
    // The strip names a file the listing does not hold (letter case differs).
    window->optThumb[0]->setProperty("Tag", "A.jpg");
    window->btnNext_Click();
    window->btnPrevious_Click();
    EXPECT_EQ(gCurrentFile, Path("a.jpg"));
}

TEST_F(NextPrevTest, ACancelledSaveStopsTheStep) {
    Open("a.jpg");
    gPictureChanged = true;
    QuestionService::instance().clear();
    QuestionService::instance().queueAnswer(vb::vbYes);  // the Save dialog is then cancelled
    window->btnNext_Click();
    EXPECT_EQ(gCurrentFile, Path("a.jpg"));
    EXPECT_EQ(Width(), 21);
    EXPECT_EQ(Messages().size(), 1u);  // asked once, not once a file

    // After "No" the step goes on.
    QuestionService::instance().queueAnswer(vb::vbNo);
    window->btnNext_Click();
    EXPECT_EQ(gCurrentFile, Path("b.PNG"));
}

// A GIF whose header reads but whose picture data is cut short: the listing offers it, and
// opening it fails with "Error opening image.". The step that meets it reports it once and
// ends there; the next press goes past it, and no button leads only to it.
TEST_F(NextPrevTest, ADamagedPictureIsReportedOnceAndSteppedPast) {
    const std::filesystem::path folder = home.path() / "damaged";
    std::filesystem::create_directories(folder);
    const auto put = [&](const std::string& name, int width) {
        std::filesystem::rename(WritePicture("damaged/w" + name, Pattern(width, 10, width)), folder / name);
    };
    // Damaged by cutting its picture data short; its header stays whole.
    const auto damage = [&](const std::string& name, size_t dropped) {
        const std::string whole = testsupport::readFile(folder / name);
        testsupport::writeFile(folder / name, whole.substr(0, whole.size() - dropped));
    };
    const auto path = [&](const std::string& name) { return (folder / name).string(); };
    put("1.jpg", 31);
    put("3.jpg", 33);

    for (const int step : {-1, 1}) {
        SCOPED_TRACE(step < 0 ? "Previous" : "Next");
        // Damaged anew for each direction: a file that changed since it failed is tried again.
        put("2.gif", 32);
        damage("2.gif", step < 0 ? 20 : 30);
        const std::string from = path(step < 0 ? "3.jpg" : "1.jpg"), to = path(step < 0 ? "1.jpg" : "3.jpg");
        window->OpenImage(QString::fromStdString(from));
        QuestionService::instance().clear();
        const auto press = [&] { step < 0 ? window->btnPrevious_Click() : window->btnNext_Click(); };
        press();
        EXPECT_EQ(Messages(), std::vector<QString>{"Error opening image."});
        EXPECT_EQ(gCurrentFile, from);
        EXPECT_TRUE(step < 0 ? PreviousShown() : NextShown());
        press();
        EXPECT_EQ(gCurrentFile, to);
        EXPECT_EQ(Width(), step < 0 ? 31 : 33);
        EXPECT_EQ(Messages().size(), 1u);
    }

    // Damaged and first in the folder: Previous reports it once, then hides.
    put("0.gif", 30);
    damage("0.gif", 20);
    window->OpenImage(QString::fromStdString(path("1.jpg")));
    QuestionService::instance().clear();
    ASSERT_TRUE(PreviousShown());
    window->btnPrevious_Click();
    EXPECT_FALSE(PreviousShown());
    window->btnPrevious_Click();
    EXPECT_EQ(gCurrentFile, path("1.jpg"));
    EXPECT_EQ(Messages(), std::vector<QString>{"Error opening image."});

    // Mended, it opens again.
    put("0.gif", 30);
    window->btnPrevious_Click();
    EXPECT_EQ(gCurrentFile, path("0.gif"));
}

// Each kind of file whose header reads but whose picture cannot be opened, between two pictures:
// the step that meets it reports it once and ends with the picture on screen as it was, the next
// step goes past it, and a step back over it says nothing again.
TEST_F(NextPrevTest, EveryKindOfUnopenablePictureIsReportedOnceAndSteppedPast) {
    for (const UnopenablePicture& bad : UnopenablePictures(home)) {
        for (const int step : {1, -1}) {
            SCOPED_TRACE(bad.name + (step < 0 ? ", Previous" : ", Next"));
            const std::filesystem::path folder = home.path() / (bad.name + (step < 0 ? "-back" : "-on"));
            std::filesystem::create_directories(folder);
            const auto put = [&](const std::string& name, int width) {
                const std::filesystem::path written = WritePicture("written.jpg", Pattern(width, 10, width));
                std::filesystem::rename(written, folder / name);
                return (folder / name).string();
            };
            const std::string first = put("1.jpg", 31), last = put("3.jpg", 33);
            testsupport::writeFile(folder / ("2" + bad.name), bad.bytes);
            const std::string from = step < 0 ? last : first, to = step < 0 ? first : last;
            const auto press = [&](int way) {
                way < 0 ? window->btnPrevious_Click() : window->btnNext_Click();
            };

            window->OpenImage(QString::fromStdString(from));
            ASSERT_EQ(gCurrentFile, from);
            const std::vector<uint8_t> shown = Rgb(window->Canvas->DIB);
            QuestionService::instance().clear();
            press(step);
            EXPECT_EQ(Messages(), std::vector<QString>{"Error opening image."});
            EXPECT_EQ(gCurrentFile, from);
            EXPECT_TRUE(Rgb(window->Canvas->DIB) == shown) << "the picture on screen changed";
            EXPECT_TRUE(step < 0 ? PreviousShown() : NextShown());

            press(step);
            EXPECT_EQ(gCurrentFile, to);
            EXPECT_EQ(Width(), step < 0 ? 31 : 33);
            press(-step);
            EXPECT_EQ(gCurrentFile, from);
            EXPECT_EQ(Messages().size(), 1u);
        }
    }
}

// The program's end asked for while Next reads the next picture: the step ends with the picture
// on screen as it was, says nothing, and does not take the file for one that cannot be opened,
// so that Next opens it once reads go on.
TEST_F(NextPrevTest, AStepWhoseReadTheProgramsEndStopsSaysNothingAndRecordsNothing) {
    Open("a.jpg");
    const std::vector<uint8_t> shown = Rgb(window->Canvas->DIB);
    QuestionService::instance().clear();
    {
        const testsupport::ReadFault end(Path("b.PNG"), std::filesystem::file_size(Path("b.PNG")) / 2,
                                         testsupport::ReadFault::EndOfProgram);
        window->btnNext_Click();
        EXPECT_EQ(gCurrentFile, Path("a.jpg"));
        EXPECT_TRUE(Rgb(window->Canvas->DIB) == shown) << "the picture on screen changed";
    }
    EXPECT_TRUE(QuestionService::instance().history().empty());
    window->btnNext_Click();
    EXPECT_EQ(gCurrentFile, Path("b.PNG"));
    EXPECT_EQ(Width(), 22);
    EXPECT_TRUE(Messages().empty());
}
