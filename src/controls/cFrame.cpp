/*
 * Keeps a rectangle and its scaled copy, and draws the copy as a one-pixel patterned black and
 * white outline into an image. Changes to the frame or the factor recompute the copy through
 * ScaleRect, so PaintToDC can use it as it stands. RotateBrush only selects the next of eight
 * shifted patterns; the outline appears to move when the caller paints again.
 */
#include "controls/cFrame.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Rounding.h"

namespace {
constexpr std::array<uint8_t, 8> kPattern = {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99};

long roundHalfEven(double v) {
    return rounding::RoundHalfEvenTo<long>(v);
}
}  // namespace

cFrame::cFrame() {
    // Brush k is the pattern moved up by k rows, wrapping at 8.
    for (int k = 0; k < 8; ++k)
        for (int m = 0; m < 8; ++m) brushes_[k][m] = kPattern[(m + k) % 8];
}

void cFrame::Init(long Left, long Top, long Right, long Bottom) {
    bounds_ = {Left, Top, Right, Bottom};
    frameRect_ = {};
    scaledRect_ = {};
}

void cFrame::Clear() {
    frameRect_ = {};
    scaledRect_ = {};
}

void cFrame::SetFrameRect(long Left, long Top, long Right, long Bottom, bool ClipToBounds) {
    frameRect_ = {Left, Top, Right, Bottom};
    NormalizeRect(frameRect_);
    if (ClipToBounds)
        Crop();
    else
        ScaleRect();
}

void cFrame::Crop() {
    // Rectangles that do not overlap give a left edge at or past the right one, or the same
    // vertically; the frame then becomes empty.
    RectL r{std::max(frameRect_.Left, bounds_.Left), std::max(frameRect_.Top, bounds_.Top),
            std::min(frameRect_.Right, bounds_.Right), std::min(frameRect_.Bottom, bounds_.Bottom)};
    frameRect_ = (r.IsEmpty() || frameRect_.IsEmpty() || bounds_.IsEmpty()) ? RectL{} : r;
    ScaleRect();
}

// Does not clip again, so the frame can leave the bounds.
void cFrame::Offset(long DX, long DY) {
    frameRect_.Left += DX;
    frameRect_.Right += DX;
    frameRect_.Top += DY;
    frameRect_.Bottom += DY;
    ScaleRect();
}

void cFrame::PaintToDC(QImage& target, long OffsetX, long OffsetY) const {
    if (frameRect_.IsEmpty() || target.isNull()) return;
    const RectL r{scaledRect_.Left + OffsetX, scaledRect_.Top + OffsetY, scaledRect_.Right + OffsetX,
                  scaledRect_.Bottom + OffsetY};
    if (r.IsEmpty()) return;
    const auto& rows = brushes_[brushIndex_];
    const long w = target.width(), h = target.height();
    auto plot = [&](long x, long y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        // The pattern is fixed to the image, not the frame, with the high bit leftmost: x = 10
        // uses bit 7 - 2 = 5.
        const bool white = (rows[y & 7] >> (7 - (x & 7))) & 1;
        reinterpret_cast<QRgb*>(target.scanLine(static_cast<int>(y)))[x] =
            white ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    };
    // Limits the loop to the image, however large the frame; plot still checks the edge's other
    // coordinate.
    const long x0 = std::max(r.Left, 0L), x1 = std::min(r.Right, w);
    for (long x = x0; x < x1; ++x) {
        plot(x, r.Top);
        // Right and Bottom are exclusive, so the last row is Bottom - 1.
        plot(x, r.Bottom - 1);
    }
    const long y0 = std::max(r.Top, 0L), y1 = std::min(r.Bottom, h);
    for (long y = y0; y < y1; ++y) {
        plot(r.Left, y);
        plot(r.Right - 1, y);
    }
}

void cFrame::RotateBrush() {
    brushIndex_ = (brushIndex_ + 1) % 8;
}

void cFrame::GetFrameRect(long& Left, long& Top, long& Right, long& Bottom, bool Scaled) const {
    // An empty frame leaves the caller's variables untouched, so they need values beforehand.
    if (frameRect_.IsEmpty()) return;
    const RectL& r = Scaled ? scaledRect_ : frameRect_;
    Left = r.Left;
    Top = r.Top;
    Right = r.Right;
    Bottom = r.Bottom;
}

bool cFrame::IsPointInFrame(long X, long Y) const {
    return X >= frameRect_.Left && X < frameRect_.Right && Y >= frameRect_.Top && Y < frameRect_.Bottom;
}

void cFrame::setScaleFactor(float value) {
    scaleFactor_ = value < 0.001f ? 0.001f : value;
    ScaleRect();
}

void cFrame::NormalizeRect(RectL& r) {
    if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
    if (r.Right < r.Left) std::swap(r.Left, r.Right);
}

void cFrame::ScaleRect() {
    // Scales from the unscaled frame each time, so rounding never accumulates: at 0.5, edges 1 and
    // 3 become 0 and 2.
    const double f = scaleFactor_;
    scaledRect_ = {roundHalfEven(frameRect_.Left * f), roundHalfEven(frameRect_.Top * f),
                   roundHalfEven(frameRect_.Right * f), roundHalfEven(frameRect_.Bottom * f)};
}
