#pragma once
// The batch wizard's file filter dialog, as far as the folder listing reads it: whether to
// limit the listing to chosen picture types, and the five type boxes. It is one window per
// process, loaded hidden by the first reader.
#include <QDialog>

class QCheckBox;
class QPushButton;

class frmFileFilter : public QDialog {
    Q_OBJECT
public:
    // The loaded dialog, created hidden with its defaults when it is not loaded.
    static frmFileFilter& Get();
    // The loaded dialog, or nullptr.
    static frmFileFilter* Loaded();
    // Discards the dialog; the next reader finds the defaults again.
    static void Unload();

    // A check box's value: 0 unchecked, 1 checked, 2 greyed.
    static int Value(const QCheckBox* box);

    // The listing's wildcards: the ticked types' pieces in a fixed order when
    // chkFileTypeUse is ticked (empty when no type is), else every picture type.
    QString FilePattern() const;

    void chkFileTypeUse_Click();
    void btnOK_Click();
    void btnCancel_Click();

    QCheckBox* chkFileTypeUse = nullptr;
    QCheckBox* chkBMP = nullptr;
    QCheckBox* chkGIF = nullptr;
    QCheckBox* chkJPEG = nullptr;
    QCheckBox* chkPNG = nullptr;
    QCheckBox* chkTIFF = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Every picture type the folder listing offers when no type is chosen.
    static const char* const kDefaultPattern;

private:
    frmFileFilter();
};
