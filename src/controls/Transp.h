#pragma once
// Helpers for shaped, borderless windows: cutting a window's outline from its own picture,
// and letting the user move it by any point.
class QWidget;

namespace Transp {

// Gives `Form` the shape of its own surface (its background as painted, without the
// controls on it): every pixel of `TransparentColor` (0x00BBGGRR) is cut away. One mask is
// built from the whole picture.
void MakeWindowRegion(QWidget* Form, long TransparentColor);

// Starts moving `Form` with the pointer, as if its title bar had been grabbed.
void DragWindow(QWidget* Form);

}  // namespace Transp
