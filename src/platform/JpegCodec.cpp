// JPEG through libjpeg-turbo: decoding straight into the bottom-up BGRX layout (also at a
// reduced DCT scale), and encoding from it without a conversion copy.
//
// libjpeg reports fatal errors through a longjmp. Every function that calls into the library
// therefore keeps only plain data in its own frame; vectors and pictures belong to the caller,
// and memory is taken between the library calls, never inside a jump region.
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

// libjpeg's headers need size_t and FILE declared before them.
#include <jerror.h>
#include <jpeglib.h>

#include <vector>

#include "platform/CodecInternal.h"
#include "platform/JpegFileSource.h"
#include "platform/PictureBudget.h"

namespace codec {

namespace detail {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// A file that ends early is a failure, not a picture padded with grey.
void EmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) ErrorExit(cinfo);
}

void OutputMessage(j_common_ptr) {}

constexpr uint64_t kLibraryMemory = uint64_t(64) << 20;

// The memory a decode of a `size`-byte file may take for its coefficients.
uint64_t LibraryMemory(uint64_t size) {
    return std::min<uint64_t>(kLibraryMemory + std::min<uint64_t>(size, LONG_MAX / 64) * 64, LONG_MAX);
}

void InitErrors(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
    err.pub.output_message = OutputMessage;
}

// libjpeg's source: the picture's bytes read a block at a time, from the decompressor's own
// memory. A skip past the block moves on without reading what it passes.
struct ReaderSource {
    jpeg_source_mgr pub;
    ByteReader* in;
    uint64_t next;  // where the bytes after the block's lie
    JOCTET* block;
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillBlock(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<ReaderSource*>(cinfo->src);
    const uint64_t size = src->in->size();
    size_t n = src->next < size ? size_t(std::min<uint64_t>(kStreamBlock, size - src->next)) : 0;
    if (n == 0) {
        // As libjpeg's own sources do at the end of their bytes: a warning, and an end marker.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->block[0] = 0xFF;
        src->block[1] = JPEG_EOI;
        n = 2;
    } else if (!src->in->read(src->next, src->block, n)) {
        ERREXIT(cinfo, JERR_FILE_READ);
    } else {
        src->next += n;
    }
    src->pub.next_input_byte = src->block;
    src->pub.bytes_in_buffer = n;
    return TRUE;
}

void SkipBytes(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    auto* src = reinterpret_cast<ReaderSource*>(cinfo->src);
    if (size_t(count) <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += count;
        src->pub.bytes_in_buffer -= size_t(count);
        return;
    }
    // The next fill reads from past the skipped bytes.
    src->next += uint64_t(count) - src->pub.bytes_in_buffer;
    src->pub.bytes_in_buffer = 0;
}

// Sets `cinfo` reading from `in`, which must outlive the decompressor's use of it.
void UseReader(j_decompress_ptr cinfo, ByteReader* in) {
    auto* src = static_cast<ReaderSource*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                      JPOOL_PERMANENT, sizeof(ReaderSource)));
    src->block = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kStreamBlock));
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillBlock;
    src->pub.skip_input_data = SkipBytes;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    src->in = in;
    src->next = 0;
    cinfo->src = &src->pub;
}

// What the walk over a file's segments finds before its first scan.
struct JpegHeader {
    bool frameFound = false;
    uint8_t frameMarker = 0;
    uint32_t width = 0, height = 0;  // as stored
    std::vector<uint8_t> frame;      // the first frame header's bytes after its length
    int orientation = 1;             // from the first APP1 segment that holds EXIF
    uint64_t scanAt = 0;             // where the first scan's marker lies
};

// libjpeg steps over stray bytes before a marker; a file with more of them than this where a
// marker must be is taken for damaged, whatever follows.
constexpr uint64_t kMostStrayBytes = 64 * 1024;

