// The Select Area tool's frame on the picture and the hooks that place or drop it.
#include "editor/EditingSurface.h"

// The framed area stays marked on the paint area until it is placed or dropped.
void EditingSurface::LiftSelection(const QRect& frame) {
    selectionFrame_ = frame;
    mSelectionUnmoved = true;
    RefreshOverlay();
}

void EditingSurface::CancelSelection() {
    selectionFrame_ = QRect();
    mSelectionUnmoved = false;
    RefreshOverlay();
}

void EditingSurface::PlaceSelection() {
    if (selectionFrame_.isNull()) return;
    selectionFrame_ = QRect();
    mSelectionUnmoved = false;
    RefreshOverlay();
}
