#pragma once
// Pieces shared by the per-format readers and writers of the picture codec layer.
// Not part of the layer's interface: callers use platform/PictureCodec.h.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/JpegLedger.h"
#include "platform/Picture.h"
#include "platform/PictureCodec.h"
#include "platform/ReadStop.h"

namespace codec::detail {

// Random access to the bytes of a picture: a file read piece by piece, or a block in memory.
class ByteReader {
public:
    virtual ~ByteReader() = default;
    virtual uint64_t size() const = 0;
    // Reads exactly n bytes at offset; false when they are not all there.
    virtual bool read(uint64_t offset, void* dst, size_t n) = 0;
    // Why the last read that failed did: 0 when the bytes were not there (a file shorter than its
    // picture), ECANCELED when the program's end stopped it (platform/ReadStop.h), else the
    // system's errno (EIO ...).
    virtual int error() const { return 0; }
    // A read bound (ReadBound) refused the file: it goes on where its picture cannot, and is
    // damaged there. Such a file is reported as a damaged picture, even when the bound refused it
    // before its size was read.
    virtual void NoteBoundRefused() { boundRefused_ = true; }
    virtual bool BoundRefused() const { return boundRefused_; }

private:
    bool boundRefused_ = false;
};

// The status of a load whose read failed, or whose decode stopped short: Aborted once the
// program's end was asked for (a read or a row gave way to it), Win32Error when the last read of
// the file failed for the system, else `shortRead` (a file that ends before its picture does, or
// data that does not decode).
GpStatus ReadFailure(const ByteReader& in, GpStatus shortRead = GpStatus::InvalidParameter);

class MemoryReader final : public ByteReader {
public:
    MemoryReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* dst, size_t n) override;

private:
    const uint8_t* data_;
    size_t size_;
};

// Reads `n` bytes at `offset` into `out`: OutOfMemory when they cannot be held, `shortRead`
// when they are not all there.
GpStatus ReadBytes(ByteReader& in, uint64_t offset, uint64_t n, std::vector<uint8_t>& out,
                   GpStatus shortRead);

// A stretch of another reader, as the reader of its own.
class SliceReader final : public ByteReader {
public:
    SliceReader(ByteReader& in, uint64_t offset, uint64_t size) : in_(in), offset_(offset), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* dst, size_t n) override {
        return offset <= size_ && n <= size_ - offset && in_.read(offset_ + offset, dst, n);
    }
    int error() const override { return in_.error(); }
    void NoteBoundRefused() override { in_.NoteBoundRefused(); }
    bool BoundRefused() const override { return in_.BoundRefused(); }

private:
    ByteReader& in_;
    uint64_t offset_;
    uint64_t size_;
};

// A file's bytes. Every read first looks at the program's end and fails with ECANCELED once it
// has been asked for.
class FileReader final : public ByteReader {
public:
    FileReader(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* dst, size_t n) override;
    int error() const override { return error_; }

private:
    int fd_;
    uint64_t size_;
    int error_ = 0;
};

// The bytes of a picture read in order, as a decoder takes them, through one block of
// kStreamBlock bytes: however long the file, no more of it is held at once. A skip moves on
// without reading what it passes. After a long part passed over (half a block or more) what
// follows is read kSkipRead bytes at first, as often no more than the next part's marker and
// length are needed there, the reads growing back to a whole block as they go on in order; after
// a shorter one the reads go on at the size they had, so that a run of small parts is read a
// block at a time.
inline constexpr size_t kStreamBlock = size_t(kReadBlock);
inline constexpr size_t kSkipRead = 512;
// What a stream that was to read `want` bytes next reads first after it passed over a part of
// `n` bytes beyond its block.
inline size_t ReadAfterSkip(uint64_t n, size_t want) {
    return n >= kStreamBlock / 2 ? kSkipRead : want;
}
class ByteStream {
public:
    explicit ByteStream(ByteReader& in) : in_(in) {}
    // Up to n bytes into `dst`; fewer only at the end of the bytes or on a failed read.
    size_t Read(void* dst, size_t n);
    bool ReadExactly(void* dst, size_t n) { return Read(dst, n) == n; }
    // The next byte, or -1 at the end.
    int Byte() {
        if (pos_ == filled_ && !Fill()) return -1;
        return block_[pos_++];
    }
    // Passes over n bytes; true when they reach past the block, so that what follows costs a
    // read of its own.
    bool Skip(uint64_t n);
    // Where the next byte lies.
    uint64_t Position() const { return next_ - (filled_ - pos_); }
    // The bytes not yet given that the block holds, at least `n` of them when the bytes go on
    // that far (n at most kStreamBlock); `avail` tells how many there are.
    const uint8_t* Peek(size_t n, size_t& avail);
    // Marks `n` bytes that Peek showed as given.
    void Consume(size_t n) { pos_ += n; }
    // A read of the file failed (not merely ended).
    bool Failed() const { return failed_; }

private:
    bool Fill();

