/*
 * Lists the picture names offered to it, previews the one clicked and passes the choice to the
 * wizard. One window is held at a time, through a guarded pointer that Load fills and Unload
 * clears. Offer adds rows, and a click sends the current row through LoadImage to the large canvas
 * and the small picture. Adding sends the names of all rows with a flag for each, then unloads the
 * window.
 */
#include "batch/FrmMultiEditWizAdd.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "batch/WizardWidgets.h"
#include "batch/frmMultiEditWiz.h"
#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "imaging/Resample.h"
#include "output/MakeItFitCore.h"
#include "output/PictureBox.h"
#include "platform/PictureCodec.h"
#include "platform/qt/NativeNames.h"

namespace {

using wizardui::Button;
using wizardui::Label;

// Becomes null by itself if the window is deleted in another way, so Load then makes a new one
// instead of returning a dead one.
QPointer<FrmMultiEditWizAdd> gAdding;

QString SourceFolder() {
    // The folder is read from the wizard's text box at each click, not stored here.
    const frmMultiEditWiz* w = frmMultiEditWiz::Instance();
    const QString folder = w ? w->txtSrcFolder->text() : QString();
    return wizardui::WithSlash(folder);
}

}  // namespace

FrmMultiEditWizAdd* FrmMultiEditWizAdd::Instance() {
    return gAdding.data();
}

FrmMultiEditWizAdd& FrmMultiEditWizAdd::Load() {
    if (!gAdding) gAdding = new FrmMultiEditWizAdd();
    return *gAdding;
}

void FrmMultiEditWizAdd::Unload() {
    if (FrmMultiEditWizAdd* w = gAdding.data()) {
        // Cleared before the unloading, so Instance no longer returns a window on its way out and
        // Load can make a fresh one.
        gAdding = nullptr;
        w->unloadNow();
    }
}

FrmMultiEditWizAdd::FrmMultiEditWizAdd() : BusyWindow(nullptr, Qt::Window) {
    setObjectName("FrmMultiEditWizAdd");
    setWindowTitle("Adding Pictures");
    auto* g = new QGridLayout(this);
    Label1 = Label(this, "Label1", "Select images to resize:");
    Label29 = Label(this, "Label29", "Use Ctl or Shift key with the mouse to multi select images.");
    lstFiles = new QTreeWidget(this);
    lstFiles->setObjectName("lstFiles");
    lstFiles->setRootIsDecorated(false);
    lstFiles->setHeaderLabels({"Images Available"});
    lstFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstFiles->setMinimumWidth(220);
    g->addWidget(Label1, 0, 0);
    g->addWidget(lstFiles, 1, 0);
    g->addWidget(Label29, 2, 0);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    auto* f = new QVBoxLayout(Frame1);
    Canvas = new ucCanvas(Frame1);
    Canvas->setObjectName("Canvas");
    Canvas->setMinimumSize(320, 240);
    Canvas->setFitMode(true);
    f->addWidget(Canvas);
    g->addWidget(Frame1, 0, 1, 2, 1);
    picBaseSize = new QFrame(this);
    picBaseSize->setObjectName("picBaseSize");
    picBaseSize->setFixedSize(96, 72);
    imgOriginal = new PictureBox(picBaseSize, "imgOriginal");
    imgOriginal->SetStretch(true);
    g->addWidget(picBaseSize, 2, 1);

    auto* buttons = new QHBoxLayout();
    btnSelectAll = Button(this, "btnSelectAll", "Select All", 100);
    CandyButton1 = Button(this, "CandyButton1", "Deselect All", 100);
    btnAdd = Button(this, "btnAdd", "Add Selected", 100);
    btnCancel = Button(this, "btnCancel", "Cancel", 100);
    buttons->addWidget(btnSelectAll);
    buttons->addWidget(CandyButton1);
    buttons->addStretch(1);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnCancel);
    g->addLayout(buttons, 3, 0, 1, 2);

    // itemClicked comes from the mouse alone, so selecting all rows in code loads no previews.
    connect(lstFiles, &QTreeWidget::itemClicked, this, [this] { lstFiles_Click(); });
    connect(btnSelectAll, &CandyButton::Click, this, &FrmMultiEditWizAdd::btnSelectAll_Click);
    connect(CandyButton1, &CandyButton::Click, this, &FrmMultiEditWizAdd::CandyButton1_Click);
    connect(btnAdd, &CandyButton::Click, this, &FrmMultiEditWizAdd::btnAdd_Click);
    connect(btnCancel, &CandyButton::Click, this, &FrmMultiEditWizAdd::btnCancel_Click);
}

