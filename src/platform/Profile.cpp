#include "platform/Profile.h"

#include <cerrno>
#include <cstdio>

#include "platform/AtomicFile.h"
#include "platform/FileAccess.h"
#include "platform/FileLock.h"
#include "platform/SharedFolderLinks.h"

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

// The file's document; empty when it cannot be read.
ini::Document load(const std::string& fileName) {
    std::string bytes;
    fileaccess::ReadWholeFile(fileName, bytes, kMaxIniBytes);
    return ini::Document::Parse(bytes, ini::Mode::Profile);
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
    const auto fail = [&](const std::string& what, int why) {
        if (error) *error = what + (why ? ": " + fileaccess::ErrorText(why) : "");
        errno = why;
        return false;
    };
    // One walk finds the folder the file is written in (a link's final target's), held open: the
    // lock, the read and the write then go from it, so the file read is the one replaced, never one
    // a link swapped in on the way leads to. Locking the folder, which keeps its identity while the
    // file in it is replaced, leaves no lock file in a picture folder.
    sharedlinks::Place named;
    if (const int refusal = sharedlinks::Walk(fileName, named))
        return fail("cannot write " + fileName, refusal);
    filelock::ExclusiveLock lock(".", filelock::ExclusiveLock::On::Folder, named.folder.get());
    if (!lock.locked()) return fail("cannot lock the folder of " + fileName, errno);
    // Under the lock, the file as it stands in the folder held now: another writer may have
    // replaced it since the walk.
    sharedlinks::Place file;
    if (const int refusal =
            sharedlinks::Walk(named.name, file, sharedlinks::Last::Follow, named.folder.get()))
        return fail("cannot write " + fileName, refusal);
    std::string bytes;
    // Writing over a file we could not read would lose its other keys.
    if (fileaccess::ReadWholeFile(file, bytes, kMaxIniBytes) == fileaccess::ReadStatus::Unreadable)
        return fail("cannot read " + fileName, errno);
    if (fileaccess::ReplaceRefusal(file) != 0) {
        if (error) *error = "cannot replace " + fileName + ": it is read-only";
        return false;
    }
    ini::Document doc = ini::Document::Parse(bytes, ini::Mode::Profile);
    if (!change(doc)) return true;
    const std::string text = doc.Serialize();
    // A file the read above would refuse is never written: its keys would all give their defaults.
    if (!fileaccess::FitsReadBound(text.size(), kMaxIniBytes)) return fail("cannot write " + fileName, EFBIG);
    return atomicfile::WriteFileAt(
        file, fileName,
        [&text](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); }, error);
}

}  // namespace profile
