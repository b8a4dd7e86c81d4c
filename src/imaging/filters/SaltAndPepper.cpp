// Salt-and-pepper removal: a 2 x 2 block slides over the picture; each block pixel that
// differs from the mean of the 12-pixel ring around the block by more than Tolerance in any
// channel takes that mean. Replacements feed the rings of later blocks.
//
// The program reads rings from a copy that receives every replacement the picture receives,
// so the copy and the picture never differ; the filter therefore works on the picture alone.
// Per row of blocks it keeps column sums of the four rows the rings span (ring = 4 x 4 square
// minus the block), updated as pixels are replaced.
#include <cstdlib>
#include <vector>

#include "imaging/cDib.h"
#include "imaging/filters/FilterFrame.h"
#include "imaging/filters/cDIBFilter.h"

using namespace filterframe;

void cDIBFilter::SaltAndPepperRemoval(cDib& Dib, int32_t Tolerance) {
    if (Dib.hDIB() == 0) return;
    const int32_t W = Dib.Width(), H = Dib.Height();
    std::vector<int32_t> cols;
    if (W >= 4 && H >= 4 && !TryResize(cols, static_cast<size_t>(W) * 3)) return;
    for (int32_t y = 1; y <= H - 3; ++y) {
        if (W >= 4) {
            uint8_t* rows[4] = {Row(Dib, y - 1), Row(Dib, y), Row(Dib, y + 1), Row(Dib, y + 2)};
            for (int32_t x = 0; x < W; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const int i = 4 * x + c;
                    cols[3 * static_cast<size_t>(x) + c] = rows[0][i] + rows[1][i] + rows[2][i] + rows[3][i];
                }
            }
            for (int32_t x = 1; x <= W - 3; ++x) {
                uint8_t* block[4] = {rows[1] + 4 * x, rows[1] + 4 * (x + 1), rows[2] + 4 * x,
                                     rows[2] + 4 * (x + 1)};
                int mean[3];
                for (int c = 0; c < 3; ++c) {
                    const int32_t* cs = &cols[3 * static_cast<size_t>(x - 1) + c];
                    const int square = cs[0] + cs[3] + cs[6] + cs[9];
                    const int inner = block[0][c] + block[1][c] + block[2][c] + block[3][c];
                    mean[c] = (square - inner) / 12;
                }
                // Block pixels in the order (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1).
                for (int k = 0; k < 4; ++k) {
                    uint8_t* p = block[k];
                    if (std::abs(mean[0] - p[0]) > Tolerance || std::abs(mean[1] - p[1]) > Tolerance ||
                        std::abs(mean[2] - p[2]) > Tolerance) {
                        int32_t* cs = &cols[3 * static_cast<size_t>(x + (k & 1))];
                        for (int c = 0; c < 3; ++c) {
                            cs[c] += mean[c] - p[c];
                            p[c] = static_cast<uint8_t>(mean[c]);
                        }
                    }
                }
            }
        }
        Progress(y);
    }
    ProgressEnd();
}
