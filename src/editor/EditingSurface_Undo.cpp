// The surface's side of the undo ring: snapshots, resets, Undo and Redo with their menu items.
#include <QAction>

#include "editor/EditingSurface.h"
#include "editor/EditingSurfaceHost.h"
#include "editor/PaintArea.h"

void EditingSurface::SetImageBuffer() {
    ring_.SetImageBuffer(Picture());
    *changed_ = true;
    enableUndoItems();
}

void EditingSurface::ClearImageBuffers() {
    ring_.ClearImageBuffers(Picture());
    enableUndoItems();
}

void EditingSurface::enableUndoItems() {
    mnuUndo->setEnabled(ring_.CanUndo());
    mnuRedo->setEnabled(ring_.CanRedo());
}

// Undo and Redo show the picture at 1:1 and finish any open work first (which may itself
// take a snapshot); the changed flag stays as it is.
void EditingSurface::mnuUndo_Click() {
    ImageZoom(0, 0, true);
    // A showing selection is placed first, so a moved one is taken back as one step.
    if (SelectionShows()) {
        PlaceSelection();
        picPaint->setFocus();
    } else {
        cleanup();
    }
    if (!ring_.CanUndo()) return;
    setPicture(ring_.Undo());
    enableUndoItems();
    if (host_) {
        host_->AdjustPaintResizeBox();
        host_->Form_Resize();
    }
}

void EditingSurface::mnuRedo_Click() {
    ImageZoom(0, 0, true);
    // The redone state has the selection's move in it already: the floating pixels go.
    DropSelection();
    if (!ring_.CanRedo()) return;
    setPicture(ring_.Redo());
    enableUndoItems();
    cleanup();
    if (host_) {
        host_->AdjustPaintResizeBox();
        host_->Form_Resize();
    }
}
