// The wizard driven as a user drives it: folders typed, Next pressed page by page, the pictures
// and pages written checked on disk, the questions answered through the question service.
#include "batch/frmMultiEditWiz.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "EngineWatch.h"
#include "MailStandIn.h"
#include "WizardDriver.h"
#include "batch/BatchProgressBar.h"
#include "batch/DiscImageWriter.h"
#include "batch/FrmMultiAdd.h"
#include "browsers/frmFileFilter.h"
#include "browsers/frmMainFolders.h"
#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "output/PictureBox.h"
#include "output/frmWarning.h"
#include "platform/DiscBurner.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/NativeNames.h"
#include "platform/qt/QuestionService.h"
#include "shell/OpenUrl.h"
#include "shell/WizardQuality.h"
#include "shell/basThumbs.h"
#include "shell/frmSaveWait.h"
#include "support/FileFilterTypes.h"
#include "support/Joined.h"
#include "support/LibjpegFiles.h"
#include "support/NodeFiles.h"
#include "support/QuestionHistory.h"
#include "support/ScriptedWindow.h"
#include "support/ShownColour.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::Messages;
using wizardtest::LeftClick;
using wizardtest::Page;

namespace {

// Paints a gradient whose first byte grows by 3 a column and second by 5 a row, while the third is
// seed * 40, so pictures made with seeds 1, 2 and 3 differ in each pixel of the third byte (40,
// 80, 120). The values wrap at 256: with seed 1, column 85 gives 255 + 1 and is stored as 0. The
// fourth byte stays 0.
void Photo(const fs::path& path, int w, int h, int seed = 1) {
    Picture p;
    p.width = w;
    p.height = h;
    p.bitsPerPixel = 32;
    p.bits.assign(size_t(w) * h * 4, 0);
    // i steps over bytes, four to a pixel, so i / 4 is the pixel number. The remainder by w is its
    // column and the quotient by w its row. With w = 40 and i = 168 the pixel number is 42, which
    // is column 2 of row 1.
    for (size_t i = 0; i < p.bits.size(); i += 4) {
        p.bits[i] = uint8_t(i / 4 % w * 3 + seed);
        p.bits[i + 1] = uint8_t(i / 4 / w * 5);
        p.bits[i + 2] = uint8_t(seed * 40);
    }
    const PixelView v{p.width, p.height, p.bits.data()};
    // The extension picks the encoder, and whatever is not .png is written as a JPEG of quality
    // 90. A test that compares pixels exactly has to ask for a .png name.
    const GpStatus s =
        path.extension() == ".png" ? codec::SavePng(path.string(), v) : codec::SaveJpeg(path.string(), v, 90);
    // ASSERT leaves this helper alone, not the test that called it. The failure is recorded and
    // the caller goes on without the picture.
    ASSERT_EQ(s, GpStatus::Ok) << path;
}

// Reads the size back from the file on disk, so a test checks what was really written and not what
// the wizard believes. A failed read is recorded as a failure that names the path, and the test
// goes on.
QSize SizeOf(const fs::path& path) {
    int w = 0, h = 0;
    EXPECT_EQ(codec::ReadPictureSize(path.string(), w, h), GpStatus::Ok) << path;
    return {w, h};
}

// Lists one level of a folder, subfolders included, so a comparison with it also catches files
// that should not be there. Directory order is unspecified, hence the sort. It compares bytes,
// which is why "SlideShow.js" with its capital comes before "a.jpg" in the expected lists.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Fixture for the wizard tests. The folders src, out, data and dir come from TestFolders. The
// question service, the overwrite prompts, the opener and the browser finder are shared by the
// whole process, so SetUp puts them in a known state and TearDown releases them for the next test.
class WizardTest : public ::testing::Test, protected wizardtest::TestFolders {
protected:
    // The question service is made scripted before a window can open, since a real modal dialog
    // would wait for a user. The overwrite window is a single shared instance that keeps its last
    // choice, so its option is set back to overwriting: a test that answers Yes without choosing
    // then replaces the file.
    void SetUp() override {
        auto& qs = QuestionService::instance();
        qs.clear();
        qs.setScripted(true);
        basThumbs::ResetOverwritePrompts();
        frmWarning::instance().optOverWrite->setChecked(true);
        // The shipped slide-show files, as start-up seeds them into the data folder.
        for (const char* f :
             {"DHTML1.txt", "DHTML2.txt", "DHTML3.txt", "slideshow.js", "autorun.inf", "movie32.ico"})
            fs::copy_file(fs::path(platform::AppPath()) / f, data.path() / f);
        // Records the local path of what the wizard would open instead of starting a program.
        // Returning true tells the caller that the opening succeeded. The lambda holds this
        // fixture, so TearDown has to remove it before the fixture dies.
        desktop::SetOpenerForTests([this](const QUrl& url) {
            opened.push_back(url.toLocalFile().toStdString());
            return true;
        });
        weblaunch::SetBrowserFinderForTests([] { return true; });
    }
    void TearDown() override {
        wizardtest::Close();
        desktop::SetOpenerForTests(nullptr);
        weblaunch::SetBrowserFinderForTests({});
        QuestionService::instance().clear();
        basThumbs::ResetOverwritePrompts();
    }

    frmMultiEditWiz& Open(const std::string& mode) { return wizardtest::Open(mode); }
    // Page 0 on to the folders page with the folders typed.
    void ToFolders(frmMultiEditWiz& w, const fs::path& source, const fs::path& target) {
        LeftClick(w.cmdNext);
        ASSERT_EQ(w.CurrentStep, Page::Folders);
        w.txtSrcFolder->setText(QString::fromStdString(source.string()));
        w.txtTgtFolder->setText(QString::fromStdString(target.string()));
    }
    // Next until the finish page, through pictures and size pages.
    void RunToFinish(frmMultiEditWiz& w) { wizardtest::RunToFinish(w); }

