#pragma once
// A colour operation in which each channel's new value depends only on its old value: one
// table of 256 entries for blue, green and red. Contrast, brightness and colour balance are
// such operations, so the preview and the full-size picture go through the very same tables,
// and a whole picture costs three table look-ups a pixel.
#include <array>
#include <cstddef>
#include <cstdint>

class QImage;
class cDib;

struct ChannelTables {
    std::array<uint8_t, 256> blue{};
    std::array<uint8_t, 256> green{};
    std::array<uint8_t, 256> red{};

    // Every channel keeps its value.
    static ChannelTables Identity();
    // One function of the channel value for all three channels.
    template <typename F>
    static ChannelTables Same(F f) {
        ChannelTables t;
        for (int v = 0; v < 256; ++v) t.blue[v] = t.green[v] = t.red[v] = f(v);
        return t;
    }

    // `count` pixels of 4 bytes (blue, green, red, a fourth byte left alone).
    void ApplyBgrx(uint8_t* pixels, size_t count) const;
    // The working image and a 32-bit QImage (RGB32 or ARGB32) in place.
    void Apply(cDib& dib) const;
    void Apply(QImage& image) const;
};
