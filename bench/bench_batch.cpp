// A batch resize run as the wizard makes it: every JPEG of a folder fitted into 800 x 600 (or
// the box given) with the aspect ratio kept and resampled, written as JPEG 85 into an empty
// folder by the batch engine with its save step, on the engine's worker pool, showing the
// pictures written in a canvas on the screen as the wizard's run page does.
//
//   bench_batch run SRC OUT WORKERS [WIDTH HEIGHT]
//                                     prints "<seconds> <peak MB> <limit MB>": the run's time,
//                                     the process's peak resident memory and the picture
//                                     budget the workers share (WORKERS 0 means one per core)
//   bench_batch bombs DIR             makes tiny files whose pictures are as large as the loader
//                                     allows, valid or cut short, and small ones whose chunks,
//                                     extensions or tags claim far more than their pictures, in
//                                     DIR, and takes each through every road a picture file
//                                     takes (open, a strip or browser thumbnail, a wizard
//                                     preview copy, a batch run), each in a
//                                     process of its own, then eight at once in the thumbnails
//                                     and in a batch run, and eight of the cut progressive
//                                     photo in a batch run; prints a line for each with the
//                                     growth of the resident peak in MB and the seconds taken
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/ChunkBombs.h"
#include "../tests/support/HostileFiles.h"
#include "batch/BatchEngine.h"
#include "batch/WizardPreviewCopies.h"
#include "browsers/BrowserThumbs.h"
#include "controls/ucCanvas.h"
#include "imaging/mGDIpEx.h"
#include "platform/Globals.h"
#include "platform/PictureBudget.h"
#include "platform/PictureCodec.h"

namespace fs = std::filesystem;

namespace {

// A batch run of `rows` in `src` into the emptied folder `out`, fitted into `width` x `height`
// with the aspect ratio kept, resampled, as JPEG 85.
batch::BatchResult RunBatch(const std::string& src, const std::string& out,
                            const std::vector<batch::BatchRow>& rows, int workers,
                            batch::BatchProgress* progress = nullptr, int width = 800, int height = 600) {
    fs::remove_all(out);
    fs::create_directories(out);
    batch::BatchSettings s;
    s.sourceFolder = src + "/";
    s.targetFolder = out;
    s.width = width;
    s.height = height;
    s.keepAspect = true;
    s.resample = true;
    s.type = batch::OutputType::Jpeg;
    s.quality = 85;
    s.askOnClash = false;
    s.workers = workers;
    batch::BatchEngine engine;
    return engine.Run(s, rows, progress);
}

// The run page's canvas showing the pictures it is handed.
struct CanvasProgress : batch::BatchProgress {
    ucCanvas& canvas;
    explicit CanvasProgress(ucCanvas& c) : canvas(c) {}
    void PictureStarted(int, int, const std::string&) override {}
    void PictureStage(int) override {}
    void PictureDone(int, int) override {}
    void PictureShown(const PixelView& picture) override { canvas.ShowCopy(picture); }
};

// The same for `names`; true when every one was written.
bool RunNames(const std::string& src, const std::string& out, const std::vector<std::string>& names,
              int workers) {
    std::vector<batch::BatchRow> rows;
    for (const std::string& name : names) rows.push_back({name});
    return RunBatch(src, out, rows, workers).written.size() == rows.size();
}

// Runs `road` in a child process with an application of its own and prints what it cost.
template <class Road>
void Measure(const std::string& file, const char* roadName, Road road) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int argc = 1;
        char name[] = "bench_batch";
        char* argv[] = {name, nullptr};
        QApplication app(argc, argv);
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = road();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ::getrusage(RUSAGE_SELF, &after);
        std::printf("bench batch bombs %s %s peak=%.0f seconds=%.3f %s\n", file.c_str(), roadName,
                    (after.ru_maxrss - before.ru_maxrss) / 1024.0, seconds, ok ? "read" : "refused");
        std::fflush(stdout);
        ::_exit(0);
    }
    ::waitpid(pid, nullptr, 0);
}

