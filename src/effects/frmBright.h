#pragma once
// The brightness dialog: one slider from -100 ("Darker") to 100 ("Brighter") whose value is
// added to every channel of the loaded picture. Nothing in the program opens it.
#include <QPointer>

#include "effects/EffectDialog.h"

class frmBright : public SliderEffectDialog {
    Q_OBJECT
public:
    static frmBright* Instance();
    static frmBright* Existing();

protected:
    void ApplyEffect() override;
    EffectOperation AcceptedOperation() const override;
    QString StepName() const override { return QStringLiteral("Brightness"); }
    QString CaptionWord() const override { return QStringLiteral("Bright"); }
    void AfterLoad() override;

private:
    frmBright();
    // Places the result preview beside the source preview and sizes the window to hold both.
    void LayoutPreview();
    static inline QPointer<frmBright> gInstance;
};
