// The editing surface's costs on large pictures, without showing a window:
//
//   bench_editor fill PICTURE ROUNDS    writes a white 6000 x 4000 picture with a black ring to
//                                       PICTURE (a BMP, for the peer tool) and prints the best
//                                       time in seconds of our flood fill of the ring's inside,
//                                       solid and hatched: "solid=<s> hatch=<s>"
//   bench_editor pencil                 prints the mean cost of one Pencil move on a
//                                       24-megapixel and on a 1-megapixel picture and their ratio
//   bench_editor drag [PHOTO]           prints the mean cost of one drag step (the move and its
//                                       repaint) of a pasted 2000 x 2000 selection on a shown
//                                       surface over a 24-megapixel picture (PHOTO when given)
//                                       and over a 1-megapixel one, and their ratio
//   bench_editor memory                 draws 11 Pencil strokes on a 24-megapixel picture and
//                                       prints what the process holds beyond its start, as a
//                                       multiple of the picture's own memory
//   bench_editor undo [ROUNDS]          changes the whole of a 24-megapixel picture ROUNDS
//                                       times (default 5) and prints what one undo step keeps
//                                       and the median cost of its snapshot beside a plain copy
//                                       of the picture: "bytes_per_step=<B> snapshot=<s>
//                                       copy=<s> ratio=<r>"
//   bench_editor warp [PHOTO] [ROUNDS]  the warp dialog on a 24-megapixel picture (PHOTO when
//                                       given): the memory its opening adds, and the medians of
//                                       ROUNDS (default 3) Twists of the whole picture as OK
//                                       runs them, on one thread a core and on one thread,
//                                       beside the editor's Blur on the same picture:
//                                       "transform=Twist megapixels=<mp> open_mib=<MiB>
//                                       warp=<s> warp1=<s> blur=<s> ratio=<r> ratio1=<r>"
#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "editor/EditingSurface.h"
#include "editor/FloodFill.h"
#include "effects/EffectDialog.h"
#include "effects/frmWarp.h"
#include "effects/mdlFilter.h"
#include "platform/PictureCodec.h"
#include "platform/qt/VectorState.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kW = 6000, kH = 4000;  // 24 megapixels

QImage White(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

QImage Ring() {
    QImage img = White(kW, kH);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 20));
    p.drawEllipse(QPoint(kW / 2, kH / 2), 1800, 1800);
    return img;
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

int Fill(const char* path, int rounds) {
    const QImage ring = Ring();
    if (!ring.save(path)) return 1;
    double best[2] = {1e9, 1e9};
    const Qt::BrushStyle styles[2] = {Qt::SolidPattern, Qt::FDiagPattern};
    for (int s = 0; s < 2; ++s)
        for (int r = 0; r < rounds; ++r) {
            QImage work = ring.copy();
            const auto t0 = Clock::now();
            FloodFill(work, kW / 2, kH / 2, QBrush(Qt::red, styles[s]));
            best[s] = std::min(best[s], Seconds(t0, Clock::now()));
        }
    std::printf("solid=%.4f hatch=%.4f\n", best[0], best[1]);
    return 0;
}

// Mean seconds per move of a long Pencil stroke back and forth across the picture's middle.
double PencilMove(int w, int h) {
    EditingSurface s;
    s.setPicture(White(w, h));
    s.ClearImageBuffers();
    s.mActiveTool = EditingSurface::Pencil;
    const int moves = 4000;
    s.picPaint_MouseDown(1, 0, w / 2.0f, h / 2.0f);
    const auto t0 = Clock::now();
    for (int i = 0; i < moves; ++i) {
        const float x = w / 2.0f + (i % 200) - 100, y = h / 2.0f + (i % 50);
        s.picPaint_MouseMove(1, 0, x, y);
    }
    const double t = Seconds(t0, Clock::now()) / moves;
    s.picPaint_MouseUp(1, 0, w / 2.0f, h / 2.0f);
    return t;
}

int Pencil() {
    double big = 1e9, small = 1e9;
    for (int r = 0; r < 3; ++r) {
        big = std::min(big, PencilMove(kW, kH));
        small = std::min(small, PencilMove(1000, 1000));
    }
    std::printf("move24mp=%.2fus move1mp=%.2fus ratio=%.2f\n", big * 1e6, small * 1e6, big / small);
    return 0;
}

// Mean seconds of one drag step of a pasted 2000 x 2000 selection: the move and the repaint
// of what it leaves and enters, on a surface shown at 1200 x 900.
double DragStep(const QImage& picture) {
    EditingSurface s;
    s.resize(1200, 900);
    s.show();
    s.setPicture(picture);
    s.ClearImageBuffers();
    QImage block(2000, 2000, QImage::Format_RGB32);
    block.fill(QColor(90, 120, 150));
    QApplication::clipboard()->setImage(block);
    s.mnuPaste_Click();
    QApplication::processEvents();
    s.picPaint_MouseDown(1, 0, 300, 300);
    QApplication::processEvents();
    const int steps = 200;
    const auto t0 = Clock::now();
    for (int i = 0; i < steps; ++i) {
        // Back and forth, so the selection stays in view: 3 pixels right and down, then back.
        const float d = (i % 2 == 0) ? 3.0f : 0.0f;
        s.picPaint_MouseMove(1, 0, 300 + d, 300 + d);
        QApplication::processEvents();
    }
    const double t = Seconds(t0, Clock::now()) / steps;
    s.picPaint_MouseUp(1, 0, 300, 300);
    return t;
}

