#include "effects/frmWarp.h"

#include <QComboBox>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <new>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "controls/ucProgress.h"
#include "effects/DibImage.h"
#include "imaging/cDib.h"
#include "platform/qt/QueuedCall.h"

namespace {
constexpr float kPi = 3.14159265f;
}  // namespace

namespace Arctan {

float Arctan(float a, float b) {
    if (std::fabs(b) >= 0.01f) {
        float t = static_cast<float>(std::atan(static_cast<double>(a) / b));
        if (b < 0) t = t + kPi;
        return t;
    }
    return a < 0 ? -kPi / 2 : kPi / 2;
}

}  // namespace Arctan

frmWarp* frmWarp::Instance() {
    if (!gInstance || gInstance->Unloading()) gInstance = new frmWarp;
    return gInstance;
}

frmWarp* frmWarp::Existing() {
    return gInstance && !gInstance->Unloading() ? gInstance.data() : nullptr;
}

frmWarp::frmWarp() : EffectDialog("frmWarp", "Warp", BorderNone, QSize(458, 430)) {
    cboTransformation = new QComboBox(this);
    cboTransformation->setObjectName("cboTransformation");
    cboTransformation->setGeometry(24, 40, 161, 21);
    cboTransformation->addItems({"Fish Eye", "Twist", "Wave", "Small Top", "Wiggles", "Double Wave"});
    cboTransformation->setCurrentIndex(-1);
    cboTransformation->setPlaceholderText("Choose a transform");
    connect(cboTransformation, &QComboBox::currentIndexChanged, this, [this] { cboTransformation_Click(); });
    imgOriginal->move(24, 72);
    prgWarp = new ucProgress(this);
    prgWarp->setObjectName("prgWarp");
    prgWarp->setMax(100);
    prgWarp->hide();
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(100);
    connect(progressTimer_, &QTimer::timeout, this, [this] { showProgress(); });
    LayoutPreview();
}

void frmWarp::cboTransformation_Click() {
    Recompute();
}

frmWarp::Params frmWarp::Params::For(int index, QSize size) {
    Params p;
    p.index = static_cast<int16_t>(index);
    p.cx = static_cast<float>(size.width()) / 2;
    p.cy = static_cast<float>(size.height()) / 2;
    p.R = static_cast<float>(size.width() * 0.75);
    return p;
}

