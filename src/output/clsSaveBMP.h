#pragma once
// The "Bitmap .bmp" saver: writes the picture on screen as a BMP file through the main window's
// BMP writer, at the main window's bit count, asking before it replaces a file.
#include "output/SaverObject.h"

class clsSaveBMP : public SaverObject {
public:
    clsSaveBMP();

protected:
    std::string SaveFile(SaverArgs& args) override;
    std::optional<TrialEncode> PrepareTrial(SaverArgs& args) override;
    std::string SaveFiletoSpecLoc(bool& SelectTabs, std::string& Folder) override;
};
