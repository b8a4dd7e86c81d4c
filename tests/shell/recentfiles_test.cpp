/*
 * Checks the list of recent pictures, kept as numbered keys in the INI file, and the menu entries
 * built from it. UpdateRecentFiles puts a path at the top, writes the list back and rebuilds the
 * menu; BuildRecentMenu does the menu part alone. The tests read the list through Stored, which
 * counts from 1, and the menu through recent, which counts from 0. The two can differ, because a
 * file that no longer exists stays in the list but gets no menu entry.
 */
#include "shell/RecentFiles.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <set>
#include <string>

#include "MainWindowStandIn.h"
#include "platform/Profile.h"
#include "support/Joined.h"

namespace {

class RecentFiles : public ShellFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first, so that the INI path set here is the one in force
        // during the test.
        ShellFixture::SetUp();
        savedIni_ = gIniPath;
        gIniPath = files.file("Lumarind.ini");
        // This entry is never removed: it shows "(Empty)" or the first picture, and further
        // entries are added behind it. after marks where they must end.
        first = menu.addAction("(Empty)");
        after = menu.addAction("Exit");
        recent = std::make_unique<basInitEntry::RecentMenu>(&menu, first);
    }
    void TearDown() override {
        gIniPath = savedIni_;
        ShellFixture::TearDown();
    }

    // An existing file in the test folder.
    QString Existing(const std::string& name) {
        testsupport::writeFile(files.path() / name, "x");
        return QString::fromStdString(files.file(name));
    }
    std::string Stored(int n) {
        return profile::GetPrivateProfileString("Recent Files", "File " + std::to_string(n), "", 2048,
                                                gIniPath);
    }
    QStringList Captions() {
        QStringList out;
        // UBound() is the highest index, not a count, hence "<=".
        for (int i = 0; i <= recent->UBound(); ++i) out << recent->Item(i)->text();
        return out;
    }

    testsupport::TempDir files;
    QMenu menu;
    QAction* first = nullptr;
    QAction* after = nullptr;
    // Declared after menu and so destroyed before it, while the actions it refers to still exist.
    std::unique_ptr<basInitEntry::RecentMenu> recent;

private:
    std::string savedIni_;
};

TEST_F(RecentFiles, EmptyListShowsOneDisabledEntry) {
    // 8 is the highest menu index, so nine entries fit; 60 is the greatest length of a path in a
    // caption.
    basInitEntry::BuildRecentMenu(*recent, 8, 60);
    EXPECT_EQ(recent->UBound(), 0);
    EXPECT_EQ(first->text(), "(Empty)");
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(first->isChecked());
}

TEST_F(RecentFiles, ReopeningMovesToTopIgnoringCase) {
    const QString a = Existing("a.jpg"), b = Existing("b.jpg"), c = Existing("c.jpg");
    for (const QString& p : {a, b, c}) basInitEntry::UpdateRecentFiles(p, *recent, 8, 60);
    EXPECT_EQ(Stored(1), c.toStdString());
    EXPECT_EQ(Stored(3), a.toStdString());

    // "a.jpg" has five characters, so cutting five and adding "A.JPG" changes nothing but the case
    // of the name.
    const QString aUpper = a.left(a.size() - 5) + "A.JPG";
    basInitEntry::UpdateRecentFiles(aUpper, *recent, 8, 60);
    EXPECT_EQ(Stored(1), aUpper.toStdString());  // stored as newly given
    EXPECT_EQ(Stored(2), c.toStdString());
    EXPECT_EQ(Stored(3), b.toStdString());
    // Had the other spelling counted as a new picture, the old "a.jpg" would now be the fourth.
    EXPECT_EQ(Stored(4), "");
    EXPECT_TRUE(first->isChecked());
}

