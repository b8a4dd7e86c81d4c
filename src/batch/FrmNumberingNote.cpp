/*
 * Shows one tip window and keeps at most one of it loaded. ShowNote builds it on first use,
 * centres it and brings it to the front, and a later call while it is up only raises it where it
 * stands. Its Close button writes the user's choice to the settings before the window closes, and
 * closing deletes it, so the next ShowNote builds a fresh one.
 */
#include "batch/FrmNumberingNote.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStyle>

#include "batch/frmWarningNewName.h"
#include "controls/CandyButton.h"
#include "platform/Settings.h"
#include "shell/DialogPlacement.h"

namespace {
// Becomes null by itself when the closed window is deleted, so no code here has to reset it.
QPointer<FrmNumberingNote> gNote;
}  // namespace

FrmNumberingNote& FrmNumberingNote::ShowNote() {
    if (!gNote) gNote = new FrmNumberingNote();
    // Without an owner, it still opens over the window that asked for it.
    if (!gNote->isVisible()) dialogplacement::CentreOn(gNote, dialogplacement::OwnerFor(gNote));
    gNote->show();
    gNote->raise();
    return *gNote;
}

FrmNumberingNote* FrmNumberingNote::Instance() {
    return gNote.data();
}

FrmNumberingNote::FrmNumberingNote() : QWidget(nullptr, Qt::Window) {
    setObjectName("FrmNumberingNote");
    setAttribute(Qt::WA_DeleteOnClose);

    using newname::NoteLabel;
    newname::NoteHeading(this, QStyle::SP_MessageBoxInformation, Image1, Label2);
    Label1 =
        NoteLabel(this, "Label1",
                  "DID YOU KNOW: that in the future you can add more images to this folder with this new "
                  "name without overwriting the existing images?");
    Label3 = NoteLabel(this, "Label3",
                       "Lumarind will add the images with the new name and continue the numbering sequence.");
    // The names as the batch run writes them: the new name, "_" and a three-digit number.
    Label4 =
        NoteLabel(this, "Label4",
                  "EXAMPLE:  Last image added to the folder was MyPics_045, the new images to be added will "
                  "be MyPics_046, MyPics_047, MyPics_048 and so on.");
    Label5 = NoteLabel(this, "Label5", "This is a great way to organize your favorite images!");
    chkShowMe = new QCheckBox("Show this Message", this);
    chkShowMe->setObjectName("chkShowMe");
    chkShowMe->setChecked(true);
    Close = newname::NoteButton(this, "Close", "Close");

    auto* grid = new QGridLayout(this);
    grid->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
    int row = 0;
    for (QLabel* l : {Label2, Label1, Label3, Label4, Label5}) grid->addWidget(l, row++, 1);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(chkShowMe);
    bottom->addStretch(1);
    bottom->addWidget(Close);
    // After the five labels row is 5, so the bottom line lands under them and spans both columns.
    grid->addLayout(bottom, row, 0, 1, 2);
    setFixedWidth(420);

    connect(Close, &CandyButton::Click, this, &FrmNumberingNote::Close_Click);
}

void FrmNumberingNote::Close_Click() {
    // Only an unticked box is stored: a ticked one leaves an earlier "1" in place, and closing by
    // the title bar skips this slot and stores nothing.
    if (!chkShowMe->isChecked()) settings::SaveSetting(settings::kAppName, "Show", "Numbering", "1");
    close();
}
