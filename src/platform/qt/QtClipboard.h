#pragma once
// Connects the clipboard hook of platform/Clipboard.h to the desktop's clipboard: an image put
// there becomes a QClipboard image.

// Installs the handler; call once after the QApplication exists.
void InstallQtClipboard();
