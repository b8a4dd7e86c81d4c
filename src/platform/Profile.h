#pragma once
// Stand-in for the profile functions GetPrivateProfileStringA and WritePrivateProfileStringA
// over INI files: section and key names compared without regard to case, the default for a
// missing key, a buffer length that cuts long values, a missing key deleting a section, a
// missing value deleting a key, other lines kept as they were, and every write replacing
// the file atomically.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/IniDocument.h"

namespace profile {

// The largest INI file the profile functions read; the program's INI files hold a few hundred
// lines at most. A larger file, or one that reads on past it, cannot be read: its keys give their
// defaults and no write replaces it. No write makes a file larger than this either.
inline constexpr std::uint64_t kMaxIniBytes = std::uint64_t(1) << 20;

// Returns what the Windows function copies into a buffer of `bufferLength` characters: the
// value (or `defaultValue`), cut to bufferLength - 1 characters. With no key, the section's
// key names, each followed by a NUL; with no section, the section names likewise.
std::string GetPrivateProfileString(const std::optional<std::string>& section,
                                    const std::optional<std::string>& key, const std::string& defaultValue,
                                    std::size_t bufferLength, const std::string& fileName);

// The value GetPrivateProfileString gives for a key of a document already read.
std::string ProfileValue(const ini::Document& doc, const std::string& section, const std::string& key,
                         const std::string& defaultValue, std::size_t bufferLength);

// Sets a key of a document as WritePrivateProfileString writes it (blanks before the value
// dropped).
void SetProfileValue(ini::Document& doc, const std::string& section, const std::string& key,
                     const std::string& value);

// No key deletes the section; no value deletes the key. Returns false when the file cannot
// be written, leaving it unchanged; `error` (when given) then says why.
bool WritePrivateProfileString(const std::string& section, const std::optional<std::string>& key,
                               const std::optional<std::string>& value, const std::string& fileName,
                               std::string* error = nullptr);

// One read, change and write of the file that no other process's write can come between:
// the file is re-read under an exclusive lock on its folder, `change` edits it and returns
// whether it changed anything, and the file is then replaced atomically. Every write of the
// profile functions goes through it. False when the file could not be read, locked or written, and
// (errno EFBIG) when the changed file would be larger than kMaxIniBytes, which leaves it as it was.
bool ChangePrivateProfile(const std::string& fileName, const std::function<bool(ini::Document&)>& change,
                          std::string* error = nullptr);

}  // namespace profile
