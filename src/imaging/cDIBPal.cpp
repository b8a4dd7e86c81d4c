/*
 * Builds colour tables and answers nearest-colour queries on them. The Create operations share one
 * path: startFixed sizes and zeroes entries_, setEntry or a block copy fills it, and
 * BuildGDIPalette copies the bytes into gdi_, which is what the search reads. A change to entries_
 * therefore reaches the search only after BuildGDIPalette has run again. CreateOptimal derives its
 * entries from the whole picture: AddColor grows an octree in the nodes_ pool, ReduceTree folds it
 * back while there are too many leaves, and the averages of the remaining leaves become the
 * entries.
 */
#include "imaging/cDIBPal.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "imaging/cDib.h"
#include "platform/Rounding.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// The sixteen standard colours: FillEGALow writes the first eight, FillEGAHigh the last eight.
constexpr Rgb kStandard[16] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// Half-way values go to the even neighbour: 127.5 becomes 128, but 10.5 becomes 10.
uint8_t roundToByte(double v) {
    return rounding::RoundHalfEvenTo<uint8_t>(v);
}

}  // namespace

// The returned address points into entries_, so it holds only until the next call that refills or
// clears the table.
uint8_t* cDIBPal::InitializePalette(int16_t Count) {
    if (Count < 1) {
        count_ = 0;
        entries_.clear();
        return nullptr;
    }
    count_ = Count;
    entries_.assign(static_cast<size_t>(Count) * 4, 0);
    return entries_.data();
}

// The slot bytes in gdi_ stay behind; hasGdi_ is what makes hPal, GdiPaletteCount and the search
// treat the palette as gone.
void cDIBPal::Clear() {
    entries_.clear();
    count_ = 0;
    hasGdi_ = false;
    gdiCount_ = 0;
}

void cDIBPal::startFixed(int count) {
    count_ = count;
    entries_.assign(static_cast<size_t>(count) * 4, 0);
}

// There is no range check: startFixed must have made room for index first. The reserved byte keeps
// the zero it got there.
void cDIBPal::setEntry(int index, uint8_t red, uint8_t green, uint8_t blue) {
    uint8_t* e = entries_.data() + static_cast<size_t>(index) * 4;
    e[0] = blue;
    e[1] = green;
    e[2] = red;
}

void cDIBPal::FillEGALow(int Start) {
    for (int n = 0; n < 8; ++n) setEntry(Start + n, kStandard[n].r, kStandard[n].g, kStandard[n].b);
}

void cDIBPal::FillEGAHigh(int Start) {
    for (int n = 0; n < 8; ++n)
        setEntry(Start + n, kStandard[8 + n].r, kStandard[8 + n].g, kStandard[8 + n].b);
}

void cDIBPal::BuildGDIPalette() {
    // The entries' bytes go into the palette's slots unchanged, so each slot holds blue where a
    // palette keeps red; every search of it asks with red and blue exchanged to match.
    gdiCount_ = count_ == 2 ? 2 : count_ == 16 ? 16 : 256;
    // Counts other than 2 and 16 get 256 slots, the surplus staying black. When CreateOptimal
    // makes 100 entries, entry 0 is black too and comes first, so slots 100 to 255 lose every tie
    // and the search stays inside the table.
    gdi_.fill(0);
    std::memcpy(gdi_.data(), entries_.data(), std::min(entries_.size(), size_t(gdiCount_) * 4));
    hasGdi_ = true;
}

int cDIBPal::GetNearestPaletteIndex(uint32_t ColorRef) const {
    if (!hasGdi_) return -1;
    const int r = ColorRef & 0xFF, g = (ColorRef >> 8) & 0xFF, b = (ColorRef >> 16) & 0xFF;
    int best = 0;
    // The largest possible distance is 3 x 255 x 255 = 195075, so slot 0 replaces this starting
    // value and best is a real match.
    int bestDist = 1 << 30;
    for (int i = 0; i < gdiCount_; ++i) {
        const uint8_t* s = gdi_.data() + i * 4;
        const int dr = r - s[0], dg = g - s[1], db = b - s[2];
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = i;
            if (d == 0) break;
        }
    }
    return best;
}

