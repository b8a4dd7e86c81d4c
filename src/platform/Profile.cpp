#include "platform/Profile.h"

#include <cerrno>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/FileAccess.h"
#include "platform/FileLock.h"

namespace profile {

namespace {

// What Windows copies into a buffer of `bufferLength` characters: at most bufferLength - 1.
std::string cut(const std::string& s, std::size_t bufferLength) {
    if (bufferLength == 0) return {};
    return s.size() < bufferLength ? s : s.substr(0, bufferLength - 1);
}

// A list of names, each ended by a NUL; on overflow Windows keeps bufferLength - 2 characters
// so that the buffer still ends in two NULs.
std::string nameList(const std::vector<std::string>& names, std::size_t bufferLength) {
    std::string s;
    for (const auto& n : names) {
        if (n.empty()) continue;
        s += n;
        s += '\0';
    }
    if (bufferLength < 2) return {};
    if (s.size() <= bufferLength - 1) return s;
    return s.substr(0, bufferLength - 2);
}

// A value enclosed in a matching pair of quotes is returned without them.
std::string stripQuotes(const std::string& v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

std::string stripTrailingBlanks(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// The file's document; `status` (when given) tells whether it was read, and `error` why not.
ini::Document load(const std::string& fileName, fileaccess::ReadStatus* status = nullptr,
                   int* error = nullptr) {
    std::string bytes;
    const auto st = fileaccess::ReadWholeFile(fileName, bytes, kMaxIniBytes);
    if (error) *error = st == fileaccess::ReadStatus::Unreadable ? errno : 0;
    if (status) *status = st;
    return ini::Document::Parse(bytes, ini::Mode::Profile);
}

// The folder the file is written in: a symbolic link's final target is the file replaced.
std::filesystem::path writtenFolder(const std::string& fileName) {
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(fileName, ec);
    if (ec) resolved = std::filesystem::absolute(fileName, ec);
    return resolved.parent_path();
}

}  // namespace

std::string GetPrivateProfileString(const std::optional<std::string>& section,
                                    const std::optional<std::string>& key, const std::string& defaultValue,
                                    std::size_t bufferLength, const std::string& fileName) {
    if (bufferLength == 0) return {};
    std::string def = stripTrailingBlanks(defaultValue);
    ini::Document doc = load(fileName);
    if (!section) return nameList(doc.SectionNames(), bufferLength);
    std::string sec = ini::Trim(*section);
    if (!key) {
        std::string list = nameList(doc.KeyNames(sec), bufferLength);
        return list.empty() ? cut(def, bufferLength) : list;
    }
    return ProfileValue(doc, sec, *key, def, bufferLength);
}

std::string ProfileValue(const ini::Document& doc, const std::string& section, const std::string& key,
                         const std::string& defaultValue, std::size_t bufferLength) {
    auto value = doc.Get(ini::Trim(section), ini::Trim(key));
    return cut(value ? stripQuotes(*value) : stripTrailingBlanks(defaultValue), bufferLength);
}

void SetProfileValue(ini::Document& doc, const std::string& section, const std::string& key,
                     const std::string& value) {
    // Windows drops the blanks in front of a value it writes.
    std::string v = value;
    v.erase(0, v.find_first_not_of(" \t"));
    doc.Set(ini::Trim(section), ini::Trim(key), v);
}

bool WritePrivateProfileString(const std::string& section, const std::optional<std::string>& key,
                               const std::optional<std::string>& value, const std::string& fileName,
                               std::string* error) {
    const std::string sec = ini::Trim(section);
    return ChangePrivateProfile(
        fileName,
        [&](ini::Document& doc) {
            if (!key) return doc.RemoveSection(sec);
            if (!value) return doc.RemoveKey(sec, ini::Trim(*key));
            // A key that already reads so is no change: the file is not written again.
            const std::string before = doc.Serialize();
            SetProfileValue(doc, sec, *key, *value);
            return doc.Serialize() != before;
        },
        error);
}

bool ChangePrivateProfile(const std::string& fileName, const std::function<bool(ini::Document&)>& change,
                          std::string* error) {
    // The folder keeps its identity while the file in it is replaced, and locking it leaves no
    // lock file in a picture folder. A folder that does not exist holds no file to race over;
    // the write then fails on its own.
    const std::filesystem::path folder = writtenFolder(fileName);
    std::error_code ec;
    const bool folderExists = std::filesystem::is_directory(folder, ec);
    filelock::ExclusiveLock lock(folder.string(), filelock::ExclusiveLock::On::Folder);
    if (folderExists && !lock.locked()) {
        if (error) *error = "cannot lock " + folder.string();
        return false;
    }
    fileaccess::ReadStatus status;
    int why = 0;
    ini::Document doc = load(fileName, &status, &why);
    // Writing over a file we could not read would lose its other keys.
    if (status == fileaccess::ReadStatus::Unreadable) {
        if (error) *error = "cannot read " + fileName + (why ? ": " + fileaccess::ErrorText(why) : "");
        return false;
    }
    if (!fileaccess::MayReplace(fileName)) {
        if (error) *error = "cannot replace " + fileName + ": it is read-only";
        return false;
    }
    if (!change(doc)) return true;
    return atomicfile::WriteBytes(fileName, doc.Serialize(), error);
}

}  // namespace profile
