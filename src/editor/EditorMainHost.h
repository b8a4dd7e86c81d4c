#pragma once
// What the paint editor, the crop window and the zoom window use of the main window. The main
// window implements EditorMainHost and registers itself; the editor windows never include it,
// and tests register a small stand-in instead.
#include <QImage>
#include <string>

#include "platform/HostRegistry.h"
#include "platform/Picture.h"

class EditorMainHost {
public:
    virtual ~EditorMainHost() = default;

    // The picture as the main window shows it now (the canvas at its new size); null when the
    // main window holds none.
    virtual QImage PictureOnScreen() const = 0;
    // The untouched copy "corveloriginal.tmp" every resize starts from.
    virtual std::string UntouchedCopyPath() const = 0;
    // The hand-back: `picture` becomes the untouched copy (written at 24 bits), the canvas
    // shows it, the "Original Size" row and the size fields follow it, the picture is marked
    // changed and the chosen size is applied again, which records "Quick Size". False, after
    // the main window's write-failure message and with nothing changed, when the copy could not
    // be written (or another picture command runs).
    virtual bool TakePicture(const Picture& picture) = 0;
    // Shows the main window and brings it to the front.
    virtual void BringToFront() = 0;
    virtual bool MainWindowVisible() const = 0;
    // Redraws the main window's quick-editor frame.
    virtual void RefreshQuickEditor() = 0;
};

// The registered main window (editormainhost::Register, editormainhost::Get); nullptr when none.
using editormainhost = HostRegistry<EditorMainHost>;
