// The overwrite question: its buttons, the answers it leaves, and renaming.
#include "output/frmWarning.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "FakeSaverHost.h"
#include "controls/CandyButton.h"
#include "shell/basThumbs.h"
#include "support/ModalWindow.h"

using namespace outputtest;
using Decision = frmWarning::Decision;

namespace {

// The window and the overwrite flags are global and outlive a test, so SetUp brings the prompts,
// the chosen option and the target back to a known state. Scripted mode lets each queued function
// stand in for the user.
class WarningTest : public ::testing::Test {
protected:
    void SetUp() override {
        QuestionService::instance().clear();
        QuestionService::instance().setScripted(true);
        basThumbs::ResetOverwritePrompts();
        frmWarning& w = frmWarning::instance();
        // Clicked, not just checked, so that the window's own handler runs and undoes what a
        // previous test's option changed.
        w.optOverWrite->click();
        w.TargetFile = dir.file("photo/photo.jpg");
        std::filesystem::create_directories(dir.file("photo"));
    }
    void TearDown() override { QuestionService::instance().clear(); }

    // Shows the window modally and lets `act` work its controls.
    void Ask(const std::function<void(frmWarning&)>& act) {
        QuestionService::instance().queueDialog([&](QDialog& d) {
            // The single window can still hold the result of an earlier question. Starting from 0
            // lets a script read result() to see whether a click has closed it.
            d.setResult(0);
            act(static_cast<frmWarning&>(d));
            return d.result();
        });
        QuestionService::instance().execDialog(frmWarning::instance());
    }
    // The batch step clears these after each question.
    void AfterQuestion() { gOverwriteYes = gOverwriteNo = false; }

