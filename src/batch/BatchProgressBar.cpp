#include "batch/BatchProgressBar.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QThread>
#include <cmath>

#include "platform/Rounding.h"

namespace {
const QColor kSegment(0, 255, 0);
const QColor kText(0, 255, 255);
const QColor kContainer(224, 224, 224);
}  // namespace

BatchProgressBar::BatchProgressBar(int width, int height, int segWidth, int segHeight, QWidget* parent)
    : QWidget(parent), image_(width, height, QImage::Format_RGB32), segW_(segWidth), segH_(segHeight) {
    image_.fill(Qt::black);
    setFixedSize(width, height);
}

void BatchProgressBar::Blocks(int lastX, int segWidth, int minimum, int maximum, int value, int& percent,
                              int& filled) {
    percent = 0;
    filled = 0;
    if (value <= minimum || maximum <= minimum) return;
    percent = static_cast<int>(std::floor((100.0 / (maximum - minimum)) * (value - minimum)));
    const int blockCount = lastX / (segWidth + 1);
    if (blockCount <= 0) return;
    filled = rounding::RoundHalfEvenTo<int>(percent / (100.0 / blockCount));
}

QFont BatchProgressBar::TextFont(int barHeight) {
    // At most 8 points (11 pixels at 96 dots per inch), smaller when the bar is too low for the
    // text's ink and a pixel of outline above and below it. Without smoothing and a pixel
    // apart, each character keeps its own outline instead of running into the next.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    for (int pixels = 11; pixels > 4; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).tightBoundingRect(QStringLiteral("100%")).height() + 2 <= barHeight) break;
    }
    return font;
}

void BatchProgressBar::SetProgressBarValue(int minimum, int maximum, int value, bool showText) {
    if (value < minimum || value > maximum || minimum < 0 || maximum < 0 || value < 0) return;
    const int lastX = image_.width() - 1, lastY = image_.height() - 1;
    Blocks(lastX, segW_, minimum, maximum, value, percent_, filled_);
    QPainter p(&image_);
    if (value > minimum) {
        // The blocks reach the bar in one copy of a cleared buffer.
        QImage buffer(image_.size(), QImage::Format_RGB32);
        buffer.fill(Qt::black);
        QPainter b(&buffer);
        for (int k = 0; k < filled_; ++k) b.fillRect(k * (segW_ + 1) + 2, 0, segW_, segH_, kSegment);
        b.end();
        p.drawImage(0, 0, buffer);
    }
    // The corners take the colour of the container behind the bar.
    const QColor behind = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : kContainer;
    for (const QPoint corner : {QPoint(0, 0), QPoint(0, lastY), QPoint(lastX, 0), QPoint(lastX, lastY)})
        image_.setPixelColor(corner, behind);
    if (showText) {
        const QString text = QString::number(percent_) + "%";
        const QFont font = TextFont(image_.height());
        p.setFont(font);
        // The ink of the text starts four pixels from the left and is centred in height; the
        // outline takes one pixel round it.
        const QRect ink = QFontMetrics(font).tightBoundingRect(text);
        const int x = 4 - ink.left();
        const int base = (image_.height() - ink.height()) / 2 - ink.top();
        // Black outline, then the light text.
        p.setPen(Qt::black);
        for (const QPoint at : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
            p.drawText(x + at.x(), base + at.y(), text);
        p.setPen(kText);
        p.drawText(x, base, text);
    }
    p.end();
    update();
}

void BatchProgressBar::CycleProgressBar(const std::function<bool()>& running) {
    while (running()) {
        for (int pass = 0; pass < 2 && running(); ++pass) {
            for (int v = 0; v <= 100 && running(); ++v) {
                SetProgressBarValue(0, 100, v, true);
                QCoreApplication::processEvents();
                QThread::msleep(10);
            }
            for (int v = 100; v >= 0 && running(); --v) {
                SetProgressBarValue(0, 100, v, false);
                QCoreApplication::processEvents();
                QThread::msleep(10);
            }
        }
    }
}

void BatchProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, image_);
}