// Pure red is asked for as 0x00FF0000, and the slot of a red entry, bytes 0, 0, 255, then gives
// distance 0. The colour handed back is read from entries_, not from the slot.
uint8_t cDIBPal::ClosestColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& OutRed, uint8_t& OutGreen,
                              uint8_t& OutBlue) const {
    // Red and blue exchanged: the palette's slots hold the entries' bytes as they stand.
    const int index = GetNearestPaletteIndex(uint32_t{Blue} | uint32_t{Green} << 8 | uint32_t{Red} << 16);
    if (index < 0) return 0;
    const auto i = static_cast<uint8_t>(index);
    OutRed = rgbR(i);
    OutGreen = rgbG(i);
    OutBlue = rgbB(i);
    return i;
}

// The reserved byte is ignored, and an empty table does not count as grey.
bool cDIBPal::IsGreyScale() const {
    if (count_ < 1) return false;
    const size_t n = std::min(entries_.size() / 4, static_cast<size_t>(count_));
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* e = entries_.data() + i * 4;
        if (e[2] != e[1] || e[0] != e[2] || e[0] != e[1]) return false;
    }
    return true;
}

void cDIBPal::CreateBlackAndWhite() {
    startFixed(2);
    setEntry(1, 255, 255, 255);
    BuildGDIPalette();
}

void cDIBPal::CreateEGA() {
    startFixed(16);
    FillEGALow(0);
    FillEGAHigh(8);
    BuildGDIPalette();
}

void cDIBPal::CreateHalftone() {
    startFixed(256);
    static constexpr uint8_t level[5] = {0, 64, 128, 192, 255};
    // Red runs fastest: r = 4, g = 0, b = 0 gives index 4, pure red. The 125 colours fill entries
    // 0 to 124; the rest stay black and lose ties to entry 0.
    for (int b = 0; b < 5; ++b)
        for (int g = 0; g < 5; ++g)
            for (int r = 0; r < 5; ++r) setEntry(25 * b + 5 * g + r, level[r], level[g], level[b]);
    BuildGDIPalette();
}

void cDIBPal::CreateWebsafe() {
    startFixed(256);
    FillEGALow(0);
    int next = 8;
    for (int b = 0; b < 6; ++b)
        for (int g = 0; g < 6; ++g)
            for (int r = 0; r < 6; ++r) {
                // The eight corners are already among the standard colours.
                const bool corner = (r == 0 || r == 5) && (g == 0 || g == 5) && (b == 0 || b == 5);
                if (!corner) setEntry(next++, uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b));
            }
    // The cube without its corners took 216 - 8 = 208 entries, 8 to 215. Entry 216 stays black,
    // the greys 8, 16 ... 248 take 217 to 247, and the last eight standard colours end the table
    // at 255.
    for (int k = 0; k <= 30; ++k) {
        const auto v = static_cast<uint8_t>(8 + 8 * k);
        setEntry(217 + k, v, v, v);
    }
    FillEGAHigh(248);
    BuildGDIPalette();
}

void cDIBPal::CreateGreys_016() {
    startFixed(16);
    for (int i = 0; i < 16; ++i) setEntry(i, uint8_t(17 * i), uint8_t(17 * i), uint8_t(17 * i));
    BuildGDIPalette();
}

void cDIBPal::CreateGreys_256() {
    startFixed(256);
    for (int i = 0; i < 256; ++i) setEntry(i, uint8_t(i), uint8_t(i), uint8_t(i));
    BuildGDIPalette();
}

// The shrunken picture has n x n pixels of four bytes in the same blue, green, red order as the
// entries, so its bits are copied as the table. Equal pixels give duplicate entries, and without
// bits the palette is all black.
void cDIBPal::CreateFastOptimal(cDib& Dib, int n) {
    cDib small;
    small.Create(n, n, 0);
    small.LoadDIBBlt(Dib);
    startFixed(n * n);
    if (small.lpBits()) std::memcpy(entries_.data(), small.lpBits(), entries_.size());
    BuildGDIPalette();
}

