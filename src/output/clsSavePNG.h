#pragma once
// The "PNG .png" saver: writes the picture on screen as an 8-bit RGB PNG file through the GDI+ writer.
#include "output/GdipSaver.h"

class clsSavePNG : public GdipSaver {
public:
    clsSavePNG();
};
