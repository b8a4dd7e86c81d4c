// PNG through libpng. Palette pictures keep their palette and indices; every other kind is
// expanded to 8-bit BGRX, with transparency laid over black.
//
// libpng reports fatal errors through a longjmp, so the functions that call it keep only
// plain data in their frames; memory is taken between the library calls.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

#include "platform/CodecInternal.h"

namespace codec {

namespace detail {

namespace {

// libpng takes the file's bytes as it needs them, through the stream's block.
void ReadFromStream(png_structp png, png_bytep dst, png_size_t n) {
    auto* src = static_cast<ByteStream*>(png_get_io_ptr(png));
    if (src->Read(dst, n) != n) png_error(png, "unexpected end of file");
}

// Called after each row libpng decodes, in every pass: the read gives way to the program's end.
void RowDecoded(png_structp png, png_uint_32, int) {
    if (readstop::Stopped()) png_error(png, "the program ends");
}

void SilentError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void SilentWarning(png_structp, png_const_charp) {}

// Reader whose library state is released however the decode ends.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    bool hasAlpha = false;
    ~Reader() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

bool ReadInfo(Reader& r, ByteStream& src) {
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    if (!r.png) return false;
    r.info = png_create_info_struct(r.png);
    if (!r.info) return false;
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_fn(r.png, &src, ReadFromStream);
    png_set_read_status_fn(r.png, RowDecoded);
    // Our own limits are checked after the header, so every oversized picture fails alike.
    png_set_user_limits(r.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Of the chunks before the pixels only the palette and its transparency are used. Every
    // other one (text and its compressed forms, calibrations, colour profiles, unknown chunks)
    // is stepped over as it is read, never held or inflated: libpng would otherwise take and
    // clear the length a text or calibration chunk declares before finding the file too
    // short for it (a gigabyte for a file of 57 bytes), and keep up to a thousand texts of
    // megabytes each, every one inflated.
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(r.png, r.info);
    png_get_IHDR(r.png, r.info, &r.width, &r.height, &r.bitDepth, &r.colorType, nullptr, nullptr, nullptr);
    return true;
}

// Chooses the transformations that give either one index byte a pixel (palette pictures)
// or BGRX / BGRA rows.
bool SetTransforms(Reader& r) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_structp png = r.png;
    if (r.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_packing(png);
    } else {
        r.hasAlpha = (r.colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, r.info, PNG_INFO_tRNS);
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        if (!r.hasAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, r.info);
    size_t rowBytes = png_get_rowbytes(png, r.info);
    return rowBytes == (r.colorType == PNG_COLOR_TYPE_PALETTE ? size_t(r.width) : size_t(r.width) * 4);
}

bool ReadImage(Reader& r, png_bytep* rows) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_image(r.png, rows);
    return true;
}

// Rows of a picture that is not interlaced, each handed on as it is decoded; pixels with alpha
// are laid over black on the way.
bool ReadRows(Reader& r, RowSink& sink, bool layOver) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    for (png_uint_32 y = 0; y < r.height; ++y) {
        uint8_t* row = sink.Row();
        png_read_row(r.png, row, nullptr);
        if (layOver) LayOverBlack(row, r.width);
    }
    return true;
}

bool ReadPalette(Reader& r, std::vector<uint32_t>& palette) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_colorp colours = nullptr;
    int count = 0;
    if (!png_get_PLTE(r.png, r.info, &colours, &count) || count <= 0) return false;
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (png_get_valid(r.png, r.info, PNG_INFO_tRNS))
        png_get_tRNS(r.png, r.info, &alpha, &alphaCount, nullptr);
    for (int i = 0; i < count && i < 256; ++i) {
        unsigned a = (alpha && i < alphaCount) ? alpha[i] : 255;
        unsigned red = (colours[i].red * a + 127) / 255;
        unsigned green = (colours[i].green * a + 127) / 255;
        unsigned blue = (colours[i].blue * a + 127) / 255;
        palette[size_t(i)] = blue | (green << 8) | (red << 16);
    }
    return true;
}

// The limits, and the deflated rows' lower bound: the file must be long enough to hold the
// claimed rows at the best ratio deflate can reach.
// Refuses a picture past the limits, or one whose rows of `channels` samples of `depth` bits
// could not come out of `available` bytes of compressed data.
GpStatus CheckRows(uint32_t width, uint32_t height, unsigned channels, unsigned depth, uint64_t available) {
    GpStatus st = CheckSize(width, height);
    if (st != GpStatus::Ok) return st;
    const uint64_t bits = uint64_t(width) * channels * depth;
    return CheckDataBound(available, uint64_t(height) * ((bits + 7) / 8), kMaxDeflateExpansion);
}

GpStatus CheckHeader(const Reader& r, uint64_t available) {
    return CheckRows(r.width, r.height, png_get_channels(r.png, r.info), unsigned(r.bitDepth), available);
}

}  // namespace

