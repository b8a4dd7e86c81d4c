#include "mainwindow/clsMainCommands.h"

#include <QAction>
#include <QPointer>
#include <QToolBar>
#include <array>
#include <stdexcept>

#include "batch/frmMultiEditWiz.h"
#include "controls/LinkWindows.h"
#include "controls/ucCanvas.h"
#include "mainwindow/frmVesk.h"
#include "output/SaverCommon.h"
#include "output/SaverObject.h"
#include "output/frmICO.h"
#include "platform/AtomicFile.h"
#include "platform/Globals.h"
#include "platform/PictureFormats.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/DialogPlacement.h"
#include "shell/basThumbs.h"
#include "shell/clsFileSystem.h"
#include "shell/fDialogEx.h"
#include "shell/mDialogEx.h"

namespace {

using desktop::DoEvents;

// The icon creator: the user shapes the icon, then chooses where it goes.
void ShowIconCreator() {
    frmICO& ico = frmICO::instance();
    if (!ico.ShapeIcon()) return;
    const clsFileSystem fs;
    const QString extension = QString::fromStdString(pictureformats::DotExtension(codec::Format::Ico));
    const QString proposed =
        (gCurrentFile.empty() ? QString("icon")
                              : QString::fromStdString(fs.GetFileBaseName(gCurrentFile, true))) +
        extension;
    fDialogEx panel;
    int filterIndex = 1;
    QString target = mDialogEx::ShowFileDialog(proposed, "Icon files (*.ico)|*.ico", filterIndex, "Save Icon",
                                               false, &panel);
    if (target.isEmpty()) return;
    // The name as Save as completes it: a name that ends in "/" stays as typed.
    std::string path = savercommon::TargetPath(target.toStdString(), extension.toStdString());
    atomicfile::ClearFailureReason();
    if (!ico.WriteIco(path)) savercommon::ShowSaveFailed(path);
}

}  // namespace

clsMainCommands::clsMainCommands() {
    members_["ToolBar_ButtonClick"] = [this](const QString& key) { ToolBar_ButtonClick(key); };
}

void clsMainCommands::CallByName(const std::string& member, const QString& key) {
    const auto it = members_.find(member);
    if (it == members_.end()) throw LateBindingError(438, "Object doesn't support this property or method");
    it->second(key);
}

void clsMainCommands::ToolBar_ButtonClick(const QString& key) {
    frmVesk* w = frmVesk::Instance();
    if (!w) return;
    w->Canvas->Repaint();
    bool refused = false;
    try {
        if (key == "Browse") {
            w->mnuOpenFile2_Click();
        } else if (key == "Edit") {
            // The paint editor on the picture on screen; the key leaves the changed flag alone.
            w->OpenPaintEditor(false);
        } else if (key == "Refresh") {
            w->CreateThumbs();
        } else if (key == "btnCreate") {
            mdlGeneral::OpenMultiEditWizard("Resize");
        } else if (key == "btnSlideShow") {
            mdlGeneral::OpenMultiEditWizard("Web");
        } else if (key == "makeitfit") {
            w->mnumakeitfit_Click();
        } else if (key == "Email") {
            // A save after Yes that was cancelled or failed stops the mail as well.
            if (basThumbs::ConfirmSaveChanges()) {
                DoEvents(100);
                w->SendMail();
            }
        } else if (key == "Community") {
            // The community window, modal and without owner.
            frmForums::ShowCommunity();
        } else if (key == "RotateRight" || key == "RotateLeft") {
            refused = !w->QuarterTurn(key == "RotateRight");
        } else if (key == "IconCreator") {
            ShowIconCreator();
        } else if (key == "Exit") {
            // The window's own close: the save-changes question, then the clean-up and the end.
            w->close();
        }
    } catch (...) {
        // A failed step ends the command; the please-wait window below still goes.
    }
    // A turn refused because another picture command runs leaves that command's please-wait
    // window alone.
    if (!refused) basThumbs::ShowSaveWait(false, "Image rotated.");
}

