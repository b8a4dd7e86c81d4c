#pragma once
// The crop frame of the image view: a rectangle in picture pixels, bounded by the picture,
// with a copy scaled into view pixels, drawn as a one-pixel border of diagonal black and
// white dashes. Rectangles keep left and top inside, right and bottom outside.
#include <array>
#include <cstdint>

class QImage;

struct RectL {
    long Left = 0;
    long Top = 0;
    long Right = 0;
    long Bottom = 0;
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const RectL&) const = default;
};

class cFrame {
public:
    cFrame();

    void Init(long Left, long Top, long Right, long Bottom);
    void Clear();
    void SetFrameRect(long Left, long Top, long Right, long Bottom, bool ClipToBounds);
    void Crop();
    void Offset(long DX, long DY);
    // Draws the border of the scaled frame moved by the offset into `target` (RGB32): the
    // pattern's 0 bits black, its 1 bits white, the pattern anchored at the image's origin.
    void PaintToDC(QImage& target, long OffsetX, long OffsetY) const;
    void RotateBrush();
    // Leaves the four values alone when the frame is empty.
    void GetFrameRect(long& Left, long& Top, long& Right, long& Bottom, bool Scaled) const;
    bool IsFrameEmpty() const { return frameRect_.IsEmpty(); }
    bool IsPointInFrame(long X, long Y) const;

    float ScaleFactor() const { return scaleFactor_; }
    void setScaleFactor(float value);

    RectL Bounds() const { return bounds_; }
    RectL FrameRect() const { return frameRect_; }
    RectL ScaledRect() const { return scaledRect_; }
    int BrushIndex() const { return brushIndex_; }
    // Row m of brush k: the dash pattern's rows rotated by k.
    uint8_t BrushRow(int brush, int row) const { return brushes_[brush][row]; }

private:
    static void NormalizeRect(RectL& r);
    void ScaleRect();

    RectL bounds_;
    RectL frameRect_;
    RectL scaledRect_;
    float scaleFactor_ = 1.0f;
    std::array<std::array<uint8_t, 8>, 8> brushes_{};
    int brushIndex_ = 0;
};
