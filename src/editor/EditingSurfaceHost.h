#pragma once
// What an editing surface needs of the window that carries it. The paint editor, the crop
// window and the zoom window each implement it; a surface without a host lays nothing out.

class EditingSurfaceHost {
public:
    virtual ~EditingSurfaceHost() = default;
    // Places the canvas resize handles around the paint area after its size changed.
    virtual void AdjustPaintResizeBox() = 0;
    // Lays the window out again for the paint area's new size.
    virtual void Form_Resize() = 0;
    // Shows or hides the canvas resize handles: the zoom hides them, its reset shows them.
    virtual void ShowPaintResizeHandles(bool visible) { (void)visible; }
};
