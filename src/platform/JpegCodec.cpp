// JPEG through libjpeg-turbo: decoding straight into the bottom-up BGRX layout (also at a
// reduced DCT scale), and encoding from it without a conversion copy.
//
// libjpeg reports fatal errors through a longjmp. Every function that calls into the library
// therefore keeps only plain data in its own frame; vectors and pictures belong to the caller,
// and memory is taken between the library calls, never inside a jump region.
#include <algorithm>
#include <array>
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
#include "platform/ReadStop.h"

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

// Ends the decode at a warning that shows the picture is not whole (defined with libjpeg's source).
void EmitMessage(j_common_ptr cinfo, int level);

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

bool IsApplicationOrComment(int m) {
    return (m >= 0xE0 && m <= 0xEF) || m == 0xFE;
}

// How libjpeg's source met the end of a file without an end marker: not yet; where the picture's
// end marker should stand (EndsPicture); or short of that, the picture cut there or refused by a
// bound.
enum class FileEnd : uint8_t { NotMet, AtPictureEnd, Short };

// libjpeg's source: the picture's bytes read a block at a time, from the decompressor's own
// memory, as far as the decode can take them. A skip past the block moves on without reading
// what it passes, and costs the seek (ReadBound::Sought). The bytes libjpeg goes through count on
// a ReadBound, the application segments and comments it skips as unused: the scans' data may
// take what the rows of blocks the decode begins earn in the scans' ledger (ScanLedger), each
// row's once (Credit, as the decode moves on), and whatever else the decode walks through, from
// its start marker to its last scan, draws on the one allowance of loose bytes. Past that, the
// bytes are not read, the reader is marked as refused by the bound, and the file ends there for
// libjpeg, as its own sources end a file: a warning, and an end marker. A scan the ledger refuses
// (past kMostJpegScans, or past what its decodes that send nothing new may take) ends the decode
// before it is decoded, the reader marked the same way. A read gives way to the program's end.
struct ReaderSource {
    jpeg_source_mgr pub;
    ByteReader* in;
    ReadBound* bound;
    ScanLedger* ledger;  // of the scans the decode has begun
    uint64_t next;       // where the bytes after the block's lie
    size_t want;         // what the next fill reads
    int scan;            // the scan under way when the decode was last looked at
    uint64_t rowBytes;   // what a row of blocks of that scan may take
    JDIMENSION rows;     // the rows of blocks of that scan credited
    uint64_t credit;     // the data of every row of blocks begun so far
    uint64_t credited;   // that credit at the last fill
    uint64_t allowed;    // what the last fill left the row then under way
    FileEnd end;         // how the decode met the file's end
    JOCTET* block;
    size_t blockBytes;  // what the last fill put in the block
    // The bytes libjpeg has gone through are looked at once, up to `examined` in the block: fill
    // bytes (a 0xFF after a 0xFF, which libjpeg steps over before a marker wherever it meets them,
    // in a scan's data too) are loose bytes however they are walked, so that no data allowance
    // takes them in.
    const JOCTET* examined;
    bool afterFF;         // the last byte looked at was 0xFF
    uint64_t fillBytes;   // fill bytes looked at and not yet counted on the bound
    int endedScan;        // the last scan whose rows the decode was seen to have finished
    bool onlyFillsSince;  // since its data ended: no marker, no skip, no byte but 0xFF
};

// The frame libjpeg's decompressor read, as the ledger counts its blocks.
JpegFrame FrameOf(j_decompress_ptr cinfo) {
    std::array<int, JpegFrame::kComponents> ids{}, h{}, v{};
    const int count = std::clamp(cinfo->num_components, 0, JpegFrame::kComponents);
    for (int i = 0; i < count; ++i) {
        ids[size_t(i)] = cinfo->comp_info[i].component_id;
        h[size_t(i)] = cinfo->comp_info[i].h_samp_factor;
        v[size_t(i)] = cinfo->comp_info[i].v_samp_factor;
    }
    JpegFrame frame;
    frame.Set(cinfo->image_width, cinfo->image_height, count, ids.data(), h.data(), v.data(),
              cinfo->progressive_mode, cinfo->arith_code);
    return frame;
}

// The scan libjpeg's decompressor has begun, as its header named it.
JpegScanHeader ScanOf(j_decompress_ptr cinfo) {
    JpegScanHeader scan;
    scan.count = std::clamp(cinfo->comps_in_scan, 0, MAX_COMPS_IN_SCAN);
    for (int i = 0; i < scan.count; ++i)
        scan.components[size_t(i)] = cinfo->cur_comp_info[i] ? cinfo->cur_comp_info[i]->component_index : -1;
    scan.ss = cinfo->Ss;
    scan.se = cinfo->Se;
    scan.ah = cinfo->Ah;
    scan.al = cinfo->Al;
    return scan;
}

