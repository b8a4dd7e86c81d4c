#pragma once
// Whole-window transparency.
class QWidget;

namespace modTransparentForm {

// Sets the window's opacity from an alpha of 0 (invisible) to 255 (opaque). Returns 0 when
// done, 1 when alpha lies outside 0 to 255 (nothing changes), 2 when there is no window.
int SetWindowAlpha(QWidget* window, int alpha);

}  // namespace modTransparentForm

namespace modFadeIn {
// Kept for its callers; the fade-in it once offered does nothing.
inline void FadeInWindow() {}
}  // namespace modFadeIn
