#pragma once
// The panel that the extended Open and Save dialog sets beside its file list: a preview of
// the selected picture with its size, the fit switch, and in a Save dialog with the JPEG type
// the JPEG quality list and number box. A caller gives each dialog a fresh panel, or one it put
// back with ShowAfresh, and keeps it afterwards to read txtJPEGQuality.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class PreviewCanvas;

class fDialogEx : public QWidget {
    Q_OBJECT
public:
    explicit fDialogEx(QWidget* parent = nullptr);

    // Places the preview frame's top at `y` in the panel's own coordinates, so that it lines
    // up with the dialog's file list.
    void SetPreviewTop(int y);

    // Shows as a new panel shows: the preview switched on and empty, fit mode on, no size and
    // no wait note. The quality list keeps its choice, and the number box shows it.
    void ShowAfresh();

    QCheckBox* chkPreview = nullptr;
    QFrame* fraPreview = nullptr;
    QFrame* Frame1 = nullptr;
    PreviewCanvas* Preview = nullptr;
    QCheckBox* chkFitMode = nullptr;
    QFrame* fraJPEGOptions = nullptr;
    QComboBox* cboQuality = nullptr;
    QLineEdit* txtJPEGQuality = nullptr;
    QLabel* lblQuality = nullptr;
    QLabel* lblSize = nullptr;
    QLabel* lblWait = nullptr;

private:
    void cboQuality_Change();
    void txtJPEGQuality_Change();
    void chkPreview_Click();
    void chkFitMode_Click();
};
