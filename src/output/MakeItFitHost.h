#pragma once
// What the Make It Fit windows use of the main window. The main window implements
// MakeItFitHost and registers itself; the windows never include it, and tests register a small
// stand-in instead.
//
// The promise Make It Fit makes rests on two things here: Command2_Click makes the picture on
// screen exactly the untouched picture resampled to the size handed back, and the quality handed
// back becomes the quality of the main window's next JPEG preview and Save as. Then the file the
// user saves is, byte for byte, the trial that met the limit.
#include <QString>
#include <QStringList>

#include "platform/HostRegistry.h"
#include "platform/Picture.h"

class MakeItFitHost {
public:
    virtual ~MakeItFitHost() = default;

    // frmVesk.picOriginal: the untouched picture that Command2_Click resizes from. The trials
    // are resampled from it. An empty picture means there is nothing to fit.
    virtual Picture UntouchedPicture() const = 0;

    // A run holds the main window's one command guard from its first trial to its hand-back, so
    // no other command changes the picture meanwhile. False when another command runs: the run
    // is then refused, as any command is while another runs.
    virtual bool BeginFit() { return true; }
    virtual void EndFit() {}

    // frmVesk.Command2_Click at the size Make It Fit found: the untouched picture, resampled with
    // mGDIpEx::ResampleDib(dib, width, height, true) (bicubic) to exactly width x height pixels,
    // becomes the picture on screen; the new-size fields, gNewWidth/gNewHeight, Image2 and the
    // quick-size list's "Custom" row follow that size (basThumbs::RefreshSizeFields).
    virtual void Command2_Click(int width, int height) = 0;
    // frmVesk.Reset_Image(Image2, frame, flag): refits the picture display.
    virtual void Reset_Image(bool flag) = 0;
    // frmVesk.GetTemp(flag): the file-size statistics when the automatic analyzer is on.
    virtual void GetTemp(bool flag) = 0;

    // The Save dialog's JPEG quality (fDialogEx.cboQuality / txtJPEGQuality) starts at `quality`
    // from now on, so the next size preview and the next Save as use it. Make It Fit has set
    // gDialogJpegQuality to the same number already.
    virtual void SetSaveDialogQuality(int quality) = 0;
    // frmMultiEditWiz.cboQuality: its entries (Corvel.GetSize "items") and its text.
    virtual QStringList WizardQualityItems() const = 0;
    virtual void SetWizardQualityText(const QString& text) = 0;
    // The main window's unit list entries (Corvel.GetSize "Scale").
    virtual QStringList ScaleItems() const = 0;

    // Selects "Custom" in frmVesk.cboQuickSize.
    virtual void SelectCustomQuickSize() = 0;
    // Hides the resize frame and handle drawn around the picture (frmVesk.Shape1, Image3).
    virtual void HideResizeHandles() = 0;
    // frmVesk.export: the Save as command. True when the picture was written.
    virtual bool Export() = 0;
};

// The registered main window (makeitfithost::Register, makeitfithost::Get); nullptr when none.
using makeitfithost = HostRegistry<MakeItFitHost>;
