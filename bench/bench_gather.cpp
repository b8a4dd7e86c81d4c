// The copy step of the wizard's automatic loading: a quality-50 JPEG preview copy of every
// photo of a folder, made on worker threads ahead of the list and taken in list order, as the
// loading window takes them.
//
//   bench_gather run SRC WORKERS   prints "<seconds>": the time from the first copy started to
//                                  the last one taken (WORKERS 0 means one per core)
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/WizardPreviewCopies.h"
#include "platform/Globals.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != "run") {
        std::fprintf(stderr, "usage: bench_gather run SRC WORKERS\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const std::string src = argv[2];
    const int workers = std::atoi(argv[3]);
    std::vector<std::string> photos;
    for (const auto& e : fs::directory_iterator(src))
        if (e.path().extension() == ".jpg") photos.push_back(e.path().string());
    std::sort(photos.begin(), photos.end());

    char work[] = "/tmp/lumarind-bench-gather.XXXXXX";
    if (!mkdtemp(work)) return 1;
    gWorkFolder = std::string(work) + "/";
    int failed = 0;
    double seconds = 0;
    {
        batch::PreviewCopies copies;
        const auto t0 = std::chrono::steady_clock::now();
        copies.MakeAhead(photos, workers);
        for (const std::string& photo : photos) {
            batch::MadeCopy made;
            if (!copies.Take(photo, made) || !made.ok) ++failed;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    fs::remove_all(work);
    if (failed > 0) {
        std::fprintf(stderr, "%d of %zu copies failed\n", failed, photos.size());
        return 1;
    }
    std::printf("%.3f\n", seconds);
    return 0;
}
