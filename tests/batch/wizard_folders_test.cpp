// The folders page of the wizard: the Browse buttons, the subfolder listing and an unattended
// subfolder run over it, the numbering check and the new-name question with a second run that
// continues the numbers, and the numbering tip.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <filesystem>

#include "WizardDriver.h"
#include "batch/FrmNumberingNote.h"
#include "batch/frmMultiEditWiz.h"
#include "batch/frmWarningNewName.h"
#include "controls/CandyButton.h"
#include "output/frmWarning.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/Settings.h"
#include "platform/qt/QuestionService.h"
#include "shell/basThumbs.h"
#include "support/QuestionHistory.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::Messages;
using wizardtest::LeftClick;
using wizardtest::Page;

namespace {

// A w x h PNG, blue with a red top-left quarter, so any turn shows where that corner went.
void CornerPicture(const fs::path& path, int w = 60, int h = 40) {
    // The arguments run red, green, blue, so the whole picture starts out pure blue.
    Picture p = testsupport::SolidPicture(w, h, 0, 0, 255);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            // Rows are stored bottom up with 4 bytes a pixel, blue first and red third. In a 60 x
            // 40 picture the top row, y = 0, is stored row 39 and begins at byte 39 * 60 * 4 =
            // 9360.
            uint8_t* px = &p.bits[(size_t(h - 1 - y) * w + x) * 4];
            px[0] = 0;
            px[2] = 255;
        }
    // A failed ASSERT leaves only this helper; the calling test is marked failed but runs on.
    ASSERT_EQ(codec::SavePng(path.string(), PixelView{p.width, p.height, p.bits.data()}), GpStatus::Ok);
}

// True when the pixel (x, y), counted from the top left, is mostly red.
bool RedAt(const Picture& p, int x, int y) {
    // Flips y in the same way as CornerPicture, because loaded pictures are bottom up too.
    const uint8_t* px = &p.bits[(size_t(p.height - 1 - y) * p.width + x) * 4];
    // The limits leave room for edge smoothing or colour rounding; an untouched blue pixel has 0
    // in px[2] and fails at once.
    return px[2] > 200 && px[0] < 60;
}

// Gives the plain file names directly inside the folder; subfolders are passed over and not
// entered.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before tests compare them
    // with fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test its own source, target and data folders and private settings. The globals that
// the wizard reads and writes are saved in SetUp and put back in TearDown, so no test depends on
// the one before.
class WizardFolders : public ::testing::Test {
protected:
    void SetUp() override {
        auto& qs = QuestionService::instance();
        qs.clear();
        // Questions are now answered from the queue the test fills, so no dialog waits for a user.
        qs.setScripted(true);
        basThumbs::ResetOverwritePrompts();
        oldData = gDataFolder;
        oldImageFolder = gImageFolder;
        gDataFolder = data.folder();
        fs::create_directories(src);
        fs::create_directories(out);
    }
    void TearDown() override {
        // The wizard closes before the globals are restored, so anything it does on closing still
        // sees this test's folders.
        wizardtest::Close();
        // The numbering note has no parent window and therefore does not go with the wizard; one
        // left open by a failed test is deleted here.
        if (FrmNumberingNote* note = FrmNumberingNote::Instance()) delete note;
        QuestionService::instance().clear();
        basThumbs::ResetOverwritePrompts();
        gDataFolder = oldData;
        gImageFolder = oldImageFolder;
        // The new-name question leaves its answer in these globals, and a leftover value would
        // reach the next test.
        gNewNameCancelled = false;
        gNewNameOverwrite = false;
    }

    // The wizard on its folders page with the folders typed.
    frmMultiEditWiz& ToFolders(const fs::path& source, const fs::path& target) {
        return wizardtest::ToFolders(source, target);
    }
    wizardtest::PrivateSettings privateSettings;
    // Members are initialised in declaration order, so dir must stay above src and out, which are
    // built from its path.
    testsupport::TempDir dir;
    testsupport::TempDir data;
    fs::path src = dir.path() / "src";
    fs::path out = dir.path() / "out";
    std::string oldData, oldImageFolder;
};

