/*
 * Checks the dialog that gives a folder its own icon by writing an Icon key into the folder's
 * ".directory" file, and that takes the key out again. The question service runs scripted: message
 * boxes land in its history, and a file chooser is answered by a callback that has to be queued
 * before the click that opens it. Each test then compares the recorded message, the dialog's two
 * text fields and the file on disk. HOME and XDG_CONFIG_HOME point into a temporary folder, so
 * every test starts with a home of its own.
 */
#include "output/frmICOFldrChng.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <filesystem>

#include "output/modIconFolder.h"
#include "platform/Profile.h"
#include "platform/Settings.h"
#include "platform/qt/QuestionService.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class FolderIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        QuestionService::instance().clear();
        QuestionService::instance().setScripted(true);
        fs::create_directories(home.path() / "Pictures" / "Holiday");
        folder = QString::fromStdString((home.path() / "Pictures" / "Holiday").string());
        icon = QString::fromStdString(home.file("sun.ico"));
        // The length is given because the text begins with a zero byte; without it the string
        // would end there and the file would be empty.
        testsupport::writeFile(icon.toStdString(), std::string("\0\0\1\0", 4));
    }
    // The question service is one shared instance, so answers and records left behind would
    // otherwise reach the next test.
    void TearDown() override { QuestionService::instance().clear(); }

    // The folder chooser answers with `chosen`; it records the title it showed.
    void chooseFolder(const QString& chosen) {
        // The callback runs later, when a click opens the chooser, so it holds its own copy of the
        // path. The cast to a reference throws if some other dialog turns up.
        QuestionService::instance().queueDialog([this, chosen](QDialog& d) {
            auto& fd = dynamic_cast<QFileDialog&>(d);
            titles.push_back(fd.windowTitle());
            fd.setDirectory(chosen);
            // Called through QDialog, where accept is public; QFileDialog declares it protected.
            d.accept();
            return fd.result();
        });
    }
    // Needs at least one recorded question, since back() on an empty history is undefined.
    const QuestionService::Record& last() const { return QuestionService::instance().history().back(); }
    std::string desktopFile() const { return (home.path() / "Pictures" / "Holiday" / ".directory").string(); }
    // Reads the folder's ".directory" as a file manager would, with a key-file reader of its own.
    QVariant entry(const QString& key) const {
        QSettings s(QString::fromStdString(desktopFile()), QSettings::IniFormat);
        return s.value(key);
    }

    // Declared before the two environment overrides because their initial values are built from
    // it. Members are destroyed in reverse order, so the variables are restored before the folder
    // goes.
    testsupport::TempDir home;
    testsupport::ScopedEnv homeEnv{"HOME", home.path().string()};
    testsupport::ScopedEnv configEnv{"XDG_CONFIG_HOME", home.file("config")};
    QString folder;
    QString icon;
    std::vector<QString> titles;
};

}  // namespace

// The last part of the path is compared whole and without regard to case: "/x/DESKTOP" is refused,
// while "/x/Desktops" and "/x/Recycled.old" pass. Very short paths are refused too, "/ab" as well
// as "/", but "/data" is not.
TEST_F(FolderIconTest, RefusesRootsTheDesktopAndTheRecycleBin) {
    const std::pair<const char*, bool> cases[] = {
        {"/", true},
        {"/ab", true},
        {"/home/u/Desktop", true},
        {"/x/DESKTOP", true},
        {"/x/desktop", true},
        {"/x/RECYCLED", true},
        {"/x/Recycled", true},
        {"/data", false},
        {"/x/Desktops", false},
        {"/x/Recycled.old", false},
    };
    for (const auto& [path, refused] : cases) EXPECT_EQ(frmICOFldrChng::Refused(path), refused) << path;

    frmICOFldrChng w;
    fs::create_directories(home.path() / "Desktop");
    chooseFolder(QString::fromStdString((home.path() / "Desktop").string()));
    w.cmdFolder->click();
    EXPECT_EQ(titles.back(), "Change Icon for the Folder");
    EXPECT_EQ(last().text, "Cannot change icon for this folder\n" +
                               QString::fromStdString((home.path() / "Desktop").string()));
    EXPECT_EQ(last().title, QCoreApplication::applicationName());
    EXPECT_EQ(w.txtFolder->text(), "");

    // The refusal left the field empty and the dialog usable: the same window takes an allowed
    // folder next.
    chooseFolder(folder);
    w.cmdFolder->click();
    EXPECT_EQ(w.txtFolder->text(), folder);
}

