// Start-up and closing of the real main window as the program runs them: the shell's start-up
// routine shows the registered window, and closing it asks about unsaved changes.
#include "mainwindow/MainWindowStartup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeWidget>
#include <cstdlib>
#include <optional>

#include "controls/ucCanvas.h"
#include "mainwindow/frmVesk.h"
#include "mainwindow/frmVeskServices.h"
#include "output/SaverHost.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "platform/Settings.h"
#include "platform/qt/QuestionService.h"
#include "shell/MainWindowServices.h"
#include "shell/QuickSizes.h"
#include "shell/basThumbsMain.h"
#include "support/TestSupport.h"

namespace {

// Each test here starts the program's real window inside a throwaway home folder and checks what
// reaches the settings store and how the program ends. SetUp redirects the configuration and data
// folders, seeds the settings and installs the window; a test then calls basThumbs::Main(), takes
// the window from frmVesk::Instance() and closes it by close() or mnuExit_Click(). Questions get
// queued answers, and the end hook only counts in `ends`. All of this is process-wide state, so
// TearDown has to put it back before the next test.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        // The old values are copied into strings before setenv, because a pointer from getenv may
        // not survive the change. nullopt marks a variable that was not set, which differs from
        // one set to an empty text.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* old = std::getenv(name);
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        }
        // Both variables must point into the temporary home before the first SaveSetting below, so
        // that the seeded values are not written to the user's own settings.
        setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
        gIniPath.clear();
        QuestionService::instance().clear();
        QuestionService::instance().setScripted(true);
        basThumbs::hooks() = {};
        // Not the first run and no welcome window.
        settings::SaveSetting(settings::kAppName, "Update", "FirstRun", "1");
        settings::SaveSetting(settings::kAppName, "Welcome", "Show", "0");
        // A unit the start has to bring back: the first test expects "Centimeters" in cboScale,
        // and the one-write test expects it still stored after the start.
        settings::SaveSetting(settings::kAppName, "Options", "Scale", "Centimeters");
        InstallMainWindow();
        // Set after InstallMainWindow so that nothing the installation registers can replace it.
        // It captures this fixture, so TearDown must empty the hooks before the fixture is
        // destroyed.
        basThumbs::hooks().end = [this] { ++ends; };
    }
    void TearDown() override {
        // The window goes first, while the services and the saver host it works with are still
        // registered. If a test failed before a window existed, deleting a null pointer does
        // nothing.
        delete frmVesk::Instance();
        mainwindow_services::Reset();
        saverhost::Register(nullptr);
        basThumbs::hooks() = {};
        platform::RemoveWorkFolder();
        QuestionService::instance().clear();
        gIniPath.clear();
        for (const auto& [name, value] : saved_) {
            // A variable that was unset before is removed again, not left behind as an empty text.
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // As a member it outlives TearDown, so the folder still exists while the window is being
    // deleted.
    testsupport::TempDir home;
    int ends = 0;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

TEST_F(Startup, MainShowsTheLoadedWindowAndClosingEndsTheProgram) {
    // A failed start ends the test here, since everything below uses the window.
    ASSERT_TRUE(basThumbs::Main());
    frmVesk* window = frmVesk::Instance();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Free Lumarind Brenn ");
    EXPECT_EQ(window->objectName(), "frmVesk");
    // The cast turns the services' address into that of their SaverHost base, so both sides point
    // to the same subobject if the window's services are the registered host.
    EXPECT_EQ(saverhost::Get(), static_cast<SaverHost*>(&window->Services()));
    EXPECT_EQ(window->cboFileType->currentText(), "JPEG .jpg");
    // Compared with the format table itself, so adding a save type does not break the test.
    EXPECT_EQ(window->cboFileType->count(), int(pictureformats::SaveTypeList().size()));
    EXPECT_EQ(window->cboScale->count(), 6);
    // The stored unit is restored after loading, not overwritten by filling the list.
    EXPECT_EQ(window->cboScale->currentText(), "Centimeters");
    EXPECT_EQ(window->SelectedQuickSize(), "Original Size");
    EXPECT_EQ(window->TabStrip1->currentIndex(), 1);
    EXPECT_TRUE(window->Canvas->FitMode());
    EXPECT_TRUE(window->chkForceSize->isChecked());
    EXPECT_TRUE(window->chkSmartSize->isChecked());
    EXPECT_TRUE(window->chkBestfit->isChecked());
    EXPECT_FALSE(window->mnuUndo->isEnabled());
    // An empty history shows that the seeded values kept the start from asking anything.
    EXPECT_TRUE(QuestionService::instance().history().empty());

    // Every control the other windows name exists under its name.
    for (const char* name : {"cboFileType", "cboScale",     "cboQuickSize",     "txtWidth",      "txtHeight",
                             "lblNewWidth", "lblNewHeight", "Canvas",           "Canvas2",       "Progress",
                             "sbrMain",     "picProgress",  "picProgressSlide", "TabStrip1",     "picFrame",
                             "vsbSlide",    "picSlide",     "frmQuickEditor",   "frmimagesnext", "Image2",
                             "Image3",      "imgBackMat",   "picOriginal",      "picHidden",     "picFadeIn",
                             "Picture1",    "btnUpdate",    "chkForceSize",     "chkSmartSize",  "chkBestfit",
                             "Timer1"})
        EXPECT_NE(window->findChild<QObject*>(name), nullptr) << name;

    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ends, 1);
    // Closing the window stores the quick size; the next test shows that Exit does not.
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Options", "Quick Size"), "Original Size");
}

TEST_F(Startup, ACancelledSaveAtTheQuestionKeepsTheWindowOpen) {
    ASSERT_TRUE(basThumbs::Main());
    frmVesk* window = frmVesk::Instance();
    ASSERT_NE(window, nullptr);
    // Setting the flag directly is enough to bring up the question about unsaved changes; no
    // picture has to be loaded or edited.
    gPictureChanged = true;
    // Yes, then the Save dialog is cancelled.
    QuestionService::instance().queueAnswer(vb::vbYes);
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ends, 0);
    // The default "none" tells a key that was never written from one stored with an empty value.
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Options", "Quick Size", "none"), "none");
    // Exit asks the same way.
    QuestionService::instance().queueAnswer(vb::vbYes);
    // Nothing was saved, so the picture still counts as changed and the question comes again. The
    // first answer was used up by close(), hence the second one queued above.
    window->mnuExit_Click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ends, 0);
    // No ends without saving; Exit does not store the quick size.
    QuestionService::instance().queueAnswer(vb::vbNo);
    window->mnuExit_Click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Options", "Quick Size", "none"), "none");
}

