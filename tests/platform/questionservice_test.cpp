#include "platform/qt/QuestionService.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

namespace {

class QuestionServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& q = QuestionService::instance();
        q.setScripted(true);
        q.clear();
    }
    void TearDown() override {
        QuestionService::instance().setScripted(true);
        QuestionService::instance().clear();
    }
};

}  // namespace

TEST_F(QuestionServiceTest, ScriptedAnswersAreTakenInOrderAndRecorded) {
    auto& q = QuestionService::instance();
    q.queueAnswer(vb::vbNo);
    q.queueAnswer(vb::vbYes);
    EXPECT_EQ(MsgBox("Overwrite File?", vb::vbYesNo + vb::vbQuestion), vb::vbNo);
    EXPECT_EQ(q.msgBox("Second", vb::vbYesNoCancel, "Own title"), vb::vbYes);
    ASSERT_EQ(q.history().size(), 2u);
    EXPECT_EQ(q.history()[0].kind, "MsgBox");
    EXPECT_EQ(q.history()[0].title, "Lumarind");  // no title: the application's name
    EXPECT_EQ(q.history()[0].text, "Overwrite File?");
    EXPECT_EQ(q.history()[0].buttons, vb::vbYesNo + vb::vbQuestion);
    EXPECT_EQ(q.history()[1].title, "Own title");
    EXPECT_TRUE(q.history()[1].answered);
}

TEST_F(QuestionServiceTest, UnansweredQuestionGivesTheSetsCancelAnswer) {
    struct Case {
        int buttons;
        int want;
    } cases[] = {
        {vb::vbOKOnly, vb::vbOK},          {vb::vbOKCancel, vb::vbCancel},
        {vb::vbYesNoCancel, vb::vbCancel}, {vb::vbYesNo + vb::vbExclamation, vb::vbNo},
        {vb::vbRetryCancel, vb::vbCancel}, {vb::vbAbortRetryIgnore, vb::vbAbort},
    };
    auto& q = QuestionService::instance();
    for (const auto& c : cases) {
        EXPECT_EQ(MsgBox("?", c.buttons), c.want) << c.buttons;
        EXPECT_FALSE(q.history().back().answered);
        EXPECT_EQ(q.history().back().answer, c.want);
    }
}

TEST_F(QuestionServiceTest, DialogScriptActsOnTheWindow) {
    auto& q = QuestionService::instance();
    QDialog dlg;
    dlg.setObjectName("frmTest");
    auto* edit = new QLineEdit(&dlg);
    q.queueDialog([edit](QDialog& d) {
        edit->setText("typed");
        d.accept();
        return d.result();
    });
    EXPECT_EQ(q.execDialog(dlg), QDialog::Accepted);
    EXPECT_EQ(edit->text(), "typed");
    // Without a script the window is rejected at once.
    EXPECT_EQ(q.execDialog(dlg), QDialog::Rejected);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    ASSERT_EQ(q.history().size(), 2u);
    EXPECT_EQ(q.history()[0].kind, "frmTest");
    EXPECT_TRUE(q.history()[0].answered);
    EXPECT_FALSE(q.history()[1].answered);
}

// Normal mode shows a real message box; a timer clicks its button.
TEST_F(QuestionServiceTest, NormalModeShowsTheBoxWithTheButtonSet) {
    auto& q = QuestionService::instance();
    q.setScripted(false);
    QString seenTitle;
    int seenButtons = 0;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    Qt::TextFormat seenFormat = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenTitle = box->windowTitle();
        seenFormat = box->textFormat();
        seenButtons = static_cast<int>(box->buttons().size());
        seenIcon = box->icon();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(q.msgBox("Replace 'odd <b> & \"q\".jpg'?", vb::vbYesNoCancel + vb::vbExclamation), vb::vbNo);
    EXPECT_EQ(seenTitle, "Lumarind");
    // A file name in the text is shown as it is, never read as markup.
    EXPECT_EQ(seenFormat, Qt::PlainText);
    EXPECT_EQ(seenButtons, 3);
    EXPECT_EQ(seenIcon, QMessageBox::Warning);
}