    // The local paths handed to the opener, in order. It starts empty for each test, because the
    // fixture is built anew. A test that loops over cases has to clear it itself.
    std::vector<std::string> opened;
};

// Form_Load runs a second time on a wizard that Open has already set up. The fixed item counts
// below (8, 8, 6 and 5) would double if the lists were filled without being emptied first. The
// rest checks the defaults, the link between the quality box and its list, and the unit
// conversions.
TEST_F(WizardTest, SetUpTwiceResetsThePagesAndFillsEachListOnce) {
    frmMultiEditWiz& w = Open("Slides");  // an unknown mode is "Resize"
    w.Form_Load();
    EXPECT_EQ(gMultiEditType, "Resize");
    EXPECT_TRUE(w.frmResize1->isVisibleTo(&w));
    EXPECT_FALSE(w.frmWeb1->isVisibleTo(&w));
    // "Keep Original File Type", then each output type of the format table.
    EXPECT_EQ(w.cboImageType->count(), int(pictureformats::WizardTypeList().size()) + 1);
    EXPECT_EQ(w.cboEffect->count(), 8);
    EXPECT_EQ(w.lsvNPEffect->topLevelItemCount(), 8);
    EXPECT_EQ(w.cboScale->topLevelItemCount(), 6);
    EXPECT_EQ(w.cboScale->currentItem()->text(0), "Pixels");
    EXPECT_EQ(w.cboQuality->count(), 5);
    EXPECT_EQ(w.lsvQuickSize->currentItem()->text(0), "Custom");
    EXPECT_EQ(w.ShownPage(), Page::Welcome);
    EXPECT_FALSE(w.cmdBack->isVisible());
    EXPECT_TRUE(w.chkForceSize->isChecked());
    EXPECT_EQ(w.optOpenWinExplr->text(), "View the newly resized pictures in file manager");

    // The quality box and the list show one value: 95 at set-up, a choice or a typed number.
    EXPECT_EQ(w.txtJPEGVal->text(), "95");
    w.cboQuality->setCurrentText("Higher Quality");
    EXPECT_EQ(w.txtJPEGVal->text(), "85");
    w.txtJPEGVal->setText("72");
    // setText does not emit textEdited, which Qt keeps for typing by the user. The signal is sent
    // by hand so that the typed 72 reaches the stored quality, the list and the run's settings.
    emit w.txtJPEGVal->textEdited("72");
    EXPECT_EQ(wizardquality::Text(), "72");
    EXPECT_EQ(w.cboQuality->currentText(), "72");
    EXPECT_EQ(w.RunSettings().quality, 72);

    // Units at 15 twips a pixel; typed sizes keep their decimals.
    struct Unit {
        const char* unit;
        // Both loops share these fields but read them in opposite directions. getsizex takes
        // pixels and must give inUnit, while setsizey takes inUnit and must give pixels.
        double pixels, inUnit;
    };
    // 150 pixels are 2250 twips: divided by 1440 an inch that is 1.5625, shown as 1.56, and
    // divided by 240 a character it is 9.375, shown as 9.38. In pixels a size comes back whole,
    // 150.5 as 150.
    for (const Unit& u :
         {Unit{"Inches", 150, 1.56}, Unit{"Characters", 150, 9.38}, Unit{"Pixels", 150.5, 150}}) {
        w.cboScale->setCurrentItem(w.cboScale->findItems(u.unit, Qt::MatchExactly).value(0));
        EXPECT_DOUBLE_EQ(w.getsizex(u.pixels), u.inUnit) << u.unit;
    }
    // The way back: 3.5 inches are 5040 twips, or 336 pixels at 15 twips each. 100 millimeters are
    // 3.937 inches, which at 96 pixels an inch is 377.95. 6 points of 20 twips are 120 twips, or 8
    // pixels.
    for (const Unit& u : {Unit{"Inches", 336, 3.5}, Unit{"Millimeters", 377.95, 100}, Unit{"Points", 8, 6}}) {
        w.cboScale->setCurrentItem(w.cboScale->findItems(u.unit, Qt::MatchExactly).value(0));
        EXPECT_DOUBLE_EQ(w.setsizey(u.inUnit), u.pixels) << u.unit;
    }
    w.cboScale->setCurrentItem(w.cboScale->topLevelItem(1));

    // Next on page 0 checks nothing and keeps Back hidden; the folders page's Next shows it.
    LeftClick(w.cmdNext);
    EXPECT_EQ(w.CurrentStep, Page::Folders);
    EXPECT_FALSE(w.cmdBack->isVisible());
}

// Drives the checks of two pages with one wizard. Each bad input must give exactly one message and
// leave both CurrentStep and the page shown where they were. In between, valid folders carry the
// wizard on to the size page.
TEST_F(WizardTest, FolderAndSizeChecksStopOnTheirPageWithTheirMessage) {
    Photo(src / "a.jpg", 40, 30);
    // A second path to the source folder. The comparison of source and target has to see through
    // the link, because the two texts differ although the folder is the same.
    fs::create_directory_symlink(src, dir.path() / "alias");
    frmMultiEditWiz& w = Open("Resize");
    ToFolders(w, src, out);
    struct Case {
        std::string source, target, name;
        bool rename;
        const char* message;
    };
    const std::string ok = src.string(), to = out.string();
    const Case cases[] = {
        {"/nowhere", to, "", false,
         "The folder you have chosen to resize pictures from does not appear to exist, please check to see "
         "that "
         "you have entered the correct path to the folder."},
        {ok, "/nowhere", "", false,
         "The folder you have chosen to save the newly resized pictures too does not appear to exist, please "
         "check to see that you have entered the correct path to the folder"},
        {ok, to, "", true, "Please add a name in the New Name text box or uncheck Rename checkbox."},
        {ok, (dir.path() / "alias").string(), "", false,
         "Warning! The Source folder is the same as the Target folder! You may overwrite your original files "
         "in "
         "this folder. Do you wish to proceed? Select 'Yes' to continue or 'No' to return to folder "
         "choices."},
        {ok, to, std::string(256, 'x'), false, "Name too long, please shorten and try again."},
        {ok, to, "trip.2024", false,
         "The New Name contains characters that cannot be used to create files or folders."},
        {ok, to, "../up", true,
         "The New Name contains characters that cannot be used to create files or folders."},
    };
    // The history is cleared for each case, so a count of 1 means this case's message alone. No
    // answer is queued for the question about equal folders, and the wizard is expected to stay on
    // the page, as it does after a plain error.
    for (const Case& c : cases) {
        QuestionService::instance().clear();
        w.txtSrcFolder->setText(QString::fromStdString(c.source));
        w.txtTgtFolder->setText(QString::fromStdString(c.target));
        // Ticking the box restores the stored name, so the name is typed after it.
        w.chkRename->setChecked(c.rename);
        w.txtRenameFiles->setText(QString::fromStdString(c.name));
        LeftClick(w.cmdNext);
        ASSERT_EQ(Messages().size(), 1u) << c.message;
        EXPECT_EQ(Messages()[0].toStdString(), c.message);
        // Each opens over the wizard.
        EXPECT_EQ(QuestionService::instance().history()[0].owner, "frmMultiEditWiz");
        EXPECT_EQ(w.CurrentStep, Page::Folders);
        EXPECT_EQ(w.ShownPage(), Page::Folders);
    }

    // A name of 255 allowed characters passes; its subfolder is appended once, however often
    // the page is left and entered again.
    const QString name = QString(252, 'a') + "- _";
    w.txtSrcFolder->setText(QString::fromStdString(ok));
    w.txtTgtFolder->setText(QString::fromStdString(to));
    w.chkRename->setChecked(true);
    w.txtRenameFiles->setText("Trip");
    w.chkSubfolder->setChecked(true);
    // On the second pass the target box already ends in the subfolder. Appending it without a look
    // would give Trip/Trip, which the checks after the loop rule out both in the text box and on
    // disk.
    for (int pass = 0; pass < 2; ++pass) {
        LeftClick(w.cmdNext);
        ASSERT_EQ(w.CurrentStep, Page::Pictures);
        w.cmdBack_Click();
    }
    EXPECT_EQ(w.txtTgtFolder->text().toStdString(), (out / "Trip").string());
    EXPECT_TRUE(fs::is_directory(out / "Trip"));
    EXPECT_FALSE(fs::exists(out / "Trip" / "Trip"));
    w.txtRenameFiles->setText(name);
    w.chkSubfolder->setChecked(false);
    LeftClick(w.cmdNext);
    ASSERT_EQ(w.CurrentStep, Page::Pictures);
    EXPECT_EQ(w.lvDragDrop->topLevelItemCount(), 1);

    // The size page: form of the numbers, then their range.
    LeftClick(w.cmdNext);
    ASSERT_EQ(w.CurrentStep, Page::SizeAndType);
    struct SizeCase {
        const char *width, *height, *quality, *message;
    };
    const SizeCase sizes[] = {
        {"150", "abc", "95", "The Height value does not appear to be valid please check it and try again"},
        {"wide", "150", "95", "The Width value does not appear to be valid please check it and try again"},
        {"150", "150", "0",
         "The JPEG quality value does not appear to be valid please check it and try again"},
        {"150", "150", "500",
         "The JPEG quality value does not appear to be valid please check it and try again"},
        {"150", "150", "7.5",
         "The JPEG quality value does not appear to be valid please check it and try again"},
        {"0", "150", "95", "The width and the height must be between 1 and 32,767 pixels."},
        {"150", "40000", "95", "The width and the height must be between 1 and 32,767 pixels."},
    };
    // All three boxes are typed again for each case, so a bad value of the case before cannot
    // cause the message. "0" and "40000" are well-formed numbers and get as far as the range
    // check, while "abc" and "wide" already fail on their form. A quality must be a whole number,
    // so "7.5" is refused like "0" and "500".
    for (const SizeCase& c : sizes) {
        QuestionService::instance().clear();
        w.txtWidth->setText(c.width);
        w.txtHeight->setText(c.height);
        w.txtJPEGVal->setText(c.quality);
        LeftClick(w.cmdNext);
        ASSERT_EQ(Messages().size(), 1u) << c.message;
        EXPECT_EQ(Messages()[0].toStdString(), c.message);
        EXPECT_EQ(QuestionService::instance().history()[0].owner, "frmMultiEditWiz");
        EXPECT_EQ(w.CurrentStep, Page::SizeAndType);
    }
}

// Walks a fixed route through the pages and checks after each press which page is current, which
// one is shown and which buttons are visible. Whether Back is visible depends on the way the page
// was reached, not on the page alone: the pictures page shows it after Next and hides it after
// Back from the size page.
TEST_F(WizardTest, BackGoesOnePageBackAndHidesBackFromTheFoldersAndSizePages) {
    Photo(src / "a.jpg", 40, 30);
    frmMultiEditWiz& w = Open("Resize");
    ToFolders(w, src, out);
    struct Press {
        CandyButton* button;
        Page page;
        bool backShown;
    };
    // Back from the pictures page keeps Back as it was; the first page never shows it.
    const Press presses[] = {
        {w.cmdNext, Page::Pictures, true},  {w.cmdNext, Page::SizeAndType, true},
        {w.cmdBack, Page::Pictures, false}, {w.cmdBack, Page::Folders, false},
        {w.cmdNext, Page::Pictures, true},  {w.cmdBack, Page::Folders, true},
        {w.cmdBack, Page::Welcome, false},
    };
    // The fourth press clicks Back although the third has just hidden it, and the page is still
    // expected to change. From there Next shows Back again, and going back from the pictures page
    // leaves it visible, so the folders page appears once without it and once with it.
    for (const Press& p : presses) {
        // Read before the click, since the click changes CurrentStep. The trace should name the
        // page the press started from.
        const Page from = w.CurrentStep;
        LeftClick(p.button);
        SCOPED_TRACE(testing::Message()
                     << p.button->objectName().toStdString() << " on the " << from << " page");
        ASSERT_EQ(w.CurrentStep, p.page);
        EXPECT_EQ(w.ShownPage(), p.page);
        EXPECT_EQ(w.cmdBack->isVisible(), p.backShown);
        EXPECT_TRUE(w.cmdNext->isVisible());
        EXPECT_TRUE(w.cmdCancel->isVisible());
        EXPECT_FALSE(w.cmdFinish->isVisible());
    }
}

// One run over a three-level tree with the prompt switched off, so no pass stops for the user.
// Each picture must land at the same relative path under the target, one unreadable file must not
// end the run, and the stored folders must be the ones typed at the start.
TEST_F(WizardTest, UnattendedSubfolderPassesMirrorTheTreeUnderTheTarget) {
    fs::create_directories(src / "A" / "B");
    Photo(src / "top.jpg", 400, 300, 1);
    Photo(src / "A" / "a.jpg", 300, 400, 2);
    Photo(src / "A" / "B" / "b.png", 400, 300, 3);
    // The first four bytes look like the start of a JPEG, so the file is taken into the list by
    // name and fails when it is decoded. The length 14 is 4 bytes plus the 10 characters of the
    // text.
    testsupport::writeFile(src / "A" / "broken.jpg", std::string("\xff\xd8\xff\xe0 truncated", 14));
    fs::create_directories(out);
    frmMultiEditWiz& w = Open("Resize");
    ToFolders(w, src, out);  // typed without a final slash
    w.chkSubfoldersDo->setChecked(true);
    w.chkSubfolderPrompt->setChecked(false);
    RunToFinish(w);
    // The unreadable picture is named once, at the end, and nothing was written for it.
    ASSERT_EQ(Messages().size(), 1u);
    // rfind with position 0 looks at the start of the text alone, so this is a test for a prefix.
    // The reason after the file name comes from the decoder and is left open.
    EXPECT_EQ(Messages()[0].toStdString().rfind("These pictures were not saved:\nbroken.jpg: ", 0), 0u)
        << Messages()[0].toStdString();
    EXPECT_FALSE(fs::exists(out / "A" / "broken.jpg"));
    // The longer side becomes 150 and the other follows the proportions: 300 * 150 / 400 is 112.5,
    // which is cut to 112. The upright picture gives the same numbers the other way round.
    EXPECT_EQ(SizeOf(out / "top.jpg"), QSize(150, 112));
    EXPECT_EQ(SizeOf(out / "A" / "a.jpg"), QSize(112, 150));
    EXPECT_EQ(SizeOf(out / "A" / "B" / "b.png"), QSize(150, 112));
    EXPECT_FALSE(w.MultiWait->isVisible());
    EXPECT_TRUE(w.cmdFinish->isVisible());
    EXPECT_FALSE(w.cmdCancel->isVisible());
    // After passing through A and A/B the settings still hold the top folders. They are stored
    // with a final slash although they were typed without one.
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "MultiEdit", "Source", ""), src.string() + "/");
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "MultiEdit", "Target", ""), out.string() + "/");
}

