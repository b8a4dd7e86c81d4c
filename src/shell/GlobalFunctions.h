#pragma once
// The data folder and the plain INI read that colour schemes and folder settings use.
#include <string>

namespace GlobalFunctions {

// The user's data folder ($XDG_DATA_HOME/Halvick Dare/Lumarind), each level created when
// missing; returned without a trailing '/'.
std::string GetAppDataFolder();

// A value of any INI file by its full path, cut at 254 characters; empty when missing.
std::string ReadINI(const std::string& section, const std::string& key, const std::string& file);

}  // namespace GlobalFunctions