bool IsFrameMarker(int m) {
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Walks the segments from the start of the file to its first scan, reading only each marker and
// length and stepping over the rest, except for the frame header and the first EXIF segment,
// which are read (a segment is at most 64 KB). InvalidParameter for a file that is no JPEG as
// libjpeg reads one: no frame before the first scan, an end before it, or no marker where one
// must be.
GpStatus WalkHeader(ByteReader& in, JpegHeader& h) {
    ByteStream s(in);
    uint8_t start[2];
    if (!s.ReadExactly(start, 2) || start[0] != 0xFF || start[1] != 0xD8)
        return s.Failed() ? GpStatus::Win32Error : GpStatus::InvalidParameter;
    bool exifSeen = false;
    std::vector<uint8_t> segment;
    for (;;) {
        // The next marker, found as libjpeg finds it: stray bytes and fill bytes stepped over.
        uint64_t stray = 0;
        int c = s.Byte();
        for (;;) {
            while (c != 0xFF) {
                if (c < 0 || ++stray > kMostStrayBytes)
                    return s.Failed() ? GpStatus::Win32Error : GpStatus::InvalidParameter;
                c = s.Byte();
            }
            do {
                c = s.Byte();
            } while (c == 0xFF);
            if (c < 0) return s.Failed() ? GpStatus::Win32Error : GpStatus::InvalidParameter;
            if (c != 0) break;
            stray += 2;
            c = s.Byte();
        }
        const int marker = c;
        if (marker == 0xD8 || marker == 0xD9) return GpStatus::InvalidParameter;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;  // no length
        if (marker == 0xDA) {
            h.scanAt = s.Position() - 2;
            return h.frameFound ? GpStatus::Ok : GpStatus::InvalidParameter;
        }
        uint8_t length[2];
        if (!s.ReadExactly(length, 2)) return s.Failed() ? GpStatus::Win32Error : GpStatus::InvalidParameter;
        const size_t bytes = Be16(length);
        if (bytes < 2) return GpStatus::InvalidParameter;
        const bool frame = IsFrameMarker(marker) && !h.frameFound;
        const bool exif = marker == 0xE1 && !exifSeen;
        if (!frame && !exif) {
            s.Skip(bytes - 2);
            continue;
        }
        segment.resize(bytes - 2);
        if (!s.ReadExactly(segment.data(), segment.size()))
            return s.Failed() ? GpStatus::Win32Error : GpStatus::InvalidParameter;
        if (frame) {
            if (segment.size() < 6) return GpStatus::InvalidParameter;
            h.frameFound = true;
            h.frameMarker = uint8_t(marker);
            h.height = Be16(segment.data() + 1);
            h.width = Be16(segment.data() + 3);
            h.frame = segment;
        } else if (segment.size() >= 6 && std::memcmp(segment.data(), "Exif\0\0", 6) == 0) {
            exifSeen = true;
            h.orientation = ParseExifOrientation(segment.data(), segment.size());
        }
    }
}

// Decompressor whose library state is released however the decode ends.
struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    bool created = false;
    int orientation = 1;
    bool cmyk = false;
    bool multiScan = false;  // coefficients held until the last scan (progressive, or one scan a component)
    Decoder() { std::memset(&cinfo, 0, sizeof cinfo); }
    ~Decoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

// Reads the header from `in` (the frame and the tables; the segments libjpeg does not use are
// stepped over unread).
bool ReadHeader(Decoder& d, ByteReader& in) {
    InitErrors(d.err);
    d.cinfo.err = &d.err.pub;
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    // A progressive picture's coefficients are all held while its scans arrive, and a scan of a
    // few bytes can stand for all of them: the library may take 64 MB and 64 bytes for each
    // byte of the file (a photo needs a tenth of that), and refuses a file that would need more.
    d.cinfo.mem->max_memory_to_use = long(LibraryMemory(in.size()));
    UseReader(&d.cinfo, &in);
    if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) return false;
    d.cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    d.multiScan = jpeg_has_multiple_scans(&d.cinfo);
    return true;
}

bool SetScale(Decoder& d, unsigned scaleNum) {
    if (setjmp(d.err.jump)) return false;
    d.cinfo.out_color_space = d.cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    d.cinfo.scale_num = scaleNum;
    d.cinfo.scale_denom = 8;
    jpeg_calc_output_dimensions(&d.cinfo);
    return d.cinfo.output_components == 4;
}

