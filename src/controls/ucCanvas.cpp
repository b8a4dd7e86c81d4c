/*
 * Shows a picture on a child surface, zoomed and scrolled or fitted, and turns mouse input into
 * panning, crop frames and signals in picture pixels. Resize derives the surface's geometry, the
 * scroll range and the frame's scale factor; viewToPicture and RenderView rely on these, so it has
 * to run after the picture, zoom or fit mode changes. Mouse events from the surface and from the
 * background meet in the same three handlers, which update the scroll position or the frame and
 * repaint. Painting renders the picture, frame and drag outline into one image.
 */
#include "controls/ucCanvas.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "controls/CursorFile.h"
#include "controls/DibImage.h"
#include "controls/VbColor.h"
#include "controls/VbInput.h"
#include "platform/Globals.h"
#include "platform/Rounding.h"
#include "platform/qt/VectorState.h"

using namespace vbinput;

namespace {
int nearestInt(double v) {
    return rounding::RoundHalfEvenTo<int>(v);
}
// Zoomed sizes are computed in 64 bits and may not fit an int; limiting them here avoids a
// wrapped, possibly negative scroll range.
int clampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

constexpr int kAppWorkspace = 12;

}  // namespace

// The child that shows the picture: all its drawing is done by the view.
class ucCanvas::Surface : public QWidget {
public:
    explicit Surface(ucCanvas* owner) : QWidget(owner), owner_(owner) {
        // RenderView fills the whole surface, so Qt need not erase it first, which avoids flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // A click gives the surface the keyboard focus, without which its key presses would not
        // reach the view's event filter.
        setFocusPolicy(Qt::ClickFocus);
        setObjectName("iCanvas");
        // Hosts hear of every move over the picture, with or without a button held.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        owner_->paintSurface(p);
    }

private:
    ucCanvas* owner_;
};

