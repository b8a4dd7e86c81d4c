/*
 * Lists, tests, describes, copies, moves and deletes files and folders, and cuts path texts into
 * their parts. Deleting, making and removing folders and changing modes go through sharedlinks,
 * and copying goes through atomicfile. MoveFile is built from CopyFile and DeleteFile, and Save
 * from FileReal and DeleteFile. Failures come back as false, "0", "Unknown" or an empty text, or
 * are shown in a message box; the mode setters report nothing.
 */
#include "shell/clsFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/SharedFolderLinks.h"
#include "platform/qt/QuestionService.h"

namespace fs = std::filesystem;

namespace {

// Expects a bare name: a path would be judged by its first character, not by its last part.
bool isHiddenName(const std::string& name) {
    return !name.empty() && name[0] == '.';
}

// Byte length of the last UTF-8 character of a non-empty text.
std::size_t lastCharLength(const std::string& s) {
    // Steps back over continuation bytes (10xxxxxx) to the lead byte: for a text ending in C3 A9
    // the result is 2. It stops at 4 bytes, the longest UTF-8 character.
    std::size_t n = 1;
    while (n < s.size() && n < 4 && (static_cast<unsigned char>(s[s.size() - n]) & 0xC0) == 0x80) ++n;
    return n;
}

// Changes the mode through a link as a save writes through one, and never through another
// user's link in a shared folder. The mode is changed on the file the walk of the name reached
// and holds, never on what a link put on the way since steers to.
void setWritable(const std::string& path, bool writable) {
    sharedlinks::Place at;
    if (const int refusal = sharedlinks::Walk(path, at)) {
        errno = refusal;
        return;
    }
    // The walk can succeed without reaching a file; then there is no mode to change.
    if (!at.found) return;
    mode_t mode = at.st.st_mode & 07777;
    if (writable) {
        // Only the owner gets write permission back, while read-only takes it from everyone: 0664
        // becomes 0444 and then 0644, not 0664 again.
        mode |= S_IWUSR;
    } else {
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    }
    // The file held has no open for writing to change it through: its /proc name reaches it.
    if (::chmod(sharedlinks::DescriptorName(at.found.get()).c_str(), mode) == 0 || errno != ENOENT) return;
    // Reached only when the /proc name was not found. Only files and folders are reopened, because
    // merely opening a device or pipe can have effects.
    if (!S_ISREG(at.st.st_mode) && !S_ISDIR(at.st.st_mode)) return;
    sharedlinks::Fd file;
    if (sharedlinks::Reopen(at, O_RDONLY | O_NONBLOCK, file) == 0) ::fchmod(file.get(), mode);
}

}  // namespace

// The list starts with one empty text as a placeholder, so a folder without files gives {""} and
// not an empty list. The folder's own files come first, sorted, then those of each subfolder in
// turn.
std::vector<std::string> clsFileSystem::AllFilesInFolders(const std::string& folder, bool recurse) const {
    std::vector<std::string> result{""};
    std::vector<std::string> subfolders{""};
    std::string base = paths::WithSlash(folder);

    std::vector<std::string> files, dirs;
    std::error_code ec;
    // The error codes keep the iterator from throwing: a folder that can't be read ends the loop,
    // and the names gathered so far are still returned.
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Hidden folders are skipped too, so nothing below them is listed.
        if (isHiddenName(name)) continue;
        std::error_code rec;
        // This test follows links, so a link to a file is listed like a file.
        if (it->is_regular_file(rec)) {
            files.push_back(name);
        } else if (it->is_directory(rec) && !it->is_symlink(rec)) {
            // A linked folder is not entered: a link back up would never end.
            dirs.push_back(name);
        }
    }
    // The file system gives no order of its own; names are sorted so lists are stable.
    std::sort(files.begin(), files.end());
    std::sort(dirs.begin(), dirs.end());
    for (const auto& f : files) AddItem2Array1D(result, base + f);
    if (recurse) {
        for (const auto& d : dirs) AddItem2Array1D(subfolders, base + d);
        // An empty first entry means no subfolder was found; the placeholder must not be passed on
        // as a folder.
        if (!subfolders[0].empty()) {
            for (const auto& sub : subfolders) {
                for (const auto& p : AllFilesInFolders(sub, recurse)) {
                    // Drops the placeholder that a subfolder without files returns.
                    if (!p.empty()) AddItem2Array1D(result, p);
                }
            }
        }
    }
    return result;
}

