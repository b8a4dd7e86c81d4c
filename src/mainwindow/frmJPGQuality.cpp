/*
 * Builds the dialog in code, starts it with the text wizardquality holds, and writes the text back
 * only on OK, so closing the window otherwise leaves that text unchanged.
 */
#include "mainwindow/frmJPGQuality.h"

#include <QComboBox>
#include <QLabel>

#include "controls/CandyButton.h"
#include "mainwindow/Corvel.h"
#include "mainwindow/frmVesk.h"
#include "shell/WizardQuality.h"

frmJPGQuality::frmJPGQuality(QWidget* parent) : QDialog(parent) {
    setObjectName("frmJPGQuality");
    setWindowTitle("JPEG Quality");
    resize(220, 110);
    Label1 = new QLabel("Select a quality level:", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(12, 10, 196, 18);
    cboQuality = new QComboBox(this);
    cboQuality->setObjectName("cboQuality");
    cboQuality->setEditable(true);
    // Without this, Enter in the editable box would add the typed text to the list as a new row.
    cboQuality->setInsertPolicy(QComboBox::NoInsert);
    cboQuality->setGeometry(12, 32, 196, 24);
    btnOK = new CandyButton(this, "btnOK");
    btnOK->setCaption("OK");
    btnOK->setGeometry(70, 70, 80, 28);
    connect(btnOK, &CandyButton::Click, this, &frmJPGQuality::btnOK_Click);
    Form_Load();
}

void frmJPGQuality::Form_Load() {
    cboQuality->addItems(
        {"Highest Quality", "Higher Quality", "Medium Quality", "Lower Quality", "Lowest Quality"});
    // Rows 0 to 4 are the names, so number q sits at row 104 - q: 99 at row 5, 40 at row 64.
    for (int q = 99; q >= 40; --q) cboQuality->addItem(QString::number(q));
    // Comes after the filling, because the first item added to an empty box becomes current and
    // replaces the edit text.
    cboQuality->setEditText(wizardquality::Text());
}

void frmJPGQuality::btnOK_Click() {
    wizardquality::SetText(cboQuality->currentText());
    frmVesk* main = frmVesk::Instance();
    if (main && main->Loaded()) main->cboQuality_Click();
    close();
}
