// One-click filters and Auto Correct: each runs on the untouched copy at full size, writes the
// result back into it once and applies the chosen size again, which records the undo step.
// The filter-dialog openers hand one filter to the filter browser; TIFF pictures are refused.

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFrame>

#include "controls/ucCanvas.h"
#include "controls/ucProgress.h"
#include "imaging/mGDIpEx.h"
#include "mainwindow/UntouchedCopy.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmVesk.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "platform/SharedFolderLinks.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/basThumbs.h"
#include "shell/clsFileSystem.h"

namespace {

const char* const kTifRefusal =
    "Filters and effects cannot be applied to TIFF images, please save as another format to apply filter and "
    "effects and then save back again as TIFF it needed.";

}  // namespace

void frmVesk::installFilterMenus() {
    const auto item = [this](QAction* a, void (frmVesk::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    item(mnuGreys, &frmVesk::mnuGreys_Click);
    item(mnuNegative, &frmVesk::mnuNegative_Click);
    item(mnuSepia, &frmVesk::mnuSepia_Click);
    item(mnuBlur, &frmVesk::mnuBlur_Click);
    item(mnuSoften, &frmVesk::mnuSoften_Click);
    item(mnuSharpen, &frmVesk::mnuSharpen_Click);
    item(mnuDiffuse, &frmVesk::mnuDiffuse_Click);
    item(mnuDespeckle, &frmVesk::mnuDespeckle_Click);
    item(mnuDespeckleMore, &frmVesk::mnuDespeckleMore_Click);
    item(mnuContour, &frmVesk::mnuContour_Click);
    item(mnuOutline, &frmVesk::mnuOutline_Click);
    item(mnuRelieve, &frmVesk::mnuRelieve_Click);
    item(mnuNoise, &frmVesk::mnuNoise_Click);
    item(MnuScan, &frmVesk::MnuScan_Click);
    item(mnuDilate, &frmVesk::mnuDilate_Click);
    item(mnuErode, &frmVesk::mnuErode_Click);
    item(mnuBrightness, &frmVesk::mnuBrightness_Click);
    item(mnuContrast, &frmVesk::mnuContrast_Click);
    item(mnuSaturation, &frmVesk::mnuSaturation_Click);
    item(mnuFilterBrowser, &frmVesk::mnuFilterBrowser_Click);
    item(mnuColorize, &frmVesk::mnuColorize_Click);
    item(mnuReplaceHS, &frmVesk::mnuReplaceHS_Click);
    item(mnuReplaceL, &frmVesk::mnuReplaceL_Click);
    item(mnuReplace, &frmVesk::mnuReplace_Click);
}

bool frmVesk::loadUntouchedInto(ucCanvas& view) {
    const std::shared_ptr<const Picture> picture = untouchedcopy::Load(untouchedFile());
    return picture && view.DIB.CreateFromStdPicture(*picture, DIBPal, DIBDither) != 0;
}

void frmVesk::showUntouchedWriteFailure() {
    MsgBox("The changed picture could not be written to the work folder; it stays as it was.", vb::vbOKOnly,
           QCoreApplication::applicationName());
}

// The former copy's file under a second name while a change runs, so that a change whose size is
// refused can put it back as it was.
static std::string FormerCopyPath() {
    return gWorkFolder + "corveloriginal.former";
}

bool frmVesk::beginUntouchedChange(cDib& shown) {
    const std::string copy = UntouchedCopyPath(), former = FormerCopyPath();
    sharedlinks::RemoveFile(former);
    if (sharedlinks::Link(copy, former) != 0 && !clsFileSystem().CopyFile(copy, former)) return false;
    // The canvas takes the copy's picture itself, to change it in place.
    Picture untouched = untouchedcopy::Take(copy);
    if (untouched.isNull()) {
        sharedlinks::RemoveFile(former);
        return false;
    }
    CancelSizePreview();
    shown.Swap(Canvas->DIB);
    if (Canvas->DIB.CreateFromStdPicture(std::move(untouched), DIBPal, DIBDither) != 0) return true;
    Canvas->DIB.Swap(shown);
    sharedlinks::RemoveFile(former);
    return false;
}

bool frmVesk::finishUntouchedChange(cDib& shown) {
    const std::string copy = untouchedFile(), former = FormerCopyPath();
    // The changed picture's memory becomes the untouched copy's: the chosen size is made from it
    // while its file is written in the background.
    auto changed = std::make_shared<Picture>();
    changed->width = Canvas->DIB.Width();
    changed->height = Canvas->DIB.Height();
    changed->bitsPerPixel = 24;
    changed->bits = Canvas->DIB.TakeBits();
    const bool wasChanged = gPictureChanged;
    // Should the write fail, the file still holds the former copy: the history, the changed flag
    // and the picture on screen go back to it, as when the change had not been made.
    untouchedcopy::StoreLater(
        copy, std::move(changed),
        [this, former, wasChanged, step = lngUndoStep, max = lngUndoMax, table = gUndoTable] {
            sharedlinks::RemoveFile(former);
            lngUndoStep = step;
            lngUndoMax = max;
            gUndoTable = table;
            gPictureChanged = wasChanged;
            showUntouchedWriteFailure();
            boolUndoing = true;
            if (!applyPreset()) showRestoredStep();
            boolUndoing = false;
            CheckUndoRedoState();
        });
    gPictureChanged = true;
    if (applyPreset()) {
        untouchedcopy::AfterWrite([former] { sharedlinks::RemoveFile(former); });
        return true;
    }
    // The chosen size was refused: the former copy and picture come back, so no change is left
    // without its undo step. Should the copy not go back, the change is recorded instead.
    untouchedcopy::Abandon();
    if (sharedlinks::Rename(former, copy) != 0) {
        sharedlinks::RemoveFile(former);
        pvSaveUndoDIB("Quick Size");
        return true;
    }
    Canvas->DIB.Swap(shown);
    Canvas->Resize();
    Canvas->Repaint();
    gPictureChanged = wasChanged;
    return false;
}

void frmVesk::runQuickFilter(QuickFilter filter) {
    CommandGuard guard(mResizing);
    if (!guard.entered()) return;
    // Without a picture (no untouched copy) there is nothing to filter.
    cDib shown;
    if (!beginUntouchedChange(shown)) return;
    Progress->setMax(Canvas->DIB.Height());
    mQuickFilterRunning = true;
    quickfilters::Run(filter, DIBFilter, Canvas->DIB);
    mQuickFilterRunning = false;
    finishUntouchedChange(shown);
}

void frmVesk::btnSharpenQuick_Click() {
    runQuickFilter(QuickFilter::Sharpen);
}
void frmVesk::btnSoftenQuick_Click() {
    runQuickFilter(QuickFilter::Soften);
}
void frmVesk::mnuGreys_Click() {
    runQuickFilter(QuickFilter::Greys);
}
void frmVesk::mnuNegative_Click() {
    runQuickFilter(QuickFilter::Negative);
}
void frmVesk::mnuSepia_Click() {
    runQuickFilter(QuickFilter::Sepia);
}
void frmVesk::mnuBlur_Click() {
    runQuickFilter(QuickFilter::Blur);
}
void frmVesk::mnuSoften_Click() {
    runQuickFilter(QuickFilter::Soften);
}
void frmVesk::mnuSharpen_Click() {
    runQuickFilter(QuickFilter::Sharpen);
}
void frmVesk::mnuDiffuse_Click() {
    runQuickFilter(QuickFilter::Diffuse);
}
void frmVesk::mnuDespeckle_Click() {
    runQuickFilter(QuickFilter::Despeckle);
}
void frmVesk::mnuDespeckleMore_Click() {
    runQuickFilter(QuickFilter::DespeckleMore);
}
void frmVesk::mnuContour_Click() {
    runQuickFilter(QuickFilter::Contour);
}
void frmVesk::mnuOutline_Click() {
    runQuickFilter(QuickFilter::Outline);
}
void frmVesk::mnuRelieve_Click() {
    runQuickFilter(QuickFilter::Relieve);
}
void frmVesk::mnuNoise_Click() {
    runQuickFilter(QuickFilter::Noise);
}
void frmVesk::MnuScan_Click() {
    runQuickFilter(QuickFilter::Scanlines);
}
void frmVesk::mnuDilate_Click() {
    runQuickFilter(QuickFilter::Dilate);
}
void frmVesk::mnuErode_Click() {
    runQuickFilter(QuickFilter::Erode);
}

void frmVesk::btnAutoCorrect_Click() {
    CommandGuard guard(mResizing);
    if (!guard.entered()) return;
    const int zoom = Canvas->Zoom();
    const bool fit = Canvas->FitMode();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int hMax = 0, vMax = 0, hPos = 0, vPos = 0;
    // In zoom mode a cover view keeps showing the untouched copy at the old zoom and scroll
    // position while the work goes on underneath.
    if (!fit) {
        Canvas2->setGeometry(Canvas->geometry());
        loadUntouchedInto(*Canvas2);
        Canvas2->setFitMode(fit);
        Canvas2->setZoom(zoom);
        Canvas2->Resize();
        Canvas2->Repaint();
        Canvas->GetScrollInfo(hMax, vMax, hPos, vPos);
        Canvas2->SetScrollInfo(hPos, vPos);
        Canvas2->show();
        // Over the picture, under the floating bars.
        Canvas2->raise();
        frmQuickEditor->raise();
        frmimagesnext->raise();
    }
    const auto uncover = [&] {
        if (fit) return;
        Canvas2->hide();
        Canvas2->DIB.Destroy();
    };
    cDib shown;
    if (!beginUntouchedChange(shown)) {
        uncover();
        QApplication::restoreOverrideCursor();
        return;
    }
    Progress->setMax(Canvas->DIB.Height());
    mQuickFilterRunning = true;
    DIBFilter.Contrast(Canvas->DIB, 5);
    DIBFilter.Saturation(Canvas->DIB, 30);
    DIBFilter.DespeckleMore(Canvas->DIB);
    mQuickFilterRunning = false;
    desktop::DoEvents();
    finishUntouchedChange(shown);
    if (!fit) {
        Canvas->setFitMode(fit);
        Canvas->setZoom(zoom);
        Canvas->Resize();
        Canvas->Repaint();
        Canvas->SetScrollInfo(hPos, vPos);
    }
    uncover();
    QApplication::restoreOverrideCursor();
}

// ---- Filter browser openers ----

bool frmVesk::RefuseTiffFilters() {
    // "tif" anywhere in the extension: TIF and TIFF pictures alike.
    const std::string tif = pictureformats::MainExtension(*pictureformats::Of(codec::Format::Tiff));
    if (!strExtDef.contains(QString::fromStdString(tif), Qt::CaseInsensitive)) return false;
    basThumbs::ShowMsgBoxX(this, "MsgBoxOK", "Tif Filter No", kTifRefusal, false);
    return true;
}

void frmVesk::OpenFilterBrowser(int16_t Index) {
    if (RefuseTiffFilters()) return;
    ShowFilterBrowser(Index);
}

void frmVesk::btnImageEditor_Click() {
    OpenFilterBrowser(1);
}
void frmVesk::btnContrast_Click() {
    OpenFilterBrowser(2);
}
void frmVesk::btnContras2_Click() {
    OpenFilterBrowser(5);
}
void frmVesk::btnBrighten2_Click() {
    OpenFilterBrowser(20);
}
void frmVesk::btnSharpen_Click() {
    OpenFilterBrowser(25);
}
void frmVesk::btnSoften_Click() {
    OpenFilterBrowser(27);
}
void frmVesk::mnuBrightness_Click() {
    OpenFilterBrowser(2);
}
void frmVesk::mnuContrast_Click() {
    OpenFilterBrowser(5);
}
void frmVesk::mnuSaturation_Click() {
    OpenFilterBrowser(22);
}
void frmVesk::mnuFilterBrowser_Click() {
    OpenFilterBrowser(0);
}
void frmVesk::mnuColorize_Click() {
    OpenFilterBrowser(3);
}
void frmVesk::mnuReplaceHS_Click() {
    OpenFilterBrowser(18);
}
void frmVesk::mnuReplaceL_Click() {
    OpenFilterBrowser(19);
}
void frmVesk::mnuReplace_Click() {
    OpenFilterBrowser(26);
}
