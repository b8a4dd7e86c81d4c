#pragma once
// What the program's file dialogs share: the name filter Qt's dialog gets for one entry, the
// two questions a chosen name can raise, asked through the question service, and the name box
// that selects the names the dialog puts in.
#include <QString>

class QFileDialog;
class QWidget;

namespace filedialog {

// "Description (patterns)" for Qt's dialog, which hides the part in parentheses, so that the
// type list shows the description as given. Patterns are separated by ";" in `patterns`.
QString NameFilter(const QString& description, const QString& patterns);

// "<name>\nFile not found. ..." for a file the user named that does not exist.
void ReportFileNotFound(const QString& path, const QString& title, QWidget* dialog);

// "<name> already exists. Do you want to replace it?"; true when the user answered Yes.
bool ReplaceAgreed(const QString& path, const QString& title, QWidget* dialog);

// From now on a name the dialog puts into its name box (the one it was given, a file picked in
// the list) is selected, as in desktop file dialogs, so that a path the user types replaces it
// instead of following it. What the user types stays as typed.
void SelectFilledNames(QFileDialog& dialog);

}  // namespace filedialog