// Looks at the bytes libjpeg has gone through in the block, up to `to`: counts its fill bytes, and
// notes a byte other than 0xFF after a scan's data.
void Examine(ReaderSource* src, const JOCTET* to) {
    const JOCTET* p = src->examined;
    while (p < to) {
        if (*p != 0xFF) {
            src->afterFF = false;
            src->onlyFillsSince = false;
            const void* ff = std::memchr(p, 0xFF, size_t(to - p));
            p = ff ? static_cast<const JOCTET*>(ff) : to;
            continue;
        }
        const JOCTET* run = p;
        while (p < to && *p == 0xFF) ++p;
        src->fillBytes += uint64_t(p - run) - (src->afterFF ? 0 : 1);
        src->afterFF = true;
    }
    src->examined = std::max(src->examined, to);
}

// Looks at the bytes libjpeg has gone through up to `to` and counts their fill bytes on the bound
// as loose.
void CountFills(ReaderSource* src, const JOCTET* to) {
    Examine(src, to);
    src->bound->Fill(src->fillBytes);
    src->fillBytes = 0;
}

// Where the decode stands: the bytes before it libjpeg has gone through.
uint64_t Position(const ReaderSource& src) {
    return src.next - src.pub.bytes_in_buffer;
}

// Counts on the bound what the decode walked up to where it stands, the fill bytes among it as
// loose and the rest against the data the rows begun since the last mark earned, and moves the
// mark there with nothing allowed after it: set where a scan's data begins and where it ends, so
// that what lies between two scans' data is loose however the file's reads fall.
void MarkHere(ReaderSource* src) {
    CountFills(src, src->pub.next_input_byte);
    src->bound->SetAllowance(src->allowed + (src->credit - src->credited));
    src->credited = src->credit;
    src->bound->Allow(Position(*src), 0);
    src->allowed = 0;
}

// Credits the data of the rows of blocks the decode has begun since it was last looked at: the
// rest of a scan it has left, at that scan's rate, and the rows of the scan under way up to the
// one it decodes. libjpeg takes a scan's rows in order, and between two looks (a fill, or its
// progress between rows and markers, which sees every scan before its first row is decoded, where
// its data begins) may go through many of them. Each scan is taken into the ledger as the decode
// begins it, which gives the rate of its rows; a scan the ledger refuses ends the decode there,
// the file refused by the bound.
void Credit(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<ReaderSource*>(cinfo->src);
    if (cinfo->input_scan_number != src->scan) {
        if (src->scan > 0) src->credit += uint64_t(cinfo->total_iMCU_rows - src->rows) * src->rowBytes;
        MarkHere(src);
        src->scan = cinfo->input_scan_number;
        src->rows = 0;
        src->rowBytes = 0;
        if (src->scan > 0 && cinfo->comp_info) {
            if (!src->ledger->HasFrame()) src->ledger->SetFrame(FrameOf(cinfo));
            const ScanLedger::Terms terms = src->ledger->Take(ScanOf(cinfo), cinfo->restart_interval != 0);
            if (terms.refused) {
                src->in->NoteBoundRefused();
                ERREXIT(cinfo, JERR_BAD_PROGRESSION);
            }
            src->rowBytes = terms.rowBytes;
        }
    }
    if (src->scan == 0) return;
    const JDIMENSION begun = std::min(cinfo->input_iMCU_row + 1, cinfo->total_iMCU_rows);
    if (begun > src->rows) {
        src->credit += uint64_t(begun - src->rows) * src->rowBytes;
        src->rows = begun;
    }
}

// Credits the rows begun, and notes where the decode stands once it has decoded the last row of a
// scan: its data ends there (what follows is loose, MarkHere), and the file holds the picture's
// end from there only where nothing but the end marker follows. libjpeg's Huffman decoder reads
// the bits of the data ahead of its codes, and stops at a marker it meets there, which it then
// reads as the next marker: a marker so met stands after the data. Called between libjpeg's rows
// (its progress, which sees each scan's end before the markers after it are read) and before the
// rest of a one-scan file is read.
void NoteScanEnd(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<ReaderSource*>(cinfo->src);
    Credit(cinfo);
    if (src->scan <= 0 || src->endedScan == src->scan || cinfo->input_iMCU_row < cinfo->total_iMCU_rows)
        return;
    MarkHere(src);
    src->endedScan = src->scan;
    src->onlyFillsSince = cinfo->unread_marker == 0;
}