namespace {

// A wave's height at v, and the wiggle's widening at y.
inline float Wave(float v) {
    return static_cast<float>((std::sin(v / 50 * kPi) + 1) * 10);
}
inline float Wiggle(float y) {
    return static_cast<float>(std::sin(y / 50 * kPi) / 2 + 1.5);
}

// The source point of transform `Index` (-1: none) for the point (x, y). `atX` is the wave's
// height at x (Wave, Double Wave), `atY` the wave's height (Double Wave) or the wiggle's
// widening (Wiggles) at y: a pass over the pixels works them out once a column or a row.
template <int Index>
inline bool MapPoint(const frmWarp::Params& p, float x, float y, float atX, float atY, float& x0, float& y0) {
    float nx = x, ny = y;
    if constexpr (Index == 0 || Index == 1) {
        const float dx = x - p.cx, dy = y - p.cy;
        const float r =
            static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
        if (r == 0) {
            nx = p.cx;
            ny = p.cy;
        } else if constexpr (Index == 0) {  // Fish Eye
            const float q = 1 - r / p.R;
            if (q == 0 || p.R == 0) return false;
            const float f = (1 / q - 1) * (p.R / 2);
            nx = dx * f / r + p.cx;
            ny = dy * f / r + p.cy;
        } else {  // Twist
            // The point turned to the angle a = Arctan(dx, dy) - r / 50 + pi / 2 at distance r.
            // The arc tangent's own cosine and sine are dy / r and dx / r, so r cos a and r sin a
            // come from the sine and cosine of r / 50 alone.
            const float turn = r / 50;
            const float s = std::sin(turn), c = std::cos(turn);
            nx = p.cx + (dy * s - dx * c);
            ny = p.cy + (dx * s + dy * c);
        }
    } else if constexpr (Index == 2) {  // Wave
        ny = y - atX + 5;
    } else if constexpr (Index == 3) {  // Small Top
        nx = p.cx - 2 * (p.cx - x) * p.cy / (y + 1);
    } else if constexpr (Index == 4) {  // Wiggles
        nx = p.cx - atY * (p.cx - x);
    } else if constexpr (Index == 5) {  // Double Wave
        nx = x - atY + 5;
        ny = y - atX + 5;
    }
    if (!std::isfinite(nx) || !std::isfinite(ny)) return false;
    x0 = nx;
    y0 = ny;
    return true;
}

template <int Index>
inline float AtRow(float y) {
    if constexpr (Index == 4) return Wiggle(y);
    if constexpr (Index == 5) return Wave(y);
    return 0;
}

template <int Index>
constexpr bool WavesAlongX() {
    return Index == 2 || Index == 5;
}

// The pixels of a 32-bit picture, read without a call per row.
struct Pixels {
    explicit Pixels(const QImage& image)
        : bits(image.constBits()), stride(image.bytesPerLine()), w(image.width()), h(image.height()) {}
    const uint32_t* Row(int y) const { return reinterpret_cast<const uint32_t*>(bits + y * stride); }
    // Asks for the pixels that Sample reads at (x0, y0) to be brought into the cache.
    void Prefetch(float x0, float y0) const {
        if (!(x0 >= 0 && y0 >= 0 && x0 < static_cast<float>(w) && y0 < static_cast<float>(h))) return;
        const int ix = static_cast<int>(x0), iy = static_cast<int>(y0);
        __builtin_prefetch(Row(iy) + ix);
        __builtin_prefetch(Row(std::min(iy + 1, h - 1)) + ix);
    }
    const uchar* bits;
    qsizetype stride;
    int w, h;
};

// The source pixel at (x0, y0), mixed from the four pixels around it (the neighbour beyond the
// last row or column is that row or column); white outside the picture.
inline uint32_t Sample(const Pixels& from, float x0, float y0) {
    const int w = from.w, h = from.h;
    if (!(x0 >= 0 && y0 >= 0 && x0 < static_cast<float>(w) && y0 < static_cast<float>(h))) return 0xFFFFFFFFu;
    // Not negative here, so the whole part is the point cut short.
    const int ix = static_cast<int>(x0), iy = static_cast<int>(y0);
    const int ix1 = std::min(ix + 1, w - 1), iy1 = std::min(iy + 1, h - 1);
    const float fx = x0 - static_cast<float>(ix), fy = y0 - static_cast<float>(iy);
    const uint32_t* row0 = from.Row(iy);
    const uint32_t* row1 = from.Row(iy1);
    const uint32_t v00 = row0[ix], v01 = row1[ix], v10 = row0[ix1], v11 = row1[ix1];
#if defined(__SSE2__)
    // The three channels side by side, each with the very operations of the loop below; the
    // conversion rounds halves to even, and the packing keeps each channel within 0 to 255.
    const __m128i zero = _mm_setzero_si128();
    const auto lanes = [zero](uint32_t v) {
        return _mm_cvtepi32_ps(
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), zero), zero));
    };
    const __m128 ax = _mm_set1_ps(1 - fx), ay = _mm_set1_ps(1 - fy), bx = _mm_set1_ps(fx),
                 by = _mm_set1_ps(fy);
    const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(lanes(v00), ax), ay),
                                                        _mm_mul_ps(_mm_mul_ps(lanes(v01), ax), by)),
                                             _mm_mul_ps(_mm_mul_ps(lanes(v10), bx), ay)),
                                  _mm_mul_ps(_mm_mul_ps(lanes(v11), bx), by));
    const __m128i whole = _mm_cvtps_epi32(_mm_max_ps(sum, _mm_setzero_ps()));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(whole, zero), zero);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(bytes)) | 0xFF000000u;
