#pragma once
// The main window as the Make It Fit windows see it: each call goes to the window's own control
// or operation. It lives as long as the window and is registered while it does.
#include <QObject>

#include "output/MakeItFitHost.h"

class frmVesk;

class frmVeskMakeItFitHost : public QObject, public MakeItFitHost {
public:
    // The window owns the host.
    explicit frmVeskMakeItFitHost(frmVesk& window);
    ~frmVeskMakeItFitHost() override;

    bool BeginFit() override;
    void EndFit() override;
    Picture UntouchedPicture() const override;
    void Command2_Click(int width, int height) override;
    void Reset_Image(bool flag) override;
    void GetTemp(bool flag) override;
    void SetSaveDialogQuality(int quality) override;
    QStringList WizardQualityItems() const override;
    void SetWizardQualityText(const QString& text) override;
    QStringList ScaleItems() const override;
    void SelectCustomQuickSize() override;
    void HideResizeHandles() override;
    bool Export() override;

private:
    frmVesk& w_;
    bool holding_ = false;
};