// Runs the wizard once for each outcome and compares the sentence on the finish page, the panels
// around it and what Finish opens. A run counts as a success as soon as one picture was written,
// so "2 of 3" still shows the normal page, while "0 of 3" shows the panel for nothing written.
TEST_F(WizardTest, TheFinishPageSaysHowManyPicturesWereWrittenOfHowMany) {
    struct Case {
        const char* what;
        int good, broken;
        bool existingKept;  // a.jpg is already in the target and the question keeps it
        bool fullDisk;      // every write finds the disk full
        bool emptyList;     // subfolders on, and the list emptied on the pictures page
        const char* count;
        bool success;
    };
    const Case cases[] = {
        {"all written", 3, 0, false, false, false, "3 of 3 pictures were written.", true},
        {"one unreadable", 2, 1, false, false, false, "2 of 3 pictures were written. 1 could not be written.",
         true},
        {"one kept", 2, 0, true, false, false, "1 of 2 pictures were written. 1 existing file was kept.",
         true},
        {"the disk is full", 3, 0, false, true, false,
         "0 of 3 pictures were written. 3 could not be written.", false},
        {"one picture, the disk is full", 1, 0, false, true, false,
         "0 of 1 picture was written. 1 could not be written.", false},
        {"nothing to work on", 1, 0, false, false, true, "There were no pictures to work on.", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuestionService::instance().clear();
        basThumbs::ResetOverwritePrompts();
        opened.clear();
        // Each case gets its own pair of folders by number, from0 and to0, from1 and to1 and so
        // on. Pictures left by one case would otherwise raise the replace question in the next.
        const fs::path from = dir.path() / ("from" + std::to_string(n)),
                       to = dir.path() / ("to" + std::to_string(n));
        ++n;
        fs::create_directories(from);
        fs::create_directories(to);
        for (int i = 0; i < c.good; ++i)
            Photo(from / (std::string(1, char('a' + i)) + ".jpg"), 400, 300, i + 1);
        for (int i = 0; i < c.broken; ++i)
            testsupport::writeFile(from / ("broken" + std::to_string(i) + ".jpg"), "no picture");
        // The 10 x 10 picture occupies the name a.jpg in the target. The queued dialog chooses to
        // skip and then confirms, so of two pictures one is written and one counts as kept, not as
        // failed.
        if (c.existingKept) {
            Photo(to / "a.jpg", 10, 10);
            QuestionService::instance().queueDialog([](QDialog& d) {
                d.findChild<QRadioButton*>("optSkip")->click();
                LeftClick(d.findChild<CandyButton*>("Yes"));
                return 0;
            });
        }
        // With subfolders switched on, an emptied list does not hold the wizard on the pictures
        // page, since there may be pictures further down. The empty folder A gives the run a
        // subfolder to visit and still nothing to write.
        if (c.emptyList) fs::create_directories(from / "A");
        frmMultiEditWiz& w = Open("Resize");
        ToFolders(w, from, to);
        if (c.emptyList) {
            w.chkSubfoldersDo->setChecked(true);
            w.chkSubfolderPrompt->setChecked(false);
        }
        LeftClick(w.cmdNext);
        ASSERT_EQ(w.CurrentStep, Page::Pictures);
        if (c.emptyList) {
            // Remove All asks before it empties the list, so the answer has to be queued before
            // the click.
            QuestionService::instance().queueAnswer(vb::vbYes);
            LeftClick(w.btnRemoveAll);
        }
        LeftClick(w.cmdNext);
        LeftClick(w.cmdNext);
        ASSERT_EQ(w.CurrentStep, Page::Run);
        // Finish would open the pictures in the file manager, were any written.
        w.optOpenWinExplr->setChecked(true);
        {
            // The limit lives in this block alone. It covers the run and is lifted before the
            // checks, so what the test itself does afterwards is not hampered by it.
            std::unique_ptr<testsupport::FileSizeLimit> full;
            if (c.fullDisk) full = std::make_unique<testsupport::FileSizeLimit>(256);
            LeftClick(w.cmdNext);
        }
        ASSERT_EQ(w.CurrentStep, Page::Finish);
        EXPECT_EQ(w.ShownPage(), Page::Finish);
        EXPECT_TRUE(w.lblFinishCount->isVisibleTo(&w));
        EXPECT_EQ(w.lblFinishCount->text().toStdString(), c.count);
        EXPECT_EQ(w.frmResizeFinish->isVisibleTo(&w), c.success);
        EXPECT_EQ(w.frmNothingWritten->isVisibleTo(&w), !c.success);
        EXPECT_EQ(w.frmFinishFolder->isVisibleTo(&w), c.success);
        if (c.fullDisk) {
            ASSERT_FALSE(Messages().empty());
            const std::string notice = Messages().back().toStdString();
            EXPECT_EQ(notice.rfind("These pictures were not saved:", 0), 0u) << notice;
            // The notice is one heading line and one line for each failed picture, each ended by a
            // newline. Three failures therefore give 4 newlines, and a single one gives 2.
            EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'), c.good + 1) << notice;
        }
        // The focus is on Finish, so Return finishes.
        ASSERT_EQ(w.focusWidget(), w.cmdFinish);
        // The pointer is taken once so that press and release reach the same button. The press may
        // already change the focus or start unloading the window, and asking the wizard again in
        // between could give another widget.
        QWidget* focus = w.focusWidget();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(focus, &release);
        EXPECT_EQ(frmMultiEditWiz::Instance(), nullptr);
        // Finish opens the target folder after a success. After a run that wrote nothing it opens
        // nothing, although the option to view the pictures is ticked in each case.
        EXPECT_EQ(opened, c.success ? std::vector<std::string>{to.string()} : std::vector<std::string>{});
        wizardtest::Close();
    }
}

// Follows file names and captions from the picture list into the generated page. The order of the
// list, not of the folder, decides the order on the page, and the names in the page are those of
// the converted .png files, not of the .jpg sources.
TEST_F(WizardTest, WebRunListsTheWrittenFilesWithTheirCaptionsAndPreviewsThePage) {
    Photo(src / "a.jpg", 40, 30, 1);
    Photo(src / "b c #1.jpg", 30, 40, 2);
    Photo(src / "d.jpg", 50, 20, 3);
    frmMultiEditWiz& w = Open("Web");
    ToFolders(w, src, out);
    LeftClick(w.cmdNext);
    ASSERT_EQ(w.CurrentStep, Page::Pictures);
    EXPECT_FALSE(w.chkSubfoldersDo->isVisibleTo(&w));
    // Reordered, with captions, as the pictures page leaves them.
    w.lvDragDrop->clear();
    w.AddPictureRow("d.jpg");
    w.AddPictureRow("a.jpg", "None", "None", "Sea");
    // The caption holds an apostrophe, a tag and an entity that is already escaped. It must be
    // shown as typed, so the ampersand is escaped again and "&amp;" becomes "&amp;amp;" in the
    // page.
    w.AddPictureRow("b c #1.jpg", "None", "None", "O'Neil <b>&amp;");
    LeftClick(w.cmdNext);
    w.cboImageType->setCurrentText("PNG (*.png)");
    RunToFinish(w);
    EXPECT_EQ(Names(out),
              (std::vector<std::string>{"SlideShow.js", "a.png", "b c #1.png", "d.png", "slideshow.htm"}));
    EXPECT_EQ(gSlideShowFiles, (std::vector<std::string>{"slideshow.htm", "SlideShow.js"}));
    const std::string page = testsupport::readFile(out / "slideshow.htm");
    // One search for the three options as a single string checks order, file names, captions and
    // escaping together. The first option has no caption because its row was added with a name
    // alone.
    EXPECT_NE(page.find(" <option value ='d.png'></option> <option value ='a.png'>Sea</option> <option value "
                        "='b c #1.png'>O&#39;Neil &lt;b&gt;&amp;amp;</option>"),
              std::string::npos);
    ASSERT_TRUE(w.frmWebFinish->isVisibleTo(&w));
    w.btnPreviewSlideShow->click();
    EXPECT_EQ(opened, std::vector<std::string>{(out / "slideshow.htm").string()});
    // The subfolder panel's caption "Rotate All Images" is no link.
    LeftClick(w.Label8);
    EXPECT_EQ(opened.size(), 1u);
}

// A slide show for a disc, copied to a folder. The replace question must come once, for the
// picture, and skipping it must leave the user's bytes untouched while the page and the disc files
// are still added beside it.
TEST_F(WizardTest, CdRunAsksBeforeReplacingTheUsersFilesAndAddsTheDiscFiles) {
    Photo(src / "a.jpg", 40, 30);
    Photo(out / "a.jpg", 10, 10);
    // The whole content is kept rather than the size, so that a file rewritten with a similar
    // picture would be noticed too.
    const std::string before = testsupport::readFile(out / "a.jpg");
    frmMultiEditWiz& w = Open("CD");
    EXPECT_EQ(w.cboselection->currentText(), "Burn to CD/DVD");
    // The mode starts on burning, which works in a staging folder of its own. Copying has to be
    // chosen for the typed target to be used at all.
    w.cboselection->setCurrentText("Copy to a folder on my computer");
    ToFolders(w, src, out);
    QuestionService::instance().queueDialog([](QDialog& d) {
        d.findChild<QRadioButton*>("optSkip")->click();
        LeftClick(d.findChild<CandyButton*>("Yes"));
        return 0;
    });
    RunToFinish(w);
    ASSERT_EQ(QuestionService::instance().history().size(), 1u);
    EXPECT_EQ(QuestionService::instance().history()[0].kind, "frmWarning");
    EXPECT_EQ(testsupport::readFile(out / "a.jpg"), before);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"SlideShow.js", "a.jpg", "autorun.inf", "movie32.ico",
                                                    "slideshow.htm"}));
    // The disc files are copied out of the data folder, not moved. A later run needs them there
    // again.
    EXPECT_TRUE(fs::exists(data.path() / "autorun.inf"));
    EXPECT_TRUE(fs::exists(data.path() / "DHTML1.txt"));
}

