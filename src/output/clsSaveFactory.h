#pragma once
// Saves a copy of the picture into a folder for a caller that holds no saver: the save type
// of the main window chooses the saver, whose SaveFiletoSpecLoc does the work.
#include <string>

class clsSaveFactory {
public:
    // Returns the path written, or "" when the copy could not be written.
    std::string SaveFile(bool& SelectTabs, std::string& Folder);
};
