#pragma once
// The batch wizard's file filter dialog. Only its image-type panel acts: whether to limit the
// folder listing to chosen picture types, and a type box for each type the format table
// (platform/PictureFormats.h) offers here. The size, height-and-width
// and date panels and the result area are shown and can be edited, but nothing reads them.
// It is one window per process, loaded hidden by the first reader; OK keeps the choices for
// every later listing, Cancel unloads it, so that the next reader finds the defaults again.
#include <QDialog>
#include <QString>
#include <vector>

#include "platform/PictureCodec.h"

class CandyButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTreeWidget;
class ucCanvas;
namespace pictureformats {
struct PictureFormat;
}

class frmFileFilter : public QDialog {
    Q_OBJECT
public:
    // The loaded dialog, created hidden with its defaults when it is not loaded.
    static frmFileFilter& Get();
    // The loaded dialog, or nullptr.
    static frmFileFilter* Loaded();
    // Discards the dialog; the next reader finds the defaults again.
    static void Unload();
    // Shows the dialog modally over `owner` (the wizard) until OK or Cancel.
    static void ShowModal(QWidget* owner);

    // A check box's value: 0 unchecked, 1 checked, 2 greyed.
    static int Value(const QCheckBox* box);

    // The listing's wildcards: the ticked types' pieces in the format table's order when
    // chkFileTypeUse is ticked (empty when no type is), else every picture type.
    QString FilePattern() const;
    // The type box of a format; nullptr for a format the dialog does not offer.
    QCheckBox* TypeBox(codec::Format format) const;

    void chkFileTypeUse_Click();
    void btnOK_Click();
    void btnCancel_Click();

    // "Image Type Filter:".
    QCheckBox* chkFileTypeUse = nullptr;
    QCheckBox* chkBMP = nullptr;
    QCheckBox* chkGIF = nullptr;
    QCheckBox* chkJPEG = nullptr;
    QCheckBox* chkPNG = nullptr;
    QCheckBox* chkTIFF = nullptr;
    // "File Size Filter:".
    QCheckBox* chkFileSizeuse = nullptr;
    QComboBox* cboFileSize = nullptr;
    QLineEdit* txtFileSize = nullptr;
    QComboBox* cboKBMB = nullptr;
    // "Height and Width Filter".
    QCheckBox* chkFileHWUse = nullptr;
    QComboBox* cboHW = nullptr;
    QLineEdit* txtWidth = nullptr;
    QLineEdit* txtHeight = nullptr;
    // "Date Range:".
    QCheckBox* chkFileDateUs = nullptr;
    QComboBox* cboDateRange = nullptr;
    QLineEdit* txtDate = nullptr;
    // "Filter Results:".
    ucCanvas* ucCanvas1 = nullptr;
    QTreeWidget* lvwResults = nullptr;

    CandyButton* btnOK = nullptr;
    CandyButton* btnCancel = nullptr;

    // Every picture type the folder listing offers when no type is chosen.
    static const QString kDefaultPattern;

protected:
    // Closing by the frame or Escape is Cancel.
    void reject() override;

private:
    frmFileFilter();

    struct TypeBoxOf {
        const pictureformats::PictureFormat* format;
        QCheckBox* box;
    };
    std::vector<TypeBoxOf> typeBoxes_;
};