// The first real value replaces the placeholder: {""} plus "a" gives {"a"}, and "b" then makes it
// {"a", "b"}. An array whose first entry is empty is replaced as a whole.
void clsFileSystem::AddItem2Array1D(std::vector<std::string>& array, const std::string& value) const {
    if (array.empty() || array[0].empty()) {
        array.assign(1, value);
    } else {
        array.push_back(value);
    }
}

// True for folders as well. Links are followed, so a link whose target is gone gives false, as
// does a failed query.
bool clsFileSystem::FileExist(const std::string& path) const {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::exists(path, ec);
}

// Writes nothing itself: if the name is an existing file, Yes deletes it and No leaves it.
void clsFileSystem::Save(const std::string& path) const {
    if (!FileReal(path)) return;
    if (MsgBox("Overwrite File?", vb::vbYesNo) == vb::vbYes) DeleteFile(path);
}

// Accepts only a bare, non-hidden name, which is therefore looked up in the current folder.
bool clsFileSystem::FileReal(const std::string& path) const {
    if (path.empty() || path.find('/') != std::string::npos || isHiddenName(path)) return false;
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string clsFileSystem::GetFileSize(const std::string& path) const {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "0";
    // Length / 1024 to four decimals, halves to even, in whole ten-thousandths.
    unsigned long long num = static_cast<unsigned long long>(st.st_size) * 10000ULL;
    // For 1500 bytes, 15000000 / 1024 gives 14648 with remainder 448, which is rounded down and
    // shown as "1.4648" with a point as the decimal sign.
    unsigned long long q = num / 1024, r = num % 1024;
    if (r > 512 || (r == 512 && (q & 1))) ++q;
    std::string whole = std::to_string(q / 10000);
    std::string frac = std::to_string(q % 10000);
    // Restores the leading zeros lost in the number: 1100 bytes give 10742, so the fraction 742
    // must read "0742".
    frac.insert(0, 4 - frac.size(), '0');
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (frac.empty()) return whole;
    return whole + QLocale().decimalPoint().toStdString() + frac;
}

// Uses lstat, so a link is described itself and not its target.
std::string clsFileSystem::GetAttrib(const std::string& path) const {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return "Unknown";
    int attr = 0;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attr |= ReadOnly;
    // The closing slash goes first, since the filename part of a path ending in one is empty.
    if (isHiddenName(fs::path(paths::WithoutSlash(path)).filename().string())) attr |= Hidden;
    if (S_ISDIR(st.st_mode)) attr |= Directory;
    switch (attr) {
        case Normal:
            return "Normal";
        case ReadOnly:
            return "ReadOnly";
        case Hidden:
            return "Hidden";
        case Directory:
            return "Directory";
        default:
            // A combination, such as a read-only folder, has no name here and is returned as the
            // number of its joined flags.
            return std::to_string(attr);
    }
}

// Hidden goes by the name, which stays as it is; the call gives the owner write permission, as
// SetNormal does.
void clsFileSystem::SetHidden(const std::string& path) const {
    setWritable(path, true);
}
void clsFileSystem::SetReadOnly(const std::string& path) const {
    setWritable(path, false);
}
void clsFileSystem::SetSystem(const std::string& path) const {
    setWritable(path, true);
}
void clsFileSystem::SetNormal(const std::string& path) const {
    setWritable(path, true);
}

// Takes the dot nearest the end that has 1 to 4 bytes behind it: "x.tar.gz" gives "gz", and
// "page.html5" gives "Unknown".
std::string clsFileSystem::GetFileExtension(const std::string& fileName) const {
    const std::size_t n = fileName.size();
    for (std::size_t len = 1; len <= 4; ++len) {
        // The length test keeps the unsigned index from wrapping below zero on short names.
        if (n >= len + 1 && fileName[n - len - 1] == '.') {
            std::string ext = fileName.substr(n - len);
            // A dot in a folder name is no extension of the file.
            if (ext.find('/') != std::string::npos) return "Unknown";
            return ext;
        }
    }
    return "Unknown";
}

// Gives the modification time in local time, with the date in the locale's short form and the time
// always in 24 hours. An empty text means the file could not be queried.
std::string clsFileSystem::GetFileDate(const std::string& path) const {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
    QDateTime when = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
    QLocale locale;
    return (locale.toString(when.date(), QLocale::ShortFormat) + " " +
            locale.toString(when.time(), QStringLiteral("HH:mm:ss")))
        .toStdString();
}

bool clsFileSystem::DeleteFile(const std::string& path) const {
    return !path.empty() && sharedlinks::RemoveFile(path) == 0;
}

// Only a regular file can be the source. Source and target being one file, also through a link,
// counts as success.
bool clsFileSystem::CopyFile(const std::string& source, const std::string& target, uint64_t maxBytes) const {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return false;
    // Copying a file onto itself would only risk it.
    if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) return true;
    return atomicfile::CopyFile(source, target, maxBytes);
}

