#pragma once
// The contrast dialog: one slider from -100 ("Darker") to 100 ("Brighter"); a settled value
// recomputes the preview, dragging the thumb only rewrites the number shown. OK hands the
// target the contrast of the last computed preview.
#include <QPointer>

#include "effects/EffectDialog.h"
#include "effects/modContrast.h"

class QFrame;
class CandyButton;

class frmContrast : public SliderEffectDialog {
    Q_OBJECT
public:
    // The process's dialog, made on first use; a closed one is made afresh.
    static frmContrast* Instance();
    // The open dialog, or nullptr.
    static frmContrast* Existing();

    QFrame* pic1 = nullptr;
    QFrame* pic2 = nullptr;
    CandyButton* btnOK1 = nullptr;
    CandyButton* btnCancel1 = nullptr;
    // Handed in by the editors in the design; nothing reads it.
    QLabel* picHidden = nullptr;

protected:
    void ApplyEffect() override;
    EffectOperation AcceptedOperation() const override;
    QString StepName() const override { return QStringLiteral("Contrast"); }
    QString CaptionWord() const override { return QStringLiteral("Bright"); }

private:
    frmContrast();
    static inline QPointer<frmContrast> gInstance;
};
