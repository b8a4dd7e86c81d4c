// The picture page's preview canvas: loading a row's preview copy, its turn and its effect, the
// zoom buttons, the Best Fit box, the preview modes and the type list's quality controls; and
// the run page's thumbnail loader.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "batch/frmMultiEditWiz.h"
#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "imaging/FitRule.h"
#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "imaging/filters/cDIBFilter.h"
#include "imaging/mGDIpEx.h"
#include "imaging/modGDIPlusResize.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"
#include "platform/PictureFormats.h"
#include "platform/SharedFolderLinks.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/NativeNames.h"

namespace {

constexpr int kMaxZoom = 25;
// The run page's thumbnail box shrinks by 1000 twips a step.
constexpr int kThumbStep = 67;

// The preview modes are told apart by words in their texts.
bool ShowsRotation(const QString& mode) {
    return mode.toLower().contains("rotat");
}

bool ShowsEffect(const QString& mode) {
    return mode.contains("effect");
}

bool ShowsPicture(const QString& mode) {
    return !mode.contains("No Preview");
}

// The child called `name` of `parent`, made when it is not there yet.
template <typename Widget>
Widget* Child(QWidget* parent, const char* name) {
    if (auto* w = parent->findChild<Widget*>(name)) return w;
    auto* w = new Widget(parent);
    w->setObjectName(name);
    return w;
}

// Hides `image` and sizes it for its picture within `box`, proportions kept.
void FitInto(PictureBox* image, const QSize& box) {
    image->hide();
    const Picture p = image->GetPicture();
    if (p.isNull() || p.width <= 0 || p.height <= 0) return;
    const fitrule::Size fitted = fitrule::Fill(p.width, p.height, box.width(), box.height());
    image->resize(fitted.width, fitted.height);
}

// Replaces a canvas's picture by the picture file `path`; false when it cannot be read.
bool LoadInto(ucCanvas* canvas, const std::string& path) {
    auto picture = mGDIpEx::LoadPictureGdip(path);
    if (!picture) return false;
    cDIBPal pal;
    cDIBDither dither;
    return canvas->DIB.CreateFromStdPicture(std::move(*picture), pal, dither) != 0;
}

// LoadImage: true when the copy of `path` was loaded into the canvas.
bool ShowCopy(frmMultiEditWiz& w, const QString& path) {
    w.lblPreviewInfo->clear();
    if (!ShowsPicture(w.cboPreviewMode->currentText())) {
        w.Canvas->DIB.Destroy();
        w.Canvas->Repaint();
        return false;
    }
    w.Canvas->setZoom(1);
    w.Canvas->setFitMode(true);
    // Subfolders run unprompted are gathered without copies: a row's copy is made when the row
    // is first shown. A copy stands for its file only while the file is there to be run.
    const std::string source = nativenames::ToBytes(path);
    const std::string copy = w.PreviewCopies().PathFor(source);
    std::error_code ec;
    const bool shown = std::filesystem::exists(source, ec) &&
                       (std::filesystem::exists(copy, ec) || w.PreviewCopies().Make(source)) &&
                       LoadInto(w.Canvas, copy);
    if (!shown) {
        // The picture shown before, another row's, would pass for this file's.
        w.Canvas->DIB.Destroy();
        w.lblPreviewInfo->setText("Cannot read this file");
    }
    w.Canvas->Resize();
    w.Canvas->Repaint();
    return shown;
}

}  // namespace

void frmMultiEditWiz::wirePreview() {
    Canvas->setFitMode(chkBestfit->isChecked());
    connect(chkBestfit, &QCheckBox::toggled, this, [this](bool ticked) {
        Canvas->setFitMode(ticked);
        Canvas->Resize();
        Canvas->Repaint();
    });
    // "-" and "+": the first click while fitting only stops fitting; then the zoom steps
    // within its range.
    const auto zoomBy = [this](int step) {
        if (chkBestfit->isChecked()) {
            chkBestfit->setChecked(false);
            Canvas->setFitMode(false);
        } else {
            Canvas->setZoom(std::clamp(Canvas->Zoom() + step, 1, kMaxZoom));
        }
        Canvas->Resize();
        Canvas->Repaint();
    };
    connect(CandyButton1, &CandyButton::Click, this, [zoomBy] { zoomBy(-1); });
    connect(CandyButton2, &CandyButton::Click, this, [zoomBy] { zoomBy(+1); });
    connect(CandyButton3, &CandyButton::Click, this, [this] {
        Canvas->setZoom(1);
        Canvas->Resize();
        Canvas->Repaint();
    });
    // A mode chosen shows the selected row again under it.
    connect(cboPreviewMode, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) lvDragDrop_ItemClick(lvDragDrop->currentItem());
    });
    // Only an output type written with a quality, or a kept type that may be one, shows it.
    auto* lblJPEG = findChild<QLabel*>("lblQuality");
    connect(cboImageType, &QComboBox::currentTextChanged, this, [this, lblJPEG](const QString& type) {
        const pictureformats::PictureFormat* format = pictureformats::OfWizardType(type.toStdString());
        const bool quality = type == "Keep Original File Type" || (format && format->hasQuality);
        for (QWidget* w : std::initializer_list<QWidget*>{cboQuality, lblJPEG, txtJPEGVal})
            if (w) w->setVisible(quality);
    });
    wireChoices();
}

