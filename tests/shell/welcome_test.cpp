// The welcome window's choices, driven through its real buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <cstdlib>
#include <memory>

#include "platform/Globals.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/OpenUrl.h"
#include "shell/basThumbsMain.h"
#include "shell/frmWelcome.h"
#include "support/TestSupport.h"

namespace {

using testsupport::ScopedEnv;

// Gives each test its own data folder and records the addresses opened and the toolbar commands
// run, so that no real browser or command is started.
class WelcomeTest : public ::testing::Test {
protected:
    testsupport::TempDir home;
    ScopedEnv configEnv{"XDG_CONFIG_HOME", home.path().string()};
    // Taken when the fixture is built, before SetUp changes the global; TearDown puts it back.
    std::string savedDataFolder = gDataFolder;
    QList<QUrl> opened;
    QStringList commands;

    void SetUp() override {
        gDataFolder = home.folder() + "data/";
        gWelcomeChoice = 0;
        // Starts as true so that a button which clears the flag can be told from one that leaves
        // it alone.
        gPictureChanged = true;
        QuestionService::instance().setScripted(true);
        QuestionService::instance().clear();
        weblaunch::SetBrowserFinderForTests([] { return true; });
        desktop::SetOpenerForTests([this](const QUrl& u) {
            opened << u;
            return true;
        });
        basThumbs::hooks() = basThumbs::Hooks{};
        basThumbs::hooks().toolBarButtonClick = [this](const QString& key) { commands << key; };
    }
    void TearDown() override {
        gDataFolder = savedDataFolder;
        weblaunch::SetBrowserFinderForTests({});
        desktop::SetOpenerForTests({});
        basThumbs::hooks() = basThumbs::Hooks{};
    }
    // The default "<missing>" keeps a setting that was never stored apart from a stored "0".
    std::string welcomeShow() const {
        return settings::GetSetting(settings::kAppName, "Welcome", "Show", "<missing>");
    }
};

struct ChoiceCase {
    const char* button;
    int choice;
    const char* helpPage;    // page opened, or nullptr
    bool storesUntickedBox;  // "Welcome"/"Show" := "0" when the box is unticked
    bool closes;
    bool clearsPictureChanged;
};

// One row for each button, by object name. `btnWeb` is the only row that neither closes the window
// nor stores the box, and only `btnOpen` and `btnClose` clear the picture flag.
const ChoiceCase kChoices[] = {
    {"btnOpen", 1, nullptr, true, true, true},
    {"btnLastEdited", 2, nullptr, true, true, false},
    {"btnStart", 3, "GettingStarted.html", true, true, false},
    {"btnTutorials", 4, "Tutorial Resizing Pictures.htm", true, true, false},
    {"btnBatchResize", 0, nullptr, true, true, false},
    {"btnClose", 0, nullptr, true, true, true},
    {"Image2", 0, nullptr, true, true, false},
    {"btnWeb", 0, nullptr, false, false, false},
};

TEST_F(WelcomeTest, EachChoiceSetsItsNumberAndStoresTheBoxOnlyWhereItShould) {
    for (const ChoiceCase& c : kChoices) {
        for (bool untick : {false, true}) {
            SCOPED_TRACE(std::string(c.button) + (untick ? " unticked" : " ticked"));
            // Removes the whole section, so a "0" stored by the round before cannot pass for one
            // stored by this button.
            settings::DeleteSetting(settings::kAppName, "Welcome");
            opened.clear();
            commands.clear();
            gWelcomeChoice = 0;
            gPictureChanged = true;

            frmWelcome w;
            w.show();
            if (untick) w.chkShowWelcome->setChecked(false);
            // The button is looked up by its object name, so the names in the table must match
            // those of the window exactly.
            w.findChild<QPushButton*>(c.button)->click();

            EXPECT_EQ(gWelcomeChoice, c.choice);
            // The condition covers both parts: `btnOpen` with the box unticked gives "0", while
            // `btnOpen` ticked and `btnWeb` unticked both give "<missing>".
            EXPECT_EQ(welcomeShow(), untick && c.storesUntickedBox ? "0" : "<missing>");
            EXPECT_EQ(w.isVisible(), !c.closes);
            EXPECT_EQ(gPictureChanged, !c.clearsPictureChanged);
            // Rows without a help page leave the opened addresses unchecked, because `btnWeb`
            // opens one that is not a help page.
            if (c.helpPage) {
                ASSERT_EQ(opened.size(), 1);
                EXPECT_EQ(opened[0],
                          QUrl::fromLocalFile(QString::fromStdString(gDataFolder) + "Corvel5/" + c.helpPage));
            }
        }
    }
}

// The window manager's close box and Esc close the window too, and store the unticked box.
TEST_F(WelcomeTest, ClosingByTheCloseBoxOrEscStoresTheUntickedBox) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "close box");
        settings::DeleteSetting(settings::kAppName, "Welcome");
        frmWelcome w;
        w.show();
        w.chkShowWelcome->setChecked(false);
        if (escape) {
            // `sendEvent` delivers the key before it returns and does not take ownership, so an
            // event on the stack is fine here.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&w, &esc);
        } else {
            w.close();
        }
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(welcomeShow(), "0");
    }
}

TEST_F(WelcomeTest, TickingTheBoxAgainNeverStoresOne) {
    settings::SaveSetting(settings::kAppName, "Welcome", "Show", "0");
    frmWelcome w;
    // Unticking first makes the next line a real change to ticked, whatever state the window began
    // in. The box is then ticked when the window closes, and the stored "0" must stay as it is.
    w.chkShowWelcome->setChecked(false);
    w.chkShowWelcome->setChecked(true);
    w.btnOpen->click();
    EXPECT_EQ(welcomeShow(), "0");
}

TEST_F(WelcomeTest, BatchResizeRunsTheCommandWhileTheWindowIsHidden) {
    frmWelcome w;
    w.show();
    // Starts as true, so the check below fails if the command is not run at all.
    bool visibleDuringCommand = true;
    // Replaces the fixture's hook, so it has to record the key itself. It holds references to
    // locals of this test; TearDown drops it before another test can call it.
    basThumbs::hooks().toolBarButtonClick = [&](const QString& key) {
        commands << key;
        visibleDuringCommand = w.isVisible();
    };
    w.btnBatchResize->click();
    EXPECT_EQ(commands, QStringList{"btnCreate"});
    EXPECT_FALSE(visibleDuringCommand);
    EXPECT_EQ(gWelcomeChoice, 0);
}

TEST_F(WelcomeTest, WebButtonOpensTheProductSiteAndTheWindowStays) {
    frmWelcome w;
    w.show();
    w.btnWeb->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(kProductWebAddress));
    EXPECT_TRUE(w.isVisible());
}

TEST_F(WelcomeTest, WebButtonWithoutBrowserSaysSoAndTheWindowStays) {
    // Overrides the finder from SetUp. With no browser found, the opener must not be called, and
    // the message is the only box shown.
    weblaunch::SetBrowserFinderForTests([] { return false; });
    frmWelcome w;
    w.show();
    w.btnWeb->click();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(QuestionService::instance().history().size(), 1u);
    EXPECT_EQ(QuestionService::instance().history()[0].title, "Browser Not Found");
    EXPECT_TRUE(w.isVisible());
}

}  // namespace