// Whether the end of the file, met where the decode of `src` asks for more of it, stands where the
// picture's end marker should: every bit of every coefficient of every component has been sent by
// the scans begun, libjpeg has found nothing wrong so far (no warning: no data missing or left
// over in a scan, no restart marker missing, no bytes where a marker should be, nothing in a
// header), the picture is Huffman-coded, and the file ends in its last scan's data or right after
// it, no byte but the end marker's 0xFF (and fill bytes before it) passed over between the two. A
// Huffman-coded scan under way ends there when its last rows need none of the bits past the
// file's end, as the read ahead for the bits of its last codes meets that end; where they do need
// some, libjpeg warns that the data ended early, and the file is refused then (EmitMessage). Bytes
// after the data that the read ahead took in as data cannot be told from the picture's own. The
// arithmetic decoder reads zeros where a scan's data ends, as its encoder leaves out the zero
// bytes that end it, and says nothing of a marker in the data: a file cut in such a scan, or
// followed by bytes that read as a marker, cannot be told from a whole one.
bool EndsPicture(j_decompress_ptr cinfo, const ReaderSource& src) {
    const bool inData = cinfo->input_iMCU_row < cinfo->total_iMCU_rows;
    const bool rightAfter = src.endedScan == src.scan && src.onlyFillsSince;
    return src.scan > 0 && !cinfo->arith_code && cinfo->err->num_warnings == 0 && src.ledger->Complete() &&
           (inData || rightAfter);
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillBlock(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<ReaderSource*>(cinfo->src);
    if (readstop::Stopped()) ERREXIT(cinfo, JERR_FILE_READ);
    // The bytes since the last fill were the data of the row then under way and of the rows of
    // blocks begun since (a block may hold many), but for their fill bytes; the bytes from here
    // that of the row under way, which keeps what the bytes since left of that allowance, no more
    // than a row's: a row's allowance is earned once, however many fills it spans, and what a row
    // did not use is not carried on. Past the rows, only the loose bytes stand.
    CountFills(src, src->block + src->blockBytes);
    Credit(cinfo);
    src->bound->SetAllowance(src->allowed + (src->credit - src->credited));
    src->credited = src->credit;
    const bool rowUnderWay = src->scan > 0 && cinfo->input_iMCU_row < cinfo->total_iMCU_rows;
    src->allowed = rowUnderWay ? std::min(src->rowBytes, src->bound->DataLeft(src->next)) : 0;
    src->bound->Allow(src->next, src->allowed);
    const uint64_t size = src->in->size();
    size_t n = src->next < size ? size_t(std::min<uint64_t>(src->want, size - src->next)) : 0;
    bool refused = false;
    if (n > 0 && !src->bound->Allows(src->next)) n = 0, refused = true;
    if (n == 0) {
        if (src->end == FileEnd::NotMet)
            src->end = !refused && EndsPicture(cinfo, *src) ? FileEnd::AtPictureEnd : FileEnd::Short;
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->block[0] = 0xFF;
        src->block[1] = JPEG_EOI;
        n = 2;
    } else if (!src->in->read(src->next, src->block, n)) {
        ERREXIT(cinfo, JERR_FILE_READ);
    } else {
        src->next += n;
        src->want = std::min(src->want * 2, kStreamBlock);
    }
    src->pub.next_input_byte = src->block;
    src->pub.bytes_in_buffer = n;
    src->blockBytes = n;
    src->examined = src->block;
    return TRUE;
}

// libjpeg warns of data it cannot take and decodes on, and counts its warnings: a picture without
// its end marker is whole when the file ends where that marker should stand, nothing before that
// end having drawn a warning (EndsPicture), and nothing after it draws one (the decode needed no
// bit past it, found no restart marker missing, no bytes where a marker should be). A file that
// ends short of that is a failure, not a picture padded with grey. In a file that does not end so,
// warnings of data damaged inside it leave the decode to libjpeg.
void EmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    ++cinfo->err->num_warnings;
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    const FileEnd end = cinfo->is_decompressor && d->src && d->src->fill_input_buffer == FillBlock
                            ? reinterpret_cast<const ReaderSource*>(d->src)->end
                            : FileEnd::NotMet;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF ? end != FileEnd::AtPictureEnd : end != FileEnd::NotMet)
        ErrorExit(cinfo);
}

void SkipBytes(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    auto* src = reinterpret_cast<ReaderSource*>(cinfo->src);
    // libjpeg skips the rest of the segment whose marker it is reading: of an application segment
    // or a comment, bytes the picture takes nothing from. The bytes skipped are not looked at.
    if (IsApplicationOrComment(cinfo->unread_marker)) src->bound->Unused(uint64_t(count));
    Examine(src, src->pub.next_input_byte);
    src->afterFF = false;
    src->onlyFillsSince = false;
    const size_t inBlock = src->pub.bytes_in_buffer;
    if (size_t(count) <= inBlock) {
        src->pub.next_input_byte += count;
        src->pub.bytes_in_buffer -= size_t(count);
        src->examined = src->pub.next_input_byte;
        return;
    }
    src->examined = src->block + src->blockBytes;
    // The next fill reads from past the skipped bytes, as ByteStream's does after a skip.
    src->next += uint64_t(count) - inBlock;
    src->pub.bytes_in_buffer = 0;
    src->want = ReadAfterSkip(uint64_t(count), src->want);
    src->bound->Sought();
}

