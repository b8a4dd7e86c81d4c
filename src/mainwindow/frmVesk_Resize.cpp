// Resizing: the quick-size presets, the typed width and height with their unit, the rule check
// boxes and the Update buttons. Every resize starts from the untouched copy, never from the
// picture on screen, and only a resize that happened is recorded as an undo step.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeWidget>

#include "controls/ucCanvas.h"
#include "controls/ucProgress.h"
#include "imaging/Resample.h"
#include "imaging/mGDIpEx.h"
#include "mainwindow/ResizeRules.h"
#include "mainwindow/UntouchedCopy.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmCustomAdd.h"
#include "mainwindow/frmVesk.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/LocaleNumbers.h"
#include "shell/QuickSizes.h"
#include "shell/basThumbs.h"

namespace {

using desktop::DoEvents;

void ShowMessage(const QString& text) {
    MsgBox(text, vb::vbOKOnly, QCoreApplication::applicationName());
}

int ToWholePixels(const QString& valueText, const QString& unit) {
    const std::optional<double> px = ResizeRules::UnitToPixels(valueText, unit);
    return px ? ResizeRules::RoundHalfEven(*px) : 0;
}

}  // namespace

void frmVesk::setDownloadLabelsToZero() {
    for (VbLabel* label : {lblADSL, lblBroadband, lblModem, lblISDN, lblT1}) label->setText("0");
}

void frmVesk::cboQuickSize_Click() {
    CommandGuard guard(mResizing);
    if (!guard.entered()) return;
    applyPreset();
}

bool frmVesk::applyPreset() {
    TabStrip2->setCurrentIndex(0);
    setDownloadLabelsToZero();
    DoEvents(3);
    if (Canvas->FitMode()) cbQuick->setEditText("Fit screen");

    // The preset: its record, or for "Custom" the size the row holds.
    const QString rowText = SelectedQuickSize();
    const QuickSizes::Preset record =
        QuickSizes::Parse(QuickSizes::ReadRecord(rowText)).value_or(QuickSizes::Preset{});
    QString unit = record.unit, width = record.width, height = record.height;
    if (record.name == "Custom") {
        if (QTreeWidgetItem* row = QuickSizeRow(rowText)) {
            width = row->text(1);
            height = row->text(2);
            unit = row->text(3);
        }
    }
    const bool original = record.name == "Original Size";

    // The untouched copy; without one the picture on screen is the start.
    const std::shared_ptr<const Picture> untouched = untouchedcopy::Load(untouchedFile());
    if (!untouched && Canvas->DIB.hDIB() == 0) return false;
    const int origW = untouched ? untouched->width : Canvas->DIB.Width();
    const int origH = untouched ? untouched->height : Canvas->DIB.Height();

    // The size is checked before anything changes: a size that cannot be made is refused.
    ResizeRules::Size target;
    ResizeRules::Size result;
    if (!original) {
        target = {ToWholePixels(width, unit), ToWholePixels(height, unit)};
        if (ResizeRules::SizeInRange(target.width, target.height)) {
            result = chkForceSize->isChecked()
                         ? ResizeRules::ForceRule(origW, origH, target.width, target.height)
                         : ResizeRules::BestFitRule(origW, origH, target.width, target.height);
        }
        if (!ResizeRules::SizeInRange(target.width, target.height) ||
            !ResizeRules::SizeInRange(result.width, result.height)) {
            Canvas->Resize();
            Canvas->Repaint();
            ShowMessage(ResizeRules::SizeRangeMessage());
            return false;
        }
    }

    cboScale->setCurrentText(unit);
    DoEvents(2);
    // The untouched picture's size, in the unit.
    const int w = origW, h = origH;
    const QString u = cboScale->currentText();
    txtWidth->setText(basThumbs::PixelsToUnit(w, u));
    txtHeight->setText(basThumbs::PixelsToUnit(h, u));
    SetQuickSizeRow("Original Size", basThumbs::PixelsToUnit(w, u), basThumbs::PixelsToUnit(h, u), u);
    gNewWidth = w;
    gNewHeight = h;

    if (original) {
        if (untouched) ShowUntouched(*untouched);
        Canvas->SetScrollInfo(0, 0);
    } else {
        // Resampled straight from the untouched copy, which is never copied into the canvas first.
        if (untouched) {
            DIBPal.Clear();
            DIBbpp = 24;
            Progress->setMax(untouched->height);
        }
        if (!ResampleUntouched(untouched.get(), result.width, result.height)) {
            Canvas->Resize();
            Canvas->Repaint();
            ShowMessage("The picture could not be resized.");
            return false;
        }
        Canvas_DIBProgressEnd();
        // These writes run the fields' own change handling (Smart Size keeps the aspect).
        lblNewHeight->setText(basThumbs::PixelsToUnit(result.height, u));
        DoEvents(3);
        lblNewWidth->setText(basThumbs::PixelsToUnit(result.width, u));
        Image2->SetStretch(false);
        if (auto px = ResizeRules::UnitToPixels(txtHeight->text(), u))
            gNewHeight = ResizeRules::RoundHalfEven(*px);
        if (auto px = ResizeRules::UnitToPixels(txtWidth->text(), u))
            gNewWidth = ResizeRules::RoundHalfEven(*px);
    }
    if (SelectedQuickSize() == "Original Size") {
        cboScale->setCurrentText("Pixels");
        lblNewHeight->setText(QString::number(Canvas->DIB.Height()));
        lblNewWidth->setText(QString::number(Canvas->DIB.Width()));
    }
    Canvas->Resize();
    Canvas->Repaint();
    DoEvents(3);
    pvSaveUndoDIB("Quick Size");
    strCurrQuickSize = rowText;
    RequestSizePreview();
    return true;
}

