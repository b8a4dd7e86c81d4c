/*
 * Converts a pixel's colour bytes to hue, saturation and lightness and back. RGBToHSL gets
 * lightness and saturation from the largest and smallest channel, and hue from which channel is
 * largest. HSLToRGB rebuilds those two extremes and lets the hue place them and interpolate the
 * third channel. No state is kept between calls.
 */
#include "imaging/filters/mHSL.h"

#include "imaging/filters/FilterFrame.h"

namespace mHSL {

using filterframe::RoundToByte;
using filterframe::Single;

float Max3(const float& a, const float& b, const float& c) {
    if (a > b) return a > c ? a : c;
    return c > b ? c : b;
}

float Min3(const float& a, const float& b, const float& c) {
    if (a < b) return a < c ? a : c;
    return c < b ? c : b;
}

// Values said to be stored are rounded to single precision there; the arithmetic between two
// such points runs in double precision.
void RGBToHSL(uint8_t R, uint8_t G, uint8_t B, float& H, float& S, float& L) {
    const float r = Single(R / 255.0), g = Single(G / 255.0), b = Single(B / 255.0);
    const float mx = Max3(r, g, b), mn = Min3(r, g, b);
    const double dmx = mx, dmn = mn;
    L = Single((dmx + dmn) / 2.0);
    // With no spread between the channels the divisions below would be by zero, so a grey leaves
    // here with hue 0.
    if (mx == mn) {
        S = 0.0f;
        H = 0.0f;
        return;
    }
    if (L <= 0.5f) {
        S = Single((dmx - dmn) / (dmx + dmn));
    } else {
        S = Single((dmx - dmn) / (2.0 - dmx - dmn));
    }
    const double d = Single(dmx - dmn);
    // Ties go to red, then green: magenta (255, 0, 255) lands here and gives (0 - 1) / 1 = -1, not
    // 5.
    if (r == mx) {
        H = Single((static_cast<double>(g) - b) / d);
    } else if (g == mx) {
        H = Single(2.0 + (static_cast<double>(b) - r) / d);
    } else {
        H = Single(4.0 + (static_cast<double>(r) - g) / d);
    }
}

void HSLToRGB(float H, float S, float L, uint8_t& R, uint8_t& G, uint8_t& B) {
    double r, g, b;
    if (S == 0.0f) {
        r = g = b = L;
    } else {
        const double l = L, s = S, h = H;
        // m1 is the smallest channel and m2 the largest, with l as their mean: l = 0.25 and s = 1
        // give 0 and 0.5.
        const double m1 = Single(l <= 0.5 ? l * (1.0 - s) : l - s * (1.0 - l));
        const double m2 = Single(2.0 * l - m1);
        const double span = m2 - m1;
        if (h < 0.0) {
            r = m2;
            g = m1;
            b = Single(m1 - h * span);
        } else if (h < 1.0) {
            r = m2;
            g = Single(m1 + h * span);
            b = m1;
        } else if (h < 2.0) {
            r = Single(m1 + (2.0 - h) * span);
            g = m2;
            b = m1;
        } else if (h < 3.0) {
            r = m1;
            g = m2;
            b = Single(m1 + (h - 2.0) * span);
        } else if (h < 4.0) {
            r = m1;
            g = Single(m1 + (4.0 - h) * span);
            b = m2;
        } else {
            r = Single(m1 + (h - 4.0) * span);
            g = m1;
            b = m2;
        }
    }
    R = RoundToByte(r * 255.0);
    G = RoundToByte(g * 255.0);
    B = RoundToByte(b * 255.0);
}

}  // namespace mHSL
