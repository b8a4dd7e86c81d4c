#pragma once
// Every dialog opens in front of, and centred on, the window that opened it. Most dialogs of the
// program are created without a parent widget (they outlive the window that shows them), so the
// window manager would otherwise stack and place them freely: behind the main window, or at the
// screen's top left corner. An application-wide watch gives each such dialog, as it is shown, the
// opening window as its transient parent and centres it there, inside the screen.
class QMargins;
class QRect;
class QSize;
class QWidget;

namespace dialogplacement {

// Starts the watch for the whole application (once; further calls do nothing). From then on a
// question the question service is given no window for opens over OwnerFor's window.
void Install();

// The window that opens `dialog` (nullptr: a question) now: the active modal window, else the
// active window, else the window that was active last and is still shown (the one a modal window
// just closed over, before it is active again), else a visible main window; never `dialog`
// itself. nullptr when no window is shown.
QWidget* OwnerFor(const QWidget* dialog);

// The margins of a window's frame `outer` around its own area `inner`; none (null margins) when
// the frame does not hold the window, as a frame worked out before the window manager framed the
// window may not.
QMargins FrameMargins(const QRect& inner, const QRect& outer);

// Centres `window`'s frame on `owner`'s window, inside the available area of the owner's screen.
// A window not shown yet is measured at the size it will show with (what its layout needs), and
// one the window manager has not framed yet is given the owner's frame margins.
void CentreOn(QWidget* window, const QWidget* owner);

// The largest size a window framed like `owner` may have to lie wholly within the available area
// of the owner's screen.
QSize RoomOnScreen(const QWidget* owner);

// Makes `owner` the transient parent of `dialog` and centres `dialog` on it, inside the
// available area of the owner's screen.
void PlaceOnOwner(QWidget* dialog, QWidget* owner);

}  // namespace dialogplacement
