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
#include <new>

// libjpeg's headers need size_t and FILE declared before them.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/CodecInternal.h"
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
uint64_t LibraryMemory(size_t size) {
    return std::min<uint64_t>(kLibraryMemory + uint64_t(size) * 64, LONG_MAX);
}

void InitErrors(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
    err.pub.output_message = OutputMessage;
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

// Reads the header, the EXIF orientation and sets the output at scaleNum/8.
bool ReadHeader(Decoder& d, const uint8_t* data, size_t size) {
    InitErrors(d.err);
    d.cinfo.err = &d.err.pub;
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    // A progressive picture's coefficients are all held while its scans arrive, and a scan of a
    // few bytes can stand for all of them: the library may take 64 MB and 64 bytes for each
    // byte of the file (a photo needs a tenth of that), and refuses a file that would need more.
    d.cinfo.mem->max_memory_to_use = long(LibraryMemory(size));
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&d.cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) return false;
    for (jpeg_saved_marker_ptr m = d.cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) {
            d.orientation = ParseExifOrientation(m->data, m->data_length);
            break;
        }
    }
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
    // The remaining markers after the last scan carry nothing we show.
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
bool ScanIsWhole(const uint8_t* data, size_t size) {
    Decoder d;
    if (!ReadHeader(d, data, size) || !SetScale(d, 1)) return false;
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

}  // namespace

GpStatus JpegSize(const uint8_t* data, size_t size, uint64_t fileSize, int& width, int& height) {
    Decoder d;
    if (!ReadHeader(d, data, size)) return GpStatus::InvalidParameter;
    ShownSize(d.orientation, int(d.cinfo.image_width), int(d.cinfo.image_height), width, height);
    return CheckHeader(d, fileSize);
}

namespace {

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

}  // namespace

uint64_t JpegCoefficientBytes(const uint8_t* data, size_t size, unsigned scaleNum, uint64_t fileSize) {
    Decoder d;
    if (!ReadHeader(d, data, size) || !d.multiScan) return 0;
    if (TakesReducedProgressive(d, scaleNum)) {
        if (const uint64_t kept = ProgressiveReducedBytes(data, size, scaleNum)) return kept + fileSize;
    }
    return LibraryCoefficientBytes(d);
}

GpStatus LoadJpeg(const uint8_t* data, size_t size, int minWidth, int minHeight, Picture& out, int* fullWidth,
                  int* fullHeight) {
    Decoder d;
    if (!ReadHeader(d, data, size)) return GpStatus::InvalidParameter;
    GpStatus st = CheckHeader(d, size);
    if (st != GpStatus::Ok) return st;
    int fullW, fullH;
    ShownSize(d.orientation, int(d.cinfo.image_width), int(d.cinfo.image_height), fullW, fullH);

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
    const uint64_t bytes = uint64_t(w) * h * 4;
    const uint64_t pixels = uint64_t(d.cinfo.image_width) * d.cinfo.image_height;
    if (bytes > kUncheckedDecode + size && (d.cinfo.arith_code || uint64_t(size) * 8 < pixels) &&
        !ScanIsWhole(data, size))
        return GpStatus::InvalidParameter;

    // The rows go into the block `out` brings, when it brings one large enough.
    Picture pic;
    pic.bits.swap(out.bits);
    TopDownRows rows;
    st = rows.Reserve(pic.bits, size_t(w) * 4, h);
    if (st != GpStatus::Ok) return st;
    // A reduced progressive picture is decoded keeping only the coefficients it needs.
    if (!(TakesReducedProgressive(d, scale) &&
          DecodeProgressiveReduced(data, size, scale, d.cinfo.jpeg_color_space == JCS_YCbCr, w, h,
                                   LibraryMemory(size), rows))) {
        // libjpeg holds every coefficient of a multi-scan picture. The load's claim on the
        // picture budget counted only the reduced decoder's share when that decoder was to take
        // the file (and none when the header lay past the first bytes the claim read): a file it
        // leaves to libjpeg, a later scan cut short or damaged, takes the rest before libjpeg
        // takes the memory.
        if (d.multiScan) {
            const uint64_t claimed =
                JpegCoefficientBytes(data, size_t(std::min<uint64_t>(size, kHeaderPrefix)), scale, size);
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
    return MeasureHeader(file, JpegSize, width, height);
}

GpStatus ReadJpeg(SourceFile& file, const LoadRequest& request, Picture& out, int& width, int& height) {
    GpStatus st = HoldMeasured(file, JpegSize, width, height);
    if (st != GpStatus::Ok) return st;
    return LoadJpeg(file.data(), file.held(), request.minWidth, request.minHeight, out, &width, &height);
}

GpStatus WriteJpegPixels(const std::string& path, const PixelView& pixels, int quality, std::string* error) {
    return SaveJpeg(path, pixels, quality, error);
}

}  // namespace detail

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
