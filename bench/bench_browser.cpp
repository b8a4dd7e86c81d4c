// The folder browser over a large picture folder, on the offscreen platform.
//
//   bench_browser make DIR COUNT [SOURCE...]  makes COUNT pictures in DIR (kept when there
//                                             already): 100 distinct ones, every fifth an
//                                             800 x 600 PNG and the rest 1600 x 1200 JPEGs,
//                                             from the SOURCE photos or made up, and hard
//                                             links to them for the rest
//   bench_browser list DIR [ROUNDS]           FillList as the batch wizard calls it on the GUI
//                                             thread, the window hidden: the best time in
//                                             seconds of ROUNDS listings
//   bench_browser thumbs DIR                  the browsers' thumbnail code on one thread over
//                                             every picture of DIR: seconds
//   bench_browser pool DIR                    the folder browser shown in "Large Icons", from
//                                             FillList to the last thumbnail shown, with its
//                                             pool: seconds, the longest gap in ms between
//                                             the ticks of a 10 ms timer after FillList
//                                             returned, the most CPU time in ms the GUI
//                                             thread spent between two ticks, and the peak
//                                             memory in MB
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "browsers/BrowserThumbs.h"
#include "browsers/frmMainFolders.h"
#include "imaging/Resample.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/PictureCodec.h"
#include "shell/basInitEntry.h"

namespace fs = std::filesystem;

namespace {

// Pictures from this index on are links to the first hundred, so picture 250 has the content of
// picture 50.
constexpr int kDistinct = 100;

// The picture is a slow sine and cosine wave whose frequencies depend on the seed, with random
// grain on each colour byte so that neighbouring pixels differ. The generator is seeded from the
// argument, so the same seed gives the same picture on a rebuild with the same library.
Picture MadeUp(int width, int height, unsigned seed) {
    Picture p;
    p.width = width;
    p.height = height;
    p.bitsPerPixel = 32;
    p.bits.assign(size_t(width) * height * 4, 0);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> grain(-10, 10);
    const double fx = 0.004 + (seed % 7) * 0.001, fy = 0.005 + (seed % 5) * 0.001;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double v = std::sin(x * fx) * std::cos(y * fy);
            uint8_t* px = &p.bits[(size_t(y) * width + x) * 4];
            // The three colours centre on 110, 130 and 150 and swing by 90, and the grain adds up
            // to 10 either way, so values run from about 10 to 250 and the clamp is only a guard.
            for (int c = 0; c < 3; ++c)
                px[c] = uint8_t(std::clamp(int(110 + c * 20 + 90 * v) + grain(rng), 0, 255));
            px[3] = 0;
        }
    return p;
}

// Writes one file of exactly w x h. A source that cannot be loaded falls back to a made-up picture
// rather than failing, while a failed resize or save returns false. The proportions of the source
// are not kept: it is stretched to 4:3.
bool MakeOne(const std::string& target, const std::string& source, bool png, unsigned seed) {
    const int w = png ? 800 : 1600, h = png ? 600 : 1200;
    Picture pic;
    if (!source.empty() && codec::LoadPictureScaled(source, w, h, pic) == GpStatus::Ok) {
        PixelBytes sized;
        if (!resample::Bicubic(PixelView{pic.width, pic.height, pic.bits.data()}, w, h, sized)) return false;
        pic.width = w;
        pic.height = h;
        pic.bits = std::move(sized);
    } else {
        pic = MadeUp(w, h, seed);
    }
    // Taken only now because the view holds a bare pointer into pic.bits, which both branches
    // above replace.
    const PixelView view{pic.width, pic.height, pic.bits.data()};
    return (png ? codec::SavePng(target, view) : codec::SaveJpeg(target, view, 90)) == GpStatus::Ok;
}

// The extension follows the distinct picture behind index i, so a link is named for the format it
// really holds: 104 maps to 4, which is a PNG. Make's choice of format, i % 5 == 4, must stay in
// step with this.
std::string Name(const std::string& dir, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "/pic-%04d.%s", i, i % kDistinct % 5 == 4 ? "png" : "jpg");
    return dir + name;
}

int Make(const std::string& dir, int count, const std::vector<std::string>& sources) {
    fs::create_directories(dir);
    // The last name alone decides whether the set is there, so a folder filled earlier with a
    // larger count is kept too.
    if (fs::exists(Name(dir, count - 1))) return 0;
    std::fprintf(stderr, "Making %d pictures in %s\n", count, dir.c_str());
    const int distinct = std::min(count, kDistinct);
    // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of one
    // thread.
    const unsigned threads = std::max(1u, std::min(3u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    std::vector<int> failed(threads, 0);
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            // Each thread strides through the indices from its own start, with three threads 0, 3,
            // 6 and 1, 4, 7 and so on, so no file is written by two threads and each counts
            // failures in its own slot without a lock.
            for (int i = int(t); i < distinct; i += int(threads)) {
                const std::string source =
                    sources.empty() ? std::string() : sources[size_t(i) % sources.size()];
                if (!MakeOne(Name(dir, i), source, i % 5 == 4, unsigned(i))) ++failed[t];
            }
        });
    for (auto& th : pool) th.join();
    for (int f : failed)
        if (f) return 1;
    for (int i = distinct; i < count; ++i) {
        std::error_code ec;
        // A hard link cannot be made over an existing name, so a leftover goes first. The error of
        // a missing file does not matter, as the next call sets ec again.
        fs::remove(Name(dir, i), ec);
        fs::create_hard_link(Name(dir, i % kDistinct), Name(dir, i), ec);
        // Some file systems refuse hard links; a plain copy then takes the link's place, and its
        // own result replaces the error in ec.
        if (ec) fs::copy_file(Name(dir, i % kDistinct), Name(dir, i), ec);
        if (ec) return 1;
    }
    return 0;
}

