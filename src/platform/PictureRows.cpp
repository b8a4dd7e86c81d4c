// The places decoders hand their rows to: the whole picture, taking its memory row by row as
// the rows arrive, or a picture reduced by a whole factor while the rows stream past, so a
// thumbnail or a shrinking batch row of a huge picture never holds more than one full row; and
// decoded rows turned the way the file says the picture is shown.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "platform/CodecInternal.h"
#include "platform/LargeAllocations.h"

namespace codec::detail {

namespace {

// The palette as a full table, so any index byte looks up a colour (black past its end).
std::array<uint32_t, 256> FullTable(const std::vector<uint32_t>& palette) {
    std::array<uint32_t, 256> table{};
    std::copy_n(palette.begin(), std::min<size_t>(palette.size(), 256), table.begin());
    for (uint32_t& c : table) c &= 0x00FFFFFFu;
    return table;
}

void Convert(const uint8_t* indices, const std::array<uint32_t, 256>& table, int width, uint8_t* bgrx) {
    auto* px = reinterpret_cast<uint32_t*>(bgrx);
    for (int x = 0; x < width; ++x) px[x] = table[indices[x]];
}

void Fill(uint8_t* row, int width, bool indices, uint32_t value) {
    if (indices) {
        std::memset(row, int(value & 255), size_t(width));
    } else {
        std::fill_n(reinterpret_cast<uint32_t*>(row), width, value);
    }
}

class Whole final : public RowSink {
public:
    explicit Whole(bool keepIndices) : keepIndices_(keepIndices) {}

    GpStatus Begin(int width, int height, const std::vector<uint32_t>* palette, int bitsPerPixel,
                   bool bottomUp) override {
        GpStatus st = CheckSize(width, height);
        if (st != GpStatus::Ok) return st;
        pic_ = Picture{};
        pic_.width = width;
        pic_.height = height;
        pic_.bitsPerPixel = bitsPerPixel;
        bottomUp_ = bottomUp;
        paletted_ = palette != nullptr;
        if (paletted_) {
            pic_.palette = *palette;
            table_ = FullTable(*palette);
        }
        storeIndices_ = paletted_ && keepIndices_;
        try {
            // Rows past the height (which no reader gives) land in the scratch room too.
            scratch_.assign(size_t(width) * 4, 0);
        } catch (const std::bad_alloc&) {
            return GpStatus::OutOfMemory;
        }
        pending_ = false;
        return rows_.Reserve(storeIndices_ ? pic_.indices : pic_.bits,
                             storeIndices_ ? size_t(width) : size_t(width) * 4, size_t(height));
    }

    uint8_t* Row() override {
        Take();
        if (paletted_ && !storeIndices_) {
            pending_ = true;
            return scratch_.data();
        }
        return Next();
    }

    void FillRow(uint32_t value) override {
        Take();
        const bool indices = storeIndices_;
        if (paletted_ && !indices) value = table_[value & 255];
        // A fresh row is zeroed already.
        if (value != 0)
            Fill(Next(), pic_.width, indices, value);
        else
            Next();
    }

    GpStatus End(Picture& out) override {
        Take();
        if (rows_.Count() != size_t(pic_.height)) return GpStatus::InvalidParameter;
        if (!bottomUp_) rows_.Finish();
        if (storeIndices_) {
            FinishPaletted(pic_);
        } else if (paletted_) {
            // The pixels stand alone: the source's depth is kept, its colours are in the pixels.
            pic_.palette.clear();
        }
        out = std::move(pic_);
        pic_ = Picture{};
        return GpStatus::Ok;
    }

private:
    uint8_t* Next() { return rows_.Count() < size_t(pic_.height) ? rows_.Add() : scratch_.data(); }
    void Take() {
        if (!pending_) return;
        pending_ = false;
        if (rows_.Count() < size_t(pic_.height))
            Convert(scratch_.data(), table_, pic_.width, rows_.AddForOverwrite());
    }

    bool keepIndices_;
    bool paletted_ = false, storeIndices_ = false, bottomUp_ = false, pending_ = false;
    Picture pic_;
    TopDownRows rows_;
    std::array<uint32_t, 256> table_{};
    std::vector<uint8_t> scratch_;
};

class Reduced final : public RowSink {
public:
    explicit Reduced(int factor) : k_(std::max(factor, 1)) {}

