#include "effects/frmWarp.h"

#include <QComboBox>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "controls/ucProgress.h"
#include "effects/DibImage.h"
#include "imaging/cDib.h"

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.570796325f;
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

bool frmWarp::WarpMap(const Params& p, float x, float y, float& x0, float& y0) {
    const float dx = x - p.cx, dy = y - p.cy;
    const float r =
        static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    const auto wave = [](float v) { return static_cast<float>((std::sin(v / 50 * kPi) + 1) * 10); };
    float nx = x, ny = y;
    switch (p.index) {
        case 0:  // Fish Eye
            if (r == 0) {
                nx = p.cx;
                ny = p.cy;
            } else {
                const float q = 1 - r / p.R;
                if (q == 0 || p.R == 0) return false;
                const float f = (1 / q - 1) * (p.R / 2);
                nx = dx * f / r + p.cx;
                ny = dy * f / r + p.cy;
            }
            break;
        case 1:  // Twist
            if (r == 0) {
                nx = p.cx;
                ny = p.cy;
            } else {
                const float a = Arctan::Arctan(dx, dy) - r / 50 + kHalfPi;
                nx = p.cx + r * static_cast<float>(std::cos(a));
                ny = p.cy + r * static_cast<float>(std::sin(a));
            }
            break;
        case 2:  // Wave
            ny = y - wave(x) + 5;
            break;
        case 3:  // Small Top
            nx = p.cx - 2 * (p.cx - x) * p.cy / (y + 1);
            break;
        case 4:  // Wiggles
            nx = p.cx - static_cast<float>(std::sin(y / 50 * kPi) / 2 + 1.5) * (p.cx - x);
            break;
        case 5:  // Double Wave
            nx = x - wave(y) + 5;
            ny = y - wave(x) + 5;
            break;
        default:
            break;
    }
    if (!std::isfinite(nx) || !std::isfinite(ny)) return false;
    x0 = nx;
    y0 = ny;
    return true;
}

namespace {

// The source pixel at (x0, y0) of `from`, mixed from the four pixels around it; white outside.
inline uint32_t Sample(const QImage& from, int w, int h, float x0, float y0) {
    if (!(x0 >= 0 && y0 >= 0 && x0 < static_cast<float>(w) && y0 < static_cast<float>(h))) return 0xFFFFFFFFu;
    const int ix = static_cast<int>(std::floor(x0)), iy = static_cast<int>(std::floor(y0));
    const int ix1 = std::min(ix + 1, w - 1), iy1 = std::min(iy + 1, h - 1);
    const float fx = x0 - static_cast<float>(ix), fy = y0 - static_cast<float>(iy);
    const auto* row0 = reinterpret_cast<const uint32_t*>(from.constScanLine(iy));
    const auto* row1 = reinterpret_cast<const uint32_t*>(from.constScanLine(iy1));
    const uint32_t v00 = row0[ix], v01 = row1[ix], v10 = row0[ix1], v11 = row1[ix1];
    uint32_t pixel = 0xFF000000u;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const auto c = [shift](uint32_t v) { return static_cast<float>((v >> shift) & 0xFF); };
        const float v =
            c(v00) * (1 - fx) * (1 - fy) + c(v01) * (1 - fx) * fy + c(v10) * fx * (1 - fy) + c(v11) * fx * fy;
        pixel |= static_cast<uint32_t>(std::clamp(std::nearbyint(v), 0.0f, 255.0f)) << shift;
    }
    return pixel;
}

// Rows are handed to the threads in blocks of this many, each taking the next free block.
constexpr int kBlockRows = 32;

}  // namespace

QImage frmWarp::ApplyWarp(const QImage& from, const Params& p) {
    return WarpPicture(from, p, from.size(), 1);
}

QImage frmWarp::WarpPicture(const QImage& source, const Params& p, QSize fullSize, int threads,
                            const std::atomic<bool>* cancel, std::atomic<int>* rowsDone) {
    const QImage from = source.depth() == 32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const int w = from.width(), h = from.height();
    QImage to(w, h, QImage::Format_RGB32);
    if (to.isNull() || fullSize.isEmpty()) return {};
    // Result pixel (x, y) stands for the picture's point (x sx, y sy); 1 for the picture itself.
    const float sx = static_cast<float>(fullSize.width()) / static_cast<float>(w);
    const float sy = static_cast<float>(fullSize.height()) / static_cast<float>(h);
    const auto map = [&](int x, int y, float& x0, float& y0) {
        return WarpMap(p, static_cast<float>(x) * sx, static_cast<float>(y) * sy, x0, y0);
    };
    // A failed mapping reuses the point before it, across rows too: a block starts from the
    // last point that mapped before its first pixel, as one pass over the rows would.
    const auto carried = [&](int firstRow, float& x0, float& y0) {
        for (int64_t i = int64_t{firstRow} * w - 1; i >= 0; --i)
            if (map(static_cast<int>(i % w), static_cast<int>(i / w), x0, y0)) return;
        x0 = y0 = 0;
    };
    std::atomic<int> nextBlock{0};
    std::atomic<bool> stopped{false};
    uchar* const bits = to.bits();
    const qsizetype stride = to.bytesPerLine();
    const auto work = [&] {
        for (;;) {
            const int first = nextBlock.fetch_add(kBlockRows, std::memory_order_relaxed);
            if (first >= h) return;
            float x0 = 0, y0 = 0;
            carried(first, x0, y0);
            for (int y = first; y < std::min(first + kBlockRows, h); ++y) {
                if (cancel && cancel->load(std::memory_order_relaxed)) {
                    stopped = true;
                    return;
                }
                auto* out = reinterpret_cast<uint32_t*>(bits + y * stride);
                for (int x = 0; x < w; ++x) {
                    map(x, y, x0, y0);
                    out[x] = Sample(from, w, h, x0 / sx, y0 / sy);
                }
                if (rowsDone) rowsDone->fetch_add(1, std::memory_order_relaxed);
            }
        }
    };
    const int wanted = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
    const int count = std::clamp(wanted, 1, std::max(1, (h + kBlockRows - 1) / kBlockRows));
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<size_t>(count - 1));
    for (int i = 1; i < count; ++i) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
    if (stopped) return {};
    return to;
}

// The worker that warps the whole picture: its threads read the source, count the finished
// rows and, once through, tell the dialog on its own thread.
class frmWarp::Job {
public:
    Job(QImage source, const Params& p, frmWarp* dialog) : rows(source.height()) {
        thread_ = std::thread([this, source = std::move(source), p, dialog] {
            result = WarpPicture(source, p, source.size(), 0, &cancel, &done);
            QMetaObject::invokeMethod(
                dialog,
                [dialog, job = this] {
                    if (dialog->job_.get() == job) dialog->jobDone();
                },
                Qt::QueuedConnection);
        });
    }
    ~Job() {
        cancel = true;
        thread_.join();
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    const int rows;
    std::atomic<bool> cancel{false};
    std::atomic<int> done{0};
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
    job_ = std::make_unique<Job>(std::move(source), p, this);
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
    if (job_ && job_->rows > 0) prgWarp->setValue(static_cast<int>(100LL * job_->done / job_->rows));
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
