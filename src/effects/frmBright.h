#pragma once
// The brightness dialog: one slider from -100 ("Darker") to 100 ("Brighter") whose value is
// added to every channel of the loaded picture. Nothing in the program opens it.
#include <QPointer>
#include <array>

#include "effects/EffectDialog.h"

class QScrollBar;

class frmBright : public EffectDialog {
    Q_OBJECT
public:
    static frmBright* Instance();
    static frmBright* Existing();

    QScrollBar* hbarBrightness = nullptr;
    QLabel* lblBrighhtness = nullptr;
    std::array<QLabel*, 2> Label1{};

    void hbarBrightness_Change();
    void hbarBrightness_Scroll(int value);
    int16_t ComputedAmount() const { return computedAmount_; }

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
    int16_t computedAmount_ = 0;
    static inline QPointer<frmBright> gInstance;
};
