// The File menu: New, Open, Save, Save As and Print, and the save question that New and Open
// ask while the picture has unsaved changes.
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "editor/EditingSurface.h"
#include "editor/EditingSurfaceHost.h"
#include "editor/PaintArea.h"
#include "effects/EffectDialog.h"
#include "effects/mdlAPI.h"
#include "imaging/EncoderTable.h"
#include "output/SaverCommon.h"
#include "platform/AtomicFile.h"
#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "platform/qt/QuestionService.h"
#include "shell/FileDialogQuestions.h"
#include "shell/basThumbs.h"
#include "shell/mCommonDialog.h"

namespace {

// The Open filter: the editor's picture types, then every file.
QString OpenFilter() {
    return QString::fromStdString(pictureformats::DialogFilter(
               &pictureformats::PictureFormat::editorOpenFilter, "All Picture Files")) +
           "|All Files (*.*)|*.*";
}

QString SaveFilter() {
    return QString::fromStdString(
        pictureformats::DialogFilter(&pictureformats::PictureFormat::editorSaveFilter));
}

// The extension of the Save As dialog's first type: what a name without a known extension gets.
QString DefaultExtension() {
    const auto offered = pictureformats::OfferedIn(&pictureformats::PictureFormat::editorSaveFilter);
    return offered.empty() ? QString()
                           : QString::fromStdString(pictureformats::MainExtension(*offered.front()));
}

// The format a file name asks for, by its extension; none for a name no writer knows.
const pictureformats::PictureFormat* WriterFor(const QString& path) {
    const pictureformats::PictureFormat* format =
        pictureformats::OfExtension(QFileInfo(path).suffix().toLower().toStdString(), true);
    return format && format->writable() ? format : nullptr;
}

// The extension of the chosen type ("description" NUL "*.ext;..."); the default one when it
// names none a writer knows.
QString ChosenExtension(const QString& chosenFilter) {
    const QString pattern = chosenFilter.section(QChar(0), 1).section(';', 0, 0).trimmed();
    const QString extension = pattern.startsWith("*.") ? pattern.mid(2) : QString();
    return extension.isEmpty() || extension.contains('*') || !WriterFor("x." + extension) ? DefaultExtension()
                                                                                          : extension;
}

QString Title() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Lumarind") : name;
}

// The window the surface lies in, as the file dialogs' owner: they open over it and keep it in
// front whatever window is active when they are asked for, as the main window is when the
// program's close asks the editor to save. None while that window is not shown.
int32_t OwnerWindow(QWidget* surface) {
    QWidget* window = surface->window();
    return window->isVisible() ? int32_t(window->winId()) : -1;
}

}  // namespace

