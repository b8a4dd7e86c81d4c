#pragma once
// What the editor windows share: the picture handed back, the tool bar's keys, and the
// zoom buttons over an image view.
#include <QImage>
#include <QPixmap>
#include <QString>
#include <string>

#include "platform/Picture.h"

class CandyButton;
class EditingSurface;
class QWidget;
class QCheckBox;
class cDib;
class ucCanvas;

namespace editorwindows {

// The surface's picture as the main window takes it.
Picture ToPicture(const QImage& picture);
Picture ToPicture(const cDib& dib);
// The tool bar's keys run the surface's File and Edit commands.
void RunToolbarKey(EditingSurface& surface, const QString& key);

// The image view's zoom buttons, with `bestFit` the window's Best Fit box (or none). Zoom In
// first leaves best fit, then steps up to 25; Zoom Out switches to panning, leaves best fit,
// steps down and at step 1 fits the picture again.
constexpr int kMaxCanvasZoom = 25;
void CanvasZoomIn(ucCanvas& canvas, QCheckBox* bestFit);
void CanvasZoomOut(ucCanvas& canvas, QCheckBox* bestFit);
// Shows the untouched copy (or any picture file) in the view, fitted and in crop-frame mode;
// false, with the view as it was, when the file gives no picture.
bool LoadIntoCanvas(ucCanvas& canvas, const std::string& path);
// The one window of a kind: created and loaded (its Form_Load) on first use, forgotten when it
// unloads, so that the next use makes a fresh one.
template <class Window>
class OneWindow {
public:
    static Window* Get() {
        if (!slot()) {
            slot() = new Window;
            slot()->Form_Load();
        }
        return slot();
    }
    static Window* IfLoaded() { return slot(); }

protected:
    static void Forget(const Window* window) {
        if (slot() == window) slot() = nullptr;
    }

private:
    static Window*& slot() {
        static Window* window = nullptr;
        return window;
    }
};

// The editor windows' light grey background.
void PaintGrey(QWidget& window);
// The picture handed back without a question; the window hides once the main window took it.
void HandBackWithoutAsking(QWidget& window, const QImage& picture);
// A button of the crop and zoom windows' column, with its caption and our picture.
CandyButton* ColumnButton(QWidget* parent, const char* name, const QString& caption, const QString& glyph,
                          const QRect& place);

// Our own pictures for the crop and zoom windows' buttons: "reset", "zoom", "crop", "in",
// "out", "apply".
QPixmap ButtonGlyph(const QString& kind);
}  // namespace editorwindows
