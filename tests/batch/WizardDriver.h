#pragma once
// Driving the multi-edit wizard as a user does: the launcher's set-up, presses on its buttons,
// and a data folder holding the shipped slide-show files as start-up seeds them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTreeWidget>
#include <QWidget>
#include <filesystem>
#include <string>

#include "batch/frmMultiEditWiz.h"
#include "controls/CandyButton.h"
#include "platform/Globals.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "support/Clicks.h"
#include "support/QuestionHistory.h"
#include "support/TestSupport.h"

namespace wizardtest {

using testsupport::LeftClick;
using Page = frmMultiEditWiz::Page;

// A settings store of the test's own, so that tests running side by side never read each
// other's wizard mode or folders.
class PrivateSettings {
public:
    PrivateSettings() : env_("XDG_CONFIG_HOME", dir_.folder() + "config") {}

private:
    testsupport::TempDir dir_;
    testsupport::ScopedEnv env_;
};

// The folders a wizard test works in: its own settings store, a source and a target folder,
// and a data folder that stands in for the program's while the object lives.
class TestFolders {
public:
    TestFolders() : oldData_(gDataFolder) {
        gDataFolder = data.folder();
        std::filesystem::create_directories(src);
        std::filesystem::create_directories(out);
    }
    ~TestFolders() { gDataFolder = oldData_; }
    TestFolders(const TestFolders&) = delete;
    TestFolders& operator=(const TestFolders&) = delete;

    PrivateSettings privateSettings;
    testsupport::TempDir dir;
    testsupport::TempDir data;
    std::filesystem::path src = dir.path() / "src";
    std::filesystem::path out = dir.path() / "out";

private:
    std::string oldData_;
};

// Copies the shipped slide-show and disc files into `dataFolder`.
inline void SeedDataFolder(const std::filesystem::path& dataFolder) {
    for (const char* f :
         {"DHTML1.txt", "DHTML2.txt", "DHTML3.txt", "slideshow.js", "autorun.inf", "movie32.ico"})
        std::filesystem::copy_file(std::filesystem::path(platform::AppPath()) / f, dataFolder / f,
                                   std::filesystem::copy_options::overwrite_existing);
}

// The launcher's steps without the main window: mode stored, set-up, one Back, shown.
inline frmMultiEditWiz& Open(const std::string& mode) {
    settings::SaveSetting(settings::kAppName, "MultiEdit", "Type", mode);
    frmMultiEditWiz& w = frmMultiEditWiz::Load();
    w.CurrentStep = Page::Welcome;
    w.Form_Load();
    w.cmdBack_Click();
    w.show();
    return w;
}

// A "Resize" wizard on its folders page with the two folders typed.
inline frmMultiEditWiz& ToFolders(const std::filesystem::path& source, const std::filesystem::path& target) {
    frmMultiEditWiz& w = Open("Resize");
    LeftClick(w.cmdNext);
    EXPECT_EQ(w.CurrentStep, Page::Folders);
    w.txtSrcFolder->setText(QString::fromStdString(source.string()));
    w.txtTgtFolder->setText(QString::fromStdString(target.string()));
    return w;
}

// A left click on row `index` of a list, in its viewport, as the mouse gives it.
inline void ClickRow(QTreeWidget* list, int index) {
    QTreeWidgetItem* row = list->topLevelItem(index);
    ASSERT_NE(row, nullptr);
    list->scrollToItem(row);
    testsupport::LeftClickAt(list->viewport(), QRectF(list->visualItemRect(row)).center());
    ASSERT_EQ(list->currentItem(), row);
}

// Unloads the wizard and lets its deferred deletion run.
inline void Close() {
    frmMultiEditWiz::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Presses Next page by page up to the finish page; a page that stays fails with its message.
inline void RunToFinish(frmMultiEditWiz& w) {
    while (w.CurrentStep != Page::Finish) {
        const Page page = w.CurrentStep;
        LeftClick(w.cmdNext);
        const auto shown = testsupport::Messages();
        ASSERT_EQ(w.CurrentStep, frmMultiEditWiz::NextPage(page))
            << "stopped on the " << page << " page: " << (shown.empty() ? "" : shown.back().toStdString());
    }
}

}  // namespace wizardtest
