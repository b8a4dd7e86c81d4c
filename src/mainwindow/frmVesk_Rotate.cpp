// Quarter turns: the untouched copy is turned at full size and stored, then the chosen size is
// applied again, so a turn never works on the resized picture on screen and four turns in one
// direction give back the untouched copy as it was. A turn is the main window's alone: the
// paint editor's unsaved drawing stays unsaved.
#include <QTreeWidget>

#include "controls/ucCanvas.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmVesk.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/qt/Desktop.h"
#include "shell/basThumbs.h"
#include "shell/clsFileSystem.h"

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
    cDib shown;
    if (!beginUntouchedChange(shown)) return true;
    Image2->SetStretch(true);
    Image2->hide();
    desktop::DoEvents();
    desktop::DoEvents();
    basThumbs::ShowSaveWait(true, Clockwise ? "Rotating image Right..." : "Rotating image left...");
    desktop::DoEvents();
    if (!Clockwise) {
        const clsFileSystem fs;
        const std::string rotateFile = gWorkFolder + "rotate.bmp";
        if (fs.FileExist(rotateFile)) fs.DeleteFile(rotateFile);
    }
    // A quarter turn counter-clockwise; the clockwise turn adds a half turn (both mirrors), in
    // the same pass.
    Canvas->DIB.Orientation(true, Clockwise, Clockwise);
    const int w = Canvas->DIB.Width(), h = Canvas->DIB.Height();
    // The rows turn with the picture; should the turn not stay, they turn back.
    swapQuickSizeRow("Custom");
    swapQuickSizeRow("Original Size");
    if (finishUntouchedChange(shown)) {
        for (PictureBox* box : {picOriginal, Image2}) {
            box->resize(w, h);
            box->SetPicture(Picture{});
        }
        if (Clockwise) basThumbs::ShowSaveWait(false, "Image rotated.");
    } else {
        swapQuickSizeRow("Custom");
        swapQuickSizeRow("Original Size");
        basThumbs::ShowSaveWait(false, QString());
    }
    return true;
}
