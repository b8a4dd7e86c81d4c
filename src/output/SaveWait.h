#pragma once
// The please-wait window as the savers use it: shown with a message or with whatever text it
// holds, hidden, or closed.
#include <QString>

namespace savewait {
// Shows the window modeless; a null message keeps the text it holds.
void Show(const QString* message);
void Hide();
// Closes the window; nothing happens when it is not open.
void Unload();
}  // namespace savewait