// A named pipe at a name the run writes is no file to replace: the run asks nothing about it,
// names it among the pictures not saved, leaves it a pipe and writes the other pictures.
TEST_F(WizardTest, APipeAtAnOutputNameIsRefusedWithoutTheReplaceQuestion) {
    Photo(src / "a.jpg", 40, 30, 1);
    Photo(src / "b.jpg", 30, 40, 2);
    const fs::path pipe = out / "a.jpg";
    ASSERT_TRUE(testsupport::MakePipe(pipe.string()));
    frmMultiEditWiz& w = Open("Resize");
    ToFolders(w, src, out);
    {
        // Opening a named pipe blocks until something opens its other end, so a run that tried to
        // read or write it would hang the test. The watchdog covers the run, and Done reports
        // whether the run got through without needing it.
        testsupport::PipeWatchdog watchdog(pipe.string());
        RunToFinish(w);
        EXPECT_TRUE(watchdog.Done()) << "the run waited on the pipe";
    }
    for (const auto& record : QuestionService::instance().history())
        EXPECT_NE(record.kind.toStdString(), "frmWarning") << record.text.toStdString();
    EXPECT_EQ(w.lblFinishCount->text().toStdString(),
              "1 of 2 pictures were written. 1 could not be written.");
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().toStdString(),
              "These pictures were not saved:\nFailed to save the picture to "
              "the file: '" +
                  pipe.string() + "': not a picture file\n");
    // symlink_status looks at the entry itself and does not open it, so this check cannot block on
    // the pipe either.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
    EXPECT_TRUE(fs::is_regular_file(out / "b.jpg"));
}

// Compares the picture left on the run page with the last file written, in three modes. The
// sources are PNG, which is lossless, so the decoded file and the canvas can be compared byte for
// byte.
TEST_F(WizardTest, TheRunPageShowsThePicturesItWritesAndKeepsTheLast) {
    // Three sizes and three colourings, so the picture kept is known by its size and its pixels.
    Photo(src / "a.png", 400, 300, 1);
    Photo(src / "b.png", 300, 400, 2);
    Photo(src / "c.png", 500, 200, 3);
    for (const char* mode : {"Resize", "CD", "Email"}) {
        SCOPED_TRACE(mode);
        // Built for each mode although Email alone mails, so that no real mail program is started.
        // It goes away at the end of the round.
        mailtest::MailStandIn mail;
        // The target is emptied between the modes, since files of the round before would raise the
        // replace question and could leave pictures unwritten.
        fs::remove_all(out);
        fs::create_directories(out);
        frmMultiEditWiz& w = Open(mode);
        if (std::string(mode) == "CD") w.cboselection->setCurrentText("Copy to a folder on my computer");
        ToFolders(w, src, out);
        RunToFinish(w);
        ASSERT_EQ(gBatchWrittenFiles.size(), 3u);
        Picture written;
        // gTargetFolder is read instead of out because the Email run writes to a folder of its
        // own. The list holds names relative to it, and its last entry is the picture that must
        // still be shown.
        const std::string last = gTargetFolder + gBatchWrittenFiles.back();
        ASSERT_EQ(codec::LoadPicture(last, written), GpStatus::Ok) << last;
        const cDib& shown = w.Canvas2->DIB;
        EXPECT_TRUE(w.Canvas2->FitMode());
        ASSERT_EQ(QSize(shown.Width(), shown.Height()), QSize(written.width, written.height)) << last;
        ASSERT_NE(shown.lpBits(), nullptr);
        // The sizes were asserted equal just above, so both buffers cover the same number of
        // pixels and the comparison does not run past the end of the decoded picture.
        EXPECT_EQ(0, std::memcmp(shown.lpBits(), written.bits.data(), size_t(shown.Size())));
        wizardtest::Close();
    }
}

// Each Next stores what it changes in one write: the folders page's Next stores both folders
// at once, and an unattended run over a tree stores the tree's folders once, at its end, not
// those of every subfolder it passes through.
TEST_F(WizardTest, EachNextStoresTheFoldersItChangesInOneWrite) {
    fs::create_directories(src / "A");
    fs::create_directories(src / "B");
    Photo(src / "a.png", 40, 30, 1);
    Photo(src / "A" / "b.png", 30, 40, 2);
    Photo(src / "B" / "c.png", 30, 40, 3);
    frmMultiEditWiz& w = Open("Resize");
    const struct {
        Page from;
        int writes;
    } steps[] = {
        {Page::Welcome, 0}, {Page::Folders, 1}, {Page::Pictures, 0}, {Page::SizeAndType, 0}, {Page::Run, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(frmMultiEditWiz::PageName(step.from));
        ASSERT_EQ(w.CurrentStep, step.from);
        if (step.from == Page::Folders) {
            w.txtSrcFolder->setText(QString::fromStdString(src.string()));
            w.txtTgtFolder->setText(QString::fromStdString(out.string()));
            w.chkSubfoldersDo->setChecked(true);
            w.chkSubfolderPrompt->setChecked(false);
        }
        // Taken after the boxes were filled in, so the difference counts the click on Next alone.
        // Comparing differences also keeps writes made during set-up out of the sum.
        const settings::StoreCounts before = settings::Counts();
        LeftClick(w.cmdNext);
        EXPECT_EQ(w.CurrentStep, frmMultiEditWiz::NextPage(step.from));
        // One store takes the lock once and replaces the settings file once. Storing the two
        // folders one after the other would count 2 here.
        EXPECT_EQ(settings::Counts().locks - before.locks, step.writes);
        EXPECT_EQ(settings::Counts().replacements - before.replacements, step.writes);
    }
    EXPECT_TRUE(fs::exists(out / "A" / "b.png"));
    EXPECT_TRUE(fs::exists(out / "B" / "c.png"));
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "MultiEdit", "Source", ""), src.string() + "/");
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "MultiEdit", "Target", ""), out.string() + "/");
}

// Runs a real burn to an image with xorriso. The files are staged in a folder below the data
// folder. After the burn the image must exist, the staging folder must be gone, and neither the
// user's file beside it nor the stored target folder may have changed.
TEST_F(WizardTest, BurnWritesAnImageAndRemovesOnlyItsStagingFolder) {
    if (DiscBurner::FindProgram("xorriso").empty()) GTEST_SKIP() << "xorriso is not installed";
    Photo(src / "a.jpg", 40, 30);
    // It has the name of the staged picture but lies one level above the staging folder. A
    // clean-up that went by file names in the data folder would delete it.
    testsupport::writeFile(data.path() / "a.jpg", "a user's file of the same name");
    settings::SaveSetting(settings::kAppName, "MultiEdit", "Target", "before");
    frmMultiEditWiz& w = Open("CD");
    ToFolders(w, src, out);
    // Copied into a string now, because it is still needed after Finish has removed the folder.
    // The check on the next line makes sure that the folder lies below the data folder.
    const std::string staging = w.StagingFolder();
    ASSERT_EQ(staging.rfind(data.folder(), 0), 0u);
    RunToFinish(w);
    EXPECT_EQ(w.txtTgtFolder->text().toStdString(), staging);
    EXPECT_TRUE(w.frmFinishBurn->isVisibleTo(&w));
    EXPECT_EQ(Names(staging), (std::vector<std::string>{"SlideShow.js", "a.jpg", "autorun.inf", "movie32.ico",
                                                        "slideshow.htm"}));
    // Queued before the click, for the question that Finish asks. Its text is checked further down
    // and must contain the path of the image.
    QuestionService::instance().queueAnswer(vb::vbNo);
    LeftClick(w.cmdFinish);
    const std::string image = DiscBurner::ImagePathFor(staging);
    EXPECT_TRUE(fs::exists(image));
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_EQ(testsupport::readFile(data.path() / "a.jpg"), "a user's file of the same name");
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().back().toStdString().find(image), std::string::npos);
    // It opens over the wizard, as the run's other questions do.
    EXPECT_EQ(QuestionService::instance().history().back().owner, "frmMultiEditWiz");
    // The staging folder was the target of the run, yet it must not be remembered as the user's
    // choice. The value stored before the run is still there.
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "MultiEdit", "Target", ""), "before");
}

// Finish fails here for want of a program. The pictures were already written, so they have to
// stay, and the message must say where they are.
TEST_F(WizardTest, BurnWithoutADiscWriterKeepsTheStagedFilesAndSaysWhere) {
    Photo(src / "a.jpg", 40, 30);
    frmMultiEditWiz& w = Open("CD");
    ToFolders(w, src, out);
    const std::string staging = w.StagingFolder();
    RunToFinish(w);
    {
        // PATH points at a folder without programs for the length of the click, so the search for
        // a disc writer finds none. The old value returns at the end of the block.
        const testsupport::ScopedEnv noPath("PATH", dir.folder() + "empty");
        LeftClick(w.cmdFinish);
    }
    EXPECT_FALSE(fs::exists(DiscBurner::ImagePathFor(staging)));
    EXPECT_TRUE(fs::exists(fs::path(staging) / "a.jpg"));
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().back().toStdString().find("no disc writer is available"), std::string::npos);
    EXPECT_NE(Messages().back().toStdString().find(staging), std::string::npos);
    // deleteLater takes effect once its event is delivered, and outside an event loop that has to
    // be asked for. The window is really destroyed here, so the next check shows that its
    // destructor leaves the staged files alone too. w must not be used after this line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmMultiEditWiz::Instance(), nullptr);
    EXPECT_TRUE(fs::exists(fs::path(staging) / "a.jpg"));
}

