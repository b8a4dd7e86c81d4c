/*
 * Checks the folder chooser and the folder it remembers, then the trimming, the size text and the
 * filling of a file list. The chooser tests queue a function that receives the dialog, notes what
 * it shows, accepts or rejects it and returns the result; they share one settings entry, which
 * each test sets or reads back. The list test puts padded, empty and missing names through a real
 * folder, where trimming and size text show up together in the rows.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMimeDatabase>
#include <QTreeWidget>
#include <filesystem>

#include "MainWindowStandIn.h"
#include "platform/Settings.h"
#include "shell/basBrowseFolders.h"
#include "shell/basImageView.h"

namespace {

// The fallback differs from the paths the tests store, so an entry that was never written cannot
// pass for a remembered folder.
std::string LastUsed() {
    return settings::GetSetting(settings::kAppName, "Browse", "Last Used", "missing");
}

class BrowseFolder : public ShellFixture {
protected:
    // The folder is really created, because a start folder that does not exist is passed over for
    // the remembered one.
    QString Folder(const char* name) {
        std::filesystem::create_directories(place.path() / name);
        return QString::fromStdString((place.path() / name).string());
    }
    testsupport::TempDir place;
};

TEST_F(BrowseFolder, ChosenFolderIsReturnedAndRemembered) {
    const QString start = Folder("start");
    const QString target = Folder("target");
    QString title, startShown, prompt;
    // The function runs while BrowseFolder shows its dialog, so the locals it captures by
    // reference are filled before the checks below read them. The cast to a reference throws if
    // the dialog is of another type.
    QuestionService::instance().queueDialog([&](QDialog& d) {
        auto& fd = dynamic_cast<QFileDialog&>(d);
        title = fd.windowTitle();
        startShown = fd.directory().absolutePath();
        prompt = fd.findChild<QLabel*>("lblPrompt")->text();
        fd.setDirectory(target);
        d.accept();
        return fd.result();
    });
    EXPECT_EQ(basBrowseFolders::BrowseFolder(nullptr, "Select an Image Folder", start), target);
    EXPECT_EQ(title, "Folder Selection");
    EXPECT_EQ(startShown, start);
    EXPECT_TRUE(prompt.startsWith("Select an Image Folder"));
    EXPECT_EQ(LastUsed(), target.toStdString());
}

TEST_F(BrowseFolder, MissingStartFallsBackToLastUsed) {
    const QString last = Folder("last");
    settings::SaveSetting(settings::kAppName, "Browse", "Last Used", last.toStdString());
    QString startShown;
    QuestionService::instance().queueDialog([&](QDialog& d) {
        startShown = dynamic_cast<QFileDialog&>(d).directory().absolutePath();
        d.reject();
        return d.result();
    });
    // The folder "nowhere" is never created, so the dialog opens in the stored one, and rejecting
    // it gives an empty text.
    EXPECT_EQ(
        basBrowseFolders::BrowseFolder(nullptr, "p", QString::fromStdString(place.folder() + "nowhere")), "");
    EXPECT_EQ(startShown, last);
}

TEST_F(BrowseFolder, CancelLeavesLastUsedAlone) {
    settings::SaveSetting(settings::kAppName, "Browse", "Last Used", "/before");
    EXPECT_EQ(basBrowseFolders::BrowseFolder(nullptr, "p", ""), "");  // unanswered: cancelled
    EXPECT_EQ(LastUsed(), "/before");
}

TEST(TrimBlanks, ControlCharactersAndSpacesGoAtBothEnds) {
    EXPECT_EQ(basImageView::TrimBlanks(QString(" \t a b\r\n") + QChar(0)), "a b");
    EXPECT_EQ(basImageView::TrimBlanks(""), "");
    EXPECT_EQ(basImageView::TrimBlanks("  "), "");
}

TEST(FileSize, KilobytesRoundedHalfToEven) {
    // An exact half goes to the even neighbour: 1536 bytes are 1.5 and give 2, 2560 are 2.5 and
    // also give 2, 3584 are 3.5 and give 4. An empty file still shows 1 KB.
    const std::pair<long long, const char*> cases[] = {{0, "1 KB"},    {1024, "1 KB"}, {1025, "1 KB"},
                                                       {1536, "2 KB"}, {2560, "2 KB"}, {3584, "4 KB"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(basImageView::FormatFileSize(bytes), text) << bytes;
    // Sizes beyond 4 GB are read whole.
    const QString big = basImageView::FormatFileSize(5LL * 1024 * 1024 * 1024);
    EXPECT_EQ(QString(big).remove(QLocale().groupSeparator()), "5242880 KB");
}

TEST(FillFileList, RowsWithSizeTypeDateAndAttributes) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.path() / "empty.txt", "");
    testsupport::writeFile(dir.path() / "two.txt", std::string(1536, 'x'));
    testsupport::writeFile(dir.path() / "locked.txt", "x");
    std::filesystem::permissions(dir.path() / "locked.txt", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // A sparse file larger than 4 GB: its size must not wrap.
    {
        QFile big(QString::fromStdString(dir.file("big.bin")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(5LL * 1024 * 1024 * 1024));
    }

    QTreeWidget list;
    list.setColumnCount(5);
    new QTreeWidgetItem(&list, QStringList{"stale"});
    basImageView::FillFileList(QString::fromStdString(dir.path().string()),
                               {" empty.txt", "two.txt", "", "missing.txt", "locked.txt", "big.bin"}, &list);

    // Six names go in and four rows come out in the given order: the empty and the missing name
    // are dropped, and the stale row is gone. So locked.txt is at index 2 and big.bin at index 3.
    ASSERT_EQ(list.topLevelItemCount(), 4);
    const QTreeWidgetItem* empty = list.topLevelItem(0);
    EXPECT_EQ(empty->text(0), "empty.txt");
    EXPECT_EQ(empty->text(1), "1 KB");
    EXPECT_EQ(empty->text(2),
              QMimeDatabase().mimeTypeForFile(QString::fromStdString(dir.file("empty.txt"))).comment());
    EXPECT_FALSE(empty->text(3).isEmpty());
    EXPECT_EQ(empty->text(4), "");
    EXPECT_EQ(list.topLevelItem(1)->text(1), "2 KB");
    EXPECT_EQ(list.topLevelItem(2)->text(4), "R");
    EXPECT_EQ(QString(list.topLevelItem(3)->text(1)).remove(QLocale().groupSeparator()), "5242880 KB");
}

}  // namespace