#else
    uint32_t pixel = 0xFF000000u;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const auto c = [shift](uint32_t v) { return static_cast<float>((v >> shift) & 0xFF); };
        const float v =
            c(v00) * (1 - fx) * (1 - fy) + c(v01) * (1 - fx) * fy + c(v10) * fx * (1 - fy) + c(v11) * fx * fy;
        // Adding and taking away 2^23 rounds a value from 0 to 2^23 to the nearest whole number,
        // halves to even, without a call.
        const float rounded = (std::max(v, 0.0f) + 8388608.0f) - 8388608.0f;
        pixel |= static_cast<uint32_t>(std::min(rounded, 255.0f)) << shift;
    }
    return pixel;
#endif
}

// A new 32-bit picture in the program's own memory for large blocks, which a large picture fills
// with a few hundred page faults instead of tens of thousands; null when the memory is short.
QImage NewImage(QSize size) {
    const qsizetype stride = qsizetype(size.width()) * 4;
    const size_t bytes = size_t(stride) * size_t(std::max(size.height(), 0));
    if (size.isEmpty() || bytes / 4 / size_t(size.width()) != size_t(size.height())) return {};
    auto* bits = static_cast<uchar*>(::operator new(bytes, std::nothrow));
    if (!bits) return {};
    return QImage(
        bits, size.width(), size.height(), stride, QImage::Format_RGB32,
        [](void* p) { ::operator delete(p); }, bits);
}

// The work is handed to the threads in parts (blocks of rows, or rings round the centre for
// the twist), each thread taking the next free part; pixels are mapped in runs of this many
// before they are sampled.
constexpr int kBlockRows = 16;
constexpr double kRingWidth = 4;
constexpr int kRunPixels = 32;

