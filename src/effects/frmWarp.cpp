#include "effects/frmWarp.h"

#include <QComboBox>
#include <algorithm>
#include <cmath>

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
    connect(cboTransformation, &QComboBox::currentIndexChanged, this, [this] { cboTransformation_Click(); });
    imgOriginal->move(24, 72);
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

QImage frmWarp::ApplyWarp(const QImage& source, const Params& p) {
    const QImage from = source.depth() == 32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const int w = from.width(), h = from.height();
    QImage to(w, h, QImage::Format_RGB32);
    if (to.isNull()) return to;
    // Carried from pixel to pixel: a failed mapping reuses the point before it.
    float x0 = 0, y0 = 0;
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(to.scanLine(y));
        for (int x = 0; x < w; ++x) {
            WarpMap(p, static_cast<float>(x), static_cast<float>(y), x0, y0);
            if (!(x0 >= 0 && y0 >= 0 && x0 < static_cast<float>(w) && y0 < static_cast<float>(h))) {
                out[x] = 0xFFFFFFFFu;
                continue;
            }
            const int ix = static_cast<int>(std::floor(x0)), iy = static_cast<int>(std::floor(y0));
            const int ix1 = std::min(ix + 1, w - 1), iy1 = std::min(iy + 1, h - 1);
            const float fx = x0 - static_cast<float>(ix), fy = y0 - static_cast<float>(iy);
            const auto* row0 = reinterpret_cast<const uint32_t*>(from.constScanLine(iy));
            const auto* row1 = reinterpret_cast<const uint32_t*>(from.constScanLine(iy1));
            const uint32_t v00 = row0[ix], v01 = row1[ix], v10 = row0[ix1], v11 = row1[ix1];
            uint32_t pixel = 0xFF000000u;
            for (int shift = 16; shift >= 0; shift -= 8) {
                const auto c = [shift](uint32_t v) { return static_cast<float>((v >> shift) & 0xFF); };
                const float v = c(v00) * (1 - fx) * (1 - fy) + c(v01) * (1 - fx) * fy +
                                c(v10) * fx * (1 - fy) + c(v11) * fx * fy;
                pixel |= static_cast<uint32_t>(std::clamp(std::nearbyint(v), 0.0f, 255.0f)) << shift;
            }
            out[x] = pixel;
        }
    }
    return to;
}

void frmWarp::ApplyEffect() {
    params_ = Params::For(cboTransformation->currentIndex(), picOriginal_.size());
    ShowResult(ApplyWarp(picOriginal_, params_));
    imgResult->resize(imgOriginal->size());
    LayoutPreview();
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

void frmWarp::LayoutPreview() {
    const QRect source = imgOriginal->geometry();
    imgResult->setGeometry(source.right() + 1 + 5, source.top(), source.width(), source.height());
    const QRect result = imgResult->geometry();
    if (width() < result.right() + 1 || height() < result.bottom() + 1)
        resize(std::max(width(), result.right() + 1), std::max(height(), result.bottom() + 1));
    const int W = width(), H = height();
    if (imgClose()) {
        imgClose()->show();
        imgClose()->move(W - 70, 35);
    }
    PlaceButtons(W - 200, H - 50, W - 100, H - 50);
}
