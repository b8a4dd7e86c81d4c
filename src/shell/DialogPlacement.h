#pragma once
// Every dialog opens in front of, and centred on, the window that opened it. Most dialogs of the
// program are created without a parent widget (they outlive the window that shows them), so the
// window manager would otherwise stack and place them freely: behind the main window, or at the
// screen's top left corner. An application-wide watch gives each such dialog, as it is shown, the
// opening window as its transient parent and centres it there, inside the screen.
class QWidget;

namespace dialogplacement {

// Starts the watch for the whole application (once; further calls do nothing).
void Install();

// The window that opens `dialog` now: the active modal window, else the active window, else a
// visible main window; never `dialog` itself. nullptr when no window is shown.
QWidget* OwnerFor(const QWidget* dialog);

// Centres `window` on `owner`'s window, inside the available area of the owner's screen, and
// changes nothing else.
void CentreOn(QWidget* window, const QWidget* owner);

// Makes `owner` the transient parent of `dialog` and centres `dialog` on it, inside the
// available area of the owner's screen.
void PlaceOnOwner(QWidget* dialog, QWidget* owner);

}  // namespace dialogplacement
