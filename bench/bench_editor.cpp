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
#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "editor/EditingSurface.h"
#include "editor/FloodFill.h"
#include "effects/EffectDialog.h"
#include "platform/PictureCodec.h"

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

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "fill" && argc > 2) return Fill(argv[2], argc > 3 ? std::atoi(argv[3]) : 3);
    if (mode == "pencil") return Pencil();
    if (mode == "memory") return Memory();
    if (mode == "drag") return Drag(argc > 2 ? argv[2] : nullptr);
    std::fprintf(stderr, "usage: bench_editor fill PICTURE [ROUNDS] | pencil | drag [PHOTO] | memory\n");
    return 2;
}