void frmMultiEditWiz::LoadImage(const QString& path, bool flag) {
    (void)flag;
    ShowCopy(*this, path);
}

bool frmMultiEditWiz::previewShows(PreviewFor kind) const {
    const QString mode = cboPreviewMode->currentText();
    switch (kind) {
        case PreviewFor::Rotation:
            return ShowsRotation(mode);
        case PreviewFor::Effect:
            return ShowsEffect(mode);
        case PreviewFor::Row:
            break;
    }
    return ShowsPicture(mode);
}

void frmMultiEditWiz::previewRow(QTreeWidgetItem* row, PreviewFor choice) {
    if (!row) return;
    // A choice whose kind the mode does not show leaves the preview alone; a row is always
    // shown, and "No Preview" shows it as an empty canvas.
    if (choice != PreviewFor::Row && !previewShows(choice)) return;
    // Each preview starts from the copy, so choices never pile up; the effect comes before the
    // turn, as in the run.
    if (!ShowCopy(*this, txtSrcFolder->text() + row->text(0))) return;
    if (previewShows(PreviewFor::Effect)) ApplyPreviewEffect(row->text(2));
    if (previewShows(PreviewFor::Rotation)) RotateImage(row->text(1));
}

void frmMultiEditWiz::RotateImage(const QString& rotation) {
    // No turn leaves a stale "rotate.bmp" of the work folder behind.
    const auto dropRotateFile = [] {
        if (!gWorkFolder.empty()) sharedlinks::RemoveFile(gWorkFolder + "rotate.bmp");
    };
    dropRotateFile();
    desktop::DoEvents();
    batch::ApplyRotation(Canvas->DIB, rotation.toStdString());
    Canvas->Resize();
    Canvas->Repaint();
    dropRotateFile();
}

void frmMultiEditWiz::ApplyPreviewEffect(const QString& effect) {
    cDIBFilter filter;
    batch::ApplyEffect(Canvas->DIB, filter, effect.toStdString());
    Canvas->Repaint();
}

void frmMultiEditWiz::seamPreviewFirstPicture(const QString& path) {
    LoadImage(path);
}

void frmMultiEditWiz::LoadMultiImage(const QString& path, bool show) {
    // The run page's thumbnail in its frame, over a box that fits it, and the hidden box that
    // keeps the picture at its own size.
    auto* Picture3 = frmRszingPics->findChild<QFrame*>("Picture3");
    if (!Picture3) {
        Picture3 = Child<QFrame>(frmRszingPics, "Picture3");
        Picture3->setFixedSize(160, 120);
        if (auto* grid = qobject_cast<QGridLayout*>(frmRszingPics->layout())) grid->addWidget(Picture3, 4, 0);
    }
    auto* picbase = Child<QFrame>(Picture3, "picbase");
    auto* imgResizing = Child<PictureBox>(picbase, "imgResizing");
    auto* picOriginal = Child<PictureBox>(frmRszingPics, "picOriginal");
    picOriginal->hide();
    imgResizing->hide();

    const std::string file = nativenames::ToBytes(path);
    const intptr_t token = modGDIPlusResize::StartGdiPlus();
    int w = -1, h = -1;
    if (auto own = modGDIPlusResize::LoadPictureAtSize(file, w, h, 0xFFFFFF, true))
        picOriginal->SetPicture(*own);
    modGDIPlusResize::StopGdiPlus(token);

    imgResizing->SetStretch(true);
    if (auto picture = mGDIpEx::LoadPictureGdip(file)) {
        imgResizing->resize(picture->width, picture->height);
        imgResizing->SetPicture(*picture);
    }
    if (LoadInto(Canvas2, file)) {
        Canvas2->setFitMode(true);
        Canvas2->Resize();
    }

    picbase->resize(imgResizing->size());
    // The box stops shrinking at nothing, so a frame without height cannot hold it forever.
    while (imgResizing->height() > Picture3->height() && picbase->height() > 0) {
        picbase->resize(picbase->width(), std::max(0, picbase->height() - kThumbStep));
        FitInto(imgResizing, picbase->size());
    }
    if (show) imgResizing->show();
}
