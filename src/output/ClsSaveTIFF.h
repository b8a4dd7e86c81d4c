#pragma once
// The "TIFF .tif" saver: writes the picture on screen as an uncompressed 24-bit TIFF file through the GDI+
// writer.
#include "output/GdipSaver.h"

class ClsSaveTIFF : public GdipSaver {
public:
    ClsSaveTIFF();
};
