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

// The most LZW code bytes (sub-block lengths aside) a sound frame of `pixels` pixels holds.
// Every code but the clear and end codes gives at least one pixel; the plainest encoders, which
// never let a code grow, put a clear code before each pixel: two codes of at most 9 bits, 18 bits
// a pixel. Three bytes a pixel and a block are beyond that.
uint64_t ImageDataBound(uint64_t pixels) {
    return 3 * pixels + kStreamBlock;
}

// The GIF as giflib is given it, through the stream's block. Its block structure is followed
// byte by byte as the bytes pass, whatever pieces giflib asks for, so that each byte is counted
// as ReadBound draws the line: the data in the sub-blocks of the extensions before the frame (but
// the graphic control extension's, which the picture takes) and the length byte of each sub-block
// of the frame's codes cost nothing; the rest is counted, the codes against what the frame's rows
// can take, the other bytes (the screen, tables, block introducers, labels and the lengths of the
// extensions' sub-blocks) as loose bytes.
class GifSource {
public:
    explicit GifSource(ByteReader& in) : in_(in), stream_(in), bound_(in) {}

    // Up to n bytes for giflib: fewer where the file ends, or where the bytes go on past the
    // bound (the reader is then marked as refused by it).
    size_t Give(uint8_t* dst, size_t n) {
        size_t given = 0;
        while (given < n) {
            if (left_ == 0 && !NextRun()) break;
            const size_t take = size_t(std::min<uint64_t>(n - given, left_));
            if (!unused_ && !bound_.Allows(std::min(stream_.Position() + take, in_.size()))) break;
            const size_t got = stream_.Read(dst + given, take);
            if (unused_) bound_.Unused(got);
            given += got;
            left_ -= got;
            if (got < take) break;
        }
        return given;
    }
    // The frame's codes start at the next byte, for rows of `width` pixels: they are walked
    // through no further than the rows decoded so far and the next one can take, so that codes
    // that give no pixels (clear codes) are not walked through for long whatever the frame's size.
    void StartCodes(uint64_t width, uint64_t height) {
        width_ = width;
        height_ = height;
        rows_ = 0;
        bound_.AllowData(stream_.Position(), ImageDataBound(width * std::min<uint64_t>(1, height)));
    }
    void RowDecoded() {
        ++rows_;
        bound_.SetAllowance(ImageDataBound(width_ * std::min(rows_ + 1, height_)));
    }

private:
    // The part of the file the next bytes belong to.
    enum class Part {
        Screen,  // the signature and the screen's width and height
        ScreenFlags,
        ScreenEnd,  // the background colour and the aspect ratio
        GlobalTable,
        Introducer,
        Label,
        ExtensionLength,
        ExtensionData,
        Place,  // the frame's left, top, width and height
        FrameFlags,
        LocalTable,
        CodeSize,
        CodeLength,
        Codes,
    };

    // The bytes of a colour table the flags byte of the screen or a frame announces.
    static uint64_t TableBytes(uint8_t flags) {
        return (flags & 0x80) ? uint64_t(3) << ((flags & 7) + 1) : 0;
    }

    // Sets the next run of bytes from the part they belong to, and the part after it from their
    // first byte; false at the end of the file.
    bool NextRun() {
        size_t avail = 0;
        const uint8_t* next = stream_.Peek(1, avail);
        if (avail == 0) return false;
        const uint8_t b = next[0];
        left_ = 1;
        unused_ = false;
        switch (part_) {
            case Part::Screen:
                left_ = 10;
                part_ = Part::ScreenFlags;
                break;
            case Part::ScreenFlags:
                follow_ = TableBytes(b);
                part_ = Part::ScreenEnd;
                break;
            case Part::ScreenEnd:
                left_ = 2;
                part_ = follow_ ? Part::GlobalTable : Part::Introducer;
                break;
            case Part::GlobalTable:
                left_ = follow_;
                part_ = Part::Introducer;
                break;
            case Part::Introducer:
                // What follows a byte that starts no block is giflib's to refuse.
                part_ = b == '!' ? Part::Label : (b == ',' ? Part::Place : Part::Introducer);
                break;
            case Part::Label:
                control_ = b == GRAPHICS_EXT_FUNC_CODE;
                part_ = Part::ExtensionLength;
                break;
            case Part::ExtensionLength:
                follow_ = b;
                part_ = b ? Part::ExtensionData : Part::Introducer;
                break;
            case Part::ExtensionData:
                left_ = follow_;
                unused_ = !control_;
                part_ = Part::ExtensionLength;
                break;
            case Part::Place:
                left_ = 8;
                part_ = Part::FrameFlags;
                break;
            case Part::FrameFlags:
                follow_ = TableBytes(b);
                part_ = follow_ ? Part::LocalTable : Part::CodeSize;
                break;
            case Part::LocalTable:
                left_ = follow_;
                part_ = Part::CodeSize;
                break;
            case Part::CodeSize:
                part_ = Part::CodeLength;
                break;
            case Part::CodeLength:
                // The length of a sub-block that holds codes is its framing; the empty one that
                // ends them is counted.
                follow_ = b;
                unused_ = b != 0;
                part_ = b ? Part::Codes : Part::Introducer;
                break;
            case Part::Codes:
                left_ = follow_;
                part_ = Part::CodeLength;
                break;
        }
        return true;
    }

