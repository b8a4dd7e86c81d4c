#include "imaging/cDIBDither.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "imaging/cDIBPal.h"
#include "imaging/cDib.h"
#include "imaging/filters/FilterFrame.h"

using filterframe::PassProgress;
using filterframe::RoundHalfEven;
using filterframe::Row;

namespace {

int BitCountFor(int32_t paletteCount) {
    switch (paletteCount) {
        case 256:
            return 8;
        case 16:
            return 4;
        case 2:
            return 1;
        default:
            return 0;
    }
}

// Writes palette index `index` of pixel x into a packed row of the given depth, keeping the
// bits of the other pixels.
inline void PutIndex(uint8_t* row, int32_t x, int bits, int index) {
    switch (bits) {
        case 8:
            row[x] = static_cast<uint8_t>(index);
            break;
        case 4: {
            uint8_t& b = row[x / 2];
            if ((x & 1) == 0) {
                b = static_cast<uint8_t>((b & 0x0F) | ((index & 0x0F) << 4));
            } else {
                b = static_cast<uint8_t>((b & 0xF0) | (index & 0x0F));
            }
            break;
        }
        default: {
            const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
            if (index != 0) {
                row[x / 8] |= bit;
            } else {
                row[x / 8] &= static_cast<uint8_t>(~bit);
            }
            break;
        }
    }
}

inline uint8_t AddClamped(uint8_t v, int add) {
    return filterframe::ClampByte(v + add);
}

// Floyd-Steinberg: 7/16 to the right, 3/16, 5/16 and 1/16 to the row after (below left, below,
// below right), each share truncated toward zero, straight into the picture and clamped.
inline void SpreadFloydSteinberg(cDib& Dib, int32_t x, int32_t y, const int err[3]) {
    const int32_t W = Dib.Width(), H = Dib.Height();
    auto give = [&](uint8_t* p, int weight) {
        for (int c = 0; c < 3; ++c) p[c] = AddClamped(p[c], err[c] * weight / 16);
    };
    uint8_t* row = Row(Dib, y);
    if (x < W - 1) give(row + 4 * (x + 1), 7);
    if (y < H - 1) {
        uint8_t* next = Row(Dib, y + 1);
        if (x > 0) give(next + 4 * (x - 1), 3);
        give(next + 4 * x, 5);
        if (x < W - 1) give(next + 4 * (x + 1), 1);
    }
}

}  // namespace

uint8_t* cDIBDither::InitializePalID(int32_t Width, int32_t Height, uint8_t BitCount) {
    const int64_t rowBytes = ((int64_t{BitCount} * Width + 31) / 32) * 4;
    if (rowBytes < 1 || Height < 1) return nullptr;
    if (rowBytes * Height > std::numeric_limits<int32_t>::max()) return nullptr;
    std::vector<uint8_t> fresh;
    if (!filterframe::TryResize(fresh, static_cast<size_t>(rowBytes * Height))) return nullptr;
    palID_.swap(fresh);
    rowBytes_ = static_cast<int32_t>(rowBytes);
    rows_ = Height;
    return palID_.data();
}

