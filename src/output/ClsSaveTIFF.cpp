#include "output/ClsSaveTIFF.h"

ClsSaveTIFF::ClsSaveTIFF() : GdipSaver(Settings{3, ".tif", "tmp.tif", false, false, true, true, false}) {}