// Root with A (A1 holding X, A2), B (B1) and B read-only, a hidden .cache and a link back to Root.
void MakeTree(const fs::path& root) {
    // Each call creates the missing parents as well, so "B/B1" also makes B.
    for (const char* d : {"A/A1/X", "A/A2", "B/B1", ".cache/inner"}) fs::create_directories(root / d);
    // The link points back at its own parent, so a listing that followed links would never come to
    // an end.
    fs::create_directory_symlink(root, root / "link");
    // Only the write bits are cleared: B can still be listed and read, but nothing can be created
    // or deleted in it. Callers must give the owner's bit back before adding files there or
    // letting the temporary folder be removed.
    fs::permissions(root / "B", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

TEST_F(WizardFolders, SubfoldersAreListedFolderByFolderWithoutDotFoldersOrLinks) {
    MakeTree(src);
    const std::string root = src.string() + "/";
    // All children of a folder come together, then each child is entered in turn. This is not
    // level by level: A/A1/X/ stands before B/B1/ although it lies deeper.
    const std::vector<std::string> expected{root + "A/",    root + "B/",      root + "A/A1/",
                                            root + "A/A2/", root + "A/A1/X/", root + "B/B1/"};
    EXPECT_EQ(batch::ListSubFolders(root), expected);
    // A folder without subfolders and one that does not exist both give an empty list, not an
    // error.
    EXPECT_TRUE(batch::ListSubFolders(root + "A/A2/").empty());
    EXPECT_TRUE(batch::ListSubFolders(root + "missing/").empty());
    fs::permissions(src / "B", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(WizardFolders, UnattendedSubfolderRunTurnsEveryPictureAndMirrorsTheTree) {
    MakeTree(src);
    // Same order as the listing gives, since gSubFolders is compared with it element by element
    // below.
    const std::vector<std::string> subs{"A", "B", "A/A1", "A/A2", "A/A1/X", "B/B1"};
    // B must be writable for a moment to receive its p.png.
    fs::permissions(src / "B", fs::perms::owner_write, fs::perm_options::add);
    CornerPicture(src / "top.png");
    for (const std::string& s : subs) CornerPicture(src / s / "p.png");
    CornerPicture(src / ".cache" / "hidden.png");
    // The run meets B read-only. If its mirror took over those permissions too early, out/B/p.png
    // and out/B/B1 could not be created.
    fs::permissions(src / "B", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    frmMultiEditWiz& w = ToFolders(src, out);
    w.chkSubfoldersDo->setChecked(true);
    w.chkSubfolderPrompt->setChecked(false);
    // Only the rotation is chosen: no effect row is picked, and every picture still turns.
    w.optNPRight->setChecked(true);
    // Clearing the selection does not reset Qt's current item, so both are cleared.
    w.lsvNPEffect->clearSelection();
    w.lsvNPEffect->setCurrentItem(nullptr);
    wizardtest::RunToFinish(w);
    // Restored before the checks, because a failing ASSERT below would return and leave B
    // undeletable.
    fs::permissions(src / "B", fs::perms::owner_write, fs::perm_options::add);
    // The text after << is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(Messages().empty()) << Messages().front().toStdString();

    // The subfolder passes ran in the listing's order, each into its mirror below the target.
    std::vector<std::string> expectedSubs;
    for (const std::string& s : subs) expectedSubs.push_back(src.string() + "/" + s + "/");
    EXPECT_EQ(w.gSubFolders, expectedSubs);
    std::vector<fs::path> outputs{out / "top.png"};
    for (const std::string& s : subs) outputs.push_back(out / s / "p.png");
    for (const fs::path& o : outputs) {
        Picture p;
        ASSERT_EQ(codec::LoadPicture(o.string(), p), GpStatus::Ok) << o;
        // Turned clockwise: taller than wide, and the red top-left corner is now top right.
        EXPECT_GT(p.height, p.width) << o;
        // Without resizing, 60 x 40 becomes 40 x 60 and the 30 x 20 red corner covers x 20 to 39,
        // y 0 to 29. A left turn would put it bottom left, a half turn bottom right.
        EXPECT_TRUE(RedAt(p, p.width - 2, 1)) << o;
        EXPECT_FALSE(RedAt(p, 1, 1)) << o;
        EXPECT_FALSE(RedAt(p, p.width - 2, p.height - 2)) << o;
    }
    EXPECT_FALSE(fs::exists(out / ".cache"));
    EXPECT_FALSE(fs::exists(out / "link"));
    // The folders are remembered with a closing slash, though src and out carry none.
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "MultiEdit", "Source", ""), src.string() + "/");
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "MultiEdit", "Target", ""), out.string() + "/");
}

TEST_F(WizardFolders, BrowseFillsTheBoxWithTheChosenFolderAndCancelLeavesIt) {
    frmMultiEditWiz& w = ToFolders("typed/source", "typed/target");
    auto choose = [](const fs::path& folder) {
        // The folder is captured by value because the handler runs later, when the dialog opens.
        // The reference cast throws if some other kind of dialog appears.
        QuestionService::instance().queueDialog([folder](QDialog& d) {
            auto& fd = dynamic_cast<QFileDialog&>(d);
            fd.setDirectory(QString::fromStdString(folder.string()));
            d.accept();
            return d.result();
        });
    };
    choose(src);
    LeftClick(w.Command1);
    EXPECT_EQ(w.txtSrcFolder->text().toStdString(), src.string() + "/");

    // Cancel on the target's dialog keeps what the box held, not the source just chosen.
    LeftClick(w.Command2);
    // Nothing was queued for this click, and an unanswered dialog counts as cancelled.
    EXPECT_EQ(w.txtTgtFolder->text(), "typed/target");
    choose(out);
    LeftClick(w.Command2);
    EXPECT_EQ(w.txtTgtFolder->text().toStdString(), out.string() + "/");
    LeftClick(w.Command1);
    EXPECT_EQ(w.txtSrcFolder->text().toStdString(), src.string() + "/");
    // Four Browse clicks, four entries: the two unanswered dialogs are recorded as well.
    EXPECT_EQ(QuestionService::instance().history().size(), 4u);
}

TEST_F(WizardFolders, HighestNumberAfterTheNewNameInBothSpellings) {
    frmMultiEditWiz& w = wizardtest::Open("Resize");
    w.txtRenameFiles->setText("MyPics");
    struct Case {
        std::vector<std::string> files;
        int highest;
    };
    // The third case gives 0 because the name is matched with its case, only digits may follow it,
    // and dot files are skipped. In the fourth, 99999999999 does not fit an int and is ignored
    // rather than clamped, which leaves 2.
    const Case cases[] = {
        {{"MyPics001.jpg", "MyPics012.png"}, 12},
        {{"MyPics_001.jpg", "MyPics_046.png", "MyPics_003.gif"}, 46},
        {{"mypics7.jpg", "MyPics003 (2).jpg", "MyPics_.jpg", "Other_9.jpg", ".MyPics_50.jpg"}, 0},
        {{"MyPics_99999999999.jpg", "MyPics_2.jpg"}, 2},
        {{}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every case gets a fresh folder, so files of an earlier one cannot raise the result.
        const fs::path folder = dir.path() / ("case" + std::to_string(n++));
        fs::create_directories(folder);
        for (const std::string& f : c.files) testsupport::writeFile(folder / f, "x");
        EXPECT_EQ(w.CheckNumbersInFolder(QString::fromStdString(folder.string() + "/")), c.highest) << folder;
    }
    // A folder whose own path holds the name: files named by a bare number count.
    const fs::path named = dir.path() / "MyPics album";
    fs::create_directories(named);
    for (const char* f : {"5.jpg", "17.png", "notes.txt"}) testsupport::writeFile(named / f, "x");
    EXPECT_EQ(w.CheckNumbersInFolder(QString::fromStdString(named.string() + "/")), 17);
    EXPECT_EQ(w.CheckNumbersInFolder(QString::fromStdString((dir.path() / "missing/").string())), 0);
}

// Answers the next new-name question: records its title and the default option, then acts.
void AnswerNewName(const std::function<void(frmWarningNewName&)>& act, QString* title = nullptr,
                   bool* continueChosen = nullptr) {
    // The handler runs only when the question opens, so act and the pointers are copied; what the
    // pointers refer to must still exist then.
    QuestionService::instance().queueDialog([=](QDialog& d) {
        auto& q = dynamic_cast<frmWarningNewName&>(d);
        if (title) *title = q.windowTitle();
        // Read before act runs, since act may change the options or close the dialog.
        if (continueChosen) *continueChosen = q.Option2->isChecked();
        act(q);
        return d.result();
    });
}

TEST_F(WizardFolders, ASecondRunIntoTheFolderContinuesTheNumbers) {
    for (const char* name : {"a.png", "b.png", "c.png"}) CornerPicture(src / name, 1000, 700);
    auto run = [&](const QString& name) {
        frmMultiEditWiz& w = ToFolders(src, out);
        w.chkRename->setChecked(true);
        w.txtRenameFiles->setText(name);
        LeftClick(w.cmdNext);
        // A refused name keeps the wizard on the folders page; the run then ends here with nothing
        // written.
        if (w.CurrentStep == Page::Pictures) {
            LeftClick(w.cmdNext);
            EXPECT_EQ(w.CurrentStep, Page::SizeAndType);
            w.cboImageType->setCurrentText("PNG (*.png)");
            w.Check1->setChecked(true);
            w.txtWidth->setText("640");
            w.txtHeight->setText("480");
            wizardtest::RunToFinish(w);
        }
        wizardtest::Close();
    };

    run("my.pics");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "The New Name contains characters that cannot be used to create files or folders.");
    // The dot in "my.pics" is enough to refuse the name, and the refusal comes before any output.
    EXPECT_TRUE(Names(out).empty());

    run("Trip");
    const std::vector<std::string> first{"Trip_001.png", "Trip_002.png", "Trip_003.png"};
    ASSERT_EQ(Names(out), first);
    for (const std::string& f : first) {
        int width = 0, height = 0;
        ASSERT_EQ(codec::ReadPictureSize((out / f).string(), width, height), GpStatus::Ok);
        EXPECT_LE(width, 640);
        EXPECT_LE(height, 480);
        // The picture must touch one limit, not merely stay below both: 1000 x 700 scales by 0.64,
        // the smaller of 640/1000 and 480/700, to 640 x 448.
        EXPECT_TRUE(width == 640 || height == 480) << width << " x " << height;
    }

    // Into the same folder again: the question comes, and continuing numbers on after 3.
    QuestionService::instance().clear();
    QString title;
    bool continueIsDefault = false;
    AnswerNewName([](frmWarningNewName& q) { LeftClick(q.btnContinue); }, &title, &continueIsDefault);
    run("Trip");
    EXPECT_EQ(title, "Warning!");
    EXPECT_TRUE(continueIsDefault);
    // The first three files remain, and the new ones begin one above the highest number found.
    EXPECT_EQ(Names(out), (std::vector<std::string>{"Trip_001.png", "Trip_002.png", "Trip_003.png",
                                                    "Trip_004.png", "Trip_005.png", "Trip_006.png"}));
}

TEST_F(WizardFolders, NewNameQuestionAnswersOnTheFoldersPage) {
    // Only the file's name matters to the numbering check, so its content need not be a picture.
    testsupport::writeFile(out / "Trip_007.png", "x");
    CornerPicture(src / "a.png");
    frmMultiEditWiz& w = ToFolders(src, out);
    w.chkRename->setChecked(true);
    w.txtRenameFiles->setText("Trip");
    struct Case {
        const char* what;
        std::function<void(frmWarningNewName&)> act;
        Page page;
        // Expected gRenameStartNumber: the highest number already used, 7 for Trip_007.png, not
        // the next free one.
        int start;
        bool overwrite;
    };
    // The order matters, as all cases share one wizard and its globals. "frame" expects the
    // overwrite flag still set by the case before it, and "no answer" expects the start number
    // back at 0 after the 7 of "continue".
    const Case cases[] = {
        {"Cancel", [](frmWarningNewName& q) { LeftClick(q.btnCancel); }, Page::Folders, 0, false},
        {"overwrite",
         [](frmWarningNewName& q) {
             q.optOverWrite->setChecked(true);
             LeftClick(q.btnContinue);
         },
         Page::Pictures, 0, true},
        // The frame's close box is Cancel, though the Continue before it cleared that flag.
        {"frame",
         [](frmWarningNewName& q) {
             // QDialog's own close handling rejects only a visible dialog, so it is shown first.
             q.show();
             q.close();
         },
         Page::Folders, 0, true},
        {"continue", [](frmWarningNewName& q) { LeftClick(q.btnContinue); }, Page::Pictures, 7, false},
        {"no answer", nullptr, Page::Folders, 0, false},
    };
    for (const Case& c : cases) {
        // An empty act queues nothing, which leaves the question unanswered.
        if (c.act) AnswerNewName(c.act);
        LeftClick(w.cmdNext);
        EXPECT_EQ(w.CurrentStep, c.page) << c.what;
        EXPECT_EQ(gRenameStartNumber, c.start) << c.what;
        EXPECT_EQ(gNewNameOverwrite, c.overwrite) << c.what;
        // Holds even after Cancel: the flag is down again by the time Next returns.
        EXPECT_FALSE(gNewNameCancelled) << c.what;
        // The next case has to start from the folders page.
        if (w.CurrentStep == Page::Pictures) w.cmdBack_Click();
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(WizardFolders, RemovingAfterAskingTakesOnlyTheSelectedRows) {
    frmMultiEditWiz& w = wizardtest::Open("Resize");
    w.RemovePicturesAsking();
    // With no row selected there is nothing to remove, so no question is asked.
    EXPECT_TRUE(QuestionService::instance().history().empty());
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) w.AddPictureRow(name, "Flip", "Blur", name);
    for (int i : {1, 2}) w.lvDragDrop->topLevelItem(i)->setSelected(true);
    for (int answer : {vb::vbNo, vb::vbYes}) {
        QuestionService::instance().queueAnswer(answer);
        w.RemovePicturesAsking();
    }
    // One question covers both selected rows. The second one also proves that No kept them: had
    // they gone, nothing would be selected and nothing asked.
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0],
              "This action will remove the picture from the list. \nAre you sure you want to remove it?");
    ASSERT_EQ(w.lvDragDrop->topLevelItemCount(), 1);
    EXPECT_EQ(w.lvDragDrop->topLevelItem(0)->text(0), "a.jpg");
}

