#pragma once
// The new-name question "Warning!" of the folders page: the target folder already holds pictures
// numbered after the new name, so the user either continues the count after the highest number
// or overwrites them from the first number on. The answer goes back through the two flags below,
// which the caller reads once the modal window has closed.
#include <QDialog>
#include <QStyle>

class CandyButton;
class QLabel;
class QRadioButton;

// True when the last new-name question was left by Cancel (or closed by its frame or Esc).
inline bool gNewNameCancelled = false;
// True when the last new-name question was left by Continue with "Overwrite the images" chosen;
// it keeps its value until the next Continue.
inline bool gNewNameOverwrite = false;

// The parts both numbering windows (this one and the tip) are made of.
namespace newname {
// A word-wrapped label named `name`.
QLabel* NoteLabel(QWidget* window, const char* name, const QString& text);
// The heading: the picture `Image1` showing `icon` and the bold "Important!" label `Label2`.
void NoteHeading(QWidget* window, QStyle::StandardPixmap icon, QLabel*& image, QLabel*& important);
// A skinned push button of the windows' size.
CandyButton* NoteButton(QWidget* window, const char* name, const QString& caption);
}  // namespace newname

class frmWarningNewName : public QDialog {
    Q_OBJECT
public:
    explicit frmWarningNewName(QWidget* owner = nullptr);

    void btnCancel_Click();
    void btnContinue_Click();

    QLabel* Image1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QRadioButton* Option2 = nullptr;
    QLabel* Label4 = nullptr;
    QRadioButton* optOverWrite = nullptr;
    CandyButton* btnCancel = nullptr;
    CandyButton* btnContinue = nullptr;

public slots:
    // Every way of leaving other than Continue (Cancel, Esc, the frame's close box) is Cancel, so
    // no flag of an earlier question is left standing.
    void done(int result) override;
};
