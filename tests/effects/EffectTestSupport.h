#pragma once
// What the effect tests share: a stand-in for an editing surface as the dialogs see it, small
// pictures that show each effect, and the user's key presses and clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <vector>

#include "effects/EffectDialog.h"
#include "effects/EffectTarget.h"
#include "imaging/cDib.h"

namespace effecttest {

// An editing surface as the dialogs see it: its picture, and an undo step per applied change.
class StandInEditor : public EffectTarget {
public:
    explicit StandInEditor(const QImage& image) : picture(effects::PictureFromImage(image)) {}
    Picture EffectPicture() const override { return picture; }
    bool ApplyEffect(const QString& stepName, const EffectOperation& operation) override {
        if (refuse) return false;
        // An editor lets pending events run while it records its undo step.
        if (yields) QCoreApplication::processEvents();
        cDib dib;
        dib.Adopt(picture.width, picture.height, PixelBytes(picture.bits));
        operation(dib);
        picture.bits.assign(dib.lpBits(), dib.lpBits() + picture.bits.size());
        steps.push_back(stepName);
        return true;
    }
    void ShowTargetWindow() override { ++shown; }
    QImage Image() const { return effects::ImageFromPicture(picture); }

    Picture picture;
    std::vector<QString> steps;
    bool refuse = false;
    bool yields = false;
    int shown = 0;
};

// Five upright bands of grey 250, 200, 128, 127 and 10, `band` pixels wide each.
inline QImage Bands(int band = 2, int height = 3) {
    const int greys[] = {250, 200, 128, 127, 10};
    QImage image(5 * band, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 5 * band; ++x)
            image.setPixel(x, y, qRgb(greys[x / band], greys[x / band], greys[x / band]));
    return image;
}

// The grey of each band (checked grey) in the middle row.
inline std::vector<int> BandGreys(const QImage& image, int band = 2) {
    std::vector<int> out;
    for (int x = 0; x < image.width(); x += band) {
        EXPECT_EQ(qRed(image.pixel(x, 1)), qBlue(image.pixel(x, 1)));
        out.push_back(qRed(image.pixel(x, 1)));
    }
    return out;
}

inline QImage Checkerboard() {
    QImage image(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

inline void Key(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

inline void Click(QWidget* w) {
    const QPoint centre = w->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, w->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, w->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Drags a slider's thumb to `value` without letting it go.
inline void DragTo(QScrollBar* bar, int value) {
    bar->setSliderDown(true);
    bar->setSliderPosition(value);
}

}  // namespace effecttest
