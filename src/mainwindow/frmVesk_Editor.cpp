// The main window's editor and crop commands: the paint editor opened on the untouched picture
// (double-clicks, the "Edit" key, the hidden menu items), the crop window, and the one
// operation through which the editor's hand-back and the crop window's Apply make a picture
// the untouched copy.
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

#include "controls/DibImage.h"
#include "controls/ucCanvas.h"
#include "editor/EditingSurface.h"
#include "editor/EditorMainHost.h"
#include "editor/frmCrop.h"
#include "editor/frmPaint.h"
#include "editor/frmZoom.h"
#include "effects/EffectDialog.h"
#include "mainwindow/UntouchedCopy.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmVesk.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"
#include "shell/DialogPlacement.h"
#include "shell/basThumbs.h"

// The main window as the editor windows see it.
class frmVeskEditorHost : public QObject, public EditorMainHost {
public:
    explicit frmVeskEditorHost(frmVesk& window) : QObject(&window), w_(window) {
        setObjectName("frmVeskEditorHost");
    }
    ~frmVeskEditorHost() override {
        if (editormainhost::Get() == this) editormainhost::Register(nullptr);
        // The editor windows live as long as the main window, which ends the program.
        delete frmPaint::IfLoaded();
        delete frmCrop::IfLoaded();
        delete frmZoom::IfLoaded();
    }

    QImage PictureOnScreen() const override { return DibToQImage(w_.Canvas->DIB); }
    std::string UntouchedCopyPath() const override { return frmVesk::UntouchedCopyPath(); }
    bool TakePicture(const Picture& picture) override { return w_.TakeEditedPicture(picture); }
    void BringToFront() override {
        w_.show();
        w_.raise();
        w_.activateWindow();
    }
    bool MainWindowVisible() const override { return w_.isVisible(); }
    void RefreshQuickEditor() override { w_.frmQuickEditor->update(); }

private:
    frmVesk& w_;
};

void frmVesk::installEditorHost() {
    if (!mEditorHost) mEditorHost = new frmVeskEditorHost(*this);
    editormainhost::Register(mEditorHost);
}

bool frmVesk::TakeEditedPicture(const Picture& picture) {
    CommandGuard guard(mResizing);
    if (!guard.entered()) return false;
    cDib taken;
    cDIBPal pal;
    cDIBDither dither;
    if (taken.CreateFromStdPicture(picture, pal, dither) == 0) return false;
    // The copy comes first: a copy that cannot be written leaves everything as it was.
    if (!ReplaceUntouchedCopy(taken)) {
        guard.release();
        showUntouchedWriteFailure();
        return false;
    }
    Canvas->DIB.Swap(taken);
    Canvas->Resize();
    Canvas->Repaint();
    const int w = Canvas->DIB.Width(), h = Canvas->DIB.Height();
    const QString unit = cboScale->currentText();
    SetQuickSizeRow("Original Size", basThumbs::PixelsToUnit(w, unit), basThumbs::PixelsToUnit(h, unit),
                    unit);
    txtHeight->setText(basThumbs::PixelsToUnit(h, unit));
    txtWidth->setText(basThumbs::PixelsToUnit(w, unit));
    gNewHeight = h;
    gNewWidth = w;
    gPictureChanged = true;
    guard.release();
    cboQuickSize_Click();
    return true;
}

// The picture the editor works on: the untouched copy at full size, with the quick fixes in it,
// so that a hand-back never lowers the resolution; the canvas only when there is no copy.
static QImage PictureForEditor(const frmVesk& window) {
    if (const std::shared_ptr<const Picture> untouched = untouchedcopy::Load(frmVesk::UntouchedCopyPath())) {
        QImage picture = effects::ImageFromPicture(*untouched);
        if (!picture.isNull()) return picture;
    }
    return DibToQImage(window.Canvas->DIB);
}

void frmVesk::OpenPaintEditor(bool clearChanged) {
    installEditorHost();
    frmPaint* editor = frmPaint::Get();
    // An editor on screen with unsaved edits keeps them unless its save question lets them go.
    if (!editor->MayReplacePicture()) {
        editor->BringToFront();
        return;
    }
    if (clearChanged) gEditorChanged = false;
    const QImage picture = PictureForEditor(*this);
    if (!picture.isNull())
        editor->TakePicture(picture, gCurrentFile.empty()
                                         ? QString()
                                         : QFileInfo(QString::fromStdString(gCurrentFile)).absolutePath());
    if (clearChanged) gEditorChanged = false;
    // A window opening for the first time comes up over the middle of the main window. It stays a
    // window of its own (no transient parent), so the main window's shortcuts keep working.
    if (!editor->isVisible()) dialogplacement::CentreOn(editor, this);
    editor->BringToFront();
    editor->AdjustPaintResizeBox();
}

void frmVesk::Image2_DblClick() {
    OpenPaintEditor(true);
}

void frmVesk::optThumb_DblClick(int Index) {
    // The click before the double-click has shown that button's picture, unless the save question
    // kept the picture on screen; then the button is not the selected one and nothing opens.
    if (Index < 0 || Index >= int(optThumb.size()) || !optThumb[size_t(Index)]->isChecked()) return;
    OpenPaintEditor(true);
}

void frmVesk::picBaseSize_DblClick() {
    OpenPaintEditor(true);
}

void frmVesk::MnuCorvelEditor_Click() {
    if (ChkLgFile()) return;
    OpenPaintEditor(true);
}

void frmVesk::mnuPicEdit_Click() {
    if (ChkLgFile()) return;
    installEditorHost();
    hide();
    frmPaint* editor = frmPaint::Get();
    editor->show();
    editor->raise();
    FrmControls->setVisible(true);
}

void frmVesk::btnCropQuick_Click() {
    installEditorHost();
    frmCrop* crop = frmCrop::Get();
    crop->Initialize();
    if (!crop->isVisible()) dialogplacement::CentreOn(crop, this);
    crop->show();
    crop->raise();
    crop->activateWindow();
}

void frmVesk::Image5_Click() {
    installEditorHost();
    frmCrop* crop = frmCrop::Get();
    if (Image2->HasPicture()) {
        const QImage picture = effects::ImageFromPicture(Image2->GetPicture());
        crop->surface->HandIn(picture.scaled(std::max(1, Image2->width()), std::max(1, Image2->height()),
                                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    crop->show();
    crop->raise();
}
