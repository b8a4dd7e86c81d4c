#pragma once
// Every modal question, message box and modal window of the program passes through this one
// service. In normal use it shows the message box or runs the window's exec(). A test can
// script it: queued answers are taken in order, every question is recorded (kind, title,
// text, buttons, answer, the window it opens over), and an unanswered question in scripted mode
// returns the cancel answer at once instead of blocking.
#include <QString>

#include <deque>
#include <functional>
#include <vector>

class QDialog;
class QWidget;

// MsgBox button sets and answers, with the values the program's code uses.
namespace vb {
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
};
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };
}  // namespace vb

class QuestionService {
public:
    struct Record {
        QString kind;   // "MsgBox" or the modal window's objectName
        QString title;
        QString text;
        int buttons = 0;
        int answer = 0;
        bool answered = true;  // false when scripted mode had no answer queued
        QString details;       // the detailed text a message box offers below its text
        QString owner;         // the objectName of the window the question opens over ("" for none)
    };
    using DialogScript = std::function<int(QDialog&)>;
    using OwnerFinder = std::function<QWidget*()>;

    static QuestionService& instance();

    // MsgBox: shows `text` with the button set and icon in `buttons`, the focus on the default
    // button; returns a vb answer. Esc and the close box give `escapeAnswer`, by default the
    // set's answer that changes nothing (Cancel, No for Yes/No, Abort, OK); a question whose
    // No still does something (go on without saving) asks for vbCancel instead. `details`, when
    // given, is offered behind the box's "Show Details..." button in an area that scrolls, so a
    // long list keeps the box within the screen. The box opens over `parent`'s window, the window
    // that asks; without one, over the window the owner finder names. Once answered, that window
    // is the active one again.
    int msgBox(const QString& text, int buttons = vb::vbOKOnly, const QString& title = QString(),
               QWidget* parent = nullptr, int escapeAnswer = 0, const QString& details = QString());

    // Runs a modal window. Scripted: the next queued script acts on the window (sets fields,
    // clicks buttons) and its return value is the result; without one the window is rejected.
    int execDialog(QDialog& dialog);

    // Once the program's end has closed questions (ProgramEnd.h: a termination request), no
    // question is shown: each gives the answer Esc gives and each modal window is rejected at
    // once. dismissOpen closes the menus, questions and modal windows open now the same way.
    void dismissOpen();

    // Names the window a question opens over when its caller gives none.
    void setOwnerFinder(OwnerFinder finder);

    // Test side.
    void setScripted(bool scripted);
    bool scripted() const { return scripted_; }
    void queueAnswer(int answer);                // the next msgBox returns this
    void queueDialog(DialogScript script);       // the next execDialog runs this
    const std::vector<Record>& history() const { return history_; }
    void clear();

private:
    bool scripted_ = false;
    std::deque<int> answers_;
    std::deque<DialogScript> scripts_;
    OwnerFinder ownerFinder_;
    std::vector<Record> history_;
};

// The program's MsgBox call.
inline int MsgBox(const QString& text, int buttons = vb::vbOKOnly, const QString& title = QString()) {
    return QuestionService::instance().msgBox(text, buttons, title);
}