// The folder is typed with a trailing slash and the icon with a leading space. The slash stays in
// the message but does not lead to another file, and the space is gone from both the message and
// the stored key.
TEST_F(FolderIconTest, SetAndResetKeepTheFilesOtherKeys) {
    testsupport::writeFile(desktopFile(),
                           "[Desktop Entry]\nName=Holiday\nIcon=/old.png\n\n[X-Viewer]\nSortOrder=1\n");
    frmICOFldrChng w;
    w.txtFolder->setText(folder + "/");  // one separator between folder and name
    w.txtIcon->setText(" " + icon);
    w.cmdSetIcon->click();
    EXPECT_EQ(last().title, "Folder Icon changed");
    EXPECT_EQ(last().text, "The icon for the folder \n" + folder + "/ is changed.\n\nFolder icon is " + icon);
    // Both fields are emptied after a success; a failed write leaves them filled.
    EXPECT_EQ(w.txtFolder->text(), "");
    EXPECT_EQ(w.txtIcon->text(), "");
    EXPECT_EQ(entry("Desktop Entry/Icon").toString(), icon);
    EXPECT_EQ(entry("Desktop Entry/Name").toString(), "Holiday");
    EXPECT_EQ(entry("X-Viewer/SortOrder").toString(), "1");
    EXPECT_FALSE(entry("Desktop Entry/IconIndex").isValid());

    chooseFolder(folder);
    w.cmdReset->click();
    EXPECT_EQ(titles.back(), "Restore default icon for the folder");
    EXPECT_EQ(last().text, "Default folder icon Restored\n" + folder);
    // Only the Icon key goes. Name and the other section remain, so the file is kept here, unlike
    // one that held nothing but the icon.
    EXPECT_FALSE(entry("Desktop Entry/Icon").isValid());
    EXPECT_EQ(entry("Desktop Entry/Name").toString(), "Holiday");
    EXPECT_EQ(entry("X-Viewer/SortOrder").toString(), "1");

    // Without an icon there is nothing to restore, and the file stays as it is.
    const std::string before = testsupport::readFile(desktopFile());
    chooseFolder(folder);
    w.cmdReset->click();
    EXPECT_EQ(
        last().text,
        "The icon for the folder is either the default icon or the icon has been changed with an external "
        "application that cannot be changed\n" +
            folder);
    EXPECT_EQ(testsupport::readFile(desktopFile()), before);
}

// A folder's ".directory" past the bound of an INI file, or one of the system's that reads on
// without end, cannot be read: Set says why it fails, Restore finds no icon, and it stays as it was.
TEST_F(FolderIconTest, ADesktopFileThatCannotBeReadIsLeftAsItIs) {
    const std::string past = "[Desktop Entry]\nIcon=/old.png\n";
    for (const bool system : {false, true}) {
        SCOPED_TRACE(system ? "a link to /proc/self/pagemap" : "a file past the bound");
        // Removes a link itself and not its target, and clears what the previous round left.
        fs::remove(desktopFile());
        if (system) {
            // Files under /proc report a size of zero, so a check of the size before reading would
            // not catch this one; the bound has to hold while the bytes are read.
            fs::create_symlink("/proc/self/pagemap", desktopFile());
        } else {
            testsupport::writeFile(desktopFile(), past);
            // Growing the file fills it with zero bytes up to one byte past the bound, the
            // smallest size that must be refused. The key at its start would be readable, yet
            // Restore must not act on it.
            fs::resize_file(desktopFile(), profile::kMaxIniBytes + 1);
        }
        frmICOFldrChng w;
        w.txtFolder->setText(folder);
        w.txtIcon->setText(icon);
        w.cmdSetIcon->click();
        EXPECT_EQ(last().title, "Error: 75");
        const QString why = QString::fromStdString("cannot read " + desktopFile() + ": File too large");
        EXPECT_TRUE(last().text.endsWith(why)) << last().text.toStdString();

        chooseFolder(folder);
        w.cmdReset->click();
        EXPECT_TRUE(last().text.startsWith("The icon for the folder is either the default icon"))
            << last().text.toStdString();
        if (system) {
            // Still a link, so neither button replaced it with a regular file.
            EXPECT_TRUE(fs::is_symlink(desktopFile()));
        } else {
            EXPECT_EQ(fs::file_size(desktopFile()), profile::kMaxIniBytes + 1);
            EXPECT_EQ(testsupport::readFile(desktopFile()).substr(0, past.size()), past);
        }
    }
}

