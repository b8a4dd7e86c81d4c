#include "mainwindow/DrawThumbnail.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/Resample.h"
#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "platform/Rounding.h"

namespace thumbnail {

namespace {

// The large shell-icon size at which icon and cursor files are read.
constexpr int kIconSide = 32;

// Per target column (or row): the first source index it covers and one past the last.
void Spans(int sourceSize, int targetSize, std::vector<int>& first, std::vector<int>& last) {
    first.resize(static_cast<size_t>(targetSize));
    last.resize(static_cast<size_t>(targetSize));
    for (int i = 0; i < targetSize; ++i) {
        const int a = static_cast<int>(int64_t{i} * sourceSize / targetSize);
        const int b = static_cast<int>(int64_t{i + 1} * sourceSize / targetSize);
        first[static_cast<size_t>(i)] = std::min(a, sourceSize - 1);
        last[static_cast<size_t>(i)] = std::max(b, first[static_cast<size_t>(i)] + 1);
    }
}

bool NameAsksIconSize(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const std::string& extension : pictureformats::IconExtensions())
        if (name.find("." + extension) != std::string::npos) return true;
    return false;
}

}  // namespace

Placement PlaceThumbnail(int srcWidth, int srcHeight, int boxWidth, int boxHeight) {
    float factor = 1.0f;
    if (srcWidth > boxWidth - 2 || srcHeight > boxHeight - 2) {
        factor = srcWidth > srcHeight ? static_cast<float>(double(boxWidth - 2) / srcWidth)
                                      : static_cast<float>(double(boxHeight - 2) / srcHeight);
    }
    Placement p;
    // A sliver still shows as one pixel rather than vanishing.
    p.width = std::max(1, rounding::RoundHalfEvenTo<int>(double(srcWidth) * double(factor)));
    p.height = std::max(1, rounding::RoundHalfEvenTo<int>(double(srcHeight) * double(factor)));
    p.x = static_cast<int>(std::floor((boxWidth - p.width) / 2.0));
    p.y = static_cast<int>(std::floor((boxHeight - p.height) / 2.0));
    return p;
}

Picture DrawThumbnail(const PixelView& source, uint32_t backColor, int fullWidth, int fullHeight,
                      int boxWidth, int boxHeight) {
    Picture out;
    if (boxWidth <= 0 || boxHeight <= 0) return out;
    out.width = boxWidth;
    out.height = boxHeight;
    out.bitsPerPixel = 32;
    out.bits.resize(static_cast<size_t>(boxWidth) * boxHeight * 4);
    auto* dst = reinterpret_cast<uint32_t*>(out.bits.data());
    std::fill(dst, dst + size_t(boxWidth) * boxHeight, backColor & 0x00FFFFFFu);
    if (source.width <= 0 || source.height <= 0 || !source.bits) return out;

    const Placement p = PlaceThumbnail(fullWidth > 0 ? fullWidth : source.width,
                                       fullHeight > 0 ? fullHeight : source.height, boxWidth, boxHeight);
    // Pixel (x, y) counted from the top lives in memory row height - 1 - y (bottom-up rows).
    const auto put = [&](int x, int y, uint32_t v) {
        if (x >= 0 && y >= 0 && x < boxWidth && y < boxHeight)
            dst[size_t(boxHeight - 1 - y) * boxWidth + x] = v;
    };

    // Each drawn pixel is the average of the source pixels under it (the halftone stretch).
    std::vector<int> x0, x1, y0, y1;
    Spans(source.width, p.width, x0, x1);
    Spans(source.height, p.height, y0, y1);
    const auto* src = reinterpret_cast<const uint32_t*>(source.bits);
    std::vector<uint32_t> sums(static_cast<size_t>(p.width) * 3);
    for (int ty = 0; ty < p.height; ++ty) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int rowFirst = y0[size_t(ty)], rowLast = y1[size_t(ty)];
        for (int sy = rowFirst; sy < rowLast; ++sy) {
            const uint32_t* row = src + size_t(source.height - 1 - sy) * size_t(source.width);
            for (int tx = 0; tx < p.width; ++tx) {
                uint32_t b = 0, g = 0, r = 0;
                for (int sx = x0[size_t(tx)]; sx < x1[size_t(tx)]; ++sx) {
                    const uint32_t v = row[sx];
                    b += v & 0xFF;
                    g += (v >> 8) & 0xFF;
                    r += (v >> 16) & 0xFF;
                }
                uint32_t* s = &sums[size_t(tx) * 3];
                s[0] += b;
                s[1] += g;
                s[2] += r;
            }
        }
        for (int tx = 0; tx < p.width; ++tx) {
            const uint32_t n = uint32_t(rowLast - rowFirst) * uint32_t(x1[size_t(tx)] - x0[size_t(tx)]);
            const uint32_t* s = &sums[size_t(tx) * 3];
            const uint32_t b = (s[0] + n / 2) / n, g = (s[1] + n / 2) / n, r = (s[2] + n / 2) / n;
            put(p.x + tx, p.y + ty, b | (g << 8) | (r << 16));
        }
    }

    // The frame, one pixel outside the picture on every side.
    for (int x = p.x - 1; x <= p.x + p.width; ++x) {
        put(x, p.y - 1, 0);
        put(x, p.y + p.height, 0);
    }
    for (int y = p.y - 1; y <= p.y + p.height; ++y) {
        put(p.x - 1, y, 0);
        put(p.x + p.width, y, 0);
    }
    return out;
}

Made MakeThumbnail(const std::string& path, uint32_t backColor, Picture& out, const platform::Claim& claim,
                   std::string* readError) {
    out = Picture{};
    if (readError) readError->clear();
    const bool icon = NameAsksIconSize(path);
    int fullWidth = 0, fullHeight = 0;
    const auto plan = [&](int width, int height) {
        fullWidth = width;
        fullHeight = height;
        // An icon is read reduced to its shell size only when it is at least twice as large.
        if (icon)
            return width >= 2 * kIconSide && height >= 2 * kIconSide ? codec::BoxPlan{kIconSide, kIconSide}
                                                                     : codec::BoxPlan{};
        return codec::BoxPlan{kBoxSide - 2, kBoxSide - 2};
    };
    const codec::BoxLoad load = codec::LoadForBox(path, plan, claim, [&](Picture& decoded) {
        PixelView view{decoded.width, decoded.height, decoded.bits.data()};
        PixelBytes iconBits;
        if (icon) {
            // The icon is stretched to the shell size, then drawn at that size.
            if (decoded.width != kIconSide || decoded.height != kIconSide) {
                if (!resample::Bicubic(view, kIconSide, kIconSide, iconBits)) return;
                view = PixelView{kIconSide, kIconSide, iconBits.data()};
            }
            fullWidth = fullHeight = kIconSide;
        }
        out = DrawThumbnail(view, backColor, fullWidth, fullHeight);
    });
    if (load.stopped) return Made::Stopped;
    // A picture its header describes but that is refused there is as damaged as one whose data
    // does not decode: neither can be opened.
    if (!load.headerRead && !load.refused) return Made::NotAPicture;
    if (load.status != GpStatus::Ok || out.isNull()) {
        out = Picture{};
        if (readError && load.status == GpStatus::Win32Error) *readError = codec::LastReadError();
        return Made::Damaged;
    }
    return Made::Thumbnail;
}

}  // namespace thumbnail
