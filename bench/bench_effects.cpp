// Speed of the effect dialogs' passes on a whole photo, one thread: contrast (slider 100),
// colour balance (red 50, green -30, blue 20) and brightness (+25, about 10 %), each applied
// as the accepted change is applied to the untouched copy; and the write of that copy.
//
//   bench_effects [--rounds N] [--ppm OUT.ppm] PHOTO
//
// Each pass runs N times (default 3) on a fresh copy; the best time counts. Prints:
//   bench effect-<name> ours_mps=<megapixels per second> megapixels=<size>
//   bench effect-untouched-write seconds=<best time of writing the copy as a 24-bit BMP>
// --ppm writes the photo as a binary PPM, so that bench/effects.sh can time ImageMagick on the
// very same picture.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "effects/ChannelTables.h"
#include "effects/frmColorBal.h"
#include "effects/modContrast.h"
#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "imaging/cDIBSave.h"
#include "imaging/cDib.h"
#include "platform/PictureCodec.h"

int main(int argc, char** argv) {
    const BenchArgs args = ParseBenchArgs(argc, argv, 3);
    const int rounds = args.rounds;
    const std::string& ppm = args.ppm;
    std::string photo = args.photo;
    Picture picture;
    cDib master;
    cDIBPal pal;
    cDIBDither dither;
    if (photo.empty() || codec::LoadPicture(photo, picture) != GpStatus::Ok ||
        master.CreateFromStdPicture(std::move(picture), pal, dither) == 0) {
        std::fprintf(stderr, "bench_effects: cannot read '%s'\n", photo.c_str());
        return 1;
    }
    const double megapixels = double(master.Width()) * master.Height() / 1e6;
    std::fprintf(stderr, "bench_effects: %d x %d from %s, best of %d\n", master.Width(), master.Height(),
                 photo.c_str(), rounds);
    if (!ppm.empty() && !WritePpm(ppm, master.View())) {
        std::fprintf(stderr, "bench_effects: cannot write %s\n", ppm.c_str());
        return 1;
    }

    struct Job {
        const char* name;
        std::function<ChannelTables()> tables;
    };
    const Job jobs[] = {
        {"contrast", [] { return modContrast::ContrastTables(modContrast::ContrastAmount(100)); }},
        {"colorbalance",
         [] {
             ChannelTables t;
             for (int v = 0; v < 256; ++v) {
                 t.red[v] = frmColorBal::BalanceChannel(v, frmColorBal::Factor(50));
                 t.green[v] = frmColorBal::BalanceChannel(v, frmColorBal::Factor(-30));
                 t.blue[v] = frmColorBal::BalanceChannel(v, frmColorBal::Factor(20));
             }
             return t;
         }},
        {"brightness", [] { return modContrast::BrightnessTables(25); }},
    };
    cDib work;
    work.Create(master.Width(), master.Height());
    for (const Job& job : jobs) {
        double best = 1e30;
        for (int r = 0; r < rounds; ++r) {
            std::memcpy(work.lpBits(), master.lpBits(), size_t(master.Size()));
            // The tables are built per pass, as each accepted change builds its own.
            best = std::min(best, Seconds([&] { job.tables().Apply(work); }));
        }
        std::printf("bench effect-%s ours_mps=%.1f megapixels=%.1f\n", job.name, megapixels / best,
                    megapixels);
    }
    const std::string copy =
        (std::filesystem::temp_directory_path() / ("bench-effects-" + std::to_string(::getpid()) + ".bmp"))
            .string();
    double bestWrite = 1e30;
    for (int r = 0; r < rounds; ++r)
        bestWrite = std::min(bestWrite, Seconds([&] { cDIBSave::WriteBmp24(copy, work.View()); }));
    std::filesystem::remove(copy);
    std::printf("bench effect-untouched-write seconds=%.3f\n", bestWrite);
    return 0;
}