// Tells whether the list holds any row at all, not whether this call added one. Each new row is in
// the list before the next name is looked up, so a name repeated within one call is listed once
// too.
bool FrmMultiEditWizAdd::Offer(const std::vector<QString>& names) {
    // A second Add while the window is open does not list a picture twice.
    for (const QString& name : names)
        if (lstFiles->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive, 0).isEmpty())
            new QTreeWidgetItem(lstFiles, QStringList{name});
    return lstFiles->topLevelItemCount() > 0;
}

void FrmMultiEditWizAdd::LoadImage(const QString& path) {
    // The preview only shows the picture fitted, so a JPEG is decoded no larger than needed.
    const int w = std::max(Canvas->width(), 640), h = std::max(Canvas->height(), 480);
    Picture picture;
    int small = 0, smallH = 0;
    PixelBytes bits;
    // Each step needs the one before: the decoded size gives the fitted size, which the resampling
    // uses. Neither preview is touched until all three have succeeded, so both change together.
    const bool ok =
        codec::LoadPictureScaled(nativenames::ToBytes(path), w, h, picture) == GpStatus::Ok &&
        makeitfit::FitInBox(picture.width, picture.height, picBaseSize->width(), picBaseSize->height(), small,
                            smallH) &&
        resample::Bicubic({picture.width, picture.height, picture.bits.data()}, small, smallH, bits);
    if (!ok) {
        // An unreadable picture leaves both previews empty rather than showing the last one.
        imgOriginal->SetPicture(Picture{});
        Canvas->DIB.Destroy();
        Canvas->Resize();
        Canvas->Repaint();
        return;
    }
    Picture shrunk;
    shrunk.width = small;
    shrunk.height = smallH;
    shrunk.bitsPerPixel = 32;
    shrunk.bits = std::move(bits);
    Canvas->setFitMode(true);
    // Adopt takes over the pixels, so the small copy has to be made from them before this point.
    Canvas->DIB.Adopt(picture.width, picture.height, std::move(picture.bits));
    Canvas->Resize();
    Canvas->Repaint();
    imgOriginal->SetPicture(shrunk);
    // Centres the small picture in its frame: 96 by 48 in the 96 by 72 box stands at 0, 12.
    imgOriginal->setGeometry((picBaseSize->width() - small) / 2, (picBaseSize->height() - smallH) / 2, small,
                             smallH);
    imgOriginal->show();
}

void FrmMultiEditWizAdd::lstFiles_Click() {
    // Goes by the current row, so a Ctrl click that takes a row out of the selection still
    // previews it.
    if (QTreeWidgetItem* row = lstFiles->currentItem()) LoadImage(SourceFolder() + row->text(0));
}

void FrmMultiEditWizAdd::setAllSelected(bool selected) {
    // Only the selection changes; the current row and its preview stay as they are.
    for (int i = 0; i < lstFiles->topLevelItemCount(); ++i) lstFiles->topLevelItem(i)->setSelected(selected);
}

void FrmMultiEditWizAdd::btnSelectAll_Click() {
    setAllSelected(true);
}

void FrmMultiEditWizAdd::CandyButton1_Click() {
    setAllSelected(false);
}

void FrmMultiEditWizAdd::btnAdd_Click() {
    // Held until the handler returns, because Unload below is called from inside the window's own
    // click.
    const WindowBusy busy = holdBusy();
    frmMultiEditWiz* wizard = frmMultiEditWiz::Instance();
    // While the wizard gathers or runs, its list is not to be added to.
    if (!wizard || wizard->Busy()) return;
    // The two vectors run in step: entry i of each describes row i, and rows not selected go along
    // with a false flag.
    std::vector<QString> names;
    std::vector<bool> chosen;
    for (int i = 0; i < lstFiles->topLevelItemCount(); ++i) {
        names.push_back(lstFiles->topLevelItem(i)->text(0));
        chosen.push_back(lstFiles->topLevelItem(i)->isSelected());
    }
    // Events can run while pictures are added, so the window is disabled first and a second click
    // cannot start the adding again.
    setEnabled(false);
    wizard->AddPictures(names, chosen);
    Unload();
}

void FrmMultiEditWizAdd::btnCancel_Click() {
    const WindowBusy busy = holdBusy();
    // Nothing is passed to the wizard, so the selection is dropped with the window.
    Unload();
}