// Adobe's CMYK files store the inks inverted; others store them as they are.
void CmykToBgrx(uint8_t* row, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, row += 4) {
        unsigned c = row[0], m = row[1], y = row[2], k = row[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        row[0] = uint8_t((y * k + 127) / 255);
        row[1] = uint8_t((m * k + 127) / 255);
        row[2] = uint8_t((c * k + 127) / 255);
        row[3] = 0;
    }
}

void ClearFourthBytes(uint8_t* row, JDIMENSION width) {
    auto* px = reinterpret_cast<uint32_t*>(row);
    for (JDIMENSION x = 0; x < width; ++x) px[x] &= 0x00FFFFFFu;
}

constexpr int kBand = 16;

// Decodes every scanline, top row first, each row taking its memory as it arrives.
bool DecodeRows(Decoder& d, TopDownRows& rows) {
    if (setjmp(d.err.jump)) return false;
    jpeg_decompress_struct& c = d.cinfo;
    jpeg_start_decompress(&c);
    const JDIMENSION w = c.output_width, h = c.output_height;
    const bool inverted = c.saw_Adobe_marker;
    JSAMPROW band[kBand];
    while (c.output_scanline < h) {
        const JDIMENSION count = std::min<JDIMENSION>(h - c.output_scanline, kBand);
        // libjpeg writes every byte of the rows it gives.
        for (JDIMENSION i = 0; i < count; ++i) band[i] = rows.AddForOverwrite();
        JDIMENSION done = 0;
        while (done < count) {
            JDIMENSION got = jpeg_read_scanlines(&c, band + done, count - done);
            if (got == 0) return false;
            done += got;
        }
        for (JDIMENSION i = 0; i < count; ++i) {
            if (d.cmyk) {
                CmykToBgrx(band[i], w, inverted);
            } else {
                ClearFourthBytes(band[i], w);
            }
        }
    }
    // The remaining markers after the last scan carry nothing we show: the file is read no
    // further.
    jpeg_abort_decompress(&c);
    return true;
}

// Skips every row but the last, then decodes that one into `row` (room for one output row).
bool SkipToEnd(Decoder& d, JSAMPROW row) {
    if (setjmp(d.err.jump)) return false;
    jpeg_decompress_struct& c = d.cinfo;
    jpeg_start_decompress(&c);
    if (c.output_height > 1) jpeg_skip_scanlines(&c, c.output_height - 1);
    while (c.output_scanline < c.output_height) {
        if (jpeg_read_scanlines(&c, &row, 1) == 0) return false;
    }
    jpeg_abort_decompress(&c);
    return true;
}