    ByteReader& in_;
    std::unique_ptr<uint8_t[]> block_;
    uint64_t next_ = 0;  // where the bytes after the block's lie
    size_t pos_ = 0, filled_ = 0;
    size_t want_ = kStreamBlock;  // what the next fill reads
    bool failed_ = false;
};

// The bytes a read may walk through between the parts of a picture it uses: markers, lengths,
// chunk and block headers, tables, and the stray and fill bytes a decoder steps over. A sound
// file's come to a few kilobytes and no encoder writes megabytes of them; walked through in a few
// milliseconds.
inline constexpr uint64_t kLooseBytes = uint64_t(4) << 20;

// What a seek past a stream's block counts as among the loose bytes. Such a seek, however few
// bytes the part passed over counts, costs a read of the file of its own: from the cache as long
// as reading a kilobyte or two in order takes, from a cold disc far longer. Counted as 1 KiB, it
// lets a walk through the file seek past no more than 4,096 parts, well under a second from a
// cold disc, while the most metadata writers put in a picture fits: 128 MiB of Extended XMP as
// exiftool writes a portrait's depth map takes 2,051 segments, 2,117 with an ICC profile of 64
// segments and EXIF beside it (half the loose bytes). A read in order is paid for by the bytes it
// brings.
inline constexpr uint64_t kSeekBytes = 1024;

// How far a read may walk through a picture's file: the one count of a picture's bytes that
// every reader keeps, so that each draws the same line between bytes the picture does not use
// and bytes that stand where its data should be. One bound serves one walk through the file.
// - Bytes the picture takes nothing from (segments, chunks and extensions it does not use, and
//   the framing of a chunk that holds its data) count against nothing, whether sought past or
//   read: the reader hands them to Unused. A seek past the reader's block costs kSeekBytes all
//   the same: the reader tells it to Sought.
// - Every other byte is counted. Where the picture's own data stands (a scan, image data, a
//   frame's codes, RLE codes), a mark the reader sets as its picture moves on allows what the
//   data can take in its longest legal form. Whatever is walked beyond that, between the
//   picture's parts and among them, draws on kLooseBytes, one allowance for the whole walk
//   however many steps, scans and markers it has; where nothing else may stand among the data
//   (AllowData), nothing.
// Positions are offsets of the reader's bytes. Past the allowances the file is refused as
// damaged (Allows marks its reader, ByteReader::NoteBoundRefused), never passed over as a file
// whose header does not read.
class ReadBound {
public:
    explicit ReadBound(ByteReader& in) : in_(in) {}
    // `n` bytes the picture takes nothing from, read or sought past.
    void Unused(uint64_t n) { unused_ += n; }
    // A seek past the reader's block: what follows costs a read of its own.
    void Sought() { sought_ += kSeekBytes; }
    // From `position` on, the picture's data may take `data` bytes, and what is left of the loose
    // bytes stands besides. The counted bytes walked since the last mark beyond what that mark
    // allowed were loose bytes.
    void Allow(uint64_t position, uint64_t data) {
        Mark(position, data);
        loose_ = true;
    }
    // From `position` on, the picture's data alone, `data` bytes of it: no loose bytes stand
    // among it.
    void AllowData(uint64_t position, uint64_t data) {
        Mark(position, data);
        loose_ = false;
    }
    // `n` of the bytes walked since the last mark were fill bytes, loose wherever they stand:
    // counted so at once, and taken from what the data allowance counts.
    void Fill(uint64_t n) {
        unused_ += n;
        spent_ += n;
    }
    // The data allowance from the last mark, changed without moving the mark: a picture's data
    // may take more as its rows are decoded.
    void SetAllowance(uint64_t data) { data_ = data; }
    // What the data allowance from the last mark leaves once the bytes before `position` are
    // walked.
    uint64_t DataLeft(uint64_t position) const {
        const uint64_t counted = Counted(position);
        const uint64_t walked = counted > mark_ ? counted - mark_ : 0;
        return walked < data_ ? data_ - walked : 0;
    }
    // Whether the bytes before `end` lie within the allowances.
    bool Within(uint64_t end) const {
        const uint64_t over = Over(end);
        if (spent_ > kLooseBytes) return false;
        return loose_ ? over <= kLooseBytes - spent_ : over == 0;
    }
    // Within, and when not, the reader marked as refused by a bound.
    bool Allows(uint64_t end) {
        if (Within(end)) return true;
        in_.NoteBoundRefused();
        return false;
    }

private:
    uint64_t Counted(uint64_t position) const {
        const uint64_t charged = position + sought_;
        return charged - std::min(charged, unused_);
    }
    // The counted bytes from the mark to `position` beyond the data allowance.
    uint64_t Over(uint64_t position) const {
        const uint64_t counted = Counted(position);
        const uint64_t walked = counted > mark_ ? counted - mark_ : 0;
        return walked > data_ ? walked - data_ : 0;
    }
    void Mark(uint64_t position, uint64_t data) {
        spent_ += Over(position);
        mark_ = Counted(position);
        data_ = data;
    }

