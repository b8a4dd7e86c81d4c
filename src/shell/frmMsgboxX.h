#pragma once
// The program's own modal message box: the message, "Do not show this again." and the
// buttons Yes, No and OK. The answer goes to gMsgBoxAnswer (0 OK, 1 Yes, 2 No) and the
// check box's state to gMsgBoxNoShow.
#include <QDialog>

class QCheckBox;
class QPushButton;
class QTextEdit;

class frmMsgboxX : public QDialog {
    Q_OBJECT
public:
    explicit frmMsgboxX(QWidget* owner = nullptr);

    QTextEdit* rtfText = nullptr;
    QCheckBox* chkNoShow = nullptr;
    // Plain push buttons named as the program's skinned buttons, so those can replace them.
    QPushButton* Yes = nullptr;
    QPushButton* No = nullptr;
    QPushButton* OK = nullptr;

protected:
    // The box opens with the focus on its default button, OK or Yes, so Return answers.
    void showEvent(QShowEvent* e) override;

private:
    void answer(int value);
};
