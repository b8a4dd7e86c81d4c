#pragma once
// The "ICON .ico" saver: lets the user shape the icon in the icon creator, which then writes the
// ICO file. It has no folder copy.
#include "output/SaverObject.h"

class clsSaveICO : public SaverObject {
public:
    clsSaveICO();

protected:
    std::string SaveFile(SaverArgs& args) override;
    std::optional<TrialEncode> PrepareTrial(SaverArgs& args) override;
};
