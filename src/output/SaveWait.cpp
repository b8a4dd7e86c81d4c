/*
 * Shows and hides the wait window that basThumbs keeps; a null message reuses the label's text, or
 * a default when there is no window or label.
 */
#include "output/SaveWait.h"

#include <QLabel>

#include "shell/basThumbs.h"
#include "shell/frmSaveWait.h"

namespace savewait {
namespace {
QString CurrentText() {
    frmSaveWait* window = basThumbs::SaveWaitWindow();
    return window && window->lblMsg ? window->lblMsg->text() : QString("Saving picture...");
}
}  // namespace

void Show(const QString* message) {
    basThumbs::ShowSaveWait(true, message ? *message : CurrentText());
}

void Hide() {
    if (basThumbs::SaveWaitWindow()) basThumbs::ShowSaveWait(false, CurrentText());
}

void Unload() {
    Hide();
}
}  // namespace savewait
