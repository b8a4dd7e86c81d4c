#pragma once
// Process-wide state that the main window and its neighbours share, beside platform/Globals.h.
#include <string>
#include <vector>

// The file names (without folder) that the thumbnail strip shows, in order.
inline std::vector<std::string> gFolderFiles;
// The picture was resized by dragging its grip.
inline bool gManualResize = false;
// The folder in which the picture-folder dialog starts.
inline std::string gBrowseStartFolder;
