#pragma once
// The three handles that give an editor's canvas a new size: picPaintResize(0) on the right
// edge moves only the right edge, (1) on the bottom edge only the bottom, (2) at the corner
// both. A drag grows the canvas white or cuts it, never below one pixel a side, and takes no
// undo snapshot. The handles float over the paint area's view, so they scroll with it.
#include <QImage>
#include <QObject>
#include <QPoint>
#include <array>

class EditingSurface;
class EditingSurfaceHost;
class QWidget;

class ResizeHandles : public QObject {
public:
    ResizeHandles(EditingSurface& surface, EditingSurfaceHost& host);

    std::array<QWidget*, 3> picPaintResize{};

    // Places the handles around the paint area as it shows now.
    void Place();
    // The pointer positions are global; a step that would leave a side at zero or less is
    // skipped for that side.
    void picPaintResize_MouseDown(int Index, QPoint global);
    void picPaintResize_MouseMove(int Index, QPoint global);
    void picPaintResize_MouseUp(int Index);
    bool Dragging() const { return dragging_; }

private:
    EditingSurface& surface_;
    EditingSurfaceHost& host_;
    bool dragging_ = false;
    QPoint anchor_;
    QImage start_;
};
