#include "output/clsSavePNG.h"

clsSavePNG::clsSavePNG() : GdipSaver(Settings{codec::Format::Png, false, false, false, true, false}) {}
