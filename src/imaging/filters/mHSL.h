#pragma once
// Conversion between 8-bit red, green, blue and hue, saturation, lightness in single
// precision. Hue is counted in sixths of the colour circle and never wrapped: red 0, yellow 1,
// green 2, cyan 3, blue 4, magenta 5 = -1; RGBToHSL gives -1 <= H < 5. Saturation and
// lightness run from 0 to 1. The colour filters depend on this very scale.
#include <cstdint>

namespace mHSL {

void RGBToHSL(uint8_t R, uint8_t G, uint8_t B, float& H, float& S, float& L);
// Channels that leave 0 ... 255 (H, S or L outside their ranges) are limited to it.
void HSLToRGB(float H, float S, float L, uint8_t& R, uint8_t& G, uint8_t& B);
// Largest and smallest of three; with equal values the later operand is returned.
float Max3(const float& a, const float& b, const float& c);
float Min3(const float& a, const float& b, const float& c);

}  // namespace mHSL
