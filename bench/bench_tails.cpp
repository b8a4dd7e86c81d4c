// One road a picture file takes through the codec layer, for one file, in this process alone, so
// that the caller can take the process's resident peak and wall time for that road only:
//
//   bench_tails size FILE   the size read (codec::ReadPictureSize), as the strip, the browsers
//                           and Next ask it before anything is decoded
//   bench_tails whole FILE  the whole decode (codec::LoadPicture), as a picture is opened
//   bench_tails box FILE    the reduced decode for a 160 x 120 box (codec::ReadPictureScaled,
//                           the load for a box without a claim), as thumbnails are made
//
// Prints "<status> <width>x<height> <seconds> <peak MB>": the codec's status name, the picture's
// own size (0x0 when it was not read), the seconds the road took inside the process and the
// process's resident peak when it ended.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/PictureCodec.h"

int main(int argc, char** argv) {
    const std::string road = argc == 3 ? argv[1] : "";
    if (road != "size" && road != "whole" && road != "box") {
        std::fprintf(stderr, "usage: bench_tails size|whole|box FILE\n");
        return 2;
    }
    const std::string file = argv[2];
    int width = 0, height = 0;
    GpStatus status = GpStatus::GenericError;
    const auto t0 = std::chrono::steady_clock::now();
    if (road == "size") {
        status = codec::ReadPictureSize(file, width, height);
    } else if (road == "whole") {
        Picture picture;
        status = codec::LoadPicture(file, picture);
        width = picture.width;
        height = picture.height;
    } else {
        status = codec::ReadPictureScaled(file, 160, 120, [](const PixelView&) {}, &width, &height);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    if (status != GpStatus::Ok) width = height = 0;
    std::printf("%s %dx%d %.3f %.0f\n", codec::StatusName(status), width, height, seconds,
                usage.ru_maxrss / 1024.0);
    return 0;
}
