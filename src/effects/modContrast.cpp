/*
 * Turns a contrast or brightness amount into per-channel lookup tables. ContrastStep supplies the
 * contrast table's entries, while brightness is a clamped addition; AdjustBrightness builds its
 * table once and applies that to the picture.
 */
#include "effects/modContrast.h"

#include <QImage>
#include <cmath>

#include "platform/Rounding.h"

namespace modContrast {

ChannelRecord SplitRgb(int32_t colour) {
    const auto c = static_cast<uint32_t>(colour);
    ChannelRecord r;
    r.blue = static_cast<int16_t>((c >> 16) & 0xFF);
    r.green = static_cast<int16_t>((c >> 8) & 0xFF);
    r.red = static_cast<int16_t>(c & 0xFF);
    return r;
}

int32_t RgbFromRecord(const ChannelRecord& record) {
    return record.red + 256 * record.green + 65536 * record.blue;
}

int ClampHigh(int value) {
    return value > 255 ? 255 : value;
}

int ClampLow(int value) {
    return value < 0 ? 0 : value;
}

ChannelRecord ContrastStep(ChannelRecord& record, int16_t amount) {
    // Worked in 32 bits with both guards, so that no amount can wrap a channel; within the
    // slider's range (-20 to 20) only the designed guard of each branch ever acts.
    const auto step = [amount](int16_t v) {
        // With amount 4, 200 becomes 196 and 100 becomes 104, drawing together; with -4 they
        // become 204 and 96, spreading apart.
        const int moved = v >= 128 ? v - amount : v + amount;
        return static_cast<int16_t>(ClampLow(ClampHigh(moved)));
    };
    record.blue = step(record.blue);
    record.green = step(record.green);
    record.red = step(record.red);
    return record;
}

int16_t ContrastAmount(int sliderValue) {
    // The sign flips so that a higher slider value raises contrast: 20 gives -4, and 3 gives -0.6,
    // rounded to -1.
    return rounding::RoundHalfEvenTo<int16_t>(-(static_cast<double>(sliderValue) / 5.0));
}

ChannelTables ContrastTables(int16_t amount) {
    return ChannelTables::Same([amount](int v) {
        // A grey record sends v through all three channels alike, so red alone gives the entry.
        ChannelRecord r{static_cast<int16_t>(v), static_cast<int16_t>(v), static_cast<int16_t>(v)};
        return static_cast<uint8_t>(ContrastStep(r, amount).red);
    });
}

ChannelTables BrightnessTables(int16_t amount) {
    return ChannelTables::Same(
        [amount](int v) { return static_cast<uint8_t>(ClampLow(ClampHigh(v + amount))); });
}

void AdjustBrightness(int16_t amount, QImage& picture) {
    BrightnessTables(amount).Apply(picture);
}

}  // namespace modContrast
