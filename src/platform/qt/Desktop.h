#pragma once
// Stand-in for DoEvents and for the shell's "open" verb (ShellExecuteA): pending events are
// let run, and web addresses, files and folders are handed to the desktop's opener
// (QDesktopServices::openUrl, which calls xdg-open) as one address, never as a command text.
#include <QString>
#include <QUrl>
#include <functional>

namespace desktop {

// Lets the pending window events run (DoEvents), `times` times over.
void DoEvents(int times = 1);

// Opens a web address in the default browser. Returns whether the opener accepted it.
bool OpenUrl(const QUrl& url);
bool OpenUrl(const QString& url);
// Opens a file or folder with its associated program (a file name, not a URL).
bool OpenFile(const QString& path);

// Tests replace the opener to record what would be opened; an empty function restores the
// desktop's own.
using Opener = std::function<bool(const QUrl&)>;
void SetOpenerForTests(Opener opener);

}  // namespace desktop
