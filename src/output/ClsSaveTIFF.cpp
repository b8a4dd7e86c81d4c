/*
 * Sets up the shared GDI+ saver for TIFF: an existing target is replaced without a question from
 * SaveFile, and a finished save brings the statistics tab forward.
 */
#include "output/ClsSaveTIFF.h"

ClsSaveTIFF::ClsSaveTIFF() : GdipSaver(Settings{codec::Format::Tiff, false, true, true, false}) {}
