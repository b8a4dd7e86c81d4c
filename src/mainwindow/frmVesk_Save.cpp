// Saving and converting: the one Save as of the main window. It asks for a file in the extended
// Save dialog (with its JPEG quality), turns the dialog's type and the typed name into a save
// type and one target path, has the saver of that type write the picture on screen, and opens
// the written file again as the picture on screen.
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <memory>
#include <string>

#include "controls/ucCanvas.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmVesk.h"
#include "mainwindow/frmWarningSizeChng.h"
#include "output/PictureBox.h"
#include "output/SaverCommon.h"
#include "output/SaverObject.h"
#include "platform/Globals.h"
#include "platform/PictureFormats.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/FileDialogQuestions.h"
#include "shell/basThumbs.h"
#include "shell/fDialogEx.h"
#include "shell/mDialogEx.h"

namespace {

using pictureformats::PictureFormat;

QString SaveFilter() {
    return QString::fromStdString(pictureformats::DialogFilter(&PictureFormat::saveFilter));
}

// The saver's own extension of a type (".jpg").
QString OwnExtension(const PictureFormat& type) {
    return "." + QString::fromStdString(pictureformats::MainExtension(type));
}

// The type of a Save dialog's entry ("*.jpg").
const PictureFormat* TypeByPattern(const QString& pattern) {
    for (const PictureFormat* type : pictureformats::OfferedIn(&PictureFormat::saveFilter))
        if (pattern.compare(QLatin1String(type->saveFilter.patterns), Qt::CaseInsensitive) == 0) return type;
    return nullptr;
}

const PictureFormat* TypeByExtension(const QString& extension) {
    const PictureFormat* type = pictureformats::OfExtension(extension.toStdString());
    return type && type->saveType ? type : nullptr;
}

const PictureFormat* TypeByText(const QString& text) {
    return pictureformats::OfSaveType(text.toStdString());
}

using desktop::DoEvents;

// The name the Save dialog proposes: the picture's own name with the extension of the type.
QString ProposedName(const PictureFormat& type) {
    if (gCurrentFile.empty()) return QString();
    const QFileInfo current(QString::fromStdString(gCurrentFile));
    return current.path() + "/" + current.completeBaseName() + OwnExtension(type);
}

}  // namespace

bool frmVesk::Export(const QString& Folder) {
    // Save as runs as a command of its own, or as the save the save-changes question of the
    // running command asked for.
    if (mResizing) {
        if (!mSaveMayNest) return false;
        mSaveMayNest = false;
        return exportPicture(Folder);
    }
    CommandGuard guard(mResizing);
    return exportPicture(Folder);
}

bool frmVesk::confirmSaveChanges() {
    mSaveMayNest = true;
    const bool goOn = basThumbs::ConfirmSaveChanges();
    mSaveMayNest = false;
    return goOn;
}

bool frmVesk::exportPicture(const QString& Folder) {
    if (Canvas->DIB.hDIB() == 0) {
        MsgBox("There is no picture to save.", vb::vbOKOnly | vb::vbExclamation, "Save as");
        return false;
    }
    InitSavingAndStatistics();
    basThumbs::ResetOverwritePrompts();
    if (chgManual1 && settings::GetSetting(settings::kAppName, "Warning", "ManualUpdateShow", "0") == "0")
        frmWarningSizeChng::ShowModal(this);
    DoEvents();

    // The dialog starts on the type of the save-type list, with the picture's name in that type.
    // Its panel is the one whose quality the preview and the savers share, shown afresh.
    const PictureFormat* listed = TypeByText(cboFileType->currentText());
    if (!listed) listed = pictureformats::Of(codec::Format::Jpeg);
    fDialogEx& panel = DialogPanel();
    panel.ShowAfresh();
    const QString filter = SaveFilter();
    int filterIndex = mDialogEx::FilterIndexFor(OwnExtension(*listed), filter);
    const QString chosen =
        mDialogEx::ShowFileDialog(ProposedName(*listed), filter, filterIndex, "Save as", false, &panel);
    SetSaveDialogQuality(basThumbs::QualityFromText(panel.txtJPEGQuality->text()));
    if (chosen.isEmpty()) return false;

    // The save type: the type chosen in the dialog, unless the typed name ends in the extension
    // of one of the six types.
    if (const PictureFormat* type = TypeByPattern(FileExt()))
        cboFileType->setCurrentText(QString::fromUtf8(type->saveType));
    if (const PictureFormat* type = TypeByExtension(QFileInfo(chosen).suffix()))
        cboFileType->setCurrentText(QString::fromUtf8(type->saveType));
    const PictureFormat* type = TypeByText(cboFileType->currentText());
    std::unique_ptr<SaverObject> saver = type ? CreateSaver(cboFileType->currentText()) : nullptr;

    // The one path of this save: the check, the write, the size read-out and the reopen. A name
    // ending in the type's other extension (".jpeg", ".tiff") is kept as typed.
    const QString typed = QFileInfo(chosen).suffix();
    const bool aliasTyped = type && pictureformats::HasExtension(*type, typed.toStdString()) &&
                            "." + typed.toLower() != OwnExtension(*type);
    const std::string target =
        aliasTyped
            ? chosen.toStdString()
            : savercommon::TargetPath(chosen.toStdString(), type ? OwnExtension(*type).toStdString() : "");
    if (!saver) {
        savercommon::ShowSaveFailed(target);
        return false;
    }
    // The dialog asked about the name as typed; a file under the completed name is replaced only
    // after the same question, asked when the dialog would ask it.
    if (target != chosen.toStdString() && filedialog::AsksToReplace(QString::fromStdString(target)) &&
        MsgBox(QString("%1 already exists.\nDo you want to replace it?")
                   .arg(QFileInfo(QString::fromStdString(target)).fileName()),
               vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2, "Save as") != vb::vbYes)
        return false;
    DoEvents(3);
    SaverArgs args;
    args.SourceImage = Image2;
    args.WorkPicture = Picture1;
    args.CurrentFile = gCurrentFile;
    args.TargetFolder = Folder.toStdString();
    args.SaveAsName = target;
    args.QualityList = DialogPanel().cboQuality;
    std::string written;
    try {
        // The dialog has asked about replacing the file: the saver writes over it without asking.
        const savercommon::ReplaceConfirmed confirmed(target);
        written = CallSaveFile(saver.get(), args);
    } catch (const LateBindingError&) {
        written.clear();
    }
    DoEvents(3);
    // The saver has said why it wrote nothing.
    if (written.empty()) return false;

    // The written file becomes the picture on screen, as part of this command; the size figures
    // just measured are that file's and stay on show.
    const QString saved = QString::fromStdString(target);
    mReopeningSaved = true;
    openImage(saved);
    mReopeningSaved = false;
    SetExtDef(saved);
    return true;
}

void frmVesk::mnuexport_Click() {
    Export(QString());
}

void frmVesk::btnSave_Click() {
    Export(QString());
}

// Nothing calls it and it has no work of its own.
void frmVesk::Command1_Click() {}
