// TIFF through libtiff: the first directory read as RGBA (any photometric libtiff converts),
// alpha laid over black, and shown the way its Orientation tag says; and uncompressed 24-bit
// RGB written.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/CodecInternal.h"

namespace codec {

namespace detail {

namespace {

// The library's messages are not shown; an error marks the read as failed.
int NoteError(TIFF*, void* user, const char*, const char*, va_list) {
    if (user) *static_cast<bool*>(user) = true;
    return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// What one allocation of the library may take while it reads the directory; raised for a
// file's strip or tile buffers only once its data has been found long enough for them.
constexpr tmsize_t kLibraryAllocCap = tmsize_t(64) << 20;
// No single allocation of the library may exceed what the largest picture needs.
constexpr uint64_t kMaxLibraryAlloc = uint64_t(kMaxPixels) * 8;

// Reads as ByteReader::read does, and notes in `failure` the first read that failed for the
// system or the program's end (not for bytes the file lacks): that read fails the load, even
// where the library would go on without its bytes, as it does without a next directory's offset.
bool ReadNoting(ByteReader& in, uint64_t at, void* dst, size_t n, GpStatus& failure) {
    if (in.read(at, dst, n)) return true;
    if (failure == GpStatus::Ok && in.error() != 0) failure = ReadFailure(in);
    return false;
}

// The first directory as libtiff is given it: only the tags that reading the pixels uses, in
// their order, and no next directory. libtiff reads every tag of a directory into memory, and
// the others (descriptions, EXIF, XMP and IPTC packets, colour profiles, private tags) may
// claim any number of bytes each, all of them the same bytes of the file: a file of a megabyte
// with five hundred such tags would cost half a gigabyte. The directory's bytes at `at` read as
// `bytes` (never longer than the directory they replace). The Orientation tag is read here and
// left out too: libtiff's RGBA reader would apply its flips but not its quarter turns, and
// refuses a file whose value the tag does not define.
struct DirectoryPatch {
    uint64_t at = 0;
    std::string bytes;
    int orientation = 1;
};

bool UsedTag(uint16_t tag) {
    switch (tag) {
        case TIFFTAG_SUBFILETYPE:
        case TIFFTAG_OSUBFILETYPE:
        case TIFFTAG_IMAGEWIDTH:
        case TIFFTAG_IMAGELENGTH:
        case TIFFTAG_BITSPERSAMPLE:
        case TIFFTAG_COMPRESSION:
        case TIFFTAG_PHOTOMETRIC:
        case TIFFTAG_THRESHHOLDING:
        case TIFFTAG_FILLORDER:
        case TIFFTAG_STRIPOFFSETS:
        case TIFFTAG_SAMPLESPERPIXEL:
        case TIFFTAG_ROWSPERSTRIP:
        case TIFFTAG_STRIPBYTECOUNTS:
        case TIFFTAG_MINSAMPLEVALUE:
        case TIFFTAG_MAXSAMPLEVALUE:
        case TIFFTAG_PLANARCONFIG:
        case TIFFTAG_GROUP3OPTIONS:
        case TIFFTAG_GROUP4OPTIONS:
        case TIFFTAG_PREDICTOR:
        case TIFFTAG_WHITEPOINT:
        case TIFFTAG_COLORMAP:
        case TIFFTAG_TILEWIDTH:
        case TIFFTAG_TILELENGTH:
        case TIFFTAG_TILEOFFSETS:
        case TIFFTAG_TILEBYTECOUNTS:
        case TIFFTAG_INKSET:
        case TIFFTAG_EXTRASAMPLES:
        case TIFFTAG_SAMPLEFORMAT:
        case TIFFTAG_SMINSAMPLEVALUE:
        case TIFFTAG_SMAXSAMPLEVALUE:
        case TIFFTAG_JPEGTABLES:
        case TIFFTAG_JPEGPROC:
        case TIFFTAG_JPEGIFOFFSET:
        case TIFFTAG_JPEGIFBYTECOUNT:
        case TIFFTAG_JPEGRESTARTINTERVAL:
        case TIFFTAG_JPEGLOSSLESSPREDICTORS:
        case TIFFTAG_JPEGPOINTTRANSFORM:
        case TIFFTAG_JPEGQTABLES:
        case TIFFTAG_JPEGDCTABLES:
        case TIFFTAG_JPEGACTABLES:
        case TIFFTAG_YCBCRCOEFFICIENTS:
        case TIFFTAG_YCBCRSUBSAMPLING:
        case TIFFTAG_YCBCRPOSITIONING:
        case TIFFTAG_REFERENCEBLACKWHITE:
        case TIFFTAG_MATTEING:
        case TIFFTAG_DATATYPE:
        case TIFFTAG_IMAGEDEPTH:
        case TIFFTAG_TILEDEPTH:
        case TIFFTAG_LERC_PARAMETERS:
            return true;
        default:
            return false;
    }
}

// The orientation an Orientation entry holds, read as libtiff reads that tag: one value of an
// integer type (BYTE, SHORT, LONG, LONG8 or their signed kinds; a LONG8 of a classic file lies
// where its field points), taken when it lies in 1 to 8. Another type or count, a negative value
// or one the tag does not define leaves the picture as stored, as libtiff then ignores the tag.
template <typename Get>
int TiffOrientation(ByteReader& in, const uint8_t* entry, bool big, const Get& get, GpStatus& failure) {
    const uint8_t* field = entry + (big ? 12 : 8);
    if (get(entry + 4, big ? 8 : 4) != 1) return 1;
    int bytes = 0;
    bool isSigned = false;
    switch (get(entry + 2, 2)) {
        case TIFF_SBYTE:
            isSigned = true;
            [[fallthrough]];
        case TIFF_BYTE:
            bytes = 1;
            break;
        case TIFF_SSHORT:
            isSigned = true;
            [[fallthrough]];
        case TIFF_SHORT:
            bytes = 2;
            break;
        case TIFF_SLONG:
            isSigned = true;
            [[fallthrough]];
        case TIFF_LONG:
            bytes = 4;
            break;
        case TIFF_SLONG8:
            isSigned = true;
            [[fallthrough]];
        case TIFF_LONG8:
            bytes = 8;
            break;
        default:
            return 1;
    }
    uint8_t elsewhere[8] = {};
    if (bytes > (big ? 8 : 4)) {
        if (!ReadNoting(in, get(field, 4), elsewhere, sizeof elsewhere, failure)) return 1;
        field = elsewhere;
    }
    const uint64_t value = get(field, bytes);
    const bool negative = isSigned && (value >> (8 * bytes - 1)) != 0;
    return !negative && value >= 1 && value <= 8 ? int(value) : 1;
}

// The patch that leaves only the used tags in the first directory, with the directory's
// orientation; none (empty bytes, orientation 1) when every tag is used or the directory cannot
// be read, which libtiff then finds for itself; `failure` notes a read that failed (ReadNoting).
DirectoryPatch TrimFirstDirectory(ByteReader& in, GpStatus& failure) {
    const uint64_t fileSize = in.size();
    uint8_t head[16] = {};
    if (fileSize < 8 || !ReadNoting(in, 0, head, fileSize < 16 ? 8 : 16, failure)) return {};
    const bool little = head[0] == 'I';
    const auto get = [little](const uint8_t* p, int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t(p[little ? i : bytes - 1 - i]) << (8 * i);
        return v;
    };
    const bool big = get(head + 2, 2) == 43;
    if (big && fileSize < 16) return {};
    const uint64_t at = big ? get(head + 8, 8) : get(head + 4, 4);
    const int countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12, nextBytes = big ? 8 : 4;
    uint8_t countField[8] = {};
    if (at >= fileSize || fileSize - at < uint64_t(countBytes) ||
        !ReadNoting(in, at, countField, size_t(countBytes), failure))
        return {};
    const uint64_t count = get(countField, countBytes);
    // libtiff refuses a directory this long or this short itself.
    if (count == 0 || count > 65535 || (fileSize - at - uint64_t(countBytes)) / uint64_t(entryBytes) < count)
        return {};
    std::string entries(size_t(count) * size_t(entryBytes), '\0');
    if (!ReadNoting(in, at + uint64_t(countBytes), entries.data(), entries.size(), failure)) return {};
    std::string kept;
    int orientation = 0;
    for (size_t i = 0; i < entries.size(); i += size_t(entryBytes)) {
        const auto* e = reinterpret_cast<const uint8_t*>(entries.data() + i);
        const uint16_t tag = uint16_t(get(e, 2));
        // The first entry counts: libtiff ignores every later entry of a tag.
        if (tag == TIFFTAG_ORIENTATION && orientation == 0)
            orientation = TiffOrientation(in, e, big, get, failure);
        if (UsedTag(tag)) kept.append(entries, i, size_t(entryBytes));
    }
    if (kept.size() == entries.size()) return {};
    DirectoryPatch patch{at, {}, std::max(orientation, 1)};
    const uint64_t keptCount = kept.size() / size_t(entryBytes);
    for (int i = 0; i < countBytes; ++i)
        patch.bytes += char((keptCount >> (8 * (little ? i : countBytes - 1 - i))) & 255);
    patch.bytes += kept;
    patch.bytes.append(size_t(nextBytes), '\0');
    return patch;
}

// The file as libtiff reads it: its bytes, with the first directory patched. libtiff reads a
// strip or a tile at a time, each through its own read, which gives way to the program's end.
struct PatchedFile {
    ByteReader* in = nullptr;
    uint64_t size = 0;
    uint64_t pos = 0;
    DirectoryPatch patch;
    // How the first read that failed did (ReadNoting); Ok while none has.
    GpStatus readFailure = GpStatus::Ok;
};

// A read that fails gives the library nothing, a short read as its read procedure allows: the
// library then fails its call, clearing its buffer from the end of what was read (the error value
// -1 would have it clear from the byte before the buffer).
tmsize_t PatchedRead(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<PatchedFile*>(h);
    if (n <= 0 || f->pos >= f->size) return 0;
    const size_t take = size_t(std::min<uint64_t>(uint64_t(n), f->size - f->pos));
    if (!ReadNoting(*f->in, f->pos, buf, take, f->readFailure)) return 0;
    const uint64_t from = std::max(f->pos, f->patch.at);
    const uint64_t to = std::min(f->pos + take, f->patch.at + f->patch.bytes.size());
    if (from < to)
        std::memcpy(static_cast<uint8_t*>(buf) + (from - f->pos),
                    f->patch.bytes.data() + (from - f->patch.at), size_t(to - from));
    f->pos += take;
    return tmsize_t(take);
}
tmsize_t NoWrite(thandle_t, void*, tmsize_t) {
    return -1;
}
toff_t PatchedSeek(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<PatchedFile*>(h);
    const uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
    f->pos = base + off;
    return f->pos;
}
int KeepOpen(thandle_t) {
    return 0;  // the reader closes the file
}
toff_t PatchedSize(thandle_t h) {
    return static_cast<PatchedFile*>(h)->size;
}
int NoMap(thandle_t, void**, toff_t*) {
    return 0;
}
void NoUnmap(thandle_t, void*, toff_t) {}

// libtiff over a file opened by the caller, who closes it.
struct Reader {
    explicit Reader(SourceFile& source) {
        file.in = &source.reader();
        file.size = source.size();
        file.patch = TrimFirstDirectory(source.reader(), file.readFailure);
    }
    ~Reader() { close(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    void close() {
        if (tif) TIFFClose(tif);
        tif = nullptr;
    }

    // The status of a library call that failed: Aborted once the program's end was asked for,
    // the failure of a read of the file, else damaged data.
    GpStatus Failed() const {
        if (readstop::Stopped()) return GpStatus::Aborted;
        return file.readFailure != GpStatus::Ok ? file.readFailure : GpStatus::InvalidParameter;
    }
    // Whether a read of the file failed, though the library may have gone on.
    bool ReadFailed() const { return file.readFailure != GpStatus::Ok; }

    TIFF* tif = nullptr;
    bool failed = false;
    PatchedFile file;
};

bool OpenWithCap(Reader& r, const std::string& path, tmsize_t cap) {
    r.file.pos = 0;
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(opts, NoteError, &r.failed);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, IgnoreWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, cap);
    // "m": read through the file, not a mapping, so a file changed under us cannot fault.
    r.tif = TIFFClientOpenExt(path.c_str(), "rm", &r.file, PatchedRead, NoWrite, PatchedSeek, KeepOpen,
                              PatchedSize, NoMap, NoUnmap, opts);
    TIFFOpenOptionsFree(opts);
    return r.tif != nullptr;
}

// The most a byte of compressed data gives in the compressions with a known bound; 0 for the
// others (JPEG, fax, LZMA, ZSTD, ...).
uint64_t MaxExpansion(uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE:
            return 1;
        case COMPRESSION_PACKBITS:
            return 64;  // two bytes repeat one byte up to 128 times
        case COMPRESSION_LZW:
            return kMaxLzwExpansion;
        case COMPRESSION_DEFLATE:
        case COMPRESSION_ADOBE_DEFLATE:
            return kMaxDeflateExpansion;
        default:
            return 0;
    }
}

// How many times its decoded size a strip or tile holds at most, compressed as `compression`
// says by the plainest encoders: deflate's stored blocks and fixed codes (at most 9 bits a
// byte), PackBits' literal runs of one byte (two bytes a byte), LZW's codes with a clear code
// before each (at most 18 bits a byte). Of a strip of more than a megabyte libtiff itself reads
// no more than ten times its size, and fails the read; every other compression is held to that.
// 0 where a count costs nothing: libtiff reads an uncompressed strip's own size whatever its
// count says, and old-style JPEG data, whose counts are often meaningless, as far as its decoder
// asks.
uint64_t MaxCompressedRatio(uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE:
        case COMPRESSION_OJPEG:
            return 0;
        case COMPRESSION_DEFLATE:
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_PACKBITS:
            return 2;
        case COMPRESSION_LZW:
            return 3;
        default:
            return 10;
    }
}

// What a strip or tile may hold past its compressed rows: the padding some writers leave.
constexpr uint64_t kStrilePadding = 4096;

// Refuses a file whose strips or tiles are too short for the rows the directory claims, or one
// of which claims more bytes than its rows can take once compressed (libtiff reads and holds a
// strip or tile whole), and gives the largest buffer the library will need for one of them.
GpStatus CheckData(TIFF* tif, uint32_t height, uint64_t fileSize, uint64_t& largestBuffer) {
    uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const bool tiled = TIFFIsTiled(tif);
    const uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    // A whole strip's or tile's decoded bytes, as libtiff reckons them.
    uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    const uint64_t decoded =
        uint64_t(tiled ? TIFFTileSize64(tif) : TIFFVStripSize64(tif, std::min(rowsPerStrip, height)));
    const uint64_t ratio = MaxCompressedRatio(compression);
    const uint64_t most = ratio == 0 || decoded > (UINT64_MAX - kStrilePadding) / ratio
                              ? UINT64_MAX
                              : ratio * decoded + kStrilePadding;
    uint64_t available = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t offset = TIFFGetStrileOffset(tif, i), bytes = TIFFGetStrileByteCount(tif, i);
        if (offset >= fileSize) continue;
        const uint64_t held = std::min(bytes, fileSize - offset);
        if (held > most) return GpStatus::InvalidParameter;
        available += held;
    }
    const uint64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    const uint64_t needed = uint64_t(TIFFScanlineSize64(tif)) * height * planes;
    GpStatus st = CheckDataBound(available, needed, MaxExpansion(compression));
    if (st != GpStatus::Ok) return st;
    // The RGBA reader takes up to four planes' strips or tiles at once.
    largestBuffer = uint64_t(tiled ? TIFFTileSize64(tif) : TIFFStripSize64(tif)) * (planes > 1 ? 4 : 1);
    return GpStatus::Ok;
}

GpStatus Open(Reader& r, const std::string& path, uint32_t& width, uint32_t& height) {
    const uint64_t fileSize = r.file.size;
    if (!OpenWithCap(r, path, kLibraryAllocCap) || r.ReadFailed()) return r.Failed();
    if (!TIFFGetField(r.tif, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(r.tif, TIFFTAG_IMAGELENGTH, &height))
        return GpStatus::InvalidParameter;
    GpStatus st = CheckSize(width, height);
    if (st != GpStatus::Ok) return st;
    uint64_t largest = 0;
    st = CheckData(r.tif, height, fileSize, largest);
    if (st != GpStatus::Ok || largest + (1 << 20) <= uint64_t(kLibraryAllocCap)) return st;
    // Large strips (one strip for the whole picture is common) need a higher cap.
    r.close();
    const uint64_t cap = std::min(largest + (1 << 20), kMaxLibraryAlloc);
    if (!OpenWithCap(r, path, tmsize_t(cap)) || r.ReadFailed()) return r.Failed();
    return GpStatus::Ok;
}

}  // namespace

GpStatus TiffSize(SourceFile& file, int& width, int& height) {
    Reader r(file);
    uint32_t w = 0, h = 0;
    const GpStatus st = Open(r, file.path(), w, h);
    // Both sides read or neither counts: the size is given even when the picture is refused.
    if (w == 0 || h == 0) w = h = 0;
    ShownSize(r.file.patch.orientation, int(std::min<uint32_t>(w, INT32_MAX)),
              int(std::min<uint32_t>(h, INT32_MAX)), width, height);
    return st;
}

GpStatus LoadTiff(SourceFile& file, Picture& out) {
    Reader r(file);
    uint32_t w = 0, h = 0;
    GpStatus st = Open(r, file.path(), w, h);
    if (st != GpStatus::Ok) return st;
    char message[1024] = {};
    if (!TIFFRGBAImageOK(r.tif, message)) return GpStatus::UnknownImageFormat;
    uint16_t extra = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(r.tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);

    Picture pic;
    st = AllocatePicture(pic, int(w), int(h), false);
    if (st != GpStatus::Ok) return st;
    // The stored rows (libtiff sees no Orientation tag): bottom row first, our own layout, for a
    // picture shown as stored; else top row first, as the turn takes them. Each pixel is red,
    // green, blue, alpha in memory, with alpha already multiplied in, so dropping it lays the
    // picture over black.
    const int orientation = r.file.patch.orientation;
    const bool asStored = orientation == 1;
    const int firstRow = asStored ? ORIENTATION_BOTLEFT : ORIENTATION_TOPLEFT;
    auto* raster = reinterpret_cast<uint32_t*>(pic.bits.data());
    if (!TIFFReadRGBAImageOriented(r.tif, w, h, raster, firstRow, 1) || r.failed || r.ReadFailed())
        return r.Failed();
    const size_t rowBytes = size_t(w) * 4;
    for (uint32_t y = 0; y < h; ++y) {
        if (readstop::Stopped()) return GpStatus::Aborted;
        uint8_t* px = pic.bits.data() + y * rowBytes;
        for (size_t i = 0; i < rowBytes; i += 4) {
            std::swap(px[i], px[i + 2]);
            px[i + 3] = 0;
        }
    }
    if (!asStored) {
        st = Orient(pic.bits, orientation, int(w), int(h));
        if (st != GpStatus::Ok) return st;
    }
    ShownSize(orientation, int(w), int(h), pic.width, pic.height);
    pic.bitsPerPixel = extra > 0 ? 32 : 24;
    out = std::move(pic);
    return GpStatus::Ok;
}

bool SniffTiff(const uint8_t* head, size_t size) {
    // Little- or big-endian, classic (42) or BigTIFF (43).
    return size >= 4 &&
           ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
            (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43)));
}

