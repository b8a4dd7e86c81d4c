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

// The PNG as libpng is given it, through the stream's block, counted as ReadBound draws the
// line. Before the image data only the chunks the load uses reach libpng: the first (the
// header), the critical ones, and tRNS, which the palette and png_set_expand take (no other
// transform asked for reads an ancillary chunk); they are given whole, CRC and all, and counted.
// Every other chunk is found by its 8-byte header and sought past by its length, never read, nor
// checked: libpng would read it through to check its CRC and then drop it. Its header is counted
// as loose bytes, so that millions of tiny chunks are not walked through; its body and CRC cost
// nothing, but a seek past the stream's block, a read of its own, costs the seek
// (ReadBound::Sought), so that thousands of long ones are not sought past either. A chunk libpng
// refuses (a name that is not four letters, a length past 2^31 - 1) is given as it stands, so
// the file fails as before. From the first IDAT on every byte is given,
// and libpng stops after the last row; the chunks are still followed, by the header of each as
// it comes: the framing of an IDAT that holds data costs nothing, its body is counted against
// what the rows can take (BoundImageData), and every other byte (an empty IDAT, a chunk that is
// no IDAT) is counted too. A file that goes on past the bound is damaged there.
class PngSource {
public:
    explicit PngSource(ByteReader& in) : in_(in), stream_(in), bound_(in) {}

    // The next n bytes for libpng; false when they are not all there or the walk went too far.
    bool Give(uint8_t* dst, size_t n) {
        while (n > 0) {
            if (left_ == 0 && !NextRun()) return false;
            const size_t take = size_t(std::min<uint64_t>(n, left_));
            if (!unused_ && !bound_.Allows(std::min(stream_.Position() + take, in_.size()))) return false;
            if (stream_.Read(dst, take) != take) return false;
            if (unused_) bound_.Unused(take);
            dst += take;
            n -= take;
            left_ -= take;
        }
        return true;
    }
    // The image data may take, from the first IDAT on, `lead` bytes and `perRow` more for each
    // row decoded, never more than `most`: data that gives no rows (empty deflate blocks) is not
    // walked through for long whatever the picture's size.
    void BoundImageData(uint64_t lead, uint64_t perRow, uint64_t most) {
        lead_ = lead, perRow_ = perRow, most_ = most;
        bound_.AllowData(dataAt_, std::min(lead, most));
    }
    void RowDecoded() {
        ++rows_;
        bound_.SetAllowance(std::min(lead_ + rows_ * perRow_, most_));
    }

private:
    // A run of a chunk's bytes: its header, body or CRC, or all of it.
    struct Run {
        uint64_t bytes;
        bool unused;
    };

    // Moves to the next run of the chunk under way, or to the next chunk.
    bool NextRun() {
        while (next_ < runs_) {
            const Run run = run_[next_++];
            if (run.bytes > 0) {
                left_ = run.bytes;
                unused_ = run.unused;
                return true;
            }
        }
        return NextChunk();
    }

