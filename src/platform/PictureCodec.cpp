#include "platform/PictureCodec.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

#include "platform/AtomicFile.h"
#include "platform/CodecInternal.h"
#include "platform/FileAccess.h"
#include "platform/LargeAllocations.h"
#include "platform/PictureFormats.h"
#include "platform/ReadStop.h"

namespace codec {

namespace {

// The errno of the calling thread's last read of a picture file that the system failed; each
// load starts afresh.
thread_local int tLastReadError = 0;

// What tests set to fail reads as the system would.
std::mutex gReadFaultMutex;
std::function<int(int, uint64_t, size_t)> gReadFault;
std::atomic<bool> gReadFaultSet{false};

int ReadFaultForTests(int fd, uint64_t offset, size_t n) {
    if (!gReadFaultSet.load(std::memory_order_acquire)) return 0;
    std::function<int(int, uint64_t, size_t)> fault;
    {
        const std::lock_guard lock(gReadFaultMutex);
        fault = gReadFault;
    }
    return fault ? fault(fd, offset, n) : 0;
}

}  // namespace

namespace detail {

bool MemoryReader::read(uint64_t offset, void* dst, size_t n) {
    if (offset > size_ || n > size_ - offset) return false;
    if (n) std::memcpy(dst, data_ + offset, n);
    return true;
}

bool FileReader::read(uint64_t offset, void* dst, size_t n) {
    error_ = 0;
    if (readstop::Stopped()) {
        error_ = ECANCELED;
        return false;
    }
    if (offset > size_ || n > size_ - offset) return false;
    if (const int fault = ReadFaultForTests(fd_, offset, n)) {
        error_ = tLastReadError = fault;
        return false;
    }
    auto* p = static_cast<uint8_t*>(dst);
    while (n > 0) {
        ssize_t got = ::pread(fd_, p, n, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error_ = tLastReadError = errno;
        if (got <= 0) return false;
        p += got;
        n -= size_t(got);
        offset += uint64_t(got);
    }
    return true;
}

GpStatus ReadFailure(const ByteReader& in, GpStatus shortRead) {
    const int err = in.error();
    if (err == ECANCELED || readstop::Stopped()) return GpStatus::Aborted;
    return err ? GpStatus::Win32Error : shortRead;
}

GpStatus ReadBytes(ByteReader& in, uint64_t offset, uint64_t n, std::vector<uint8_t>& out,
                   GpStatus shortRead) {
    if (n > in.size()) return shortRead;
    try {
        out.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        return GpStatus::OutOfMemory;
    }
    return in.read(offset, out.data(), out.size()) ? GpStatus::Ok : shortRead;
}

GpStatus CheckSize(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return GpStatus::InvalidParameter;
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) return GpStatus::OutOfMemory;
    return GpStatus::Ok;
}

GpStatus CheckDataBound(uint64_t available, uint64_t needed, uint64_t maxExpansion) {
    if (maxExpansion == 0 || available >= needed) return GpStatus::Ok;
    return available >= (needed + maxExpansion - 1) / maxExpansion ? GpStatus::Ok
                                                                   : GpStatus::InvalidParameter;
}

GpStatus AllocatePicture(Picture& pic, int width, int height, bool paletted) {
    platform::UseLargeAllocations();
    GpStatus st = CheckSize(width, height);
    if (st != GpStatus::Ok) return st;
    try {
        size_t pixels = size_t(width) * size_t(height);
        pic.bits.assign(pixels * 4, 0);
        if (paletted) pic.indices.assign(pixels, 0);
    } catch (const std::bad_alloc&) {
        pic = Picture{};
        return GpStatus::OutOfMemory;
    }
    pic.width = width;
    pic.height = height;
    return GpStatus::Ok;
}

GpStatus TopDownRows::Reserve(PixelBytes& rows, size_t rowBytes, size_t height) {
    platform::UseLargeAllocations();
    rows_ = &rows;
    rowBytes_ = rowBytes;
    count_ = 0;
    if (rows.capacity() >= rowBytes * height) return GpStatus::Ok;
    rows.clear();
    try {
        rows.reserve(rowBytes * height);
    } catch (const std::bad_alloc&) {
        return GpStatus::OutOfMemory;
    }
    return GpStatus::Ok;
}

void TopDownRows::Finish() {
    Trim();
    PixelBytes& rows = *rows_;
    for (size_t top = 0, bottom = count_; top + 1 < bottom; ++top) {
        --bottom;
        std::swap_ranges(rows.begin() + ptrdiff_t(top * rowBytes_),
                         rows.begin() + ptrdiff_t((top + 1) * rowBytes_),
                         rows.begin() + ptrdiff_t(bottom * rowBytes_));
    }
}

void FinishPaletted(Picture& pic) {
    if (pic.bits.size() != pic.indices.size() * 4) pic.bits.assign(pic.indices.size() * 4, 0);
    uint8_t maxIndex = 0;
    for (uint8_t i : pic.indices) maxIndex = std::max(maxIndex, i);
    if (pic.palette.size() < size_t(maxIndex) + 1) pic.palette.resize(size_t(maxIndex) + 1, 0);
    if (pic.palette.size() > 256) pic.palette.resize(256);
    if (pic.palette.size() > 16) {
        pic.bitsPerPixel = 8;
    } else if (pic.palette.size() > 2) {
        pic.bitsPerPixel = std::max(pic.bitsPerPixel, 4);
    } else if (pic.bitsPerPixel <= 0) {
        pic.bitsPerPixel = 1;
    }
    uint32_t* px = reinterpret_cast<uint32_t*>(pic.bits.data());
    for (size_t i = 0, n = pic.indices.size(); i < n; ++i) px[i] = pic.palette[pic.indices[i]] & 0x00FFFFFFu;
}

bool AlphaUsed(const PixelBytes& bits) {
    for (size_t i = 3, n = bits.size(); i < n; i += 4) {
        if (bits[i] != 0) return true;
    }
    return false;
}

void LayOverBlack(PixelBytes& bits, bool useAlpha) {
    LayOverBlack(bits.data(), bits.size() / 4, useAlpha);
}

void LayOverBlack(uint8_t* bits, size_t pixels, bool useAlpha) {
    for (size_t i = 0, n = pixels * 4; i < n; i += 4) {
        unsigned a = bits[i + 3];
        if (useAlpha && a != 255) {
            bits[i] = uint8_t((bits[i] * a + 127) / 255);
            bits[i + 1] = uint8_t((bits[i + 1] * a + 127) / 255);
            bits[i + 2] = uint8_t((bits[i + 2] * a + 127) / 255);
        }
        bits[i + 3] = 0;
    }
}

int ParseExifOrientation(const uint8_t* d, size_t n) {
    if (n < 14 || std::memcmp(d, "Exif\0\0", 6) != 0) return 1;
    const uint8_t* t = d + 6;
    size_t tn = n - 6;
    bool le;
    if (t[0] == 'I' && t[1] == 'I') {
        le = true;
    } else if (t[0] == 'M' && t[1] == 'M') {
        le = false;
    } else {
        return 1;
    }
    auto u16 = [&](size_t off) { return le ? Le16(t + off) : Be16(t + off); };
    auto u32 = [&](size_t off) { return le ? Le32(t + off) : Be32(t + off); };
    if (u16(2) != 42) return 1;
    uint32_t ifd = u32(4);
    if (ifd < 8 || uint64_t(ifd) + 2 > tn) return 1;
    unsigned count = u16(ifd);
    for (unsigned i = 0; i < count; ++i) {
        uint64_t e = uint64_t(ifd) + 2 + uint64_t(i) * 12;
        if (e + 12 > tn) break;
        if (u16(size_t(e)) != 0x0112) continue;
        // SHORT, one value, held in the entry itself.
        return OrientationOfEntry(u16(size_t(e) + 2), u16(size_t(e) + 8));
    }
    return 1;
}

bool ValidView(const PixelView& pixels) {
    return pixels.bits != nullptr && pixels.width > 0 && pixels.height > 0 && pixels.width <= kMaxSide &&
           pixels.height <= kMaxSide && int64_t(pixels.width) * pixels.height <= kMaxPixels;
}

GpStatus WriteEncoded(const std::string& path, const char* formatName, std::string* error,
                      const std::function<bool(std::FILE*)>& encode) {
    bool encoderFailed = false;
    bool ok = atomicfile::WriteFile(
        path,
        [&](std::FILE* f) {
            bool done = encode(f);
            // A stream error is the disk's fault, not the encoder's.
            encoderFailed = !done && !std::ferror(f);
            return done;
        },
        error);
    if (ok) return GpStatus::Ok;
    if (encoderFailed && error) *error = std::string("cannot encode the picture as ") + formatName;
    return encoderFailed ? GpStatus::GenericError : GpStatus::Win32Error;
}

GpStatus WriteEncodedView(const std::string& path, const PixelView& pixels, const char* formatName,
                          std::string* error, const std::function<bool(std::FILE*)>& encode) {
    if (!ValidView(pixels) || path.empty()) {
        if (error) *error = "invalid picture or path";
        return GpStatus::InvalidParameter;
    }
    return WriteEncoded(path, formatName, error, encode);
}

bool ByteStream::Fill() {
    if (failed_) return false;
    if (!block_) {
        block_.reset(new (std::nothrow) uint8_t[kStreamBlock]);
        if (!block_) {
            failed_ = true;
            return false;
        }
    }
    // The bytes the block holds and no one took yet stay at its start.
    const size_t kept = filled_ - pos_;
    if (kept) std::memmove(block_.get(), block_.get() + pos_, kept);
    pos_ = 0;
    filled_ = kept;
    const uint64_t size = in_.size();
    if (next_ >= size) return false;
    const size_t n = size_t(std::min<uint64_t>(std::min(want_, kStreamBlock - kept), size - next_));
    if (!in_.read(next_, block_.get() + kept, n)) {
        failed_ = true;
        return false;
    }
    next_ += n;
    filled_ += n;
    want_ = std::min(want_ * 2, kStreamBlock);
    return true;
}

size_t ByteStream::Read(void* dst, size_t n) {
    auto* out = static_cast<uint8_t*>(dst);
    size_t given = 0;
    while (given < n) {
        if (pos_ == filled_ && !Fill()) break;
        const size_t take = std::min(n - given, filled_ - pos_);
        std::memcpy(out + given, block_.get() + pos_, take);
        pos_ += take;
        given += take;
    }
    return given;
}

bool ByteStream::Skip(uint64_t n) {
    const size_t inBlock = filled_ - pos_;
    if (n <= inBlock) {
        pos_ += size_t(n);
        return false;
    }
    next_ += n - inBlock;
    pos_ = filled_ = 0;
    want_ = ReadAfterSkip(n, want_);
    return true;
}

const uint8_t* ByteStream::Peek(size_t n, size_t& avail) {
    while (filled_ - pos_ < n && Fill()) {
    }
    avail = filled_ - pos_;
    return block_ ? block_.get() + pos_ : nullptr;
}

std::unique_ptr<RowSink> LoadRequest::SinkFor(int width, int height) const {
    const int factor = reduced() ? ReduceFactor(width, height, minWidth, minHeight) : 1;
    return factor > 1 ? ReducedPicture(factor) : WholePicture(keepIndices);
}

GpStatus DeliverWhole(Picture& whole, const LoadRequest& request, Picture& out, int& width, int& height) {
    width = whole.width;
    height = whole.height;
    if (request.reduced() || (!request.keepIndices && whole.isPaletted()))
        return FeedPicture(whole, *request.SinkFor(width, height), out);
    out = std::move(whole);
    return GpStatus::Ok;
}

}  // namespace detail

namespace {

using namespace detail;

// A folder is not found as a picture; a pipe, a socket or a device cannot be read as one.
GpStatus OpenError(int err) {
    if (err == ENOENT || err == ENOTDIR || err == ENAMETOOLONG || err == EISDIR)
        return GpStatus::FileNotFound;
    if (err == EACCES || err == EPERM) return GpStatus::AccessDenied;
    return GpStatus::Win32Error;
}

// Opens `path`, checks it is a readable file and reads its first bytes.
GpStatus OpenPicture(const std::string& path, fileaccess::ReadableFile& file, uint64_t& size, uint8_t* head,
                     size_t& headSize) {
    if (path.empty()) return GpStatus::InvalidParameter;
    if (!file.isOpen()) return OpenError(file.error());
    size = file.size();
    FileReader reader(file.fd(), size);
    headSize = size_t(std::min<uint64_t>(size, 16));
    if (!reader.read(0, head, headSize)) return ReadFailure(reader, GpStatus::Win32Error);
    return GpStatus::Ok;
}

// A picture file opened once for reading, its format told from its first bytes; the format's
// entries of the table measure and read it.
class OpenedPicture {
public:
    explicit OpenedPicture(const std::string& path) : file_(path) {
        tLastReadError = 0;
        uint8_t head[16] = {};
        size_t headSize = 0;
        status_ = OpenPicture(path, file_, size_, head, headSize);
        if (status_ == GpStatus::Ok) {
            format_ = pictureformats::Sniff(head, headSize);
            if (!format_) status_ = GpStatus::UnknownImageFormat;
        }
        source_.emplace(path, file_.fd(), size_);
    }