    ByteReader& in_;
    ByteStream stream_;
    ReadBound bound_;
    Part part_ = Part::Screen;
    uint64_t left_ = 0;     // of the run under way
    bool unused_ = false;   // the run under way is bytes the picture takes nothing from
    uint64_t follow_ = 0;   // the bytes of the table or sub-block the run under way announces
    bool control_ = false;  // the extension under way is a graphic control extension
    uint64_t width_ = 0, height_ = 0, rows_ = 0;
};

// A decoder that closes itself.
struct Decoder {
    explicit Decoder(ByteReader& reader) : in(reader), src(reader) {}
    // The status of a giflib call that failed: its read's failure, or damaged data.
    GpStatus Failed() const { return ReadFailure(in); }
    ByteReader& in;
    GifSource src;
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

// giflib takes the file's bytes as it needs them; none once the program's end was asked for.
int ReadFromStream(GifFileType* gif, GifByteType* dst, int n) {
    auto* d = static_cast<Decoder*>(gif->UserData);
    if (n <= 0 || readstop::Stopped()) return 0;
    return int(d->src.Give(dst, size_t(n)));
}

// `available` is the file's size: the frame's compressed rows must fit in it.
GpStatus FindFirstFrame(Decoder& d, uint64_t available, FirstFrame& f) {
    int err = 0;
    d.gif = DGifOpen(&d, ReadFromStream, &err);
    if (!d.gif) return err == D_GIF_ERR_NOT_ENOUGH_MEM ? GpStatus::OutOfMemory : d.Failed();
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(d.gif, &type) == GIF_ERROR) return d.Failed();
        if (type == TERMINATE_RECORD_TYPE) return GpStatus::InvalidParameter;  // no frame at all
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(d.gif, &code, &ext) == GIF_ERROR) return d.Failed();
            if (code == GRAPHICS_EXT_FUNC_CODE && ext) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) f.transparent = gcb.TransparentColor;
            }
            while (ext) {
                if (DGifGetExtensionNext(d.gif, &ext) == GIF_ERROR) return d.Failed();
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) return GpStatus::InvalidParameter;
        if (DGifGetImageDesc(d.gif) == GIF_ERROR) return d.Failed();
        const GifImageDesc& im = d.gif->Image;
        d.src.StartCodes(uint64_t(std::max(im.Width, 0)), uint64_t(std::max(im.Height, 0)));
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