GpStatus MeasureTiff(SourceFile& file, int& width, int& height) {
    return TiffSize(file, width, height);
}

GpStatus ReadTiff(SourceFile& file, const LoadRequest& request, Picture& out, int& width, int& height) {
    Picture whole;
    GpStatus st = LoadTiff(file, whole);
    if (st != GpStatus::Ok) return st;
    return DeliverWhole(whole, request, out, width, height);
}

GpStatus WriteTiffPixels(const std::string& path, const PixelView& pixels, int, std::string* error) {
    return SaveTiff(path, pixels, error);
}

}  // namespace detail

namespace {

using namespace detail;

// libtiff writes through the temporary file that the atomic write hands over.
tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
    return tmsize_t(std::fread(buf, 1, size_t(n), static_cast<std::FILE*>(h)));
}
tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t n) {
    return tmsize_t(std::fwrite(buf, 1, size_t(n), static_cast<std::FILE*>(h)));
}
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<std::FILE*>(h);
    if (fseeko(f, off_t(off), whence) != 0) return toff_t(-1);
    return toff_t(ftello(f));
}
int CloseProc(thandle_t) {
    return 0;
}  // the atomic write closes the file
toff_t SizeProc(thandle_t h) {
    auto* f = static_cast<std::FILE*>(h);
    off_t here = ftello(f);
    fseeko(f, 0, SEEK_END);
    off_t end = ftello(f);
    fseeko(f, here, SEEK_SET);
    return toff_t(end);
}
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