    GpStatus Begin(int width, int height, const std::vector<uint32_t>* palette, int bitsPerPixel,
                   bool bottomUp) override {
        GpStatus st = CheckSize(width, height);
        if (st != GpStatus::Ok) return st;
        (void)bitsPerPixel;
        w_ = width;
        h_ = height;
        outW_ = (width + k_ - 1) / k_;
        outH_ = (height + k_ - 1) / k_;
        bottomUp_ = bottomUp;
        paletted_ = palette != nullptr;
        if (paletted_) table_ = FullTable(*palette);
        given_ = 0;
        groupRows_ = 0;
        pending_ = false;
        pic_ = Picture{};
        pic_.width = outW_;
        pic_.height = outH_;
        pic_.bitsPerPixel = 24;
        try {
            scratch_.assign(paletted_ ? size_t(width) : size_t(width) * 4, 0);
            sums_.assign(size_t(outW_) * 3, 0);
        } catch (const std::bad_alloc&) {
            return GpStatus::OutOfMemory;
        }
        return rows_.Reserve(pic_.bits, size_t(outW_) * 4, size_t(outH_));
    }

    uint8_t* Row() override {
        Take();
        pending_ = true;
        return scratch_.data();
    }

    void FillRow(uint32_t value) override {
        Take();
        if (given_ < h_) AddUniform(value);
    }

    GpStatus End(Picture& out) override {
        Take();
        if (given_ != h_ || rows_.Count() != size_t(outH_)) return GpStatus::InvalidParameter;
        if (!bottomUp_) rows_.Finish();
        out = std::move(pic_);
        pic_ = Picture{};
        return GpStatus::Ok;
    }

private:
    // Adds a row whose every pixel is `value` (an index, or a BGRX pixel).
    void AddUniform(uint32_t value) {
        const uint32_t c = paletted_ ? table_[value & 255] : value;
        const uint32_t b = c & 255, g = (c >> 8) & 255, r = (c >> 16) & 255;
        for (int xo = 0; xo < outW_; ++xo) {
            const uint32_t n = uint32_t(std::min(k_, w_ - xo * k_));
            uint32_t* s = &sums_[size_t(xo) * 3];
            s[0] += n * b, s[1] += n * g, s[2] += n * r;
        }
        Advance();
    }

    // Adds the row written into the scratch room to its block's sums.
    void Take() {
        if (!pending_) return;
        pending_ = false;
        if (given_ >= h_) return;
        const uint8_t* src = scratch_.data();
        // A row of one colour (the margins of a small frame on a large screen, a blank page) is
        // added as such, without a look at every pixel.
        const size_t pixelBytes = paletted_ ? 1 : 4;
        if (std::memcmp(src, src + pixelBytes, (size_t(w_) - 1) * pixelBytes) == 0) {
            uint32_t value = 0;
            std::memcpy(&value, src, pixelBytes);
            AddUniform(value);
            return;
        }
        uint32_t* s = sums_.data();
        for (int xo = 0, x = 0; xo < outW_; ++xo, s += 3) {
            const int end = std::min(w_, x + k_);
            uint32_t b = 0, g = 0, r = 0;
            if (paletted_) {
                for (; x < end; ++x) {
                    const uint32_t c = table_[src[x]];
                    b += c & 255, g += (c >> 8) & 255, r += (c >> 16) & 255;
                }
            } else {
                for (; x < end; ++x) {
                    const uint8_t* p = src + size_t(x) * 4;
                    b += p[0], g += p[1], r += p[2];
                }
            }
            s[0] += b, s[1] += g, s[2] += r;
        }
        Advance();
    }

