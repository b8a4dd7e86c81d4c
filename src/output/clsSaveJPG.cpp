/*
 * Configures the shared GdipSaver for JPEG and adds no other behaviour.
 */
#include "output/clsSaveJPG.h"

clsSaveJPG::clsSaveJPG() : GdipSaver(Settings{codec::Format::Jpeg, true, true, false, false}) {}
