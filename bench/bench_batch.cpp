// A batch resize run as the wizard makes it: every JPEG of a folder fitted into 800 x 600 with
// the aspect ratio kept and resampled, written as JPEG 85 into an empty folder by the batch
// engine with its save step, on the engine's worker pool.
//
//   bench_batch run SRC OUT WORKERS   prints "<seconds> <peak MB> <limit MB>": the run's time,
//                                     the process's peak resident memory and the picture
//                                     budget the workers share (WORKERS 0 means one per core)
#include <sys/resource.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/BatchEngine.h"
#include "platform/PictureBudget.h"
#include "platform/PictureCodec.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 5 || std::string(argv[1]) != "run") {
        std::fprintf(stderr, "usage: bench_batch run SRC OUT WORKERS\n");
        return 2;
    }
    QApplication app(argc, argv);
    const std::string src = argv[2], out = argv[3];
    const int workers = std::atoi(argv[4]);

    // The list as the wizard makes it: the folder's pictures, each of which it has measured.
    std::vector<batch::BatchRow> rows;
    for (const auto& e : fs::directory_iterator(src)) {
        if (e.path().extension() != ".jpg") continue;
        int w = 0, h = 0;
        if (codec::ReadPictureSize(e.path().string(), w, h) == GpStatus::Ok)
            rows.push_back({e.path().filename().string()});
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    fs::remove_all(out);
    fs::create_directories(out);

    batch::BatchSettings s;
    s.sourceFolder = src + "/";
    s.targetFolder = out;
    s.width = 800;
    s.height = 600;
    s.keepAspect = true;
    s.resample = true;
    s.type = batch::OutputType::Jpeg;
    s.quality = 85;
    s.askOnClash = false;
    s.workers = workers;

    batch::BatchEngine engine;
    const auto t0 = std::chrono::steady_clock::now();
    const batch::BatchResult r = engine.Run(s, rows);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (r.written.size() != rows.size()) {
        std::fprintf(stderr, "%s", batch::FailureNotice(r).c_str());
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %.0f %.0f\n", seconds, usage.ru_maxrss / 1024.0,
                double(platform::PictureBudget::Shared().Limit()) / (1024 * 1024));
    return 0;
}
