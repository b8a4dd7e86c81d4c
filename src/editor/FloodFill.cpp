/*
 * Fills an area by horizontal runs with an explicit stack instead of recursion. Each seed taken
 * off the stack grows left and right to a full run, which is marked as done and painted through an
 * 8-row mask of the brush; then the rows above and below are searched for new seeds. The loop ends
 * because a marked pixel never counts as open again.
 */
#include "editor/FloodFill.h"

#include <QPainter>
#include <array>
#include <vector>

namespace {

// Which pixels of an 8 x 8 tile the brush paints; Qt's hatches repeat every 8 pixels.
std::array<quint8, 8> PatternRows(const QBrush& brush) {
    std::array<quint8, 8> rows{};
    if (brush.style() == Qt::SolidPattern) {
        rows.fill(0xFF);
        return rows;
    }
    QImage tile(8, 8, QImage::Format_ARGB32);
    tile.fill(Qt::transparent);
    {
        // The inner block ends the painter before the tile's pixels are read. Bit x of rows[y]
        // then stands for pixel (x, y), so a painted pixel (3, 2) sets 0x08 in rows[2].
        QPainter p(&tile);
        p.setBrushOrigin(0, 0);
        p.fillRect(tile.rect(), QBrush(Qt::black, brush.style()));
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (qAlpha(tile.pixel(x, y)) != 0) rows[y] |= quint8(1u << x);
    return rows;
}

}  // namespace

QRect FloodFill(QImage& picture, int x, int y, const QBrush& brush) {
    const int w = picture.width(), h = picture.height();
    if (x < 0 || y < 0 || x >= w || y >= h || brush.style() == Qt::NoBrush) return {};
    if (picture.format() != QImage::Format_RGB32) picture = picture.convertToFormat(QImage::Format_RGB32);

    const auto rows = PatternRows(brush);
    const bool solid = brush.style() == Qt::SolidPattern;
    const QRgb paint = brush.color().rgb() | 0xFF000000u;
    const auto line = [&](int yy) { return reinterpret_cast<QRgb*>(picture.scanLine(yy)); };
    // The top byte of an RGB32 pixel carries no colour, so it is masked out of every comparison.
    const QRgb target = line(y)[x] & 0xFFFFFFu;
    // A solid fill in the area's own colour changes nothing.
    if (solid && (paint & 0xFFFFFFu) == target) return {};

    // Filled pixels are marked, since a hatch leaves some of them in the area's colour.
    std::vector<quint64> done((size_t(w) * h + 63) / 64, 0);
    // Pixel 130 is bit 2 of word 2.
    const auto isDone = [&](size_t i) { return (done[i >> 6] >> (i & 63)) & 1u; };
    const auto open = [&](const QRgb* row, size_t base, int xx) {
        return (row[xx] & 0xFFFFFFu) == target && !isDone(base + xx);
    };

    int minX = x, maxX = x, minY = y, maxY = y;
    std::vector<QPoint> stack{{x, y}};
    while (!stack.empty()) {
        const QPoint s = stack.back();
        stack.pop_back();
        QRgb* row = line(s.y());
        const size_t base = size_t(s.y()) * w;
        // An earlier run may have covered this seed since it was pushed.
        if (!open(row, base, s.x())) continue;
        int l = s.x(), r = s.x();
        while (l > 0 && open(row, base, l - 1)) --l;
        while (r < w - 1 && open(row, base, r + 1)) ++r;
        const quint8 pattern = rows[s.y() & 7];
        for (int i = l; i <= r; ++i) {
            // Pixels the hatch skips are marked too; they keep the target colour and would
            // otherwise be filled again without end.
            done[(base + i) >> 6] |= quint64(1) << ((base + i) & 63);
            if (pattern & (1u << (i & 7))) row[i] = paint;
        }
        minX = std::min(minX, l);
        maxX = std::max(maxX, r);
        minY = std::min(minY, s.y());
        maxY = std::max(maxY, s.y());
        for (const int ny : {s.y() - 1, s.y() + 1}) {
            if (ny < 0 || ny >= h) continue;
            const QRgb* nrow = line(ny);
            const size_t nbase = size_t(ny) * w;
            // One seed per open stretch is enough: with columns 2 to 4 and 6 open under a run from
            // 2 to 6, only 2 and 6 are pushed.
            for (int i = l; i <= r; ++i) {
                if (!open(nrow, nbase, i)) continue;
                stack.push_back({i, ny});
                while (i < r && open(nrow, nbase, i + 1)) ++i;
            }
        }
    }
    return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}
