#pragma once
// The contrast dialog: one slider from -100 ("Darker") to 100 ("Brighter"); a settled value
// recomputes the preview, dragging the thumb only rewrites the number shown. OK hands the
// target the contrast of the last computed preview.
#include <QPointer>
#include <array>

#include "effects/EffectDialog.h"
#include "effects/modContrast.h"

class QFrame;
class QScrollBar;
class CandyButton;

class frmContrast : public EffectDialog {
    Q_OBJECT
public:
    // The process's dialog, made on first use; a closed one is made afresh.
    static frmContrast* Instance();
    // The open dialog, or nullptr.
    static frmContrast* Existing();

    QScrollBar* hbarBrightness = nullptr;
    QLabel* lblBrighhtness = nullptr;
    std::array<QLabel*, 2> Label1{};
    QFrame* pic1 = nullptr;
    QFrame* pic2 = nullptr;
    CandyButton* btnOK1 = nullptr;
    CandyButton* btnCancel1 = nullptr;
    // Handed in by the editors in the design; nothing reads it.
    QLabel* picHidden = nullptr;

    void hbarBrightness_Change();
    void hbarBrightness_Scroll(int value);
    // The amount the last computed preview used.
    int16_t ComputedAmount() const { return computedAmount_; }

protected:
    void ApplyEffect() override;
    EffectOperation AcceptedOperation() const override;
    QString StepName() const override { return QStringLiteral("Contrast"); }
    QString CaptionWord() const override { return QStringLiteral("Bright"); }

private:
    frmContrast();
    int16_t computedAmount_ = 0;
    static inline QPointer<frmContrast> gInstance;
};
