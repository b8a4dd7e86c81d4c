#pragma once
// The icon creator "ICON Creator": shows the picture reduced to 16 x 16 or 32 x 32 pixels,
// lets the user choose that size and one of four colour depths, and shows the icon exactly as
// it will be written, read back from a preview file. The icon saver shows it modally and,
// after "Save", has it write the icon.
#include <QDialog>
#include <string>

#include "platform/Picture.h"

class CandyButton;
class QGroupBox;
class QLabel;
class QRadioButton;

// True after the icon creator's Cancel; cleared when the window loads and by the icon saver.
inline bool gIconCancelled = false;
// The icon bit depth the depth options last gave; 0 until the first read.
inline long gIconBitDepth = 0;

class frmICO : public QDialog {
    Q_OBJECT
public:
    // The one instance, created when first touched and kept for the process.
    static frmICO& instance();

    // Shows the creator on the main window's picture and lets the user shape the icon. False
    // when the user cancelled it.
    bool ShapeIcon();

    // Loads the main window's picture and draws it reduced into PicBmp.
    void LoadBmp();
    // Writes the icon to FileName, or to "written.ico" in the work folder when FileName is empty
    // (FileName then holds that path), and shows it in picIco and Image2. False when nothing
    // could be written.
    bool WriteIco(std::string& FileName);
    // Writes the preview icon and copies PicBmp into Image1.
    void LoadICO();
    // Sets gIconBitDepth from the depth options.
    void ReadBitDepth();

    // The icon size the size options choose: 16 or 32.
    int IconSize() const;
    const Picture& BmpPicture() const { return picBmp_; }
    const Picture& IcoPicture() const { return picIco_; }

    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* opt1Bit = nullptr;
    QRadioButton* opt4Bit = nullptr;
    QRadioButton* opt8Bit = nullptr;
    QRadioButton* opt24Bit = nullptr;
    QLabel* PicBmp = nullptr;
    QLabel* picIco = nullptr;
    QLabel* picHidden = nullptr;
    QLabel* picBMPShadow = nullptr;
    QLabel* picICOShadow = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    CandyButton* btnSave = nullptr;
    CandyButton* btnCancel = nullptr;

public slots:
    void reject() override;

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    frmICO();
    void Option_Click();
    void Depth_Click();
    void btnSave_Click();
    void btnCancel_Click();
    void ShowPreviewSize();
    void ShowPicture(QLabel* box, const Picture& picture, int scale);

    Picture picHidden_;
    Picture picBmp_;
    Picture picIco_;
};
