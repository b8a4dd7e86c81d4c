// Opening a picture: the extended Open dialog or a given path, the load into the canvas, the
// size fields, the untouched copy every resize starts from, a new undo history and the
// settings that remember the picture; plus the commands that close or blank the picture and
// the choice of the default save type.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <stdexcept>
#include <thread>

#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "controls/ucProgress.h"
#include "imaging/mGDIpEx.h"
#include "mainwindow/DrawThumbnail.h"
#include "mainwindow/MainWindowGlobals.h"
#include "mainwindow/UntouchedCopy.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmVesk.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/basInitEntry.h"
#include "shell/basThumbs.h"
#include "shell/fDialogEx.h"
#include "shell/mDialogEx.h"

namespace {

QString OpenFilter() {
    return QString::fromStdString(
        pictureformats::DialogFilter(&pictureformats::PictureFormat::openFilter, "Supported files"));
}

using desktop::DoEvents;

QString FolderOf(const QString& path) {
    const int slash = path.lastIndexOf('/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString NameOf(const QString& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

}  // namespace

bool frmVesk::WriteUntouchedCopy() {
    // Always 24 bits from the canvas pixels, so no palette of an earlier picture can creep in.
    return untouchedcopy::Store(UntouchedCopyPath(), Canvas->DIB.View());
}

bool frmVesk::ReplaceUntouchedCopy(const cDib& picture) {
    // The write replaces the file only once complete, so a failed write leaves the former copy
    // whole.
    return untouchedcopy::Store(UntouchedCopyPath(), picture.View());
}

void frmVesk::OpenImage(const QString& Path, const std::function<void()>& opening) {
    CommandGuard guard(mResizing);
    if (!guard.entered()) return;
    openImage(Path, opening);
}

void frmVesk::openImage(const QString& Path, const std::function<void()>& opening) {
    // The folder, the unit and the picture an open stores are written in one update.
    const settings::Transaction openKeys;
    CancelSizePreview();
    QString path;
    try {
        // 1. A changed picture may be saved first; a save after Yes that did not happen stops here.
        if (!confirmSaveChanges()) return;
        basThumbs::ResetOverwritePrompts();
        gMultiEditMode = false;
        Image2->hide();
        if (Path.isEmpty()) {
            // 2. The Open dialog.
            Shape1->hide();
            Image3->hide();
            DoEvents();
            fDialogEx panel;
            int filterIndex = 0;
            const QString chosen = mDialogEx::ShowFileDialog(QString::fromStdString(gCurrentFile),
                                                             OpenFilter(), filterIndex, "Open", true, &panel);
            if (chosen.isEmpty()) {
                gImageFolder.clear();
                return;
            }
            Image2->hide();
            gImageFolder = chosen.toStdString();
            basThumbs::ShowSaveWait(true, "Opening  " + NameOf(chosen));
            TabStrip2->setCurrentIndex(0);
            setDownloadLabelsToZero();
            // From here on a failing step is passed over. "Fit Screen" is no row of the list,
            // so selecting it changes nothing.
            SelectQuickSize("Fit Screen");
            SetExtDef(chosen);
            settings::SaveSetting(settings::kAppName, "Folder", "Path", FolderOf(chosen).toStdString());
        } else {
            // 3. A given path.
            gImageFolder = Path.toStdString();
            DoEvents(2);
        }
    } catch (...) {
        basThumbs::ShowSaveWait(false, "Image failed to open...");
        Canvas->show();
        basThumbs::ShowMsgBoxX(this, "ImageLoad Error", "Image Load", "Error loading image", false);
        return;
    }

    // 4. The path ends at its first NUL.
    path = QString::fromStdString(gImageFolder);
    const int nul = path.indexOf(QChar(0));
    if (nul >= 0) path.truncate(nul);

    // 5. Load; a picture that cannot be loaded leaves everything as it was.
    cDib loaded;
    int depth = 0;
    GpStatus status = GpStatus::Ok;
    if (auto picture = mGDIpEx::LoadPictureGdip(path.toStdString(), status))
        depth = loaded.CreateFromStdPicture(std::move(*picture), mLoadPal, mLoadDither);
    if (depth == 0) {
        if (status == GpStatus::Aborted) {
            // The program's end stopped the read: no failure, nothing opened and nothing to say.
            gImageFolder.clear();
        } else {
            // A read the system failed says why, on a line of its own.
            const std::string reason =
                status == GpStatus::Win32Error ? codec::LastReadError() : std::string();
            MsgBox(reason.empty() ? QStringLiteral("Error opening image.")
                                  : "Error opening image.\n" + QString::fromStdString(reason),
                   vb::vbOKOnly, QCoreApplication::applicationName());
        }
        basThumbs::ShowSaveWait(false, QString());
        return;
    }
    // The new untouched copy comes first: without it the former picture, its copy and its
    // history stay as they were. The strip's thumbnail is drawn meanwhile; both only read the
    // pixels.
    Picture thumb;
    std::thread drawer(
        [&, back = ThumbBackColor()] { thumb = thumbnail::DrawThumbnail(loaded.View(), back); });
    const bool stored = ReplaceUntouchedCopy(loaded);
    drawer.join();
    if (!stored) {
        basThumbs::ShowSaveWait(false, QString());
        showUntouchedWriteFailure();
        return;
    }
    if (opening) opening();
    mOpenedThumb = std::move(thumb);
    Canvas->DIB.Swap(loaded);
    // The former picture's memory goes now, not at the end of the command.
    loaded.Destroy();
    // 6. The canvas is laid out now. Laying out paints a canvas on show; a hidden one is painted
    // when the command is through.
    const bool paintedWithLayout = Canvas->isVisible();
    Canvas->Resize();
    // 7. The size fields in pixels.
    const int w = Canvas->DIB.Width(), h = Canvas->DIB.Height();
    cboScale->setCurrentText("Pixels");
    txtHeight->setText(QString::number(h));
    txtWidth->setText(QString::number(w));
    lblNewHeight->setText(QString::number(h));
    lblNewWidth->setText(QString::number(w));
    gNewHeight = h;
    gNewWidth = w;
    // 8. A new history over the new untouched copy: the former picture's steps go.
    paths::DeleteWorkFiles(paths::WorkFiles::Dat);
    lngUndoStep = 0;
    lngUndoMax = 0;
    // 9. Icons show once the list below is through.
    const pictureformats::PictureFormat* format =
        pictureformats::OfExtension(QFileInfo(path).suffix().toStdString());
    if (!format || !format->icon) Canvas->show();
    // 10. The strip holds the opened picture.
    DoEvents(4);
    filHidden->setPath(FolderOf(path));
    gFolderFiles.assign(1, NameOf(path).toStdString());
    Createthumbs2();
    mOpenedThumb = Picture{};
    basInitEntry::WriteIniEntry("Main", "Last Path", FolderOf(path).toStdString());
    // 11. The side panel of the selected tab.
    const bool images = TabStrip1->tabText(TabStrip1->currentIndex()) == "Images";
    showStripPanel(images);
    if (!images)
        for (QWidget* stats :
             std::initializer_list<QWidget*>{TabStrip2, frameOriginal, frameOptimized, frameStats})
            stats->show();
    // 12.
    DoEvents(4);
    settings::SaveSetting(settings::kAppName, "Images", "Last Opened", path.toStdString());
    // 13. The fixed rows take the picture's size.
    SetQuickSizeRow("Original Size", QString::number(w), QString::number(h), cboScale->currentText());
    basThumbs::ShowSaveWait(false, "Image Opened...");
    SetQuickSizeRow("Custom", QString::number(w), QString::number(h), cboScale->currentText());
    // 14.
    DoEvents();
    pvSaveUndoDIB("Open Image");
    CheckUndoRedoState();
    // 15.
    TabStrip2->setCurrentIndex(0);
    frameOriginal->show();
    frameOptimized->hide();
    gPictureChanged = false;
    // Nothing of the former picture carries over: no size typed for it waits to be applied, and
    // its new size's figures are not this picture's (unless they are those of the file just
    // saved and now reopened).
    chgManual1 = false;
    chgManual = false;
    if (!mReopeningSaved) clearNewSizeFigures();
    // 16. The chosen preset is applied as part of this command.
    SelectQuickSize("Original Size");
    const bool presetApplied = SelectedQuickSize() != "Original Size";
    if (presetApplied) applyPreset();
    // 17 and 18. Next and Previous from the folder's listing.
    updateNextPrevious(path);
    if (!paintedWithLayout || presetApplied) Canvas->Repaint();
    RequestSizePreview();
}

// Shows Next unless the picture is the folder's last, Previous unless it is the first; a
// picture the listing does not hold shows the canvas instead.
void frmVesk::updateNextPrevious(const QString& path) {
    lstsearch->setPath(FolderOf(path));
    const QString name = optThumb.empty() || optThumb[0]->property("Tag").toString().isEmpty()
                             ? NameOf(path)
                             : optThumb[0]->property("Tag").toString();
    for (int i = 0; i < lstsearch->ListCount(); ++i) {
        if (lstsearch->List(i) != name) continue;
        btnNext->setVisible(i != lstsearch->ListCount() - 1);
        btnPrevious->setVisible(i != 0);
        return;
    }
    Canvas->show();
}

void frmVesk::mnuOpenFile2_Click() {
    OpenImage(QString());
}

void frmVesk::btnOpen_Click() {
    mnuOpenFile2_Click();
    Canvas->show();
    DoEvents(2);
    Frame3->update();
}

void frmVesk::mnuClose_Click() {
    CommandGuard guard(mResizing);
    if (!guard.entered() || !confirmSaveChanges()) return;
    CancelSizePreview();
    Shape1->hide();
    Image3->hide();
    DoEvents(3);
    Image2->SetPicture(Picture{});
    picHidden->SetPicture(Picture{});
    basThumbs::RefreshSizeFields();
    picSlide->hide();
    SetToZero();
}

void frmVesk::mnuNewPic_Click() {
    CommandGuard guard(mResizing);
    if (!guard.entered() || !confirmSaveChanges()) return;
    CancelSizePreview();
    Canvas->DIB.Destroy();
}

void frmVesk::SetToZero() {
    for (QLineEdit* field : {txtWidth, txtHeight, lblNewWidth, lblNewHeight}) field->setText("0");
    for (VbLabel* label : {lblOriginalSize, lblOptimizedSize, lblOrigModem, lblOrigISDN, lblOrigADSL,
                           lblOrigBroadband, lblOrigT1, lblModem, lblISDN, lblADSL, lblBroadband, lblT1})
        label->setText("0");
}

bool frmVesk::pvSetDIBPicture(const Picture& picture) {
    if (picture.isNull()) return false;
    mPrevWidth = Canvas->DIB.Width();
    mPrevHeight = Canvas->DIB.Height();
    DIBPal.Clear();
    const int depth = Canvas->DIB.CreateFromStdPicture(picture, DIBPal, DIBDither);
    if (depth == 0) return false;
    DIBbpp = static_cast<uint8_t>(depth);
    if (Canvas->DIB.Width() == mPrevWidth && Canvas->DIB.Height() == mPrevHeight)
        Canvas->Repaint();
    else
        Canvas->Resize();
    Progress->setMax(Canvas->DIB.Height());
    return true;
}

void frmVesk::SetExtDef(const QString& Path) {
    const QString ext = QFileInfo(Path).suffix().toLower();
    strExtDef = ext;
    const pictureformats::PictureFormat* format = pictureformats::OfExtension(ext.toStdString());
    if (format && format->inSaveTypeList) cboFileType->setCurrentText(QString::fromUtf8(format->saveType));
}