// The texts the please-wait window fades with while `run` runs.
std::vector<QString> FadeTexts(const std::function<void()>& run) {
    std::vector<QString> texts;
    // The observer is called for steps of the fade, so one text comes in many times. A text is
    // added when it differs from the last one stored, which leaves one entry for each change.
    // There may be no window at the moment, hence the check for null.
    basThumbs::SetSaveWaitAlphaObserver([&texts](int) {
        const frmSaveWait* wait = basThumbs::SaveWaitWindow();
        if (wait && (texts.empty() || texts.back() != wait->lblMsg->text()))
            texts.push_back(wait->lblMsg->text());
    });
    run();
    // The observer writes to the local list by reference and has to be removed before the function
    // returns.
    basThumbs::SetSaveWaitAlphaObserver(nullptr);
    return texts;
}

// The same burn with no writer, with one that fails and with one that works. The success text, the
// image and the removal of the staged files must go together: after a failure none of the three
// may happen.
TEST_F(WizardTest, ABurnEndsInTheSuccessTextOnlyWhenItsImageWasWritten) {
    Photo(src / "a.jpg", 40, 30);
    struct Case {
        const char* what;
        bool writer;
        const char* answer;
        const char* message;
        const char* reason;  // also in the message
        bool done;
    };
    const Case cases[] = {
        {"no disc writer", false, "", "no disc writer is available", "", false},
        {"the writer fails", true, "fail", "The disc image could not be written",
         "xorriso ended with exit status 5:\nxorriso : FAILURE : Cannot write the image\nxorriso : aborting",
         false},
        {"the writer writes it", true, "go", "The disc image was written to", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuestionService::instance().clear();
        // Both are declared outside the branches so that the chosen one lives until the end of the
        // round. The finish page looks for a writer when it is shown and the burn needs it again
        // after the click on Finish.
        std::unique_ptr<mailtest::DiscWriterStandIn> writer;
        std::unique_ptr<testsupport::ScopedEnv> noPath;
        if (c.writer) {
            writer = std::make_unique<mailtest::DiscWriterStandIn>();
            writer->Answer(c.answer);
        } else {
            noPath = std::make_unique<testsupport::ScopedEnv>("PATH", dir.folder() + "empty");
        }
        frmMultiEditWiz& w = Open("CD");
        ToFolders(w, src, out);
        const std::string staging = w.StagingFolder();
        RunToFinish(w);
        // The page that offers the disc says whether it can be made.
        EXPECT_EQ(w.frmFinishBurn->isVisibleTo(&w), c.writer);
        EXPECT_EQ(w.frmNoXPBurn->isVisibleTo(&w), !c.writer);
        if (!c.writer) {
            EXPECT_NE(w.frmNoXPBurn->text().toStdString().find("no disc writer is available"),
                      std::string::npos);
            EXPECT_NE(w.frmNoXPBurn->text().toStdString().find(staging), std::string::npos);
        }
        QuestionService::instance().queueAnswer(vb::vbNo);
        const std::vector<QString> fades = FadeTexts([&] { LeftClick(w.cmdFinish); });
        ASSERT_FALSE(Messages().empty());
        EXPECT_NE(Messages().back().toStdString().find(c.message), std::string::npos)
            << Messages().back().toStdString();
        EXPECT_NE(Messages().back().toStdString().find(c.reason), std::string::npos)
            << Messages().back().toStdString();
        // Zero is as important as one here: a fade that ended in "All Done!" after a failed burn
        // would contradict the message.
        EXPECT_EQ(std::count(fades.begin(), fades.end(), "All Done!"), c.done ? 1 : 0);
        EXPECT_EQ(fs::exists(DiscBurner::ImagePathFor(staging)), c.done);
        // The image grows under the name with ".part" and has its final name when it is complete.
        // No partial file may remain in any of the three cases.
        EXPECT_FALSE(fs::exists(DiscBurner::ImagePathFor(staging) + ".part"));
        // A failure keeps the files for another try.
        EXPECT_EQ(fs::exists(fs::path(staging) / "a.jpg"), !c.done);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frmMultiEditWiz::Instance(), nullptr);
    }
}

// Presses Cancel in the middle of a burn, from a handler on the writer's progress. What is true at
// that moment is stored in locals and checked after the click on Finish has returned, when the
// files and the window state are already gone.
TEST_F(WizardTest, ABurnShowsHowFarItIsAndCancelEndsItWithoutAHalfImage) {
    mailtest::DiscWriterStandIn discWriter;
    Photo(src / "a.jpg", 40, 30);
    frmMultiEditWiz& w = Open("CD");
    // A QPointer becomes null when its window is destroyed, so it can be asked at the end when the
    // reference w may no longer be valid.
    QPointer<frmMultiEditWiz> alive = &w;
    ToFolders(w, src, out);
    const std::string staging = w.StagingFolder();
    RunToFinish(w);
    const std::string image = DiscBurner::ImagePathFor(staging);
    int shown = 0;
    bool halfWritten = false, cancelLive = false;
    // Once the writer has told how far it is, and the window had its turn to show it, the user
    // looks and presses Cancel.
    auto* writer = w.findChild<DiscImageWriter*>();
    ASSERT_NE(writer, nullptr);
    QObject::connect(
        writer, &DiscImageWriter::Progress, &w,
        [&](int percent) {
            // Reacts to the first report of 50 percent and to no other. A hidden bar is stored as
            // -1, which also counts as seen, so Cancel is pressed once either way and the check
            // for 50 then fails.
            if (percent != 50 || shown) return;
            shown = w.picBurnProgress->isVisible() ? w.picBurnProgress->percent() : -1;
            halfWritten = fs::exists(image + ".part");
            cancelLive = w.cmdCancel->isVisible() && w.cmdCancel->isEnabled() && !w.cmdFinish->isVisible();
            LeftClick(w.cmdCancel);
        },
        Qt::QueuedConnection);
    const std::vector<QString> fades = FadeTexts([&] { LeftClick(w.cmdFinish); });
    EXPECT_EQ(shown, 50);
    EXPECT_TRUE(halfWritten);
    EXPECT_TRUE(cancelLive);
    EXPECT_FALSE(fs::exists(image));
    EXPECT_FALSE(fs::exists(image + ".part"));
    EXPECT_EQ(std::count(fades.begin(), fades.end(), "All Done!"), 0);
    // The wizard has given up its place as the current instance when the click returns, but the
    // object itself waits for the deferred delete. That is why Instance is checked before the
    // events are sent and alive after them.
    EXPECT_EQ(frmMultiEditWiz::Instance(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    // A cancelled burn removes its staged files, unlike a failed one, which keeps them for another
    // try.
    EXPECT_FALSE(fs::exists(staging));
}

// The Email run writes copies to its own folder and hands their paths to the mail program. The
// typed target must stay empty, and the copies must outlive the click on Finish.
TEST_F(WizardTest, EmailRunHandsTheWrittenCopiesToTheMailProgram) {
    mailtest::MailStandIn mail;
    Photo(src / "a.jpg", 40, 30, 1);
    Photo(src / "b.png", 30, 40, 2);
    frmMultiEditWiz& w = Open("Email");
    ToFolders(w, src, out);
    w.txtTgtFolder->setText(QString::fromStdString(out.string()));  // ignored: the run's own folder
    RunToFinish(w);
    const std::string folder = w.StagingFolder();
    const std::vector<std::string> args = mail.args();
    // Each picture takes two arguments, "--attach" and its path, so two pictures give 4. The paths
    // are at the odd places 1 and 3.
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0], "--attach");
    EXPECT_EQ(args[1], folder + "a.jpg");
    EXPECT_EQ(args[3], folder + "b.png");
    EXPECT_TRUE(fs::exists(args[1]) && fs::exists(args[3]));
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_EQ(Messages().back(), "Your mail program was opened with 2 pictures attached.");
    LeftClick(w.cmdFinish);
    EXPECT_FALSE(w.isVisible());
    // Finish hides the wizard here and does not unload it, unlike the other modes tested above.
    // The attachments must still be on disk, since a mail program may read them after it has been
    // started.
    EXPECT_EQ(frmMultiEditWiz::Instance(), &w);
    EXPECT_TRUE(fs::exists(args[1]));
}

// The texts the finish page shows, one a label.
std::vector<QString> FinishTexts(const frmMultiEditWiz& w) {
    std::vector<QString> texts;
    for (const QLabel* label : w.lblFinishCount->parentWidget()->findChildren<QLabel*>())
        if (label->isVisibleTo(&w) && !label->text().isEmpty()) texts.push_back(label->text());
    return texts;
}

