/*
 * Checks the program's message box with its "Do not show this again." memory, the reading of a
 * JPEG-style quality from a combo box, the question about unsaved changes, the overwrite flags and
 * the mat behind a picture. Most box tests first queue a script with QuestionService, then call
 * ShowMsgBoxX, which runs the script on the real frmMsgboxX, and last compare the answer with what
 * the settings hold. The answers are 0 for OK or a closed box, 1 for Yes, 2 for No and 3 for a box
 * skipped because of an earlier tick. One test turns the scripting off and presses keys in the
 * visible window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "MainWindowStandIn.h"
#include "platform/Settings.h"
#include "shell/basThumbs.h"
#include "shell/frmMsgboxX.h"
#include "support/ModalWindow.h"

namespace {

// The default "missing" tells a key that was never written from one stored as "0".
std::string Stored(const std::string& key) {
    return settings::GetSetting(settings::kAppName, "Settings", key, "missing");
}

// Scripts the next message box: optionally ticks "Do not show this again.", then presses a
// button by name (or none, closing the window), and keeps what the window showed.
struct BoxSeen {
    QString text;
    bool checkShown = false, okShown = false, yesShown = false, noShown = false;
};

// Must be called before ShowMsgBoxX. The script keeps a reference to seen, which therefore has to
// live until the box has run; tick and button are copied.
void Answer(BoxSeen& seen, bool tick, const char* button) {
    QuestionService::instance().queueDialog([&seen, tick, button](QDialog& d) {
        auto* box = qobject_cast<frmMsgboxX*>(&d);
        // A dialog of another type is answered with -1 and leaves seen as it was.
        if (!box) return -1;
        seen.text = box->rtfText->toPlainText();
        // isHidden() tells whether the control itself was hidden. isVisible() would also be false
        // for a control in a box that is not on the screen.
        seen.checkShown = !box->chkNoShow->isHidden();
        seen.okShown = !box->OK->isHidden();
        seen.yesShown = !box->Yes->isHidden();
        seen.noShown = !box->No->isHidden();
        if (tick) box->chkNoShow->click();
        if (button)
            box->findChild<QPushButton*>(button)->click();
        else
            box->reject();
        // The click or reject() above has already ended the dialog, so its own result is passed
        // on.
        return box->result();
    });
}

class MsgBox : public ShellFixture {};

TEST_F(MsgBox, MsgBoxOkRemembersTickAcrossCalls) {
    BoxSeen seen;
    Answer(seen, true, "OK");
    EXPECT_EQ(basThumbs::ShowMsgBoxX(nullptr, "MsgBoxOK", "Tip1", "Resize first.", false), 0);
    EXPECT_EQ(seen.text, "Resize first.");
    EXPECT_TRUE(gMsgBoxNoShow);
    EXPECT_EQ(Stored("Tip1"), "1");

    // The count is taken before the second call, for which no script is queued: the "1" stored
    // under Tip1 must be enough to skip the box.
    const size_t asked = QuestionService::instance().history().size();
    EXPECT_EQ(basThumbs::ShowMsgBoxX(nullptr, "MsgBoxOK", "Tip1", "Resize first.", false), 3);
    EXPECT_EQ(gMsgBoxAnswer, 3);
    EXPECT_EQ(QuestionService::instance().history().size(), asked);  // nothing shown
}

TEST_F(MsgBox, MsgBoxOkUntickedStoresZero) {
    // A stored "0" must not hide the box, as a "1" would.
    settings::SaveSetting(settings::kAppName, "Settings", "Tip2", "0");
    BoxSeen seen;
    Answer(seen, false, "OK");
    EXPECT_EQ(basThumbs::ShowMsgBoxX(nullptr, "MsgBoxOK", "Tip2", "x", false), 0);
    EXPECT_EQ(Stored("Tip2"), "0");
    EXPECT_TRUE(seen.checkShown);
}

TEST_F(MsgBox, HelpTipStoresOnlyATick) {
    BoxSeen seen;
    Answer(seen, false, "OK");
    basThumbs::ShowMsgBoxX(nullptr, "HelpTip", "Help1", "x", false);
    // For this kind an unticked OK leaves the key absent; it does not write "0".
    EXPECT_EQ(Stored("Help1"), "missing");

    Answer(seen, true, "OK");
    basThumbs::ShowMsgBoxX(nullptr, "HelpTip", "Help1", "x", false);
    EXPECT_EQ(Stored("Help1"), "1");
    EXPECT_EQ(basThumbs::ShowMsgBoxX(nullptr, "HelpTip", "Help1", "x", false), 3);
}

TEST_F(MsgBox, KindIsComparedWithCase) {
    // With the kind spelled "MsgBoxOK" this "1" would skip the box and give 3. In lower case it is
    // another kind, so the box is shown and the unticked OK leaves the "1" alone.
    settings::SaveSetting(settings::kAppName, "Settings", "Tip3", "1");
    BoxSeen seen;
    Answer(seen, false, "OK");
    EXPECT_EQ(basThumbs::ShowMsgBoxX(nullptr, "msgboxok", "Tip3", "x", false), 0);
    EXPECT_EQ(seen.text, "x");
    EXPECT_EQ(Stored("Tip3"), "1");
}

TEST_F(MsgBox, NoShowHideHidesTheBoxAndStoresNothing) {
    BoxSeen seen;
    // The script clicks the check box although it is hidden, so the missing key below shows that
    // the kind, not the lack of a tick, prevents storing.
    Answer(seen, true, "OK");
    basThumbs::ShowMsgBoxX(nullptr, "MsgBoxNoShowHide", "Tip4", "x", false);
    EXPECT_FALSE(seen.checkShown);
    EXPECT_EQ(Stored("Tip4"), "missing");
}

TEST_F(MsgBox, ButtonsFollowTheYesNoFlag) {
    BoxSeen seen;
    Answer(seen, false, "No");
    EXPECT_EQ(basThumbs::ShowMsgBoxX(nullptr, "Other", "k", "Go on?", true), 2);
    EXPECT_TRUE(seen.yesShown && seen.noShown);
    EXPECT_FALSE(seen.okShown);

    Answer(seen, false, "Yes");
    EXPECT_EQ(basThumbs::ShowMsgBoxX(nullptr, "Other", "k", "Go on?", true), 1);

    Answer(seen, false, "OK");
    EXPECT_EQ(basThumbs::ShowMsgBoxX(nullptr, "Other", "k", "Done.", false), 0);
    EXPECT_TRUE(seen.okShown);
    EXPECT_FALSE(seen.yesShown || seen.noShown);
}

TEST_F(MsgBox, ClosingWithoutButtonReadsAsOk) {
    BoxSeen seen;
    Answer(seen, false, nullptr);
    // The box offers Yes and No, yet closing it gives 0, which neither button does. Callers can so
    // tell a dismissed question from a No.
    EXPECT_EQ(basThumbs::ShowMsgBoxX(nullptr, "Other", "k", "Go on?", true), 0);
}

// The box as a user meets it (the TIFF filter refusal is one): it opens with the focus on OK, or
// on Yes, so Return answers with that button; Esc closes it as the close box does, answering 0.
TEST_F(MsgBox, RealBoxTakesReturnAndEscFromTheKeyboard) {
    // Without scripting the box runs its own modal loop, so focus and keys behave as they do for a
    // user.
    QuestionService::instance().setScripted(false);
    struct Case {
        bool yesNo;
        int key;
        int answer;
    } cases[] = {{false, Qt::Key_Return, 0},
                 {false, Qt::Key_Escape, 0},
                 {true, Qt::Key_Return, 1},
                 {true, Qt::Key_Escape, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key == Qt::Key_Return ? "Return" : "Esc");
        QString focused;
        bool closedByKey = false;
        // Set up before the call below, because ShowMsgBoxX does not return until the box is
        // closed.
        testsupport::WhenModalShows<frmMsgboxX>([&](frmMsgboxX& box) {
            QWidget* focus = box.focusWidget();
            focused = focus ? focus->objectName() : QString();
            // Sent to the control with the focus, as a real key press would be; the box itself is
            // the fallback when nothing has it.
            QTest::keyClick(focus ? focus : &box, Qt::Key(c.key));
            closedByKey = !box.isVisible();
            // If the key did not close the box, this does, so that the test fails and does not
            // hang. No answers 2, which no case expects.
            if (box.isVisible()) box.No->click();
        });
        // 7 is none of the expected answers, so a value left over from the round before cannot
        // pass for a new one.
        gMsgBoxAnswer = 7;
        EXPECT_EQ(basThumbs::ShowMsgBoxX(nullptr, "Other", "k", "TIFF?", c.yesNo), c.answer);
        EXPECT_EQ(focused, c.yesNo ? "Yes" : "OK");
        EXPECT_TRUE(closedByKey);
    }
    // The service is shared by all tests, so scripting has to be on again for the next one.
    QuestionService::instance().setScripted(true);
}

// The five names are compared with case, so "medium quality" falls to 97 like any text that is not
// a number. Fractions ending in a half go to the even neighbour: 80.5 gives 80 and 81.5 gives 82.
TEST(QualityFromCombo, NamesNumbersAndEverythingElse) {
    const std::pair<const char*, int> cases[] = {{"Highest Quality", 95},
                                                 {"Higher Quality", 85},
                                                 {"Medium Quality", 75},
                                                 {"Lower Quality", 65},
                                                 {"Lowest Quality", 50},
                                                 {"80", 80},
                                                 {"100", 100},
                                                 {"80.5", 80},
                                                 {"81.5", 82},
                                                 {"medium quality", 97},
                                                 {"", 97},
                                                 {"abc", 97}};
    for (const auto& [text, quality] : cases) {
        QComboBox combo;
        // An edit text can be set in an editable combo box alone; there it need not be one of the
        // list's entries.
        combo.setEditable(true);
        combo.setEditText(text);
        EXPECT_EQ(basThumbs::QualityFromCombo(&combo), quality) << text;
    }
}

class SaveChanges : public ShellFixture {
protected:
    void TearDown() override {
        // The flag is global; left set, it would make a later test ask about saving.
        gPictureChanged = false;
        ShellFixture::TearDown();
    }
};

TEST_F(SaveChanges, UnchangedPictureAsksNothing) {
    gPictureChanged = false;
    EXPECT_TRUE(basThumbs::ConfirmSaveChanges());
    EXPECT_TRUE(QuestionService::instance().history().empty());
}

TEST_F(SaveChanges, NoGoesOnWithoutSaving) {
    gPictureChanged = true;
    QuestionService::instance().queueAnswer(vb::vbNo);
    // True means that the caller may go on, not that anything was saved.
    EXPECT_TRUE(basThumbs::ConfirmSaveChanges());
    EXPECT_TRUE(main->exportCalls.empty());
    ASSERT_EQ(QuestionService::instance().history().size(), 1u);
    const auto& asked = QuestionService::instance().history().front();
    EXPECT_EQ(asked.text,
              "The picture appears to have changed.\r\nWould you like to save it first? Select 'Yes' to save "
              "changes,\r\nor'No' to continue without saving changes.");
    EXPECT_EQ(asked.buttons, vb::vbYesNo);
    // Answering No does not mark the picture as unchanged; the flag is left for the caller.
    EXPECT_TRUE(gPictureChanged);
}

TEST_F(SaveChanges, YesGoesOnOnlyAfterASuccessfulSave) {
    gPictureChanged = true;
    QuestionService::instance().queueAnswer(vb::vbYes);
    EXPECT_TRUE(basThumbs::ConfirmSaveChanges());
    ASSERT_EQ(main->exportCalls.size(), 1u);
    EXPECT_EQ(main->exportCalls.front(), "");

    main->exportResult = false;  // cancelled in the Save dialog, or the write failed
    QuestionService::instance().queueAnswer(vb::vbYes);
    EXPECT_FALSE(basThumbs::ConfirmSaveChanges());
}

// Esc or the close box on the question (the answer they give, here given in advance) changes
// nothing: nothing is saved, and the close, open or paste that asked does not go on.
TEST_F(SaveChanges, DismissedStopsTheCallerAndSavesNothing) {
    gPictureChanged = true;
    QuestionService::instance().queueAnswer(vb::vbCancel);
    EXPECT_FALSE(basThumbs::ConfirmSaveChanges());
    EXPECT_TRUE(main->exportCalls.empty());
    EXPECT_TRUE(gPictureChanged);
}

TEST(OverwritePrompts, ResetSetsNoAndClearsTheRest) {
    gOverwriteNo = false;
    // Each of the five flags starts at the opposite of its expected value, so a flag that the
    // reset missed would show.
    gMultiEditMode = gOverwriteYesToAll = gOverwriteNoToAll = gOverwriteYes = true;
    basThumbs::ResetOverwritePrompts();
    EXPECT_TRUE(gOverwriteNo);
    EXPECT_FALSE(gMultiEditMode || gOverwriteYesToAll || gOverwriteNoToAll || gOverwriteYes);
}

class ButtonShadow : public ShellFixture {};

TEST_F(ButtonShadow, MatFramesThePictureByFiveUnits) {
    // Picture and mat have the same parent, so their geometries are in the same coordinates and
    // can be compared directly.
    QWidget picture(&main->widget);
    QLabel mat(&main->widget);
    picture.setGeometry(50, 40, 100, 80);
    mat.hide();
    main->image2 = &picture;
    main->backMat = &mat;

    basThumbs::ShowButtonShadow(true);
    // Five units on every side: 50 - 5 = 45, 40 - 5 = 35, 100 + 10 = 110 and 80 + 10 = 90.
    EXPECT_EQ(mat.geometry(), QRect(45, 35, 110, 90));
    EXPECT_TRUE(mat.hasScaledContents());
    EXPECT_FALSE(mat.isHidden());

    basThumbs::ShowButtonShadow(false);
    EXPECT_TRUE(mat.isHidden());
}

}  // namespace