void cDIBPal::CreateFastOptimal_016(cDib& Dib) {
    CreateFastOptimal(Dib, 4);
}
void cDIBPal::CreateFastOptimal_256(cDib& Dib) {
    CreateFastOptimal(Dib, 16);
}

// Hands out a freed record first. With the free list empty, the records 1 to nodeCount_ - 1 are
// all in use, so the raised count is itself the next fresh index. The pool grows by about a tenth:
// at 51 it is resized to 57 records, which can move them and invalidates references held by the
// caller.
int32_t cDIBPal::NewNode() {
    ++nodeCount_;
    if (freeList_ == 0) {
        const auto last = static_cast<int32_t>(nodes_.size()) - 1;
        if (nodeCount_ > last) {
            const auto grown = rounding::RoundHalfEvenTo<int32_t>(nodeCount_ * 1.1);
            nodes_.resize(static_cast<size_t>(grown) + 1);
        }
        return nodeCount_;
    }
    const int32_t node = freeList_;
    OctreeNode& n = nodes_[static_cast<size_t>(node)];
    freeList_ = n.NextNode;
    std::fill(std::begin(n.Child), std::end(n.Child), 0);
    return node;
}

// NextNode serves both the free list and the reducible lists, so a node must be off its reducible
// list before it comes here. Clearing IsLeaf also keeps the stale sums of a freed record out of
// the final palette.
void cDIBPal::FreeNode(int32_t node) {
    OctreeNode& n = nodes_[static_cast<size_t>(node)];
    n.NextNode = freeList_;
    freeList_ = node;
    n.IsLeaf = false;
    n.InList = false;
    --nodeCount_;
}

// Walks from the root towards the leaf for this colour, creating missing nodes on the way. Nodes
// at depth_ are leaves from the start, and ReduceTree can turn a shallower node into one, which
// ends the walk earlier.
void cDIBPal::AddColor(uint8_t red, uint8_t green, uint8_t blue) {
    uint8_t rLow = 0, rHigh = 255, gLow = 0, gHigh = 255, bLow = 0, bHigh = 255;
    int32_t node = 1;
    for (int level = 1;; ++level) {
        // Each channel's range is halved; the weighted value decides the half.
        auto split = [](uint8_t value, float weight, uint8_t& low, uint8_t& high) {
            // For value 200 at weight 1 the first middle is 128, so the bit is 1 and the range
            // becomes 128 to 255; the next middle is 192 and the bit is 1 again.
            const uint8_t mid = roundToByte(low / 2.0 + high / 2.0);
            const float product = static_cast<float>(value) * weight;
            if (product > static_cast<float>(mid)) {
                low = mid;
                return 1;
            }
            high = mid;
            return 0;
        };
        const int rb = split(red, weightR_, rLow, rHigh);
        const int gb = split(green, weightG_, gLow, gHigh);
        const int bb = split(blue, weightB_, bLow, bHigh);
        const int k = rb | gb << 1 | bb << 2;

        int32_t child = nodes_[static_cast<size_t>(node)].Child[k];
        if (child == 0) {
            child = NewNode();  // may grow the pool: take references only afterwards
            OctreeNode& parent = nodes_[static_cast<size_t>(node)];
            parent.Child[k] = child;
            // In an inner node this counts children, not pixels; ReduceTree overwrites it when the
            // node becomes a leaf.
            ++parent.PixelCount;
            OctreeNode& c = nodes_[static_cast<size_t>(child)];
            c.NextNode = 0;
            c.IsLeaf = level == depth_;
            c.PixelCount = 0;
            c.SumRed = c.SumGreen = c.SumBlue = 0;
        }
        OctreeNode& c = nodes_[static_cast<size_t>(child)];
        if (c.IsLeaf) {
            if (c.PixelCount == 0) ++leafCount_;
            ++c.PixelCount;
            // The sums take the unweighted values: the weights steer the branch but do not tint
            // the averages.
            c.SumRed += red;
            c.SumGreen += green;
            c.SumBlue += blue;
            return;
        }
        if (!c.InList) {
            c.NextNode = reducible_[level];
            reducible_[level] = child;
            c.InList = true;
        }
        node = child;
    }
}

