#pragma once
// "Make It Fit": the window in which the user sets a file-size limit, a maximum and a minimum
// width and height, a minimum JPEG quality and whether size or quality matters more, then
// shrinks the main window's picture until its JPEG meets the limit. Every field is remembered
// under the settings section "MakeItFit". Shown modeless, over the main window; closing it
// unloads it, so the next opening loads it again.
#include "output/MakeItFitWindow.h"

class CandyButton;
class QLabel;

class frmMakeItFit : public MakeItFitWindow {
    Q_OBJECT
public:
    // The loaded window, or nullptr.
    static frmMakeItFit* IfLoaded();
    // The window, loaded (Form_Load) when it is not.
    static frmMakeItFit& Load();
    // frmVesk.mnumakeitfit_Click: loads the window, gives Image1 the picture and shows it
    // modeless.
    static frmMakeItFit& mnumakeitfit(const Picture& picture);

    ~frmMakeItFit() override;

    // Image1: the picture the main window handed in.
    void SetImage1(const Picture& picture) { image1_ = picture; }
    const Picture& Image1Picture() const { return image1_; }

    double GetQualityMakeItFit() const override;

    CandyButton* btnMakeFit = nullptr;
    CandyButton* btnCancel2 = nullptr;
    CandyButton* btnHelp = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Image2d = nullptr;
    QLabel* Image1 = nullptr;

    void btnMakeFit_Click();
    void btnCancel2_Click();
    void btnHelp_Click();

protected:
    const Picture& StartPicture() const override { return image1_; }
    bool BoxesFollowText() const override { return true; }
    void WriteSetting(const char* key, const QString& value) override;
    void AfterFit() override;
    QWidget* DefaultButton() const override;

private:
    frmMakeItFit();
    void Form_Load();

    Picture image1_;
};
