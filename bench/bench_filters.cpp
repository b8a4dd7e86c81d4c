// Speed of the 27 filters on a 12-megapixel picture (4000 x 3000), one thread.
//
//   bench_filters [--rounds N] [--ppm OUT.ppm] [PHOTO]
//
// PHOTO (any picture the program reads) is tiled over 4000 x 3000; without it a photo-like
// picture is made up (smooth gradients, edges and grain). Each filter runs N times (default 3)
// on a fresh copy; the best time counts. Prints one line a filter:
//   bench filter-<name> ours_mps=<megapixels per second>
// --ppm writes the 12-megapixel input as a binary PPM, so that bench/filters.sh can time
// ImageMagick on the very same picture.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "imaging/cDib.h"
#include "imaging/filters/cDIBFilter.h"
#include "platform/PictureCodec.h"

namespace {

// Fills one master image in memory, from a photo or from Synthesize, and times each entry of the
// jobs table on it. Before each timed run the master is copied over a working DIB that all jobs
// share, so what one filter did to the pixels does not reach the next. Only the filter call lies
// between the two clock readings. Master and working DIB share one layout, kW x kH pixels of 4
// bytes without row padding, and the plain memcpy depends on it.
constexpr int kW = 4000, kH = 3000;

// Returns false, with out untouched, when the photo cannot be loaded or turned into a DIB. The
// caller then falls back to Synthesize.
bool LoadTiled(const std::string& path, std::vector<uint8_t>& out) {
    Picture pic;
    if (codec::LoadPicture(path, pic) != GpStatus::Ok || pic.isNull()) return false;
    cDib dib;
    cDIBPal pal;
    cDIBDither dither;
    if (dib.CreateFromStdPicture(std::move(pic), pal, dither) == 0) return false;
    const int w = dib.Width(), h = dib.Height();
    out.resize(size_t{kW} * kH * 4);
    for (int y = 0; y < kH; ++y) {
        // The row number wraps at the photo's height: with h = 1000, row 2500 is filled from photo
        // row 500.
        const uint8_t* src = dib.lpBits() + size_t(y % h) * w * 4;
        uint8_t* dst = out.data() + size_t(y) * kW * 4;
        // The last tile is cut at the right edge. With w = 1500 the copies start at 0, 1500 and
        // 3000, and the third takes only 1000 pixels. The step needs w above 0 to end.
        for (int x = 0; x < kW; x += w)
            std::memcpy(dst + size_t(x) * 4, src, size_t(std::min(w, kW - x)) * 4);
    }
    return true;
}

// The seed is fixed and nothing else varies, so each run gets the same picture and results can be
// compared between runs.
void Synthesize(std::vector<uint8_t>& out) {
    out.resize(size_t{kW} * kH * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Unsigned arithmetic wraps at 32 bits, which this generator relies on. The top four
            // bits give 0 to 15, so grain runs from -8 to 7.
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 28) - 8;
            const double sky = 90.0 + 100.0 * y / kH + 30.0 * std::sin(x * 0.003);
            // The boundary waves between rows 800 and 1200, as kH / 3 is 1000 and the sine adds up
            // to 200 either way.
            const bool hill = y < kH / 3 + int(200 * std::sin(x * 0.002));
            const bool house = x > 1500 && x < 2100 && y > 600 && y < 1400;
            int r, g, b;
            // The house is tested first because it overlaps the hill and must cover it. Its red
            // alternates in 40-pixel squares: at (1520, 640) 38 + 16 is even and gives 180, at
            // (1560, 640) 39 + 16 is odd and gives 220.
            if (house) {
                r = 180 + ((x / 40 + y / 40) % 2) * 40, g = 90, b = 60;
            } else if (hill) {
                r = 50 + (x * 7 % 60), g = 120 + (y % 30), b = 40;
            } else {
                r = int(sky * 0.6), g = int(sky * 0.8), b = int(sky);
            }
            // Bytes go in the order blue, green, red, unused. One grain value shifts all three
            // channels, so the noise changes brightness rather than hue.
            uint8_t* p = out.data() + (size_t(y) * kW + x) * 4;
            p[0] = uint8_t(std::clamp(b + grain, 0, 255));
            p[1] = uint8_t(std::clamp(g + grain, 0, 255));
            p[2] = uint8_t(std::clamp(r + grain, 0, 255));
            p[3] = 0;
        }
    }
}

// The name ends up in the printed result line, and run changes the DIB it is given in place.
struct Job {
    const char* name;
    std::function<void(cDIBFilter&, cDib&)> run;
};

}  // namespace

