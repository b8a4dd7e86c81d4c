#pragma once
// What the savers, the size preview and the icon creator use of the main window. The main
// window implements SaverHost and registers itself; the savers never include the main window,
// and tests register a small stand-in instead.
#include <QString>
#include <cstdint>
#include <string>

#include "platform/HostRegistry.h"
#include "platform/Picture.h"

class cDib;
class cDIBSave;
class cDIBPal;
class cDIBDither;

// An image control that shows a picture at the control's own size (frmVesk.Image2).
class SaverImageControl {
public:
    virtual ~SaverImageControl() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual Picture GetPicture() const = 0;
    // An empty picture clears the control.
    virtual void SetPicture(const Picture& picture) = 0;
    virtual void SetStretch(bool stretch) = 0;
};

// A picture box the savers draw into (frmVesk.Picture1); its picture is what it shows.
class SaverPictureBox {
public:
    virtual ~SaverPictureBox() = default;
    virtual Picture GetPicture() const = 0;
    // An empty picture clears the box.
    virtual void SetPicture(const Picture& picture) = 0;
};

class SaverHost {
public:
    virtual ~SaverHost() = default;

    // frmVesk.Canvas.DIB: the picture on screen, which the JPEG, GIF, PNG, TIFF and BMP savers
    // write. nullptr when there is none.
    virtual cDib* CanvasDib() = 0;
    // frmVesk.Image2: the picture at its target size.
    virtual SaverImageControl& Image2() = 0;
    // frmVesk.Picture1: the work picture box.
    virtual SaverPictureBox& Picture1() = 0;
    // frmVesk.picOriginal.Image: the untouched picture.
    virtual Picture PicOriginalImage() const = 0;
    // frmVesk.picHidden: the current picture at its own size (an empty picture clears it).
    virtual void SetPicHidden(const Picture& picture) = 0;

    // The main window's one BMP writer, palette and dither objects, and the BMP bit count.
    virtual cDIBSave& DIBSave() = 0;
    virtual cDIBPal& DIBPal() = 0;
    virtual cDIBDither& DIBDither() = 0;
    virtual uint8_t BitCount() const = 0;

    // frmVesk.cboFileType.Text, the save type ("JPEG .jpg", ...).
    virtual QString FileTypeText() const = 0;
    // frmMultiEditWiz.cboQuality.Text, the batch wizard's JPEG quality ("Highest Quality", "80").
    virtual QString MultiEditQualityText() const = 0;

    // Select the second tab of TabStrip1 ("Stats") and of TabStrip2 ("New").
    virtual void SelectStatsTab() = 0;
    virtual void SelectNewTab() = 0;
    // Captions of lblOriginalSize and lblOptimizedSize (kilobytes, digits only; "" for none).
    virtual void SetOriginalSizeCaption(const QString& text) = 0;
    virtual void SetOptimizedSizeCaption(const QString& text) = 0;
    // frmVesk.SetDLTime: the download times from gOptimizedFileSize and gOriginalFileSize.
    virtual void SetDLTime() = 0;
    // frmVesk.Reset_Image: fits Image2 into its frame and redraws the picture display.
    virtual void Reset_Image(bool flag) = 0;
    // frmVesk.GetTemp: the size preview when the automatic analyzer is on.
    virtual void GetTemp(bool flag) = 0;

    // FrmMultiAdd.imgOriginal.Visible = False: the batch loading window's preview is hidden.
    virtual void HideMultiAddOriginal() {}

    // frmVesk.FileLength: the file's size in kilobytes, bytes / 1024 rounded half to even, plus 1;
    // 1 for a missing or unreadable file.
    virtual long long FileLength(const std::string& path) const;
};

// The registered main window (saverhost::Register, saverhost::Get); nullptr when none.
using saverhost = HostRegistry<SaverHost>;
