#pragma once
// The folders in the data folder where batch runs leave files that outside programs read after
// the run: "mail-<pid>-<n>/" holds the copies of one e-mail, which the mail program opens when
// it likes, and "disc-<pid>-<n>/" the files of one disc, with the disc image
// "disc-<pid>-<n>.iso" beside it for the user's disc writer. Each stays at least a day; older
// ones are removed at start-up and before the next mail or disc image is made.
#include <chrono>
#include <filesystem>
#include <string>

namespace runfolders {

inline constexpr std::chrono::hours kKept{24};

// A new empty folder dataFolder + kind + "-<pid>-<n>/", or "" when none could be made. It is made
// in the data folder as one walk of its name holds it.
std::string Make(const std::string& dataFolder, const std::string& kind);

// Removes from `dataFolder` the folders "<kind>-<pid>-<n>" and the files "<kind>-<pid>-<n>.*"
// (the images and their half-written ".part") that last changed kKept or more before `now`.
// With `keepWhileRunning` a folder whose process still runs stays, whatever its age. Links are
// never followed or removed, and everything goes from the data folder as one walk of its name
// holds it. Returns how many entries went.
int RemoveOld(const std::string& dataFolder, const std::string& kind, bool keepWhileRunning,
              std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());
// The same in the data folder `dataFolder` holds.
int RemoveOldIn(int dataFolder, const std::string& kind, bool keepWhileRunning,
                std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

}  // namespace runfolders
