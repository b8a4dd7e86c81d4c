/*
 * Builds a modal question with two radio choices and reports the answer through two global flags.
 * Continue writes both flags and accepts; the other exits end in done(), which marks the question
 * as cancelled. The label, heading and button helpers take the window as a parameter, so another
 * window can be built from them too.
 */
#include "batch/frmWarningNewName.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>

#include "controls/CandyButton.h"

namespace newname {

QLabel* NoteLabel(QWidget* window, const char* name, const QString& text) {
    auto* l = new QLabel(text, window);
    l->setObjectName(name);
    l->setWordWrap(true);
    return l;
}

void NoteHeading(QWidget* window, QStyle::StandardPixmap icon, QLabel*& image, QLabel*& important) {
    image = NoteLabel(window, "Image1", "");
    image->setPixmap(window->style()->standardIcon(icon).pixmap(32, 32));
    important = NoteLabel(window, "Label2", "Important!");
    // The label's font is read-only, so a copy is made bold and set back.
    QFont bold = important->font();
    bold.setBold(true);
    important->setFont(bold);
}

CandyButton* NoteButton(QWidget* window, const char* name, const QString& caption) {
    auto* b = new CandyButton(window, name);
    b->setCaption(caption);
    b->setFixedSize(90, 26);
    return b;
}

}  // namespace newname

frmWarningNewName::frmWarningNewName(QWidget* owner) : QDialog(owner) {
    setObjectName("frmWarningNewName");
    setWindowTitle("Warning!");
    setModal(true);

    using newname::NoteLabel;
    newname::NoteHeading(this, QStyle::SP_MessageBoxWarning, Image1, Label2);
    Label1 = NoteLabel(this, "Label1", "There appear to be images with the new name in this folder.");
    Label3 = NoteLabel(this, "Label3", "Would you like to:");
    Option2 = new QRadioButton("Continue with count from the highest numbered picture", this);
    Option2->setObjectName("Option2");
    // Checked from the start, so pressing Continue without choosing overwrites nothing. Radio
    // buttons sharing a parent exclude each other, which is why reading optOverWrite alone settles
    // the answer.
    Option2->setChecked(true);
    Label4 = NoteLabel(this, "Label4", "(Currently numbered images with new name will not be overwritten)");
    optOverWrite = new QRadioButton("Overwrite the images", this);
    optOverWrite->setObjectName("optOverWrite");

    btnCancel = newname::NoteButton(this, "btnCancel", "Cancel");
    btnContinue = newname::NoteButton(this, "btnContinue", "Continue");

    auto* grid = new QGridLayout(this);
    // The icon spans the first two rows, beside both the heading and the message.
    grid->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(Label1, 1, 1);
    grid->addWidget(Label3, 2, 1);
    grid->addWidget(Option2, 3, 1);
    Label4->setIndent(20);
    grid->addWidget(Label4, 4, 1);
    grid->addWidget(optOverWrite, 5, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnContinue);
    grid->addLayout(buttons, 6, 0, 1, 2);

    connect(btnCancel, &CandyButton::Click, this, &frmWarningNewName::btnCancel_Click);
    connect(btnContinue, &CandyButton::Click, this, &frmWarningNewName::btnContinue_Click);
}

void frmWarningNewName::btnCancel_Click() {
    // Reaches done() with Rejected, where the cancelled flag is set.
    reject();
}

void frmWarningNewName::btnContinue_Click() {
    // Both flags are written before accept() closes the window, so they are ready when the caller
    // resumes.
    gNewNameCancelled = false;
    gNewNameOverwrite = optOverWrite->isChecked();
    accept();
}

void frmWarningNewName::done(int result) {
    // Cancelling leaves gNewNameOverwrite as the last Continue set it, so the caller must test
    // gNewNameCancelled first. The flag is set before the base call, which hides the window and
    // ends its modal loop.
    if (result != QDialog::Accepted) gNewNameCancelled = true;
    QDialog::done(result);
}
