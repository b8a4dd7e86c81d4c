#pragma once
// The start screen: open a picture, reopen the last one, start a batch resize, read the
// getting-started or tutorial help pages, or visit the product's web site. The choice goes
// back to start-up through gWelcomeChoice; unticking "Show This Welcome Screen at Startup"
// is stored however the window closes (a choice, Close, the close box, Esc).
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class frmWelcome : public QDialog {
    Q_OBJECT
public:
    explicit frmWelcome(QWidget* parent = nullptr);

    // Stores "0" in "Welcome"/"Show" when the box is not ticked; otherwise does nothing.
    void SetWelcome();

    void btnOpen_Click();
    void btnLastEdited_Click();
    void btnStart_Click();
    void btnTutorials_Click();
    void btnBatchResize_Click();
    void btnWeb_Click();
    void btnClose_Click();
    void Image2_Click();

    // Every way of closing the window ends here, so the tick is stored on each.
    void done(int result) override;

    QPushButton* btnOpen = nullptr;
    QPushButton* btnLastEdited = nullptr;
    QPushButton* btnBatchResize = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnTutorials = nullptr;
    QPushButton* btnWeb = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* Image2 = nullptr;
    QCheckBox* chkShowWelcome = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;

private:
    void closeWindow();
};
