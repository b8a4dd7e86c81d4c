// Speed of the main window's commands on one large photo, through the real window offscreen,
// beside the pixel work each command cannot do without.
//
//   bench_mainwindow [--rounds N] PHOTO
//
// Each round opens the photo with its path and runs, in order: the preset "Email Medium", a
// typed width, Auto Correct, Sharpen, Rotate Right, Undo and Save as JPEG through the saver.
// Every command is timed until the window is idle again; the figure is the median of N rounds
// (default 5). The pixel work alone is timed with the project's own calls on the same photo:
// the decode, one Catmull-Rom resize to the preset and one to the typed size, the filters of
// Auto Correct and of Sharpen, one untouched-copy write, a quarter turn of the whole photo, the
// read of an undo step file, and the save's own work: the JPEG encode of the picture on screen
// (the typed size) at the save's quality with its atomic, synced write, and the decode of the
// written file. Both sides of the save start with nothing left to write back to the disk, so
// that its synced write pays for its own file alone. Prints, on standard output:
//   bench mw-pixelwork decode=<s> resize=<s> typedresize=<s> autocorrect=<s> sharpen=<s>
//     write=<s> turn=<s> stepread=<s> save=<s>
//   bench mw-<command> ours=<s> work=<s> ratio=<x>      (work as the command's target names it)
//   bench mw-peak rss=<MB> picture=<MB>
// (the peak resident memory of the window's whole session, read before the pixel work runs, and
// one decoded picture at 4 bytes a pixel). The quarter turn is measured against the turn of the
// whole photo alone, timed here in the same process.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "controls/ucCanvas.h"
#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "imaging/cDIBSave.h"
#include "imaging/cDib.h"
#include "imaging/filters/cDIBFilter.h"
#include "imaging/mGDIpEx.h"
#include "mainwindow/frmVesk.h"
#include "mainwindow/frmVeskServices.h"
#include "output/SaverHost.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/PictureCodec.h"
#include "platform/qt/QuestionService.h"
#include "platform/qt/VectorState.h"
#include "shell/MainWindowServices.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Seconds of one run of `run`, the median of `rounds`; `prepare` is not timed. Each run starts
// with the vector registers' upper halves clear, as the window's commands do, so that what the
// window painted last cannot slow the pixel work it is measured against.
double MedianOf(int rounds, const std::function<void()>& prepare, const std::function<void()>& run) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        prepare();
        vectorstate::ClearUpper();
        const auto t0 = Clock::now();
        run();
        times.push_back(Seconds(t0));
    }
    return Median(times);
}

// Lets the window handle everything the command left for its event loop.
void Idle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Answers the next Save dialog with the JPEG type and `name`, as a user types it.
void AnswerSaveDialog(const QString& name) {
    QuestionService::instance().queueDialog([name](QDialog& d) {
        auto* types = d.findChild<QComboBox*>("fileTypeCombo");
        const int jpeg = 2;
        types->setCurrentIndex(jpeg);
        emit types->activated(jpeg);
        emit types->textActivated(types->itemText(jpeg));
        if (auto* list = d.findChild<QListView*>("listView")) list->clearSelection();
        d.findChild<QLineEdit*>("fileNameEdit")->setText(name);
        d.accept();
        return d.result();
    });
}

// The save's JPEG quality, read as the saver reads the Save dialog's box: 97 when it holds no
// number above 0.
int SaveQuality() {
    bool isNumber = false;
    const double value = QString::fromStdString(gDialogJpegQuality).trimmed().toDouble(&isNumber);
    if (!isNumber || value <= 0) return 97;
    return int(std::clamp(std::nearbyint(value), 1.0, 100.0));
}

