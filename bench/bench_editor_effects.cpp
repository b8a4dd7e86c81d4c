// Speed of the picture editor's effect and filter engines on a whole photo, one thread:
// Grayscale, Invert, Flip (top to bottom), Rotate 90 degrees and Resize 50 % as the editor's
// menus run them, and each of the fourteen filters on the whole picture.
//
//   bench_editor_effects [--rounds N] [--ppm OUT.ppm] PHOTO
//
// Each pass runs N times (default 3) on a fresh copy; the best time counts. Prints:
//   bench editor-effect-<name> ours_mps=<megapixels per second> megapixels=<size>
//   bench editor-filter-<number>-<name> ours_mps=<megapixels per second>
// --ppm writes the photo as a binary PPM, so that bench/editor_effects.sh can time
// ImageMagick on the very same picture.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "BenchSupport.h"
#include "effects/EffectDialog.h"
#include "effects/mdlEffect.h"
#include "effects/mdlFilter.h"
#include "platform/PictureCodec.h"

int main(int argc, char** argv) {
    const BenchArgs args = ParseBenchArgs(argc, argv, 3);
    Picture picture;
    if (args.photo.empty() || codec::LoadPicture(args.photo, picture) != GpStatus::Ok || picture.isNull()) {
        std::fprintf(stderr, "bench_editor_effects: cannot read '%s'\n", args.photo.c_str());
        return 1;
    }
    if (!args.ppm.empty() &&
        !WritePpm(args.ppm, PixelView{picture.width, picture.height, picture.bits.data()})) {
        std::fprintf(stderr, "bench_editor_effects: cannot write %s\n", args.ppm.c_str());
        return 1;
    }
    const QImage master = effects::ImageFromPicture(picture);
    picture = {};
    const double megapixels = double(master.width()) * master.height() / 1e6;
    std::fprintf(stderr, "bench_editor_effects: %d x %d from %s, best of %d\n", master.width(),
                 master.height(), args.photo.c_str(), args.rounds);

    // Times `run` on a fresh copy of the photo each round.
    const auto best = [&](const std::function<void(QImage&)>& run) {
        double b = 1e30;
        for (int r = 0; r < args.rounds; ++r) {
            QImage work = master.copy();
            b = std::min(b, Seconds([&] { run(work); }));
        }
        return b;
    };
    const auto filter = [](int number) {
        return [number](QImage& img) {
            int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
            mdlFilter::FilterPicture(number, img, x1, y1, x2, y2);
        };
    };
    const auto effect = [](int kind) {
        return [kind](QImage& img) { mdlEffect::ApplyImageEffect(kind, img, nullptr); };
    };

    struct Job {
        const char* name;
        std::function<void(QImage&)> run;
    };
    const Job effects[] = {
        {"grayscale", filter(mdlFilter::Grayscale)},
        {"invert", effect(mdlEffect::Invert)},
        {"flip", effect(mdlEffect::FlipVertical)},
        {"rotate90",
         [](QImage& img) {
             gRotateAngle = 90;
             gRotateClockwise = true;
             mdlEffect::ApplyImageEffect(mdlEffect::Rotate, img, nullptr);
         }},
        {"resize50",
         [](QImage& img) {
             gResizeFactorX = gResizeFactorY = 0.5f;
             mdlEffect::ApplyImageEffect(mdlEffect::Resize, img, nullptr);
         }},
    };
    for (const Job& job : effects)
        std::printf("bench editor-effect-%s ours_mps=%.1f megapixels=%.1f\n", job.name,
                    megapixels / best(job.run), megapixels);
    std::fflush(stdout);

    static const char* const kNames[mdlFilter::kFilterCount] = {
        "blackwhite", "blur",      "light",  "crease",       "dirty",   "diffuse", "emboss",
        "graybw",     "grayscale", "invert", "replacecolor", "sharpen", "snow",    "wave"};
    for (int n = 0; n < mdlFilter::kFilterCount; ++n)
        std::printf("bench editor-filter-%d-%s ours_mps=%.1f\n", n, kNames[n], megapixels / best(filter(n)));
    return 0;
}