// Sets `cinfo` reading from `in`, which must outlive the decompressor's use of it.
void UseReader(j_decompress_ptr cinfo, ByteReader* in) {
    auto* src = static_cast<ReaderSource*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                      JPOOL_PERMANENT, sizeof(ReaderSource)));
    src->block = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kStreamBlock));
    // The bound and the ledger hold nothing to let go of, so the pool's memory goes without
    // their destructors.
    src->bound = new ((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT,
                                                 sizeof(ReadBound))) ReadBound(*in);
    src->ledger = new ((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT,
                                                  sizeof(ScanLedger))) ScanLedger();
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillBlock;
    src->pub.skip_input_data = SkipBytes;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    src->in = in;
    src->next = 0;
    src->want = kStreamBlock;
    src->scan = 0;
    src->rowBytes = 0;
    src->rows = 0;
    src->credit = 0;
    src->credited = 0;
    src->allowed = 0;
    src->end = FileEnd::NotMet;
    src->blockBytes = 0;
    src->examined = src->block;
    src->afterFF = false;
    src->fillBytes = 0;
    src->endedScan = 0;
    src->onlyFillsSince = false;
    cinfo->src = &src->pub;
}

// libjpeg calls this between its rows of blocks and its rows of pixels, and between a scan's rows
// and the markers after them: there a decode gives way to the program's end.
// It also moves on the credit of libjpeg's source (Credit), so that no scan the decode goes
// through between two fills goes uncredited, and marks where each scan's data ends (NoteScanEnd).
void GiveWay(j_common_ptr cinfo) {
    if (readstop::Stopped()) ERREXIT(cinfo, JERR_FILE_READ);
    if (!cinfo->is_decompressor) return;
    const auto d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->src && d->src->fill_input_buffer == FillBlock) NoteScanEnd(d);
}

// The status of a walk whose bytes ran out: a failed read's (the program's end, or the system's
// error), else that of a file that ends before its picture does.
GpStatus StreamEnded(const ByteStream& s, const ByteReader& in) {
    return s.Failed() ? ReadFailure(in) : GpStatus::InvalidParameter;
}

// The status of a decode libjpeg gave up: Aborted once the program's end was asked for, a failed
// read's status, else that of a damaged file.
GpStatus DecodeFailure(const ByteReader& in) {
    return readstop::Stopped() ? GpStatus::Aborted : ReadFailure(in);
}

// What the walk over a file's segments finds before its first scan.
struct JpegHeader {
    bool frameFound = false;
    uint8_t frameMarker = 0;
    uint32_t width = 0, height = 0;  // as stored
    std::vector<uint8_t> frame;      // the first frame header's bytes after its length
    int orientation = 1;             // from the first APP1 segment that holds EXIF
    uint64_t scanAt = 0;             // where the first scan's marker lies
    // Of the bytes before the first scan, those the reduced progressive decoder holds: the start
    // marker and every segment but the application segments and comments.
    uint64_t kept = 0;
};

