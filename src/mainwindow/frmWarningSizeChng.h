#pragma once
// The reminder that a typed size has not been applied yet, shown modally before a save.
// Yes applies the size (the main window's Update); No keeps the current size. Unticking
// "Show this dialog" before Yes turns the reminder off.
#include <QDialog>

class QCheckBox;
class QLabel;
class CandyButton;

class frmWarningSizeChng : public QDialog {
    Q_OBJECT
public:
    explicit frmWarningSizeChng(QWidget* parent = nullptr);

    // Shows the window modally (through the question service) and unloads it afterwards.
    static void ShowModal(QWidget* owner);

    QLabel* lblImportant = nullptr;
    QLabel* lblText = nullptr;
    QLabel* lblQuestion = nullptr;
    QLabel* lblTip = nullptr;
    QLabel* lblTipText = nullptr;
    QCheckBox* chkShow = nullptr;
    CandyButton* btnYes = nullptr;
    CandyButton* btnNo = nullptr;

    void btnYes_Click();
    void btnNo_Click();

protected:
    // The window opens with the focus on Yes, so Return applies the size; Esc is No.
    void showEvent(QShowEvent* e) override;
};