// What one action stores goes to the store in one update: one lock, one read, one replaced
// file. The first start stores the version, the presets the window's load writes, the unit and
// the first-run flag; an open stores the unit and the picture; closing a changed picture saves
// it on the question, reopens it and stores the chosen size.
TEST_F(Startup, TheFirstStartAnOpenAndTheCloseEachStoreTheirKeysInOneWrite) {
    // Removes the FirstRun flag that SetUp stored, so this start runs as the first one and asks
    // its "Update?" question, answered No below.
    settings::DeleteSetting(settings::kAppName, "Update");
    QuestionService::instance().queueAnswer(vb::vbNo);
    // The counters keep running across calls, so each action is measured as the difference between
    // two snapshots.
    const settings::StoreCounts beforeStart = settings::Counts();
    ASSERT_TRUE(basThumbs::Main());
    const settings::StoreCounts started = settings::Counts();
    // A difference of 2 would mean that some key was stored outside the shared update.
    EXPECT_EQ(started.locks - beforeStart.locks, 1);
    EXPECT_EQ(started.replacements - beforeStart.replacements, 1);
    ASSERT_EQ(QuestionService::instance().history().size(), 1u);
    EXPECT_EQ(QuestionService::instance().history()[0].title, "Update?");
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Update", "FirstRun"), "1");
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Version", "Version"),
              basThumbs::VersionStamp(basThumbs::ProgramVersion()));
    EXPECT_EQ(settings::GetAllSettings(settings::kAppName, QuickSizes::kSection).size(),
              QuickSizes::BuiltIn().size());
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Options", "Scale"), "Centimeters");

    frmVesk* window = frmVesk::Instance();
    ASSERT_NE(window, nullptr);
    const std::string picture = (home.path() / "shot.png").string();
    // Four bytes per pixel without row padding: 40 * 30 * 4 = 4800 bytes. PixelView takes only a
    // pointer, so the vector must stay alive through SavePng.
    const std::vector<uint8_t> pixels(40 * 30 * 4, 0x60);
    ASSERT_EQ(codec::SavePng(picture, PixelView{40, 30, pixels.data()}), GpStatus::Ok);
    const settings::StoreCounts beforeOpen = settings::Counts();
    window->OpenImage(QString::fromStdString(picture));
    ASSERT_EQ(gCurrentFile, picture);
    const settings::StoreCounts opened = settings::Counts();
    EXPECT_EQ(opened.locks - beforeOpen.locks, 1);
    EXPECT_EQ(opened.replacements - beforeOpen.replacements, 1);
    // Opening a picture replaces the stored "Centimeters" with "Pixels".
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Options", "Scale"), "Pixels");
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Images", "Last Opened"), picture);
    gPictureChanged = true;
    const std::string saved = (home.path() / "saved.jpg").string();
    QuestionService::instance().queueAnswer(vb::vbYes);
    // Stands in for the user in the Save dialog: it picks saved.jpg and accepts. The path is
    // captured by value, and the cast relies on the next dialog shown being the file dialog.
    QuestionService::instance().queueDialog([saved](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(QString::fromStdString(saved));
        d.accept();
        return d.result();
    });
    const settings::StoreCounts beforeClose = settings::Counts();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ends, 1);
    const settings::StoreCounts closed = settings::Counts();
    // The save, the reopening and the quick size all fall between the two snapshots and must share
    // one lock.
    EXPECT_EQ(closed.locks - beforeClose.locks, 1);
    EXPECT_EQ(closed.replacements - beforeClose.replacements, 1);
    // The saved file, not shot.png, is now the last one opened, which shows that the close
    // reopened what it had saved.
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Images", "Last Opened"), saved);
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Options", "Quick Size"), "Original Size");
}
