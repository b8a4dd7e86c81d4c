#pragma once
// What the colour settings window uses of the main window: the frame's check and radio
// pictures, the sample panel's background, and the window itself, which Apply redraws. The
// main window implements ColorsHost and registers it; tests register a stand-in.
#include <QPixmap>

#include "platform/HostRegistry.h"

class QWidget;

class ColorsHost {
public:
    virtual ~ColorsHost() = default;
    // The main window's skin pictures by index (SkinPictures: 2/3 check box ticked/not ticked,
    // 8/9 radio button selected/not selected, ...).
    virtual QPixmap SkinPicture(int index) const = 0;
    // The main window's form picture; empty when it has none.
    virtual QPixmap FormPicture() const = 0;
    // The main window, or nullptr when there is none.
    virtual QWidget* MainWindow() const = 0;
    // Hides the main window, redraws it and shows it again, so that it takes applied colours.
    virtual void RedrawMainWindow() = 0;
};

// The registered main window (colorshost::Register, colorshost::Get); nullptr when none.
using colorshost = HostRegistry<ColorsHost>;
