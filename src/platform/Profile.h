#pragma once
// Stand-in for the profile functions GetPrivateProfileStringA and WritePrivateProfileStringA
// over INI files: section and key names compared without regard to case, the default for a
// missing key, a buffer length that cuts long values, a missing key deleting a section, a
// missing value deleting a key, other lines kept as they were, and every write replacing
// the file atomically.
#include <optional>
#include <string>

namespace profile {

// Returns what the Windows function copies into a buffer of `bufferLength` characters: the
// value (or `defaultValue`), cut to bufferLength - 1 characters. With no key, the section's
// key names, each followed by a NUL; with no section, the section names likewise.
std::string GetPrivateProfileString(const std::optional<std::string>& section,
                                    const std::optional<std::string>& key, const std::string& defaultValue,
                                    std::size_t bufferLength, const std::string& fileName);

// No key deletes the section; no value deletes the key. Returns false when the file cannot
// be written, leaving it unchanged; `error` (when given) then says why.
bool WritePrivateProfileString(const std::string& section, const std::optional<std::string>& key,
                               const std::optional<std::string>& value, const std::string& fileName,
                               std::string* error = nullptr);

}  // namespace profile