int main(int argc, char** argv) {
    const BenchArgs args = ParseBenchArgs(argc, argv, 3);
    const int rounds = args.rounds;
    const std::string& ppm = args.ppm;
    std::string photo = args.photo;
    std::vector<uint8_t> master;
    // Clearing the name after a failed load sends the code below down the same path as no photo at
    // all, for both the picture and the message.
    if (!photo.empty() && !LoadTiled(photo, master)) {
        std::fprintf(stderr, "bench_filters: cannot read %s, using a made-up picture\n", photo.c_str());
        photo.clear();
    }
    if (photo.empty()) Synthesize(master);
    std::fprintf(stderr, "bench_filters: %d x %d from %s, best of %d\n", kW, kH,
                 photo.empty() ? "a made-up picture" : photo.c_str(), rounds);
    if (!ppm.empty() && !WritePpm(ppm, PixelView{kW, kH, master.data()})) {
        std::fprintf(stderr, "bench_filters: cannot write %s\n", ppm.c_str());
        return 1;
    }

    cDib texture;
    texture.Create(64, 64, 0);
    // Only the first byte of each pixel, blue, is set. As 37 and 64 share no factor, each row
    // holds the values 96 to 159 once each, and all 64 rows are alike.
    for (int i = 0; i < 64 * 64; ++i) texture.lpBits()[4 * i] = uint8_t(96 + (i * 37 % 64));

    // Arguments as the program's own callers pass them.
    const Job jobs[] = {
        {"blur", [](cDIBFilter& f, cDib& d) { f.Blur(d, 100); }},
        {"contour", [](cDIBFilter& f, cDib& d) { f.Contour(d); }},
        {"contrast", [](cDIBFilter& f, cDib& d) { f.Contrast(d, 5); }},
        {"colorize", [](cDIBFilter& f, cDib& d) { f.Colorize(d, 0.5f, 0.25f, 1.0f); }},
        {"despeckle", [](cDIBFilter& f, cDib& d) { f.Despeckle(d); }},
        {"despecklemore", [](cDIBFilter& f, cDib& d) { f.DespeckleMore(d); }},
        {"diffuse", [](cDIBFilter& f, cDib& d) { f.Diffuse(d, 1, 1, 1); }},
        {"emboss", [](cDIBFilter& f, cDib& d) { f.Emboss(d, 100, true); }},
        {"engrave", [](cDIBFilter& f, cDib& d) { f.Engrave(d, 100, true); }},
        {"greys", [](cDIBFilter& f, cDib& d) { f.Greys(d); }},
        {"negative", [](cDIBFilter& f, cDib& d) { f.Negative(d); }},
        {"noise", [](cDIBFilter& f, cDib& d) { f.Noise(d, 5, 1); }},
        {"outline", [](cDIBFilter& f, cDib& d) { f.Outline(d, -50, 5); }},
        {"pixelize", [](cDIBFilter& f, cDib& d) { f.Pixelize(d, 8); }},
        {"dilate", [](cDIBFilter& f, cDib& d) { f.RankFilterMaximum(d); }},
        {"erode", [](cDIBFilter& f, cDib& d) { f.RankFilterMinimum(d); }},
        {"relieve", [](cDIBFilter& f, cDib& d) { f.Relieve(d, 75); }},
        {"replacehs", [](cDIBFilter& f, cDib& d) { f.ReplaceHS(d, 0x4080C0, 0x00FF00, 80, 20, 30); }},
        {"replacel", [](cDIBFilter& f, cDib& d) { f.ReplaceL(d, 0x4080C0, 0x00FF00, 80, 20); }},
        {"saltandpepper", [](cDIBFilter& f, cDib& d) { f.SaltAndPepperRemoval(d, 50); }},
        {"saturation", [](cDIBFilter& f, cDib& d) { f.Saturation(d, 30); }},
        {"scanlines", [](cDIBFilter& f, cDib& d) { f.Scanlines(d, 20, 20); }},
        {"sharpen", [](cDIBFilter& f, cDib& d) { f.Sharpen(d, 85); }},
        {"shift", [](cDIBFilter& f, cDib& d) { f.Shift(d, 0x4080C0, 60, 80); }},
        {"shiftrgb", [](cDIBFilter& f, cDib& d) { f.ShiftRGB(d, 20, 10, -10); }},
        {"soften", [](cDIBFilter& f, cDib& d) { f.Soften(d, 95); }},
        {"texturize", [&](cDIBFilter& f, cDib& d) { f.Texturize(d, texture); }},
    };

    cDIBFilter filter;
    int32_t lastRow = 0;
    // The handler holds lastRow by reference and runs inside the timed filter call, so it should
    // stay this cheap.
    filter.Progress.connect([&](int32_t r) { lastRow = r; });  // as the main window listens
    cDib work;
    if (!work.Create(kW, kH, 0)) {
        std::fprintf(stderr, "bench_filters: no memory for the picture\n");
        return 1;
    }
    const double mp = double(kW) * kH / 1e6;
    for (const Job& job : jobs) {
        double best = 1e30;
        for (int r = 0; r < rounds; ++r) {
            // Restoring the pixels stays outside the timed span. The sizes match because both
            // buffers hold 4000 x 3000 x 4 = 48,000,000 bytes.
            std::memcpy(work.lpBits(), master.data(), master.size());
            const auto t0 = std::chrono::steady_clock::now();
            job.run(filter, work);
            const auto t1 = std::chrono::steady_clock::now();
            best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
        }
        // A best time of 0.05 s prints as 12 / 0.05 = 240.0.
        std::printf("bench filter-%s ours_mps=%.1f\n", job.name, mp / best);
        std::fflush(stdout);
    }
    return lastRow < 0 ? 1 : 0;
}