void cDIBDither::DitherToBlackAndWhite(cDib& Dib, int32_t ErrorDivisor) {
    if (Dib.hDIB() == 0 || ErrorDivisor == 0) return;
    const int32_t W = Dib.Width(), H = Dib.Height();
    if (InitializePalID(W, H, 1) == nullptr) return;
    int64_t k = 0;

    // The mean grey; the sum is 64-bit, as for any sum over a whole picture.
    int64_t sum = 0;
    for (int32_t y = 0; y < H; ++y) {
        const uint8_t* p = Row(Dib, y);
        for (int32_t x = 0; x < W; ++x, p += 4) sum += (p[0] + p[1] + p[2]) / 3;
        Progress(PassProgress(++k, 2));
    }
    const int64_t mean = sum / (int64_t{W} * H);

    // Stucki kernel, weights over 42: two to the right in this row, five in each of the next
    // two rows. Three error rows are kept and rolled after each row.
    std::array<std::vector<int32_t>, 3> err;
    for (auto& e : err) {
        if (!filterframe::TryResize(e, static_cast<size_t>(W))) return;
    }
    struct Cell {
        int dx, dy, weight;
    };
    static constexpr Cell kCells[12] = {{1, 0, 8}, {2, 0, 4},  {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4},
                                        {2, 1, 2}, {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4},  {1, 2, 2}, {2, 2, 1}};
    for (int32_t y = 0; y < H; ++y) {
        uint8_t* p = Row(Dib, y);
        uint8_t* bits = palID_.data() + static_cast<size_t>(y) * static_cast<size_t>(rowBytes_);
        int32_t* e0 = err[0].data();
        for (int32_t x = 0; x < W; ++x, p += 4) {
            int64_t v = (p[0] + p[1] + p[2]) / 3 + (int64_t{e0[x]} * 10) / ErrorDivisor;
            v = v < 0 ? 0 : (v > 255 ? 255 : v);
            // A pixel of grey 0 stays black: with an all-black picture the mean is 0, and
            // without this no value would lie below it, turning black into white.
            const int out = (v < mean || v == 0) ? 0 : 255;
            PutIndex(bits, x, 1, out);
            p[0] = p[1] = p[2] = static_cast<uint8_t>(out);
            const int e = static_cast<int>(v) - out;
            if (e == 0) continue;
            for (const Cell& c : kCells) {
                const int64_t tx = int64_t{x} + c.dx;
                if (c.dx > 0 && tx > W - 2) continue;
                if (c.dx < 0 && tx < 0) continue;
                if (c.dy > 0 && int64_t{y} + c.dy > H - 2) continue;
                err[static_cast<size_t>(c.dy)][static_cast<size_t>(tx)] += e * c.weight / 42;
            }
        }
        std::swap(err[0], err[1]);
        std::swap(err[1], err[2]);
        std::fill(err[2].begin(), err[2].end(), 0);
        Progress(PassProgress(++k, 2));
    }
    ProgressEnd();
}

void cDIBDither::DitherToGreyPalette(cDib& Dib, cDIBPal& Pal, bool DiffuseErrors) {
    if (Dib.hDIB() == 0) return;
    const int bits = BitCountFor(Pal.Count());
    if (bits == 0) return;
    const int32_t W = Dib.Width(), H = Dib.Height();
    if (InitializePalID(W, H, static_cast<uint8_t>(bits)) == nullptr) return;
    for (int32_t y = 0; y < H; ++y) {
        uint8_t* p = Row(Dib, y);
        uint8_t* row = palID_.data() + static_cast<size_t>(y) * static_cast<size_t>(rowBytes_);
        for (int32_t x = 0; x < W; ++x, p += 4) {
            const int grey = static_cast<int>(RoundHalfEven(0.587 * p[1] + 0.114 * p[0] + 0.299 * p[2]));
            int q;
            if (bits == 8) {
                q = grey;
                PutIndex(row, x, 8, grey);
            } else if (bits == 4) {
                const int i = static_cast<int>(RoundHalfEven(grey / 17.0));
                q = 17 * i;
                PutIndex(row, x, 4, i);
            } else {
                q = grey < 128 ? 0 : 255;
                PutIndex(row, x, 1, q);
            }
            if (DiffuseErrors) {
                p[0] = p[1] = p[2] = static_cast<uint8_t>(q);
                const int e = grey - q;
                if (3 * std::abs(e) > 3) {
                    const int err[3] = {e, e, e};
                    SpreadFloydSteinberg(Dib, x, y, err);
                }
            } else {
                p[0] = p[1] = p[2] = static_cast<uint8_t>(grey);
            }
        }
        Progress(y);
    }
    ProgressEnd();
}

