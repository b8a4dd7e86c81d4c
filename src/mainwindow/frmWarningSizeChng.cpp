/*
 * Builds a small fixed-layout dialog that asks whether typed dimensions should be applied to the
 * picture. ShowModal creates it for one showing and runs it through the question service, and
 * either button closes it. Yes calls the main window's update before closing and may store the
 * wish not to be asked again; No only closes. The answer is not passed back to ShowModal's caller.
 */
#include "mainwindow/frmWarningSizeChng.h"

#include <QCheckBox>
#include <QLabel>

#include "controls/CandyButton.h"
#include "controls/SkinsAndColors.h"
#include "mainwindow/frmVesk.h"
#include "platform/Settings.h"
#include "platform/qt/QuestionService.h"

namespace {
// The parent owns the label. At x 12 and 376 wide it leaves equal margins of 12 pixels in the 400
// pixel window.
QLabel* Text(QWidget* parent, const char* name, const QString& text, int y, int h) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    l->setGeometry(12, y, 376, h);
    return l;
}
}  // namespace

frmWarningSizeChng::frmWarningSizeChng(QWidget* parent) : QDialog(parent) {
    setObjectName("frmWarningSizeChng");
    setWindowTitle("Warning...");
    resize(400, 250);
    lblImportant = Text(this, "lblImportant", "Important!", 8, 20);
    lblText = Text(this, "lblText",
                   "The height and width appear to have been manually changed but not updated.", 30, 36);
    lblQuestion =
        Text(this, "lblQuestion",
             "Would you like to update the image to the new size now? Click 'Yes' to change size, 'No' to "
             "keep current size.",
             68, 36);
    lblTip = Text(this, "lblTip", "Tip:", 108, 20);
    lblTipText =
        Text(this, "lblTipText",
             "Click the 'Resize image' button  after you have manually changed the size to apply size "
             "changes to the image",
             128, 36);
    chkShow = new QCheckBox("Show this dialog", this);
    chkShow->setObjectName("chkShow");
    chkShow->setChecked(true);
    chkShow->setGeometry(12, 172, 200, 22);
    btnYes = new CandyButton(this, "btnYes");
    btnYes->setCaption("Yes");
    btnYes->setGeometry(200, 210, 90, 28);
    btnNo = new CandyButton(this, "btnNo");
    btnNo->setCaption("No");
    btnNo->setGeometry(298, 210, 90, 28);
    connect(btnYes, &CandyButton::Click, this, [this] { btnYes_Click(); });
    connect(btnNo, &CandyButton::Click, this, [this] { btnNo_Click(); });
    // Called last, when all the child controls exist.
    SkinsAndColors::SetColors(this);
}

void frmWarningSizeChng::ShowModal(QWidget* owner) {
    // The window lives on the stack and is destroyed on return, so nothing may keep a pointer to
    // it after execDialog.
    frmWarningSizeChng window(owner);
    QuestionService::instance().execDialog(window);
}

void frmWarningSizeChng::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    btnYes->setFocus(Qt::ActiveWindowFocusReason);
}

void frmWarningSizeChng::btnYes_Click() {
    // The update runs while the dialog is still open. With no main window it is skipped, but the
    // setting is still handled and the dialog still closes.
    if (frmVesk* main = frmVesk::Instance()) main->btnUpdate_Click();
    // Written only when the box is unticked; leaving it ticked does not reset a value stored
    // earlier.
    if (!chkShow->isChecked()) settings::SaveSetting(settings::kAppName, "Warning", "ManualUpdateShow", "1");
    accept();
}

void frmWarningSizeChng::btnNo_Click() {
    reject();
}