// Compares whole texts. A label that merely contains the wanted sentence does not count, so
// expected texts have to be complete, line breaks included.
bool Shows(const std::vector<QString>& texts, const QString& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Joins the texts for a failure message, with a rule between them because one label can span
// several lines.
std::string Lines(const std::vector<QString>& texts) {
    return QStringList(texts.begin(), texts.end()).join("\n---\n").toStdString();
}

// Mailing can fail because the program reports an error or because there is none. Both must end in
// the same message and the same finish page, which names the folder with the copies in place of
// the success text.
TEST_F(WizardTest, AMailProgramThatCannotBeStartedIsToldOnTheFinishPage) {
    Photo(src / "a.jpg", 40, 30, 1);
    Photo(src / "b.png", 30, 40, 2);
    testsupport::TempDir empty;
    for (const bool onPath : {true, false}) {
        SCOPED_TRACE(onPath ? "a mail program that fails" : "no mail program");
        // One that reports a failure, or none on PATH at all.
        std::unique_ptr<mailtest::MailStandIn> failing;
        std::unique_ptr<testsupport::ScopedEnv> noPath;
        if (onPath)
            failing = std::make_unique<mailtest::MailStandIn>(3);
        else
            noPath = std::make_unique<testsupport::ScopedEnv>("PATH", empty.path().string());
        frmMultiEditWiz& w = Open("Email");
        ToFolders(w, src, out);
        RunToFinish(w);
        const std::string folder = w.StagingFolder();
        EXPECT_TRUE(fs::exists(folder + "a.jpg") && fs::exists(folder + "b.png"));
        EXPECT_EQ(Messages().back(),
                  "No mail program could be started. Please check that a mail program is set "
                  "up for e-mail (xdg-email).");
        const std::vector<QString> texts = FinishTexts(w);
        EXPECT_FALSE(Shows(texts, "Your mail program was opened with the pictures attached."))
            << Lines(texts);
        EXPECT_TRUE(Shows(texts, "The pictures were not mailed")) << Lines(texts);
        // The wizard's folder ends in a slash, the text on the page does not. The slash is taken
        // off here so that both sides agree.
        EXPECT_TRUE(Shows(texts,
                          "Your mail program could not be opened with the pictures. They were written "
                          "to this folder:\n" +
                              QString::fromStdString(paths::WithoutSlash(folder))))
            << Lines(texts);
        // The count is about writing, not mailing. Both pictures are on disk, so it says 2 of 2
        // although the mail failed.
        EXPECT_TRUE(Shows(texts, "2 of 2 pictures were written.")) << Lines(texts);
        wizardtest::Close();
    }
}

// Blocks the page of the slide show and checks that the finish page no longer calls the show
// ready. The pictures are still written, the reason is told in a message, and the previews are not
// offered, since there is no page to preview.
TEST_F(WizardTest, ASlideShowPageThatCannotBeWrittenIsToldWithItsReason) {
    Photo(src / "a.jpg", 40, 30, 1);
    // A disc writer, so that the disc is offered.
    const mailtest::DiscWriterStandIn writer;
    const struct {
        const char* mode;
        const char* selection;
        QString ready;
        QString burn;  // what the page adds about the disc
    } cases[] = {
        {"Web", "Copy to a folder on my computer", "Your web slide show is ready.", ""},
        {"CD", "Copy to a folder on my computer", "Your CD/DVD slide show is ready.", ""},
        {"CD", "Burn to CD/DVD", "Your CD/DVD slide show is ready.",
         "\nFinish writes a disc image of the files that were written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + ", " + c.selection);
        fs::remove_all(out);
        fs::create_directories(out);
        QuestionService::instance().clear();
        QuestionService::instance().setScripted(true);
        frmMultiEditWiz& w = Open(c.mode);
        w.cboselection->setCurrentText(c.selection);
        ToFolders(w, src, out);
        // A burn writes to its staging folder, and the other selections have none and write to
        // out. The obstacle has to be put where this run will write, so the choice is made after
        // the selection and the folders are set.
        const fs::path target =
            w.StagingFolder().empty() ? out : fs::path(paths::WithoutSlash(w.StagingFolder()));
        // A folder where the page would go.
        fs::create_directories(target / "slideshow.htm");
        RunToFinish(w);
        EXPECT_TRUE(fs::exists(target / "a.jpg"));
        EXPECT_TRUE(fs::is_directory(target / "slideshow.htm"));
        EXPECT_TRUE(
            Shows(Messages(), QString::fromStdString("Failed to write the file: '" +
                                                     (target / "slideshow.htm").string() + "': is a folder")))
            << Lines(Messages());
        const std::vector<QString> texts = FinishTexts(w);
        EXPECT_FALSE(Shows(texts, c.ready)) << Lines(texts);
        EXPECT_FALSE(w.frmFinishBurn->isVisibleTo(&w));
        EXPECT_TRUE(Shows(texts, "The slide show is incomplete")) << Lines(texts);
        EXPECT_TRUE(
            Shows(texts, QString::fromStdString("Some files of the slide show could not be written. The "
                                                "pictures were written to this folder:\n" +
                                                target.string()) +
                             c.burn))
            << Lines(texts);
        EXPECT_FALSE(w.btnPreviewSlideShow->isVisibleTo(&w));
        EXPECT_FALSE(w.btnPreview21->isVisibleTo(&w));
        wizardtest::Close();
    }
}

// a.jpeg and a.jpg both want the output name a.jpg. The second gets a number instead of
// overwriting the first, and the mail and the page must each list both files, by the names that
// were really used.
TEST_F(WizardTest, PicturesOfOneOutputNameEachReachTheMailAndThePageOnce) {
    // Listed a.jpeg first: it is written as a.jpg, and a.jpg then takes the next number.
    Photo(src / "a.jpg", 40, 30, 1);
    Photo(src / "a.jpeg", 30, 40, 2);
    {
        mailtest::MailStandIn mail;
        frmMultiEditWiz& w = Open("Email");
        ToFolders(w, src, out);
        RunToFinish(w);
        const std::string folder = w.StagingFolder();
        EXPECT_EQ(mail.args(),
                  (std::vector<std::string>{"--attach", folder + "a.jpg", "--attach", folder + "a_001.jpg"}));
        // The sizes tell which source went where: a.jpeg is upright and gives 112 x 150, a.jpg is
        // wide and gives 150 x 112. Names alone would not show a swap.
        EXPECT_EQ(SizeOf(fs::path(folder) / "a.jpg"), QSize(112, 150));
        EXPECT_EQ(SizeOf(fs::path(folder) / "a_001.jpg"), QSize(150, 112));
        EXPECT_EQ(Messages().back(), "Your mail program was opened with 2 pictures attached.");
        wizardtest::Close();
    }
    QuestionService::instance().clear();
    frmMultiEditWiz& w = Open("Web");
    ToFolders(w, src, out);
    RunToFinish(w);
    // A name taken earlier in the same run is settled by numbering. It must not lead to the
    // replace question, which is meant for files that were there before.
    EXPECT_TRUE(QuestionService::instance().history().empty());
    EXPECT_EQ(Names(out), (std::vector<std::string>{"SlideShow.js", "a.jpg", "a_001.jpg", "slideshow.htm"}));
    const std::string page = testsupport::readFile(out / "slideshow.htm");
    EXPECT_NE(page.find(" <option value ='a.jpg'></option> <option value ='a_001.jpg'></option>"),
              std::string::npos);
}

// File names are bytes on disk and text in the window. Both odd names must survive the way into
// the list and out again to the written file, and neither may be read as markup by a label.
TEST_F(WizardTest, OddFileNamesAreListedWrittenAndShownAsTheyAre) {
    // A name that is not UTF-8, and one that reads like markup.
    const std::string latin = "latin\xE9\xFF.jpg", markup = "odd <b> & \"q\" 'a'.jpg";
    Photo(src / latin, 40, 30, 1);
    Photo(src / markup, 30, 40, 2);
    frmMultiEditWiz& w = Open("Resize");
    ToFolders(w, src, out);
    LeftClick(w.cmdNext);
    ASSERT_EQ(w.CurrentStep, Page::Pictures);
    std::vector<std::string> listed;
    for (int i = 0; i < w.lvDragDrop->topLevelItemCount(); ++i)
        listed.push_back(nativenames::ToBytes(w.lvDragDrop->topLevelItem(i)->text(0)));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{latin, markup}));
    RunToFinish(w);
    EXPECT_EQ(Names(out), (std::vector<std::string>{latin, markup}));
    EXPECT_EQ(SizeOf(out / latin), QSize(150, 112));
    EXPECT_EQ(SizeOf(out / markup), QSize(112, 150));
    // The run page named each picture; no label of the wizard reads its text as markup.
    EXPECT_TRUE(w.txtFileName->text() == nativenames::ReadableFromBytes(latin) ||
                w.txtFileName->text() == nativenames::ReadableFromBytes(markup));
    for (const QLabel* label : w.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
    }
}

// Whether the preview draws nothing but its background.
bool ShowsNoPicture(ucCanvas* canvas) {
    const QImage shot = canvas->grab().toImage();
    return !shot.isNull() &&
           testsupport::FindColour(shot, shot.pixel(0, 0)).pixels == shot.width() * shot.height();
}

// One flat colour of 60 x 40, so a preview can be recognised by its colour and its size.
void SolidPng(const fs::path& path, QRgb colour) {
    const Picture p = testsupport::SolidPicture(60, 40, uint8_t(qRed(colour)), uint8_t(qGreen(colour)),
                                                uint8_t(qBlue(colour)));
    ASSERT_EQ(codec::SavePng(path.string(), PixelView{p.width, p.height, p.bits.data()}), GpStatus::Ok);
}

