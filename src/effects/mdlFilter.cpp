#include "effects/mdlFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "imaging/filters/Rnd.h"
#include "platform/Rounding.h"

namespace mdlFilter {

namespace {

inline int R(uint32_t p) {
    return static_cast<int>((p >> 16) & 0xFF);
}
inline int G(uint32_t p) {
    return static_cast<int>((p >> 8) & 0xFF);
}
inline int B(uint32_t p) {
    return static_cast<int>(p & 0xFF);
}
// A pixel from three channels, each above 255 taken as 255 (no filter passes a negative one).
inline uint32_t Pack(int r, int g, int b) {
    return 0xFF000000u | static_cast<uint32_t>(std::min(r, 255)) << 16 |
           static_cast<uint32_t>(std::min(g, 255)) << 8 | static_cast<uint32_t>(std::min(b, 255));
}
// A 0x00BBGGRR colour value as a pixel of the picture, and back.
inline uint32_t FromColorValue(long c) {
    const uint32_t v = static_cast<uint32_t>(c);
    return 0xFF000000u | (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
}
// round(m / d) for m >= 0, halves to the even neighbour.
inline int RoundDiv(int m, int d) {
    const int q = m / d, rem = m % d;
    return 2 * rem > d || (2 * rem == d && (q & 1)) ? q + 1 : q;
}

// The rows of `region` in order, reporting progress every 64 rows.
template <typename RowFn>
void Rows(const QRect& region, const Progress& progress, RowFn&& fn) {
    const int total = region.height();
    for (int y = region.top(); y <= region.bottom(); ++y) {
        fn(y);
        const int done = y - region.top() + 1;
        if (progress && (done % 64 == 0 || done == total)) progress(done, total);
    }
}

// A filter that reads and writes each pixel of the region by itself.
template <typename PixelFn>
void Direct(QImage& pic, const QRect& region, const Progress& progress, PixelFn&& fn) {
    Rows(region, progress, [&](int y) {
        auto* row = reinterpret_cast<uint32_t*>(pic.scanLine(y));
        for (int x = region.left(); x <= region.right(); ++x) row[x] = fn(row[x]);
    });
}

// The filters that read neighbours see only the pixels as they were before the filter. Each
// keeps copies of the few rows it still needs once they are overwritten (one to six rows),
// so that no pixel sees another pixel's new value and no copy of the whole picture is made.

// Copies of the region's rows, `count` of them in a ring: row y lives in slot y % count.
class RowRing {
public:
    RowRing(const QImage& pic, const QRect& region, int count)
        : pic_(pic),
          left_(region.left()),
          width_(region.width()),
          count_(count),
          rows_(static_cast<size_t>(width_) * static_cast<size_t>(count)) {}
    // Copies row y as it is now into its slot.
    void Keep(int y) {
        const auto* from = reinterpret_cast<const uint32_t*>(pic_.constScanLine(y)) + left_;
        std::copy(from, from + width_, slot(y));
    }
    // The kept row y, indexed by the picture's x.
    const uint32_t* Row(int y) const { return slot(y) - left_; }

private:
    uint32_t* slot(int y) const {
        return const_cast<uint32_t*>(rows_.data()) +
               static_cast<size_t>(y % count_) * static_cast<size_t>(width_);
    }
    const QImage& pic_;
    int left_, width_, count_;
    std::vector<uint32_t> rows_;
};

inline const uint32_t* ConstRow(const QImage& pic, int y) {
    return reinterpret_cast<const uint32_t*>(pic.constScanLine(y));
}

// A pixel's three channels in 16-bit lanes of a 64-bit word, so that sums of up to nine
// pixels add lane by lane.
inline uint64_t Lanes(uint32_t p) {
    return (uint64_t{p} & 0xFF0000u) << 16 | (uint64_t{p} & 0xFF00u) << 8 | (p & 0xFFu);
}

void RunBlur(QImage& pic, const QRect& region, const Progress& progress) {
    if (region.width() < 3 || region.height() < 3) return;
    // The row above and the row itself as they were; the row below is not written yet.
    RowRing kept(pic, region, 2);
    kept.Keep(region.top());
    std::vector<uint64_t> column(static_cast<size_t>(region.right()) + 1);
    Rows(region.adjusted(1, 1, -1, -1), progress, [&](int y) {
        kept.Keep(y);
        const uint32_t *up = kept.Row(y - 1), *mid = kept.Row(y), *down = ConstRow(pic, y + 1);
        // The sums of each column's three pixels, then of three columns.
        for (int x = region.left(); x <= region.right(); ++x)
            column[static_cast<size_t>(x)] = Lanes(up[x]) + Lanes(mid[x]) + Lanes(down[x]);
        auto* out = reinterpret_cast<uint32_t*>(pic.scanLine(y));
        for (int x = region.left() + 1; x < region.right(); ++x) {
            const uint64_t sum = column[static_cast<size_t>(x) - 1] + column[static_cast<size_t>(x)] +
                                 column[static_cast<size_t>(x) + 1];
            // The divisor is 10, not 9: the blur also darkens a little.
            out[x] = Pack(RoundDiv(static_cast<int>(sum >> 32), 10),
                          RoundDiv(static_cast<int>(sum >> 16 & 0xFFFF), 10),
                          RoundDiv(static_cast<int>(sum & 0xFFFF), 10));
        }
    });
}

// Each column moves up or down by round(K x sin(x)), x in radians.
void RunShift(QImage& pic, const QRect& region, double k, const Progress& progress) {
    std::vector<int> shift(static_cast<size_t>(region.width()));
    int lo = 0, hi = 0;
    for (int x = region.left(); x <= region.right(); ++x) {
        const int s = rounding::RoundHalfEvenTo<int>(k * std::sin(static_cast<double>(x)));
        shift[static_cast<size_t>(x - region.left())] = s;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    const QRect targets = QRect(region.left(), region.top() + lo, region.width(), region.height() + hi - lo)
                              .intersected(pic.rect());
    // Strip by strip of 64 columns: the strip's pixels are copied as they were, then each
    // target pixel takes the one source pixel its column moves onto it.
    constexpr int kStrip = 64;
    std::vector<uint32_t> strip(static_cast<size_t>(std::min(kStrip, region.width())) *
                                static_cast<size_t>(region.height()));
    for (int left = region.left(); left <= region.right(); left += kStrip) {
        const int right = std::min(left + kStrip - 1, region.right()), width = right - left + 1;
        for (int y = region.top(); y <= region.bottom(); ++y)
            std::copy(ConstRow(pic, y) + left, ConstRow(pic, y) + right + 1,
                      strip.begin() + static_cast<ptrdiff_t>(y - region.top()) * width);
        for (int t = targets.top(); t <= targets.bottom(); ++t) {
            auto* out = reinterpret_cast<uint32_t*>(pic.scanLine(t));
            for (int x = left; x <= right; ++x) {
                const int y = t - shift[static_cast<size_t>(x - region.left())];
                if (y >= region.top() && y <= region.bottom())
                    out[x] = strip[static_cast<size_t>(y - region.top()) * static_cast<size_t>(width) +
                                   static_cast<size_t>(x - left)];
            }
        }
        if (progress) progress(right - region.left() + 1, region.width());
    }
}

void RunDiffuse(QImage& pic, const QRect& region, const Progress& progress) {
    const QRect inner = region.adjusted(2, 2, -3, -3);
    if (inner.width() <= 0 || inner.height() <= 0) return;
    const uint64_t rows = static_cast<uint64_t>(inner.height());
    // The offset of one draw, -2 to 2 (3 when a draw rounds up to 1 in single precision).
    const auto d = [](double u) { return static_cast<int>(std::floor(5.0f * static_cast<float>(u) - 2.0f)); };
    // Rows y - 2 to y + 3 as they were, in a ring of six.
    RowRing kept(pic, region, 6);
    for (int y = inner.top() - 2; y < inner.top() + 3; ++y) kept.Keep(y);
    // Pixels are visited column by column, each taking the next four draws; the rows are
    // worked in memory order with every pixel's draws looked up by its place in that order.
    // The generator's state before a pixel's first draw, a column further on at each step.
    const uint64_t columnStep = 4 * rows * rnd::kGamma;
    Rows(inner, progress, [&](int y) {
        kept.Keep(y + 3);
        auto* out = reinterpret_cast<uint32_t*>(pic.scanLine(y));
        uint64_t z = rnd::gState + 4 * static_cast<uint64_t>(y - inner.top()) * rnd::kGamma;
        for (int x = inner.left(); x <= inner.right(); ++x, z += columnStep) {
            const int d1 = d(rnd::Mix(z + rnd::kGamma)), d2 = d(rnd::Mix(z + 2 * rnd::kGamma)),
                      d3 = d(rnd::Mix(z + 3 * rnd::kGamma)), d4 = d(rnd::Mix(z + 4 * rnd::kGamma));
            out[x] = Pack(R(kept.Row(y + d1)[x]), G(kept.Row(y)[x + d2]), B(kept.Row(y + d3)[x + d4]));
        }
    });
    rnd::Skip(4 * rows * static_cast<uint64_t>(inner.width()));
}

void RunEmboss(QImage& pic, const QRect& region, const Progress& progress) {
    if (region.width() < 2 || region.height() < 2) return;
    // Each pixel reads itself and the pixel below right, which is not written yet.
    Rows(region.adjusted(0, 0, 0, -1), progress, [&](int y) {
        const uint32_t* below = ConstRow(pic, y + 1);
        auto* out = reinterpret_cast<uint32_t*>(pic.scanLine(y));
        for (int x = region.left(); x < region.right(); ++x) {
            const uint32_t p = out[x], q = below[x + 1];
            out[x] =
                Pack(std::abs(R(p) - R(q) - 128), std::abs(G(p) - G(q) - 128), std::abs(B(p) - B(q) - 128));
        }
    });
}

// Sharpen (K = 0.5) and Snow (K = 24): a + K x (a - the pixel above left), made positive.
void RunSharpen(QImage& pic, const QRect& region, bool snow, const Progress& progress) {
    if (region.width() < 2 || region.height() < 2) return;
    const auto channel = [snow](int v, int w) {
        // 0.5: round((3v - w) / 2), halves to even; the rounding is symmetric about 0.
        return snow ? std::abs(25 * v - 24 * w) : RoundDiv(std::abs(3 * v - w), 2);
    };
    // The row above as it was.
    RowRing kept(pic, region, 2);
    kept.Keep(region.top());
    Rows(region.adjusted(0, 1, 0, 0), progress, [&](int y) {
        kept.Keep(y);
        const uint32_t* above = kept.Row(y - 1);
        auto* out = reinterpret_cast<uint32_t*>(pic.scanLine(y));
        for (int x = region.left() + 1; x <= region.right(); ++x) {
            const uint32_t p = out[x], q = above[x - 1];
            out[x] = Pack(channel(R(p), R(q)), channel(G(p), G(q)), channel(B(p), B(q)));
        }
    });
}

uint32_t GrayBW(uint32_t p) {
    const int r = R(p), g = G(p), b = B(p);
    const int r1 = RoundDiv(std::abs((2 * g - b + r) * r), 256);
    const int g1 = RoundDiv(std::abs((2 * b - g + r1) * r1), 256);
    const int b1 = RoundDiv(std::abs((2 * b - g1 + r1) * g1), 256);
    const int v = RoundDiv(std::min(r1, 255) + std::min(g1, 255) + std::min(b1, 255), 3);
    return Pack(v, v, v);
}

}  // namespace

void SplitColor(int32_t Color, int32_t& R, int32_t& G, int32_t& B) {
    R = Color % 256;
    G = (Color / 256) % 256;
    B = (Color / 256) / 256;
}

QRect FilterPicture(int FilterIndex, QImage& picture, int& X1, int& Y1, int& X2, int& Y2,
                    const Progress& progress) {
    if (picture.isNull()) return {};
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    if (X1 == -1 && Y1 == -1 && X2 == -1 && Y2 == -1) {
        X1 = 0;
        Y1 = 0;
        X2 = picture.width() - 1;
        Y2 = picture.height() - 1;
    }
    const bool small = int64_t{Y2 - int64_t{Y1}} * (int64_t{X2} - X1) < 256;
    const int64_t left = std::max<int64_t>(X1, 0), top = std::max<int64_t>(Y1, 0);
    const int64_t right = std::min<int64_t>(X2, picture.width() - 1);
    const int64_t bottom = std::min<int64_t>(Y2, picture.height() - 1);
    if (left > right || top > bottom || FilterIndex < 0 || FilterIndex >= kFilterCount) return {};
    const QRect region(QPoint(static_cast<int>(left), static_cast<int>(top)),
                       QPoint(static_cast<int>(right), static_cast<int>(bottom)));
    QRect changed = region;

    switch (FilterIndex) {
        case BlackAndWhite:
            Direct(picture, region, progress, [](uint32_t p) {
                return R(p) >= 192 || G(p) >= 192 || B(p) >= 192 ? Pack(255, 255, 255) : Pack(0, 0, 0);
            });
            break;
        case Blur:
            RunBlur(picture, region, progress);
            break;
        case Light:
        case Dirty: {
            const int k = (FilterIndex == Light ? 1 : -1) * (small ? 2 : 32);
            std::array<uint8_t, 256> table{};
            for (int v = 0; v < 256; ++v)
                table[static_cast<size_t>(v)] = static_cast<uint8_t>(std::min(std::abs(v + k), 255));
            Direct(picture, region, progress, [&table](uint32_t p) {
                return Pack(table[static_cast<size_t>(R(p))], table[static_cast<size_t>(G(p))],
                            table[static_cast<size_t>(B(p))]);
            });
            break;
        }
        case Crease:
        case Wave: {
            const double k = FilterIndex == Crease ? 512 : 4;
            RunShift(picture, region, k, progress);
            changed =
                region.adjusted(0, -static_cast<int>(k), 0, static_cast<int>(k)).intersected(picture.rect());
            break;
        }
        case Diffuse:
            RunDiffuse(picture, region, progress);
            break;
        case Emboss:
            RunEmboss(picture, region, progress);
            break;
        case GrayBlackAndWhite:
            Direct(picture, region, progress, GrayBW);
            break;
        case Grayscale: {
            // 0.32 in single precision, summed green, red, blue as the formula has it.
            std::array<float, 256> part{};
            for (int v = 0; v < 256; ++v) part[static_cast<size_t>(v)] = 0.32f * static_cast<float>(v);
            Direct(picture, region, progress, [&part](uint32_t p) {
                const float s = part[static_cast<size_t>(G(p))] + part[static_cast<size_t>(R(p))] +
                                part[static_cast<size_t>(B(p))];
                const int v = rounding::RoundHalfEvenTo<int>(s);
                return Pack(v, v, v);
            });
            break;
        }
        case InvertColors:
            Direct(picture, region, progress, [](uint32_t p) { return p ^ 0x00FFFFFFu; });
            break;
        case ReplaceColor: {
            const uint32_t from = FromColorValue(gReplaceColorFrom) & 0xFFFFFFu;
            const uint32_t to = FromColorValue(gReplaceColorTo);
            Direct(picture, region, progress,
                   [from, to](uint32_t p) { return (p & 0xFFFFFFu) == from ? to : p; });
            break;
        }
        case Sharpen:
        case Snow:
            RunSharpen(picture, region, FilterIndex == Snow, progress);
            break;
        default:
            break;
    }
    return changed;
}

}  // namespace mdlFilter