bool IsFrameMarker(int m) {
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Whether the segment of `size` bytes the stream stands at holds EXIF, from its first 6 bytes.
bool HoldsExif(ByteStream& s, size_t size) {
    size_t avail = 0;
    const uint8_t* p = size >= 6 ? s.Peek(6, avail) : nullptr;
    return avail >= 6 && std::memcmp(p, "Exif\0\0", 6) == 0;
}

// Walks the segments from the start of the file to its first scan, reading only each marker and
// length and seeking past the rest, except for the frame header and the first EXIF segment,
// which are read (a segment is at most 64 KB): of an APP1 segment before it only the first 6
// bytes are looked at, so that megabytes of XMP cost a read a segment. Markers are found as
// libjpeg finds them, stray bytes and fill bytes stepped over, and a length of 0 or 1, which
// libjpeg takes as a segment of nothing, is one. The bytes count on a ReadBound, the bodies of
// application segments and comments as unused, each seek past the stream's block as a seek.
// InvalidParameter for a file that is no JPEG as libjpeg reads one: no frame before the first
// scan, an end before it, or more than kLooseBytes counted before it (the reader then marked as
// refused by the bound); a failed read's status when a read fails.
GpStatus WalkHeader(ByteReader& in, JpegHeader& h) {
    ByteStream s(in);
    ReadBound bound(in);
    uint8_t start[2];
    if (!s.ReadExactly(start, 2)) return StreamEnded(s, in);
    if (start[0] != 0xFF || start[1] != 0xD8) return GpStatus::InvalidParameter;
    h.kept = 2;
    const auto tooFar = [&] { return !bound.Allows(s.Position()); };
    bool exifSeen = false;
    std::vector<uint8_t> segment;
    for (;;) {
        int c = s.Byte();
        for (;;) {
            while (c != 0xFF) {
                if (c < 0) return StreamEnded(s, in);
                if (tooFar()) return GpStatus::InvalidParameter;
                c = s.Byte();
            }
            do {
                if (tooFar()) return GpStatus::InvalidParameter;
                c = s.Byte();
            } while (c == 0xFF);
            if (c < 0) return StreamEnded(s, in);
            if (c != 0) break;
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
        if (!s.ReadExactly(length, 2)) return StreamEnded(s, in);
        const size_t bytes = Be16(length);
        const bool frame = IsFrameMarker(marker) && !h.frameFound;
        const bool unused = IsApplicationOrComment(marker);
        if (!unused) h.kept += 2 + std::max<size_t>(bytes, 2);
        if (bytes < 2) {
            // libjpeg reads on after such a length, but refuses a frame header that short.
            if (frame) return GpStatus::InvalidParameter;
            continue;
        }
        const size_t body = bytes - 2;
        if (unused) bound.Unused(body);
        const bool exif = marker == 0xE1 && !exifSeen && HoldsExif(s, body);
        if (!frame && !exif) {
            if (s.Skip(body)) bound.Sought();
            continue;
        }
        segment.resize(body);
        if (!s.ReadExactly(segment.data(), segment.size())) return StreamEnded(s, in);
        if (frame) {
            if (segment.size() < 6) return GpStatus::InvalidParameter;
            h.frameFound = true;
            h.frameMarker = uint8_t(marker);
            h.height = Be16(segment.data() + 1);
            h.width = Be16(segment.data() + 3);
            h.frame = segment;
        } else {
            exifSeen = true;
            h.orientation = ParseExifOrientation(segment.data(), segment.size());
        }
    }
}

// Decompressor whose library state is released however the decode ends.
struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    bool created = false;
    int orientation = 1;
    bool cmyk = false;
    bool multiScan = false;  // coefficients held until the last scan (progressive, or one scan a component)
    Decoder() {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&progress, 0, sizeof progress);
    }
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
    d.progress.progress_monitor = GiveWay;
    d.cinfo.progress = &d.progress;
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
    // The file is read on to its end marker, as libjpeg's own reading of it goes on (a picture of
    // several scans has been read so far already): what follows the last row's data tells a whole
    // picture from one cut short and followed by bytes its rows took as data, and a file that
    // ends before its end marker is refused unless it ends where that marker should stand
    // (EndsPicture). Nothing after the end marker is read.
    NoteScanEnd(&c);
    jpeg_finish_decompress(&c);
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
    // A read that failed or that the program's end stopped after the frame is the load's failure,
    // as any read's is: the refusal of the frame's size does not hide it.
    if (walked == GpStatus::Win32Error || walked == GpStatus::Aborted) return walked;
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
    if (!ReadHeader(d, in)) return DecodeFailure(in);
    d.orientation = h.orientation;
    ShownSize(d.orientation, int(d.cinfo.image_width), int(d.cinfo.image_height), width, height);
    return CheckHeader(d, in.size());
}

// The pieces of a progressive picture's file the reduced decoder reads, in file order: the start
// marker, the tables, frame, restart interval and scan headers, each scan's data, and the end
// marker. Application segments and comments, and the fill bytes before markers, are left out. A
// file that ends where its end marker should stand has that marker written after its pieces.
struct HeldPieces {
    std::vector<std::pair<uint64_t, uint64_t>> pieces;  // offset and length
    uint64_t bytes = 0;                                 // with the end marker written after them
    bool endWritten = false;
    void Add(uint64_t at, uint64_t n) {
        if (!pieces.empty() && pieces.back().first + pieces.back().second == at) {
            pieces.back().second += n;
        } else {
            pieces.emplace_back(at, n);
        }
        bytes += n;
    }
};

