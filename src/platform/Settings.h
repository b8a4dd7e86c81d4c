#pragma once
// Stand-in for the per-user settings store (GetSetting, SaveSetting, DeleteSetting,
// GetAllSettings): one INI-format file per application name,
// $XDG_CONFIG_HOME/Halvick Dare/<application>.ini. Sections and keys keep their spelling and
// the order in which they were first written. Each write re-reads the file under an advisory
// lock, changes one value and replaces the file atomically, so processes running side by side
// never lose each other's keys.
#include <string>
#include <utility>
#include <vector>

namespace settings {

// The application name the program uses: the executable's base name.
inline constexpr const char* kAppName = "Lumarind";

std::string SettingsFilePath(const std::string& app);

std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& defaultValue = "");
// Returns false (and changes nothing) when the store cannot be written.
bool SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value);
// Deletes one key, or the whole section when `key` is empty.
bool DeleteSetting(const std::string& app, const std::string& section, const std::string& key = "");
// The keys and values of a section in their stored order; empty when there is none.
std::vector<std::pair<std::string, std::string>> GetAllSettings(const std::string& app,
                                                                const std::string& section);

}  // namespace settings
