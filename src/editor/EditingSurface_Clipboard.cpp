// The Edit menu's selection commands (Cut, Copy, Paste, Paste Into Selection, Delete, Crop),
// Effects > Clear, the toolbar's dispatch and the clipboard watch that enables Paste.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QWindow>

#include "editor/EditingSurface.h"
#include "editor/EditingSurfaceHost.h"
#include "editor/PaintArea.h"

namespace {

QImage ClipboardImage() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage()) return QImage();
    return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

void EditingSurface::buildEditMenu() {
    mnuEdit = new QMenu("&Edit", this);
    mnuEdit->addAction(mnuUndo);
    mnuEdit->addAction(mnuRedo);
    mnuEdit->addSeparator();
    auto item = [this](const char* caption, QKeySequence key, void (EditingSurface::*handler)()) {
        QAction* a = mnuEdit->addAction(caption);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    mnuCut = item("Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X), &EditingSurface::mnuCut_Click);
    mnuCopy = item("&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), &EditingSurface::mnuCopy_Click);
    mnuPaste = item("&Paste", QKeySequence(Qt::CTRL | Qt::Key_V), &EditingSurface::mnuPaste_Click);
    mnuPasteIntoSelection =
        item("Paste Into Selection", QKeySequence(), &EditingSurface::mnuPasteIntoSelection_Click);
    mnuDelete = item("&Delete", QKeySequence(Qt::Key_Delete), &EditingSurface::mnuDelete_Click);
    mnuEdit->addSeparator();
    mnuCrop = item("C&rop", QKeySequence(), &EditingSurface::mnuCrop_Click);
    mnuClear = new QAction("&Clear", this);
    connect(mnuClear, &QAction::triggered, this, [this] { mnuClear_Click(); });
    SetSelectionItems(false);
    mnuPaste->setEnabled(false);
    mnuEffects->addSeparator();
    mnuEffects->addAction(mnuClear);
    // Opening one of these menus empties the status bar.
    for (QMenu* m : {mnuEdit, mnuEffects, mnuFilter, mnuHelp})
        connect(m, &QMenu::aboutToShow, this, [this] { ShowToolHelp(0, 0, 0, 0, true); });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdatePasteEnabled(); });
    // Another program may have changed the clipboard while the window was in the background.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
        if (w && w == window()->windowHandle()) UpdatePasteEnabled();
    });
    UpdatePasteEnabled();
}

void EditingSurface::UpdatePasteEnabled() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    mnuPaste->setEnabled(data && data->hasImage());
}

void EditingSurface::ToolBar_ButtonClick(const QString& Key) {
    QAction* const items[] = {mnuNew, mnuOpen, mnuSave, mnuPrint, mnuCut, mnuCopy, mnuPaste, mnuCrop};
    const char* const keys[] = {"New", "Open", "Save", "Print", "Cut", "Copy", "Paste", "Crop"};
    for (int i = 0; i < 8; ++i)
        if (Key == QLatin1String(keys[i]) && items[i] && items[i]->isEnabled()) items[i]->trigger();
}

void EditingSurface::mnuCopy_Click() {
    if (!selShowing_) return;
    QGuiApplication::clipboard()->setImage(selImage_);
    UpdatePasteEnabled();
}

// Delete, then Copy of the pixels the selection held.
void EditingSurface::mnuCut_Click() {
    if (!selShowing_) return;
    const QImage cut = selImage_;
    mnuDelete_Click();
    QGuiApplication::clipboard()->setImage(cut);
    UpdatePasteEnabled();
}

// An unmoved lifted selection leaves its area in the background colour; a moved one has
// cleared its source already, so only the floating pixels go.
void EditingSurface::mnuDelete_Click() {
    if (!selShowing_) return;
    DropSelection();
    if (mSelectionUnmoved && !mSelectionPasted) {
        QPainter(&Image()).fillRect(liftedFrom_, BackColor());
        Painted(liftedFrom_);
    }
    picPaint->setFocus();
    SetImageBuffer();
}

void EditingSurface::RelayoutHost() {
    if (!host_) return;
    host_->Form_Resize();
    host_->AdjustPaintResizeBox();
}

// Shows `pixels` as the floating selection at `at`, with the Select Area tool active. A pasted
// selection counts as unmoved until it is pressed; a squeezed one is already changed.
void EditingSurface::ShowFloating(const QImage& pixels, QPoint at, bool pasted) {
    Painted(SelectionFrameBounds());
    selImage_ = pixels;
    selPos_ = at;
    mSelectionPasted = pasted;
    mSelectionUnmoved = pasted;
    mSelectionDragging = false;
    selShowing_ = true;
    Painted(SelectionFrameBounds());
    if (mActiveTool != SelectArea) {
        mActiveTool = SelectArea;
        optTools_Click(SelectArea);
    }
    SetSelectionItems(true);
}

// The clipboard's picture becomes a floating selection at the selection's last place; an
// unmoved selection still showing is only replaced, as its pixels never entered the picture.
// The paste is a change at once; its pixels enter the ring as one step when it is placed.
void EditingSurface::mnuPaste_Click() {
    RelayoutHost();
    cleanup();
    if (!mSelectionUnmoved) PlaceSelection();
    const QImage pasted = ClipboardImage();
    if (pasted.isNull()) return;
    ShowFloating(pasted, selPos_, true);
    *changed_ = true;
    RelayoutHost();
}

// The clipboard's picture squeezed into the selection's own size, floating at the top left
// corner, between two snapshots.
void EditingSurface::mnuPasteIntoSelection_Click() {
    SetImageBuffer();
    cleanup();
    if (!mSelectionUnmoved) PlaceSelection();
    const QImage pasted = ClipboardImage();
    if (pasted.isNull()) return;
    const QSize size = selImage_.isNull() ? pasted.size() : selImage_.size();
    ShowFloating(pasted.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation), QPoint(0, 0), false);
    SetImageBuffer();
    RelayoutHost();
}

// The picture becomes the selection's pixels at the selection's size.
void EditingSurface::mnuCrop_Click() {
    if (!selShowing_) return;
    const QImage cropped = selImage_;
    DropSelection();
    setPicture(cropped);
    SetImageBuffer();
    RelayoutHost();
}

void EditingSurface::mnuClear_Click() {
    cleanup();
    Image().fill(BackColor());
    picPaint->update();
    SetImageBuffer();
}
