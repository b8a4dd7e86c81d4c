#pragma once
// The size a picture takes in a box of whole pixels, shared by the main window's presets, the
// batch run and the other windows that size a picture to be written.
namespace fitrule {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// The force rule: w x h scaled, up or down, to fill the box W x H as far as its proportions
// allow. The side that decides (the width when W / w is not larger than H / h) takes the box's
// size exactly; the other follows the proportions, computed exactly and rounded once, half to
// the even neighbour, and never below one pixel in a box that has any. A picture without
// pixels gives 0 x 0.
Size Fill(int w, int h, int W, int H);

// A side that follows a picture's proportions, `rounded` to whole pixels, in a box whose
// deciding side is `box` pixels: never below one pixel while the box has any, so a picture one
// pixel thin is never sized or shown as nothing.
int AtLeastOnePixel(int rounded, int box);

// The best fit: w x h itself when it lies within W x H; otherwise Fill, so a picture never
// grows. (The picture's own best fit for showing it, cDib::GetBestFitInfo, compares its ratios
// in single precision and may differ by a pixel where the other side is an exact half.)
Size Fit(int w, int h, int W, int H);

}  // namespace fitrule
