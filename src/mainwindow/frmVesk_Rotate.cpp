// Quarter turns: the untouched copy is turned at full size and stored, then the chosen size is
// applied again, so a turn never works on the resized picture on screen and four turns in one
// direction give back the untouched copy as it was.
#include <QTreeWidget>

#include "controls/ucCanvas.h"
#include "mainwindow/PictureBox.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmVesk.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/qt/Desktop.h"
#include "shell/basThumbs.h"
#include "shell/clsFileSystem.h"

namespace {

void DoEvents(int times = 1) {
    for (int i = 0; i < times; ++i) desktop::DoEvents();
}

}  // namespace

void frmVesk::swapQuickSizeRow(const QString& key) {
    if (QTreeWidgetItem* row = QuickSizeRow(key)) {
        const QString width = row->text(1);
        row->setText(1, row->text(2));
        row->setText(2, width);
    }
}

bool frmVesk::QuarterTurn(bool Clockwise) {
    CommandGuard guard(mResizing);
    if (!guard.entered()) return false;
    // Without an untouched copy there is no picture to turn, and nothing changes.
    Picture untouched;
    if (codec::LoadPicture(UntouchedCopyPath(), untouched) != GpStatus::Ok) return true;
    const bool wasChanged = gPictureChanged;
    gPictureChanged = true;
    swapQuickSizeRow("Custom");
    if (!pvSetDIBPicture(untouched)) {
        swapQuickSizeRow("Custom");
        gPictureChanged = wasChanged;
        return true;
    }
    Image2->SetStretch(true);
    Image2->hide();
    DoEvents(2);
    basThumbs::ShowSaveWait(true, Clockwise ? "Rotating image Right..." : "Rotating image left...");
    gEditorChanged = false;
    DoEvents();
    if (!Clockwise) {
        const clsFileSystem fs;
        const std::string rotateFile = gWorkFolder + "rotate.bmp";
        if (fs.FileExist(rotateFile)) fs.DeleteFile(rotateFile);
    }
    // A quarter turn counter-clockwise; the clockwise turn adds a half turn (both mirrors).
    Canvas->DIB.Orientation(true, false, false);
    if (Clockwise) Canvas->DIB.Orientation(false, true, true);
    Canvas->Resize();
    Canvas->Repaint();
    if (!WriteUntouchedCopy()) {
        // The untouched copy keeps its former turn; the picture on screen follows it again.
        swapQuickSizeRow("Custom");
        gPictureChanged = wasChanged;
        basThumbs::ShowSaveWait(false, QString());
        showUntouchedWriteFailure();
        guard.release();
        cboQuickSize_Click();
        return true;
    }
    const int w = Canvas->DIB.Width(), h = Canvas->DIB.Height();
    for (PictureBox* box : {picOriginal, Image2}) {
        box->resize(w, h);
        box->SetPicture(Picture{});
    }
    swapQuickSizeRow("Original Size");
    if (Clockwise) basThumbs::ShowSaveWait(false, "Image rotated.");
    guard.release();
    cboQuickSize_Click();
    return true;
}
