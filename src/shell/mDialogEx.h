#pragma once
// The program's Open and Save-as dialog for pictures: the file dialog with the panel
// fDialogEx beside its file list (preview, fit switch, JPEG quality).
#include <QString>

class fDialogEx;

namespace mDialogEx {

// Shows the Open (`OpenMode` true) or Save dialog and returns the chosen path, or an empty
// text when the user cancelled.
// - `Filter`: description and pattern fields separated by "|", patterns inside one entry
//   separated by ";".
// - `FilterIndex`: 1-based type selected at the start; 0 derives it from the extension of
//   `FileName` (an entry whose pattern is exactly "*." and that extension) and stores it back.
// - In a Save dialog a name typed without extension gets the extension of the type selected
//   when the dialog closes; an existing target is replaced only after the user agrees.
// When the dialog closes, the main window's FileExt receives the selected type's pattern
// ("*.jpg"), or an empty text for an entry with several patterns. `Panel` is reparented into
// the dialog while it runs and given back afterwards.
QString ShowFileDialog(const QString& FileName, const QString& Filter, int& FilterIndex, const QString& Title,
                       bool OpenMode, fDialogEx* Panel);

// Where a dialog without a file of its own starts: the folder remembered as "Main"/"Last Path",
// else the user's Pictures folder, else the home folder; never the folder the program was
// started from.
QString StartFolder();

// The 1-based index of the entry whose pattern field is exactly "*." + the extension taken
// from the last four characters of `fileName`; past the last entry when none matches.
int FilterIndexFor(const QString& fileName, const QString& filter);

// Loads `path` into the panel's preview and shows its size; a file that cannot be read empties
// the preview and says so; a folder or a missing file leaves the preview as it was.
void LoadPreview(fDialogEx& panel, const QString& path);

}  // namespace mDialogEx