    // Ok once the file is open and its format known.
    GpStatus Status() const { return status_; }
    Format Kind() const { return format_ ? format_->kind : Format::Unknown; }
    SourceFile& Source() { return *source_; }

    // The picture's own (shown) size from its header. `refused` tells a picture refused once its
    // header read, whose size the reader gives before it refuses it, or refused by a read bound,
    // from a header that did not read.
    GpStatus Measure(int& width, int& height, bool& refused) {
        int w = 0, h = 0;
        GpStatus st = format_->measure(*source_, w, h);
        if (st == GpStatus::Ok) st = CheckSize(w, h);
        // A file a read bound refused is damaged, whether or not its size was read first.
        refused = st != GpStatus::Ok && ((w > 0 && h > 0) || source_->reader().BoundRefused());
        if (st == GpStatus::Ok) {
            width = w;
            height = h;
        }
        return st;
    }
    GpStatus Read(const LoadRequest& request, Picture& out, int& width, int& height) {
        // Only the JPEG reader writes over a block brought in; the others make their own.
        if (format_->kind != Format::Jpeg) out.bits.clear();
        return format_->read(*source_, request, out, width, height);
    }

    // The memory a load of the width x height picture for `request` takes at most: the block
    // its bytes are read through, what its decoder holds besides (for a JPEG of several scans the
    // coefficients, and for one the reduced progressive decoder takes the picture's bytes), and
    // the decoded pixels. Never the file's length: bytes after the picture are never read.
    uint64_t LoadBytes(int width, int height, const LoadRequest& request) {
        const uint64_t w = uint64_t(std::max(width, 1)), h = uint64_t(std::max(height, 1));
        uint64_t pixels = w * h;
        const bool jpeg = Kind() == Format::Jpeg;
        // A JPEG is decoded at the smallest scale n/8 that covers the size asked.
        unsigned scale = 8;
        if (request.reduced()) {
            if (jpeg) {
                for (unsigned n = 1; n <= 8; ++n) {
                    const uint64_t sw = (w * n + 7) / 8, sh = (h * n + 7) / 8;
                    if (n == 8 || (sw >= uint64_t(request.minWidth) && sh >= uint64_t(request.minHeight))) {
                        pixels = sw * sh;
                        scale = n;
                        break;
                    }
                }
            } else {
                const uint64_t k = uint64_t(ReduceFactor(width, height, request.minWidth, request.minHeight));
                // The reduced picture, and the full-width rows in flight.
                pixels = ((w + k - 1) / k) * ((h + k - 1) / k) + (k > 1 ? 2 * w : 0);
            }
        }
        uint64_t held = kStreamBlock;
        if (jpeg) held += JpegDecodeBytes(source_->reader(), scale);
        // A TIFF or an icon is decoded whole before it is reduced, and libtiff reads a strip or a
        // tile of the file at a time: up to twice the whole picture, never more than the file.
        if (Kind() == Format::Tiff || Kind() == Format::Ico) held += std::min(size_, w * h * 8);
        return held + pixels * 4;
    }

private:
    fileaccess::ReadableFile file_;
    uint64_t size_ = 0;
    GpStatus status_ = GpStatus::Ok;
    const pictureformats::PictureFormat* format_ = nullptr;
    std::optional<SourceFile> source_;
};

// Loads one file. width/height receive the picture's own (shown) size.
GpStatus Load(const std::string& path, const LoadRequest& request, Picture& out, int& width, int& height) {
    OpenedPicture picture(path);
    if (picture.Status() != GpStatus::Ok) return picture.Status();
    return picture.Read(request, out, width, height);
}

// The block of pixels the calling thread keeps from its last load for its next one, up to a
// size that is common for reduced photos. The rows of the next picture it holds are written over
// without being cleared.
PixelBytes& KeptPixels() {
    thread_local PixelBytes kept;
    return kept;
}
constexpr size_t kKeptPixelBytes = size_t(8) << 20;

}  // namespace

Format DetectFormat(const std::string& path) {
    return OpenedPicture(path).Kind();
}

const char* FormatName(Format f) {
    const pictureformats::PictureFormat* format = pictureformats::Of(f);
    return format ? format->name : "Unknown";
}

const char* StatusName(GpStatus s) {
    switch (s) {
        case GpStatus::Ok:
            return "Ok";
        case GpStatus::GenericError:
            return "GenericError";
        case GpStatus::InvalidParameter:
            return "InvalidParameter";
        case GpStatus::OutOfMemory:
            return "OutOfMemory";
        case GpStatus::ObjectBusy:
            return "ObjectBusy";
        case GpStatus::InsufficientBuffer:
            return "InsufficientBuffer";
        case GpStatus::NotImplemented:
            return "NotImplemented";
        case GpStatus::Win32Error:
            return "Win32Error";
        case GpStatus::WrongState:
            return "WrongState";
        case GpStatus::Aborted:
            return "Aborted";
        case GpStatus::FileNotFound:
            return "FileNotFound";
        case GpStatus::ValueOverflow:
            return "ValueOverflow";
        case GpStatus::AccessDenied:
            return "AccessDenied";
        case GpStatus::UnknownImageFormat:
            return "UnknownImageFormat";
        case GpStatus::FontFamilyNotFound:
            return "FontFamilyNotFound";
        case GpStatus::FontStyleNotFound:
            return "FontStyleNotFound";
        case GpStatus::NotTrueTypeFont:
            return "NotTrueTypeFont";
        case GpStatus::UnsupportedGdiplusVersion:
            return "UnsupportedGdiplusVersion";
        case GpStatus::GdiplusNotInitialized:
            return "GdiplusNotInitialized";
        case GpStatus::PropertyNotFound:
            return "PropertyNotFound";
        case GpStatus::PropertyNotSupported:
            return "PropertyNotSupported";
    }
    return "GenericError";
}

namespace {

// A whole picture or nothing: `out` is left empty on failure.
GpStatus LoadInto(const std::string& path, int minWidth, int minHeight, bool keepIndices, Picture& out,
                  int& width, int& height) {
    // A block `out` brings is reused for the pixels where the reader can.
    Picture pic;
    pic.bits.swap(out.bits);
    GpStatus st;
    try {
        st = Load(path, LoadRequest{minWidth, minHeight, keepIndices}, pic, width, height);
    } catch (const std::bad_alloc&) {
        st = GpStatus::OutOfMemory;
    }
    if (st != GpStatus::Ok || pic.isNull()) {
        out = Picture{};
        return st == GpStatus::Ok ? GpStatus::InvalidParameter : st;
    }
    out = std::move(pic);
    return GpStatus::Ok;
}

}  // namespace

GpStatus LoadPictureScaled(const std::string& path, int minWidth, int minHeight, Picture& out, int* fullWidth,
                           int* fullHeight) {
    int width = 0, height = 0;
    GpStatus st = LoadInto(path, std::max(minWidth, 1), std::max(minHeight, 1), true, out, width, height);
    if (st != GpStatus::Ok) return st;
    if (fullWidth) *fullWidth = width;
    if (fullHeight) *fullHeight = height;
    return GpStatus::Ok;
}

BoxLoad LoadForBox(const std::string& path, const std::function<BoxPlan(int width, int height)>& plan,
                   const platform::Claim& claim, const std::function<void(Picture& decoded)>& use) {
    BoxLoad done;
    OpenedPicture picture(path);
    int width = 0, height = 0;
    LoadRequest request;
    uint64_t bytes = 0;
    done.status = picture.Status();
    try {
        if (done.status == GpStatus::Ok) done.status = picture.Measure(width, height, done.refused);
        if (done.status == GpStatus::Ok) {
            done.headerRead = true;
            done.width = width;
            done.height = height;
            const BoxPlan wanted = plan ? plan(width, height) : BoxPlan{};
            request = LoadRequest{wanted.minWidth, wanted.minHeight, false};
            if (claim) bytes = picture.LoadBytes(width, height, request) + wanted.extraBytes;
        }
    } catch (const std::bad_alloc&) {
        done.status = GpStatus::OutOfMemory;
    }
    done.stopped = done.status == GpStatus::Aborted;
    if (done.status != GpStatus::Ok) return done;
    if (claim) {
        done.claim = claim(bytes);
        if (done.claim.Bytes() == 0) {
            done.stopped = true;
            done.status = GpStatus::Aborted;
            return done;
        }
    }
    std::optional<platform::TopUpScope> topUps;
    if (claim) topUps.emplace(*claim.Budget(), claim.Stop());
    Picture decoded;
    // A whole picture goes to memory of its own, which `use` may take.
    if (request.reduced()) decoded.bits.swap(KeptPixels());
    try {
        done.status = picture.Read(request, decoded, width, height);
    } catch (const std::bad_alloc&) {
        done.status = GpStatus::OutOfMemory;
    }
    if (done.status == GpStatus::Ok && decoded.isNull()) done.status = GpStatus::InvalidParameter;
    done.stopped = done.status == GpStatus::Aborted;
    if (done.status == GpStatus::Ok) {
        done.width = width;
        done.height = height;
        if (use) use(decoded);
    }
    if (request.reduced() && decoded.bits.capacity() <= kKeptPixelBytes) KeptPixels().swap(decoded.bits);
    return done;
}

GpStatus ReadPictureScaled(const std::string& path, int minWidth, int minHeight,
                           const std::function<void(const PixelView&)>& use, int* fullWidth,
                           int* fullHeight) {
    const BoxLoad done = LoadForBox(
        path,
        [&](int, int) {
            return BoxPlan{std::max(minWidth, 1), std::max(minHeight, 1)};
        },
        {},
        [&](Picture& decoded) {
            use(PixelView{decoded.width, decoded.height, decoded.bits.data()});
        });
    if (done.status == GpStatus::Ok) {
        if (fullWidth) *fullWidth = done.width;
        if (fullHeight) *fullHeight = done.height;
    }
    return done.status;
}

GpStatus LoadPicture(const std::string& path, Picture& out) {
    int width = 0, height = 0;
    return LoadInto(path, 0, 0, true, out, width, height);
}

GpStatus LoadPicturePixels(const std::string& path, Picture& out) {
    int width = 0, height = 0;
    return LoadInto(path, 0, 0, false, out, width, height);
}

uint64_t LoadBytes(const std::string& path, int width, int height, int minWidth, int minHeight) {
    OpenedPicture picture(path);
    return picture.LoadBytes(width, height, LoadRequest{minWidth, minHeight, true});
}

std::string LastReadError() {
    return tLastReadError ? fileaccess::ErrorText(tLastReadError) : std::string();
}

void SetReadFaultForTests(std::function<int(int fd, uint64_t offset, size_t length)> fault) {
    const std::lock_guard lock(gReadFaultMutex);
    gReadFault = std::move(fault);
    gReadFaultSet.store(bool(gReadFault), std::memory_order_release);
}

GpStatus ReadPictureSize(const std::string& path, int& width, int& height, bool* refused) {
    bool headerRefused = false;
    GpStatus st;
    try {
        OpenedPicture picture(path);
        st = picture.Status();
        if (st == GpStatus::Ok) st = picture.Measure(width, height, headerRefused);
    } catch (const std::bad_alloc&) {
        st = GpStatus::OutOfMemory;
    }
    if (refused) *refused = headerRefused;
    return st;
}

}  // namespace codec