// Decodes the frame FindFirstFrame found, its rows to `sink`.
GpStatus DecodeFrame(Decoder& d, const FirstFrame& f, RowSink& sink, Picture& out) {
    if (!f.colours || f.colours->ColorCount <= 0 || !f.colours->Colors) return GpStatus::InvalidParameter;

    const int count = std::min(f.colours->ColorCount, 256);
    std::vector<uint32_t> palette(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const GifColorType& c = f.colours->Colors[i];
        palette[size_t(i)] = uint32_t(c.Blue) | (uint32_t(c.Green) << 8) | (uint32_t(c.Red) << 16);
    }
    // Transparent pixels show black.
    if (f.transparent >= 0 && f.transparent < 256) {
        if (palette.size() <= size_t(f.transparent)) palette.resize(size_t(f.transparent) + 1, 0);
        palette[size_t(f.transparent)] = 0;
    }
    const int bits = f.colours->BitsPerPixel;
    const int bitsPerPixel = bits <= 1 ? 1 : (bits <= 4 ? 4 : 8);

    // Where the frame does not cover the screen the picture is transparent, that is black:
    // the transparent index when there is one, else a black entry (found or added). A full
    // palette without black has no index for the margin: the rows are then plain pixels.
    const bool covered = f.left == 0 && f.top == 0 && f.width == f.canvasWidth && f.height == f.canvasHeight;
    int black = 0;
    bool plain = false;
    if (!covered) {
        black = f.transparent;
        if (black < 0) {
            auto it = std::find(palette.begin(), palette.end(), 0u);
            if (it != palette.end()) {
                black = int(it - palette.begin());
            } else if (palette.size() < 256) {
                black = int(palette.size());
                palette.push_back(0);
            } else {
                plain = true;
            }
        }
    }

    // An interlaced frame's rows come in four passes: the frame is held until the last one.
    // Otherwise every row is handed on as it is decoded.
    std::vector<GifPixelType> line, frame;
    try {
        line.resize(size_t(f.width));
        if (f.interlaced) frame.resize(size_t(f.width) * size_t(f.height));
    } catch (const std::bad_alloc&) {
        return GpStatus::OutOfMemory;
    }
    if (f.interlaced) {
        static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = kStart[pass]; y < f.height; y += kStep[pass]) {
                if (readstop::Stopped()) return GpStatus::Aborted;
                if (DGifGetLine(d.gif, frame.data() + size_t(y) * size_t(f.width), f.width) == GIF_ERROR)
                    return d.Failed();
                d.src.RowDecoded();
            }
        }
    }

    GpStatus st =
        sink.Begin(f.canvasWidth, f.canvasHeight, plain ? nullptr : &palette, plain ? 24 : bitsPerPixel);
    if (st != GpStatus::Ok) return st;
    std::vector<uint32_t> table(256, 0);
    std::copy(palette.begin(), palette.end(), table.begin());
    for (int y = 0; y < f.canvasHeight; ++y) {
        if (readstop::Stopped()) return GpStatus::Aborted;
        if (y < f.top || y >= f.top + f.height) {
            sink.FillRow(plain ? 0u : uint32_t(black));
            continue;
        }
        const GifPixelType* src = line.data();
        if (f.interlaced) {
            src = frame.data() + size_t(y - f.top) * size_t(f.width);
        } else if (DGifGetLine(d.gif, line.data(), f.width) == GIF_ERROR) {
            return d.Failed();
        } else {
            d.src.RowDecoded();
        }
        uint8_t* row = sink.Row();
        if (plain) {
            auto* px = reinterpret_cast<uint32_t*>(row);
            std::fill_n(px, f.canvasWidth, 0u);
            for (int x = 0; x < f.width; ++x) px[f.left + x] = table[src[x]];
        } else {
            if (!covered) std::memset(row, black, size_t(f.canvasWidth));
            std::memcpy(row + f.left, src, size_t(f.width));
        }
    }
    return sink.End(out);
}

}  // namespace

GpStatus GifSize(ByteReader& in, int& width, int& height) {
    Decoder d(in);
    FirstFrame f;
    GpStatus st = FindFirstFrame(d, in.size(), f);
    // The screen is known once the frame's description read, before it is judged.
    width = f.canvasWidth;
    height = f.canvasHeight;
    return st;
}

GpStatus LoadGif(ByteReader& in, RowSink& sink, Picture& out) {
    Decoder d(in);
    FirstFrame f;
    const GpStatus st = FindFirstFrame(d, in.size(), f);
    return st == GpStatus::Ok ? DecodeFrame(d, f, sink, out) : st;
}

bool SniffGif(const uint8_t* head, size_t size) {
    return size >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0);
}

GpStatus MeasureGif(SourceFile& file, int& width, int& height) {
    return GifSize(file.reader(), width, height);
}

// One walk through the file: the extensions before the frame are read once.
GpStatus ReadGif(SourceFile& file, const LoadRequest& request, Picture& out, int& width, int& height) {
    Decoder d(file.reader());
    FirstFrame f;
    const GpStatus st = FindFirstFrame(d, file.size(), f);
    width = f.canvasWidth;
    height = f.canvasHeight;
    if (st != GpStatus::Ok) return st;
    return DecodeFrame(d, f, *request.SinkFor(width, height), out);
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