// Walks the picture's segments and scans to its end marker, finding the pieces the reduced
// decoder reads, no more than `most` bytes of them. The bytes count on a ReadBound as in the
// header walk and libjpeg's source: each scan's data (up to the next marker that is not a
// restart marker) no further than the scans' ledger lets it take (ScanLedger, as libjpeg's source
// credits it), with nothing loose, as an encoder writes it; the rest against the one allowance of
// loose bytes, application segments and comments counting as unused and each seek past the
// stream's block as a seek. Each scan is taken into the ledger before its data is walked. Ok with
// `held` empty when the file holds no whole picture the reduced decoder would read (an unexpected
// byte where a marker must be, a marker it does not take, a scan out of the progression's order,
// that codes nothing new or that the ledger refuses, bytes past the bound or past `most`, no
// end): libjpeg decides how to read it, so the bound here refuses nothing and leaves the reader
// unmarked. A file that ends in a scan's data, once every bit of every coefficient has been sent,
// is taken as one whose end marker is missing there (the end marker's 0xFF may stand alone,
// `held.endWritten` says so): the decoder then takes it only where libjpeg would find nothing wrong
// in it, and leaves it to libjpeg where a scan was cut short or holds bytes past its last code.
// Such a file with an APP0 segment after its first scan, where libjpeg reads a JFIF header and may
// warn of its version, is left to libjpeg as well. A failed read's status when a read fails.
GpStatus FindHeldPieces(ByteReader& in, uint64_t most, HeldPieces& held) {
    held = HeldPieces{};
    const auto notWhole = [&] {
        held = HeldPieces{};
        return GpStatus::Ok;
    };
    ByteStream s(in);
    uint8_t start[2];
    if (!s.ReadExactly(start, 2)) return s.Failed() ? ReadFailure(in) : notWhole();
    if (start[0] != 0xFF || start[1] != 0xD8) return notWhole();
    held.Add(0, 2);
    ReadBound bound(in);
    std::vector<uint8_t> segment;
    JpegFrame frame;
    ScanLedger ledger;
    bool app0AfterScan = false;
    bool restarts = false;
    int c = s.Byte();
    for (;;) {
        if (c != 0xFF) return c < 0 && s.Failed() ? ReadFailure(in) : notWhole();
        do {
            if (!bound.Within(s.Position())) return notWhole();
            c = s.Byte();
        } while (c == 0xFF);
        if (c < 0) return s.Failed() ? ReadFailure(in) : notWhole();
        const uint64_t markerAt = s.Position() - 2;
        if (c == 0xD9) {
            held.Add(markerAt, 2);
            return GpStatus::Ok;
        }
        uint8_t length[2];
        if (!s.ReadExactly(length, 2)) return s.Failed() ? ReadFailure(in) : notWhole();
        const size_t bytes = Be16(length);
        if (bytes < 2) return notWhole();
        if (IsApplicationOrComment(c)) {
            app0AfterScan = app0AfterScan || (c == 0xE0 && ledger.Scans() > 0);
            bound.Unused(bytes - 2);
            if (s.Skip(bytes - 2)) bound.Sought();
            c = s.Byte();
            continue;
        }
        if (c != 0xC2 && c != 0xC4 && c != 0xDB && c != 0xDD && c != 0xDA) return notWhole();
        held.Add(markerAt, 2 + bytes);
        if (c == 0xC4 || c == 0xDB) {
            // The tables are read from the file with the other pieces.
            if (s.Skip(bytes - 2)) bound.Sought();
            c = s.Byte();
            continue;
        }
        segment.resize(bytes - 2);
        if (!s.ReadExactly(segment.data(), segment.size())) return s.Failed() ? ReadFailure(in) : notWhole();
        if (c == 0xC2) {
            if (ledger.HasFrame() || !frame.Read(uint8_t(c), segment.data(), segment.size()))
                return notWhole();
            ledger.SetFrame(frame);
            c = s.Byte();
            continue;
        }
        if (c == 0xDD) {
            restarts = segment.size() == 2 && Be16(segment.data()) != 0;
            c = s.Byte();
            continue;
        }
        JpegScanHeader scan;
        if (!ledger.HasFrame() || !scan.Read(frame, segment.data(), segment.size())) return notWhole();
        const ScanLedger::Terms terms = ledger.Take(scan, restarts);
        if (terms.refused || !terms.verdict.inOrder || !terms.verdict.codesNew) return notWhole();
        const uint64_t scanMost = terms.bytes;
        // The scan's data runs to the first 0xFF that is neither a stuffed zero nor a restart.
        const uint64_t dataAt = s.Position();
        bound.AllowData(dataAt, scanMost);
        bool ended = false;
        for (;;) {
            if (!bound.Within(s.Position()) || held.bytes + (s.Position() - dataAt) > most) return notWhole();
            size_t avail = 0;
            const uint8_t* p = s.Peek(2, avail);
            if (avail < 2) {
                if (s.Failed()) return ReadFailure(in);
                if (avail == 1 && p[0] != 0xFF) s.Consume(1);
                ended = true;
                break;
            }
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
            break;
        }
        if (!bound.Within(s.Position())) return notWhole();
        held.Add(dataAt, s.Position() - dataAt);
        if (ended) {
            if (!ledger.Complete() || app0AfterScan) return notWhole();
            held.bytes += 2;
            held.endWritten = true;
        }
        if (held.bytes > most) return notWhole();
        if (ended) return GpStatus::Ok;
        bound.Allow(s.Position(), 0);
        c = s.Byte();
    }
}