TEST_F(RecentFiles, NineEntriesAtMostAndMenuInOrder) {
    std::vector<QString> paths;
    for (int i = 0; i < 10; ++i) paths.push_back(Existing(testsupport::Joined("p", i, ".png")));
    for (const QString& p : paths) basInitEntry::UpdateRecentFiles(p, *recent, 8, 60);
    EXPECT_EQ(Stored(1), paths[9].toStdString());
    // Ten pictures were opened and nine are kept: paths[9] is first, paths[1] ninth, and paths[0]
    // has dropped out.
    EXPECT_EQ(Stored(9), paths[1].toStdString());
    EXPECT_EQ(Stored(10), "");
    ASSERT_EQ(recent->UBound(), 8);
    EXPECT_EQ(recent->Item(0)->data().toString(), paths[9]);
    EXPECT_TRUE(recent->Item(8)->text().startsWith("&9 "));
    // The entries sit together, before the menu's next command.
    const QList<QAction*> actions = menu.actions();
    EXPECT_EQ(actions.indexOf(recent->Item(8)) + 1, actions.indexOf(after));
}

TEST_F(RecentFiles, MissingFilesKeepTheirPlaceButGetNoEntry) {
    const QString a = Existing("a.jpg");
    const QString gone = Existing("gone.jpg");
    const QString c = Existing("c.jpg");
    for (const QString& p : {a, gone, c}) basInitEntry::UpdateRecentFiles(p, *recent, 8, 60);
    // Removed after the updates, so the list already holds c, gone, a when the menu is built
    // again.
    std::filesystem::remove(files.path() / "gone.jpg");
    basInitEntry::BuildRecentMenu(*recent, 8, 60);
    EXPECT_EQ(Stored(2), gone.toStdString());
    ASSERT_EQ(recent->UBound(), 1);
    EXPECT_TRUE(recent->Item(0)->text().startsWith("&1 "));
    EXPECT_EQ(recent->Item(1)->data().toString(), a);
    // The captions are numbered without a gap: a is third in the list but second in the menu.
    EXPECT_TRUE(recent->Item(1)->text().startsWith("&2 "));
}

TEST_F(RecentFiles, LongPathsAreShortenedButTaggedWhole) {
    // The folder name alone, with 70 characters, exceeds the limit of 60, so just the file name
    // can stay behind "...".
    std::filesystem::create_directories(files.path() / std::string(70, 'd'));
    const QString longPath = Existing(std::string(70, 'd') + "/holiday.jpg");
    basInitEntry::UpdateRecentFiles(longPath, *recent, 8, 60);
    EXPECT_EQ(first->text(), "&1 .../holiday.jpg");
    // The whole path travels in the action's data, as the shortened caption could not be used to
    // open the file.
    EXPECT_EQ(first->data().toString(), longPath);
}

TEST_F(RecentFiles, ClearEmptiesListAndMenu) {
    basInitEntry::UpdateRecentFiles(Existing("a.jpg"), *recent, 8, 60);
    basInitEntry::UpdateRecentFiles(Existing("b.jpg"), *recent, 8, 60);
    basInitEntry::ClearRecentFiles(*recent);
    EXPECT_EQ(Stored(1), "");
    EXPECT_EQ(Captions(), QStringList{"(Empty)"});
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(first->isChecked());
}

// Three instances open pictures at the same moment: each update reads the list, empties it and
// writes it back as one step, so no instance's pictures are lost from the list.
TEST_F(RecentFiles, InstancesUpdatingAtOnceKeepEveryPicture) {
    // 3 x 20 = 60 pictures, and the same 60 is passed as the limit, so none can drop out for lack
    // of room.
    constexpr int kProcesses = 3, kPictures = 20, kKept = kProcesses * kPictures;
    // The process number is part of the path, so no two processes open the same picture. The files
    // do not exist, which the list accepts.
    const auto picture = [](int p, int i) { return QString("/pictures/%1/%2.jpg").arg(p).arg(i); };
    const int failed = testsupport::RunProcessesAtOnce(kProcesses, [&](int p) {
        for (int i = 0; i < kPictures; ++i)
            basInitEntry::UpdateRecentFiles(picture(p, i), *recent, kKept, 60);
        return true;
    });
    EXPECT_EQ(failed, 0);
    std::set<std::string> stored;
    // Looks one number past the 60 expected, so that a surplus entry is seen as well.
    for (int n = 1; n <= kKept + 1; ++n)
        if (!Stored(n).empty()) stored.insert(Stored(n));
    std::set<std::string> opened;
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kPictures; ++i) opened.insert(picture(p, i).toStdString());
    // Compared as sets, because the order depends on how the processes took turns.
    EXPECT_EQ(stored, opened);
}

}  // namespace
