/*
 * Reads, sets and removes the icon entry in a folder's ".directory" file, and supplies the folder
 * chooser and path tests that go with it. The three icon functions get the file's path from
 * DesktopFile and leave its text to the profile functions. ResetFolderIcon works from the inside
 * out, from key to section to file, and goes on only while each step succeeds.
 */
#include "output/modIconFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/FileAccess.h"
#include "platform/Profile.h"
#include "platform/SharedFolderLinks.h"
#include "platform/qt/QuestionService.h"
#include "shell/FileDialogQuestions.h"

namespace modIconFolder {

namespace {
constexpr const char* kSection = "Desktop Entry";
constexpr const char* kKey = "Icon";

// True when the file holds nothing but blank lines. It is read as the profile functions read it,
// so a file they cannot read is never taken for an empty one.
bool isEmptyFile(const std::string& path) {
    std::string bytes;
    if (fileaccess::ReadWholeFile(path, bytes, profile::kMaxIniBytes) != fileaccess::ReadStatus::Ok)
        return false;
    // A file of zero bytes also counts as empty, since the search finds nothing in it.
    return bytes.find_first_not_of(" \t\r\n") == std::string::npos;
}
}  // namespace

QString DesktopFile(const QString& folder) {
    // The root folder "/" gives "/.directory" and "/home/a" gives "/home/a/.directory".
    return folder.endsWith('/') ? folder + ".directory" : folder + "/.directory";
}

QString BrowseForFolder(QWidget* owner, const QString& title) {
    QFileDialog dialog(owner, title);
    dialog.setObjectName("BrowseForFolder");
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    filedialog::NameTypesByName(dialog);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setDirectory(QDir::homePath());
    QString chosen;
    if (QuestionService::instance().execDialog(dialog) == QDialog::Accepted) {
        const QStringList folders = dialog.selectedFiles();
        // cleanPath removes doubled and trailing slashes, so DesktopFile and comparisons get one
        // form of the path.
        if (!folders.isEmpty()) chosen = QDir::cleanPath(folders.first());
    }
    return chosen.trimmed();
}

bool FolderExists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool FileExists(const QString& path) {
    const QString p = path.trimmed();
    return !p.isEmpty() && QFileInfo(p).isFile();
}

QString FolderIcon(const QString& folder) {
    return QString::fromStdString(
        profile::GetPrivateProfileString(kSection, kKey, "", 4096, DesktopFile(folder).toStdString()));
}

bool SetFolderIcon(const QString& folder, const QString& icon, QString* error) {
    std::string why;
    const bool ok = profile::WritePrivateProfileString(kSection, kKey, icon.toStdString(),
                                                       DesktopFile(folder).toStdString(), &why);
    // The caller's text is set only on failure; after a success it keeps what it held.
    if (!ok && error) *error = QString::fromStdString(why);
    return ok;
}

bool ResetFolderIcon(const QString& folder, QString* error) {
    const std::string file = DesktopFile(folder).toStdString();
    std::string why;
    // A missing value deletes the key, and below a missing key deletes the whole section. Reading
    // with no key lists the section's keys, so an empty answer means none are left.
    bool ok = profile::WritePrivateProfileString(kSection, kKey, std::nullopt, file, &why);
    // A section left without keys goes too, and then a file left without anything.
    if (ok && profile::GetPrivateProfileString(kSection, std::nullopt, "", 4096, file).empty())
        ok = profile::WritePrivateProfileString(kSection, std::nullopt, std::nullopt, file, &why);
    if (ok && isEmptyFile(file)) {
        // A file that is already gone counts as deleted. The number named error hides the
        // parameter of that name inside this block, so the message travels in why and is handed
        // out below.
        if (const int error = sharedlinks::RemoveFile(file); error && error != ENOENT) {
            ok = false;
            why = "cannot delete " + file + ": " + std::strerror(error);
        }
    }
    if (!ok && error) *error = QString::fromStdString(why);
    return ok;
}

}  // namespace modIconFolder