ucCanvas::ucCanvas(QWidget* parent) : QWidget(parent) {
    iCanvas_ = new Surface(this);
    iCanvas_->setGeometry(-1, -1, 0, 0);
    iCanvas_->installEventFilter(this);

    mnuCropTop_ = new QMenu(this);
    mnuCropTop_->setObjectName("mnuCropTop");
    mnuCropTop_->setTitle("Crop");
    // The position in this list is the number passed to mnuCrop_Click, so reordering the captions
    // means changing its cases too. Position 2 is the separator.
    const char* captions[5] = {"Crop", "Copy", "-", "Remove frame", "Cancel"};
    for (int i = 0; i < 5; ++i) {
        QAction* a = mnuCropTop_->addAction(captions[i]);
        if (i == 2) a->setSeparator(true);
        a->setObjectName(QString("mnuCrop_%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { mnuCrop_Click(i); });
        mnuCrop_[i] = a;
    }

    DIB.Progress.connect([this](int32_t value) { emit DIBProgress(value); });
    DIB.ProgressEnd.connect([this] { emit DIBProgressEnd(); });
}

ucCanvas::~ucCanvas() = default;

// The frame is kept once made, so references returned here stay valid as long as the view. Because
// a call may create it, const methods cannot use it.
cFrame& ucCanvas::Frame() {
    if (!frame_) frame_ = std::make_unique<cFrame>();
    return *frame_;
}

// The drawing is done before this returns, unlike update(), so a long command shows its progress
// without going back to the event loop.
void ucCanvas::Repaint() {
    if (!iCanvas_->isVisible()) return;
    iCanvas_->repaint();
    // Commands repaint between their pixel steps.
    vectorstate::ClearUpper();
}

void ucCanvas::ShowCopy(const PixelView& picture) {
    // Pixels take 4 bytes, so 200 by 100 needs 80000. The product is taken in size_t to avoid int
    // overflow, and a null picture gives an empty range.
    const size_t bytes = picture.bits ? size_t(4) * size_t(picture.width) * size_t(picture.height) : 0;
    DIB.Adopt(picture.width, picture.height, PixelBytes(picture.bits, picture.bits + bytes));
    fitMode_ = true;
    Resize();
    Repaint();
}

// Lays the surface out in the view and recomputes what depends on its size. Without a picture the
// surface shrinks to nothing and the scroll values are left as they are.
void ucCanvas::Resize() {
    const int sw = width(), sh = height();
    if (DIB.hDIB() == 0) {
        iCanvas_->setGeometry(-1, -1, 0, 0);
        update();
    } else {
        if (!fitMode_) {
            // A picture 300 wide at zoom 4 is 1200 wide; in a view of 500 the surface takes all
            // 500 and the scroll range is 700. One 100 wide at zoom 2 needs only 200, so its range
            // is 0.
            const int64_t zw = int64_t{DIB.Width()} * zoom_, zh = int64_t{DIB.Height()} * zoom_;
            int viewW, viewH;
            if (sw < zw) {
                scrollMaxX_ = clampToInt(zw - sw);
                viewW = sw;
            } else {
                scrollMaxX_ = 0;
                viewW = static_cast<int>(zw);
            }
            if (sh < zh) {
                scrollMaxY_ = clampToInt(zh - sh);
                viewH = sh;
            } else {
                scrollMaxY_ = 0;
                viewH = static_cast<int>(zh);
            }
            // An axis that scrolls starts at 0, while one that fits is centred: 200 in a view of
            // 500 starts at 150.
            iCanvas_->setGeometry((sw - viewW) / 2, (sh - viewH) / 2, viewW, viewH);
            Frame().setScaleFactor(static_cast<float>(zoom_));
        } else {
            int l, t, w, h;
            DIB.GetBestFitInfo(sw, sh, l, t, w, h, false);
            iCanvas_->setGeometry(l, t, w, h);
            // The scale comes from the longer fitted side, where rounding to whole pixels matters
            // least. If 1000 by 500 were fitted as 333 by 167, the factor would be 0.333 rather
            // than 0.334. The scroll ranges are not changed here, so the zoomed position survives
            // a spell in fit mode.
            Frame().setScaleFactor(w > h ? static_cast<float>(w) / DIB.Width()
                                         : static_cast<float>(h) / DIB.Height());
        }
        // Keep the relative scroll position; a picture that becomes scrollable starts centred.
        scrollX_ = lastScrollMaxX_ != 0
                       ? nearestInt(static_cast<double>(lastScrollX_) * scrollMaxX_ / lastScrollMaxX_)
                       : nearestInt(scrollMaxX_ / 2.0);
        // Position 350 in a range of 700 becomes 950 when the range grows to 1900. A range that
        // was 0 and becomes 700 starts at 350.
        scrollY_ = lastScrollMaxY_ != 0
                       ? nearestInt(static_cast<double>(lastScrollY_) * scrollMaxY_ / lastScrollMaxY_)
                       : nearestInt(scrollMaxY_ / 2.0);
        // The remembered values may be replaced only now, as both axes above are scaled from the
        // old ones.
        lastScrollX_ = static_cast<float>(scrollX_);
        lastScrollY_ = static_cast<float>(scrollY_);
        lastScrollMaxX_ = static_cast<float>(scrollMaxX_);
        lastScrollMaxY_ = static_cast<float>(scrollMaxY_);
        update();
        Repaint();
        emit Resized();
    }
    if (workMode_ == ModePan && CanScroll())
        setPointer("cursors/handgrab.cur");
    else if (workMode_ == ModePickColor)
        setPointer("cursors/pick.cur");
    else
        setPointer(nullptr);
}

void ucCanvas::GetScrollInfo(int& HMax, int& VMax, int& HPos, int& VPos) const {
    HMax = scrollMaxX_;
    VMax = scrollMaxY_;
    HPos = scrollX_;
    VPos = scrollY_;
}

// Positions are held within the range: with a maximum of 700, -5 becomes 0 and 900 becomes 700.
// Scroll is not emitted, so a host that sets the position from its own scroll bar is not called
// back.
void ucCanvas::SetScrollInfo(int HPos, int VPos) {
    scrollX_ = std::min(std::max(HPos, 0), scrollMaxX_);
    scrollY_ = std::min(std::max(VPos, 0), scrollMaxY_);
    lastScrollX_ = static_cast<float>(scrollX_);
    lastScrollY_ = static_cast<float>(scrollY_);
    Repaint();
}

void ucCanvas::GetVisibleRect(int& Left, int& Top, int& Right, int& Bottom) const {
    // Whole division gives picture pixels: scroll 350 at zoom 4 on a surface 500 wide gives Left
    // 87 and Right 125 + 87 = 212.
    Left = scrollX_ / zoom_;
    Top = scrollY_ / zoom_;
    Right = iCanvas_->width() / zoom_ + Left;
    Bottom = iCanvas_->height() / zoom_ + Top;
}

// Only the frame's state changes; the old frame stays on the screen until the next repaint.
void ucCanvas::RemoveCropRectangle() {
    Frame().Clear();
}

// Entering pan mode drops the crop frame, while the other modes keep it. The pointer is reset
// first, so a mode without its own cursor gets the default one.
void ucCanvas::setWorkMode(int value) {
    setPointer(nullptr);
    if (value == ModePan) {
        RemoveCropRectangle();
        if (CanScroll()) setPointer("cursors/handflat.cur");
    } else if (value == ModePickColor) {
        setPointer("cursors/pick.cur");
    }
    workMode_ = value;
}

void ucCanvas::setPointer(const char* relativeName) {
    // The name is cleared before loading and set only on success, so PointerFile() names a cursor
    // that is really in use.
    pointerFile_.clear();
    iCanvas_->unsetCursor();
    if (!relativeName) return;
    // A missing or unreadable cursor file leaves the system's default pointer.
    if (auto c = LoadCursorFile(gDataFolder + relativeName)) {
        iCanvas_->setCursor(*c);
        pointerFile_ = QString::fromUtf8(relativeName);
    }
}

// At scroll 350 and factor 4, view position 50 is picture column (50 + 350) / 4 = 100. Rounding
// down keeps positions just outside the picture negative: -1 at scroll 0 becomes -1, where
// truncation would give column 0.
void ucCanvas::viewToPicture(long vx, long vy, long& px, long& py) {
    const float f = Frame().ScaleFactor();
    const double sx = fitMode_ ? 0 : scrollX_, sy = fitMode_ ? 0 : scrollY_;
    px = static_cast<long>(std::floor((vx + sx) / f));
    py = static_cast<long>(std::floor((vy + sy) / f));
}

// The rectangle passed in is only an output. Subtracting the scroll position moves the frame's
// scaled rectangle into surface coordinates, which drawFocusRect expects.
void ucCanvas::pictureRectToView(RectL& r) {
    Frame().GetFrameRect(r.Left, r.Top, r.Right, r.Bottom, true);
    const long sx = fitMode_ ? 0 : scrollX_, sy = fitMode_ ? 0 : scrollY_;
    r.Left -= sx;
    r.Right -= sx;
    r.Top -= sy;
    r.Bottom -= sy;
}

QImage ucCanvas::RenderView() {
    const int W = iCanvas_->width(), H = iCanvas_->height();
    if (DIB.hDIB() == 0 || W <= 0 || H <= 0) return QImage();
    QImage img(W, H, QImage::Format_RGB32);
    // This colour remains wherever the maps below find no picture pixel.
    img.fill(vbcolor::ToQColor(static_cast<long>(0x80000000u | kAppWorkspace)));

    // Per axis: the destination start and width and the source start and width of the stretch.
    auto axis = [&](int view, int scroll, int scrollMax, int picture, std::vector<int>& map) {
        int64_t dst, dstW, src, srcW;
        if (!fitMode_ && scrollMax != 0) {
            // At scroll 350, zoom 4 and view 500, the stretch starts at -2, is 508 wide and reads
            // 127 pixels from column 87. View column 0 then shows column 87 and view column 2
            // shows 88. The two extra pixels cover the partly visible ones at the edges.
            dst = -(scroll % zoom_);
            dstW = int64_t(view / zoom_) * zoom_ + 2 * int64_t(zoom_);
            src = scroll / zoom_;
            srcW = view / zoom_ + 2;
        } else {
            // An axis without scrolling stretches the whole picture over the view: 100 pixels on
            // 200 columns show each one twice.
            dst = 0;
            dstW = view;
            src = 0;
            srcW = picture;
        }
        // -1 marks a view position with no source pixel; the copy loop skips it and leaves the
        // background.
        map.assign(static_cast<size_t>(view), -1);
        for (int v = 0; v < view; ++v) {
            const int64_t u = v - dst;
            if (u < 0 || u >= dstW) continue;
            const int64_t s = src + u * srcW / dstW;
            if (s >= 0 && s < picture) map[static_cast<size_t>(v)] = static_cast<int>(s);
        }
    };
    // Mapping columns and rows once needs W + H divisions instead of one for each pixel drawn.
    std::vector<int> cols, rows;
    axis(W, scrollX_, scrollMaxX_, DIB.Width(), cols);
    axis(H, scrollY_, scrollMaxY_, DIB.Height(), rows);

    // Only the visible part is read; rows are bottom-up in the picture.
    const uint8_t* bits = DIB.lpBits();
    const size_t stride = static_cast<size_t>(DIB.BytesPerScanLine());
    for (int y = 0; y < H; ++y) {
        if (rows[static_cast<size_t>(y)] < 0) continue;
        const auto* src = reinterpret_cast<const uint32_t*>(
            bits + static_cast<size_t>(DIB.Height() - 1 - rows[static_cast<size_t>(y)]) * stride);
        auto* dst = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < W; ++x) {
            const int c = cols[static_cast<size_t>(x)];
            // The top byte is forced to 0xFF, as Format_RGB32 requires, whatever the picture holds
            // there.
            if (c >= 0) dst[x] = src[c] | 0xFF000000u;
        }
    }
    // The frame is drawn over the pixels and shifted by the scroll position, so it moves with the
    // picture.
    if (fitMode_)
        Frame().PaintToDC(img, 0, 0);
    else
        Frame().PaintToDC(img, -scrollX_, -scrollY_);
    // The drag outline comes last and takes no offset, since it is already in surface coordinates.
    drawFocusRect(img);
    return img;
}

void ucCanvas::drawFocusRect(QImage& img) const {
    const RectL& r = focusRect_;
    if (r.IsEmpty()) return;
    // A dotted band drawn by inverting every other pixel, as the system's focus rectangle.
    auto invert = [&](long x, long y) {
        // The bounds test is needed because a dragged outline may reach beyond the surface, and
        // writing there would leave the image's memory.
        if (x < 0 || y < 0 || x >= img.width() || y >= img.height() || ((x + y) & 1)) return;
        auto* px = reinterpret_cast<QRgb*>(img.scanLine(static_cast<int>(y))) + x;
        *px = (*px ^ 0x00FFFFFFu) | 0xFF000000u;
    };
    // Right and Bottom are exclusive. The inner test matters for an outline one pixel high:
    // inverting the same pixel twice would restore it.
    for (long x = r.Left; x < r.Right; ++x) {
        invert(x, r.Top);
        if (r.Bottom - 1 != r.Top) invert(x, r.Bottom - 1);
    }
    // The sides skip the top and bottom rows, so the corners are not inverted a second time.
    for (long y = r.Top + 1; y < r.Bottom - 1; ++y) {
        invert(r.Left, y);
        if (r.Right - 1 != r.Left) invert(r.Right - 1, y);
    }
}

void ucCanvas::paintSurface(QPainter& p) {
    const QImage img = RenderView();
    if (!img.isNull()) p.drawImage(0, 0, img);
}

void ucCanvas::paintEvent(QPaintEvent*) {
    // The application-workspace colour around the picture.
    QPainter p(this);
    // The surface's area is cut out, so the background is not painted where the child draws
    // itself.
    QRegion bg(0, 0, width(), height());
    if (iCanvas_->width() > 0 && iCanvas_->height() > 0) bg -= QRegion(iCanvas_->geometry());
    p.setClipRegion(bg);
    p.fillRect(rect(), vbcolor::ToQColor(static_cast<long>(0x80000000u | kAppWorkspace)));
}

void ucCanvas::resizeEvent(QResizeEvent*) {
    Resize();
}

// Positions are relative to the surface and may be negative or past its edge when the press was on
// the background. Without a picture no drag starts, but MouseDown is still emitted.
void ucCanvas::handleMouseDown(int button, int shift, int x, int y) {
    long px, py;
    if (DIB.hDIB() != 0) {
        if (workMode_ == ModePan && CanScroll()) setPointer("cursors/handgrab.cur");
        viewToPicture(x, y, px, py);
        // The menu blocks here until it closes, and a chosen item has its effect before the lines
        // below run.
        if (Frame().IsPointInFrame(px, py) && button == 2) mnuCropTop_->exec(QCursor::pos());
        if (button == 1 && workMode_ == ModeCropFrame) {
            Frame().Init(0, 0, DIB.Width(), DIB.Height());
            Repaint();
        }
        // Only the left button starts a drag. For a crop the stored position stays the fixed
        // corner; for panning it advances with the pointer.
        buttonDown_ = button == 1;
        lastX_ = x;
        lastY_ = y;
    }
    // The position is worked out again because the menu may have cropped the picture and changed
    // the scale or scroll since.
    viewToPicture(x, y, px, py);
    emit MouseDown(button, shift, static_cast<int>(px), static_cast<int>(py));
}

void ucCanvas::handleMouseMove(int button, int shift, int x, int y) {
    if (buttonDown_) {
        if (workMode_ == ModePan) {
            // The picture follows the pointer: moving from 100 to 90 adds 10 to the scroll
            // position.
            scrollX_ = lastX_ - x + scrollX_;
            scrollY_ = lastY_ - y + scrollY_;
            scrollX_ = std::min(std::max(scrollX_, 0), scrollMaxX_);
            scrollY_ = std::min(std::max(scrollY_, 0), scrollMaxY_);
            // Advancing the start point makes the next move count only its own distance.
            lastX_ = x;
            lastY_ = y;
            // Dragging on against the edge leaves the clamped position unchanged, so nothing is
            // redrawn or signalled.
            if (lastScrollX_ != scrollX_ || lastScrollY_ != scrollY_) {
                Repaint();
                emit Scroll();
            }
            lastScrollX_ = static_cast<float>(scrollX_);
            lastScrollY_ = static_cast<float>(scrollY_);
        } else if (workMode_ == ModeCropFrame) {
            long x0, y0, x1, y1;
            viewToPicture(lastX_, lastY_, x0, y0);
            viewToPicture(x, y, x1, y1);
            Frame().SetFrameRect(x0, y0, x1, y1, false);
            // The outline is reset first, so a frame dragged back to nothing does not leave the
            // previous one showing.
            focusRect_ = {};
            if (!Frame().IsFrameEmpty()) pictureRectToView(focusRect_);
            Repaint();
        }
    }
    long px, py;
    viewToPicture(x, y, px, py);
    emit MouseMove(button, shift, static_cast<int>(px), static_cast<int>(py));
}

void ucCanvas::handleMouseUp(int button, int shift, int x, int y) {
    if (workMode_ == ModePan && CanScroll()) setPointer("cursors/handflat.cur");
    // The drag outline is removed and the frame completed before the repaint, which therefore
    // shows the finished state.
    focusRect_ = {-1, -1, -1, -1};
    if (buttonDown_ && workMode_ == ModeCropFrame) Frame().Crop();
    Repaint();
    // The flag is cleared after the crop test above, which needs it. Releasing whichever button
    // ends the drag.
    buttonDown_ = false;
    long px, py;
    viewToPicture(x, y, px, py);
    emit MouseUp(button, shift, static_cast<int>(px), static_cast<int>(py));
}

// Handles the surface's mouse and key events on its behalf. Returning true ends the handling of an
// event; false lets the surface treat it as usual.
bool ucCanvas::eventFilter(QObject* watched, QEvent* e) {
    if (watched != iCanvas_) return QWidget::eventFilter(watched, e);
    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            captured_ = true;
            handleMouseDown(vbButton(m->button()), vbShift(m->modifiers()), nearestInt(m->position().x()),
                            nearestInt(m->position().y()));
            return true;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            handleMouseMove(vbButtons(m->buttons()), vbShift(m->modifiers()), nearestInt(m->position().x()),
                            nearestInt(m->position().y()));
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(e);
            // The capture lasts until the last held button is released.
            captured_ = m->buttons() != Qt::NoButton;
            handleMouseUp(vbButton(m->button()), vbShift(m->modifiers()), nearestInt(m->position().x()),
                          nearestInt(m->position().y()));
            return true;
        }
        case QEvent::MouseButtonDblClick:
            // Qt sends this in place of the second press, so it is handled as a left press at the
            // stored position, giving the coming release a press to match.
            handleMouseDown(1, 0, lastX_, lastY_);
            return true;
        case QEvent::KeyPress:
            // Keys are not reported during a drag, so a host's shortcut cannot act in the middle
            // of one.
            if (!buttonDown_) {
                auto* k = static_cast<QKeyEvent*>(e);
                emit KeyDown(vbKeyCode(k->key()), vbShift(k->modifiers()));
            }
            return false;
        default:
            return false;
    }
}

