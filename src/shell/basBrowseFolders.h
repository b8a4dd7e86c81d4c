#pragma once
// Asking the user for a folder, starting where the user chose last.
#include <QString>

class QWidget;

namespace basBrowseFolders {

// Shows the folder chooser titled "Folder Selection" with `Prompt`, starting in
// `StartFolder` when it exists, else in the folder chosen last ("Browse"/"Last Used").
// Returns the chosen folder and remembers it; returns an empty text on cancel and then
// remembers nothing.
QString BrowseFolder(QWidget* Owner, const QString& Prompt, const QString& StartFolder);

}  // namespace basBrowseFolders
