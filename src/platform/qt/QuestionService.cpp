#include "platform/qt/QuestionService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "platform/qt/ProgramEnd.h"

namespace {

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<ButtonSpec> buttonsOf(int style) {
    using B = QMessageBox::StandardButton;
    switch (style & 7) {
        case vb::vbOKCancel:
            return {{B::Ok, vb::vbOK}, {B::Cancel, vb::vbCancel}};
        case vb::vbAbortRetryIgnore:
            return {{B::Abort, vb::vbAbort}, {B::Retry, vb::vbRetry}, {B::Ignore, vb::vbIgnore}};
        case vb::vbYesNoCancel:
            return {{B::Yes, vb::vbYes}, {B::No, vb::vbNo}, {B::Cancel, vb::vbCancel}};
        case vb::vbYesNo:
            return {{B::Yes, vb::vbYes}, {B::No, vb::vbNo}};
        case vb::vbRetryCancel:
            return {{B::Retry, vb::vbRetry}, {B::Cancel, vb::vbCancel}};
        default:
            return {{B::Ok, vb::vbOK}};
    }
}

QMessageBox::Icon iconOf(int style) {
    switch (style & 0x70) {
        case vb::vbCritical:
            return QMessageBox::Critical;
        case vb::vbQuestion:
            return QMessageBox::Question;
        case vb::vbExclamation:
            return QMessageBox::Warning;
        case vb::vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// The answer a box gives when it is dismissed without a choice: Cancel where the set has one,
// otherwise No for Yes/No, Abort for Abort/Retry/Ignore, OK for OK alone.
int closeAnswer(int style) {
    switch (style & 7) {
        case vb::vbOKCancel:
        case vb::vbYesNoCancel:
        case vb::vbRetryCancel:
            return vb::vbCancel;
        case vb::vbYesNo:
            return vb::vbNo;
        case vb::vbAbortRetryIgnore:
            return vb::vbAbort;
        default:
            return vb::vbOK;
    }
}

// A message box that Esc and the close box dismiss without choosing a button, so the caller
// gets the question's own answer for a dismissal.
class AnswerBox : public QMessageBox {
public:
    AnswerBox(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget* parent)
        : QMessageBox(icon, title, text, QMessageBox::NoButton, parent) {}

    bool dismissed() const { return dismissed_; }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->matches(QKeySequence::Cancel)) {
            e->accept();
            dismiss();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        e->accept();
        if (!clickedButton()) dismiss();
    }

private:
    void dismiss() {
        dismissed_ = true;
        done(QDialog::Rejected);
    }

    bool dismissed_ = false;
};

QString applicationTitle() {
    QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Lumarind") : name;
}

}  // namespace

QuestionService& QuestionService::instance() {
    static QuestionService service;
    return service;
}

int QuestionService::msgBox(const QString& text, int buttons, const QString& title, QWidget* parent,
                            int escapeAnswer, const QString& details) {
    if (escapeAnswer == 0) escapeAnswer = closeAnswer(buttons);
    if (programend::QuestionsClosed()) return escapeAnswer;
    if (!parent && ownerFinder_) parent = ownerFinder_();
    Record rec;
    rec.kind = QStringLiteral("MsgBox");
    rec.title = title.isEmpty() ? applicationTitle() : title;
    rec.text = text;
    rec.buttons = buttons;
    rec.details = details;
    if (parent) rec.owner = parent->window()->objectName();
    if (scripted_) {
        if (answers_.empty()) {
            rec.answer = closeAnswer(buttons);
            rec.answered = false;
        } else {
            rec.answer = answers_.front();
            answers_.pop_front();
        }
        history_.push_back(rec);
        return rec.answer;
    }

    const QPointer<QWidget> asker = parent ? parent->window() : nullptr;
    // The box belongs to the window that asks, which may go while the box is open and take it along.
    QPointer<AnswerBox> box = new AnswerBox(iconOf(buttons), rec.title, text, parent);
    // Messages name files and repeat what users typed: shown as they are, never as markup.
    box->setTextFormat(Qt::PlainText);
    if (!details.isEmpty()) box->setDetailedText(details);
    auto specs = buttonsOf(buttons);
    for (const auto& s : specs) box->addButton(s.button);
    // vbDefaultButton2/3 (256, 512) pick the second or third button as the default; setting it
    // also gives it the focus, so Return answers with it.
    std::size_t def = static_cast<std::size_t>((buttons >> 8) & 3);
    if (def >= specs.size()) def = 0;
    box->setDefaultButton(specs[def].button);
    box->exec();
    int answer = escapeAnswer;
    if (box && !box->dismissed()) {
        for (const auto& s : specs)
            if (box->clickedButton() == box->button(s.button)) answer = s.answer;
    }
    delete box.data();
    if (asker && asker->isVisible() && !asker->isActiveWindow()) asker->activateWindow();
    return answer;
}

int QuestionService::execDialog(QDialog& dialog) {
    if (programend::QuestionsClosed()) {
        dialog.reject();
        return QDialog::Rejected;
    }
    // Only a scripted run keeps the history; a normal run would only let it grow.
    if (scripted_) {
        Record rec;
        rec.kind = dialog.objectName();
        rec.title = dialog.windowTitle();
        if (scripts_.empty()) {
            dialog.reject();
            rec.answer = QDialog::Rejected;
            rec.answered = false;
        } else {
            DialogScript script = std::move(scripts_.front());
            scripts_.pop_front();
            rec.answer = script(dialog);
        }
        history_.push_back(rec);
        return rec.answer;
    }
    return dialog.exec();
}

void QuestionService::dismissOpen() {
    // Menus first, then the modal windows from the innermost out; each one's exec returns to
    // the code that asked, which gets the answer of a dismissal.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close()) break;
    }
    for (int round = 0; round < 100; ++round) {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal) break;
        modal->reject();
        if (modal->isVisible()) modal->hide();
    }
}

void QuestionService::setOwnerFinder(OwnerFinder finder) {
    ownerFinder_ = std::move(finder);
}

void QuestionService::setScripted(bool scripted) {
    scripted_ = scripted;
}

void QuestionService::queueAnswer(int answer) {
    answers_.push_back(answer);
}

void QuestionService::queueDialog(DialogScript script) {
    scripts_.push_back(std::move(script));
}

void QuestionService::clear() {
    answers_.clear();
    scripts_.clear();
    history_.clear();
}