// A press on the background is handled as a press on the picture, in its coordinates, and the
// following moves and the release stay with the picture.
void ucCanvas::mousePressEvent(QMouseEvent* e) {
    captured_ = true;
    handleMouseDown(vbButton(e->button()), vbShift(e->modifiers()),
                    nearestInt(e->position().x()) - iCanvas_->x(),
                    nearestInt(e->position().y()) - iCanvas_->y());
}

void ucCanvas::mouseMoveEvent(QMouseEvent* e) {
    // Moves count only after a press has been captured, so the pointer crossing the background
    // reports nothing.
    if (!captured_) return;
    handleMouseMove(vbButtons(e->buttons()), vbShift(e->modifiers()),
                    nearestInt(e->position().x()) - iCanvas_->x(),
                    nearestInt(e->position().y()) - iCanvas_->y());
}

void ucCanvas::mouseReleaseEvent(QMouseEvent* e) {
    captured_ = e->buttons() != Qt::NoButton;
    handleMouseUp(vbButton(e->button()), vbShift(e->modifiers()),
                  nearestInt(e->position().x()) - iCanvas_->x(),
                  nearestInt(e->position().y()) - iCanvas_->y());
}

void ucCanvas::mouseDoubleClickEvent(QMouseEvent*) {
    handleMouseDown(1, 0, lastX_, lastY_);
}