    // Counts the row just added; a complete block row becomes a row of the result. Blocks are
    // counted from the picture's top whichever way the rows come.
    void Advance() {
        const int y = bottomUp_ ? h_ - 1 - given_ : given_;
        ++given_;
        ++groupRows_;
        const bool last = bottomUp_ ? y % k_ == 0 : (y + 1) % k_ == 0 || y + 1 == h_;
        if (!last) return;
        uint8_t* out = rows_.AddForOverwrite();
        uint32_t* s = sums_.data();
        for (int xo = 0; xo < outW_; ++xo, s += 3, out += 4) {
            const uint32_t n = uint32_t(std::min(k_, w_ - xo * k_)) * uint32_t(groupRows_);
            out[0] = uint8_t((s[0] + n / 2) / n);
            out[1] = uint8_t((s[1] + n / 2) / n);
            out[2] = uint8_t((s[2] + n / 2) / n);
            out[3] = 0;
            s[0] = s[1] = s[2] = 0;
        }
        groupRows_ = 0;
    }

    int k_;
    int w_ = 0, h_ = 0, outW_ = 0, outH_ = 0;
    int given_ = 0, groupRows_ = 0;
    bool bottomUp_ = false, paletted_ = false, pending_ = false;
    std::array<uint32_t, 256> table_{};
    std::vector<uint8_t> scratch_;
    std::vector<uint32_t> sums_;
    Picture pic_;
    TopDownRows rows_;
};

// A block's sums must fit 32 bits: 4096 x 4096 x 255 just does.
constexpr int kLargestFactor = 4096;

}  // namespace

std::unique_ptr<RowSink> WholePicture(bool keepIndices) {
    platform::UseLargeAllocations();
    return std::make_unique<Whole>(keepIndices);
}

std::unique_ptr<RowSink> ReducedPicture(int factor) {
    return std::make_unique<Reduced>(std::clamp(factor, 1, kLargestFactor));
}

int ReduceFactor(int width, int height, int minWidth, int minHeight) {
    if (width <= 0 || height <= 0 || minWidth <= 0 || minHeight <= 0) return 1;
    const int factor = std::min(width / minWidth, height / minHeight) / 2;
    return std::clamp(factor, 1, kLargestFactor);
}

GpStatus Orient(PixelBytes& bits, int orientation, int w, int h) {
    auto* px = reinterpret_cast<uint32_t*>(bits.data());
    const size_t width = size_t(w);
    auto mirrorRows = [&] {
        for (int y = 0; y < h; ++y) std::reverse(px + size_t(y) * width, px + size_t(y + 1) * width);
    };
    auto reverseRows = [&] {
        for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(px + size_t(top) * width, px + size_t(top + 1) * width,
                             px + size_t(bottom) * width);
    };
    switch (orientation) {
        case 2:
            mirrorRows();
            reverseRows();
            return GpStatus::Ok;
        case 3:
            mirrorRows();
            return GpStatus::Ok;
        case 4:
            return GpStatus::Ok;
        case 5:
        case 6:
        case 7:
        case 8:
            break;
        default:
            reverseRows();
            return GpStatus::Ok;
    }
    // Every pixel of the turned picture is written below.
    PixelBytes turned;
    try {
        turned.resize(size_t(w) * size_t(h) * 4);
    } catch (const std::bad_alloc&) {
        return GpStatus::OutOfMemory;
    }
    auto* dst = reinterpret_cast<uint32_t*>(turned.data());
    // The turned picture is h wide and w high; its rows are bottom-up.
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = px + size_t(y) * width;
        for (int x = 0; x < w; ++x) {
            int ox, oy;
            OrientPoint(orientation, w, h, x, y, ox, oy);
            dst[size_t(w - 1 - oy) * size_t(h) + size_t(ox)] = src[x];
        }
    }
    bits = std::move(turned);
    return GpStatus::Ok;
}

GpStatus FeedPicture(const Picture& pic, RowSink& sink, Picture& out) {
    const bool paletted = pic.isPaletted();
    GpStatus st =
        sink.Begin(pic.width, pic.height, paletted ? &pic.palette : nullptr, pic.bitsPerPixel, true);
    if (st != GpStatus::Ok) return st;
    const size_t rowBytes = paletted ? size_t(pic.width) : size_t(pic.width) * 4;
    const uint8_t* rows = paletted ? pic.indices.data() : pic.bits.data();
    for (int y = 0; y < pic.height; ++y) {
        if (readstop::Stopped()) return GpStatus::Aborted;
        std::memcpy(sink.Row(), rows + size_t(y) * rowBytes, rowBytes);
    }
    return sink.End(out);
}

}  // namespace codec::detail
