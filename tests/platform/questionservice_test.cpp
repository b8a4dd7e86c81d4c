#include "platform/qt/QuestionService.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "platform/qt/ProgramEnd.h"
#include "support/ModalWindow.h"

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

namespace {

// Shows a real box and hands it to `act` once it is up; returns the answer.
int AnswerRealBox(int buttons, const std::function<void(QMessageBox&)>& act, int escapeAnswer = 0) {
    QuestionService::instance().setScripted(false);
    testsupport::WhenModalShows<QMessageBox>([act](QMessageBox& box) {
        act(box);
        // A box the action left open is answered, so the test goes on.
        if (box.isVisible() && !box.buttons().isEmpty()) box.buttons().first()->click();
    });
    const int answer = QuestionService::instance().msgBox("?", buttons, QString(), nullptr, escapeAnswer);
    QuestionService::instance().setScripted(true);
    return answer;
}

void Key(QWidget* to, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &release);
}

// The widget that has the keyboard focus in the box: where a typed key goes.
QWidget* Focused(QMessageBox& box) {
    QWidget* focus = box.focusWidget();
    return focus ? focus : &box;
}

}  // namespace

// Every box opens with the focus on its default button, so Return answers with it; Esc and the
// close box give the answer that changes nothing, or the caller's own answer for a dismissal.
TEST_F(QuestionServiceTest, RealBoxesAnswerReturnEscAndTheCloseBox) {
    struct Case {
        const char* what;
        int buttons;
        int escapeAnswer;
        int onReturn, onEscape;
    } cases[] = {
        {"OK", vb::vbOKOnly, 0, vb::vbOK, vb::vbOK},
        {"OK/Cancel", vb::vbOKCancel, 0, vb::vbOK, vb::vbCancel},
        {"Yes/No", vb::vbYesNo | vb::vbQuestion, 0, vb::vbYes, vb::vbNo},
        {"Yes/No, No the default", vb::vbYesNo | vb::vbDefaultButton2, 0, vb::vbNo, vb::vbNo},
        {"Yes/No/Cancel", vb::vbYesNoCancel, 0, vb::vbYes, vb::vbCancel},
        {"Yes/No whose No goes on", vb::vbYesNo, vb::vbCancel, vb::vbYes, vb::vbCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool focusOnDefault = false;
        EXPECT_EQ(AnswerRealBox(
                      c.buttons,
                      [&](QMessageBox& box) {
                          focusOnDefault = box.defaultButton() &&
                                           Focused(box) == static_cast<QWidget*>(box.defaultButton());
                          Key(Focused(box), Qt::Key_Return);
                      },
                      c.escapeAnswer),
                  c.onReturn);
        EXPECT_TRUE(focusOnDefault);
        bool closedByEsc = false;
        EXPECT_EQ(AnswerRealBox(
                      c.buttons,
                      [&](QMessageBox& box) {
                          Key(Focused(box), Qt::Key_Escape);
                          closedByEsc = !box.isVisible();
                      },
                      c.escapeAnswer),
                  c.onEscape);
        EXPECT_TRUE(closedByEsc);
        EXPECT_EQ(AnswerRealBox(
                      c.buttons, [](QMessageBox& box) { box.close(); }, c.escapeAnswer),
                  c.onEscape);
    }
}

// While the program ends, a question open then is dismissed and none is shown any more.
TEST_F(QuestionServiceTest, EndingDismissesTheOpenQuestionAndShowsNoOther) {
    auto& q = QuestionService::instance();
    q.setScripted(false);
    int later = 0;
    testsupport::WhenModalShows<QMessageBox>([&](QMessageBox&) {
        programend::Request(programend::Road::TerminationRequest);
        // Not shown: a shown box would wait here for an answer that never comes.
        later = q.msgBox("Another?", vb::vbYesNo, QString(), nullptr, vb::vbCancel);
    });
    const int open = q.msgBox("Open?", vb::vbYesNo, QString(), nullptr, vb::vbCancel);
    QDialog window;
    EXPECT_EQ(q.execDialog(window), QDialog::Rejected);
    programend::ResetForTests();
    q.setScripted(true);
    EXPECT_EQ(open, vb::vbCancel);
    EXPECT_EQ(later, vb::vbCancel);
    EXPECT_FALSE(window.isVisible());
}

// A termination request closes questions as soon as it stops picture reads, before the window
// thread takes it up: a command whose read it stopped shows nothing on its way out.
TEST_F(QuestionServiceTest, QuestionsCloseOnceATerminationRequestStopsPictureReads) {
    auto& q = QuestionService::instance();
    q.queueAnswer(vb::vbYes);
    programend::StopPictureReads();
    EXPECT_TRUE(programend::QuestionsClosed());
    const int answer = q.msgBox("Shown?", vb::vbYesNo, QString(), nullptr, vb::vbCancel);
    QDialog window;
    EXPECT_EQ(q.execDialog(window), QDialog::Rejected);
    programend::ResetForTests();
    EXPECT_EQ(answer, vb::vbCancel);
    EXPECT_TRUE(q.history().empty());
    EXPECT_FALSE(programend::QuestionsClosed());
    EXPECT_EQ(q.msgBox("Shown now?", vb::vbYesNo), vb::vbYes);
}

// A question opens over the window that asks it: the one its caller names, else the one the owner
// finder names. Its record names that window; a real box is that window's, and once answered it
// leaves that window active, even if another came up meanwhile. A window that goes while its
// question is open takes the question along, which then gives the answer of a dismissal.
TEST_F(QuestionServiceTest, AQuestionOpensOverTheWindowThatAsksAndLeavesItActive) {
    auto& q = QuestionService::instance();
    QWidget asker, other;
    asker.setObjectName("asker");
    other.setObjectName("other");
    auto* field = new QLineEdit(&asker);
    asker.show();
    other.show();
    q.setOwnerFinder([&other] { return &other; });
    q.msgBox("Named?", vb::vbOKOnly, QString(), field);
    q.msgBox("Found?");
    ASSERT_EQ(q.history().size(), 2u);
    EXPECT_EQ(q.history()[0].owner, "asker");
    EXPECT_EQ(q.history()[1].owner, "other");

    q.setScripted(false);
    QWidget* over = nullptr;
    testsupport::WhenModalShows<QMessageBox>([&](QMessageBox& box) {
        over = box.parentWidget() ? box.parentWidget()->window() : nullptr;
        other.activateWindow();
        box.button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(q.msgBox("Real?", vb::vbYesNo, QString(), field), vb::vbYes);
    EXPECT_EQ(over, &asker);
    QElapsedTimer waited;
    waited.start();
    while (!asker.isActiveWindow() && waited.elapsed() < 5000) QCoreApplication::processEvents();
    EXPECT_TRUE(asker.isActiveWindow());

    auto* going = new QWidget;
    going->show();
    testsupport::WhenModalShows<QMessageBox>([going](QMessageBox&) { delete going; });
    EXPECT_EQ(q.msgBox("Gone?", vb::vbYesNo, QString(), going), vb::vbNo);
    q.setScripted(true);
    q.setOwnerFinder(nullptr);
}
