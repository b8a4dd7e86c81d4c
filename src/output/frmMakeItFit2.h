#pragma once
// The second, simpler Make It Fit window: the same fields and reduction as frmMakeItFit, but
// no remembered settings, no help, the quality ladder always first, the limit always in
// kilobytes, and every press of Make It Fit ends in the main window's Save as. It works on the
// main window's untouched picture and is shown modal.
#include "output/MakeItFitWindow.h"

class QLabel;
class QPushButton;
class SkinImage;

class frmMakeItFit2 : public MakeItFitWindow {
    Q_OBJECT
public:
    static frmMakeItFit2* IfLoaded();
    // The window, loaded (Form_Load) when it is not.
    static frmMakeItFit2& Load();
    // Loads the window and runs it modal (through the question service).
    static int ShowModal();

    ~frmMakeItFit2() override;

    double GetQualityMakeItFit() const override;

    SkinImage* Image4 = nullptr;
    QLabel* Label11 = nullptr;
    SkinImage* Image3 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* btnMakeItFit = nullptr;
    QPushButton* btnCancel = nullptr;

    void Image4_Click();
    void Image3_Click();

protected:
    const Picture& StartPicture() const override { return picOriginal_; }
    bool BoxesFollowText() const override { return false; }
    void AfterFit() override;

private:
    frmMakeItFit2();
    void Form_Load();
    SkinImage* AddButton(const char* imageName, const char* labelName, const QString& caption,
                         QLabel*& label);

    Picture picOriginal_;
};
