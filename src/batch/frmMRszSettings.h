#pragma once
// The wizard's size and quality choices as a window of their own ("Form3"): one introduction
// frame per wizard mode, the type, preset, custom size, unit, aspect, resample and quality
// controls, and Help, Cancel, Back and Next. Only Next acts: it hides the window. The lists
// are filled by whoever shows it.
#include <QDialog>

class CandyButton;
class ComboSelect;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

class frmMRszSettings : public QDialog {
public:
    explicit frmMRszSettings(QWidget* parent = nullptr);

    QGroupBox* frmQualSlideshow = nullptr;
    QGroupBox* frmQualResize = nullptr;
    QGroupBox* frmQualCD = nullptr;
    QGroupBox* frmQualEmail = nullptr;
    QComboBox* cboImageType = nullptr;
    ComboSelect* cboQuickSize2 = nullptr;
    QCheckBox* Check1 = nullptr;
    QLineEdit* txtWidth = nullptr;
    QLineEdit* txtHeight = nullptr;
    QComboBox* cboScale = nullptr;
    QCheckBox* chkAspectRatio = nullptr;
    QCheckBox* chkResample = nullptr;
    QComboBox* cboQuality = nullptr;
    CandyButton* btnHelp = nullptr;
    CandyButton* cmdCancel = nullptr;
    CandyButton* cmdBack = nullptr;
    CandyButton* cmdNext = nullptr;

    void cmdNext_Click();
};
