#pragma once
// The segmented progress bars of the batch wizard and its loading window: a black strip filled
// from the left with green blocks one pixel apart, the first two pixels from the left edge,
// with the percentage written on it when asked. Both windows' bars are this one control.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>
#include <functional>

class BatchProgressBar : public QWidget {
    Q_OBJECT
public:
    // A bar of the given pixel size whose blocks are segWidth x segHeight pixels.
    BatchProgressBar(int width, int height, int segWidth, int segHeight, QWidget* parent = nullptr);

    // The whole percentage and the number of blocks for value within minimum..maximum on a bar
    // whose last pixel column is lastX: the quotient first, in doubles; blocks rounded half to
    // even; no blocks when not one fits.
    static void Blocks(int lastX, int segWidth, int minimum, int maximum, int value, int& percent,
                       int& filled);

    // Redraws the bar for value within minimum..maximum. Out of range or negative arguments leave
    // it untouched; at the minimum the blocks stay and only the text is written (0%).
    void SetProgressBarValue(int minimum, int maximum, int value, bool showText);
    // The font of the percentage on a bar `barHeight` pixels high.
    static QFont TextFont(int barHeight);
    // Sweeps the bar from 0 to 100 with the text and back without it, twice a pass, while
    // running() holds, processing window messages after each step.
    void CycleProgressBar(const std::function<bool()>& running);

    // What the bar shows, and the last percentage written.
    const QImage& image() const { return image_; }
    int percent() const { return percent_; }
    int filled() const { return filled_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    int segW_;
    int segH_;
    int percent_ = 0;
    int filled_ = 0;
};
