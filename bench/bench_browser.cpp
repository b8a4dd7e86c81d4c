// Listing a large picture folder into the folder browser's rows, as the batch wizard does on
// the GUI thread: frmMainFolders::FillList on the offscreen platform, the window loaded once
// beforehand.
//
//   bench_browser DIR [ROUNDS]   prints the best time in seconds of ROUNDS listings of DIR
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "browsers/frmMainFolders.h"
#include "platform/Globals.h"
#include "platform/Paths.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_browser DIR [ROUNDS]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lumarind");
    if (!platform::StartFolders()) return 1;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::string dir = argv[1];
    if (dir.back() != '/') dir += '/';

    frmMainFolders& browser = frmMainFolders::instance();
    browser.Window();
    double best = 1e9;
    int rows = 0;
    for (int i = 0; i < rounds; ++i) {
        gImageFolder = dir;
        const auto t0 = std::chrono::steady_clock::now();
        if (!browser.FillList()) return 1;
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
        rows = browser.Rows().Count();
    }
    browser.Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::RemoveWorkFolder();
    std::fprintf(stderr, "%d rows\n", rows);
    std::printf("%.3f\n", best);
    return 0;
}