bool WriteTiff(std::FILE* f, const PixelView& px) {
    bool failed = false;
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(opts, NoteError, &failed);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, IgnoreWarning, nullptr);
    TIFF* tif = TIFFClientOpenExt("picture", "w", f, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                  MapProc, UnmapProc, opts);
    TIFFOpenOptionsFree(opts);
    if (!tif) return false;
    const uint32_t w = uint32_t(px.width), h = uint32_t(px.height);
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w) && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h) &&
              TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3)) &&
              TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8)) &&
              TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB)) &&
              TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE)) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG)) &&
              TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT)) &&
              TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    std::vector<uint8_t> row;
    if (ok) {
        try {
            row.resize(size_t(w) * 3);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    for (uint32_t y = 0; ok && y < h; ++y) {
        const uint8_t* s = px.bits + size_t(h - 1 - y) * size_t(w) * 4;
        uint8_t* d = row.data();
        for (uint32_t x = 0; x < w; ++x, s += 4, d += 3) d[0] = s[2], d[1] = s[1], d[2] = s[0];
        ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    }
    if (ok) ok = TIFFWriteDirectory(tif) == 1;
    TIFFClose(tif);
    return ok && !failed;
}

}  // namespace

GpStatus SaveTiff(const std::string& path, const PixelView& pixels, std::string* error) {
    return WriteEncodedView(path, pixels, "TIFF", error, [&](std::FILE* f) { return WriteTiff(f, pixels); });
}

}  // namespace codec