    ByteReader& in_;
    uint64_t unused_ = 0;
    uint64_t sought_ = 0;
    uint64_t mark_ = 0;
    uint64_t data_ = 0;
    uint64_t spent_ = 0;  // loose bytes walked before the mark
    bool loose_ = true;
};

// Ok when a picture of width x height may be loaded; OutOfMemory when it is larger than the
// layer's limits, InvalidParameter when a side is not positive.
GpStatus CheckSize(int64_t width, int64_t height);

// Ok when `available` bytes, each giving at most `maxExpansion` bytes once decompressed, can
// hold the `needed` bytes of pixel data a header claims; InvalidParameter for a file too short
// for its picture, refused before its pixel memory is taken. A format without such a bound
// passes 0 as `maxExpansion`.
GpStatus CheckDataBound(uint64_t available, uint64_t needed, uint64_t maxExpansion);
// Deflate (PNG, TIFF) gives at most 1032 bytes a byte: a 258-byte match in two bits.
inline constexpr uint64_t kMaxDeflateExpansion = 1032;
// LZW (GIF, TIFF) gives at most 4096 bytes a 12-bit code, under 2731 a byte.
inline constexpr uint64_t kMaxLzwExpansion = 2731;

// Sizes the picture's pixels (and, when paletted, its indices). OutOfMemory on failure.
GpStatus AllocatePicture(Picture& pic, int width, int height, bool paletted);

// Pixel memory taken as decoded rows arrive: a fresh block is reserved whole (memory never
// written costs nothing) and grows a row at a time, so a file that fails halfway has cost only
// the rows it gave. A block brought with room and rows in it already (a thread's block kept from
// its last picture) is written over where it reaches, and never cleared first for rows a decoder
// writes whole. Rows are kept in the order they came; Finish turns top-first rows bottom-up.
class TopDownRows {
public:
    // Reserves `height` rows of `rowBytes` bytes in `rows`, keeping what it holds when its block
    // has room for them all.
    GpStatus Reserve(PixelBytes& rows, size_t rowBytes, size_t height);
    // The next row, zeroed; there is always room for the reserved rows.
    uint8_t* Add() {
        uint8_t* row = AddForOverwrite();
        std::memset(row, 0, rowBytes_);
        return row;
    }
    // The next row for a decoder that writes every byte of it: the block grows without being
    // cleared, and a row of a block brought in holds what it held.
    uint8_t* AddForOverwrite() {
        const size_t end = (count_ + 1) * rowBytes_;
        if (rows_->size() < end) rows_->resize(end);
        ++count_;
        return rows_->data() + end - rowBytes_;
    }
    size_t Count() const { return count_; }
    // The block cut to the rows given.
    void Trim() { rows_->resize(count_ * rowBytes_); }
    // Trim, then the rows turned bottom-up.
    void Finish();

private:
    PixelBytes* rows_ = nullptr;
    size_t rowBytes_ = 0;
    size_t count_ = 0;
};

