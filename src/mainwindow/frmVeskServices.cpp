/*
 * Lets the shell and the savers read and drive the main window through its controls. Nothing is
 * cached: a getter reads the live control at the moment of the call and a setter writes straight
 * to it, so the control's change signals fire and the window's handlers run. Both interfaces reach
 * the same objects, so a change made to the canvas bitmap through one is seen through the other.
 * The controls must exist before they are asked for, since their pointers are used without a
 * check.
 */
#include "mainwindow/frmVeskServices.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>

#include "controls/ucCanvas.h"
#include "mainwindow/Corvel.h"
#include "mainwindow/frmVesk.h"
#include "output/PictureBox.h"
#include "shell/WizardQuality.h"

QWidget* frmVeskServices::window() {
    return &w_;
}
void frmVeskServices::show() {
    w_.Show();
}

QString frmVeskServices::scaleText() const {
    return w_.cboScale->currentText();
}
void frmVeskServices::setScaleText(const QString& unit) {
    // The unit list is editable, so a text that matches no row is still taken as the current text.
    // A changed text fires currentTextChanged and with it cboScale_Change.
    w_.cboScale->setCurrentText(unit);
}
QString frmVeskServices::newWidthText() const {
    return w_.lblNewWidth->text();
}
void frmVeskServices::setNewWidthText(const QString& text) {
    // Setting the text fires textChanged like typing does, but it bypasses the key check in
    // frmVesk::eventFilter.
    w_.lblNewWidth->setText(text);
}
QString frmVeskServices::newHeightText() const {
    return w_.lblNewHeight->text();
}
void frmVeskServices::setNewHeightText(const QString& text) {
    w_.lblNewHeight->setText(text);
}
void frmVeskServices::setWidthText(const QString& text) {
    w_.txtWidth->setText(text);
}
void frmVeskServices::setHeightText(const QString& text) {
    w_.txtHeight->setText(text);
}
void frmVeskServices::setQuickSizeRow(const QString& key, const QString& width, const QString& height,
                                      const QString& unit) {
    w_.SetQuickSizeRow(key, width, height, unit);
}

cDib* frmVeskServices::canvasDib() {
    return &w_.Canvas->DIB;
}
void frmVeskServices::setCanvasZoom(int zoom) {
    w_.Canvas->setZoom(zoom);
}
void frmVeskServices::setCanvasFitMode(bool fit) {
    w_.Canvas->setFitMode(fit);
}
void frmVeskServices::resizeCanvas() {
    w_.Canvas->Resize();
}

QString frmVeskServices::fileExt() const {
    return w_.FileExt();
}
void frmVeskServices::setFileExt(const QString& pattern) {
    w_.setFileExt(pattern);
}
bool frmVeskServices::dialogPreview() const {
    return w_.DialogPreview();
}
void frmVeskServices::setDialogPreview(bool on) {
    w_.setDialogPreview(on);
}
void frmVeskServices::setDialogFitMode(bool on) {
    w_.setDialogFitMode(on);
}

void frmVeskServices::setExtDef(const QString& path) {
    w_.SetExtDef(path);
}
void frmVeskServices::openImage(const QString& path) {
    w_.OpenImage(path);
}
void frmVeskServices::openImageOnceAsked(const QString& path, const std::function<void()>& opening) {
    // The callback is handed on to OpenImage untouched; this call does not run it itself.
    w_.OpenImage(path, opening);
}
void frmVeskServices::listFolder(const QString& folder) {
    w_.filHidden->setPath(folder);
}
void frmVeskServices::selectQuickSize(const QString& key) {
    w_.SelectQuickSize(key);
}
bool frmVeskServices::exportPicture(const QString& targetFolder) {
    return w_.Export(targetFolder);
}
void frmVeskServices::clearAllDib() {
    w_.pvClearAllDIB();
}
QWidget* frmVeskServices::pictureImage() {
    return w_.Image2;
}
QLabel* frmVeskServices::backMatImage() {
    return w_.imgBackMat;
}
void frmVeskServices::layoutAfterStartup() {
    w_.LayoutAfterStartup();
}
void frmVeskServices::createMainCommands() {
    w_.CreateMainCommands();
}
void frmVeskServices::endWithoutQuestions() {
    w_.EndWithoutQuestions();
}
bool frmVeskServices::otherWindowsMayEnd() {
    return w_.OtherWindowsMayEnd();
}

// This returns the same address as canvasDib; the two names differ by case because each interface
// declares its own.
cDib* frmVeskServices::CanvasDib() {
    return &w_.Canvas->DIB;
}
SaverImageControl& frmVeskServices::Image2() {
    return *w_.Image2;
}
SaverPictureBox& frmVeskServices::Picture1() {
    return *w_.Picture1;
}
Picture frmVeskServices::PicOriginalImage() const {
    return w_.picOriginal->GetPicture();
}
void frmVeskServices::SetPicHidden(const Picture& picture) {
    w_.picHidden->SetPicture(picture);
}
cDIBSave& frmVeskServices::DIBSave() {
    return w_.DIBSave;
}
cDIBPal& frmVeskServices::DIBPal() {
    return w_.DIBPal;
}
cDIBDither& frmVeskServices::DIBDither() {
    return w_.DIBDither;
}
uint8_t frmVeskServices::BitCount() const {
    return w_.DIBbpp;
}
QString frmVeskServices::FileTypeText() const {
    return w_.cboFileType->currentText();
}

QString frmVeskServices::MultiEditQualityText() const {
    // The multi-edit wizard's quality list (Make It Fit may have set it).
    return wizardquality::Text();
}

void frmVeskServices::SelectStatsTab() {
    // Changing the index already runs TabStrip1_Click through currentChanged, but that signal
    // stays silent when Stats is the current tab. The direct call makes the handler run in that
    // case too.
    w_.TabStrip1->setCurrentIndex(1);
    w_.TabStrip1_Click();
}

void frmVeskServices::SelectNewTab() {
    // Here the handler runs through currentChanged alone, so nothing happens when the New tab is
    // already current.
    w_.TabStrip2->setCurrentIndex(1);
}
void frmVeskServices::SetOriginalSizeCaption(const QString& text) {
    w_.lblOriginalSize->setText(text);
}
void frmVeskServices::SetOptimizedSizeCaption(const QString& text) {
    w_.lblOptimizedSize->setText(text);
}
void frmVeskServices::SetDLTime() {
    w_.SetDLTime();
}
void frmVeskServices::Reset_Image(bool flag) {
    // The preview control is fitted against picBaseSize; callers choose only the flag.
    w_.Reset_Image(w_.Image2, w_.picBaseSize, flag);
}
void frmVeskServices::GetTemp(bool flag) {
    w_.GetTemp(flag);
}
