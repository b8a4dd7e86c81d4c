#pragma once
// Stand-in for the picture object (StdPicture) that loading produces and saving consumes:
// a plain value with the picture's size, its source bit depth, its palette and its pixels.
// Pixels use the working image's layout so a load hands them over without conversion:
// 4 bytes a pixel in the order blue, green, red, 0; rows of 4 x width bytes; the first row
// in memory is the bottom row as shown.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

// An allocator that leaves the elements a vector grows by as they are instead of clearing
// them. Pixel blocks are written whole by the decoder, resampler or filter that fills them, so
// clearing them first only costs a pass over memory; code that needs zeros asks for them
// (resize(n, 0), assign(n, 0)).
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() noexcept = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Bytes of pixels: a vector that does not clear what it grows by.
using PixelBytes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

// Failure names of the picture codec layer, as the program shows them.
enum class GpStatus {
    Ok = 0,
    GenericError,
    InvalidParameter,
    OutOfMemory,
    ObjectBusy,
    InsufficientBuffer,
    NotImplemented,
    Win32Error,
    WrongState,
    Aborted,
    FileNotFound,
    ValueOverflow,
    AccessDenied,
    UnknownImageFormat,
    FontFamilyNotFound,
    FontStyleNotFound,
    NotTrueTypeFont,
    UnsupportedGdiplusVersion,
    GdiplusNotInitialized,
    PropertyNotFound,
    PropertyNotSupported,
};

struct Picture {
    int width = 0;
    int height = 0;
    // Bits per pixel of the source: 1, 4 or 8 for paletted sources, 24 or 32 otherwise.
    int bitsPerPixel = 0;
    // Colour table of a paletted source, each entry blue, green, red, 0 (at most 256 entries).
    std::vector<uint32_t> palette;
    // Paletted sources: one palette index a pixel, bottom-up rows of `width` bytes.
    PixelBytes indices;
    // Bottom-up BGRX rows, 4 x width bytes each.
    PixelBytes bits;

    bool isNull() const { return width <= 0 || height <= 0 || bits.empty(); }
    bool isPaletted() const { return !palette.empty() && !indices.empty(); }
};

// A read-only look at pixels in the working image's layout (bottom-up BGRX, no padding).
struct PixelView {
    int width = 0;
    int height = 0;
    const uint8_t* bits = nullptr;
};