// Where a decoder hands a picture's rows, one at a time in the order the file holds them.
// Whatever the sink keeps is taken when its memory is reserved in Begin, so Row never
// allocates and may be called where the libraries' error jumps can leave.
class RowSink {
public:
    virtual ~RowSink() = default;
    // A width x height picture follows, top row first or (bottomUp) bottom row first. With
    // `palette` (blue, green, red, 0 entries; an index past its end is black) each row is one
    // index byte a pixel, else 4 bytes BGRX with the fourth byte 0. bitsPerPixel is the
    // source's depth. OutOfMemory when the rows cannot be held.
    virtual GpStatus Begin(int width, int height, const std::vector<uint32_t>* palette, int bitsPerPixel,
                           bool bottomUp = false) = 0;
    // Room for the next row; what was written into the room given before is taken now.
    virtual uint8_t* Row() = 0;
    // The next row with every pixel `value` (an index, or a BGRX pixel).
    virtual void FillRow(uint32_t value) = 0;
    // Every row was given: the picture, bottom-up.
    virtual GpStatus End(Picture& out) = 0;
};

// The whole picture. A paletted source keeps its palette and indices when `keepIndices`;
// otherwise its rows become plain pixels as they arrive.
std::unique_ptr<RowSink> WholePicture(bool keepIndices);
// The picture reduced by `factor` in both directions: each pixel the mean of a factor x factor
// block (the last blocks of a row or column may be smaller). Only one source row is held.
std::unique_ptr<RowSink> ReducedPicture(int factor);
// The reduction a reduced load of a width x height picture asks for `minWidth` x `minHeight`:
// the largest whole factor that keeps the result at least twice that size, so the resampler
// that brings it to its final size still has every detail it needs; 1 when there is none.
int ReduceFactor(int width, int height, int minWidth, int minHeight);
// Hands a decoded bottom-up picture to `sink`, row by row.
GpStatus FeedPicture(const Picture& pic, RowSink& sink, Picture& out);

// Completes a paletted picture whose indices are filled: pads the palette with black so every
// index names an entry, raises bitsPerPixel when the indices need it, and fills the pixels
// (taking their memory now when the picture has none yet).
void FinishPaletted(Picture& pic);

// Whether any pixel of BGRA bits has a non-zero fourth byte.
bool AlphaUsed(const PixelBytes& bits);
// Lays BGRA pixels over black when `useAlpha` (each colour times alpha), and clears the
// fourth byte of every pixel.
void LayOverBlack(PixelBytes& bits, bool useAlpha = true);
void LayOverBlack(uint8_t* bits, size_t pixels, bool useAlpha = true);


// The EXIF orientation (1 to 8) in an APP1 "Exif\0\0" payload; 1 when absent or unreadable.
int ParseExifOrientation(const uint8_t* data, size_t size);
// The orientation an Orientation entry of EXIF's TIFF directory holds: its value when it is a
// SHORT from 1 to 8, else 1.
inline int OrientationOfEntry(unsigned type, unsigned value) {
    return type == 3 && value >= 1 && value <= 8 ? int(value) : 1;
}
// Orientations 5 to 8 turn the picture a quarter: its shown width is its stored height.
inline bool OrientationSwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}
// The shown size of a stored w x h picture.
inline void ShownSize(int orientation, int w, int h, int& width, int& height) {
    const bool swap = OrientationSwapsSides(orientation);
    width = swap ? h : w;
    height = swap ? w : h;
}
// Where the stored pixel (x, y) of a w x h picture goes when shown; rows counted from the top.
inline void OrientPoint(int orientation, int w, int h, int x, int y, int& ox, int& oy) {
    switch (orientation) {
        case 2:
            ox = w - 1 - x;
            oy = y;
            break;
        case 3:
            ox = w - 1 - x;
            oy = h - 1 - y;
            break;
        case 4:
            ox = x;
            oy = h - 1 - y;
            break;
        case 5:
            ox = y;
            oy = x;
            break;
        case 6:
            ox = h - 1 - y;
            oy = x;
            break;
        case 7:
            ox = h - 1 - y;
            oy = w - 1 - x;
            break;
        case 8:
            ox = y;
            oy = w - 1 - x;
            break;
        default:
            ox = x;
            oy = y;
            break;
    }
}

// Turns the decoded top-first rows of a stored w x h picture (BGRX) into the shown picture's
// bottom-up rows. Flips are done in place; a quarter turn takes a second block for the turned
// picture. OutOfMemory when that block cannot be had.
GpStatus Orient(PixelBytes& bits, int orientation, int w, int h);

