#pragma once
// What the program's file dialogs share: the name filter Qt's dialog gets for one entry, and
// the two questions a chosen name can raise, asked through the question service.
#include <QString>

class QWidget;

namespace filedialog {

// "Description (patterns)" for Qt's dialog, which hides the part in parentheses, so that the
// type list shows the description as given. Patterns are separated by ";" in `patterns`.
QString NameFilter(const QString& description, const QString& patterns);

// "<name>\nFile not found. ..." for a file the user named that does not exist.
void ReportFileNotFound(const QString& path, const QString& title, QWidget* dialog);

// "<name> already exists. Do you want to replace it?"; true when the user answered Yes.
bool ReplaceAgreed(const QString& path, const QString& title, QWidget* dialog);

}  // namespace filedialog
