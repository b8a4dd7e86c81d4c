#pragma once
// The program's 27 filters. Each changes a working image in place, straight in its pixel
// memory (blue, green, red and a fourth byte that no filter reads or writes), raises Progress
// as its rows finish and ProgressEnd once at the end. A cDib without an image passes through
// unchanged and raises nothing. Colours passed as one number are 0x00BBGGRR.
#include <cstdint>

#include "platform/Events.h"

class cDib;

class cDIBFilter {
public:
    // 3 x 3 weighted mean, centre weight 101 - Strength (Strength at most 100).
    void Blur(cDib& Dib, int32_t Strength);
    // 255 minus how far the 3 x 3 maximum rises above the pixel.
    void Contour(cDib& Dib);
    // Contrast around the picture's mean intensity; Level in percent, 0 changes nothing.
    void Contrast(cDib& Dib, int32_t Level);
    // One hue and saturation, each pixel keeping its lightness times Luminosity.
    void Colorize(cDib& Dib, float Hue, float Saturation, float Luminosity);
    // Crimmins speckle removal: the four rules for neighbours two or more levels away.
    void Despeckle(cDib& Dib);
    // Crimmins speckle removal with all eight rules.
    void DespeckleMore(cDib& Dib);
    // Each visited pixel takes the colour of a random pixel up to the factors away.
    void Diffuse(cDib& Dib, int32_t HorizontalFactor, int32_t VerticalFactor, int32_t Step);
    // Grey relief from the difference to the neighbour left and above.
    void Emboss(cDib& Dib, int32_t Level, bool FullArea);
    // Emboss with the difference reversed.
    void Engrave(cDib& Dib, int32_t Level, bool FullArea);
    void Greys(cDib& Dib);
    void Negative(cDib& Dib);
    // One random offset of up to +-Amount per visited pixel, the same for its three channels.
    void Noise(cDib& Dib, int32_t Amount, int32_t Step);
    // Darkens (Level < 0) or lightens by the distance below the smoothed local maximum.
    void Outline(cDib& Dib, int32_t Level, int32_t Offset);
    // Square blocks of PixelSize filled with their mean colour.
    void Pixelize(cDib& Dib, int32_t PixelSize);
    // Dilate and erode over the pixel and its four edge neighbours.
    void RankFilterMaximum(cDib& Dib);
    void RankFilterMinimum(cDib& Dib);
    // Relief from a directional difference of six neighbours (Level at most 100).
    void Relieve(cDib& Dib, int32_t Level);
    void ReplaceHS(cDib& Dib, int32_t FromColor, int32_t ToColor, int32_t Extent, int32_t HTolerance,
                   int32_t STolerance);
    void ReplaceL(cDib& Dib, int32_t FromColor, int32_t ToColor, int32_t Extent, int32_t LTolerance);
    // Replaces pixels of a sliding 2 x 2 block that stand out from the mean of their ring.
    void SaltAndPepperRemoval(cDib& Dib, int32_t Tolerance);
    void Saturation(cDib& Dib, int32_t Level);
    void Scanlines(cDib& Dib, int32_t BlackPoint, int32_t WhitePoint);
    // 3 x 3 sharpening, clamped (Strength at most 100).
    void Sharpen(cDib& Dib, int32_t Strength);
    // Adds Amount to the pixels near Color, the nearer the more.
    void Shift(cDib& Dib, int32_t Color, int32_t Amount, int32_t Extent);
    void ShiftRGB(cDib& Dib, int32_t Red, int32_t Green, int32_t Blue);
    // Weighted mean of the pixel and its four edge neighbours (Strength at most 100).
    void Soften(cDib& Dib, int32_t Strength);
    // Modulates the picture with Texture repeated over it as tiles.
    void Texturize(cDib& Dib, cDib& Texture);

    Event<int32_t> Progress;
    Event<> ProgressEnd;
};
