#pragma once
// The "JPEG .jpg" saver: writes the picture on screen as a JPEG file through the GDI+ writer.
#include "output/GdipSaver.h"

class clsSaveJPG : public GdipSaver {
public:
    clsSaveJPG();
};