// The warp of `from` into `to` for transform `Index`: result pixel (x, y) stands for the
// picture's point (x sx, y sy), whose source point is read at (x0 / sx, y0 / sy).
template <int Index>
bool WarpPixels(const Pixels& from, QImage& to, const frmWarp::Params& p, float sx, float sy, int threads,
                const std::atomic<bool>* cancel, std::atomic<int64_t>* pixelsDone) {
    const int w = to.width(), h = to.height();
    const float toSourceX = 1 / sx, toSourceY = 1 / sy;
    std::vector<float> waveAtX;
    if constexpr (WavesAlongX<Index>()) {
        waveAtX.resize(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x) waveAtX[static_cast<size_t>(x)] = Wave(static_cast<float>(x) * sx);
    }
    const auto map = [&](int x, int y, float atY, float& x0, float& y0) {
        const float atX = WavesAlongX<Index>() ? waveAtX[static_cast<size_t>(x)] : 0.0f;
        return MapPoint<Index>(p, static_cast<float>(x) * sx, static_cast<float>(y) * sy, atX, atY, x0, y0);
    };
    // A failed mapping reuses the last point that mapped before it in the order of the rows, as
    // one pass over the rows would, whatever order the pixels are worked in.
    const auto mapOrCarry = [&](int x, int y, float atY, float& x0, float& y0) {
        if (map(x, y, atY, x0, y0)) return;
        for (int64_t i = int64_t{y} * w + x - 1; i >= 0; --i) {
            const int py = static_cast<int>(i / w);
            if (map(static_cast<int>(i % w), py, AtRow<Index>(static_cast<float>(py) * sy), x0, y0)) return;
        }
        x0 = y0 = 0;
    };
    uchar* const bits = to.bits();
    const qsizetype stride = to.bytesPerLine();
    // The pixels from `left` to `right` (not included) of row y that `wanted` accepts: mapped
    // first, asking for the source pixels each needs while the rest maps, then sampled. Nearly
    // every pixel of a twist reads memory that no cache holds.
    const auto run = [&](int y, int left, int right, auto&& wanted) {
        auto* out = reinterpret_cast<uint32_t*>(bits + y * stride);
        const float atY = AtRow<Index>(static_cast<float>(y) * sy);
        float x0 = 0, y0 = 0;
        int runX[kRunPixels];
        float sourceX[kRunPixels], sourceY[kRunPixels];
        int64_t count = 0;
        for (int x = left; x < right;) {
            int n = 0;
            for (; x < right && n < kRunPixels; ++x) {
                if (!wanted(x)) continue;
                mapOrCarry(x, y, atY, x0, y0);
                runX[n] = x;
                sourceX[n] = x0 * toSourceX;
                sourceY[n] = y0 * toSourceY;
                from.Prefetch(sourceX[n], sourceY[n]);
                ++n;
            }
            for (int i = 0; i < n; ++i) out[runX[i]] = Sample(from, sourceX[i], sourceY[i]);
            count += n;
        }
        return count;
    };
    const auto all = [](int) { return true; };

    // The twist carries neighbouring pixels far round, but a ring round the centre onto itself:
    // worked ring by ring, the pixels read the source a ring at a time, which the caches hold.
    constexpr bool byRings = Index == 1;
    const double centreX = p.cx / sx, centreY = p.cy / sy;
    // Ring k holds the pixels whose squared distance d2 from the centre lies from (k w)^2 up to
    // ((k + 1) w)^2, w the ring's width: exact in doubles, so every pixel lies in one ring.
    const auto distance2 = [&](int x, int y) {
        const double dx = x - centreX, dy = y - centreY;
        return dx * dx + dy * dy;
    };
    const auto ringOf = [&](int x, int y) {
        return static_cast<int>(std::sqrt(distance2(x, y)) / kRingWidth);
    };
    int parts = (h + kBlockRows - 1) / kBlockRows;
    if constexpr (byRings)
        parts = 1 + std::max({ringOf(0, 0), ringOf(w - 1, 0), ringOf(0, h - 1), ringOf(w - 1, h - 1)});
    const auto ring = [&](int k) {
        const double inner = k * kRingWidth, outer = inner + kRingWidth;
        const int top = std::max(0, static_cast<int>(std::floor(centreY - outer)) - 1);
        const int bottom = std::min(h - 1, static_cast<int>(std::ceil(centreY + outer)) + 1);
        int64_t count = 0;
        const double inner2 = inner * inner, outer2 = outer * outer;
        const auto inRing = [&](int y) {
            return [&, y](int x) {
                const double d2 = distance2(x, y);
                return d2 >= inner2 && d2 < outer2;
            };
        };
        for (int y = top; y <= bottom; ++y) {
            const double dy = y - centreY;
            const double outerHalf = std::sqrt(std::max(0.0, outer * outer - dy * dy));
            const double innerHalf = std::abs(dy) < inner ? std::sqrt(inner * inner - dy * dy) : -1;
            // The ring's pixels of this row lie in one stretch, or in two round the hole, each
            // widened by a pixel; the ring test keeps exactly the ring's own.
            const int outLeft = std::max(0, static_cast<int>(std::floor(centreX - outerHalf)) - 1);
            const int outRight = std::min(w, static_cast<int>(std::ceil(centreX + outerHalf)) + 2);
            if (innerHalf < 2) {
                count += run(y, outLeft, outRight, inRing(y));
                continue;
            }
            const int holeLeft = static_cast<int>(std::ceil(centreX - innerHalf)) + 1;
            const int holeRight = static_cast<int>(std::floor(centreX + innerHalf));
            count += run(y, outLeft, std::min(holeLeft, outRight), inRing(y));
            count += run(y, std::max(holeRight, outLeft), outRight, inRing(y));
        }
        return count;
    };
    const auto rows = [&](int block) {
        int64_t count = 0;
        for (int y = block * kBlockRows; y < std::min((block + 1) * kBlockRows, h); ++y)
            count += run(y, 0, w, all);
        return count;
    };

    std::atomic<int> nextPart{0};
    std::atomic<bool> stopped{false};
    const auto work = [&] {
        for (;;) {
            const int part = nextPart.fetch_add(1, std::memory_order_relaxed);
            if (part >= parts) return;
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                stopped = true;
                return;
            }
            const int64_t count = byRings ? ring(part) : rows(part);
            if (pixelsDone) pixelsDone->fetch_add(count, std::memory_order_relaxed);
        }
    };
    const int wanted = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
    const int count = std::clamp(wanted, 1, std::max(1, parts));
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<size_t>(count - 1));
    for (int i = 1; i < count; ++i) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
    return !stopped;
}

}  // namespace

