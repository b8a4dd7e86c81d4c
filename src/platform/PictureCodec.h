#pragma once
// Stand-in for the GDI+ codecs and the JPEG library: reading picture files of every supported
// format into the plain picture value, and writing pictures as JPEG, PNG, GIF, TIFF and BMP.
// JPEG goes through libjpeg-turbo, PNG through libpng, GIF through giflib, TIFF through
// libtiff; BMP and ICO are read (and BMP written) by our own code. Files are recognised by their
// content, not by their extension, with the format table of platform/PictureFormats.h. Every
// loader checks the declared size before it takes pixel memory. Every writer replaces its
// target only after a complete write (platform/AtomicFile.h).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Picture.h"
#include "platform/PictureBudget.h"
#include "platform/PictureFormats.h"

namespace codec {

// Limits on what a file may declare before any pixel memory is taken.
inline constexpr int kMaxSide = 32767;
inline constexpr int64_t kMaxPixels = 250'000'000;

// The format of a file's content, from its first bytes.
Format DetectFormat(const std::string& path);
const char* FormatName(Format f);
// The GDI+ status name of a failure ("InvalidParameter", "OutOfMemory", ...).
const char* StatusName(GpStatus s);

// Reads a whole picture: BMP, GIF (first frame), JPEG (grey and CMYK too), PNG (palette, grey,
// 16-bit, alpha), TIFF, ICO. Transparent areas become black; a JPEG's EXIF orientation and a
// TIFF's Orientation tag are applied.
// Paletted sources (1, 4, 8 bits) also fill Picture::palette and Picture::indices.
//
// Failures, for every reader: FileNotFound (no such file, or a folder), AccessDenied (not
// readable), UnknownImageFormat (no known signature, an empty file, or a variant not read),
// OutOfMemory (larger than kMaxSide / kMaxPixels, refused before pixel memory is taken; or
// memory ran out), InvalidParameter (corrupt or truncated content), Win32Error (read error:
// LastReadError says why), Aborted (the program's end stopped the read, platform/ReadStop.h:
// every read gives way to it between its blocks and rows).
// On failure `out` is left empty: a picture is whole or not there at all.
// Paletted results: every index names an entry of `palette` (missing entries are padded with
// black), and bitsPerPixel is large enough for the palette (1: 2 entries, 4: 16, 8: 256).
// The fourth byte of every pixel is 0.
GpStatus LoadPicture(const std::string& path, Picture& out);
// The same with a paletted source's pixels alone: no palette and no indices are kept, so the
// picture takes only its pixels' memory.
GpStatus LoadPicturePixels(const std::string& path, Picture& out);

// Reads the picture's size (as shown, after its orientation) without decoding its pixels. A size past
// the limits is refused with OutOfMemory, as LoadPicture would refuse it. `refused`, when given,
// tells a header that read from one that did not: it is set when the header read but the picture
// it describes is refused there (a size past the limits, more pixel data than the file's bytes
// can hold, a variant not read), a picture that LoadPicture refuses too.
GpStatus ReadPictureSize(const std::string& path, int& width, int& height, bool* refused = nullptr);

// Reads a picture at reduced size: a JPEG is decoded at the smallest DCT scale (1/8, 2/8, ...
// 8/8) whose result still covers minWidth x minHeight; other formats are reduced by the largest
// whole factor that keeps them at least twice that size, each pixel the mean of its block, as
// their rows are read, so only one full-width row is held at a time (an interlaced PNG or GIF,
// a TIFF and an icon are decoded whole first). A picture reduced so has no palette.
// fullWidth/fullHeight receive the picture's own size.
GpStatus LoadPictureScaled(const std::string& path, int minWidth, int minHeight, Picture& out,
                           int* fullWidth = nullptr, int* fullHeight = nullptr);

// A picture file is read as its decoder takes it, through a block of this many bytes, and no
// further than the end of its picture: bytes after it are never read, and the file is never held
// whole.
inline constexpr uint64_t kReadBlock = 64 * 1024;

// The memory a load of a width x height picture (as ReadPictureSize gave it) from `path` takes
// at most: the block its bytes are read through, what the decoder holds besides (a JPEG's
// coefficients, and a reduced progressive JPEG's bytes up to its end), and the decoded pixels;
// never the file's length. minWidth and minHeight > 0 as for LoadPictureScaled. Pools claim it
// on the picture budget before loading.
uint64_t LoadBytes(const std::string& path, int width, int height, int minWidth = 0, int minHeight = 0);

// What a load for a box needs, decided from the picture's own (shown) size once its header is
// read: the size the decode must still cover (0 x 0 decodes the whole picture), and the bytes
// the caller makes from the decoded pixels, claimed on the budget together with the decode's.
struct BoxPlan {
    int minWidth = 0;
    int minHeight = 0;
    uint64_t extraBytes = 0;
};

// How a load for a box ended.
struct BoxLoad {
    // Ok, or why the header or the decode failed (Aborted when the claim was refused).
    GpStatus status = GpStatus::GenericError;
    // The header read and its size is within the limits: a later failure is the picture data's.
    bool headerRead = false;
    // The header read, but the picture it describes was refused there, before anything was
    // claimed: as ReadPictureSize's `refused`.
    bool refused = false;
    // The work stopped while the claim waited for budget, or the program's end stopped the read
    // (status Aborted): nothing was decoded, or what was is dropped.
    bool stopped = false;
    // The picture's own (shown) size, once the header read.
    int width = 0;
    int height = 0;
    // The bytes claimed, held until the caller lets them go.
    platform::BudgetClaim claim;
};

// Loads a picture reduced to fit a box, claiming its bytes on the picture budget first. The file
// is opened once: its header is read (a picture past kMaxSide / kMaxPixels is refused there,
// before anything is claimed or any pixel memory taken), `plan` is asked with the picture's own
// size, `claim` takes LoadBytes for that plan and its extraBytes, and the picture is decoded as
// LoadPictureScaled decodes it (its orientation applied), or whole when the plan asks no
// reduction, without palette or indices. A decode that needs more than it counted tops up on
// the claim's budget. `use` is called with the decoded picture when the status is Ok, the
// claim still held; `use` may take a whole picture's pixels, while a reduced picture's live in
// a block the calling thread keeps for its next load, so a run of loads fills memory already in
// use instead of fresh pages the system must clear. An empty `claim` claims nothing.
BoxLoad LoadForBox(const std::string& path, const std::function<BoxPlan(int width, int height)>& plan,
                   const platform::Claim& claim, const std::function<void(Picture& decoded)>& use);

// Why the calling thread's last load (any of the loads and size reads above) failed with
// Win32Error when a read of its file failed: the system's words for it ("Input/output error").
// Empty when no read of that load failed so (an open refused, a file shorter than its picture).
std::string LastReadError();

// Tests: `fault` is asked, on the reading thread, before each read of a picture file's bytes, with
// the file's descriptor (its name is /proc/self/fd/<fd>), where the read begins and how many bytes
// it takes; an errno value it answers fails that read as the system would (0 lets it go). Empty:
// every read goes to the file.
void SetReadFaultForTests(std::function<int(int fd, uint64_t offset, size_t length)> fault);

// LoadPictureScaled for a picture needed only for a moment: LoadForBox without a claim, `use`
// called with the pixels of the picture reduced to cover minWidth x minHeight.
GpStatus ReadPictureScaled(const std::string& path, int minWidth, int minHeight,
                           const std::function<void(const PixelView&)>& use, int* fullWidth = nullptr,
                           int* fullHeight = nullptr);

// Writers. `pixels` is in the working image's layout (bottom-up BGRX); the fourth byte is
// never written as alpha. Each returns Ok, or the failure with `error` saying why:
// InvalidParameter (no pixels, a side not positive or past the limits, an empty path),
// Win32Error (the file could not be written; the former file is untouched), GenericError (the
// encoder failed). JPEG quality is clamped to 1..100; the encoder is baseline, 4:2:0, with the
// standard tables.
GpStatus SaveJpeg(const std::string& path, const PixelView& pixels, int quality,
                  std::string* error = nullptr);
// JPEG into memory, with the same encoder settings as SaveJpeg.
GpStatus EncodeJpeg(const PixelView& pixels, int quality, std::vector<uint8_t>& out);
// 8-bit RGB PNG.
GpStatus SavePng(const std::string& path, const PixelView& pixels, std::string* error = nullptr);
// Uncompressed 24-bit TIFF (three samples, one strip per block of rows).
GpStatus SaveTiff(const std::string& path, const PixelView& pixels, std::string* error = nullptr);
// 24-bit BMP, its rows converted a strip at a time straight into the file. InvalidParameter
// for no pixels or a side not positive, Win32Error for a picture too large for the format or a
// failed write.
GpStatus SaveBmp(const std::string& path, const PixelView& pixels, std::string* error = nullptr);
// The same file as a work file: replaced as safely, but without waiting for the disk, since the
// work folder dies with the process.
GpStatus SaveWorkBmp(const std::string& path, const PixelView& pixels, std::string* error = nullptr);
// BMP of 1, 4 or 8 bits: `palette` at least 2^bitCount entries blue, green, red, 0 (the first
// 2^bitCount are written), `rows` the packed bottom-up rows, each padded to 4 bytes
// (else InvalidParameter).
GpStatus SaveBmpIndexed(const std::string& path, int width, int height, int bitCount,
                        const std::vector<uint32_t>& palette, const std::vector<uint8_t>& rows,
                        std::string* error = nullptr);
// GIF of an indexed picture: `palette` entries blue, green, red, 0 (2 to 256 entries; 1 is
// padded to 2), `indices` one byte a pixel in bottom-up rows of `width` bytes, each naming an
// entry of `palette` (else InvalidParameter).
GpStatus SaveGif(const std::string& path, int width, int height, const std::vector<uint32_t>& palette,
                 const std::vector<uint8_t>& indices, std::string* error = nullptr);

}  // namespace codec
