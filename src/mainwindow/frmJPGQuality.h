#pragma once
// "JPEG Quality": picks the batch wizard's JPEG quality from the five quality names and the
// numbers 99 down to 40, or takes it as typed. OK hands the text to the wizard's quality list
// and has the main window refresh its size preview. There is no Cancel.
#include <QDialog>

class QComboBox;
class QLabel;
class CandyButton;

class frmJPGQuality : public QDialog {
    Q_OBJECT
public:
    explicit frmJPGQuality(QWidget* parent = nullptr);

    void btnOK_Click();

    QLabel* Label1 = nullptr;
    QComboBox* cboQuality = nullptr;
    CandyButton* btnOK = nullptr;

private:
    void Form_Load();
};
