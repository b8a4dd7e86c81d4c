/*
 * Tests files for the picture editors and shows their message boxes through the shared
 * QuestionService. ConfirmWriteProtected ties the pieces together: it asks, lifts the protection,
 * tests the file again with IsWriteProtected and passes a protection that stayed to
 * ReportFileError, which takes its wording from FileErrorText. Nothing is remembered between
 * calls.
 */
#include "effects/mdlAPI.h"

#include <QCoreApplication>
#include <filesystem>

#include "platform/qt/QuestionService.h"
#include "shell/clsFileSystem.h"

namespace mdlAPI {

namespace {

QString ApplicationTitle() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Lumarind") : name;
}

}  // namespace

bool FileIsReal(const std::string& path) {
    try {
        return clsFileSystem().FileReal(path);
    } catch (...) {
        // Whatever is thrown ends here, so a caller cannot tell a failed lookup from a file that
        // is not there.
        return false;
    }
}

bool IsWriteProtected(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    // Mode 0444 gives true and 0644 false, since the owner's bit alone decides; a folder or a
    // missing path gives false.
    return !ec && fs::is_regular_file(st) && (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}

bool ConfirmWriteProtected(const std::string& path, QWidget* owner) {
    const QString text = QStringLiteral("The file is read-only/hidden. ") + "\r\n" +
                         "Are you sure you want to write into the file " +
                         "and remove the read-only/hidden property?";
    if (QuestionService::instance().msgBox(text, vb::vbYesNo | vb::vbQuestion, ApplicationTitle(), owner) !=
        vb::vbYes)
        return false;
    // Read-only is the missing write permission here; giving it back is what Yes agreed to.
    clsFileSystem().SetNormal(path);
    // The file is tested again because SetNormal's outcome is not looked at here; a Yes that
    // changed nothing must still end in false.
    if (IsWriteProtected(path)) {
        ReportFileError(1, QString(), owner);
        return false;
    }
    return true;
}

QString FileErrorText(int kind) {
    const char* first = nullptr;
    const char* second = nullptr;
    switch (kind) {
        case 1:
            first = "Cannot write to the disk.";
            second = "Make sure the disk is not full or write-protected.";
            break;
        case 2:
            first = "Cannot print the file.";
            second = "Make sure the print is ready.";
            break;
        case 3:
            first = "Cannot open the file.";
            second = "The file may be corrupt or not a valid picture file.";
            break;
        case 4:
            first = "Cannot drawing using the selected tool.";
            second = "The needed file may be missing.";
            break;
        default:
            // ReportFileError takes the empty text as its sign to show no box.
            return QString();
    }
    return QString::fromLatin1(first) + "\r\n\r\n" + QString::fromLatin1(second);
}

void ReportFileError(int kind, const QString& /*description*/, QWidget* owner) {
    const QString text = FileErrorText(kind);
    if (text.isEmpty()) return;
    QuestionService::instance().msgBox(text, vb::vbOKOnly | vb::vbCritical, ApplicationTitle(), owner);
}

}  // namespace mdlAPI
