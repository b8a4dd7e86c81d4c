#pragma once
// The gradient picture the program drivers open: red across, green down, blue in 40-pixel
// squares, so a view of it shows where and how large it is drawn.
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/PictureCodec.h"

namespace testsupport {

inline void WriteGradientPicture(const QString& path, int w, int h) {
    std::vector<uint8_t> bits(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = bits.data() + (static_cast<size_t>(y) * w + x) * 4;
            px[0] = static_cast<uint8_t>(x * 255 / w);
            px[1] = static_cast<uint8_t>(y * 255 / h);
            px[2] = static_cast<uint8_t>(((x / 40 + y / 40) % 2) * 200);
            px[3] = 0;
        }
    codec::SavePng(path.toStdString(), PixelView{w, h, bits.data()});
}

}  // namespace testsupport