// A GIF of 35 bytes whose logical screen is wider than the loader takes.
std::string OverwideGif() {
    std::string g = "GIF89a";
    // Writes each side as two bytes, low byte first: 40000 gives 64 and then 156, and 1 gives 1
    // and then 0. With the 6 letters before them and the 9, 10 and 6 bytes after them this makes
    // 35. Those three pieces need explicit lengths because they contain zero bytes.
    for (const int side : {40000, 1}) g += char(side & 255), g += char(side >> 8);
    g += std::string("\x80\x00\x00\x00\x00\x00\xff\xff\xff", 9);
    g += std::string(",\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    g += std::string("\x02\x02\x44\x01\x00;", 6);
    return g;
}

// Each case lists a good picture and one that cannot be read, then clicks good, bad and good
// again. The bad row must clear the preview and say so, and the good one must come back without a
// trace of the message.
TEST_F(WizardTest, ARowWhoseFileCannotBeReadEmptiesThePreviewAndSaysSo) {
    // The preview works on a JPEG copy, whose one colour comes back a few steps off.
    constexpr int kJpegSteps = 12;
    constexpr QRgb kOther = 0xFF20C040u;
    const std::string arithmetic =
        testsupport::LibjpegFile(24, 16, 3, std::vector<uint8_t>(24 * 16 * 3, 90), 75,
                                 [](jpeg_compress_struct& j) { j.arith_code = TRUE; });
    struct Unreadable {
        const char* what;
        const char* name;
        // The file's bytes; none for a picture of kOther that goes once the list holds it.
        std::string bytes;
    };
    const Unreadable cases[] = {
        {"an arithmetic-coded JPEG without its last byte", "b.jpg",
         arithmetic.substr(0, arithmetic.size() - 1)},
        {"a JPEG start followed by garbage", "b.jpg",
         std::string("\xFF\xD8\xFF\xE0", 4) + std::string(300, 'x')},
        {"a picture wider than the loader takes", "b.gif", OverwideGif()},
        {"a picture removed after it was listed", "b.png", {}},
    };
    int folder = 0;
    for (const Unreadable& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own numbered source folder, so its list holds two rows and no file of
        // an earlier case.
        const fs::path source = src / std::to_string(++folder);
        fs::create_directories(source);
        SolidPng(source / "a.png", testsupport::kVivid);
        if (c.bytes.empty()) {
            SolidPng(source / c.name, kOther);
        } else {
            testsupport::writeFile(source / c.name, c.bytes);
            Picture refused;
            // Checks the premise first. If the loader ever learned to read this file, the test
            // would fail here and not further down with a misleading result.
            ASSERT_NE(codec::LoadPicture((source / c.name).string(), refused), GpStatus::Ok);
        }
        frmMultiEditWiz& w = Open("Resize");
        ToFolders(w, source, out);
        LeftClick(w.cmdNext);
        ASSERT_EQ(w.CurrentStep, Page::Pictures)
            << (Messages().empty() ? "" : Messages().back().toStdString());
        ASSERT_EQ(w.lvDragDrop->topLevelItemCount(), 2);
        ASSERT_EQ(w.lvDragDrop->topLevelItem(1)->text(0).toStdString(), c.name);
        // Removed after the list was filled and before its row is clicked, so the preview meets a
        // name in the list with no file behind it.
        if (c.bytes.empty()) fs::remove(source / c.name);

        wizardtest::ClickRow(w.lvDragDrop, 0);
        testsupport::ExpectShown(w.Canvas, {60, 40}, 1, kJpegSteps);
        EXPECT_EQ(w.lblPreviewInfo->text().toStdString(), "");
        // The picture of the row before, or of the file as it was listed, would pass for this
        // one's; a turn chosen for the row finds nothing to turn.
        wizardtest::ClickRow(w.lvDragDrop, 1);
        // Choosing a turn redraws the preview. With nothing loaded it must not bring back the
        // picture of the row before.
        w.optRotatLeft->click();
        EXPECT_TRUE(ShowsNoPicture(w.Canvas));
        EXPECT_EQ(w.Canvas->DIB.hDIB(), 0);
        EXPECT_EQ(w.lblPreviewInfo->text().toStdString(), "Cannot read this file");
        EXPECT_TRUE(w.lblPreviewInfo->isVisible());
        wizardtest::ClickRow(w.lvDragDrop, 0);
        testsupport::ExpectShown(w.Canvas, {60, 40}, 1, kJpegSteps);
        EXPECT_EQ(w.lblPreviewInfo->text().toStdString(), "");
        wizardtest::Close();
    }
}

// The target lies in the tree that is being walked. If it were taken as a source, its own output
// would be copied again and a folder "out" would appear inside out. The expected list has A and
// top.jpg and no such folder.
TEST_F(WizardTest, ATargetInsideTheSourceIsNeverWalkedAsASource) {
    fs::create_directories(src / "A");
    fs::create_directories(src / "out");
    Photo(src / "top.jpg", 400, 300, 1);
    Photo(src / "A" / "a.jpg", 300, 400, 2);
    frmMultiEditWiz& w = Open("Resize");
    ToFolders(w, src, src / "out");
    w.chkSubfoldersDo->setChecked(true);
    w.chkSubfolderPrompt->setChecked(false);
    RunToFinish(w);
    EXPECT_EQ(Names(src / "out"), (std::vector<std::string>{"A", "top.jpg"}));
    EXPECT_EQ(Names(src / "out" / "A"), std::vector<std::string>{"a.jpg"});
}

// Takes the ways to end up without pictures in turn: an empty folder, a tree of empty folders, a
// filter that excludes what is there, and a list emptied by hand. In each case the wizard stays on
// its page, explains itself in one message and leaves the target empty.
TEST_F(WizardTest, ARunWithoutPicturesSaysSoAndStaysOnItsPage) {
    Photo(src / "a.jpg", 40, 30);
    fs::create_directories(dir.path() / "empty");
    fs::create_directories(dir.path() / "tree" / "A" / "B");
    struct Case {
        const char* what;
        fs::path source;
        bool subfolders, prompt;
        const char* message;
    };
    const char* const emptyTree =
        "The folder you have chosen and its subfolders hold no pictures, so there is nothing to do. "
        "Please choose another folder.";
    const Case cases[] = {
        {"an empty folder", dir.path() / "empty", false, true,
         "The folder you have chosen holds no pictures, so there is nothing to do. Please choose another "
         "folder."},
        {"only empty subfolders, not prompted", dir.path() / "tree", true, false, emptyTree},
        {"only empty subfolders, prompted", dir.path() / "tree", true, true, emptyTree},
    };
    frmMultiEditWiz& w = Open("Resize");
    ToFolders(w, dir.path() / "empty", out);
    // The same wizard serves all three cases and stays on the folders page, so the next case can
    // simply type new values. The target must remain empty as well, which means that empty
    // subfolders are not mirrored there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuestionService::instance().clear();
        w.txtSrcFolder->setText(QString::fromStdString(c.source.string()));
        w.txtTgtFolder->setText(QString::fromStdString(out.string()));
        w.chkSubfoldersDo->setChecked(c.subfolders);
        w.chkSubfolderPrompt->setChecked(c.prompt);
        LeftClick(w.cmdNext);
        EXPECT_EQ(Messages(), std::vector<QString>{c.message});
        EXPECT_EQ(QuestionService::instance().history().back().owner, "frmMultiEditWiz");
        EXPECT_EQ(w.CurrentStep, Page::Folders);
        EXPECT_EQ(w.ShownPage(), Page::Folders);
        EXPECT_TRUE(fs::is_empty(out));
    }
    w.chkSubfoldersDo->setChecked(false);

    // The file filter lists PNG pictures only, and the folders page says so.
    const auto* notice = w.findChild<QLabel*>("lblFileFilter");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisibleTo(&w));
    QuestionService::instance().clear();
    // Queued before the button is clicked, since the dialog is answered while the click is still
    // running. src holds one JPEG, so ticking PNG alone leaves the wizard nothing to list.
    testsupport::QueueFor("frmFileFilter", [](QDialog& d) {
        auto& filter = static_cast<frmFileFilter&>(d);
        filter.chkFileTypeUse->click();
        testsupport::TickOnly(filter, {codec::Format::Png});
        LeftClick(filter.btnOK);
        return d.result();
    });
    w.btnFileFltrAdv->click();
    EXPECT_TRUE(notice->isVisibleTo(&w));
    EXPECT_EQ(notice->text(), "Advanced File Filter: only PNG pictures are listed.");
    w.txtSrcFolder->setText(QString::fromStdString(src.string()));
    LeftClick(w.cmdNext);
    EXPECT_EQ(Messages(),
              std::vector<QString>{"The folder you have chosen holds no pictures of the types chosen in "
                                   "the Advanced File Filter, so there is nothing to do."});
    EXPECT_EQ(w.CurrentStep, Page::Folders);
    EXPECT_EQ(w.ShownPage(), Page::Folders);
    EXPECT_TRUE(fs::is_empty(out));

    // Cancel drops the choice: the next opening starts from every type and the notice goes.
    QuestionService::instance().clear();
    testsupport::QueueFor("frmFileFilter", [](QDialog& d) {
        auto& filter = static_cast<frmFileFilter&>(d);
        filter.chkFileTypeUse->click();
        LeftClick(filter.btnCancel);
        return d.result();
    });
    w.btnFileFltrAdv->click();
    EXPECT_FALSE(notice->isVisibleTo(&w));
    EXPECT_FALSE(frmFileFilter::Get().chkFileTypeUse->isChecked());
    EXPECT_TRUE(frmFileFilter::Get().chkJPEG->isChecked());
    // The same folder was refused a moment ago under the PNG filter. That it passes now shows that
    // the filter itself is gone and not just its notice.
    LeftClick(w.cmdNext);
    ASSERT_EQ(w.CurrentStep, Page::Pictures);

    // A list emptied by hand has nothing to run either.
    QuestionService::instance().clear();
    QuestionService::instance().queueAnswer(vb::vbYes);
    LeftClick(w.btnRemoveAll);
    LeftClick(w.cmdNext);
    // Two entries: the question of Remove All, which was answered with Yes, and then the message
    // about the empty list.
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[1],
              "The picture list is empty, so there is nothing to do. Please add pictures to the list.");
    EXPECT_EQ(w.CurrentStep, Page::Pictures);
    EXPECT_TRUE(fs::is_empty(out));
    // The question and the message open over the wizard.
    for (const QuestionService::Record& asked : QuestionService::instance().history())
        EXPECT_EQ(asked.owner, "frmMultiEditWiz") << asked.text.toStdString();
}

