// Qt's raster painting may return with the upper halves of the vector registers marked in use,
// which slows the SSE pixel loops that follow on the same thread about twofold. These tests
// check that the window's own repaints, DoEvents and every delivered event hand back a clean
// state. Where the processor cannot report the state, or Qt leaves it clean anyway, there is
// nothing to see and the test is skipped.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <optional>

#include "controls/ucCanvas.h"
#include "controls/ucProgress.h"
#include "platform/qt/Desktop.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

// Whether the upper halves of ymm0-15 are in use (XGETBV with ECX = 1, bit 2), where the
// processor can tell.
std::optional<bool> UpperInUse() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__builtin_cpu_supports("avx") || !__get_cpuid_count(0xD, 1, &a, &b, &c, &d) || !(a & (1u << 2)))
        return std::nullopt;
    unsigned lo = 0, hi = 0;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo & (1u << 2)) != 0;
#else
    return std::nullopt;
#endif
}

// Paints as a widget's paint event does; returns whether that left the upper halves in use.
bool PaintLikeAWidget() {
    QImage image(256, 16, QImage::Format_RGB32);
    {
        QPainter p(&image);
        p.fillRect(QRect(0, 0, 200, 16), QColor(10, 20, 30));
    }
    return UpperInUse().value_or(false);
}

}  // namespace

TEST(VectorState, RepaintsEventsAndDoEventsHandBackACleanState) {
    if (!UpperInUse()) GTEST_SKIP() << "the processor does not report the vector state";
    if (!PaintLikeAWidget()) GTEST_SKIP() << "Qt's painting leaves the vector state clean here";

    ucProgress bar;
    bar.resize(200, 10);
    bar.setMax(100);
    bar.show();
    PaintLikeAWidget();
    bar.setValue(50);
    EXPECT_FALSE(*UpperInUse()) << "after the progress bar's repaint";

    ucCanvas canvas;
    canvas.resize(100, 100);
    canvas.show();
    ASSERT_TRUE(canvas.DIB.Create(64, 64, 0x336699));
    canvas.Resize();
    PaintLikeAWidget();
    canvas.Repaint();
    EXPECT_FALSE(*UpperInUse()) << "after the canvas's repaint";

    PaintLikeAWidget();
    desktop::DoEvents();
    EXPECT_FALSE(*UpperInUse()) << "after DoEvents";

    // A timer's handler, like a button's command, starts clean whatever was painted before.
    std::optional<bool> atStart;
    QTimer::singleShot(0, [&] { atStart = UpperInUse(); });
    PaintLikeAWidget();
    for (int i = 0; i < 10 && !atStart; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(atStart.has_value());
    EXPECT_FALSE(*atStart) << "at the start of an event's handler";
}
