/*
 * Bends a picture around a clicked point as a lens would. A press on the source preview passes
 * through eventFilter to picOriginal_Click, which stores the centre and asks for a recompute;
 * ApplyEffect then runs Fisheye and lays the two pictures out again. A centre of (-1, -1) means
 * none chosen, and each new source must reset it, because the old point may lie outside the new
 * picture.
 */
#include "effects/frmFish.h"

#include <QMenuBar>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "effects/DDBHelper.h"
#include "platform/Rounding.h"

namespace {
// The result box keeps its designed size unless the picture is larger.
constexpr QSize kResultBox(161, 153);
constexpr int kTop = 32;
}  // namespace

frmFish* frmFish::Instance() {
    if (!gInstance || gInstance->Unloading()) gInstance = new frmFish;
    return gInstance;
}

frmFish* frmFish::Existing() {
    return gInstance && !gInstance->Unloading() ? gInstance.data() : nullptr;
}

frmFish::frmFish() : EffectDialog("frmFish", "Fish []", BorderSizable, QSize(400, 260)) {
    // This dialog has no accept or cancel element.
    for (QWidget* w : std::initializer_list<QWidget*>{imgSave, lblSave, imgExit, lblExit, imgClose()})
        w->hide();
    menuBar = new QMenuBar(this);
    mnuFile = menuBar->addMenu("&File");
    mnuFileOpen = mnuFile->addAction("&Open...");
    mnuFileOpen->setShortcut(QKeySequence("Ctrl+O"));
    mnuFileSaveAs = mnuFile->addAction("Save &As...");
    mnuFileSaveAs->setShortcut(QKeySequence("Ctrl+A"));
    connect(mnuFileOpen, &QAction::triggered, this, [this] { mnuFileOpen_Click(); });
    connect(mnuFileSaveAs, &QAction::triggered, this, [this] { mnuFileSaveAs_Click(); });
    // The source shows at its own size, so a click's position is a picture pixel.
    imgOriginal->setScaledContents(false);
    // Without this the label would let mouse events pass and the event filter would see no press.
    imgOriginal->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    imgOriginal->installEventFilter(this);
    imgResult->setScaledContents(false);
}

void frmFish::SetPicture(const QImage& picture) {
    if (Busy() || picture.isNull()) return;
    centre_ = {-1, -1};
    SetSource(picture.convertToFormat(QImage::Format_RGB32));
    layoutPictures();
}

void frmFish::AfterOpen() {
    centre_ = {-1, -1};
    layoutPictures();
}

void frmFish::layoutPictures() {
    imgOriginal->setGeometry(QRect(QPoint(8, kTop), picOriginal_.size()));
    // right() is the last column inside, so + 9 leaves 8 free: a source 200 wide at x 8 ends in
    // column 207 and the result starts at 216.
    imgResult->setGeometry(QRect(QPoint(imgOriginal->geometry().right() + 9, kTop), picResult_.size()));
    // The window only grows here; a smaller picture leaves its size alone.
    resize(std::max(width(), imgResult->geometry().right() + 9),
           std::max(height(), kTop + 8 + std::max(imgOriginal->height(), imgResult->height())));
}

bool frmFish::eventFilter(QObject* watched, QEvent* e) {
    if (watched == imgOriginal && e->type() == QEvent::MouseButtonPress) {
        const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
        picOriginal_Click(p.x(), p.y());
        return true;
    }
    return EffectDialog::eventFilter(watched, e);
}

void frmFish::picOriginal_Click(int x, int y) {
    // The centre must be a pixel of the source, as Fisheye takes its distances to the edges from
    // it.
    if (picOriginal_.isNull() || x < 0 || y < 0 || x >= picOriginal_.width() || y >= picOriginal_.height())
        return;
    centre_ = {x, y};
    Recompute();
}

void frmFish::ApplyEffect() {
    if (centre_.x() < 0) return;
    // Each side is widened on its own: a 100 x 400 picture gives a 161 x 400 result, whose surplus
    // columns come from the same mapping.
    ShowResult(Fisheye(picOriginal_, centre_.x(), centre_.y(), picOriginal_.size().expandedTo(kResultBox)));
    layoutPictures();
}

QImage frmFish::Fisheye(const QImage& source, int cx, int cy, QSize resultSize) {
    DDBHelper::PixelArray in;
    int16_t depth = 0;
    DDBHelper::GetBitmapPixels(source, in, depth);
    DDBHelper::PixelArray out;
    out.Resize(resultSize.width(), resultSize.height());
    const int w = in.Width(), h = in.Height();
    if (w == 0 || h == 0) return {};
    // The farther edge in each direction gives the farthest corner. The minimum of 1 keeps a
    // one-pixel picture from dividing by zero.
    const double farX = std::max(cx, w - 1 - cx), farY = std::max(cy, h - 1 - cy);
    const double radius = std::max(1.0, std::sqrt(farX * farX + farY * farY));
    const DDBHelper::RGBTriplet white{255, 255, 255};
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            const double dx = x - cx, dy = y - cy;
            const double r = std::sqrt(dx * dx + dy * dy);
            // r / R is the ratio of r^2 / R to r along the ray.
            const double scale = r < 1.0 ? 0.0 : r / radius;
            const double sx = cx + dx * scale, sy = cy + dy * scale;
            if (sx < 0 || sy < 0 || sx > w - 1 || sy > h - 1) {
                out(x, y) = white;
                continue;
            }
            // Neither coordinate is negative after the test above, so the cast rounds down.
            const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
            // In the last column or row the neighbour is the pixel itself, which avoids reading
            // past the edge.
            const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
            const double fx = sx - x0, fy = sy - y0;
            // The member pointer picks the channel; the two rows are mixed across first, then with
            // each other by fy.
            const auto mix = [&](uint8_t DDBHelper::RGBTriplet::*channel) {
                const double top = in(x0, y0).*channel * (1 - fx) + in(x1, y0).*channel * fx;
                const double bottom = in(x0, y1).*channel * (1 - fx) + in(x1, y1).*channel * fx;
                return rounding::RoundHalfEvenTo<uint8_t>(top * (1 - fy) + bottom * fy);
            };
            out(x, y) = {mix(&DDBHelper::RGBTriplet::blue), mix(&DDBHelper::RGBTriplet::green),
                         mix(&DDBHelper::RGBTriplet::red)};
        }
    QImage result;
    DDBHelper::SetBitmapPixels(result, depth, out);
    return result;
}
