#include "output/clsSavePNG.h"

clsSavePNG::clsSavePNG() : GdipSaver(Settings{2, ".png", "tmp.png", false, false, false, true, false}) {}