// Copies first and deletes the source only after the copy succeeded, so a failed copy leaves the
// source in place.
void clsFileSystem::MoveFile(const std::string& source, const std::string& target) const {
    std::error_code ec;
    // Source and target the same file: moving it onto itself must not delete it.
    if (fs::exists(source, ec) && fs::exists(target, ec) && fs::equivalent(source, target, ec)) return;
    if (!CopyFile(source, target)) {
        MsgBox("Error moving File");
        return;
    }
    // If only the delete fails, the finished copy stays beside the source.
    if (!DeleteFile(source)) MsgBox("Error moving File");
}

void clsFileSystem::MakeDIR(const std::string& folder) const {
    if (folder.empty() || sharedlinks::MakeFolder(paths::WithoutSlash(folder)) != 0) {
        MsgBox("Error creating Directory");
    }
}

void clsFileSystem::RemoveDIR(const std::string& folder) const {
    if (folder.empty() || sharedlinks::RemoveFolder(folder) != 0) MsgBox("Error removing Directory");
}

void clsFileSystem::CloseAllFiles() const {}

// Cuts at the last dot only: "/pics/cat.tar.gz" gives "cat.tar", or "/pics/cat.tar" with
// keepFolder.
std::string clsFileSystem::GetFileBaseName(const std::string& path, bool keepFolder) const {
    std::size_t slash = path.rfind('/');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/c" keeps its whole name "c".
    bool dotInName = dot != std::string::npos && dot >= nameStart;
    if (keepFolder) return dotInName ? path.substr(0, dot) : path;
    return dotInName ? path.substr(nameStart, dot - nameStart) : path.substr(nameStart);
}

// Needs a folder in the path: "/pics/cat.jpg" gives "cat.jpg", but "cat.jpg" and "/cat.jpg" give
// an empty text.
std::string clsFileSystem::GetFileName(const std::string& path) const {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return {};
    return path.substr(slash + 1);
}

// The closing slash is kept, so a file name can be added directly; a path without a slash gives
// "/".
std::string clsFileSystem::GetPath(const std::string& path) const {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "/";
    return path.substr(0, slash + 1);
}

// Removes a whole UTF-8 character, never part of one; what it cuts off is what LastChar returns.
std::string clsFileSystem::sRemoveLastChar(const std::string& text) const {
    if (text.empty()) return {};
    return text.substr(0, text.size() - lastCharLength(text));
}

std::string clsFileSystem::LastChar(const std::string& text) const {
    if (text.empty()) return {};
    return text.substr(text.size() - lastCharLength(text));
}
