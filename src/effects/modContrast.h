#pragma once
// The per-channel arithmetic of the contrast and brightness dialogs. Colours are 0x00BBGGRR.
// The tables built here are what the dialogs apply, to the preview and to the full picture.
#include <cstdint>

#include "effects/ChannelTables.h"

class QImage;

namespace modContrast {

// One colour split into its channels, each 0 to 255.
struct ChannelRecord {
    int16_t blue = 0;
    int16_t green = 0;
    int16_t red = 0;
};

ChannelRecord SplitRgb(int32_t colour);
int32_t RgbFromRecord(const ChannelRecord& record);
// Channels from 128 up move by -amount, channels below 128 by +amount; the record is changed
// in place and a copy returned.
ChannelRecord ContrastStep(ChannelRecord& record, int16_t amount);
// 255 above 255, and 0 below 0; each guards one side.
int ClampHigh(int value);
int ClampLow(int value);

// The contrast dialog's amount for a slider value: -(value / 5), halves to the even neighbour.
int16_t ContrastAmount(int sliderValue);
// ContrastStep and the brightness step as tables.
ChannelTables ContrastTables(int16_t amount);
ChannelTables BrightnessTables(int16_t amount);

// Adds `amount` to the three channels of every pixel of a 32-bit picture, limited to 0 to 255.
void AdjustBrightness(int16_t amount, QImage& picture);

}  // namespace modContrast
