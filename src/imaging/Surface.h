#pragma once
// A drawing surface: what a device context is to the working image. It is a non-owning look at
// a pixel buffer in the working image's layout (4 bytes a pixel, blue, green, red, fourth byte;
// rows of 4 x width bytes; the first row in memory is the bottom row as shown). Coordinates on
// a surface run as on a screen: (0, 0) is the top-left pixel. A picture box exposes one over its
// image, and every cDib exposes one over its own bits (cDib::hDC).
#include <cstdint>

struct Surface {
    int width = 0;
    int height = 0;
    uint8_t* bits = nullptr;

    bool isNull() const { return bits == nullptr || width <= 0 || height <= 0; }
    // The pixel at screen position (x, y); the caller keeps x and y inside the surface.
    uint8_t* pixel(int x, int y) const {
        return bits + (static_cast<int64_t>(height - 1 - y) * width + x) * 4;
    }
};

// Stretch modes a caller may name; every mode draws by keeping chosen pixels.
inline constexpr int COLORONCOLOR = 3;

// Copies a w x h block from (xSrc, ySrc) of `src` to (x, y) of `dst`; the parts that fall
// outside either surface are left out.
void SurfaceBlt(const Surface& dst, int x, int y, int w, int h, const Surface& src, int xSrc, int ySrc);

// Draws the source rectangle of `src` into the target rectangle of `dst`, keeping the source
// pixel nearest to each target pixel's centre. A negative extent mirrors along that axis, as a
// device context's stretch does; target pixels outside `dst` and source pixels outside `src`
// are left out.
void SurfaceStretch(const Surface& dst, int x, int y, int w, int h, const Surface& src, int xSrc, int ySrc,
                    int wSrc, int hSrc);
