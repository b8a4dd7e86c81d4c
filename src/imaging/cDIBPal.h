#pragma once
// The colour table of a paletted picture: up to 256 entries of blue, green, red and a reserved
// byte, lying contiguously from entry 0 like a DIB colour table, with a GDI-style palette made
// from them that serves the nearest-colour searches. Filled from a loaded picture's colour
// table, from one of the fixed palettes, or from a working image (sampling or octree).
#include <array>
#include <cstdint>
#include <vector>

#include "platform/Picture.h"

class cDib;

class cDIBPal {
public:
    cDIBPal() = default;
    ~cDIBPal() { Clear(); }
    cDIBPal(const cDIBPal&) = delete;
    cDIBPal& operator=(const cDIBPal&) = delete;

    // Count zeroed entries; returns the address of entry 0, or nullptr when Count is below 1
    // (then the palette is left empty). The GDI palette is left as it was.
    uint8_t* InitializePalette(int16_t Count);
    uint8_t* PalettePtr() { return entries_.empty() ? nullptr : entries_.data(); }
    void Clear();

    // Index of the entry nearest to the colour, its red, green and blue in the out-parameters.
    // Without a GDI palette nothing is found: the result is 0 and the out-parameters are not
    // written.
    uint8_t ClosestColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& OutRed, uint8_t& OutGreen,
                         uint8_t& OutBlue) const;
    bool IsGreyScale() const;

    void CreateBlackAndWhite();
    void CreateEGA();
    void CreateHalftone();
    void CreateWebsafe();
    void CreateGreys_016();
    void CreateGreys_256();
    // Palettes sampled from a picture shrunk to 4 x 4 or 16 x 16 pixels.
    void CreateFastOptimal_016(cDib& Dib);
    void CreateFastOptimal_256(cDib& Dib);
    // Octree quantisation: entry 0 black, then the picture's colours, most used first.
    // MaxColors 1 to 256 and Depth 1 to 8; other values leave the palette as it was.
    void CreateOptimal(cDib& Dib, int32_t MaxColors, int32_t Depth, float WeightR, float WeightG,
                       float WeightB);
    // The same over pixels in the working image's layout.
    void CreateOptimal(const PixelView& Pixels, int32_t MaxColors, int32_t Depth, float WeightR,
                       float WeightG, float WeightB);

    // Non-zero while a GDI palette exists.
    intptr_t hPal() const { return hasGdi_ ? reinterpret_cast<intptr_t>(gdi_.data()) : 0; }
    int32_t Count() const { return count_; }
    // An index past the last entry reads as 0.
    uint8_t rgbR(uint8_t Index) const { return entryByte(Index, 2); }
    uint8_t rgbG(uint8_t Index) const { return entryByte(Index, 1); }
    uint8_t rgbB(uint8_t Index) const { return entryByte(Index, 0); }

    // The GDI palette's nearest-colour search: ColorRef is 0x00BBGGRR and is compared with the
    // palette's slots as they stand (each slot holds an entry's blue in its red place and its
    // red in its blue place, so callers ask for the colour with red and blue exchanged).
    // Squared distance, the first index wins a tie; -1 when there is no GDI palette.
    int GetNearestPaletteIndex(uint32_t ColorRef) const;
    // Number of slots of the GDI palette (2, 16 or 256), 0 when there is none.
    int GdiPaletteCount() const { return hasGdi_ ? gdiCount_ : 0; }

private:
    struct OctreeNode {
        bool IsLeaf = false;
        bool InList = false;
        // Sums over a whole picture are 64-bit.
        int64_t SumRed = 0;
        int64_t SumGreen = 0;
        int64_t SumBlue = 0;
        int64_t PixelCount = 0;
        // Indexed by red bit + 2 x green bit + 4 x blue bit.
        int32_t Child[8] = {};
        int32_t NextNode = 0;
    };

    uint8_t entryByte(uint8_t index, int channel) const {
        const size_t at = size_t{index} * 4 + static_cast<size_t>(channel);
        return at < entries_.size() ? entries_[at] : 0;
    }
    void startFixed(int count);
    void setEntry(int index, uint8_t red, uint8_t green, uint8_t blue);
    void FillEGALow(int Start);
    void FillEGAHigh(int Start);
    void BuildGDIPalette();
    void CreateFastOptimal(cDib& Dib, int n);

    void AddColor(uint8_t red, uint8_t green, uint8_t blue);
    bool ReduceTree();
    int32_t NewNode();
    void FreeNode(int32_t node);

    int32_t count_ = 0;
    std::vector<uint8_t> entries_;  // 4 bytes an entry: blue, green, red, reserved
    bool hasGdi_ = false;
    int gdiCount_ = 0;
    std::array<uint8_t, 1024> gdi_{};  // the GDI palette's slots: red, green, blue, flags

    std::vector<OctreeNode> nodes_;  // record 0 unused; record 1 is the root
    int32_t nodeCount_ = 0;
    uint8_t depth_ = 0;
    int32_t freeList_ = 0;
    int32_t leafCount_ = 0;
    int32_t reducible_[9] = {};  // list heads for levels 1 to 8
    float weightR_ = 1, weightG_ = 1, weightB_ = 1;
};