    testsupport::TempDir dir;
};

TEST_F(WarningTest, ButtonsSetTheAnswers) {
    struct Case {
        const char* option;
        const char* button;
        bool yes, no, yesToAll, noToAll;
        Decision after;
    };
    // Skip turns a yes into a no: with Yes it sets gOverwriteNo, and with btnYesAll it sets
    // gOverwriteNoToAll. A plain No ends in Skip whichever option is selected, as the optSeq row
    // shows.
    const Case cases[] = {
        {"optOverWrite", "Yes", true, false, false, false, Decision::Overwrite},
        {"optSeq", "Yes", true, false, false, false, Decision::Sequential},
        {"optSkip", "Yes", false, true, false, false, Decision::Skip},
        {"optOverWrite", "No", false, true, false, false, Decision::Skip},
        {"optSeq", "No", false, true, false, false, Decision::Skip},
        {"optOverWrite", "boolNoToAll", false, true, false, true, Decision::Skip},
        {"optOverWrite", "btnYesAll", true, false, true, false, Decision::Overwrite},
        {"optSkip", "btnYesAll", false, true, false, true, Decision::Skip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " + " << c.button);
        // Without this, a "to all" flag set by one row would still be up when the next row is
        // checked.
        basThumbs::ResetOverwritePrompts();
        Ask([&](frmWarning& w) {
            w.findChild<QRadioButton*>(c.option)->click();
            Click(w.findChild<CandyButton*>(c.button));
        });
        EXPECT_EQ(gOverwriteYes, c.yes);
        EXPECT_EQ(gOverwriteNo, c.no);
        EXPECT_EQ(gOverwriteYesToAll, c.yesToAll);
        EXPECT_EQ(gOverwriteNoToAll, c.noToAll);
        EXPECT_EQ(frmWarning::instance().AnswerAfterClose(), c.after);
        EXPECT_FALSE(frmWarning::instance().isVisible());
    }
}

TEST_F(WarningTest, AnswersCarryOverWithinABatch) {
    Ask([](frmWarning& w) {
        w.optSeq->click();
        Click(w.btnYesAll);
    });
    // With the single answers cleared, the decision below has to come from the "to all" flag and
    // the option still selected.
    AfterQuestion();
    Decision d{};
    ASSERT_TRUE(frmWarning::instance().AnswerWithoutAsking(d));
    EXPECT_EQ(d, Decision::Sequential);
    EXPECT_TRUE(frmWarning::instance().optSeq->isChecked()) << "the option stays for the next question";

    Ask([](frmWarning& w) {
        w.optSkip->click();
        Click(w.btnYesAll);
    });
    // No reset separates the two questions, so Yes To All from the first is followed directly by
    // the skip, and the later answer has to win.
    ASSERT_TRUE(frmWarning::instance().AnswerWithoutAsking(d));
    EXPECT_EQ(d, Decision::Skip) << "Yes To All with Skip skips the rest";

    basThumbs::ResetOverwritePrompts();
    EXPECT_FALSE(frmWarning::instance().AnswerWithoutAsking(d));
    EXPECT_TRUE(gOverwriteNo);
}

TEST_F(WarningTest, RenameReplacesOnlyTheFileName) {
    Ask([](frmWarning& w) {
        w.optRename->click();
        // isVisibleTo asks whether the control would show if the window did, so the check holds
        // even while the window itself is not on screen.
        EXPECT_FALSE(w.btnYesAll->isVisibleTo(&w));
        EXPECT_TRUE(w.txtRename->isVisibleTo(&w));
        w.txtRename->setText("new.jpg");
        Click(w.Yes);
    });
    frmWarning& w = frmWarning::instance();
    // The typed extension is dropped from the box and the target's own is put back: "new.jpg"
    // becomes "new", then photo/new.jpg in the same folder.
    EXPECT_EQ(w.txtRename->text(), "new");
    EXPECT_EQ(w.TargetFile, dir.file("photo/new.jpg"));
    EXPECT_EQ(w.AnswerAfterClose(), Decision::Rename);
    Ask([](frmWarning& w) {
        w.optSeq->click();
        EXPECT_TRUE(w.btnYesAll->isVisibleTo(&w));
        // Choosing another option empties the box, so a name typed for one file is not carried
        // over to the next.
        EXPECT_TRUE(w.txtRename->text().isEmpty());
        Click(w.No);
    });
}

TEST_F(WarningTest, RenameRefusesEmptyUnsafeAndExistingNames) {
    testsupport::writeFile(dir.file("photo/taken.jpg"), "x");
    int clicks = 0;
    Ask([&](frmWarning& w) {
        w.optRename->click();
        // "taken" has no extension, yet it is refused because photo/taken.jpg exists: the check is
        // made on the completed name. A refused name leaves the window open, so one script can try
        // them all.
        for (const char* name : {"", "   ", "../evil", "sub/evil", ".jpg", "taken"}) {
            w.txtRename->setText(name);
            Click(w.Yes);
            ++clicks;
            EXPECT_FALSE(gOverwriteYes) << name;
            EXPECT_EQ(w.result(), 0) << "the window stays open for " << name;
        }
        w.txtRename->setText("fresh");
        Click(w.Yes);
    });
    EXPECT_EQ(clicks, 6);
    const auto& history = QuestionService::instance().history();
    std::vector<QString> messages;
    for (const auto& r : history)
        if (r.kind == "MsgBox") messages.push_back(r.text);
    // Six refusals give only three messages, so some names are turned down without one. "taken" is
    // tried last, which puts its message at index 2.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2], "File Exists please try another name.");
    EXPECT_TRUE(gOverwriteYes);
    EXPECT_EQ(frmWarning::instance().TargetFile, dir.file("photo/fresh.jpg"));
}

TEST_F(WarningTest, ClosingTheWindowCountsAsNo) {
    QuestionService::instance().execDialog(frmWarning::instance());  // no script: the window is closed
    EXPECT_TRUE(gOverwriteNo);
    EXPECT_FALSE(gOverwriteYes);
    EXPECT_EQ(frmWarning::instance().AnswerAfterClose(), Decision::Skip);
}

TEST_F(WarningTest, YesToAllAfterAResetOverwrites) {
    basThumbs::ResetOverwritePrompts();
    // The script picks no option, so this shows which one is in force right after a reset.
    Ask([](frmWarning& w) { Click(w.btnYesAll); });
    EXPECT_EQ(frmWarning::instance().AnswerAfterClose(), Decision::Overwrite);
}

}  // namespace

// The question as a user meets it: it opens with the focus on Yes, so Return answers Yes with
// the chosen option, and Esc answers No, which writes nothing.
TEST_F(WarningTest, ReturnAndEscFromTheKeyboard) {
    // Real modal mode is needed here, because the keys must travel through Qt's own focus and
    // dialog handling.
    QuestionService::instance().setScripted(false);
    for (const auto key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Esc");
        // Otherwise the yes left by Return would still be set when Esc is checked.
        AfterQuestion();
        QString focused;
        bool answered = false;
        // Registered before execDialog, which does not return until the window closes.
        testsupport::WhenModalShows<frmWarning>([&, key](frmWarning& w) {
            QWidget* focus = w.focusWidget();
            focused = focus ? focus->objectName() : QString();
            QTest::keyClick(focus ? focus : &w, key);
            answered = !w.isVisible();
            // If the key did not close the window, this does, so the test fails on `answered` and
            // does not hang in the modal loop.
            if (w.isVisible()) emit w.boolNoToAll->Click();
        });
        QuestionService::instance().execDialog(frmWarning::instance());
        EXPECT_EQ(focused, "Yes");
        EXPECT_TRUE(answered);
        EXPECT_EQ(gOverwriteYes, key == Qt::Key_Return);
        EXPECT_EQ(gOverwriteNo, key == Qt::Key_Escape);
        EXPECT_FALSE(gOverwriteYesToAll || gOverwriteNoToAll);
    }
    QuestionService::instance().setScripted(true);
}