TEST_F(WizardFolders, NumberingTipAndRenameBoxShowTheWrittenNames) {
    // The tip and the rename box give the names as the run writes them.
    frmMultiEditWiz& w = wizardtest::Open("Resize");
    EXPECT_TRUE(w.chkRename->text().contains("MyPics_001.jpg, MyPics_002.jpg"));
    // The Tip button beside the new name shows the note.
    LeftClick(w.Tip);
    ASSERT_NE(FrmNumberingNote::Instance(), nullptr);
    FrmNumberingNote& note = FrmNumberingNote::ShowNote();
    EXPECT_TRUE(note.isVisible());
    // Without a parent and not modal, the note leaves the wizard usable while it is open.
    EXPECT_EQ(note.parentWidget(), nullptr);
    EXPECT_FALSE(note.isModal());
    EXPECT_TRUE(note.Label4->text().contains("MyPics_045") && note.Label4->text().contains("MyPics_046"));
    // Asking again while the note is open returns the same window, not a second one.
    EXPECT_EQ(&FrmNumberingNote::ShowNote(), &note);
    LeftClick(note.Close);
    // No event loop runs here, so the deferred deletion has to be carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FrmNumberingNote::Instance(), nullptr);
    // The fallback "unset" tells a missing entry from a stored one: closing with the box untouched
    // writes nothing.
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Show", "Numbering", "unset"), "unset");

    FrmNumberingNote& again = FrmNumberingNote::ShowNote();
    again.chkShowMe->setChecked(false);
    LeftClick(again.Close);
    // Switching the box off stores "1", so the entry marks the note as unwanted rather than
    // holding the box's state.
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Show", "Numbering", "unset"), "1");
}

}  // namespace
