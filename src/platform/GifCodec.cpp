// GIF through giflib: the first frame of a file, on its logical screen, with its palette and
// indices; and indexed pictures written as GIF.
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/CodecInternal.h"

namespace codec {

namespace detail {

namespace {

int ReadFromMemory(GifFileType* gif, GifByteType* dst, int n) {
    auto* src = static_cast<MemorySource*>(gif->UserData);
    if (n <= 0) return 0;
    size_t take = std::min(size_t(n), src->size - src->pos);
    std::memcpy(dst, src->data + src->pos, take);
    src->pos += take;
    return int(take);
}

// A decoder that closes itself.
struct Decoder {
    MemorySource src{};
    GifFileType* gif = nullptr;
    ~Decoder() {
        if (gif) {
            int err = 0;
            DGifCloseFile(gif, &err);
        }
    }
};

// The first frame's description, the transparent index before it, and the canvas it lies on.
struct FirstFrame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    int transparent = NO_TRANSPARENT_COLOR;
    int canvasWidth = 0, canvasHeight = 0;
    const ColorMapObject* colours = nullptr;
};

// `available` is the file's size: the frame's compressed rows must fit in it.
GpStatus FindFirstFrame(Decoder& d, const uint8_t* data, size_t size, uint64_t available, FirstFrame& f) {
    d.src = MemorySource{data, size, 0};
    int err = 0;
    d.gif = DGifOpen(&d.src, ReadFromMemory, &err);
    if (!d.gif) return err == D_GIF_ERR_NOT_ENOUGH_MEM ? GpStatus::OutOfMemory : GpStatus::InvalidParameter;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(d.gif, &type) == GIF_ERROR) return GpStatus::InvalidParameter;
        if (type == TERMINATE_RECORD_TYPE) return GpStatus::InvalidParameter;  // no frame at all
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(d.gif, &code, &ext) == GIF_ERROR) return GpStatus::InvalidParameter;
            if (code == GRAPHICS_EXT_FUNC_CODE && ext) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) f.transparent = gcb.TransparentColor;
            }
            while (ext) {
                if (DGifGetExtensionNext(d.gif, &ext) == GIF_ERROR) return GpStatus::InvalidParameter;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) return GpStatus::InvalidParameter;
        if (DGifGetImageDesc(d.gif) == GIF_ERROR) return GpStatus::InvalidParameter;
        const GifImageDesc& im = d.gif->Image;
        f.left = im.Left, f.top = im.Top, f.width = im.Width, f.height = im.Height;
        f.interlaced = im.Interlace;
        f.colours = im.ColorMap ? im.ColorMap : d.gif->SColorMap;
        // The logical screen, grown when the frame reaches past it.
        f.canvasWidth = std::max<int>(d.gif->SWidth, f.left + f.width);
        f.canvasHeight = std::max<int>(d.gif->SHeight, f.top + f.height);
        GpStatus st = CheckSize(f.width, f.height);
        if (st == GpStatus::Ok) st = CheckSize(f.canvasWidth, f.canvasHeight);
        if (st != GpStatus::Ok) return st;
        return CheckDataBound(available, uint64_t(f.width) * uint64_t(f.height), kMaxLzwExpansion);
    }
}

}  // namespace

GpStatus GifSize(const uint8_t* data, size_t size, uint64_t fileSize, int& width, int& height) {
    Decoder d;
    FirstFrame f;
    GpStatus st = FindFirstFrame(d, data, size, fileSize, f);
    if (st != GpStatus::Ok) return st;
    width = f.canvasWidth;
    height = f.canvasHeight;
    return GpStatus::Ok;
}

