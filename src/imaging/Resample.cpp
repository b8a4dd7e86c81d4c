#include "imaging/Resample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/Rounding.h"
#include "platform/Sanitizers.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace resample {

namespace {

// Catmull-Rom: the cubic convolution kernel with a = -0.5.
double catmullRom(double x) {
    x = std::fabs(x);
    if (x < 1.0) return (1.5 * x - 2.5) * x * x + 1.0;
    if (x < 2.0) return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
    return 0.0;
}

// For each output position along one axis: the first source index and `taps` weights over
// source indices start .. start + taps - 1, all inside the picture.
struct AxisWeights {
    int taps = 0;
    std::vector<int> start;
    std::vector<float> weight;  // taps per output position
};

AxisWeights makeWeights(int srcN, int dstN) {
    AxisWeights a;
    const double scale = static_cast<double>(srcN) / dstN;
    const double filterScale = std::max(1.0, scale);
    const double support = 2.0 * filterScale;
    a.taps = std::min(srcN, static_cast<int>(std::floor(2.0 * support)) + 1);
    a.start.resize(static_cast<size_t>(dstN));
    a.weight.assign(static_cast<size_t>(dstN) * a.taps, 0.0f);
    std::vector<double> w(static_cast<size_t>(a.taps));
    for (int i = 0; i < dstN; ++i) {
        const double centre = (i + 0.5) * scale - 0.5;
        const int left = static_cast<int>(std::ceil(centre - support));
        const int right = static_cast<int>(std::floor(centre + support));
        const int start = std::clamp(left, 0, srcN - a.taps);
        std::fill(w.begin(), w.end(), 0.0);
        double sum = 0;
        for (int j = left; j <= right; ++j) {
            const double k = catmullRom((j - centre) / filterScale);
            if (k == 0.0) continue;
            // Positions outside the picture take the border pixel.
            w[static_cast<size_t>(std::clamp(j, 0, srcN - 1) - start)] += k;
            sum += k;
        }
        a.start[static_cast<size_t>(i)] = start;
        for (int t = 0; t < a.taps; ++t)
            a.weight[static_cast<size_t>(i) * a.taps + t] =
                static_cast<float>(w[static_cast<size_t>(t)] / sum);
    }
    return a;
}

// Rounds to the nearest integer, halves to even, after clamping to 0..255: adding 1.5 x 2^23
// leaves the rounded value in the low mantissa bits (and vectorises, unlike lrintf).
inline uint8_t toByte(float v) {
    v = std::min(255.0f, std::max(0.0f, v)) + 12582912.0f;
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return static_cast<uint8_t>(bits);
}

constexpr int kChunk = 1024;  // floats of a row worked at a time, to stay in the first-level cache

// acc[i] = w * row[i] for the first source row of a window, acc[i] += w * row[i] for the rest.
LUMARIND_PROCESSOR_CLONES void verticalTaps(float* __restrict acc, const uint8_t* const* rows,
                                            const float* weights, int taps, int n) {
    for (int c0 = 0; c0 < n; c0 += kChunk) {
        const int c1 = std::min(n, c0 + kChunk);
        {
            const uint8_t* __restrict r = rows[0];
            const float w = weights[0];
            for (int i = c0; i < c1; ++i) acc[i] = w * static_cast<float>(r[i]);
        }
        for (int t = 1; t < taps; ++t) {
            const uint8_t* __restrict r = rows[t];
            const float w = weights[t];
            for (int i = c0; i < c1; ++i) acc[i] += w * static_cast<float>(r[i]);
        }
    }
}

#if defined(__x86_64__)
// The same with AVX2 in 16-bit fixed point: weights scaled by 2^14, two source rows at a time
// multiplied and added pairwise (vpmaddwd), and every 32 bytes of the row kept in registers
// over all taps, so the window's rows are read once and nothing is stored between taps.
__attribute__((target("avx2"))) void verticalTapsAvx2(float* __restrict acc, const uint8_t* const* rows,
                                                      const int16_t* weights, int taps, int n) {
    const __m256 scale = _mm256_set1_ps(1.0f / 16384.0f);
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i a0 = _mm256_setzero_si256(), a1 = a0, a2 = a0, a3 = a0;
        for (int t = 0; t < taps; t += 2) {
            const uint8_t* r0 = rows[t] + i;
            // An odd last tap pairs with itself at weight 0.
            const bool pair = t + 1 < taps;
            const uint8_t* r1 = pair ? rows[t + 1] + i : r0;
            const uint32_t w1 = pair ? static_cast<uint16_t>(weights[t + 1]) : 0u;
            const __m256i w =
                _mm256_set1_epi32(static_cast<int>(static_cast<uint16_t>(weights[t]) | w1 << 16));
            const __m256i x0 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r0)));
            const __m256i y0 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r1)));
            const __m256i x1 =
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 16)));
            const __m256i y1 =
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 16)));
            a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi16(x0, y0), w));
            a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi16(x0, y0), w));
            a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi16(x1, y1), w));
            a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi16(x1, y1), w));
        }
        // The unpacks work per 128-bit lane: put the elements back in row order.
        _mm256_storeu_ps(acc + i,
                         _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_permute2x128_si256(a0, a1, 0x20)), scale));
        _mm256_storeu_ps(acc + i + 8,
                         _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_permute2x128_si256(a0, a1, 0x31)), scale));
        _mm256_storeu_ps(acc + i + 16,
                         _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_permute2x128_si256(a2, a3, 0x20)), scale));
        _mm256_storeu_ps(acc + i + 24,
                         _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_permute2x128_si256(a2, a3, 0x31)), scale));
    }
    for (; i < n; ++i) {
        int32_t sum = 0;
        for (int t = 0; t < taps; ++t) sum += weights[t] * rows[t][i];
        acc[i] = static_cast<float>(sum) / 16384.0f;
    }
}

bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

// The weights in 16-bit fixed point (scaled by 2^14), rounded so that each window still sums
// to exactly 2^14.
std::vector<int16_t> fixedWeights(const AxisWeights& a) {
    std::vector<int16_t> out(a.weight.size());
    const size_t n = a.start.size();
    for (size_t i = 0; i < n; ++i) {
        int sum = 0, largest = 0;
        for (int t = 0; t < a.taps; ++t) {
            const size_t at = i * a.taps + t;
            out[at] = rounding::RoundHalfEvenTo<int16_t>(a.weight[at] * 16384.0f);
            sum += out[at];
            if (out[at] > out[i * a.taps + largest]) largest = t;
        }
        out[i * a.taps + largest] = static_cast<int16_t>(out[i * a.taps + largest] + (16384 - sum));
    }
    return out;
}

// One output pixel of the horizontal pass.
inline void horizontalPixel(uint8_t* __restrict out, const float* __restrict line, const AxisWeights& ax,
                            int x) {
    const int taps = ax.taps;
    const float* __restrict w = ax.weight.data() + static_cast<size_t>(x) * taps;
    const float* __restrict p = line + static_cast<size_t>(ax.start[static_cast<size_t>(x)]) * 4;
    float b = 0, g = 0, r = 0;
    for (int t = 0; t < taps; ++t) {
        b += w[t] * p[t * 4];
        g += w[t] * p[t * 4 + 1];
        r += w[t] * p[t * 4 + 2];
    }
    out[x * 4] = toByte(b);
    out[x * 4 + 1] = toByte(g);
    out[x * 4 + 2] = toByte(r);
    out[x * 4 + 3] = 0;
}

LUMARIND_PROCESSOR_CLONES void horizontalTaps(uint8_t* __restrict out, const float* __restrict line,
                                              const AxisWeights& ax, int dstW) {
    for (int x = 0; x < dstW; ++x) horizontalPixel(out, line, ax, x);
}

#if defined(__x86_64__)
// The same with AVX2 and FMA: two output pixels at a time, one in each 128-bit lane, their four
// channels multiplied and added over every tap at once. The sums are rounded half to even and
// clamped as toByte does; only the order of rounding inside the fused multiply-add differs.
__attribute__((target("avx2,fma"))) void horizontalTapsAvx2(uint8_t* __restrict out,
                                                            const float* __restrict line,
                                                            const AxisWeights& ax, int dstW) {
    const int taps = ax.taps;
    const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
    int x = 0;
    for (; x + 1 < dstW; x += 2) {
        const float* w0 = ax.weight.data() + static_cast<size_t>(x) * taps;
        const float* w1 = w0 + taps;
        const float* p0 = line + static_cast<size_t>(ax.start[static_cast<size_t>(x)]) * 4;
        const float* p1 = line + static_cast<size_t>(ax.start[static_cast<size_t>(x) + 1]) * 4;
        __m256 acc = _mm256_setzero_ps();
        for (int t = 0; t < taps; ++t) {
            const __m256 v = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p0 + t * 4)),
                                                  _mm_loadu_ps(p1 + t * 4), 1);
            const __m256 w =
                _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_set1_ps(w0[t])), _mm_set1_ps(w1[t]), 1);
            acc = _mm256_fmadd_ps(v, w, acc);
        }
        const __m256i rounded = _mm256_cvtps_epi32(acc);
        const __m128i words =
            _mm_packs_epi32(_mm256_castsi256_si128(rounded), _mm256_extracti128_si256(rounded, 1));
        const __m128i bytes = _mm_and_si128(_mm_packus_epi16(words, words), colours);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + static_cast<size_t>(x) * 4), bytes);
    }
    for (; x < dstW; ++x) horizontalPixel(out, line, ax, x);
}

