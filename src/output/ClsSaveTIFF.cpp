#include "output/ClsSaveTIFF.h"

ClsSaveTIFF::ClsSaveTIFF() : GdipSaver(Settings{codec::Format::Tiff, false, false, true, true, false}) {}