GpStatus LoadGif(const uint8_t* data, size_t size, Picture& out) {
    Decoder d;
    FirstFrame f;
    GpStatus st = FindFirstFrame(d, data, size, size, f);
    if (st != GpStatus::Ok) return st;
    if (!f.colours || f.colours->ColorCount <= 0 || !f.colours->Colors) return GpStatus::InvalidParameter;

    // A frame that covers the screen row after row takes its memory as its rows arrive.
    const bool covered = f.left == 0 && f.top == 0 && f.width == f.canvasWidth && f.height == f.canvasHeight;
    const bool inOrder = covered && !f.interlaced;
    Picture pic;
    TopDownRows rows;
    if (inOrder) {
        pic.width = f.canvasWidth;
        pic.height = f.canvasHeight;
        st = rows.Reserve(pic.indices, size_t(f.canvasWidth), size_t(f.canvasHeight));
    } else {
        st = AllocatePicture(pic, f.canvasWidth, f.canvasHeight, true);
    }
    if (st != GpStatus::Ok) return st;
    const int count = std::min(f.colours->ColorCount, 256);
    pic.palette.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const GifColorType& c = f.colours->Colors[i];
        pic.palette[size_t(i)] = uint32_t(c.Blue) | (uint32_t(c.Green) << 8) | (uint32_t(c.Red) << 16);
    }
    const int bits = f.colours->BitsPerPixel;
    pic.bitsPerPixel = bits <= 1 ? 1 : (bits <= 4 ? 4 : 8);

    // Where the frame does not cover the screen the picture is transparent, that is black:
    // the transparent index when there is one, else a black entry (found or added).
    // A full palette without black loses its indices: the margin is drawn black in the pixels.
    bool dropIndices = false;
    if (!covered) {
        int black = f.transparent;
        if (black < 0) {
            auto it = std::find(pic.palette.begin(), pic.palette.end(), 0u);
            if (it != pic.palette.end()) {
                black = int(it - pic.palette.begin());
            } else if (pic.palette.size() < 256) {
                black = int(pic.palette.size());
                pic.palette.push_back(0);
            } else {
                dropIndices = true;
                black = 0;
            }
        }
        std::fill(pic.indices.begin(), pic.indices.end(), uint8_t(black));
    }

    std::vector<GifPixelType> line;
    try {
        line.resize(size_t(f.width));
    } catch (const std::bad_alloc&) {
        return GpStatus::OutOfMemory;
    }
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    const int passes = f.interlaced ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = f.interlaced ? kStart[pass] : 0, step = f.interlaced ? kStep[pass] : 1;
        for (int y = start; y < f.height; y += step) {
            if (inOrder) {
                if (DGifGetLine(d.gif, rows.Add(), f.width) == GIF_ERROR) return GpStatus::InvalidParameter;
                continue;
            }
            if (DGifGetLine(d.gif, line.data(), f.width) == GIF_ERROR) return GpStatus::InvalidParameter;
            uint8_t* dst = pic.indices.data() +
                           size_t(f.canvasHeight - 1 - (f.top + y)) * size_t(f.canvasWidth) + size_t(f.left);
            std::memcpy(dst, line.data(), line.size());
        }
    }
    if (inOrder) rows.Finish();
    // Transparent pixels show black.
    if (f.transparent >= 0 && f.transparent < 256) {
        if (pic.palette.size() <= size_t(f.transparent)) pic.palette.resize(size_t(f.transparent) + 1, 0);
        pic.palette[size_t(f.transparent)] = 0;
    }
    FinishPaletted(pic);
    if (dropIndices) {
        for (int y = 0; y < f.canvasHeight; ++y) {
            bool rowInFrame = y >= f.top && y < f.top + f.height;
            auto* px =
                reinterpret_cast<uint32_t*>(pic.bits.data()) + size_t(f.canvasHeight - 1 - y) * f.canvasWidth;
            for (int x = 0; x < f.canvasWidth; ++x) {
                if (!rowInFrame || x < f.left || x >= f.left + f.width) px[x] = 0;
            }
        }
        pic.palette.clear();
        pic.indices = {};
        pic.bitsPerPixel = 24;
    }
    out = std::move(pic);
    return GpStatus::Ok;
}

}  // namespace detail

namespace {

using namespace detail;

int WriteToFile(GifFileType* gif, const GifByteType* data, int n) {
    auto* f = static_cast<std::FILE*>(gif->UserData);
    return int(std::fwrite(data, 1, size_t(n), f));
}

bool WriteGif(std::FILE* f, int width, int height, const std::vector<uint32_t>& palette,
              const std::vector<uint8_t>& indices, int& gifError) {
    // giflib wants a power of two entries: pad with black.
    int bits = 1;
    while ((1 << bits) < int(palette.size())) ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    if (!map) return false;
    for (int i = 0; i < map->ColorCount; ++i) {
        uint32_t c = size_t(i) < palette.size() ? palette[size_t(i)] : 0;
        map->Colors[i].Blue = GifByteType(c);
        map->Colors[i].Green = GifByteType(c >> 8);
        map->Colors[i].Red = GifByteType(c >> 16);
    }
    // giflib masks the line it is given, so each row goes through a copy.
    std::vector<GifPixelType> line;
    try {
        line.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        GifFreeMapObject(map);
        return false;
    }
    GifFileType* gif = EGifOpen(f, WriteToFile, &gifError);
    if (!gif) {
        GifFreeMapObject(map);
        return false;
    }
    bool ok = EGifPutScreenDesc(gif, width, height, bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    GifFreeMapObject(map);
    for (int y = 0; ok && y < height; ++y) {
        const uint8_t* src = indices.data() + size_t(height - 1 - y) * size_t(width);
        std::memcpy(line.data(), src, line.size());
        ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
    }
    if (EGifCloseFile(gif, &gifError) == GIF_ERROR) ok = false;
    return ok;
}

}  // namespace

GpStatus SaveGif(const std::string& path, int width, int height, const std::vector<uint32_t>& palette,
                 const std::vector<uint8_t>& indices, std::string* error) {
    bool valid = !path.empty() && width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
                 !palette.empty() && palette.size() <= 256 &&
                 indices.size() == size_t(width) * size_t(height);
    if (valid) {
        uint8_t maxIndex = 0;
        for (uint8_t i : indices) maxIndex = std::max(maxIndex, i);
        valid = maxIndex < palette.size();
    }
    if (!valid) {
        if (error) *error = "invalid picture, palette or path";
        return GpStatus::InvalidParameter;
    }
    return WriteEncoded(path, "GIF", error, [&](std::FILE* f) {
        int gifError = 0;
        return WriteGif(f, width, height, palette, indices, gifError);
    });
}

}  // namespace codec