GpStatus PngSize(ByteReader& in, int& width, int& height) {
    // The signature, then the IHDR chunk, which must come first: 8 + 8 + 13 bytes.
    uint8_t head[29];
    if (!in.read(0, head, sizeof head)) return ReadFailure(in);
    if (Be32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0) return GpStatus::InvalidParameter;
    const uint32_t w = Be32(head + 16), h = Be32(head + 20);
    const int depth = head[24], colorType = head[25];
    // The kinds of pixels and depths libpng reads, and the samples a pixel has for each.
    int channels = 0;
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
            channels = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 ? 1 : 0;
            break;
        case PNG_COLOR_TYPE_PALETTE:
            channels = depth == 1 || depth == 2 || depth == 4 || depth == 8 ? 1 : 0;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            channels = depth == 8 || depth == 16 ? 2 : 0;
            break;
        case PNG_COLOR_TYPE_RGB:
            channels = depth == 8 || depth == 16 ? 3 : 0;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            channels = depth == 8 || depth == 16 ? 4 : 0;
            break;
        default:
            break;
    }
    if (channels == 0 || w == 0 || h == 0 || w > PNG_UINT_31_MAX || h > PNG_UINT_31_MAX || head[26] != 0 ||
        head[27] != 0 || head[28] > 1)
        return GpStatus::InvalidParameter;
    width = int(w);
    height = int(h);
    return CheckRows(w, h, unsigned(channels), unsigned(depth), in.size());
}

GpStatus LoadPng(ByteReader& in, RowSink& sink, Picture& out) {
    ByteStream src(in);
    Reader r;
    if (!ReadInfo(r, src)) return ReadFailure(in);
    GpStatus st = CheckHeader(r, in.size());
    if (st != GpStatus::Ok) return st;
    if (!SetTransforms(r)) return ReadFailure(in);
    const bool paletted = r.colorType == PNG_COLOR_TYPE_PALETTE;
    std::vector<uint32_t> palette;
    if (paletted) {
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(r.png, r.info, &colours, &count);
        palette.assign(256, 0);
        if (!ReadPalette(r, palette)) return GpStatus::InvalidParameter;
        palette.resize(size_t(std::min(count, 256)));
    }
    const int bitsPerPixel =
        paletted ? (r.bitDepth == 1 ? 1 : (r.bitDepth <= 4 ? 4 : 8)) : (r.hasAlpha ? 32 : 24);
    if (png_get_interlace_type(r.png, r.info) == PNG_INTERLACE_NONE) {
        st = sink.Begin(int(r.width), int(r.height), paletted ? &palette : nullptr, bitsPerPixel);
        if (st != GpStatus::Ok) return st;
        if (!ReadRows(r, sink, r.hasAlpha)) return ReadFailure(in);
        return sink.End(out);
    }
    // Every pass of an interlaced picture reaches every part of it: the rows are all held
    // until the last pass, then handed on.
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    const size_t stride = paletted ? size_t(r.width) : size_t(r.width) * 4;
    try {
        pixels.resize(stride * r.height);
        rows.resize(r.height);
    } catch (const std::bad_alloc&) {
        return GpStatus::OutOfMemory;
    }
    for (png_uint_32 y = 0; y < r.height; ++y) rows[y] = pixels.data() + size_t(y) * stride;
    if (!ReadImage(r, rows.data())) return ReadFailure(in);
    rows = {};
    st = sink.Begin(int(r.width), int(r.height), paletted ? &palette : nullptr, bitsPerPixel);
    if (st != GpStatus::Ok) return st;
    for (png_uint_32 y = 0; y < r.height; ++y) {
        if (readstop::Stopped()) return GpStatus::Aborted;
        uint8_t* row = sink.Row();
        std::memcpy(row, pixels.data() + size_t(y) * stride, stride);
        if (r.hasAlpha) LayOverBlack(row, r.width);
    }
    return sink.End(out);
}

bool SniffPng(const uint8_t* head, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return size >= 8 && std::memcmp(head, kSignature, 8) == 0;
}

GpStatus MeasurePng(SourceFile& file, int& width, int& height) {
    return PngSize(file.reader(), width, height);
}

GpStatus ReadPng(SourceFile& file, const LoadRequest& request, Picture& out, int& width, int& height) {
    const GpStatus st = PngSize(file.reader(), width, height);
    if (st != GpStatus::Ok) return st;
    return LoadPng(file.reader(), *request.SinkFor(width, height), out);
}

GpStatus WritePngPixels(const std::string& path, const PixelView& pixels, int, std::string* error) {
    return SavePng(path, pixels, error);
}

}  // namespace detail

namespace {

using namespace detail;

struct Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Writer() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

bool WritePng(Writer& w, std::FILE* f, const PixelView& px) {
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    if (!w.png) return false;
    w.info = png_create_info_struct(w.png);
    if (!w.info) return false;
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_init_io(w.png, f);
    png_set_IHDR(w.png, w.info, png_uint_32(px.width), png_uint_32(px.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    // Rows go in as they are in memory: blue, green, red and a fourth byte that is dropped.
    png_set_bgr(w.png);
    png_set_filler(w.png, 0, PNG_FILLER_AFTER);
    const size_t stride = size_t(px.width) * 4;
    for (int y = 0; y < px.height; ++y) png_write_row(w.png, px.bits + size_t(px.height - 1 - y) * stride);
    png_write_end(w.png, w.info);
    return true;
}

}  // namespace

GpStatus SavePng(const std::string& path, const PixelView& pixels, std::string* error) {
    return WriteEncodedView(path, pixels, "PNG", error, [&](std::FILE* f) {
        Writer w;
        return WritePng(w, f, pixels);
    });
}

}  // namespace codec
