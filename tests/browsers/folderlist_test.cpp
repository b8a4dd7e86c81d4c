// The batch wizard's use of the folder browser: Browse, then FillList, then the rows.
#include <QAction>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "BrowserFixture.h"
#include "controls/CandyButton.h"
#include "controls/FileListBox.h"
#include "support/Clicks.h"
#include "support/FileFilterTypes.h"
#include "support/Joined.h"

namespace {

using FolderList = BrowserTest;

// Ticks the file filter dialog's boxes as the wizard's user would.
void ChooseTypes(std::initializer_list<codec::Format> ticked) {
    frmFileFilter& filter = frmFileFilter::Get();
    filter.chkFileTypeUse->click();
    testsupport::TickOnly(filter, ticked);
    testsupport::LeftClick(filter.btnOK);
}

TEST_F(FolderList, BrowseThenFillListListsThePicturesByPattern) {
    const std::string dir = PictureFolder();
    struct Case {
        const char* name;
        bool use;
        std::initializer_list<codec::Format> ticked;
        QStringList rows;
    };
    const QStringList all{"a.JPG", "b.jpeg", "c.tif", "d.tiff", "e.png"};
    const Case cases[] = {
        {"filter never opened", false, {}, all},
        {"JPEG and TIFF",
         true,
         {codec::Format::Jpeg, codec::Format::Tiff},
         {"a.JPG", "b.jpeg", "c.tif", "d.tiff"}},
        {"no type ticked", true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmFileFilter::Unload();
        if (c.use) ChooseTypes(c.ticked);
        gImageFolder = "/elsewhere/";
        AnswerFolder(dir);
        EXPECT_TRUE(browser().Browse(""));
        EXPECT_EQ(gImageFolder, dir + "/");
        EXPECT_FALSE(browser().IsLoaded());  // Browse ends with the window unloaded

        EXPECT_TRUE(browser().FillList());
        EXPECT_EQ(gImageFolder, dir + "/");
        EXPECT_EQ(RowTexts(), c.rows);
        EXPECT_TRUE(browser().IsLoaded());
    }
    const QString expected = "*.jpg;*.jpeg;*.tif;*.tiff";
    EXPECT_EQ(browser().Window().filFiles->Pattern(), "");  // the last case: no type ticked
    frmFileFilter::Unload();
    ChooseTypes({codec::Format::Jpeg, codec::Format::Tiff});
    EXPECT_EQ(frmFileFilter::Get().FilePattern(), expected);
}

TEST_F(FolderList, CancelAndLoadingLeaveTheFolderAlone) {
    const std::string logged = PictureFolder("logged");
    SetIni("Recent Files", "File 1", logged + "/");
    gImageFolder = "/chosen/by/wizard/";

    // A fresh load lists the logged folder but hands nothing out.
    EXPECT_EQ(RowTexts().size(), 5);
    EXPECT_EQ(gImageFolder, "/chosen/by/wizard/");

    CancelFolder();
    EXPECT_FALSE(browser().Browse(""));
    EXPECT_EQ(gImageFolder, "/chosen/by/wizard/");
    EXPECT_EQ(Ini("Recent Files", "File 1"), logged + "/");
    ASSERT_EQ(QuestionService::instance().history().size(), 1u);
    EXPECT_EQ(QuestionService::instance().history()[0].kind, "BrowseFolder");
}

TEST_F(FolderList, FillListOfAMissingOrEmptyFolderChangesNothingAndSaysSo) {
    const std::string dir = PictureFolder();
    gImageFolder = dir;  // without the trailing '/': the listing adds it
    ASSERT_TRUE(browser().FillList());
    EXPECT_EQ(gImageFolder, dir + "/");
    EXPECT_EQ(Ini("Recent Files", "File 1"), dir + "/");
    const QStringList before = RowTexts();

    for (const std::string& missing : {place.folder() + "gone/", std::string()}) {
        gImageFolder = missing;
        EXPECT_FALSE(browser().FillList()) << missing;
        EXPECT_EQ(gImageFolder, missing);
        EXPECT_EQ(RowTexts(), before);
        EXPECT_EQ(browser().Window().filFiles->Path().toStdString(), dir);
        EXPECT_EQ(Ini("Recent Files", "File 1"), dir + "/");
        EXPECT_EQ(Ini("Recent Files", "File 2"), "<missing>");
    }

    gImageFolder = dir;  // the list is already there: no path change, still the '/'
    ASSERT_TRUE(browser().FillList());
    EXPECT_EQ(gImageFolder, dir + "/");

    gImageFolder = EmptyFolder();
    ASSERT_TRUE(browser().FillList());
    EXPECT_EQ(browser().Rows().Count(), 0);
    EXPECT_TRUE(browser().fields.mTabs[1].Path.isEmpty());  // the preview was handed no file
}

TEST_F(FolderList, RecentFoldersFollowTheLoggingSwitch) {
    std::vector<std::string> dirs;
    for (int i = 0; i < 10; ++i) dirs.push_back(EmptyFolder("f" + std::to_string(i)) + "/");

    // Logging on (the default): each listed folder goes first; at most nine are kept.
    for (const std::string& d : dirs) {
        gImageFolder = d;
        ASSERT_TRUE(browser().FillList());
    }
    EXPECT_EQ(Ini("Recent Files", "File 1"), dirs[9]);
    EXPECT_EQ(Ini("Recent Files", "File 9"), dirs[1]);
    EXPECT_EQ(Ini("Recent Files", "File 10"), "<missing>");

    // Browsing never logs.
    const std::string browsed = EmptyFolder("browsed");
    AnswerFolder(browsed);
    ASSERT_TRUE(browser().Browse(""));
    EXPECT_EQ(Ini("Recent Files", "File 1"), dirs[9]);

    // Logging off: a logged folder, in other letter case, still moves to the top; a new one
    // is not added and no entry is checked.
    browser().Window().mnuRecent_Logging->trigger();
    EXPECT_EQ(Ini("Main", "Logging"), "Off");
    const std::string third = dirs[7];
    std::string upper = third;
    upper.replace(upper.rfind("f7"), 2, "F7");
    std::filesystem::create_directories(upper);  // the folder must exist to be listed
    gImageFolder = upper;
    ASSERT_TRUE(browser().FillList());
    EXPECT_EQ(Ini("Recent Files", "File 1"), upper);
    EXPECT_EQ(Ini("Recent Files", "File 2"), dirs[9]);
    EXPECT_EQ(Ini("Recent Files", "File 3"), dirs[8]);
    EXPECT_TRUE(browser().Window().mnuRecent_Folders->Item(0)->isChecked());

    gImageFolder = browsed + "/";
    ASSERT_TRUE(browser().FillList());
    EXPECT_EQ(Ini("Recent Files", "File 1"), upper);
    for (int i = 0; i <= browser().Window().mnuRecent_Folders->UBound(); ++i)
        EXPECT_FALSE(browser().Window().mnuRecent_Folders->Item(i)->isChecked());
}

TEST_F(FolderList, WizardEmptiesAndRefillsTheRowsByTextAndTag) {
    gImageFolder = PictureFolder() + "/";
    ASSERT_TRUE(browser().FillList());
    BrowserRows& rows = browser().Rows();
    rows.Clear();
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_EQ(rows.Add("b.jpeg", "2"), 0);
    EXPECT_EQ(rows.Add("a.JPG"), 1);
    rows.SetTag(1, "1");
    EXPECT_EQ(RowTexts(), QStringList({"b.jpeg", "a.JPG"}));
    EXPECT_EQ(rows.Tag(0), "2");
    EXPECT_EQ(rows.Tag(1), "1");
    EXPECT_EQ(rows.Text(5), "");
}

TEST_F(FolderList, ASecondListingCannotStartWhileOneRuns) {
    const std::filesystem::path big = place.path() / "big";
    std::filesystem::create_directories(big);
    for (int i = 0; i < 120; ++i) testsupport::writeFile(big / testsupport::Joined("p", i, ".png"), "x");
    // The listing lets events run; a FillList or Browse posted meanwhile must do nothing.
    browser().Window();
    std::vector<bool> nested;
    QTimer::singleShot(0, [&] {
        nested.push_back(browser().FillList());
        nested.push_back(browser().Browse(""));
    });
    gImageFolder = big.string() + "/";
    ASSERT_TRUE(browser().FillList());
    EXPECT_EQ(nested, std::vector<bool>({false, false}));
    EXPECT_EQ(browser().Rows().Count(), 120);
    EXPECT_TRUE(QuestionService::instance().history().empty());  // no folder dialog was shown
}

TEST(FileFilter, LoadedStateEnablingOkAndCancel) {
    frmFileFilter& f = frmFileFilter::Get();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(frmFileFilter::Value(f.chkFileTypeUse), 0);
    for (const pictureformats::PictureFormat* format : pictureformats::FilterBoxList()) {
        EXPECT_EQ(frmFileFilter::Value(f.TypeBox(format->kind)), 1) << format->name;
        EXPECT_FALSE(f.TypeBox(format->kind)->isEnabled()) << format->name;
    }
    // The designed pattern, and every other type the dialog offers.
    EXPECT_EQ(f.FilePattern().toStdString(),
              pictureformats::WithEveryExtension("*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;*.png",
                                                 pictureformats::FilterBoxList()));

    f.chkFileTypeUse->click();
    EXPECT_TRUE(f.chkPNG->isEnabled());
    testsupport::TickOnly(f,
                          {codec::Format::Bmp, codec::Format::Gif, codec::Format::Jpeg, codec::Format::Tiff});
    f.chkBMP->setCheckState(Qt::PartiallyChecked);  // greyed counts as not ticked
    EXPECT_EQ(f.FilePattern(), "*.gif;*.jpg;*.jpeg;*.tif;*.tiff");
    f.chkFileTypeUse->click();
    EXPECT_FALSE(f.chkPNG->isEnabled());
    EXPECT_EQ(frmFileFilter::Value(f.chkPNG), 0);  // the values stay
    f.chkFileTypeUse->click();

    f.show();
    testsupport::LeftClick(f.btnOK);  // hides, keeps the values
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(&frmFileFilter::Get(), &f);
    EXPECT_EQ(frmFileFilter::Value(frmFileFilter::Get().chkPNG), 0);

    // Cancel unloads the dialog with every choice, also what OK kept: the next reader finds the
    // defaults again, as after the end of the process.
    f.show();
    f.chkGIF->click();
    testsupport::LeftClick(f.btnCancel);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(frmFileFilter::Loaded(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmFileFilter::Value(frmFileFilter::Get().chkPNG), 1);
    EXPECT_EQ(frmFileFilter::Get().FilePattern(), frmFileFilter::kDefaultPattern);
    frmFileFilter::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