bool frmWarp::WarpMap(const Params& p, float x, float y, float& x0, float& y0) {
    switch (p.index) {
        case 0:
            return MapPoint<0>(p, x, y, 0, 0, x0, y0);
        case 1:
            return MapPoint<1>(p, x, y, 0, 0, x0, y0);
        case 2:
            return MapPoint<2>(p, x, y, Wave(x), 0, x0, y0);
        case 3:
            return MapPoint<3>(p, x, y, 0, 0, x0, y0);
        case 4:
            return MapPoint<4>(p, x, y, 0, AtRow<4>(y), x0, y0);
        case 5:
            return MapPoint<5>(p, x, y, Wave(x), AtRow<5>(y), x0, y0);
        default:
            return MapPoint<-1>(p, x, y, 0, 0, x0, y0);
    }
}

QImage frmWarp::ApplyWarp(const QImage& from, const Params& p) {
    return WarpPicture(from, p, from.size(), 1);
}

QImage frmWarp::WarpPicture(const QImage& source, const Params& p, QSize fullSize, int threads,
                            const std::atomic<bool>* cancel, std::atomic<int64_t>* pixelsDone) {
    const QImage from = source.depth() == 32 ? source : source.convertToFormat(QImage::Format_RGB32);
    QImage to = NewImage(from.size());
    if (to.isNull() || fullSize.isEmpty()) return {};
    // Result pixel (x, y) stands for the picture's point (x sx, y sy); 1 for the picture itself.
    const float sx = static_cast<float>(fullSize.width()) / static_cast<float>(from.width());
    const float sy = static_cast<float>(fullSize.height()) / static_cast<float>(from.height());
    const Pixels pixels(from);
    bool done = false;
    switch (p.index) {
        case 0:
            done = WarpPixels<0>(pixels, to, p, sx, sy, threads, cancel, pixelsDone);
            break;
        case 1:
            done = WarpPixels<1>(pixels, to, p, sx, sy, threads, cancel, pixelsDone);
            break;
        case 2:
            done = WarpPixels<2>(pixels, to, p, sx, sy, threads, cancel, pixelsDone);
            break;
        case 3:
            done = WarpPixels<3>(pixels, to, p, sx, sy, threads, cancel, pixelsDone);
            break;
        case 4:
            done = WarpPixels<4>(pixels, to, p, sx, sy, threads, cancel, pixelsDone);
            break;
        case 5:
            done = WarpPixels<5>(pixels, to, p, sx, sy, threads, cancel, pixelsDone);
            break;
        default:
            done = WarpPixels<-1>(pixels, to, p, sx, sy, threads, cancel, pixelsDone);
            break;
    }
    return done ? to : QImage();
}

