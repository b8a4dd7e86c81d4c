#include "mainwindow/frmVeskMakeItFitHost.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QSignalBlocker>

#include "imaging/mGDIpEx.h"
#include "mainwindow/Corvel.h"
#include "mainwindow/frmVesk.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"
#include "shell/WizardQuality.h"
#include "shell/basThumbs.h"

frmVeskMakeItFitHost::frmVeskMakeItFitHost(frmVesk& window) : QObject(&window), w_(window) {
    setObjectName("frmVeskMakeItFitHost");
}

frmVeskMakeItFitHost::~frmVeskMakeItFitHost() {
    if (makeitfithost::Get() == this) makeitfithost::Register(nullptr);
}

bool frmVeskMakeItFitHost::BeginFit() {
    if (w_.mResizing) return false;
    w_.mResizing = true;
    holding_ = true;
    return true;
}

void frmVeskMakeItFitHost::EndFit() {
    if (!holding_) return;
    holding_ = false;
    w_.mResizing = false;
}

Picture frmVeskMakeItFitHost::UntouchedPicture() const {
    // The very picture Command2_Click resizes from, read the same way, so that a trial and the
    // final resize start from the same pixels.
    if (auto untouched = mGDIpEx::LoadPictureGdip(frmVesk::UntouchedCopyPath())) return *untouched;
    return w_.picOriginal->GetPicture();
}

void frmVeskMakeItFitHost::Command2_Click(int width, int height) {
    // The size goes in as pixels, so no unit rounding can move it; the user's unit comes back
    // afterwards and the fields are written in it again.
    const QString unit = w_.cboScale->currentText();
    {
        const QSignalBlocker block(w_.cboScale);
        w_.cboScale->setEditText("Pixels");
    }
    const bool updating = gUpdatingSizeFields;
    gUpdatingSizeFields = true;
    w_.lblNewWidth->setText(QString::number(width));
    w_.lblNewHeight->setText(QString::number(height));
    gUpdatingSizeFields = updating;
    // The hand-back is the last step of the run that holds the guard.
    if (holding_)
        w_.resizeToTypedSize();
    else
        w_.Command2_Click();
    {
        const QSignalBlocker block(w_.cboScale);
        w_.cboScale->setEditText(unit);
    }
    basThumbs::RefreshSizeFields();
}

void frmVeskMakeItFitHost::Reset_Image(bool flag) {
    w_.Reset_Image(w_.Image2, w_.picBaseSize, flag);
}

void frmVeskMakeItFitHost::GetTemp(bool flag) {
    w_.GetTemp(flag);
}

void frmVeskMakeItFitHost::SetSaveDialogQuality(int quality) {
    w_.SetSaveDialogQuality(quality);
}

QStringList frmVeskMakeItFitHost::WizardQualityItems() const {
    return wizardquality::Items();
}

void frmVeskMakeItFitHost::SetWizardQualityText(const QString& text) {
    wizardquality::SetText(text);
}

QStringList frmVeskMakeItFitHost::ScaleItems() const {
    QStringList items;
    for (int i = 0; i < w_.cboScale->count(); ++i) items << w_.cboScale->itemText(i);
    return items;
}

void frmVeskMakeItFitHost::SelectCustomQuickSize() {
    w_.SelectQuickSize("Custom");
}

void frmVeskMakeItFitHost::HideResizeHandles() {
    w_.Shape1->hide();
    w_.Image3->hide();
}

bool frmVeskMakeItFitHost::Export() {
    return w_.Export(QString());
}