// Directory order is unspecified, so sorting gives each run the same sequence. Every entry is
// taken, whatever its type, and one that yields no thumbnail makes Thumbs fail.
std::vector<std::string> Pictures(const std::string& dir) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

int Thumbs(const std::string& dir) {
    const std::vector<std::string> files = Pictures(dir);
    const auto t0 = std::chrono::steady_clock::now();
    size_t made = 0;
    for (const std::string& f : files) {
        Picture thumb;
        if (browserthumbs::MakeThumbnail(f, thumb)) ++made;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // A time is printed only when every file gave a thumbnail, since a run with failures would not
    // measure the same work.
    if (made != files.size()) {
        std::fprintf(stderr, "only %zu of %zu thumbnails made\n", made, files.size());
        return 1;
    }
    std::printf("%.3f\n", s);
    return 0;
}

// The clock counts only the calling thread, so it has to be read on the thread being measured, and
// only differences between readings mean anything.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// VmHWM is the highest resident size since the process started, given in kB; the offset 6 skips
// the label. The result is 0 when the line is not found.
long PeakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
    return 0;
}

int List(const std::string& dir, int rounds) {
    frmMainFolders& browser = frmMainFolders::instance();
    browser.Window();
    double best = 1e9;
    int rows = 0;
    for (int i = 0; i < rounds; ++i) {
        // FillList takes no argument; the folder reaches it through this global.
        gImageFolder = dir;
        const auto t0 = std::chrono::steady_clock::now();
        if (!browser.FillList()) return 1;
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
        rows = browser.Rows().Count();
    }
    browser.Unload();
    std::fprintf(stderr, "%d rows\n", rows);
    std::printf("%.3f\n", best);
    return 0;
}

int Pool(const std::string& dir) {
    // The view comes from a saved setting, so it is written before the window is asked for.
    basInitEntry::WriteIniEntry("Main", "Last View", "0");
    frmMainFolders& browser = frmMainFolders::instance();
    BrowserWindow& w = browser.Window();
    w.resize(1000, 700);
    w.show();
    // Handles the events that showing the window has queued, so they are not counted in the run.
    QCoreApplication::processEvents();

    QEventLoop loop;
    bool finished = false;
    // Finished counts only once nothing is outstanding and the list has rows. The loop is the
    // context object, so the connection ends with it and the lambda cannot outlive the locals it
    // refers to.
    QObject::connect(w.thumbs, &BrowserThumbs::Finished, &loop, [&] {
        if (w.thumbs->Outstanding() == 0 && w.lvwFiles->topLevelItemCount() > 0) {
            finished = true;
            loop.quit();
        }
    });
    QElapsedTimer tick;
    qint64 longest = 0;
    // The GUI thread's own work between two ticks, which the machine's other load does not
    // stretch.
    double busiest = 0, lastCpu = 0;
    QTimer stall;
    stall.setTimerType(Qt::PreciseTimer);
    stall.setInterval(10);
    // On an idle thread the gap is about 10 ms; anything that holds up the event loop delays the
    // tick and shows as a longer one. A high gap with little CPU time means the thread was waiting
    // or was not scheduled.
    QObject::connect(&stall, &QTimer::timeout, &loop, [&] {
        longest = std::max(longest, tick.restart());
        const double cpu = ThreadCpuMs();
        busiest = std::max(busiest, cpu - lastCpu);
        lastCpu = cpu;
    });

    gImageFolder = dir;
    const auto t0 = std::chrono::steady_clock::now();
    if (!browser.FillList()) return 1;
    // The baselines are set after FillList, so its own duration counts in the total seconds but
    // not as a gap between ticks.
    tick.start();
    lastCpu = ThreadCpuMs();
    stall.start();
    // A quit before exec has no effect, so if the signal came during FillList, waiting here would
    // never end; the flag covers that case.
    if (!finished) loop.exec();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    stall.stop();
    int shown = 0;
    // Being finished does not mean that each thumbnail succeeded, so the rows whose state is 1 are
    // counted. Only a run with none shown returns failure.
    for (int i = 0; i < w.lvwFiles->topLevelItemCount(); ++i)
        if (w.lvwFiles->topLevelItem(i)->data(0, BrowserThumbs::kStateRole).toInt() == 1) ++shown;
    std::fprintf(stderr, "%d of %d thumbnails shown\n", shown, w.lvwFiles->topLevelItemCount());
    browser.Unload();
    std::printf("%.3f %lld %.0f %ld\n", s, static_cast<long long>(longest), std::ceil(busiest),
                PeakMegabytes());
    return shown == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc >= 4)
        return Make(argv[2], std::max(1, std::atoi(argv[3])),
                    std::vector<std::string>(argv + 4, argv + argc));
    if (mode == "thumbs" && argc >= 3) return Thumbs(argv[2]);
    if ((mode != "list" && mode != "pool") || argc < 3) {
        std::fprintf(
            stderr,
            "usage: bench_browser make DIR COUNT [SOURCE...] | list DIR [ROUNDS] | thumbs DIR | pool DIR\n");
        return 2;
    }
    // Qt picks its platform when the application is constructed, so this must come first; it
    // overrides a value already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lumarind");
    if (!platform::StartFolders()) return 1;
    std::string dir = argv[2];
    if (dir.back() != '/') dir += '/';
    const int rc = mode == "list" ? List(dir, argc > 3 ? std::max(1, std::atoi(argv[3])) : 3) : Pool(dir);
    // Objects given to deleteLater wait for an event loop, and none runs after this point, so
    // their deletion is delivered here while the application still exists and before the work
    // folder goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::RemoveWorkFolder();
    return rc;
}