void cDIBDither::DitherToColorPalette(cDib& Dib, cDIBPal& Pal, bool DiffuseErrors) {
    if (Dib.hDIB() == 0) return;
    const int bits = BitCountFor(Pal.Count());
    if (bits == 0 || Pal.hPal() == 0 || Pal.PalettePtr() == nullptr) return;
    const int32_t W = Dib.Width(), H = Dib.Height();
    if (InitializePalID(W, H, static_cast<uint8_t>(bits)) == nullptr) return;

    // All 256 slots exist, so an index the search finds past the count reads zeros.
    std::array<uint8_t, 1024> entries{};
    std::memcpy(entries.data(), Pal.PalettePtr(), static_cast<size_t>(Pal.Count()) * 4u);

    // Nearest entry of each colour of 16 levels a channel; the palette's slots hold red and
    // blue exchanged, so the search asks for the colour exchanged the same way.
    auto nearest = std::make_unique<std::array<uint8_t, 16 * 16 * 16>>();
    for (int b = 0; b < 16; ++b) {
        for (int g = 0; g < 16; ++g) {
            for (int r = 0; r < 16; ++r) {
                const uint32_t ref = uint32_t(17 * b) | (uint32_t(17 * g) << 8) | (uint32_t(17 * r) << 16);
                const int idx = Pal.GetNearestPaletteIndex(ref);
                (*nearest)[static_cast<size_t>((r * 16 + g) * 16 + b)] =
                    static_cast<uint8_t>(idx < 0 ? 0 : (idx > 255 ? 255 : idx));
            }
        }
    }
    std::array<uint8_t, 256> level{};
    for (int v = 0; v < 256; ++v) level[static_cast<size_t>(v)] = static_cast<uint8_t>((v + 8) / 17);

    for (int32_t y = 0; y < H; ++y) {
        uint8_t* p = Row(Dib, y);
        uint8_t* row = palID_.data() + static_cast<size_t>(y) * static_cast<size_t>(rowBytes_);
        for (int32_t x = 0; x < W; ++x, p += 4) {
            const int index =
                (*nearest)[static_cast<size_t>((level[p[2]] * 16 + level[p[1]]) * 16 + level[p[0]])];
            PutIndex(row, x, bits, index);
            const uint8_t* entry = &entries[static_cast<size_t>(index) * 4];
            const int err[3] = {p[0] - entry[0], p[1] - entry[1], p[2] - entry[2]};
            std::memcpy(p, entry, 4);
            if (DiffuseErrors && std::abs(err[0]) + std::abs(err[1]) + std::abs(err[2]) > 3) {
                SpreadFloydSteinberg(Dib, x, y, err);
            }
        }
        Progress(y);
    }
    ProgressEnd();
}

void cDIBDither::DitherToTrueColor(cDib& Dib) {
    if (Dib.hDIB() == 0) return;
    const int32_t H = Dib.Height();
    for (int32_t y = 0; y <= H; ++y) Progress(y);
    ProgressEnd();
}

int32_t cDIBDither::CountColors(cDib& Dib) {
    if (Dib.hDIB() == 0) return 0;
    // One bit per possible colour (2 MiB), so every picture is counted in full, however many
    // pairs of blue and red it holds.
    std::vector<uint64_t> seen;
    if (!filterframe::TryResize(seen, size_t{1} << 18)) return 0;
    const int32_t W = Dib.Width(), H = Dib.Height();
    int32_t count = 0;
    for (int32_t y = 0; y < H; ++y) {
        const uint8_t* p = Row(Dib, y);
        for (int32_t x = 0; x < W; ++x, p += 4) {
            const uint32_t c = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
            uint64_t& word = seen[c >> 6];
            const uint64_t bit = uint64_t{1} << (c & 63);
            count += (word & bit) == 0;
            word |= bit;
        }
    }
    return count;
}