void EditingSurface::buildFileMenu() {
    mnuFile = new QMenu("&File", this);
    auto item = [this](const char* caption, QKeySequence key, auto handler) {
        QAction* a = mnuFile->addAction(caption);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    mnuNew = item("&New", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { mnuNew_Click(); });
    mnuOpen = item("&Open", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { OpenImage(true, QString()); });
    mnuSave = item("&Save", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { mnuSave_Click(); });
    mnuSaveAs = item("Save &As...", QKeySequence(), [this] { mnuSaveAs_Click(); });
    mnuFile->addSeparator();
    mnuPrint = item("&Print", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { mnuPrint_Click(); });
    connect(mnuFile, &QMenu::aboutToShow, this, [this] { ShowToolHelp(0, 0, 0, 0, true); });
}

// Asked only while the picture has unsaved changes. True to go on: after No, or after Yes
// once the save succeeded; Cancel, a cancelled Save As or a failed save stop the command.
bool EditingSurface::AskSaveChanges() {
    if (!*changed_) return true;
    const int answer = QuestionService::instance().msgBox(
        "Do you want to save the changes?", vb::vbYesNoCancel | vb::vbExclamation, Title(), this);
    if (answer == vb::vbCancel) return false;
    if (answer == vb::vbNo) return true;
    return mnuSave_Click();
}

// A blank picture or a loaded one replaces everything open: no file name yet, view at 1:1,
// no shape, text or selection pending, the picture the only undo state.
void EditingSurface::ResetForNewPicture(const QImage& picture) {
    ImageZoom(0, 0, true);
    txtText->hide();
    DropSelection();
    SetSelectionItems(false);
    mSelectionUnmoved = false;
    mSelectionPasted = false;
    setPicture(picture);
    *changed_ = false;
    mFileName.clear();
    mPolygonActive = false;
    mPolygonPoints.assign(1, QPoint());
    for (QWidget* h : imgBezier) h->hide();
    mZoomFactor = 1.0f;
    RefreshOverlay();
    if (host_) host_->AdjustPaintResizeBox();
    ClearImageBuffers();
}

// A blank white canvas of the picture's present size.
void EditingSurface::mnuNew_Click() {
    if (!AskSaveChanges()) return;
    QImage blank(Picture().size(), QImage::Format_RGB32);
    blank.fill(BackColor());
    ResetForNewPicture(blank);
}

// A picture file that could not be opened: a read the system failed says its reason on a line of
// its own; any other failure gets the general message. Either opens over the window `owner`.
static void ReportOpenFailure(GpStatus status, QWidget* owner) {
    const std::string reason = status == GpStatus::Win32Error ? codec::LastReadError() : std::string();
    if (reason.empty()) {
        mdlAPI::ReportFileError(3, QString(), owner);
        return;
    }
    const QString title = QCoreApplication::applicationName();
    QuestionService::instance().msgBox("Cannot open the file.\n" + QString::fromStdString(reason),
                                       vb::vbOKOnly | vb::vbCritical, title.isEmpty() ? "Lumarind" : title,
                                       owner);
}

// The file is decoded before anything is given up: a file that cannot be read is reported
// and leaves the picture, its name and the undo ring as they were. A read the program's end
// stopped is no failure and says nothing.
void EditingSurface::OpenImage(bool showDialog, const QString& fileName) {
    QString path;
    if (AskSaveChanges()) {
        if (showDialog) {
            QString name, title, filter = OpenFilter(), folder, caption = "Open", extension;
            bool mustExist = true, multi = false, readOnly = false, hideReadOnly = true;
            int32_t index = 1, owner = OwnerWindow(this),
                    flags = mCommonDialog::OFN_HIDEREADONLY | mCommonDialog::OFN_FILEMUSTEXIST;
            if (mCommonDialog::ShowOpenDialog(name, title, mustExist, multi, readOnly, hideReadOnly, filter,
                                              index, folder, caption, extension, owner, flags))
                path = name;
        } else {
            path = fileName.isEmpty() ? mFileName : fileName;
        }
    }
    if (!path.isEmpty()) {
        ::Picture loaded;
        const GpStatus status = codec::LoadPicture(path.toStdString(), loaded);
        if (status != GpStatus::Ok) {
            if (status != GpStatus::Aborted) ReportOpenFailure(status, this);
        } else {
            ResetForNewPicture(effects::ImageFromPicture(loaded));
            mFileName = path;
            optTools_Click(Zoom);
        }
    }
    RelayoutHost();
}

// A write the system refused is told as the main window's save tells it: the file as named, and
// the system's reason ("Permission denied", "No such file or directory", "No space left on
// device", and for a name ending in "/" where no folder stands "Is a directory") on a line of its
// own. One that failed otherwise gets the general message. Either opens over the window `owner`.
static void ReportWriteFailure(const QString& path, QWidget* owner) {
    const std::string reason = atomicfile::LastFailureReason();
    atomicfile::ClearFailureReason();
    if (reason.empty()) {
        mdlAPI::ReportFileError(1, QString(), owner);
        return;
    }
    const QString title = QCoreApplication::applicationName();
    QuestionService::instance().msgBox(savercommon::SaveFailedText(path.toStdString(), reason),
                                       vb::vbOKOnly | vb::vbExclamation, title.isEmpty() ? "Lumarind" : title,
                                       owner);
}

// Writes in the format the name asks for; a name no writer knows goes through Save As.
bool EditingSurface::mnuSave_Click() {
    const pictureformats::PictureFormat* format = mFileName.isEmpty() ? nullptr : WriterFor(mFileName);
    if (!format) return mnuSaveAs_Click();
    return WritePicture(mFileName, *format);
}

// A name whose extension names a writer is written in that format; any other name gets the
// chosen type's extension added, so that the file's name says what it holds. An added
// extension that names an existing file is asked about, as the dialog asks about the name it
// was given. A name that ends in "/" names a folder: it is written as typed, in the chosen type,
// so that the save fails with the system's reason under the name the user gave. The picture's
// file name becomes the new one only once the file is written.
bool EditingSurface::mnuSaveAs_Click() {
    QString name, title, filter = SaveFilter(), folder = mPictureFolder, caption = "Save As",
                         extension = DefaultExtension();
    if (!mFileName.isEmpty()) name = mFileName;
    bool overwrite = true;
    int32_t index = 1, owner = OwnerWindow(this),
            flags = mCommonDialog::OFN_HIDEREADONLY | mCommonDialog::OFN_OVERWRITEPROMPT;
    if (!mCommonDialog::ShowSaveDialog(name, title, overwrite, filter, index, folder, caption, extension,
                                       owner, flags) ||
        name.isEmpty())
        return false;
    const pictureformats::PictureFormat* format = WriterFor(name);
    if (!format) {
        const QString chosen = ChosenExtension(filter);
        format = WriterFor("x." + chosen);
        if (!name.endsWith('/')) {
            name += "." + chosen;
            // Asked as the dialog asks: never about a name the save refuses at once (a pipe, or a
            // name behind another user's link in a shared folder).
            if (filedialog::AsksToReplace(name) &&
                QuestionService::instance().msgBox(
                    QFileInfo(name).fileName() + " already exists.\nDo you want to replace it?",
                    vb::vbYesNo | vb::vbExclamation, caption, this) != vb::vbYes)
                return false;
        }
    }
    if (!format || !WritePicture(name, *format)) return false;
    mFileName = name;
    return true;
}

// Open work is finished first, so that the file holds what the user sees and no frame.
bool EditingSurface::WritePicture(const QString& path, const pictureformats::PictureFormat& format) {
    FinishPendingWork();
    ImageZoom(0, 0, true);
    const std::string target = path.toStdString();
    if (mdlAPI::IsWriteProtected(target) && !mdlAPI::ConfirmWriteProtected(target, this)) return false;
    const ::Picture pixels = effects::PictureFromImage(Picture());
    const PixelView view{pixels.width, pixels.height, pixels.bits.data()};
    const int quality = basThumbs::QualityFromText("Highest Quality");
    atomicfile::ClearFailureReason();
    if (encoders::Write(format.kind, view, target, quality) != GpStatus::Ok) {
        ReportWriteFailure(path, this);
        return false;
    }
    *changed_ = false;
    return true;
}

void EditingSurface::FinishPendingWork() {
    PlaceSelection();
    cleanup();
    CommitTextBox();
}

// The picture goes straight onto the printer's page at (0, 0), at its own size at 96 dots to
// the inch, with the dialog's copy count; no work file is written.
void EditingSurface::mnuPrint_Click() {
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer_.get(), this);
    dialog.setObjectName("cdlPrint");
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (QuestionService::instance().execDialog(dialog) != QDialog::Accepted) return;
    FinishPendingWork();
    ImageZoom(0, 0, true);
    QPainter p;
    if (!p.begin(printer_.get())) {
        mdlAPI::ReportFileError(2, QString(), this);
        return;
    }
    const double scale = printer_->resolution() / 96.0;
    p.scale(scale, scale);
    p.drawImage(QPoint(0, 0), Picture());
    if (!p.end()) mdlAPI::ReportFileError(2, QString(), this);
}
