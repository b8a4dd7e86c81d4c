#pragma once
// Moving a window without a title bar by dragging its background.
class QWidget;

namespace GlobalFunctions {

// Lets the user move `window` with the pointer while the mouse button is held, as if its
// title bar had been grabbed. Called from a mouse-press handler of the window's background.
void DragWindow(QWidget* window);

}  // namespace GlobalFunctions