// Runs the entropy decoder over the whole scan without making pixels: false when the data
// ends before the picture does. libjpeg-turbo skips rows by decoding their coefficients only.
bool ScanIsWhole(ByteReader& in) {
    Decoder d;
    if (!ReadHeader(d, in) || !SetScale(d, 1)) return false;
    std::vector<JSAMPLE> row;
    try {
        row.resize(size_t(d.cinfo.output_width) * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return SkipToEnd(d, row.data());
}

// Whether a decode at scaleNum/8 goes to DecodeProgressiveReduced first: a reduced
// progressive, Huffman-coded 8-bit picture in grey, YCbCr or RGB.
bool TakesReducedProgressive(const Decoder& d, unsigned scaleNum) {
    const J_COLOR_SPACE space = d.cinfo.jpeg_color_space;
    return scaleNum <= 4 && d.cinfo.progressive_mode && !d.cinfo.arith_code && d.cinfo.data_precision == 8 &&
           (space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB);
}

// Pixel memory a decode may take before the file has shown it can fill it.
constexpr uint64_t kUncheckedDecode = uint64_t(64) << 20;

// The limits, and the lower bound of Huffman-coded data: every 8 x 8 block of the first
// component takes at least one bit. Arithmetic coding has no such bound.
GpStatus CheckHeader(const Decoder& d, uint64_t available) {
    GpStatus st = CheckSize(d.cinfo.image_width, d.cinfo.image_height);
    if (st != GpStatus::Ok || d.cinfo.arith_code || d.cinfo.num_components < 1) return st;
    const jpeg_component_info& first = d.cinfo.comp_info[0];
    const uint64_t blocks = uint64_t(first.width_in_blocks) * first.height_in_blocks;
    return CheckDataBound(available, (blocks + 7) / 8, 1);
}

// Reads a JPEG's header: its segments walked up to the first scan, then libjpeg's reading of
// them. width/height receive the shown size once the header read, or once its frame is found
// past the limits (libjpeg itself refuses a side past 65,500 before it gives one), so that such
// a picture is told from a file whose header does not read.
GpStatus OpenJpeg(ByteReader& in, JpegHeader& h, Decoder& d, int& width, int& height) {
    const GpStatus walked = WalkHeader(in, h);
    if (h.frameFound) {
        int w, hh;
        ShownSize(h.orientation, int(h.width), int(h.height), w, hh);
        if (CheckSize(w, hh) == GpStatus::OutOfMemory) {
            width = w;
            height = hh;
            return GpStatus::OutOfMemory;
        }
    }
    if (walked != GpStatus::Ok) return walked;
    if (!ReadHeader(d, in)) return GpStatus::InvalidParameter;
    d.orientation = h.orientation;
    ShownSize(d.orientation, int(d.cinfo.image_width), int(d.cinfo.image_height), width, height);
    return CheckHeader(d, in.size());
}

// Where the picture ends: the offset just past its end marker, found by walking its segments and
// scanning its scans' data for the markers that end them. 0 when the file does not hold a whole
// picture the reduced progressive decoder would read (an unexpected byte where a marker must be,
// or no end).
uint64_t PictureEnd(ByteReader& in) {
    ByteStream s(in);
    uint8_t start[2];
    if (!s.ReadExactly(start, 2) || start[0] != 0xFF || start[1] != 0xD8) return 0;
    int c = s.Byte();
    for (;;) {
        if (c != 0xFF) return 0;
        do {
            c = s.Byte();
        } while (c == 0xFF);
        if (c < 0) return 0;
        if (c == 0xD9) return s.Position();
        uint8_t length[2];
        if (!s.ReadExactly(length, 2) || Be16(length) < 2) return 0;
        s.Skip(Be16(length) - 2u);
        if (c != 0xDA) {
            c = s.Byte();
            continue;
        }
        // The scan's data runs to the first 0xFF that is neither a stuffed zero nor a restart.
        for (;;) {
            size_t avail = 0;
            const uint8_t* p = s.Peek(2, avail);
            if (avail < 2) return 0;
            const void* found = std::memchr(p, 0xFF, avail - 1);
            if (!found) {
                s.Consume(avail - 1);
                continue;
            }
            const size_t at = size_t(static_cast<const uint8_t*>(found) - p);
            const uint8_t next = p[at + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                s.Consume(at + 2);
                continue;
            }
            s.Consume(at);
            c = s.Byte();
            break;
        }
    }
}

// What the reduced progressive decoder is counted for before its picture's end is known: the
// picture's bytes up to one byte a sample after its first scan (photos take a tenth of that, and
// a decode that finds more tops up), never more than the file, held twice.
uint64_t ReducedHeldGuess(const JpegHeader& h, const Decoder& d, uint64_t fileSize) {
    const uint64_t samples =
        uint64_t(d.cinfo.image_width) * d.cinfo.image_height * uint64_t(d.cinfo.num_components);
    return 2 * std::min(fileSize, h.scanAt + samples);
}

// The coefficients libjpeg holds for a multi-scan picture: each component's blocks, its rows and
// columns rounded up to whole sampling units, whatever the scale of the output.
uint64_t LibraryCoefficientBytes(const Decoder& d) {
    const auto roundUp = [](uint64_t n, int unit) {
        return (n + uint64_t(unit) - 1) / uint64_t(unit) * uint64_t(unit);
    };
    uint64_t blocks = 0;
    for (int i = 0; i < d.cinfo.num_components; ++i) {
        const jpeg_component_info& c = d.cinfo.comp_info[i];
        blocks += roundUp(c.width_in_blocks, c.h_samp_factor) * roundUp(c.height_in_blocks, c.v_samp_factor);
    }
    return blocks * sizeof(JBLOCK);
}

// What a decode at scaleNum/8 holds besides its pixels, as JpegDecodeBytes counts it.
uint64_t DecodeBytes(const JpegHeader& h, const Decoder& d, unsigned scaleNum, uint64_t fileSize) {
    if (!d.multiScan) return 0;
    if (TakesReducedProgressive(d, scaleNum)) {
        if (const uint64_t kept = ProgressiveReducedBytes(h.frame.data(), h.frame.size(), scaleNum))
            return kept + ReducedHeldGuess(h, d, fileSize);
    }
    return LibraryCoefficientBytes(d);
}

// The bytes of a progressive picture held for the reduced decoder. Each thread keeps its block
// for its next picture, so a run of photos fills memory already in use, not fresh pages the
// system must clear first, and the bytes are never cleared before they are read over; a block
// past kKept goes back.
class HeldPicture {
public:
    const uint8_t* data() const { return bytes_.get(); }
    // Reads the first `size` bytes of `in`.
    bool Read(ByteReader& in, uint64_t size) {
        if (size > SIZE_MAX / 2) return false;
        if (size > capacity_) {
            bytes_.reset(new (std::nothrow) uint8_t[size_t(size)]);
            capacity_ = bytes_ ? size_t(size) : 0;
            if (!bytes_) return false;
        }
        return in.read(0, bytes_.get(), size_t(size));
    }
    void Release() {
        if (capacity_ > kKept) {
            bytes_.reset();
            capacity_ = 0;
        }
    }

private:
    static constexpr size_t kKept = size_t(8) << 20;
    std::unique_ptr<uint8_t[]> bytes_;
    size_t capacity_ = 0;
};

HeldPicture& ThreadHeldPicture() {
    thread_local HeldPicture held;
    return held;
}

// Decodes a reduced progressive picture from its bytes up to its end, held for the decoder and
// counted on the picture budget: what the load's claim did not count is topped up first (and
// `toppedUp` says how much). False when the decoder leaves the file to libjpeg, or the bytes
// cannot be had.
bool DecodeHeldProgressive(ByteReader& in, const JpegHeader& h, const Decoder& d, unsigned scale, uint32_t w,
                           uint32_t hgt, TopDownRows& rows, uint64_t& toppedUp, bool& stopped) {
    const uint64_t end = PictureEnd(in);
    if (end == 0) return false;
    const uint64_t counted = ReducedHeldGuess(h, d, in.size());
    if (2 * end > counted) {
        if (!platform::TopUpScope::TopUp(2 * end - counted)) {
            stopped = true;
            return false;
        }
        toppedUp += 2 * end - counted;
    }
    HeldPicture& held = ThreadHeldPicture();
    const bool decoded = held.Read(in, end) && DecodeProgressiveReduced(held.data(), size_t(end), scale,
                                                                        d.cinfo.jpeg_color_space == JCS_YCbCr,
                                                                        w, hgt, LibraryMemory(end), rows);
    held.Release();
    return decoded;
}

}  // namespace

GpStatus JpegSize(ByteReader& in, int& width, int& height) {
    JpegHeader h;
    Decoder d;
    return OpenJpeg(in, h, d, width, height);
}

uint64_t JpegDecodeBytes(ByteReader& in, unsigned scaleNum) {
    JpegHeader h;
    Decoder d;
    int width = 0, height = 0;
    if (OpenJpeg(in, h, d, width, height) != GpStatus::Ok) return 0;
    return DecodeBytes(h, d, scaleNum, in.size());
}

GpStatus LoadJpeg(ByteReader& in, int minWidth, int minHeight, Picture& out, int* fullWidth,
                  int* fullHeight) {
    JpegHeader header;
    Decoder d;
    int fullW = 0, fullH = 0;
    GpStatus st = OpenJpeg(in, header, d, fullW, fullH);
    if (st != GpStatus::Ok) return st;

    unsigned scale = 8;
    if (minWidth > 0 && minHeight > 0) {
        for (unsigned n = 1; n <= 8; ++n) {
            if (!SetScale(d, n)) return GpStatus::InvalidParameter;
            int w, h;
            ShownSize(d.orientation, int(d.cinfo.output_width), int(d.cinfo.output_height), w, h);
            if (w >= minWidth && h >= minHeight) {
                scale = n;
                break;
            }
        }
    }
    if (!SetScale(d, scale)) return GpStatus::InvalidParameter;
    const JDIMENSION w = d.cinfo.output_width, h = d.cinfo.output_height;
    st = CheckSize(w, h);
    if (st != GpStatus::Ok) return st;

    // Rows take their memory as they are decoded, so a file that ends early costs only the rows
    // it held. A large picture whose file is too small to hold one bit a pixel (a flat picture,
    // or one cut short), and any large arithmetic-coded one, has its scan checked whole first:
    // such a file can claim many rows for very few bytes.
    const uint64_t size = in.size();
    const uint64_t bytes = uint64_t(w) * h * 4;
    const uint64_t pixels = uint64_t(d.cinfo.image_width) * d.cinfo.image_height;
    if (bytes > kUncheckedDecode + size && (d.cinfo.arith_code || size * 8 < pixels) && !ScanIsWhole(in))
        return GpStatus::InvalidParameter;

    // The rows go into the block `out` brings, when it brings one large enough.
    Picture pic;
    pic.bits.swap(out.bits);
    TopDownRows rows;
    st = rows.Reserve(pic.bits, size_t(w) * 4, h);
    if (st != GpStatus::Ok) return st;
    // A reduced progressive picture is decoded keeping only the coefficients it needs.
    uint64_t toppedUp = 0;
    bool stopped = false;
    const bool reduced = TakesReducedProgressive(d, scale);
    if (!(reduced && DecodeHeldProgressive(in, header, d, scale, w, h, rows, toppedUp, stopped))) {
        if (stopped) return GpStatus::Aborted;
        // libjpeg holds every coefficient of a multi-scan picture. The load's claim on the
        // picture budget counted only the reduced decoder's share when that decoder was to take
        // the file: a file it leaves to libjpeg, a later scan cut short or damaged, takes the
        // rest before libjpeg takes the memory.
        if (d.multiScan) {
            const uint64_t claimed = DecodeBytes(header, d, scale, size) + toppedUp;
            const uint64_t needed = LibraryCoefficientBytes(d);
            if (needed > claimed && !platform::TopUpScope::TopUp(needed - claimed)) return GpStatus::Aborted;
        }
        if (!DecodeRows(d, rows)) return GpStatus::InvalidParameter;
    }
    // Every row was given, each written whole (a block brought in must show nothing it held):
    // the block is cut to them.
    if (rows.Count() != h) return GpStatus::InvalidParameter;
    rows.Trim();
    st = Orient(pic.bits, d.orientation, int(w), int(h));
    if (st != GpStatus::Ok) return st;
    ShownSize(d.orientation, int(w), int(h), pic.width, pic.height);
    pic.bitsPerPixel = 24;
    out = std::move(pic);
    if (fullWidth) *fullWidth = fullW;
    if (fullHeight) *fullHeight = fullH;
    return GpStatus::Ok;
}

bool SniffJpeg(const uint8_t* head, size_t size) {
    return size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

GpStatus MeasureJpeg(SourceFile& file, int& width, int& height) {
    return JpegSize(file.reader(), width, height);
}

GpStatus ReadJpeg(SourceFile& file, const LoadRequest& request, Picture& out, int& width, int& height) {
    return LoadJpeg(file.reader(), request.minWidth, request.minHeight, out, &width, &height);
}

GpStatus WriteJpegPixels(const std::string& path, const PixelView& pixels, int quality, std::string* error) {
    return SaveJpeg(path, pixels, quality, error);
}

}  // namespace detail

namespace {

// The reader of a file the decompressor reads, kept in the decompressor's memory.
struct FileSource {
    detail::FileReader file;
};

}  // namespace

void UseJpegFileSource(jpeg_decompress_struct* cinfo, int fd, uint64_t size) {
    void* room = (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT,
                                            sizeof(FileSource));
    // The reader holds nothing to let go of, so the pool's memory goes without its destructor.
    auto* source = new (room) FileSource{detail::FileReader(fd, size)};
    detail::UseReader(cinfo, &source->file);
}

namespace {

using namespace detail;

// Destination that appends the compressed bytes to a vector.
struct VectorDestination {
    jpeg_destination_mgr pub;
    std::vector<uint8_t>* out;
    bool failed;
};

constexpr size_t kChunk = 64 * 1024;

void VectorInit(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    try {
        dest->out->resize(kChunk);
    } catch (const std::bad_alloc&) {
        dest->failed = true;
    }
    // The jump out of the library must not leave from inside a handler.
    if (dest->failed) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    dest->pub.next_output_byte = dest->out->data();
    dest->pub.free_in_buffer = dest->out->size();
}

boolean VectorEmpty(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    size_t used = dest->out->size();
    try {
        dest->out->resize(used + used / 2 + kChunk);
    } catch (const std::bad_alloc&) {
        dest->failed = true;
    }
    if (dest->failed) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    dest->pub.next_output_byte = dest->out->data() + used;
    dest->pub.free_in_buffer = dest->out->size() - used;
    return TRUE;
}

void VectorTerm(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    dest->out->resize(dest->out->size() - dest->pub.free_in_buffer);
}

struct Encoder {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    bool created = false;
    Encoder() { std::memset(&cinfo, 0, sizeof cinfo); }
    ~Encoder() {
        if (created) jpeg_destroy_compress(&cinfo);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
};

int ClampQuality(int quality) {
    return quality < 1 ? 1 : (quality > 100 ? 100 : quality);
}

// Compresses the picture with the shared settings: baseline, 4:2:0, the standard tables at
// `quality`, accurate integer DCT. `file` or `memory` is the destination.
bool Compress(Encoder& e, const PixelView& px, int quality, std::FILE* file, VectorDestination* memory) {
    InitErrors(e.err);
    e.cinfo.err = &e.err.pub;
    if (setjmp(e.err.jump)) return false;
    jpeg_create_compress(&e.cinfo);
    e.created = true;
    if (file) {
        jpeg_stdio_dest(&e.cinfo, file);
    } else {
        e.cinfo.dest = &memory->pub;
    }
    e.cinfo.image_width = JDIMENSION(px.width);
    e.cinfo.image_height = JDIMENSION(px.height);
    // The working image's own layout; libjpeg-turbo reads it without a conversion copy and
    // ignores the fourth byte.
    e.cinfo.input_components = 4;
    e.cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&e.cinfo);
    jpeg_set_quality(&e.cinfo, ClampQuality(quality), TRUE);
    jpeg_start_compress(&e.cinfo, TRUE);
    const size_t stride = size_t(px.width) * 4;
    JSAMPROW rows[16];
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        JDIMENSION first = e.cinfo.next_scanline;
        JDIMENSION count = e.cinfo.image_height - first;
        if (count > 16) count = 16;
        for (JDIMENSION i = 0; i < count; ++i) {
            rows[i] = const_cast<JSAMPROW>(px.bits + size_t(px.height - 1 - int(first + i)) * stride);
        }
        jpeg_write_scanlines(&e.cinfo, rows, count);
    }
    jpeg_finish_compress(&e.cinfo);
    return true;
}

}  // namespace

GpStatus SaveJpeg(const std::string& path, const PixelView& pixels, int quality, std::string* error) {
    return WriteEncodedView(path, pixels, "JPEG", error, [&](std::FILE* f) {
        Encoder e;
        return Compress(e, pixels, quality, f, nullptr);
    });
}

GpStatus EncodeJpeg(const PixelView& pixels, int quality, std::vector<uint8_t>& out) {
    out.clear();
    if (!ValidView(pixels)) return GpStatus::InvalidParameter;
    VectorDestination dest{};
    dest.pub.init_destination = VectorInit;
    dest.pub.empty_output_buffer = VectorEmpty;
    dest.pub.term_destination = VectorTerm;
    dest.out = &out;
    dest.failed = false;
    Encoder e;
    if (!Compress(e, pixels, quality, nullptr, &dest)) {
        out.clear();
        return dest.failed ? GpStatus::OutOfMemory : GpStatus::GenericError;
    }
    return GpStatus::Ok;
}

}  // namespace codec
