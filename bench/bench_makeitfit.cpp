// Make It Fit on a large photo: load it, fit it into a box and bring its JPEG under a size limit
// with the same reduction the Make It Fit window runs (quality ladder first, from quality 98,
// down to the "Low Quality" level, then size steps). Prints the best time of the rounds in
// seconds on stdout, and what the run found on stderr; --out writes the JPEG that met the limit.
//   bench_makeitfit --in photo.jpg --width 1024 --height 768 --limit 100 [--rounds 3] [--out x.jpg]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "output/MakeItFitCore.h"
#include "platform/PictureCodec.h"

int main(int argc, char** argv) {
    std::string in, out;
    int boxW = 1024, boxH = 768, rounds = 3;
    long long limit = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--in")
            in = value;
        else if (key == "--out")
            out = value;
        else if (key == "--width")
            boxW = std::atoi(value);
        else if (key == "--height")
            boxH = std::atoi(value);
        else if (key == "--limit")
            limit = std::atoll(value);
        else if (key == "--rounds")
            rounds = std::max(1, std::atoi(value));
    }
    if (in.empty()) {
        std::fprintf(stderr,
                     "usage: %s --in photo.jpg [--width W --height H --limit KB --rounds N --out x.jpg]\n",
                     argv[0]);
        return 2;
    }

    double best = 1e30;
    makeitfit::Result result;
    makeitfit::Reducer reducer;
    for (int round = 0; round < rounds; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        Picture picture;
        if (codec::LoadPicture(in, picture) != GpStatus::Ok) {
            std::fprintf(stderr, "cannot load %s\n", in.c_str());
            return 1;
        }
        makeitfit::Request request;
        request.source = PixelView{picture.width, picture.height, picture.bits.data()};
        if (!makeitfit::FitInBox(picture.width, picture.height, boxW, boxH, request.width, request.height))
            return 1;
        request.minWidth = 1;
        request.minHeight = 1;
        request.qualityLevel = makeitfit::QualityLevel("Low Quality");
        request.limitKilobytes = limit;
        request.first = makeitfit::Priority::QualityFirst;
        int quality = 99;
        result = reducer.Run(request, quality);
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
        if (result.outcome != makeitfit::Outcome::Fitted) {
            std::fprintf(stderr, "the limit was not met\n");
            return 1;
        }
    }
    std::fprintf(stderr, "makeitfit: %dx%d quality %d, %lld KB, %zu trials\n", result.width, result.height,
                 result.quality, result.kilobytes, result.trials.size());
    if (!out.empty()) {
        const cDib* picture = reducer.ResultPicture();
        if (!picture || codec::SaveJpeg(out, picture->View(), result.quality) != GpStatus::Ok) return 1;
    }
    std::printf("%.3f\n", best);
    return 0;
}
