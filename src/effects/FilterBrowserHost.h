#pragma once
// What the filter browser uses of the main window. The main window implements
// FilterBrowserHost and registers itself; the browser never includes it, and tests and the
// benchmark register a small stand-in instead.
#include <QString>
#include <cstdint>
#include <string>

#include "platform/HostRegistry.h"
#include "platform/Picture.h"

class QWidget;
class ucCanvas;

class FilterBrowserHost {
public:
    virtual ~FilterBrowserHost() = default;

    // The window that owns the browser and its messages.
    virtual QWidget* Window() = 0;
    // Shows the main window's refusal for TIFF pictures (unless the user chose not to see it
    // again); true when the picture is a TIFF one and filters must not run.
    virtual bool RefuseTiff() = 0;
    // "corveloriginal.tmp" in the work folder: the untouched copy every resize starts from.
    virtual std::string UntouchedCopyPath() const = 0;
    // frmVesk.pvSetDIBPicture: the picture becomes the main canvas's at full size.
    virtual bool SetDIBPicture(const Picture& picture) = 0;
    // frmVesk.Canvas: the view the browser filters for Preview and writes back on Apply.
    virtual ucCanvas& Canvas() = 0;
    // Shows or hides the main window's progress bar.
    virtual void ShowProgress(bool visible) = 0;
    // The screen top of the main window's statistics frame, where the browser is placed.
    virtual int StatsTop() const = 0;
    // Redraws the main window's quick-edit frame.
    virtual void RefreshQuickEditor() = 0;
    virtual void GetScroll() = 0;
    virtual void SetScroll() = 0;
    virtual void DIBFilter_Progress(int32_t row) = 0;
    virtual void DIBFilter_ProgressEnd() = 0;
    // frmVesk.cboQuickSize_Click: the chosen size again from the untouched copy ("Quick Size").
    virtual void cboQuickSize_Click() = 0;
    // Writes the main canvas as the untouched copy (24-bit, atomic); false when it failed.
    virtual bool WriteUntouchedCopy() = 0;
    // The main window's message for a failed write of the untouched copy.
    virtual void ShowUntouchedWriteFailure() = 0;
    // Takes the main window's command guard, so that no other picture command starts while
    // Preview or Apply lets events run; false when another command holds it.
    virtual bool BeginCommand() = 0;
    virtual void EndCommand() = 0;
};

// The registered main window (filterbrowserhost::Register, filterbrowserhost::Get); nullptr when none.
using filterbrowserhost = HostRegistry<FilterBrowserHost>;
