#include "batch/FrmMultiAdd.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "batch/BatchProgressBar.h"
#include "batch/WizardWidgets.h"
#include "batch/frmMultiEditWiz.h"
#include "controls/CandyButton.h"
#include "output/PictureBox.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/NativeNames.h"
#include "shell/DialogPlacement.h"

namespace {

using wizardui::DoEvents;
using wizardui::Label;

QPointer<FrmMultiAdd> gLoading;

}  // namespace

FrmMultiAdd* FrmMultiAdd::Instance() {
    return gLoading.data();
}

FrmMultiAdd& FrmMultiAdd::Load(frmMultiEditWiz& wizard) {
    // A window of a wizard that is on its way out (unloaded, not yet deleted) would report and
    // cancel for that wizard: it goes, and this wizard gets its own.
    if (gLoading && &gLoading->wizard_ != &wizard) Unload();
    if (!gLoading) gLoading = new FrmMultiAdd(wizard);
    return *gLoading;
}

void FrmMultiAdd::Unload() {
    if (FrmMultiAdd* w = gLoading.data()) {
        gLoading = nullptr;
        w->unloadNow();
    }
}

FrmMultiAdd::FrmMultiAdd(frmMultiEditWiz& wizard) : BusyWindow(&wizard, Qt::Window), wizard_(wizard) {
    setObjectName("FrmMultiAdd");
    setWindowTitle("Loading images...");
    auto* v = new QVBoxLayout(this);
    Label1 = Label(this, "Label1", "Please Wait...");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = Label(this, "Label2", "Loading images from folder.");
    v->addWidget(Label1);
    v->addWidget(Label2);

    auto* g = new QGridLayout();
    // The bars as designed: 209 x 9 and 233 x 13 pixels, with 6 x 13 pixel blocks; the stage
    // bar is as high as a block.
    Label3 = Label(this, "Label3", "Overall Progress:");
    PicProgress2 = new BatchProgressBar(209, 9, 6, 13, this);
    PicProgress2->setObjectName("PicProgress2");
    Label4 = Label(this, "Label4", "Loading: ");
    lblFileName = new VbLabel(QString(), this, "lblFileName");
    picProgress = new BatchProgressBar(233, 13, 6, 13, this);
    picProgress->setObjectName("picProgress");
    imgOriginal = new PictureBox(this, "imgOriginal");
    imgOriginal->SetStretch(true);
    imgOriginal->setFixedSize(96, 72);
    // The window is laid out with room for the picture from the start, so the picture, when it
    // shows, covers no line of text.
    QSizePolicy keepRoom = imgOriginal->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    imgOriginal->setSizePolicy(keepRoom);
    imgOriginal->hide();
    // The captions beside the bars keep to one line, whole.
    for (QLabel* caption : {Label3, Label4}) caption->setWordWrap(false);
    g->addWidget(Label3, 0, 0);
    g->addWidget(PicProgress2, 0, 1);
    g->addWidget(Label4, 1, 0);
    g->addWidget(lblFileName, 1, 1);
    g->addWidget(picProgress, 2, 1);
    g->addWidget(imgOriginal, 0, 2, 3, 1);
    v->addLayout(g);

    Label5 = Label(this, "Label5",
                   "Click 'Cancel' to stop auto load, you will be still be able to add more images in the "
                   "next step");
    v->addWidget(Label5);
    auto* buttons = new QHBoxLayout();
    // The plain button stays hidden: beside the skinned one it would show a second Cancel.
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->hide();
    Cancel = new CandyButton(this, "Cancel");
    Cancel->setCaption("Cancel");
    Cancel->setFixedSize(90, 28);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(Cancel);
    v->addLayout(buttons);
    connect(btnCancel, &QPushButton::clicked, this, &FrmMultiAdd::btnCancel_Click);
    connect(Cancel, &CandyButton::Click, this, &FrmMultiAdd::Cancel_Click);
}

void FrmMultiAdd::showEvent(QShowEvent* event) {
    // A window of its own (not a dialog), which the window manager would place anywhere: it is
    // put over the wizard that it reports for.
    if (!event->spontaneous()) dialogplacement::CentreOn(this, &wizard_);
    BusyWindow::showEvent(event);
}

void FrmMultiAdd::HidePicture() {
    imgOriginal->hide();
}

void FrmMultiAdd::ShowStep(int index, int count) {
    HidePicture();
    PicProgress2->SetProgressBarValue(1, count, index, false);
}

void FrmMultiAdd::AddImage(const QString& path) {
    const WindowBusy busy = holdBusy();
    imgOriginal->hide();
    lblFileName->setText(nativenames::Readable(path.mid(path.lastIndexOf('/') + 1)));
    picProgress->SetProgressBarValue(1, 100, 25, false);
    picProgress->SetProgressBarValue(1, 100, 45, false);
    // The copy may still be in the making on a worker: the window stays live meanwhile. An
    // unloading wizard stops the wait; its copies go with it.
    frmMultiEditWiz* wizard = &wizard_;
    batch::MadeCopy made;
    if (!wizard_.PreviewCopies().Take(nativenames::ToBytes(path), made,
                                      [wizard] { return frmMultiEditWiz::Instance() != wizard; }) ||
        made.thumbnail.isNull()) {
        imgOriginal->SetPicture(Picture{});
        DoEvents();
        return;
    }
    imgOriginal->SetPicture(made.thumbnail);
    picProgress->SetProgressBarValue(1, 100, 56, false);
    imgOriginal->show();
    DoEvents();
    for (int stage : {75, 85, 97}) {
        picProgress->SetProgressBarValue(1, 100, stage, false);
        DoEvents();
    }
    picProgress->SetProgressBarValue(1, 100, 25, false);
}

void FrmMultiAdd::btnCancel_Click() {
    const WindowBusy busy = holdBusy();
    DoEvents();
    wizard_.CancelAdding = true;
    DoEvents();
}

void FrmMultiAdd::Cancel_Click() {
    const WindowBusy busy = holdBusy();
    DoEvents();
    wizard_.CancelAdding = true;
    Unload();
    DoEvents();
}

QString FrmMultiAdd::LastThree(const QString& text) {
    return text.right(3);
}
