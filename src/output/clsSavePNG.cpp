/*
 * Configures the shared GdipSaver for PNG and adds no other behaviour.
 */
#include "output/clsSavePNG.h"

clsSavePNG::clsSavePNG() : GdipSaver(Settings{codec::Format::Png, false, false, true, false}) {}