// The worker that warps the whole picture: its threads read the source, count the finished
// rows and, once through, tell the dialog on its own thread.
class frmWarp::Job {
public:
    Job(QImage source, const Params& p, frmWarp* dialog, int number)
        : pixels(int64_t{source.width()} * source.height()) {
        thread_ = std::thread([this, source = std::move(source), p, dialog, number] {
            result = WarpPicture(source, p, source.size(), 0, &cancel, &done);
            // A job stopped meanwhile is gone when this arrives, and a later one has its own number.
            queuedcall::Post(dialog, [dialog, number] {
                if (dialog->job_ && dialog->jobNumber_ == number) dialog->jobDone();
            });
        });
    }
    ~Job() {
        cancel = true;
        thread_.join();
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    const int64_t pixels;
    std::atomic<bool> cancel{false};
    std::atomic<int64_t> done{0};
    QImage result;

private:
    std::thread thread_;
};

frmWarp::~frmWarp() {
    if (job_) {
        job_.reset();
        if (EffectTarget* target = Target()) target->EffectRunning(false);
    }
}

// The previews show a copy at their own size, so that picking a transform costs little
// however large the picture is; the picture itself is only read again on OK.
QImage frmWarp::TakeSource(EffectTarget& target) {
    const QImage full = target.EffectImage();
    if (full.isNull()) return {};
    fullSize_ = full.size();
    const QSize box = picBaseSize->size();
    if (full.width() <= box.width() && full.height() <= box.height()) return full.copy();
    return full.scaled(full.size().scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)),
                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void frmWarp::ApplyEffect() {
    const QSize full = fullSize_.isValid() ? fullSize_ : picOriginal_.size();
    params_ = Params::For(cboTransformation->currentIndex(), full);
    ShowResult(WarpPicture(picOriginal_, params_, full, 1));
    imgResult->resize(imgOriginal->size());
    LayoutPreview();
}

// OK warps the target's picture as it is now, on worker threads; the target holds still
// until the result is in or Cancel stops the work.
void frmWarp::Accept() {
    EffectTarget* target = Target();
    target->EffectRunning(true);
    QImage source = target->EffectImage();
    if (source.isNull()) {
        target->EffectRunning(false);
        AcceptDone(false);
        return;
    }
    const Params p = Params::For(params_.index, source.size());
    job_ = std::make_unique<Job>(std::move(source), p, this, ++jobNumber_);
    showWarping(true);
}

void frmWarp::jobDone() {
    std::unique_ptr<Job> job = std::move(job_);
    QImage result = std::move(job->result);
    job.reset();
    showWarping(false);
    EffectTarget* target = Target();
    if (!target) {
        AcceptDone(false);
        return;
    }
    target->EffectRunning(false);
    AcceptDone(target->TakeEffectImage(StepName(), std::move(result)));
}

bool frmWarp::StopAccept() {
    if (!job_) return false;
    job_.reset();
    showWarping(false);
    if (EffectTarget* target = Target()) target->EffectRunning(false);
    return true;
}

void frmWarp::showProgress() {
    if (job_ && job_->pixels > 0) prgWarp->setValue(static_cast<int>(100 * job_->done / job_->pixels));
}

void frmWarp::showWarping(bool on) {
    cboTransformation->setEnabled(!on);
    for (QWidget* w : std::initializer_list<QWidget*>{imgSave, lblSave}) w->setEnabled(!on);
    prgWarp->setValue(0);
    prgWarp->setVisible(on);
    if (on)
        progressTimer_->start();
    else
        progressTimer_->stop();
}

EffectOperation frmWarp::AcceptedOperation() const {
    // The warp of the picture as it is when OK is pressed, with the chosen transform.
    const int index = params_.index;
    return [index](cDib& dib) {
        const QImage image = effects::ImageFromDib(dib);
        if (image.isNull()) return;
        effects::DibFromImage(ApplyWarp(image, Params::For(index, image.size())), dib);
    };
}

void frmWarp::AfterLoad() {
    setTag2("306x184");
}

// The window fits round the previews, wide enough for the progress bar and the two buttons in
// the row under them. The close element keeps the frame's place at the top right.
void frmWarp::LayoutPreview() {
    constexpr int kMargin = 24, kLeastWidth = 360, kBelowPreviews = 68;
    const QRect source = imgOriginal->geometry();
    imgResult->setGeometry(source.right() + 1 + 5, source.top(), source.width(), source.height());
    const QRect result = imgResult->geometry();
    const int W = std::max(result.right() + 1 + kMargin, kLeastWidth),
              H = result.bottom() + 1 + kBelowPreviews;
    if (size() != QSize(W, H)) resize(W, H);
    PlaceButtons(W - 200, H - 50, W - 100, H - 50);
    prgWarp->setGeometry(kMargin, H - 47, W - 200 - kMargin - 12, 17);
}

void frmWarp::AfterOpen() {
    fullSize_ = picOriginal_.size();
    Recompute();
}