double PeakRssMb() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const BenchArgs args = ParseBenchArgs(argc, argv, 5);
    const int rounds = args.rounds;

    // Fresh user folders, so that the window starts as on a first run.
    char base[] = "/tmp/lumarind-bench-mw.XXXXXX";
    if (!mkdtemp(base)) return 1;
    const fs::path home = base;
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    QApplication app(argc, argv);
    if (!platform::StartFolders()) return 1;

    // The photo is opened from a folder of its own, where Save as writes its JPEG.
    Picture decoded;
    if (args.photo.empty() || codec::LoadPicture(args.photo, decoded) != GpStatus::Ok || decoded.isNull()) {
        std::fprintf(stderr, "bench_mainwindow: cannot read the photo '%s'\n", args.photo.c_str());
        return 1;
    }
    const fs::path pics = home / "pics";
    fs::create_directories(pics);
    const std::string photo = (pics / "photo.jpg").string();
    fs::copy_file(args.photo, photo);
    const int W = decoded.width, H = decoded.height;
    const double pictureMb = double(W) * H * 4 / (1024.0 * 1024.0);
    std::fprintf(stderr, "bench_mainwindow: %d x %d (%.1f MP), median of %d\n", W, H, W * double(H) / 1e6,
                 rounds);
    // The session's peak memory is read before the pixel work below takes its own.
    decoded = Picture{};
    // "Email Medium" is 450 x 450 pixels with the best-fit rule.
    const int presetW = W >= H ? 450 : std::max(1, int(std::lround(450.0 * W / H)));
    const int presetH = W >= H ? std::max(1, int(std::lround(450.0 * H / W))) : 450;

    // ---- The window's commands ----
    QuestionService& questions = QuestionService::instance();
    questions.setScripted(true);
    auto* window = new frmVesk;
    mainwindow_services::SetFactory([window] { return &window->Services(); });
    saverhost::Register(&window->Services());
    window->Show();
    window->CreateMainCommands();
    Idle();

    const char* const names[] = {"open",    "preset", "typed", "autocorrect",
                                 "sharpen", "rotate", "undo",  "save"};
    std::map<std::string, std::vector<double>> times;
    const auto timed = [&](const char* name, const std::function<void()>& command) {
        const auto t0 = Clock::now();
        command();
        Idle();
        times[name].push_back(Seconds(t0));
    };
    bool ok = true;
    // What the save wrote: the size on screen and the quality.
    int savedW = 0, savedH = 0, savedQuality = 0;
    for (int r = 0; r < rounds && ok; ++r) {
        // A changed picture would ask whether to save it first: the bench keeps it.
        questions.clear();
        questions.queueAnswer(vb::vbNo);
        timed("open", [&] { window->OpenImage(QString::fromStdString(photo)); });
        questions.clear();
        ok = window->Canvas->DIB.Width() == W && window->Canvas->DIB.Height() == H;
        if (!ok) break;
        timed("preset", [&] {
            QTreeWidgetItem* row = window->QuickSizeRow("Email Medium");
            window->SelectQuickSize("Email Medium");
            emit window->cboQuickSize->itemClicked(row, 0);
        });
        ok = window->Canvas->DIB.Width() == presetW && window->Canvas->DIB.Height() == presetH;
        if (!ok) break;
        // A typed width; Smart Size gives the height.
        window->lblNewWidth->setText(QString::number(presetW * 2));
        timed("typed", [&] { window->btnUpdate_Click(); });
        ok = window->Canvas->DIB.Width() == presetW * 2;
        if (!ok) break;
        timed("autocorrect", [&] { window->btnAutoCorrect_Click(); });
        timed("sharpen", [&] { window->btnSharpenQuick_Click(); });
        timed("rotate", [&] { window->btnRotateRight_Click(); });
        const int steps = window->UndoStep();
        timed("undo", [&] { window->Undo(); });
        ok = window->UndoStep() == steps - 1;
        if (!ok) break;
        AnswerSaveDialog("saved" + QString::number(r));
        savedW = window->Canvas->DIB.Width();
        savedH = window->Canvas->DIB.Height();
        // The save syncs its file, which writes back whatever the commands before it left for
        // the disk (the untouched copies and undo steps of a 24-megapixel photo): that goes to the
        // disk first, untimed, as it does for the work below.
        ::sync();
        timed("save", [&] { window->Export(QString()); });
        savedQuality = SaveQuality();
        ok = fs::exists(pics / ("saved" + std::to_string(r) + ".jpg"));
    }
    if (!ok) {
        std::fprintf(stderr, "bench_mainwindow: a command did not give its result\n");
        return 1;
    }

    const double peakMb = PeakRssMb();
    delete window;
    mainwindow_services::Reset();
    saverhost::Register(nullptr);

    // ---- The pixel work alone ----
    std::map<std::string, double> work;
    cDIBPal pal;
    cDIBDither dither;
    cDIBFilter filter;
    cDib dib;
    codec::LoadPicture(photo, decoded);
    const auto fresh = [&] { dib.CreateFromStdPicture(decoded, pal, dither); };
    work["decode"] = MedianOf(
        rounds, [] {},
        [&] {
            Picture p;
            codec::LoadPicture(photo, p);
        });
    work["resize"] = MedianOf(rounds, fresh, [&] { mGDIpEx::ResampleDib(dib, presetW, presetH, true); });
    // The typed width, with the height that keeps the picture's shape.
    const int typedW = presetW * 2, typedH = std::max(1, int(std::lround(double(typedW) * H / W)));
    work["typedresize"] = MedianOf(rounds, fresh, [&] { mGDIpEx::ResampleDib(dib, typedW, typedH, true); });
    work["autocorrect"] = MedianOf(rounds, fresh, [&] {
        filter.Contrast(dib, 5);
        filter.Saturation(dib, 30);
        filter.DespeckleMore(dib);
    });
    work["sharpen"] = MedianOf(rounds, fresh, [&] { filter.Sharpen(dib, 85); });
    const std::string copyFile = (home / "copy.bmp").string();
    fresh();
    work["write"] = MedianOf(
        rounds, [] {}, [&] { cDIBSave::WriteWorkBmp24(copyFile, dib.View()); });
    // The clockwise quarter turn, as the command turns: one pass with both mirrors folded in.
    work["turn"] = MedianOf(rounds, fresh, [&] { dib.Orientation(true, true, true); });
    work["stepread"] = MedianOf(
        rounds, [] {},
        [&] {
            Picture p;
            codec::LoadPicture(copyFile, p);
        });
    // The save: the picture on screen encoded at the save's quality and written as the saver
    // writes (atomically, synced to the disk), then the written file decoded for the reopen.
    const std::string encoded = (pics / "encoded.jpg").string();
    work["save"] = MedianOf(
        rounds,
        [&] {
            fresh();
            mGDIpEx::ResampleDib(dib, savedW, savedH, true);
            ::sync();
        },
        [&] {
            mGDIpEx::SaveDibGdip(dib, encoded, codec::Format::Jpeg, savedQuality, 24, 6);
            Picture p;
            codec::LoadPicture(encoded, p);
        });
    fs::remove(copyFile);
    fs::remove(encoded);
    dib.Destroy();

    const std::map<std::string, double> targets = {
        {"open", work["decode"]},
        {"preset", work["resize"]},
        {"typed", work["typedresize"]},
        {"autocorrect", work["autocorrect"] + work["write"]},
        {"sharpen", work["sharpen"] + work["write"]},
        {"rotate", work["turn"]},
        {"undo", work["stepread"] + work["resize"]},
        {"save", work["save"]},
    };
    std::printf(
        "bench mw-pixelwork decode=%.3f resize=%.3f typedresize=%.3f autocorrect=%.3f sharpen=%.3f "
        "write=%.3f "
        "turn=%.3f stepread=%.3f save=%.3f\n",
        work["decode"], work["resize"], work["typedresize"], work["autocorrect"], work["sharpen"],
        work["write"], work["turn"], work["stepread"], work["save"]);
    for (const char* name : names) {
        const double ours = Median(times[name]);
        const double w = targets.at(name);
        std::printf("bench mw-%s ours=%.3f work=%.3f ratio=%.2f\n", name, ours, w, w > 0 ? ours / w : 0.0);
    }
    std::printf("bench mw-peak rss=%.0f picture=%.0f\n", peakMb, pictureMb);
    std::fflush(stdout);

    platform::RemoveWorkFolder();
    fs::remove_all(home);
    return 0;
}
