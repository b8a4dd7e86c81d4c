#pragma once
// The program INI file and the two path helpers the recent-files list uses.
#include <cstddef>
#include <string>

namespace basInitEntry {

// The buffer ReadIniEntry reads a value into: values are cut at one character less.
inline constexpr std::size_t kIniValueLength = 2048;

// The program INI file: gIniPath, built from gDataFolder on first use when still empty.
std::string ProgramIniPath();

// A value of `file` (the program INI file when empty), cut at 2047 characters; `defaultValue`
// when the key is missing.
std::string ReadIniEntry(const std::string& section, const std::string& key, const std::string& defaultValue,
                         const std::string& file = "");
// Writes key = value; an empty value deletes the key, an empty key the whole section.
// Returns non-zero on success, 0 when the file could not be written (it is then unchanged).
long WriteIniEntry(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file = "");

// A file or folder (hidden ones too) of that name exists; false for a text of blanks.
bool PathExists(const std::string& path);
// The path cut to at most `maxLength` characters: whole leading folders are dropped and
// "..." put in front (".../holiday.jpg").
std::string ShortenPath(const std::string& path, short maxLength);

}  // namespace basInitEntry
