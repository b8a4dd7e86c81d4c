// Copy and Paste through the desktop's clipboard.
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "controls/ucCanvas.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmVesk.h"
#include "platform/Clipboard.h"
#include "platform/Globals.h"
#include "shell/basThumbs.h"

void frmVesk::CandyButton1_Click() {
    mnuCopy_Click();
}

void frmVesk::mnuCopy_Click() {
    // The picture as shown (after the preset or typed size); nothing else changes.
    Canvas->DIB.CopyToClipboard();
}

void frmVesk::mnuPaste_Click() {
    CommandGuard guard(mResizing);
    if (!guard.entered()) return;
    // Without a picture on the clipboard nothing changes, and nothing is asked.
    Picture picture;
    if (!clipboard::GetImage(picture)) return;
    // A save after Yes that was cancelled or failed stops the paste.
    if (!basThumbs::ConfirmSaveChanges()) return;
    if (!pvSetDIBPicture(picture)) return;
    pvClearAllDIB();
    const int w = Canvas->DIB.Width(), h = Canvas->DIB.Height();
    for (const char* key : {"Custom", "Original Size"}) {
        if (QTreeWidgetItem* row = QuickSizeRow(key))
            SetQuickSizeRow(key, QString::number(w), QString::number(h), row->text(3));
    }
    // The size fields in pixels; the unit list keeps its unit.
    gUpdatingSizeFields = true;
    lblNewHeight->setText(QString::number(h));
    lblNewWidth->setText(QString::number(w));
    txtHeight->setText(QString::number(h));
    txtWidth->setText(QString::number(w));
    gNewWidth = float(w);
    gNewHeight = float(h);
    gUpdatingSizeFields = false;
    if (!WriteUntouchedCopy()) showUntouchedWriteFailure();
    pvSaveUndoDIB("Paste");
    CheckUndoRedoState();
    // The pasted picture is a change nobody saved yet.
    gPictureChanged = true;
    Canvas->Resize();
    Canvas->Repaint();
}
