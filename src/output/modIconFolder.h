#pragma once
// A folder's own icon, the freedesktop way: the key "Icon" (the icon file's full path) in the
// section "Desktop Entry" of the folder's ".directory" file, which file managers read and
// whose leading dot hides it. Also the folder chooser and the file and folder tests of the
// folder icon window. WriteINI lives with the colour schemes (controls/SkinsAndColors.h).
#include <QString>

#include "controls/SkinsAndColors.h"

class QWidget;

namespace modIconFolder {

// The folder's ".directory" file, with one separator between folder and name.
QString DesktopFile(const QString& folder);
// The folder chooser titled `title`, starting in the home folder; "" when cancelled.
QString BrowseForFolder(QWidget* owner, const QString& title);
// True when anything of that name exists.
bool FolderExists(const QString& path);
// True when the trimmed path names an existing file.
bool FileExists(const QString& path);

// The icon set for the folder, or "".
QString FolderIcon(const QString& folder);
// Sets the folder's icon, keeping every other key and section of its ".directory". False when
// the file could not be written, which then stays as it was; `error` says why.
bool SetFolderIcon(const QString& folder, const QString& icon, QString* error = nullptr);
// Removes the folder's icon key; the file goes only when nothing else is left in it.
bool ResetFolderIcon(const QString& folder, QString* error = nullptr);

}  // namespace modIconFolder