// Bytes a thread keeps from one picture's decode for the next, up to kKeptBlockBytes of them, so
// that a run of pictures fills memory already in use, not fresh pages the system must clear
// first. What the block held is never cleared before it is written over.
inline constexpr size_t kKeptBlockBytes = size_t(8) << 20;
class KeptBlock {
public:
    // Room for `bytes`, the block grown when it is smaller; nullptr when it cannot be had.
    uint8_t* Room(size_t bytes) {
        if (bytes > capacity_) {
            bytes_.reset(new (std::nothrow) uint8_t[bytes]);
            capacity_ = bytes_ ? bytes : 0;
        }
        return bytes_.get();
    }
    uint8_t* data() const { return bytes_.get(); }
    // Gives the block back when it is larger than what is kept, or in any case with `all`.
    void Release(bool all = false) {
        if (all || capacity_ > kKeptBlockBytes) {
            bytes_.reset();
            capacity_ = 0;
        }
    }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t capacity_ = 0;
};

// A picture file opened for reading, as a format's reader gets it: its path and size, and its
// bytes piece by piece. Readers take the bytes as their decoders need them, never the whole file.
class SourceFile {
public:
    SourceFile(const std::string& path, int fd, uint64_t size)
        : path_(path), fd_(fd), size_(size), reader_(fd, size) {}
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    const std::string& path() const { return path_; }
    int fd() const { return fd_; }
    uint64_t size() const { return size_; }
    ByteReader& reader() { return reader_; }

private:
    const std::string& path_;
    int fd_;
    uint64_t size_;
    FileReader reader_;
};

// What a load asks of a reader: the whole picture, or (minWidth and minHeight > 0) a reduced one
// that still covers that size; keepIndices keeps a whole paletted picture's palette and indices.
struct LoadRequest {
    int minWidth = 0;
    int minHeight = 0;
    bool keepIndices = true;

    bool reduced() const { return minWidth > 0 && minHeight > 0; }
    // Where the rows of a width x height picture go: reduced by the factor the request allows
    // (ReduceFactor), or whole.
    std::unique_ptr<RowSink> SinkFor(int width, int height) const;
};

// Hands a picture decoded whole to the request: reduced, or without its palette, where the
// request asks; width/height receive its size.
GpStatus DeliverWhole(Picture& whole, const LoadRequest& request, Picture& out, int& width, int& height);

// JPEG. minWidth/minHeight > 0 ask for the smallest DCT scale that still covers them; full*
// receive the picture's own (shown) size. The file is read as libjpeg takes it, a block at a
// time, and no further than the picture can reach: each scan's data no further than its blocks
// can take, the bytes between them no further than a few megabytes; segments passed over are
// sought past. Only a reduced progressive picture, which DecodeProgressiveReduced decodes from
// memory, is held: the pieces of it that decoder reads. The read gives way to the program's end
// (platform/ReadStop.h) between its blocks and rows, and returns Aborted; a failed read gives
// its status (ReadFailure).
GpStatus LoadJpeg(ByteReader& in, int minWidth, int minHeight, Picture& out, int* fullWidth, int* fullHeight);
// The memory decoding the JPEG at scaleNum/8 holds besides its pixels: what libjpeg keeps of a
// multi-scan picture until its last scan, the coefficients and its rows of samples; for a
// reduced progressive one that DecodeProgressiveReduced takes, what it keeps of the
// coefficients, and the pieces of the picture it reads, held once, reckoned from the header until
// the decode finds them and tops up what it needs beyond.
uint64_t JpegDecodeBytes(ByteReader& in, unsigned scaleNum);
// A progressive, Huffman-coded JPEG decoded at scaleNum/8 (1 to 4) of its size into `rows`,
// top row first, width x height BGRX pixels (the size libjpeg gives at that scale), keeping
// only the coefficients the reduced picture needs, at most `memoryLimit` bytes of them. `data`
// holds the picture's segments and scans up to its end marker (application segments and
// comments may be left out), and 8 bytes more after them; the scans' data is freed of its
// stuffed bytes there as it is decoded, so that it is held once, and is no longer the file's.
// `ycc`: three components are YCbCr rather than RGB. With `exactEnds` (a file whose end marker was
// missing) each restart interval of each scan must end with its last code, a few bits of padding
// after it at most, as libjpeg finds nothing wrong only then. False, with no row added, for a file
// it leaves to libjpeg: an unusual frame, a damaged or short scan, or a progression out of order.
// False too, with some rows perhaps added, when the program's end stops it between two rows of
// blocks or of output.
bool DecodeProgressiveReduced(uint8_t* data, size_t size, unsigned scaleNum, bool ycc, uint32_t width,
                              uint32_t height, uint64_t memoryLimit, bool exactEnds, TopDownRows& rows);
