#pragma once
// What the benchmark programs share.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/Picture.h"

// Writes pixels in the working image's layout (bottom-up BGRX) as a binary PPM, so that the
// bench scripts can time ImageMagick on the very same picture.
inline bool WritePpm(const std::string& path, const PixelView& pixels) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const int w = pixels.width, h = pixels.height;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::vector<uint8_t> row(size_t(w) * 3);
    bool ok = true;
    for (int y = h - 1; y >= 0 && ok; --y) {  // the pixel view's row 0 is the bottom row
        const uint8_t* p = pixels.bits + size_t(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            row[3 * x] = p[4 * x + 2];
            row[3 * x + 1] = p[4 * x + 1];
            row[3 * x + 2] = p[4 * x];
        }
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    return std::fclose(f) == 0 && ok;
}

// The arguments every picture benchmark takes: [--rounds N] [--ppm OUT.ppm] [PHOTO].
struct BenchArgs {
    int rounds = 3;
    std::string ppm;
    std::string photo;
};

inline BenchArgs ParseBenchArgs(int argc, char** argv, int defaultRounds) {
    BenchArgs args;
    args.rounds = defaultRounds;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            args.rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--ppm" && i + 1 < argc)
            args.ppm = argv[++i];
        else
            args.photo = a;
    }
    return args;
}

// The wall time of one run, in seconds.
inline double Seconds(const std::function<void()>& run) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