// Folds one node of the deepest level that has a reducible one. Nothing deeper is left to fold, so
// its children are all leaves and their sums can simply be added. False means that no list holds a
// node; the root is never listed.
bool cDIBPal::ReduceTree() {
    int level = depth_;
    while (level >= 1 && reducible_[level] == 0) --level;
    if (level < 1) return false;
    const int32_t node = reducible_[level];
    reducible_[level] = nodes_[static_cast<size_t>(node)].NextNode;

    int64_t red = 0, green = 0, blue = 0, pixels = 0;
    for (int k = 0; k < 8; ++k) {
        const int32_t child = nodes_[static_cast<size_t>(node)].Child[k];
        if (child == 0) continue;
        const OctreeNode& c = nodes_[static_cast<size_t>(child)];
        red += c.SumRed;
        green += c.SumGreen;
        blue += c.SumBlue;
        pixels += c.PixelCount;
        FreeNode(child);
        --leafCount_;
        nodes_[static_cast<size_t>(node)].Child[k] = 0;
    }
    // The node replaces its children as one leaf: five children lower the count by four, a single
    // child leaves it unchanged, which is why the caller loops.
    ++leafCount_;
    OctreeNode& n = nodes_[static_cast<size_t>(node)];
    n.PixelCount = pixels;
    n.SumRed = red;
    n.SumGreen = green;
    n.SumBlue = blue;
    n.IsLeaf = true;
    return true;
}

void cDIBPal::CreateOptimal(cDib& Dib, int32_t MaxColors, int32_t Depth, float WeightR, float WeightG,
                            float WeightB) {
    CreateOptimal(Dib.View(), MaxColors, Depth, WeightR, WeightG, WeightB);
}

void cDIBPal::CreateOptimal(const PixelView& Pixels, int32_t MaxColors, int32_t Depth, float WeightR,
                            float WeightG, float WeightB) {
    // Eight reducible lists allow depths 1 to 8; a palette holds at most 256 entries.
    if (Depth < 1 || Depth > 8 || MaxColors < 1 || MaxColors > 256) return;
    weightR_ = WeightR;
    weightG_ = WeightG;
    weightB_ = WeightB;

    nodes_.assign(51, OctreeNode{});
    std::fill(std::begin(reducible_), std::end(reducible_), 0);
    depth_ = static_cast<uint8_t>(Depth);
    freeList_ = 0;
    leafCount_ = 0;
    // The root counts as in use, so the first NewNode returns record 2.
    nodeCount_ = 1;
    // One entry is set aside for the black at index 0.
    const int32_t leafLimit = MaxColors - 1;

    if (Pixels.bits && Pixels.width > 0 && Pixels.height > 0) {
        const uint8_t* p = Pixels.bits;
        const int64_t pixels = int64_t{Pixels.width} * Pixels.height;
        for (int64_t i = 0; i < pixels; ++i, p += 4) {
            AddColor(p[2], p[1], p[0]);
            while (leafCount_ > leafLimit) {
                if (!ReduceTree()) break;
            }
        }
    }

    // Most used first: the whole pool by pixel count, with the exchange sort that decides the
    // order of equal counts.
    const size_t last = nodes_.size() - 1;
    // Swapping whole records breaks the Child and NextNode indices, so the tree must not be walked
    // after this point; only the flags, counts and sums are read below.
    for (size_t i = 1; i < last; ++i)
        for (size_t j = i; j <= last; ++j)
            if (nodes_[j].PixelCount > nodes_[i].PixelCount) std::swap(nodes_[i], nodes_[j]);

    startFixed(MaxColors);
    // With fewer than nine entries more leaves than entries can remain; the most used ones are
    // kept and the rest map to their nearest entry later.
    int entry = 1;
    for (size_t i = 1; i <= last && entry < MaxColors; ++i) {
        const OctreeNode& n = nodes_[i];
        // Skips inner nodes, whose counts are not pixels, along with freed and untouched records.
        if (!n.IsLeaf || n.PixelCount <= 0) continue;
        const double count = static_cast<double>(n.PixelCount);
        setEntry(entry++, roundToByte(n.SumRed / count), roundToByte(n.SumGreen / count),
                 roundToByte(n.SumBlue / count));
    }
    BuildGDIPalette();
}
