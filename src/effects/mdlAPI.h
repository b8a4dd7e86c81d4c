#pragma once
// Four small services of the picture editors: a file test, the read-only question before a
// save, the editors' error message box and a two-way choice.
#include <QString>
#include <string>
#include <utility>

class QWidget;

namespace mdlAPI {

// True when the bare name of an existing, not hidden file in the current folder is given (the
// file system object's FileReal); any failure gives false.
bool FileIsReal(const std::string& path);

// An existing file without write permission, which is what read-only is here.
bool IsWriteProtected(const std::string& path);

// Asks, over the window `owner`, whether a read-only file may be written into. Yes makes the
// file writable again and gives true; No gives false; a failure to change the file is reported
// as kind 1 and gives false.
bool ConfirmWriteProtected(const std::string& path, QWidget* owner = nullptr);

// The editors' error box, over the window `owner` that reports it: kinds 1 (writing), 2
// (printing), 3 (opening) and 4 (drawing) show their two sentences with the stop icon and the
// application's title; every other kind shows nothing. The description is for the record only
// and is never shown.
void ReportFileError(int kind, const QString& description = QString(), QWidget* owner = nullptr);

// The text kind 1 to 4 shows, or an empty text for any other kind.
QString FileErrorText(int kind);

// A copy of `a` when the condition holds, else a copy of `b`.
template <typename T>
T ChooseValue(bool condition, const T& a, const T& b) {
    return condition ? a : b;
}

}  // namespace mdlAPI