bool haveFma() {
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return have;
}
#endif

std::atomic<bool> gVectorHorizontal{true};

bool validSizes(const PixelView& src, int dstW, int dstH) {
    return src.bits && src.width > 0 && src.height > 0 && dstW > 0 && dstH > 0 &&
           int64_t{4} * dstW * dstH <= INT32_MAX;
}

}  // namespace

bool Bicubic(const PixelView& src, int dstW, int dstH, PixelBytes& out) {
    if (!validSizes(src, dstW, dstH)) {
        out.clear();
        return false;
    }
    try {
        const AxisWeights ax = makeWeights(src.width, dstW);
        const AxisWeights ay = makeWeights(src.height, dstH);
        const size_t srcRow = static_cast<size_t>(src.width) * 4;
        // One row of vertically filtered source pixels at a time: no intermediate picture of
        // the source's size is ever made.
        std::vector<float> line(srcRow);
        std::vector<const uint8_t*> rows(static_cast<size_t>(ay.taps));
#if defined(__x86_64__)
        const bool avx2 = haveAvx2();
        const bool horizontalAvx2 = haveFma() && gVectorHorizontal.load(std::memory_order_relaxed);
        const std::vector<int16_t> fixedY = avx2 ? fixedWeights(ay) : std::vector<int16_t>{};
#endif
        // Every byte of the result is written: a block `out` brings is written over as it is.
        out.resize(static_cast<size_t>(dstW) * dstH * 4);
        for (int y = 0; y < dstH; ++y) {
            const int start = ay.start[static_cast<size_t>(y)];
            for (int t = 0; t < ay.taps; ++t)
                rows[static_cast<size_t>(t)] = src.bits + static_cast<size_t>(start + t) * srcRow;
#if defined(__x86_64__)
            if (avx2) {
                verticalTapsAvx2(line.data(), rows.data(), fixedY.data() + static_cast<size_t>(y) * ay.taps,
                                 ay.taps, static_cast<int>(srcRow));
            } else
#endif
                verticalTaps(line.data(), rows.data(), ay.weight.data() + static_cast<size_t>(y) * ay.taps,
                             ay.taps, static_cast<int>(srcRow));
            uint8_t* to = out.data() + static_cast<size_t>(y) * dstW * 4;
#if defined(__x86_64__)
            if (horizontalAvx2) {
                horizontalTapsAvx2(to, line.data(), ax, dstW);
                continue;
            }
#endif
            horizontalTaps(to, line.data(), ax, dstW);
        }
    } catch (const std::bad_alloc&) {
        out = {};
        return false;
    }
    return true;
}

void UseVectorHorizontalPass(bool use) {
    gVectorHorizontal = use;
}

bool Nearest(const PixelView& src, int dstW, int dstH, PixelBytes& out) {
    if (!validSizes(src, dstW, dstH)) {
        out.clear();
        return false;
    }
    try {
        // The source pixel under each output pixel's centre.
        std::vector<int> column(static_cast<size_t>(dstW));
        for (int x = 0; x < dstW; ++x)
            column[static_cast<size_t>(x)] = static_cast<int>(
                std::min<int64_t>(src.width - 1, (int64_t{2} * x + 1) * src.width / (int64_t{2} * dstW)));
        // Every byte of the result is written: a block `out` brings is written over as it is.
        out.resize(static_cast<size_t>(dstW) * dstH * 4);
        for (int y = 0; y < dstH; ++y) {
            const int sy = static_cast<int>(
                std::min<int64_t>(src.height - 1, (int64_t{2} * y + 1) * src.height / (int64_t{2} * dstH)));
            const uint8_t* from = src.bits + static_cast<size_t>(sy) * src.width * 4;
            uint8_t* to = out.data() + static_cast<size_t>(y) * dstW * 4;
            for (int x = 0; x < dstW; ++x) {
                const uint8_t* p = from + static_cast<size_t>(column[static_cast<size_t>(x)]) * 4;
                to[x * 4] = p[0];
                to[x * 4 + 1] = p[1];
                to[x * 4 + 2] = p[2];
                to[x * 4 + 3] = 0;
            }
        }
    } catch (const std::bad_alloc&) {
        out = {};
        return false;
    }
    return true;
}

}  // namespace resample
