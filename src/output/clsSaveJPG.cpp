#include "output/clsSaveJPG.h"

clsSaveJPG::clsSaveJPG() : GdipSaver(Settings{1, ".jpg", "tmp.jpg", true, true, true, false, false}) {}
