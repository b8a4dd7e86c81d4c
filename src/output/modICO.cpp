/*
 * Builds an icon file with one square image in memory and then writes it in a single step.
 * IconBytes checks depth and size, lets ChangePixels cut out the working picture and its mask, and
 * appends the directory, image header, colour table, colour rows and mask rows in that fixed
 * order. The sizes in the headers are worked out before the rows are written, so a change to any
 * part must change those sums too. CreateIcon takes an empty result as unsupported input.
 */
#include "output/modICO.h"

#include <vector>

#include "imaging/cDIBPal.h"
#include "platform/AtomicFile.h"

namespace modICO {
namespace {

// Starts out black, which is what padding and masked pixels keep.
struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// Low byte first, as the format requires: 0x1234 is written as 34 12. Bits above the lower 16 are
// dropped.
void Put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Rows are padded to whole groups of 4 bytes: 16 pixels at 1 bit need 2 bytes and take 4, and 16
// pixels at 24 bits take 48.
int RowBytes(int N, int bits) {
    return ((N * bits + 31) / 32) * 4;
}

// The N x N working picture, top row first: the source's top-left pixels with every pixel of
// the mask colour turned black (ChangePixels), and the mask, 1 where the mask colour was
// (MakeMonoMask).
void ChangePixels(const Picture& source, int N, std::vector<Rgb>& pixels, std::vector<bool>& mask) {
    pixels.assign(static_cast<size_t>(N) * N, Rgb{});
    mask.assign(static_cast<size_t>(N) * N, false);
    const uint8_t maskR = kMaskColor & 0xFF, maskG = (kMaskColor >> 8) & 0xFF,
                  maskB = (kMaskColor >> 16) & 0xFF;
    if (source.isNull()) return;
    const size_t need = static_cast<size_t>(source.width) * source.height * 4;
    // A null picture or a buffer too short for its stated size is not read at all; the icon is
    // then all black with no transparent pixel.
    if (source.bits.size() < need) return;
    for (int y = 0; y < N && y < source.height; ++y) {
        // The source stores its bottom row first, so the top row, y = 0, is the stored row height
        // - 1.
        const uint8_t* row =
            source.bits.data() + static_cast<size_t>(source.height - 1 - y) * source.width * 4;
        for (int x = 0; x < N && x < source.width; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            const size_t at = static_cast<size_t>(y) * N + x;
            // Bytes are in the order blue, green, red, unused. Only an exact match counts as the
            // mask colour; a shade one step away stays opaque.
            if (p[2] == maskR && p[1] == maskG && p[0] == maskB) {
                mask[at] = true;  // stays black in the colour rows
            } else {
                pixels[at] = Rgb{p[2], p[1], p[0]};
            }
        }
    }
}

// The colour table the icon uses at its depth, blue, green, red, 0 an entry.
std::vector<uint8_t> ColourTable(int bits) {
    cDIBPal pal;
    if (bits == 1) pal.CreateBlackAndWhite();
    if (bits == 4) pal.CreateEGA();
    if (bits == 8) pal.CreateHalftone();
    const uint8_t* p = pal.PalettePtr();
    const size_t count = size_t{1} << bits;
    // The table has its full length whatever the palette delivers, 64 bytes at 4 bits and 1024 at
    // 8, because the size in the header counts on it. Entries the palette lacks stay black.
    std::vector<uint8_t> table(count * 4, 0);
    for (size_t i = 0; p && i < count && i < static_cast<size_t>(pal.Count()); ++i) {
        table[i * 4] = p[i * 4];
        table[i * 4 + 1] = p[i * 4 + 1];
        table[i * 4 + 2] = p[i * 4 + 2];
    }
    return table;
}

// The nearest entry of the table, the first one winning a tie.
unsigned Nearest(const std::vector<uint8_t>& table, Rgb c) {
    unsigned best = 0;
    // The largest possible distance is 3 x 255 x 255 = 195075, well below this start value, so the
    // first entry is always accepted.
    int bestDist = 1 << 30;
    for (size_t i = 0; i < table.size() / 4; ++i) {
        const int db = c.b - table[i * 4], dg = c.g - table[i * 4 + 1], dr = c.r - table[i * 4 + 2];
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = static_cast<unsigned>(i);
            if (d == 0) break;
        }
    }
    return best;
}

}  // namespace