// A progressive photo of 5640 x 3172 with its last 200 bytes replaced by an end marker: the
// reduced decoder leaves it to libjpeg, which holds every coefficient of the picture.
std::string CutProgressivePhoto() {
    const uint32_t w = 5640, h = 3172;
    // Texture, edges and grain, as a photo has them.
    uint32_t noise = 12345;
    std::string s = hostilefiles::EncodeRgbJpeg(w, h, 92, false, true, [&](uint32_t y, JSAMPLE* row) {
        for (uint32_t x = 0; x < w; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int grain = int((noise >> 16) & 31) - 16;
            const int edge = ((x / 17 + y / 13) & 1) ? 60 : 0;
            const int detail = int((x * 7 + y * 3) % 40) + edge + grain;
            for (uint32_t k = 0; k < 3; ++k) {
                const int tint = int((k == 0 ? x : k == 1 ? y : x + y) * 100 / (w + h));
                row[size_t(x) * 3 + k] = JSAMPLE(std::clamp(40 + detail + tint, 0, 255));
            }
        }
    });
    s.resize(s.size() - 200);
    return s + "\xFF\xD9";
}

int Bombs(const std::string& dir) {
    using namespace hostilefiles;
    fs::create_directories(dir);
    const auto put = [&](const std::string& name, const std::string& bytes) {
        std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
        const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return f && std::fclose(f) == 0 && ok;
    };
    const std::vector<std::string> files = {"screen.gif",
                                            "one_bit.png",
                                            "arithmetic_cut_short.jpg",
                                            "flat_huffman_cut_at_600k.jpg",
                                            "progressive_arithmetic_first_scan.jpg",
                                            "progressive_photo_last_200_bytes_cut.jpg"};
    if (!put(files[0], ScreenGif()) || !WriteOneBitPng(dir + "/" + files[1]) ||
        !put(files[2], ClaimingJpeg(64, 64, true, 207)) ||
        !put(files[3], ClaimingJpeg(kWidth, 4096, false, 600 * 1024)) ||
        !put(files[4], ClaimingJpeg(64, 64, true, 0, true)) || !put(files[5], CutProgressivePhoto())) {
        std::fprintf(stderr, "cannot write the files in %s\n", dir.c_str());
        return 1;
    }
    // Small files whose chunks, extensions or tags claim or unpack to far more than their
    // 16 x 16 pictures: a chunk declaring a gigabyte in 57 bytes (as libpng's own test files),
    // a thousand zTXt chunks of a megabyte each, one tEXt chunk of 40 MB, a GIF comment of 40 MB
    // with ten thousand application blocks, a TIFF of five hundred tags naming the same megabyte.
    const std::vector<std::pair<std::string, std::string>> chunkBombs = {
        {"huge_pCAL_chunk.png", chunkbombs::HugeChunkPng("pCAL")},
        {"huge_iTXt_chunk.png", chunkbombs::HugeChunkPng("iTXt")},
        {"huge_sCAL_chunk.png", chunkbombs::HugeChunkPng("sCAL")},
        {"many_ztxt.png", chunkbombs::ManyZtxtPng(1000, 1 << 20)},
        {"big_text.png", chunkbombs::BigTextPng(40 << 20)},
        {"big_comment.gif", chunkbombs::CommentGif(40 << 20, 10000)},
        {"many_tags.tif", chunkbombs::ManyTagsTiff(500, 1 << 20)},
    };
    std::vector<std::string> all = files;
    for (const auto& [name, bytes] : chunkBombs) {
        if (!put(name, bytes)) {
            std::fprintf(stderr, "cannot write the files in %s\n", dir.c_str());
            return 1;
        }
        all.push_back(name);
    }
    gWorkFolder = dir + "/work/";
    for (const std::string& file : all) {
        const std::string path = dir + "/" + file;
        Measure(file, "open", [&] { return mGDIpEx::LoadPictureGdip(path) != nullptr; });
        Measure(file, "thumbnail", [&] {
            Picture thumb;
            return browserthumbs::MakeThumbnail(path, thumb);
        });
        Measure(file, "preview-copy", [&] {
            batch::PreviewCopies copies;
            return copies.Make(path);
        });
        Measure(file, "batch", [&] { return RunNames(dir, dir + "/out", {file}, 0); });
    }
    // Eight valid ones at once: four of each.
    const std::string eight = dir + "/eight";
    fs::create_directories(eight);
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) {
        names.push_back("bomb" + std::to_string(i) + (i % 2 ? ".gif" : ".png"));
        fs::copy_file(dir + "/" + files[i % 2 ? 0 : 1], eight + "/" + names.back(),
                      fs::copy_options::overwrite_existing);
    }
    Measure("eight", "thumbnails", [&] {
        std::vector<std::thread> threads;
        std::vector<char> made(names.size(), 0);
        for (size_t i = 0; i < names.size(); ++i)
            threads.emplace_back([&, i] {
                Picture thumb;
                made[i] = browserthumbs::MakeThumbnail(eight + "/" + names[i], thumb);
            });
        for (std::thread& t : threads) t.join();
        return std::all_of(made.begin(), made.end(), [](char m) { return m != 0; });
    });
    Measure("eight", "batch", [&] { return RunNames(eight, dir + "/out", names, 0); });
    // Eight of the 57-byte files at once, in the thumbnails and in a batch run.
    const std::string eightChunks = dir + "/eight-chunks";
    fs::create_directories(eightChunks);
    std::vector<std::string> chunkNames;
    for (int i = 0; i < 8; ++i) {
        chunkNames.push_back("huge" + std::to_string(i) + ".png");
        fs::copy_file(dir + "/" + chunkBombs[size_t(i % 3)].first, eightChunks + "/" + chunkNames.back(),
                      fs::copy_options::overwrite_existing);
    }
    Measure("eight-huge-chunks", "thumbnails", [&] {
        std::vector<std::thread> threads;
        for (const std::string& name : chunkNames)
            threads.emplace_back([&, name] {
                Picture thumb;
                browserthumbs::MakeThumbnail(eightChunks + "/" + name, thumb);
            });
        for (std::thread& t : threads) t.join();
        return false;
    });
    Measure("eight-huge-chunks", "batch", [&] { return RunNames(eightChunks, dir + "/out", chunkNames, 0); });
    // Eight of the cut progressive photo in a batch run: each is left to libjpeg.
    std::vector<std::string> cut;
    for (int i = 0; i < 8; ++i) {
        cut.push_back("cut" + std::to_string(i) + ".jpg");
        fs::copy_file(dir + "/" + files[5], eight + "/" + cut.back(), fs::copy_options::overwrite_existing);
    }
    Measure("eight_cut_progressive", "batch", [&] { return RunNames(eight, dir + "/out", cut, 0); });
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "bombs") return Bombs(argv[2]);
    if ((argc != 5 && argc != 7) || std::string(argv[1]) != "run") {
        std::fprintf(stderr,
                     "usage: bench_batch run SRC OUT WORKERS [WIDTH HEIGHT] | bench_batch bombs DIR\n");
        return 2;
    }
    // The engine runs inside the program, whose windows are up before a run starts: the process
    // here shows only the canvas of the run page, at about its size there.
    QApplication app(argc, argv);
    ucCanvas canvas;
    canvas.resize(320, 240);
    canvas.show();
    CanvasProgress progress(canvas);
    const std::string src = argv[2], out = argv[3];
    const int workers = std::atoi(argv[4]);
    const int width = argc == 7 ? std::atoi(argv[5]) : 800, height = argc == 7 ? std::atoi(argv[6]) : 600;

    // The list as the wizard makes it: the folder's pictures, each of which it has measured.
    std::vector<batch::BatchRow> rows;
    for (const auto& e : fs::directory_iterator(src)) {
        if (e.path().extension() != ".jpg") continue;
        int w = 0, h = 0;
        if (codec::ReadPictureSize(e.path().string(), w, h) == GpStatus::Ok)
            rows.push_back({e.path().filename().string()});
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    const auto t0 = std::chrono::steady_clock::now();
    const batch::BatchResult r = RunBatch(src, out, rows, workers, &progress, width, height);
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
