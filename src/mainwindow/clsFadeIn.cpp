/*
 * Sizes the picture boxes, grabs the two pictures and blends them pixel by pixel in three passes.
 * FadeIn sets sizes and picture first and then lets events run, because the grabs read what the
 * boxes show at that moment. ColorAt reads points from the grabbed images, and BlendColor mixes
 * two such values into a local variable.
 */
#include "mainwindow/clsFadeIn.h"

#include <QImage>

#include "imaging/filters/FilterFrame.h"
#include "mainwindow/frmVesk.h"
#include "output/PictureBox.h"
#include "platform/qt/Desktop.h"

namespace {

// What reading a point outside a picture gives.
constexpr long kNoColor = -1;

// Moves red to the low byte: QRgb 0xFF102030 becomes 0x302010. Points outside give -1, which
// equals no real colour; x and y must not be negative.
long ColorAt(const QImage& image, int x, int y) {
    if (x >= image.width() || y >= image.height()) return kNoColor;
    const QRgb c = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
    return qRed(c) | (long(qGreen(c)) << 8) | (long(qBlue(c)) << 16);
}

// The picture box's pixels as shown, read once.
QImage Shown(PictureBox* box) {
    return box->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

void clsFadeIn::BlendColor(long Color1, long Color2, long Step, long Steps, long& Result) {
    if (Steps == 0) {
        Result = Color1 & 0xFFFFFF;
        return;
    }
    long channels[3];
    for (int shift = 0, i = 0; i < 3; shift += 8, ++i) {
        const float from = static_cast<float>((Color1 >> shift) & 0xFF);
        const float to = static_cast<float>((Color2 >> shift) & 0xFF);
        // From 10 to 20 in 3 steps the increment is 3.33, so step 2 sums to 16.67 and gives 17.
        const float increment = (to - from) / static_cast<float>(Steps);
        float sum = from;
        for (long s = 0; s < Step; ++s) sum += increment;
        channels[i] = filterframe::RoundToByte(sum);
    }
    Result = channels[0] | (channels[1] << 8) | (channels[2] << 16);
}

void clsFadeIn::FadeIn(PictureBox* Source, PictureBox* Target) {
    frmVesk* main = frmVesk::Instance();
    if (!main || !Source || !Target) return;
    main->Image2->SetStretch(false);
    Source->resize(main->Image2->size());
    Target->resize(Source->size());
    main->picFadeIn->SetPicture(Source->GetPicture());
    desktop::DoEvents();

    const QImage source = Shown(Source);
    const QImage hidden = Shown(main->picHidden);
    for (long pass = 1; pass <= 3; ++pass) {
        for (int x = 0; x < source.width(); ++x) {
            for (int y = 0; y < source.height(); ++y) {
                const long from = ColorAt(source, x, y);
                const long to = ColorAt(hidden, x, y);
                if (from == to) continue;
                long between = 0;
                BlendColor(from, to, pass, 3, between);
            }
        }
    }
}