// The canvas takes the untouched picture at full size, as pvSetDIBPicture takes a picture.
void frmVesk::ShowUntouched(const Picture& untouched) {
    DIBPal.Clear();
    const int depth = Canvas->DIB.CreateFromStdPicture(untouched, DIBPal, DIBDither);
    if (depth != 0) DIBbpp = static_cast<uint8_t>(depth);
    Progress->setMax(untouched.height);
}

bool frmVesk::ResampleUntouched(const Picture* untouched, int newWidth, int newHeight) {
    if (!untouched) return mGDIpEx::ResampleDib(Canvas->DIB, newWidth, newHeight, true);
    PixelBytes resized;
    if (!resample::Bicubic(untouchedcopy::View(*untouched), newWidth, newHeight, resized) ||
        !Canvas->DIB.Adopt(newWidth, newHeight, std::move(resized))) {
        // The canvas shows the untouched picture, as a failed resize of it leaves it.
        Canvas->DIB.CreateFromStdPicture(*untouched, DIBPal, DIBDither);
        return false;
    }
    return true;
}

void frmVesk::cboQuickSize_Change() {}

void frmVesk::cboQuickSize_KeyUp(int KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == 38 || KeyCode == 40) cboQuickSize_Click();
}

bool frmVesk::Command2_Click() {
    CommandGuard guard(mResizing);
    if (!guard.entered()) return false;
    return resizeToTypedSize();
}

bool frmVesk::resizeToTypedSize() {
    const QString unit = cboScale->currentText();
    const int newH = ToWholePixels(lblNewHeight->text(), unit);
    const int newW = ToWholePixels(lblNewWidth->text(), unit);
    if (!ResizeRules::SizeInRange(newW, newH)) {
        ShowMessage(ResizeRules::SizeRangeMessage());
        return false;
    }
    const std::shared_ptr<const Picture> untouched = untouchedcopy::Load(untouchedFile());
    if (!untouched) return false;
    const bool resized = ResampleUntouched(untouched.get(), newW, newH);
    Canvas->Resize();
    Canvas->Repaint();
    if (!resized) {
        ShowMessage("The picture could not be resized.");
        return false;
    }
    SelectQuickSize("Custom");
    RequestSizePreview();
    return true;
}

void frmVesk::btnUpdate_Click() {
    CommandGuard guard(mResizing);
    if (!guard.entered() || !resizeToTypedSize()) return;
    chgManual1 = false;
    if (QTreeWidgetItem* row = QuickSizeRow(SelectedQuickSize())) {
        cboQuickSize->scrollToItem(row);
        row->setText(1, lblNewWidth->text());
        row->setText(2, lblNewHeight->text());
        row->setText(3, cboScale->currentText());
    }
    TabStrip2->setCurrentIndex(0);
    setDownloadLabelsToZero();
    gPictureChanged = true;
    pvSaveUndoDIB("Resize");
}

void frmVesk::Image9_Click() {
    Command2_Click();
}
void frmVesk::Label62_Click() {
    Command2_Click();
}