// The bytes held after a progressive picture's pieces for the reduced decoder's bit reader, which
// looks at up to 8 bytes past the data it reads.
constexpr uint64_t kHeldTail = 8;

// What the reduced progressive decoder is counted for before its picture's pieces are found:
// the pieces of the header, and its scans at up to one byte a sample (photos take a tenth of
// that, and a decode that finds more tops up), never more than the file holds after its
// header; held once, the scans' data freed of its stuffed bytes where it stands.
uint64_t ReducedHeldGuess(const JpegHeader& h, const Decoder& d, uint64_t fileSize) {
    const uint64_t samples =
        uint64_t(d.cinfo.image_width) * d.cinfo.image_height * uint64_t(d.cinfo.num_components);
    return h.kept + kHeldTail + std::min(fileSize - std::min(fileSize, h.scanAt), samples);
}

uint64_t RoundUp(uint64_t n, int unit) {
    const uint64_t u = uint64_t(std::max(unit, 1));
    return (n + u - 1) / u * u;
}

// The coefficients libjpeg holds for a multi-scan picture: each component's blocks, its rows and
// columns rounded up to whole sampling units, whatever the scale of the output.
uint64_t LibraryCoefficientBytes(const Decoder& d) {
    uint64_t blocks = 0;
    for (int i = 0; i < d.cinfo.num_components; ++i) {
        const jpeg_component_info& c = d.cinfo.comp_info[i];
        blocks += RoundUp(c.width_in_blocks, c.h_samp_factor) * RoundUp(c.height_in_blocks, c.v_samp_factor);
    }
    return blocks * sizeof(JBLOCK);
}

// What else libjpeg takes while it decodes a multi-scan picture at the scale set: each
// component's rows of samples (a row group of M rows of blocks' samples and the context rows
// around it, (M + 2) / M of a group), the upsampler's rows, a pointer to each row of
// coefficient blocks, and its tables. Measured, a 5640 x 3172 photo takes 200 KB of it beside
// 54 MB of coefficients, and a picture 32000 pixels wide 1 MB; counted twice over, with 64 KB of
// tables.
uint64_t LibraryBufferBytes(const Decoder& d) {
    const jpeg_decompress_struct& c = d.cinfo;
    const uint64_t m = uint64_t(std::max(c.min_DCT_scaled_size, 1));
    uint64_t samples = 0, blockRows = 0;
    for (int i = 0; i < c.num_components; ++i) {
        const jpeg_component_info& comp = c.comp_info[i];
        const uint64_t size = uint64_t(std::max(comp.DCT_scaled_size, 1));
        const uint64_t groupRows = (uint64_t(std::max(comp.v_samp_factor, 1)) * size * (m + 2) + m - 1) / m;
        samples += groupRows * RoundUp(comp.width_in_blocks, comp.h_samp_factor) * size;
        samples += uint64_t(std::max(c.max_v_samp_factor, 1)) * RoundUp(c.output_width, c.max_h_samp_factor);
        blockRows += RoundUp(comp.height_in_blocks, comp.v_samp_factor);
    }
    return (uint64_t(64) << 10) + blockRows * sizeof(void*) + 2 * samples;
}

// What libjpeg holds for a multi-scan picture at the scale set.
uint64_t LibraryBytes(const Decoder& d) {
    return LibraryCoefficientBytes(d) + LibraryBufferBytes(d);
}

// What a decode at scaleNum/8 (the scale set) holds besides its pixels, as JpegDecodeBytes
// counts it.
uint64_t DecodeBytes(const JpegHeader& h, const Decoder& d, unsigned scaleNum, uint64_t fileSize) {
    if (!d.multiScan) return 0;
    if (TakesReducedProgressive(d, scaleNum)) {
        if (const uint64_t kept = ProgressiveReducedBytes(h.frame.data(), h.frame.size(), scaleNum))
            return kept + ReducedHeldGuess(h, d, fileSize);
    }
    return LibraryBytes(d);
}

