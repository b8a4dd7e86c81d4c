#pragma once
// The overwrite question "Warning..." of the batch run: the existing and the new picture side by
// side, an option for this file (Overwrite, Sequential, Skip, Rename) and the answers Yes,
// Yes To All, No and No to All. The answers go to gOverwriteYes, gOverwriteNo,
// gOverwriteYesToAll and gOverwriteNoToAll; the window is only hidden after an answer, so its
// option and the answers carry over from one picture to the next until
// basThumbs::ResetOverwritePrompts.
#include <QDialog>
#include <string>

class CandyButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class ucCanvas;

class frmWarning : public QDialog {
    Q_OBJECT
public:
    // What the batch step does with an output file that exists.
    enum class Decision { Skip, Overwrite, Rename, Sequential };

    // The one instance, loaded on first use and never unloaded.
    static frmWarning& instance();

    // The full path of the existing output file; Yes with Rename rewrites it.
    std::string TargetFile;

    // The decision that needs no question: No to All skips; Yes To All with Overwrite or
    // Sequential chosen repeats that. False when the question has to be asked.
    bool AnswerWithoutAsking(Decision& decision) const;
    // The decision after the window closed. No and No to All always skip, whatever option is
    // chosen; Rename writes to TargetFile, which Yes has rewritten.
    Decision AnswerAfterClose() const;

    QLabel* Label2 = nullptr;
    QLabel* lblText = nullptr;
    QLabel* Image1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    ucCanvas* CanvasNew = nullptr;
    ucCanvas* CanvasExisting = nullptr;
    QLabel* lblOrigName = nullptr;
    QLabel* lblOrigWidth = nullptr;
    QLabel* lblOrigHeight = nullptr;
    QLabel* lblOrigFileType = nullptr;
    QLabel* lblDateCreated = nullptr;
    QLabel* lblNewOrig = nullptr;
    QLabel* LBLNewNew = nullptr;
    QLabel* lblNewWidth = nullptr;
    QLabel* lblNewHeight = nullptr;
    QLabel* lblNewFileType = nullptr;
    QGroupBox* Frame3 = nullptr;
    QRadioButton* optOverWrite = nullptr;
    QRadioButton* optSeq = nullptr;
    QRadioButton* optSkip = nullptr;
    QRadioButton* optRename = nullptr;
    QLabel* lblRename = nullptr;
    QLineEdit* txtRename = nullptr;
    CandyButton* Yes = nullptr;
    CandyButton* btnYesAll = nullptr;
    CandyButton* No = nullptr;
    CandyButton* boolNoToAll = nullptr;

public slots:
    // Closing the window without an answer (Esc, the close box) counts as No.
    void reject() override;

protected:
    // Each question opens with the focus on Yes, so Return answers with the chosen option.
    void showEvent(QShowEvent* e) override;

private:
    frmWarning();
    void Yes_Click();
    void btnYesAll_Click();
    void No_Click();
    void boolNoToAll_Click();
    void optOther_Click();
    void optRename_Click();
    void Answered();
};