// SetFolderIcon creates the file with a single section and a single key. Once Reset takes out that
// key nothing else is left, and the file is deleted instead of staying behind with an empty
// section.
TEST_F(FolderIconTest, ResetDeletesAFileLeftEmpty) {
    ASSERT_TRUE(modIconFolder::SetFolderIcon(folder, icon));
    EXPECT_EQ(testsupport::readFile(desktopFile()), "[Desktop Entry]\nIcon=" + icon.toStdString() + "\n");
    frmICOFldrChng w;
    chooseFolder(folder);
    w.cmdReset->click();
    EXPECT_FALSE(fs::exists(desktopFile()));
}

TEST_F(FolderIconTest, AMissingIconOrFolderOpensItsChooser) {
    frmICOFldrChng w;
    w.txtFolder->setText(folder);
    // No icon folder has been stored yet, so the chooser is expected to start in the home folder,
    // which is the temporary one here.
    QString startedIn;
    QuestionService::instance().queueDialog([&](QDialog& d) {
        auto& fd = dynamic_cast<QFileDialog&>(d);
        titles.push_back(fd.windowTitle());
        startedIn = fd.directory().absolutePath();
        fd.selectFile(icon);
        d.accept();
        return fd.result();
    });
    w.cmdSetIcon->click();
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "Select Icon File");
    EXPECT_EQ(startedIn, QString::fromStdString(home.path().string()));
    EXPECT_EQ(w.txtIcon->text(), icon);
    // The press that opened the chooser only fills the field; the icon is not set until the button
    // is pressed again.
    EXPECT_FALSE(fs::exists(desktopFile()));
    // The chooser opens next time where this icon was found.
    EXPECT_EQ(settings::GetSetting("Tovrik_App", "Folder_Icon", "InitIconDir"), home.folder());

    // A cancelled chooser changes nothing.
    w.txtIcon->setText(QString::fromStdString(home.file("gone.ico")));
    // The field is filled but names no existing file, so the chooser opens again. No answer is
    // queued this time, which counts as a cancel.
    w.cmdSetIcon->click();
    EXPECT_EQ(w.txtIcon->text(), QString::fromStdString(home.file("gone.ico")));

    w.txtIcon->setText(icon);
    // Now the icon is valid and the folder does not exist, so the folder chooser opens instead. It
    // too fills its field without writing anything.
    w.txtFolder->setText(QString::fromStdString(home.file("nowhere")));
    chooseFolder(folder);
    w.cmdSetIcon->click();
    EXPECT_EQ(titles.back(), "Change Icon for the Folder");
    EXPECT_EQ(w.txtFolder->text(), folder);
    EXPECT_FALSE(fs::exists(desktopFile()));
}

TEST_F(FolderIconTest, AFailedWriteSaysWhyAndChangesNothing) {
    const std::string original = "[Desktop Entry]\nName=Holiday\n";
    testsupport::writeFile(desktopFile(), original);
    frmICOFldrChng w;
    w.txtFolder->setText(folder);
    w.txtIcon->setText(icon);
    {
        // The limit covers just this click and is lifted at the end of the block, before the
        // checks. The existing file already has 29 bytes, so any rewrite that keeps its contents
        // goes past 10.
        testsupport::FileSizeLimit full(10);
        w.cmdSetIcon->click();
    }
    EXPECT_EQ(last().title, "Error: 75");
    EXPECT_TRUE(last().text.startsWith("An error has occured " + QCoreApplication::applicationName() + "\n"));
    EXPECT_TRUE(last().text.contains("too large")) << last().text.toStdString();
    // The old contents must survive in full, so a failed write may not leave the file cut short.
    EXPECT_EQ(testsupport::readFile(desktopFile()), original);
    EXPECT_EQ(w.txtFolder->text(), folder);
    EXPECT_EQ(w.txtIcon->text(), icon);
    // Looks through the whole history, because a success message shown before the error would not
    // be the last record.
    for (const auto& r : QuestionService::instance().history()) EXPECT_NE(r.title, "Folder Icon changed");
}