bool frmVesk::filterSizeKey(int KeyAscii) {
    // Backspace, '-', the digits, and both decimal separators the fields read: '.' and the
    // user's own (',' in German), so that "12,5" is not typed as 125.
    const QString point = localenumbers::DecimalPoint();
    const bool separator = KeyAscii == '.' || (point.size() == 1 && KeyAscii == point.at(0).unicode());
    const bool accepted =
        KeyAscii == 8 || KeyAscii == '-' || separator || (KeyAscii >= '0' && KeyAscii <= '9');
    if (!accepted) return false;
    SelectQuickSize("Original Size");
    chgManual1 = true;
    chgManual = true;
    return true;
}

bool frmVesk::lblNewWidth_KeyPress(int KeyAscii) {
    return filterSizeKey(KeyAscii);
}
bool frmVesk::lblNewHeight_KeyPress(int KeyAscii) {
    return filterSizeKey(KeyAscii);
}

// Smart Size: the other new-size field follows the untouched picture's aspect ratio. Pixels
// are written whole; the other units keep two decimals, as they show.
void frmVesk::syncOtherSide(bool heightTyped) {
    if (gUpdatingSizeFields) return;
    if (lblNewWidth->text().isEmpty() || lblNewHeight->text().isEmpty() || txtWidth->text().isEmpty() ||
        txtHeight->text().isEmpty())
        return;
    if (!chkSmartSize->isChecked()) return;
    if (heightTyped ? mSyncingHeight : mSyncingWidth) return;
    const QLineEdit* typedField = heightTyped ? lblNewHeight : lblNewWidth;
    double typed = ResizeRules::ParseNumber(typedField->text()).value_or(0.0);
    if (typed == 0.0) typed = 1.0;
    const std::optional<double> originalThis =
        ResizeRules::ParseNumber((heightTyped ? txtHeight : txtWidth)->text());
    const std::optional<double> originalOther =
        ResizeRules::ParseNumber((heightTyped ? txtWidth : txtHeight)->text());
    if (!originalThis || !originalOther || *originalThis == 0.0) return;
    const double other = *originalOther * (typed / *originalThis);
    const bool pixels = cboScale->currentText().compare("pixels", Qt::CaseInsensitive) == 0;
    const QString text =
        pixels ? QString::number(ResizeRules::RoundHalfEven(other)) : ResizeRules::FormatTwoDecimals(other);
    bool& syncing = heightTyped ? mSyncingWidth : mSyncingHeight;
    syncing = true;
    (heightTyped ? lblNewWidth : lblNewHeight)->setText(text);
    syncing = false;
}

void frmVesk::lblNewHeight_Change() {
    syncOtherSide(true);
}
void frmVesk::lblNewWidth_Change() {
    syncOtherSide(false);
}

void frmVesk::cboScale_Change() {
    settings::SaveSetting(settings::kAppName, "Options", "Scale", cboScale->currentText().toStdString());
}

void frmVesk::cboScale_Click() {
    SelectQuickSize("Custom");
    basThumbs::RefreshSizeFields();
}

void frmVesk::chkForceSize_Click() {
    cboQuickSize_Click();
}

void frmVesk::chkSmartSize_Click() {
    settings::SaveSetting(settings::kAppName, "Options", "SmartSize", chkSmartSize->isChecked() ? "1" : "0");
    Reset_Image(Image2, picBaseSize, false);
    if (chkSmartSize->isChecked()) chgManual = false;
    DoEvents();
    GetTemp(true);
    DoEvents();
    basThumbs::RefreshSizeFields();
    DoEvents();
    cboQuickSize_Click();
}

void frmVesk::chkBestfit_Click() {
    chgManual1 = false;
    chgManual = false;
    Reset_Image(Image2, picBaseSize, false);
    GetTemp(true);
    basThumbs::RefreshSizeFields();
}

void frmVesk::btnQuickAdd_Click() {
    frmCustomAdd& manager = frmCustomAdd::Show();
    if (QTreeWidgetItem* row = QuickSizeRow(SelectedQuickSize())) {
        manager.txtWidth->setText(row->text(1));
        manager.txtHeight->setText(row->text(2));
        manager.cboScale->setCurrentText(row->text(3));
    }
}

void frmVesk::AddSizes(QTreeWidget* list) {
    QuickSizes::AddSizes(list);
}
void frmVesk::FillSizes() {
    QuickSizes::FillSizes();
}
void frmVesk::mnucsmgr_Click() {
    frmCustomAdd::Show();
}
