// The picture-dependent core of filling the thumbnail strip, without a window: every JPEG of a
// folder read at reduced size and drawn into its 64 x 64 thumbnail, on one thread, and as the
// strip fills, on its worker pool (one worker per core) taken in the folder's order. It runs the
// strip's own thumbnail code (mainwindow/DrawThumbnail.h, which uses no Qt), so the figure is
// that of the program; the strip adds only the buttons' icons and captions.
//
//   bench_thumbs make DIR COUNT [SOURCE...]   makes COUNT 12-megapixel JPEGs in DIR (kept when
//                                             there already), from the SOURCE photos resized
//                                             to 4000 x 3000, or from a made-up photo without
//   bench_thumbs run DIR [ROUNDS]             prints the best times in seconds of ROUNDS passes
//                                             over DIR/*.jpg: one thread, then the pool
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "imaging/Resample.h"
#include "mainwindow/DrawThumbnail.h"
#include "platform/OrderedWork.h"
#include "platform/PictureCodec.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kQuality = 90;

// Smooth colour fields with fine grain, so that the JPEG carries photo-like detail.
Picture MadeUpPhoto(unsigned seed) {
    Picture p;
    p.width = kWidth;
    p.height = kHeight;
    p.bitsPerPixel = 32;
    p.bits.assign(size_t(kWidth) * kHeight * 4, 0);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> grain(-12, 12);
    const double fx = 0.002 + (seed % 7) * 0.0005, fy = 0.003 + (seed % 5) * 0.0004;
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = p.bits.data() + size_t(y) * kWidth * 4;
        for (int x = 0; x < kWidth; ++x) {
            const double v = std::sin(x * fx) * std::cos(y * fy);
            const auto c = [&](double base) {
                return uint8_t(std::clamp(int(base + 90 * v) + grain(rng), 0, 255));
            };
            row[x * 4] = c(100 + (seed % 3) * 30);
            row[x * 4 + 1] = c(120);
            row[x * 4 + 2] = c(140 - (seed % 4) * 20);
            row[x * 4 + 3] = 0;
        }
    }
    return p;
}

bool MakeOne(const std::string& target, const std::string& source, unsigned seed) {
    Picture pic;
    if (!source.empty() && codec::LoadPicture(source, pic) == GpStatus::Ok) {
        PixelBytes sized;
        if (!resample::Bicubic(PixelView{pic.width, pic.height, pic.bits.data()}, kWidth, kHeight, sized))
            return false;
        pic.width = kWidth;
        pic.height = kHeight;
        pic.bits = std::move(sized);
    } else {
        pic = MadeUpPhoto(seed);
    }
    return codec::SaveJpeg(target, PixelView{pic.width, pic.height, pic.bits.data()}, kQuality) ==
           GpStatus::Ok;
}

int Make(const std::string& dir, int count, const std::vector<std::string>& sources) {
    fs::create_directories(dir);
    std::vector<int> missing;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "thumb-%03d.jpg", i);
        names.emplace_back(dir + "/" + name);
        if (!fs::exists(names.back())) missing.push_back(i);
    }
    if (missing.empty()) return 0;
    std::fprintf(stderr, "Making %zu 12-megapixel photos in %s\n", missing.size(), dir.c_str());
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    std::vector<int> failed(threads, 0);
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (size_t k = t; k < missing.size(); k += threads) {
                const int i = missing[k];
                const std::string source =
                    sources.empty() ? std::string() : sources[size_t(i) % sources.size()];
                if (!MakeOne(names[size_t(i)], source, unsigned(i))) ++failed[t];
            }
        });
    }
    for (auto& th : pool) th.join();
    for (int f : failed)
        if (f) return 1;
    return 0;
}

double OnePass(const std::vector<std::string>& files, int& made) {
    const auto start = std::chrono::steady_clock::now();
    made = 0;
    for (const auto& f : files) {
        Picture thumb;
        if (thumbnail::MakeThumbnail(f, 0x00F0F0F0, thumb) == thumbnail::Made::Thumbnail) ++made;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// As the strip fills: the thumbnails made on the pool, their memory claimed on the picture
// budget, and taken one by one in the folder's order.
double PoolPass(const std::vector<std::string>& files, int& made) {
    const auto start = std::chrono::steady_clock::now();
    made = 0;
    struct Made {
        bool ok = false;
        Picture thumb;
    };
    platform::OrderedWork<Made> work(
        files.size(), 0,
        [&files](size_t i, const platform::Claim& claim) {
            Made m;
            m.ok =
                thumbnail::MakeThumbnail(files[i], 0x00F0F0F0, m.thumb, claim) == thumbnail::Made::Thumbnail;
            return m;
        },
        [](const char*) { return Made{}; });
    for (size_t i = 0; i < files.size(); ++i) {
        Made m;
        if (work.Take(i, nullptr, m) && m.ok) ++made;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Run(const std::string& dir, int rounds) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".jpg") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    if (files.empty()) return 1;
    double bestOne = 1e9, bestPool = 1e9;
    int madeOne = 0, madePool = 0;
    for (int r = 0; r < rounds; ++r) {
        bestOne = std::min(bestOne, OnePass(files, madeOne));
        bestPool = std::min(bestPool, PoolPass(files, madePool));
    }
    if (madeOne != int(files.size()) || madePool != int(files.size())) {
        std::fprintf(stderr, "only %d and %d of %zu thumbnails made\n", madeOne, madePool, files.size());
        return 1;
    }
    std::printf("%.3f %.3f\n", bestOne, bestPool);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc >= 4) {
        std::vector<std::string> sources(argv + 4, argv + argc);
        return Make(argv[2], std::max(1, std::atoi(argv[3])), sources);
    }
    if (mode == "run" && argc >= 3) return Run(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
    std::fprintf(stderr, "usage: bench_thumbs make DIR COUNT [SOURCE...] | run DIR [ROUNDS]\n");
    return 2;
}