namespace mdlGeneral {
void OpenMultiEditWizard(const QString& mode) {
    // During a gathering or a run, and until a cancelled one has stopped, the wizard keeps its
    // work and is only brought forward: one wizard works at a time. One unloaded out of sight
    // (its gathering unwinding) is not called back.
    if (frmMultiEditWiz* busy = frmMultiEditWiz::Working()) {
        if (busy == frmMultiEditWiz::Instance() || busy->isVisible()) {
            busy->show();
            busy->raise();
            busy->activateWindow();
        }
        return;
    }
    gMultiEditMode = true;
    settings::SaveSetting(settings::kAppName, "MultiEdit", "Type", mode.toStdString());
    DoEvents();
    QPointer<frmMultiEditWiz> wizard = &frmMultiEditWiz::Load(frmVesk::Instance());
    wizard->CancelAdding = false;
    wizard->CurrentStep = frmMultiEditWiz::Page::Welcome;
    wizard->Form_Load();
    wizard->cmdBack_Click();
    DoEvents(5);
    if (!wizard) return;
    // A newly opened wizard stands over the middle of the main window.
    if (!wizard->isVisible()) dialogplacement::CentreOn(wizard, frmVesk::Instance());
    wizard->show();
    wizard->raise();
    // A wizard shown already and brought back takes the keyboard, as a newly shown one does.
    wizard->activateWindow();
    DoEvents(3);
}

void UnloadIdleWizard() {
    if (frmMultiEditWiz* wizard = frmMultiEditWiz::Instance(); wizard && !wizard->Busy())
        frmMultiEditWiz::Unload();
}
}  // namespace mdlGeneral

// ---- Main window: the handler's callers ----

void frmVesk::CreateMainCommands() {
    if (!gMainCommands) gMainCommands = std::make_unique<clsMainCommands>();
    InstallCommandControls();
}

void frmVesk::ToolBar_ButtonClick(const QString& Key) {
    if (!gMainCommands) CreateMainCommands();
    gMainCommands->CallByName("ToolBar_ButtonClick", Key);
}

void frmVesk::tbrMain_ButtonClick(const QString& Key) {
    ToolBar_ButtonClick(Key);
}
void frmVesk::btnEmail_Click() {
    ToolBar_ButtonClick("Email");
}
void frmVesk::btnResize_Click() {
    mdlGeneral::UnloadIdleWizard();
    ToolBar_ButtonClick("btnCreate");
}
void frmVesk::btnSlideShow_Click() {
    mdlGeneral::UnloadIdleWizard();
    ToolBar_ButtonClick("btnSlideShow");
}
void frmVesk::mnuquickopt_Click() {
    ToolBar_ButtonClick("btnCreate");
}
void frmVesk::btnRotateLeft_Click() {
    ToolBar_ButtonClick("RotateLeft");
}
void frmVesk::btnRotateRight_Click() {
    ToolBar_ButtonClick("RotateRight");
}

void frmVesk::InstallCommandControls() {
    if (mCommandControlsInstalled) return;
    mCommandControlsInstalled = true;
    installViewControls();
    installFilterMenus();

    struct ToolButton {
        const char* caption;
        const char* key;
        const char* tip;
    };
    static constexpr std::array<ToolButton, 10> kButtons{{
        {"Open", "Browse", "Select a folder with pictures to open in Lumarind"},
        {"Edit", "Edit", "Open selected image in Lumarind Image Editor"},
        {"Multi Resize", "btnCreate", "Quick Optimizer - resizes multiple images."},
        {"Slide Show", "btnSlideShow", "Create a web slide show of your pictures"},
        {"Make It Fit", "makeitfit", ""},
        {"Email ", "Email", "Email resized image"},
        {"Community", "Community", "Go to Lumarind Community"},
        {"Rotate Left", "RotateLeft", "Rotates image 90 degrees to the left"},
        {"Rotate Right", "RotateRight", "Rotates image 90 degrees to the right"},
        {"Icon Creator", "IconCreator", "ICON Creator - Creates an icon out of the current picture"},
    }};
    for (const ToolButton& b : kButtons) {
        QAction* a = tbrMain->addAction(QString::fromLatin1(b.caption));
        const QString key = QString::fromLatin1(b.key);
        a->setObjectName("tbrMain_" + key);
        a->setData(key);
        a->setToolTip(QString::fromLatin1(b.tip));
        connect(a, &QAction::triggered, this, [this, key] { tbrMain_ButtonClick(key); });
        tbrButtons.push_back(a);
    }
}