// Cancel is pressed while the run waits for an answer to the replace question. The picture in hand
// is finished as answered, no further one is begun, and the window is destroyed later, once the
// click that started the run has returned.
TEST_F(WizardTest, CancelDuringARunStopsAfterThePictureBeingWrittenThenUnloads) {
    for (int i = 0; i < 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%02d.jpg", i);
        // p01 cannot be read and p03 is already in the target. The run writes p00, fails on p01,
        // writes p02 and asks at p03, so p03 is the third picture written.
        if (i == 1)
            testsupport::writeFile(src / name, "not a picture");
        else
            Photo(src / name, 64, 48, i);
    }
    Photo(out / "p03.jpg", 8, 8);
    frmMultiEditWiz& w = Open("Resize");
    QPointer<frmMultiEditWiz> alive = &w;
    ToFolders(w, src, out);
    // The question for the third picture written is answered after Cancel was pressed.
    QuestionService::instance().queueDialog([&](QDialog& d) {
        LeftClick(w.cmdCancel);
        LeftClick(d.findChild<CandyButton*>("Yes"));
        return 0;
    });
    // Four presses at most, from the folders page through to the run. The loop looks at Instance
    // before each press, because the cancelled run unloads the wizard and it never arrives at the
    // finish page.
    for (int page = 1; page < 5 && frmMultiEditWiz::Instance(); ++page) LeftClick(w.cmdNext);
    EXPECT_EQ(frmMultiEditWiz::Instance(), nullptr);
    ASSERT_TRUE(alive) << "the window lives until the Next under it has unwound";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"p00.jpg", "p02.jpg", "p03.jpg"}));
    // The old file was 8 x 8. Its new size shows that the Yes given after Cancel was still carried
    // out: overwriting is the choice that SetUp left ticked.
    EXPECT_EQ(SizeOf(out / "p03.jpg"), QSize(150, 112));
}

// Cancel comes while a picture is being written, not at a question. The button must go grey and
// the stopping notice appear within the click itself, and no picture may start after it.
TEST_F(WizardTest, CancelAnswersAtOnceAndStartsNoFurtherPicture) {
    for (int i = 0; i < 16; ++i) Photo(src / testsupport::Joined("p", 100 + i, ".jpg"), 64, 48, i);
    frmMultiEditWiz& w = Open("Resize");
    QPointer<frmMultiEditWiz> alive = &w;
    ToFolders(w, src, out);
    for (int page = 1; page < 4; ++page) LeftClick(w.cmdNext);
    ASSERT_EQ(w.CurrentStep, Page::Run);
    // The third picture is being written and the pictures after it are starting when the user
    // presses Cancel.
    bool greyAtOnce = false, stoppingAtOnce = false;
    // The pictures are counted from 0, so 2 is the third, p102. The callback runs while that
    // picture is held, and what it sees directly after the click is stored, since the window has
    // changed again by the time Next returns.
    EngineWatch watch(
        2,
        [&] {
            LeftClick(w.cmdCancel);
            greyAtOnce = !w.cmdCancel->isEnabled();
            stoppingAtOnce =
                w.isVisible() && w.lblStopping->isVisibleTo(&w) && w.frmRszingPics->isVisibleTo(&w);
        },
        3);
    LeftClick(w.cmdNext);
    EXPECT_TRUE(watch.RanWhileHeld()) << "the window did not take Cancel while a picture was written";
    EXPECT_TRUE(greyAtOnce);
    EXPECT_TRUE(stoppingAtOnce);
    EXPECT_EQ(watch.StartedAfter(), std::vector<size_t>{});
    // The picture being written is kept; none after it is written.
    EXPECT_EQ(Names(out), (std::vector<std::string>{"p100.jpg", "p101.jpg", "p102.jpg"}));
    // Stopped, the wizard goes out of sight.
    EXPECT_EQ(frmMultiEditWiz::Instance(), nullptr);
    ASSERT_TRUE(alive);
    // w can still be used because alive was asserted just before and the deferred delete has not
    // been delivered. Moved below the next line, this would touch a destroyed window.
    EXPECT_FALSE(w.isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

// Looks at the window twice while it is busy, once when the list is gathered and once during the
// run. Inputs must be disabled then, but not by disabling the page around them, as that would grey
// its texts too.
TEST_F(WizardTest, ARunKeepsItsCountNameAndPictureLiveAndOnlyItsInputsGrey) {
    for (int i = 0; i < 4; ++i) Photo(src / testsupport::Joined("p", i, ".jpg"), 64, 48, i);
    frmMultiEditWiz& w = Open("Resize");
    ToFolders(w, src, out);
    // While the pictures are gathered, the folder page's boxes and buttons are grey, its texts
    // are not.
    std::vector<std::string> greyWhileGathering, liveWhileGathering;
    QObject::connect(FrmMultiAdd::Load(w).lblFileName, &VbLabel::Change, &w, [&] {
        // The label changes for one file after another. The first change fills the lists and later
        // ones are ignored, so each widget is named once.
        if (!greyWhileGathering.empty() || !liveWhileGathering.empty()) return;
        for (QWidget* input :
             std::initializer_list<QWidget*>{w.txtSrcFolder, w.txtTgtFolder, w.chkAutoLoad, w.Command1,
                                             w.btnFileFltrAdv, w.cmdNext, w.cmdBack})
            if (!input->isEnabled()) greyWhileGathering.push_back(input->objectName().toStdString());
        for (QWidget* text : std::initializer_list<QWidget*>{w.frmFolderSource, w.frmFolderTgt, w.txtpath})
            if (text->isEnabled()) liveWhileGathering.push_back(text->objectName().toStdString());
    });
    LeftClick(w.cmdNext);
    ASSERT_EQ(w.CurrentStep, Page::Pictures);
    EXPECT_EQ(greyWhileGathering,
              (std::vector<std::string>{"txtSrcFolder", "txtTgtFolder", "chkAutoLoad", "Command1",
                                        "btnFileFltrAdv", "cmdNext", "cmdBack"}));
    EXPECT_EQ(liveWhileGathering, (std::vector<std::string>{"frmFolderSource", "frmFolderTgt", "txtpath"}));
    LeftClick(w.cmdNext);
    LeftClick(w.cmdNext);
    ASSERT_EQ(w.CurrentStep, Page::Run);
    // The run page while its second picture is written.
    std::vector<std::string> live, grey;
    QString count, name;
    // 1 is the second picture when counting from 0, so the page should say "2 of 4" and name
    // p1.jpg. The texts are copied inside the callback because the run goes on to overwrite them.
    EngineWatch watch(1, [&] {
        for (QWidget* shown :
             std::initializer_list<QWidget*>{w.frmRszingPics, w.LblCurrentCount, w.lblTotal, w.txtFileName,
                                             w.picProgress, w.PicProgress2, w.Canvas2, w.cmdCancel})
            if (shown->isEnabled()) live.push_back(shown->objectName().toStdString());
        for (QWidget* input : std::initializer_list<QWidget*>{w.cmdNext, w.cmdBack, w.cmdFinish})
            if (!input->isEnabled()) grey.push_back(input->objectName().toStdString());
        count = w.LblCurrentCount->text() + " of " + w.lblTotal->text();
        name = w.txtFileName->text();
    });
    LeftClick(w.cmdNext);
    ASSERT_TRUE(watch.RanWhileHeld());
    EXPECT_EQ(live, (std::vector<std::string>{"frmRszingPics", "LblCurrentCount", "lblTotal", "txtFileName",
                                              "picProgress", "PicProgress2", "Canvas2", "cmdCancel"}));
    EXPECT_EQ(grey, (std::vector<std::string>{"cmdNext", "cmdBack", "cmdFinish"}));
    EXPECT_EQ(count, "2 of 4");
    EXPECT_EQ(name, "p1.jpg");
    // Afterwards everything the run made grey is live again.
    ASSERT_EQ(w.CurrentStep, Page::Finish);
    for (QWidget* input : std::initializer_list<QWidget*>{w.cmdFinish, w.cmdNext, w.cmdBack, w.txtSrcFolder,
                                                          w.Command1, w.optOpenCorvel})
        EXPECT_TRUE(input->isEnabled()) << input->objectName().toStdString();
}

// A long list of failures must not make a message taller than the screen. The text names the first
// five and counts the rest, while the details carry the whole list.
TEST_F(WizardTest, TwoHundredFailuresAreNamedBrieflyWithTheWholeListInTheDetails) {
    Photo(src / "good.jpg", 40, 30);
    for (int i = 0; i < 200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "broken%03d.jpg", i);
        testsupport::writeFile(src / name, "not a picture");
    }
    frmMultiEditWiz& w = Open("Resize");
    ToFolders(w, src, out);
    RunToFinish(w);
    EXPECT_EQ(w.lblFinishCount->text(), "1 of 201 pictures were written. 200 could not be written.");
    // A copy of the last record, so the text and the details can be taken apart without depending
    // on the history staying as it is.
    const QuestionService::Record notice = QuestionService::instance().history().back();
    const QStringList lines = notice.text.split('\n', Qt::SkipEmptyParts);
    // One heading, five names and the closing line make 7. The closing line says 195 because 200
    // failures less the 5 named remain.
    ASSERT_EQ(lines.size(), 7) << notice.text.toStdString();
    EXPECT_EQ(lines.front(), "These pictures were not saved:");
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(lines[i + 1].startsWith(QString("broken00%1.jpg: ").arg(i)));
    EXPECT_EQ(lines.back(), "And 195 more: \"Show Details...\" lists them all.");
    const QStringList all = notice.details.split('\n', Qt::SkipEmptyParts);
    // One heading and 200 failures. Entry i + 1 belongs to picture i, and the number is padded to
    // three digits, so i = 7 expects "broken007.jpg: ". This checks the order as well as the
    // completeness.
    ASSERT_EQ(all.size(), 201);
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(all[i + 1].startsWith(QString("broken%1.jpg: ").arg(i, 3, 10, QChar('0'))));
    EXPECT_EQ(notice.owner, "frmMultiEditWiz");
}

}  // namespace