    // At the start of a chunk: passes over the chunks before the image data that libpng is not
    // given, and sets the runs of the next one it is.
    bool NextChunk() {
        for (;;) {
            size_t avail = 0;
            const uint8_t* head = stream_.Peek(8, avail);
            // A file that ends in a chunk's header: libpng finds it short.
            if (avail < 8) return Whole(12);
            const uint32_t length = Be32(head);
            const uint8_t* type = head + 4;
            const bool idat = std::memcmp(type, "IDAT", 4) == 0;
            if (idat && !imageData_) {
                imageData_ = true;
                // The loose bytes' allowance holds until the load sets the rows' bound from here.
                dataAt_ = stream_.Position();
            }
            if (imageData_) {
                if (!idat || length == 0 || length > PNG_UINT_31_MAX) return Whole(uint64_t(length) + 12);
                run_[0] = {uint64_t(length), false};
                run_[1] = {4, true};
                runs_ = 2;
                next_ = 0;
                left_ = 8;
                unused_ = true;
                return true;
            }
            const bool letters = std::all_of(
                type, type + 4, [](uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
            const bool ancillary = (type[0] & 0x20) != 0;
            if (first_ || !letters || length > PNG_UINT_31_MAX || !ancillary ||
                std::memcmp(type, "tRNS", 4) == 0) {
                first_ = false;
                return Whole(uint64_t(length) + 12);
            }
            if (!bound_.Allows(stream_.Position() + 8)) return false;
            stream_.Consume(8);
            bound_.Unused(uint64_t(length) + 4);
            if (stream_.Skip(uint64_t(length) + 4)) bound_.Sought();
        }
    }

    // The next `bytes` bytes are one counted run.
    bool Whole(uint64_t bytes) {
        runs_ = next_ = 0;
        left_ = bytes;
        unused_ = false;
        return true;
    }

    ByteReader& in_;
    ByteStream stream_;
    ReadBound bound_;
    Run run_[2] = {};
    int runs_ = 0, next_ = 0;  // the runs of the chunk under way, and the next of them
    uint64_t left_ = 8;        // of the run under way, at first the signature
    bool unused_ = false;      // the run under way is bytes the picture takes nothing from
    bool first_ = true;
    bool imageData_ = false;
    uint64_t dataAt_ = 0;  // where the first IDAT chunk starts
    uint64_t lead_ = 0, perRow_ = 0, most_ = 0, rows_ = 0;
};

void ReadFromStream(png_structp png, png_bytep dst, png_size_t n) {
    if (!static_cast<PngSource*>(png_get_io_ptr(png))->Give(dst, n)) png_error(png, "unexpected end of file");
}

// Called after each row libpng decodes, in every pass: the read gives way to the program's end.
void RowDecoded(png_structp png, png_uint_32, int) {
    if (readstop::Stopped()) png_error(png, "the program ends");
    static_cast<PngSource*>(png_get_io_ptr(png))->RowDecoded();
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

bool ReadInfo(Reader& r, PngSource& src) {
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    if (!r.png) return false;
    r.info = png_create_info_struct(r.png);
    if (!r.info) return false;
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_fn(r.png, &src, ReadFromStream);
    png_set_read_status_fn(r.png, RowDecoded);
    // Our own limits are checked after the header, so every oversized picture fails alike.
    png_set_user_limits(r.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Of the chunks before the pixels only the palette and its transparency are used; the
    // source gives libpng no other. Any other chunk it still meets (text and its compressed
    // forms, calibrations, colour profiles, unknown chunks) is dropped, never held or inflated:
    // libpng would otherwise take and clear the length a text or calibration chunk declares
    // before finding the file too short for it (a gigabyte for a file of 57 bytes), and keep up
    // to a thousand texts of megabytes each, every one inflated.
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

// The most image data (the bodies of the IDAT chunks; the framing of a chunk that holds data
// counts nothing, an empty one counts its 12 bytes) a sound file holds for the picture's rows:
// what deflate's worst legitimate expansion makes of the filtered rows (each a filter byte and
// its pixels, in each pass of an interlaced picture). Stored blocks add 5 bytes to up to 64 KiB,
// fixed codes take at most 9 bits a byte, and codes built for the data take no more on average;
// the plainest encoders also end a block, and often a chunk, after every row (a flush: an empty
// block of 5 bytes). Twice the filtered rows, 32 bytes a row and a block besides (the zlib
// header and check, an empty chunk or two) are beyond any of these.
// What the image data may take for each row decoded, at any point of it: that of a whole row,
// at least as much as a row of any pass.
uint64_t ImageDataBoundPerRow(const Reader& r) {
    const uint64_t bitsPerPixel = uint64_t(png_get_channels(r.png, r.info)) * unsigned(r.bitDepth);
    return 2 * (1 + (r.width * bitsPerPixel + 7) / 8) + 32;
}

uint64_t ImageDataBound(const Reader& r) {
    const uint64_t bitsPerPixel = uint64_t(png_get_channels(r.png, r.info)) * unsigned(r.bitDepth);
    // Adam7's passes: first column and row, and the steps between them; one pass of every pixel
    // for a picture that is not interlaced.
    static const uint32_t kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const uint32_t kWhole[1][4] = {{0, 0, 1, 1}};
    const bool interlaced = png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE;
    const uint32_t(*passes)[4] = interlaced ? kAdam7 : kWhole;
    uint64_t filtered = 0, rows = 0;
    for (int p = 0; p < (interlaced ? 7 : 1); ++p) {
        const uint32_t* pass = passes[p];
        if (r.width <= pass[0] || r.height <= pass[1]) continue;
        const uint64_t columns = (r.width - pass[0] + pass[2] - 1) / pass[2];
        const uint64_t passRows = (r.height - pass[1] + pass[3] - 1) / pass[3];
        filtered += passRows * (1 + (columns * bitsPerPixel + 7) / 8);
        rows += passRows;
    }
    return 2 * filtered + 32 * rows + kStreamBlock;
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
    PngSource src(in);
    Reader r;
    if (!ReadInfo(r, src)) return ReadFailure(in);
    GpStatus st = CheckHeader(r, in.size());
    if (st != GpStatus::Ok) return st;
    const uint64_t perRow = ImageDataBoundPerRow(r);
    src.BoundImageData(perRow + kStreamBlock, perRow, ImageDataBound(r));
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