int Drag(const char* photo) {
    QImage big;
    if (photo) {
        Picture p;
        if (codec::LoadPicture(photo, p) == GpStatus::Ok) big = effects::ImageFromPicture(p);
    }
    if (big.isNull()) big = Ring();
    const QImage small = White(1000, 1000);
    double tb = 1e9, ts = 1e9;
    for (int r = 0; r < 3; ++r) {
        tb = std::min(tb, DragStep(big));
        ts = std::min(ts, DragStep(small));
    }
    std::printf("step%dmp=%.2fus step1mp=%.2fus ratio=%.2f\n",
                int(std::lround(big.width() * double(big.height()) / 1e6)), tb * 1e6, ts * 1e6, tb / ts);
    return 0;
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmRSS:" && status >> value) return value;
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

int Memory() {
    const long start = ResidentKiB();
    EditingSurface s;
    s.setPicture(White(kW, kH));
    s.ClearImageBuffers();
    s.mActiveTool = EditingSurface::Pencil;
    for (int stroke = 0; stroke < 11; ++stroke) {
        const float y = 200.0f + stroke * 300;
        s.picPaint_MouseDown(1, 0, 100, y);
        for (int x = 100; x < kW - 100; x += 50) s.picPaint_MouseMove(1, 0, float(x), y + (x / 50) % 20);
        s.picPaint_MouseUp(1, 0, kW - 100, y);
    }
    const double picture = double(kW) * kH * 4 / 1024;
    const long held = ResidentKiB() - start;
    std::printf("held=%.0fMiB picture=%.0fMiB multiple=%.2f ring=%.2f\n", held / 1024.0, picture / 1024,
                held / picture, s.Ring().BytesHeld() / 1024.0 / picture);
    return 0;
}

// The middle of the times measured (the upper middle for an even count).
double Median(std::vector<double> times) {
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

// A picture with something in every pixel, so that a change of it is a change everywhere.
QImage Gradient(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) row[x] = qRgb(x & 0xFF, y & 0xFF, (x + y) >> 5 & 0xFF);
    }
    return img;
}

int Undo(int rounds) {
    EditingSurface s;
    s.setPicture(Gradient(kW, kH));
    s.ClearImageBuffers();
    std::vector<double> snapshots, copies;
    size_t bytesPerStep = 0;
    for (int r = 0; r < rounds; ++r) {
        s.TargetPixels().invertPixels();
        const size_t before = s.Ring().StepBytes();
        vectorstate::ClearUpper();
        auto t0 = Clock::now();
        s.SetImageBuffer();
        snapshots.push_back(Seconds(t0, Clock::now()));
        if (r == 0) bytesPerStep = s.Ring().StepBytes() - before;
        vectorstate::ClearUpper();
        t0 = Clock::now();
        QImage copy = s.Picture().copy();
        copies.push_back(Seconds(t0, Clock::now()));
    }
    const double snapshot = Median(snapshots), copy = Median(copies);
    std::printf("bytes_per_step=%zu snapshot=%.4f copy=%.4f ratio=%.2f\n", bytesPerStep, snapshot, copy,
                snapshot / copy);
    return 0;
}

int Warp(const char* photo, int rounds) {
    QImage picture;
    if (photo) {
        Picture p;
        if (codec::LoadPicture(photo, p) == GpStatus::Ok) picture = effects::ImageFromPicture(p);
    }
    if (picture.isNull()) picture = Gradient(kW, kH);
    const double megapixels = double(picture.width()) * picture.height() / 1e6;

    EditingSurface s;
    s.setPicture(picture);
    s.ClearImageBuffers();
    const long before = ResidentKiB();
    s.mnuWarp_Click();
    const long opened = ResidentKiB() - before;
    if (frmWarp* dialog = frmWarp::Existing()) dialog->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const frmWarp::Params twist = frmWarp::Params::For(1, picture.size());
    const auto medianOf = [&](const std::function<void(QImage&)>& run) {
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r) {
            QImage work = picture.copy();
            vectorstate::ClearUpper();
            const auto t0 = Clock::now();
            run(work);
            times.push_back(Seconds(t0, Clock::now()));
        }
        return Median(times);
    };
    const double warp = medianOf([&](QImage& img) { img = frmWarp::WarpPicture(img, twist, img.size(), 0); });
    const double warp1 =
        medianOf([&](QImage& img) { img = frmWarp::WarpPicture(img, twist, img.size(), 1); });
    const double blur = medianOf([](QImage& img) {
        int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
        mdlFilter::FilterPicture(mdlFilter::Blur, img, x1, y1, x2, y2);
    });
    std::printf(
        "transform=Twist megapixels=%.1f open_mib=%.0f warp=%.4f warp1=%.4f blur=%.4f ratio=%.2f "
        "ratio1=%.2f\n",
        megapixels, opened / 1024.0, warp, warp1, blur, warp / blur, warp1 / blur);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "fill" && argc > 2) return Fill(argv[2], argc > 3 ? std::atoi(argv[3]) : 3);
    if (mode == "pencil") return Pencil();
    if (mode == "memory") return Memory();
    if (mode == "drag") return Drag(argc > 2 ? argv[2] : nullptr);
    if (mode == "undo") return Undo(std::max(1, argc > 2 ? std::atoi(argv[2]) : 5));
    if (mode == "warp") {
        const char* photo = argc > 2 && argv[2][0] ? argv[2] : nullptr;
        return Warp(photo, std::max(1, argc > 3 ? std::atoi(argv[3]) : 3));
    }
    std::fprintf(
        stderr,
        "usage: bench_editor fill PICTURE [ROUNDS] | pencil | drag [PHOTO] | memory | undo [ROUNDS] | "
        "warp [PHOTO] [ROUNDS]\n");
    return 2;
}