// Copies the framed pixels into a new image the size of the frame. It fails on an empty frame, a
// missing picture or a failed allocation, and callers then leave the picture and clipboard alone.
bool ucCanvas::copyFramedArea(cDib& target) {
    long l = 0, t = 0, r = 0, b = 0;
    Frame().GetFrameRect(l, t, r, b, false);
    if (r <= l || b <= t || DIB.hDIB() == 0) return false;
    if (!target.Create(static_cast<int>(r - l), static_cast<int>(b - t), 0)) return false;
    const long W = DIB.Width(), H = DIB.Height(), tw = r - l, th = b - t;
    // Parts of the frame outside the picture stay black.
    for (long y = 0; y < th; ++y) {
        const long sy = t + y;
        if (sy < 0 || sy >= H) continue;
        // These bounds keep the copy inside the picture. A frame from -3 to 7 copies 7 pixels,
        // starting at target column 3; one from 95 to 105 on a picture 100 wide copies only the
        // first 5.
        const long x0 = std::max(0L, -l), x1 = std::min(tw, W - l);
        if (x1 <= x0) continue;
        // Both images store their bottom row first, so the row number is flipped on each side.
        // Rows are 4 bytes a pixel with no padding.
        const uint8_t* src = DIB.lpBits() + static_cast<size_t>(H - 1 - sy) * 4 * W + 4 * (l + x0);
        uint8_t* dst = target.lpBits() + static_cast<size_t>(th - 1 - y) * 4 * tw + 4 * x0;
        std::memcpy(dst, src, static_cast<size_t>(4 * (x1 - x0)));
    }
    return true;
}

void ucCanvas::mnuCrop_Click(int Index) {
    switch (Index) {
        case 0: {
            // The crop goes through a temporary image because DIB.Create replaces the pixels it is
            // copied from.
            cDib temp;
            if (!copyFramedArea(temp)) return;
            if (!DIB.Create(temp.Width(), temp.Height(), 0)) return;
            std::memcpy(DIB.lpBits(), temp.lpBits(), static_cast<size_t>(temp.Size()));
            // The frame's coordinates belong to the old picture, so it is cleared before Resize
            // lays out the new one.
            Frame().Clear();
            Resize();
            Repaint();
            emit Crop();
            break;
        }
        case 1: {
            cDib temp;
            if (copyFramedArea(temp)) QApplication::clipboard()->setImage(DibToQImage(temp));
            break;
        }
        case 3:
            RemoveCropRectangle();
            Repaint();
            break;
        // Cancel and the separator change nothing.
        default:
            break;
    }
}
