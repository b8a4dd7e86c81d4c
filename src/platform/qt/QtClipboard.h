#pragma once
// Connects the clipboard hook of platform/Clipboard.h to the desktop's clipboard: an image put
// there becomes a QClipboard image, and the QClipboard image is what a paste reads.

// Installs the handler; call once after the QApplication exists.
void InstallQtClipboard();
