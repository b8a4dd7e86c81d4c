#pragma once
// Moving a window without a title bar by dragging its background.
#include <Qt>

class QPoint;
class QWidget;

namespace GlobalFunctions {

// Lets the user move `window` with the pointer while `button`, just pressed on its background,
// stays held, as if its title bar had been grabbed. The move starts with the first motion of
// the pointer while the button is still down: the platform's own move where it offers one, else
// the window follows the pointer here. A press that is released without motion moves nothing,
// and the window ends with its whole frame on the screen.
void DragWindow(QWidget* window, Qt::MouseButton button = Qt::LeftButton);
// The same, from a press at `pressedAt` on the screen (the press event's global position).
void DragWindow(QWidget* window, Qt::MouseButton button, const QPoint& pressedAt);

// Moves `window` so that its frame lies on the available area of its screen, as far as it fits.
void KeepOnScreen(QWidget* window);

}  // namespace GlobalFunctions