// The bytes of a progressive picture held for the reduced decoder, and the kHeldTail bytes
// after them its bit reader may look at, in a block the thread keeps for its next picture; a
// block whose picture is left to libjpeg, which decodes it next, goes back at once.
class HeldPicture {
public:
    uint8_t* data() const { return block_.data(); }
    // Reads the pieces of `in`, one after the other. OutOfMemory when they cannot be held, a
    // failed read's status when a read fails.
    GpStatus Read(ByteReader& in, const HeldPieces& held) {
        if (held.bytes > SIZE_MAX / 2) return GpStatus::OutOfMemory;
        uint8_t* at = block_.Room(size_t(held.bytes) + kHeldTail);
        if (!at) return GpStatus::OutOfMemory;
        for (const auto& [offset, n] : held.pieces) {
            if (!in.read(offset, at, size_t(n))) return ReadFailure(in);
            at += n;
        }
        if (held.endWritten) {
            *at++ = 0xFF;
            *at++ = 0xD9;
        }
        std::memset(at, 0, kHeldTail);
        return GpStatus::Ok;
    }
    void Release(bool decoded) { block_.Release(!decoded); }

private:
    KeptBlock block_;
};

HeldPicture& ThreadHeldPicture() {
    thread_local HeldPicture held;
    return held;
}

// Decodes a reduced progressive picture from the pieces of it the decoder reads, held and
// counted on the picture budget: what the load's claim did not count is topped up first (and
// `toppedUp` says how much). The decoder holds the pieces once besides its coefficients: a file
// whose pieces and kept coefficients would take more than libjpeg holds for the whole picture's
// coefficients is left to libjpeg before they are held. `decoded` tells
// whether the decoder took the file; when it leaves it to libjpeg, or the pieces cannot be held,
// the status is Ok all the same. A file without its end marker is taken only where libjpeg would
// find nothing wrong in it: libjpeg's reading of its header gave no warning, and each of its
// scans' data ends with its last code. Aborted when the program's end stops the decode or the
// top-up, a failed read's status when a read fails.
GpStatus DecodeHeldProgressive(ByteReader& in, const JpegHeader& h, const Decoder& d, unsigned scale,
                               uint32_t w, uint32_t hgt, TopDownRows& rows, uint64_t& toppedUp,
                               bool& decoded) {
    decoded = false;
    const uint64_t library = LibraryBytes(d);
    const uint64_t coefficients = ProgressiveReducedBytes(h.frame.data(), h.frame.size(), scale);
    if (coefficients + kHeldTail >= library) return GpStatus::Ok;
    HeldPieces pieces;
    GpStatus st = FindHeldPieces(in, library - coefficients - kHeldTail, pieces);
    if (st != GpStatus::Ok || pieces.bytes == 0) return st;
    if (pieces.endWritten && d.cinfo.err->num_warnings != 0) return GpStatus::Ok;
    const uint64_t counted = ReducedHeldGuess(h, d, in.size()), held = pieces.bytes + kHeldTail;
    if (held > counted) {
        if (!platform::TopUpScope::TopUp(held - counted)) return GpStatus::Aborted;
        toppedUp += held - counted;
    }
    HeldPicture& picture = ThreadHeldPicture();
    st = picture.Read(in, pieces);
    if (st == GpStatus::Ok)
        decoded = DecodeProgressiveReduced(picture.data(), size_t(pieces.bytes), scale,
                                           d.cinfo.jpeg_color_space == JCS_YCbCr, w, hgt,
                                           LibraryMemory(pieces.bytes), pieces.endWritten, rows);
    picture.Release(decoded);
    if (!decoded && readstop::Stopped()) return GpStatus::Aborted;
    return st == GpStatus::OutOfMemory ? GpStatus::Ok : st;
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
    if (OpenJpeg(in, h, d, width, height) != GpStatus::Ok || !SetScale(d, scaleNum)) return 0;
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
        return DecodeFailure(in);

    // The rows go into the block `out` brings, when it brings one large enough.
    Picture pic;
    pic.bits.swap(out.bits);
    TopDownRows rows;
    st = rows.Reserve(pic.bits, size_t(w) * 4, h);
    if (st != GpStatus::Ok) return st;
    // A reduced progressive picture is decoded keeping only the coefficients it needs.
    uint64_t toppedUp = 0;
    bool decoded = false;
    if (TakesReducedProgressive(d, scale)) {
        st = DecodeHeldProgressive(in, header, d, scale, w, h, rows, toppedUp, decoded);
        if (st != GpStatus::Ok) return st;
    }
    if (!decoded) {
        // libjpeg holds every coefficient of a multi-scan picture, and its rows of samples. The
        // load's claim on the picture budget counted only the reduced decoder's share when that
        // decoder was to take the file: a file it leaves to libjpeg, a later scan cut short or
        // damaged, takes the rest before libjpeg takes the memory.
        if (d.multiScan) {
            const uint64_t claimed = DecodeBytes(header, d, scale, size) + toppedUp;
            const uint64_t needed = LibraryBytes(d);
            if (needed > claimed && !platform::TopUpScope::TopUp(needed - claimed)) return GpStatus::Aborted;
        }
        if (!DecodeRows(d, rows)) return DecodeFailure(in);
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
