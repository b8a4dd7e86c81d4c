#pragma once
// Our own separable resampling of pictures in the working image's layout (bottom-up BGRX):
// bicubic (Catmull-Rom, pixel centres at half-pixel offsets, the kernel widened by the scale
// when shrinking so every source pixel counts) and nearest neighbour. Output sizes are exact;
// edges repeat the border pixels. The fourth byte of the result is 0.
#include <cstdint>
#include <vector>

#include "platform/Picture.h"

namespace resample {

// Fills `out` with dstW x dstH pixels resampled from `src`, writing over the block `out` brings
// without clearing it first. False when a size is not positive or the memory cannot be had;
// `out` is then left empty.
bool Bicubic(const PixelView& src, int dstW, int dstH, PixelBytes& out);
bool Nearest(const PixelView& src, int dstW, int dstH, PixelBytes& out);

// Tests compare the horizontal pass's vector form with its plain form: false makes Bicubic use
// the plain one (on processors without AVX2 and FMA it always does).
void UseVectorHorizontalPass(bool use);

}  // namespace resample
