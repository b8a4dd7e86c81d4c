#pragma once
// The "GIF .gif" saver: writes the picture on screen as a GIF file through the GDI+ writer.
#include "output/GdipSaver.h"

class clsSaveGIF : public GdipSaver {
public:
    clsSaveGIF();
};
