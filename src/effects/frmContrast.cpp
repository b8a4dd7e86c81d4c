/*
 * Changes the contrast of the loaded picture by one slider. ApplyEffect turns the slider value
 * into an amount, stores it and applies its tables to a fresh copy of the source, so successive
 * settings do not add up. AcceptedOperation rebuilds the tables from the stored amount, which
 * keeps the accepted result in step with the last computation.
 */
#include "effects/frmContrast.h"

#include <QFrame>
#include <QScrollBar>

#include "controls/CandyButton.h"

frmContrast* frmContrast::Instance() {
    if (!gInstance || gInstance->Unloading()) gInstance = new frmContrast;
    return gInstance;
}

frmContrast* frmContrast::Existing() {
    return gInstance && !gInstance->Unloading() ? gInstance.data() : nullptr;
}

frmContrast::frmContrast()
    : SliderEffectDialog("frmContrast", "Contrast", BorderToolWindow, QSize(692, 462),
                         QRect(120, 48, 452, 17)) {
    pic1 = AddPreviewFrame("pic1", 24, imgOriginal);
    pic2 = AddPreviewFrame("pic2", 360, imgResult);
    picBaseSize->resize(305, 281);

    picHidden = new QLabel(this);
    picHidden->setObjectName("picHidden");
    picHidden->hide();

    btnOK1 = new CandyButton(this, "btnOK1");
    btnOK1->setCaption("OK");
    btnOK1->setGeometry(24, 420, 95, 25);
    btnCancel1 = new CandyButton(this, "btnCancel1");
    btnCancel1->setCaption("Cancel");
    btnCancel1->setGeometry(128, 420, 95, 25);
    // These buttons call the same handlers that the base dialog provides.
    connect(btnOK1, &CandyButton::Click, this, [this] { btnOK_Click(); });
    connect(btnCancel1, &CandyButton::Click, this, [this] { btnCancel_Click(); });
}

void frmContrast::ApplyEffect() {
    computedAmount_ = modContrast::ContrastAmount(hbarBrightness->value());
    QImage result = picOriginal_.copy();
    modContrast::ContrastTables(computedAmount_).Apply(result);
    ShowResult(std::move(result));
}

EffectOperation frmContrast::AcceptedOperation() const {
    // The tables are captured by value, so the operation does not depend on the dialog's lifetime.
    const ChannelTables tables = modContrast::ContrastTables(computedAmount_);
    return [tables](cDib& dib) { tables.Apply(dib); };
}