// What DecodeProgressiveReduced keeps of the coefficients of a picture with the frame header
// `frame` (the segment's bytes after its length); 0 when it would not take the frame.
uint64_t ProgressiveReducedBytes(const uint8_t* frame, size_t size, unsigned scaleNum);
// PNG and GIF read as their libraries take the bytes, a block at a time, and hand their rows to
// `sink` as they decode them; `sink.End` gives the picture.
GpStatus LoadPng(ByteReader& in, RowSink& sink, Picture& out);
GpStatus LoadGif(ByteReader& in, RowSink& sink, Picture& out);
// Header readers. They read the header alone (a JPEG's segments up to its first scan, stepping
// over what they do not need and over stray bytes as libjpeg does, a few megabytes of them at
// most; a PNG's IHDR; a GIF's screen and first frame's description).
// Besides the limits they refuse a file too short for the pixels its header claims. Like every
// format's `measure`, each gives the size as soon as it has read it, before it judges it.
GpStatus JpegSize(ByteReader& in, int& width, int& height);
GpStatus PngSize(ByteReader& in, int& width, int& height);
GpStatus GifSize(ByteReader& in, int& width, int& height);

// BMP is read piece by piece so an uncompressed file is never held twice in memory; its rows
// go to `sink` as they are read.
GpStatus LoadBmp(ByteReader& in, RowSink& sink, Picture& out);
GpStatus BmpSize(ByteReader& in, int& width, int& height);
// ICO too: the directory and the entries' headers decide before the chosen entry is read.
GpStatus LoadIco(ByteReader& in, Picture& out);
GpStatus IcoSize(ByteReader& in, int& width, int& height);

// Device-independent bitmap as found in a BMP file or an ICO entry.
struct DibInfo {
    int width = 0;
    int height = 0;  // rows of the picture (an ICO entry's header counts its mask too)
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha for 16- and 32-bit pixels
    std::vector<uint32_t> palette;     // BGRX
    uint64_t bitsOffset = 0;
    uint64_t bitsSize = 0;  // bytes of pixel data declared or available (RLE)
    bool alpha = false;     // the header names an alpha mask for 16- or 32-bit pixels
};
// Reads the DIB header at `headerOffset`. For a BMP file `bitsOffset` is the file header's
// pixel offset; for an ICO entry (icoEntry) the pixels follow the palette and the header's
// height covers the AND mask as well.
GpStatus ReadDibHeader(ByteReader& in, uint64_t headerOffset, uint64_t bitsOffset, bool icoEntry,
                       DibInfo& dib);
// Decodes the pixels a DIB header describes into `sink`. keepAlpha keeps a 32-bit source's
// fourth byte; layOver lays such pixels over black as they are read.
GpStatus DecodeDib(ByteReader& in, const DibInfo& dib, bool keepAlpha, bool layOver, RowSink& sink,
                   Picture& out);

// TIFF reads through libtiff from the open file.
GpStatus LoadTiff(SourceFile& file, Picture& out);
GpStatus TiffSize(SourceFile& file, int& width, int& height);

// Checks shared by the writers: a picture of positive size with pixels.
bool ValidView(const PixelView& pixels);

// Writes `path` through `encode` (true when the whole picture went out), replacing the file
// only once it is complete. An encoder failure gives GenericError and "cannot encode the
// picture as <formatName>"; a failed write gives Win32Error with the file layer's message.
GpStatus WriteEncoded(const std::string& path, const char* formatName, std::string* error,
                      const std::function<bool(std::FILE*)>& encode);
// The same for a picture in the working layout, refused with InvalidParameter when it or the
// path is unusable.
GpStatus WriteEncodedView(const std::string& path, const PixelView& pixels, const char* formatName,
                          std::string* error, const std::function<bool(std::FILE*)>& encode);

}  // namespace codec::detail
