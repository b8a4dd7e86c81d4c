// Speed of the filter browser on one photo, one thread, through the real dialog over a small
// stand-in for the main window.
//
//   bench_filterbrowser [--rounds N] [--ppm OUT.ppm] PHOTO
//
// (a) One slider step: the canvas picture stretched into the reduced preview and the filter run
//     on it, for Sharpen, Blur and Despeckle more.
// (b) Preview plus Apply: the full-size filter on the main canvas and the untouched-copy write,
//     and apart from it the filter alone and the write alone.
// Each is the best of N rounds (default 5; slider steps 10 times as many). Prints one line:
//   bench filter-browser megapixels=... slider_sharpen_ms=... slider_blur_ms=...
//     slider_despecklemore_ms=... preview_apply_ms=... filter_ms=... write_ms=...
// --ppm writes the photo as a binary PPM, so that bench/filterbrowser.sh can time ImageMagick
// on the very same picture.
#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "BenchSupport.h"
#include "controls/ucCanvas.h"
#include "effects/FilterBrowserHost.h"
#include "effects/fFilter.h"
#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "imaging/cDIBSave.h"
#include "imaging/cDib.h"
#include "platform/PictureCodec.h"

namespace {

// The main window as far as the browser uses it: a canvas and the untouched copy's file.
class BenchHost : public FilterBrowserHost {
public:
    explicit BenchHost(std::string untouched) : untouched_(std::move(untouched)) {}
    QWidget* Window() override { return nullptr; }
    bool RefuseTiff() override { return false; }
    std::string UntouchedCopyPath() const override { return untouched_; }
    bool SetDIBPicture(const Picture& picture) override {
        return canvas_.DIB.CreateFromStdPicture(picture, pal_, dither_) != 0;
    }
    ucCanvas& Canvas() override { return canvas_; }
    void ShowProgress(bool) override {}
    int StatsTop() const override { return 0; }
    void RefreshQuickEditor() override {}
    void GetScroll() override {}
    void SetScroll() override {}
    void DIBFilter_Progress(int32_t) override {}
    void DIBFilter_ProgressEnd() override {}
    void cboQuickSize_Click() override {}
    bool WriteUntouchedCopy() override { return cDIBSave::WriteBmp24(untouched_, canvas_.DIB.View()); }
    void ShowUntouchedWriteFailure() override {
        std::fprintf(stderr, "bench_filterbrowser: the write failed\n");
    }
    bool BeginCommand() override { return true; }
    void EndCommand() override {}

private:
    std::string untouched_;
    ucCanvas canvas_;
    cDIBPal pal_;
    cDIBDither dither_;
};

double BestMs(int rounds, const std::function<void()>& prepare, const std::function<void()>& run) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        prepare();
        const auto t0 = std::chrono::steady_clock::now();
        run();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchArgs args = ParseBenchArgs(argc, argv, 5);
    const int rounds = args.rounds;
    const std::string& ppm = args.ppm;
    std::string photo = args.photo;
    Picture picture;
    if (photo.empty() || codec::LoadPicture(photo, picture) != GpStatus::Ok || picture.isNull()) {
        std::fprintf(stderr, "bench_filterbrowser: cannot read the photo '%s'\n", photo.c_str());
        return 1;
    }
    if (!ppm.empty() && !WritePpm(ppm, PixelView{picture.width, picture.height, picture.bits.data()})) {
        std::fprintf(stderr, "bench_filterbrowser: cannot write %s\n", ppm.c_str());
        return 1;
    }
    const auto folder = std::filesystem::temp_directory_path() / "lumarind-bench-filterbrowser";
    std::filesystem::create_directories(folder);
    const std::string untouched = (folder / "corveloriginal.tmp").string();
    if (!cDIBSave::WriteBmp24(untouched, PixelView{picture.width, picture.height, picture.bits.data()})) {
        std::fprintf(stderr, "bench_filterbrowser: cannot write %s\n", untouched.c_str());
        return 1;
    }
    BenchHost host(untouched);
    const double mp = double(picture.width) * picture.height / 1e6;
    std::fprintf(stderr, "bench_filterbrowser: %d x %d (%.1f MP), best of %d\n", picture.width,
                 picture.height, mp, rounds);

    // (a) Slider steps in one opening, moving between two values.
    double slider[3] = {};
    {
        fFilter dialog(host);
        dialog.Initialize(25);
        const auto step = [&](int row) {
            dialog.cbFilter->setCurrentRow(row);
            QScrollBar* bar = dialog.sbParam[0];
            int value = bar->value();
            const bool hasSlider = row != 7;
            return BestMs(
                rounds * 10, [] {},
                [&] {
                    if (hasSlider) {
                        value = value == 2 ? 3 : 2;
                        bar->setValue(value);
                    } else {
                        dialog.RecomputePreview();
                    }
                });
        };
        slider[0] = step(25);  // Sharpen
        slider[1] = step(1);   // Blur
        slider[2] = step(7);   // Despeckle more
    }

    // (b) Preview plus Apply of Sharpen at its first level, a fresh opening each round.
    std::unique_ptr<fFilter> dialog;
    const double previewApply = BestMs(
        rounds,
        [&] {
            dialog = std::make_unique<fFilter>(host);
            dialog->Initialize(25);
        },
        [&] {
            dialog->cmdPreview_Click();
            dialog->cmdApply_Click();
        });
    const bool applied = dialog->Finished();
    dialog.reset();

    cDib work;
    cDIBPal pal;
    cDIBDither dither;
    cDIBFilter filter;
    const double filterMs = BestMs(
        rounds, [&] { work.CreateFromStdPicture(picture, pal, dither); }, [&] { filter.Sharpen(work, 76); });
    const double writeMs = BestMs(
        rounds, [] {}, [&] { cDIBSave::WriteBmp24(untouched, work.View()); });
    std::filesystem::remove_all(folder);
    if (!applied) {
        std::fprintf(stderr, "bench_filterbrowser: Apply did not go through\n");
        return 1;
    }

    std::printf(
        "bench filter-browser megapixels=%.1f slider_sharpen_ms=%.2f slider_blur_ms=%.2f "
        "slider_despecklemore_ms=%.2f preview_apply_ms=%.0f filter_ms=%.0f write_ms=%.0f\n",
        mp, slider[0], slider[1], slider[2], previewApply, filterMs, writeMs);
    return 0;
}
