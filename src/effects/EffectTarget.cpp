/*
 * Supplies default image conversions, so that an effect target needs to provide just its picture
 * and a way to run an operation on it.
 */
#include "effects/EffectTarget.h"

#include "effects/DibImage.h"
#include "effects/EffectDialog.h"

EffectTarget::~EffectTarget() {
    EffectDialog::TargetGone(this);
}

QImage EffectTarget::EffectImage() const {
    return effects::ImageFromPicture(EffectPicture());
}

bool EffectTarget::TakeEffectImage(const QString& stepName, QImage result) {
    if (result.isNull()) return false;
    return ApplyEffect(stepName,
                       [result = std::move(result)](cDib& dib) { effects::DibFromImage(result, dib); });
}
