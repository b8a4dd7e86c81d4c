#include "platform/ProgramFolder.h"

#include <unistd.h>

#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/SharedFolderLinks.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

bool safeRelative(const fs::path& rel) {
    if (rel.empty() || rel.is_absolute()) return false;
    for (const auto& part : rel) {
        if (part == "..") return false;
    }
    return true;
}

bool copyIfMissing(const fs::path& src, const fs::path& dst) {
    std::error_code ec;
    if (!fs::is_regular_file(src, ec)) return false;
    // The folders are made and the copy written in one walk of the name, from the folder held.
    sharedlinks::Fd folder;
    if (sharedlinks::MakeFolders(dst.parent_path().string(), &folder) != 0) return false;
    sharedlinks::Place at;
    if (sharedlinks::Walk(dst.filename().string(), at, sharedlinks::Last::Keep, folder.get()) != 0)
        return false;
    // An existing target (the same file included, or a link) is the user's; it is never replaced.
    if (at.found) return false;
    // Written under a temporary name first, so an interrupted copy never looks like the file.
    return atomicfile::CopyFileAt(src.string(), at, dst.string(), kMaxShippedFileBytes);
}

}  // namespace

std::string AppPath() {
    std::error_code ec;
    std::string exeDir = executableFolder();
    if (!exeDir.empty()) {
        std::string beside = paths::Join(exeDir, "resources/");
        if (fs::is_directory(beside, ec)) return beside;
    }
    if (fs::is_directory(LUMARIND_INSTALL_RESOURCES, ec)) return paths::WithSlash(LUMARIND_INSTALL_RESOURCES);
    return paths::WithSlash(LUMARIND_SOURCE_RESOURCES);
}

int SeedShippedFiles(const std::vector<std::string>& relativePaths, const std::string& from,
                     const std::string& to) {
    int copied = 0;
    for (const auto& r : relativePaths) {
        fs::path rel(r);
        if (!safeRelative(rel)) continue;
        if (copyIfMissing(fs::path(from) / rel, fs::path(to) / rel)) ++copied;
    }
    return copied;
}

int SeedShippedTree(const std::string& from, const std::string& to) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code rec;
        if (it->is_regular_file(rec)) files.push_back(fs::relative(it->path(), from, rec).string());
    }
    return SeedShippedFiles(files, from, to);
}

}  // namespace platform
