/*
 * Gives the editor windows their shared helpers: converting pictures, handing one back to the main
 * window, stepping a canvas's zoom and drawing button glyphs. A file is loaded into a canvas as a
 * DIB, and an edited image goes back as a Picture through the registered host. The zoom helpers
 * keep the canvas's fit mode and the optional Best Fit box in step.
 */
#include "editor/EditorWindows.h"

#include <QCheckBox>
#include <QPainter>
#include <QSignalBlocker>

#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "editor/EditingSurface.h"
#include "editor/EditorMainHost.h"
#include "effects/EffectDialog.h"
#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "imaging/mGDIpEx.h"

namespace editorwindows {

Picture ToPicture(const QImage& picture) {
    return effects::PictureFromImage(picture);
}

// A DIB without pixels gives a default Picture. Otherwise the rows are copied as one block of four
// bytes a pixel, 24 for a 3 by 2 picture; the cast makes the product run in size_t and not in int.
Picture ToPicture(const cDib& dib) {
    Picture p;
    const PixelView view = dib.View();
    if (!view.bits) return p;
    p.width = view.width;
    p.height = view.height;
    p.bitsPerPixel = 32;
    p.bits.assign(view.bits, view.bits + static_cast<size_t>(view.width) * view.height * 4);
    return p;
}

void PaintGrey(QWidget& window) {
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    window.setPalette(pal);
}

// The window stays open when the host refuses the picture, so the edit is not lost. With no host
// registered it simply hides.
void HandBackWithoutAsking(QWidget& window, const QImage& picture) {
    if (EditorMainHost* host = editormainhost::Get())
        if (!host->TakePicture(ToPicture(picture))) return;
    window.hide();
}

CandyButton* ColumnButton(QWidget* parent, const char* name, const QString& caption, const QString& glyph,
                          const QRect& place) {
    auto* b = new CandyButton(parent, name);
    b->setCaption(caption);
    if (!glyph.isEmpty()) b->setPicture(ButtonGlyph(glyph));
    b->setGeometry(place);
    return b;
}

void RunToolbarKey(EditingSurface& surface, const QString& key) {
    surface.ToolBar_ButtonClick(key);
}

namespace {

void SetBestFit(ucCanvas& canvas, QCheckBox* bestFit, bool on) {
    canvas.setFitMode(on);
    if (bestFit) {
        // Without the blocker, setChecked would emit the box's signals and run whatever is
        // connected to them.
        const QSignalBlocker block(bestFit);
        bestFit->setChecked(on);
    }
    canvas.Resize();
    canvas.Repaint();
}

// The window's Best Fit box decides where there is one: the view may fit the picture while the
// box is clear (the crop window's Reset fits without touching it).
bool BestFitOn(const ucCanvas& canvas, const QCheckBox* bestFit) {
    return bestFit ? bestFit->isChecked() : canvas.FitMode();
}

}  // namespace

// While the picture is fitted, the first call only leaves the fit and keeps the zoom number; later
// calls raise it by one up to kMaxCanvasZoom.
void CanvasZoomIn(ucCanvas& canvas, QCheckBox* bestFit) {
    if (BestFitOn(canvas, bestFit)) {
        SetBestFit(canvas, bestFit, false);
        return;
    }
    if (canvas.Zoom() < kMaxCanvasZoom) canvas.setZoom(canvas.Zoom() + 1);
    canvas.Resize();
    canvas.Repaint();
}

// Unlike zooming in, this leaves the fit and steps in the same call: a fitted canvas at zoom 3
// goes to 2. At zoom 1 there is no smaller step, so it returns to the fit.
void CanvasZoomOut(ucCanvas& canvas, QCheckBox* bestFit) {
    canvas.setWorkMode(ucCanvas::ModePan);
    if (BestFitOn(canvas, bestFit)) SetBestFit(canvas, bestFit, false);
    if (canvas.Zoom() > 1)
        canvas.setZoom(canvas.Zoom() - 1);
    else
        SetBestFit(canvas, bestFit, true);
    canvas.Resize();
    canvas.Repaint();
}

// Returns false when the file cannot be read or converted. The canvas then keeps its former pixels
// but is already visible, fitted and in crop mode.
bool LoadIntoCanvas(ucCanvas& canvas, const std::string& path) {
    canvas.setVisible(true);
    canvas.setFitMode(true);
    canvas.setWorkMode(ucCanvas::ModeCropFrame);
    auto picture = mGDIpEx::LoadPictureGdip(path);
    bool loaded = false;
    if (picture) {
        // The copy is written at 24 bits, so no palette holder is needed beyond this call.
        cDIBPal pal;
        cDIBDither dither;
        cDib dib;
        if (dib.CreateFromStdPicture(std::move(*picture), pal, dither) != 0) {
            // The swap hands over the new pixels without copying; the former ones go with the
            // local dib.
            canvas.DIB.Swap(dib);
            loaded = true;
        }
    }
    canvas.Repaint();
    canvas.Resize();
    canvas.Repaint();
    return loaded;
}

QPixmap ButtonGlyph(const QString& kind) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 90), 2));
    if (kind == "reset") {
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: the arc
        // starts at 60 degrees and sweeps 280, leaving a gap at the right. The two lines form the
        // arrowhead at its start.
        p.drawArc(QRect(3, 3, 14, 14), 60 * 16, 280 * 16);
        p.drawLine(14, 2, 15, 6);
        p.drawLine(15, 6, 11, 7);
    } else if (kind == "crop") {
        p.drawLine(5, 1, 5, 15);
        p.drawLine(1, 5, 15, 5);
        p.drawLine(15, 5, 15, 19);
        p.drawLine(5, 15, 19, 15);
    } else if (kind == "apply") {
        p.drawLine(3, 10, 8, 15);
        p.drawLine(8, 15, 17, 4);
    } else {
        // A magnifying glass, with a plus or minus for the zoom steps.
        p.drawEllipse(QRect(2, 2, 11, 11));
        p.drawLine(12, 12, 18, 18);
        // "in" draws both strokes for a plus and "out" only this one; an unknown kind gets the
        // bare glass.
        if (kind == "in" || kind == "out") p.drawLine(5, 7, 10, 7);
        if (kind == "in") p.drawLine(7, 5, 7, 10);
    }
    return pm;
}

}  // namespace editorwindows