std::string IconBytes(const Picture& source, int BitDepth, int N) {
    const int d = BitDepth;
    if ((d != 1 && d != 4 && d != 8 && d != 24) || (N != 16 && N != 32)) return {};

    std::vector<Rgb> pixels;
    std::vector<bool> mask;
    ChangePixels(source, N, pixels, mask);

    const int colourRow = RowBytes(N, d);
    const int maskRow = RowBytes(N, 1);
    // At 24 bits the pixels hold their own colours, and the table is a single entry that no pixel
    // row refers to.
    const std::vector<uint8_t> table =
        d == 24 ? std::vector<uint8_t>{0x20, 0x20, 0x20, 0x20} : ColourTable(d);
    // For 32 x 32 at 4 bits the rows take 16 and 4 bytes, so the image has 512 + 128 = 640 bytes,
    // the resource 40 + 64 + 640 = 744 and the file 766.
    const uint32_t imageBytes = static_cast<uint32_t>(N * colourRow + N * maskRow);
    const uint32_t resourceBytes = 40 + static_cast<uint32_t>(table.size()) + imageBytes;

    std::string out;
    out.reserve(22 + resourceBytes);
    // Directory: one entry, no alignment gaps.
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    out.push_back(static_cast<char>(N));
    out.push_back(static_cast<char>(N));
    out.push_back(static_cast<char>(d == 4 ? 16 : 0));
    out.push_back(0);
    Put16(out, d == 1 ? 1 : 0);  // planes
    Put16(out, d == 1 ? 1 : 0);  // bit count
    Put32(out, resourceBytes);
    // The image starts right after the 6 byte file header and the one 16 byte directory entry.
    Put32(out, 22);
    // Image header: the colour rows and the mask rows together are 2N rows high.
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(N));
    Put32(out, static_cast<uint32_t>(2 * N));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(d));
    Put32(out, 0);
    Put32(out, imageBytes);
    Put32(out, 0);
    Put32(out, 0);
    // Zero at 1 and 4 bits stands for the full table of 2 or 16 entries.
    Put32(out, d == 8 ? 256 : d == 24 ? 1 : 0);
    Put32(out, 0);
    out.append(reinterpret_cast<const char*>(table.data()), table.size());

    // Colour rows, bottom row first.
    for (int r = 0; r < N; ++r) {
        const int y = N - 1 - r;
        std::string row(static_cast<size_t>(colourRow), '\0');
        for (int x = 0; x < N; ++x) {
            const Rgb c = pixels[static_cast<size_t>(y) * N + x];
            if (d == 24) {
                row[static_cast<size_t>(x) * 3] = static_cast<char>(c.b);
                row[static_cast<size_t>(x) * 3 + 1] = static_cast<char>(c.g);
                row[static_cast<size_t>(x) * 3 + 2] = static_cast<char>(c.r);
                continue;
            }
            const unsigned index = Nearest(table, c);
            const int bit = x * d;
            // The leftmost pixel goes into the highest bits. At 4 bits x = 0 gives shift 4 and x =
            // 1 shift 0, both in byte 0; at 1 bit x = 10 gives byte 1, shift 5. The index is OR-ed
            // in, so the row must start as zeros.
            const int shift = 8 - d - (bit % 8);
            row[static_cast<size_t>(bit / 8)] =
                static_cast<char>(static_cast<uint8_t>(row[static_cast<size_t>(bit / 8)]) | (index << shift));
        }
        out += row;
    }
    // Mask rows, bottom row first, leftmost pixel in the most significant bit; 1 = transparent.
    for (int r = 0; r < N; ++r) {
        const int y = N - 1 - r;
        // Zeros mean opaque, so only the masked pixels have to be set; x = 10 sets 0x20 in byte 1.
        // Their colour is black, so drawing with AND and then XOR leaves the background unchanged.
        std::string row(static_cast<size_t>(maskRow), '\0');
        for (int x = 0; x < N; ++x) {
            if (mask[static_cast<size_t>(y) * N + x])
                row[static_cast<size_t>(x / 8)] = static_cast<char>(
                    static_cast<uint8_t>(row[static_cast<size_t>(x / 8)]) | (0x80 >> (x % 8)));
        }
        out += row;
    }
    return out;
}

bool CreateIcon(const std::string& FileName, const Picture& source, int BitDepth, int N, std::string* error) {
    const std::string bytes = IconBytes(source, BitDepth, N);
    // IconBytes returns at least the headers for supported input, so empty can only mean a refused
    // depth or size, and no file is touched.
    if (bytes.empty()) {
        if (error) *error = "unsupported icon size or bit depth";
        return false;
    }
    return atomicfile::WriteBytes(FileName, bytes, error);
}

}  // namespace modICO
