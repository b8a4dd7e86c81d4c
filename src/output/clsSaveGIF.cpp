/*
 * Configures the shared GdipSaver for GIF and adds no other behaviour.
 */
#include "output/clsSaveGIF.h"

clsSaveGIF::clsSaveGIF() : GdipSaver(Settings{codec::Format::Gif, false, false, true, true}) {}
