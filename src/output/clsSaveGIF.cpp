#include "output/clsSaveGIF.h"

clsSaveGIF::clsSaveGIF() : GdipSaver(Settings{0, ".gif", "tmp.gif", false, false, false, true, true}) {}
