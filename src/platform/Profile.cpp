#include "platform/Profile.h"

#include "platform/AtomicFile.h"
#include "platform/FileAccess.h"
#include "platform/IniDocument.h"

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

ini::Document load(const std::string& fileName, fileaccess::ReadStatus* status = nullptr) {
    std::string bytes;
    auto st = fileaccess::ReadWholeFile(fileName, bytes);
    if (status) *status = st;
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
    auto value = doc.Get(sec, ini::Trim(*key));
    return cut(value ? stripQuotes(*value) : def, bufferLength);
}

bool WritePrivateProfileString(const std::string& section, const std::optional<std::string>& key,
                               const std::optional<std::string>& value, const std::string& fileName,
                               std::string* error) {
    fileaccess::ReadStatus status;
    ini::Document doc = load(fileName, &status);
    // Writing over a file we could not read would lose its other keys.
    if (status == fileaccess::ReadStatus::Unreadable) {
        if (error) *error = "cannot read " + fileName;
        return false;
    }
    if (!fileaccess::MayReplace(fileName)) {
        if (error) *error = "cannot replace " + fileName + ": it is read-only";
        return false;
    }
    std::string sec = ini::Trim(section);
    if (!key) {
        if (!doc.RemoveSection(sec)) return true;
    } else if (!value) {
        if (!doc.RemoveKey(sec, ini::Trim(*key))) return true;
    } else {
        // Windows drops the blanks in front of a value it writes.
        std::string v = *value;
        v.erase(0, v.find_first_not_of(" \t"));
        doc.Set(sec, ini::Trim(*key), v);
    }
    return atomicfile::WriteBytes(fileName, doc.Serialize(), error);
}

}  // namespace profile
