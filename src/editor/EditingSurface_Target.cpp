// What effects, filters and the effect dialogs change: the floating selection's pixels while
// one shows, otherwise the picture.
#include "editor/EditingSurface.h"
#include "editor/EditingSurfaceHost.h"
#include "editor/PaintArea.h"

bool EditingSurface::SelectionShows() const {
    return selShowing_;
}

QImage& EditingSurface::TargetPixels() {
    return selShowing_ ? selImage_ : Image();
}

const QImage& EditingSurface::TargetPixels() const {
    return selShowing_ ? selImage_ : Picture();
}

void EditingSurface::TargetPixelsChanged(bool sizeChanged) {
    if (selShowing_) {
        // The selection keeps its place; its frame follows its new size.
        DrawSelectionRect();
        return;
    }
    if (sizeChanged) {
        picPaint->fitToImage();
        if (host_) {
            host_->AdjustPaintResizeBox();
            host_->Form_Resize();
        }
    }
    picPaint->update();
}
