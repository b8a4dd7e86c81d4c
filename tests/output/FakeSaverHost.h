#pragma once
// A stand-in for the main window as the savers see it: plain controls that remember what they
// were given, and counters for the read-outs the savers refresh.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "imaging/cDIBSave.h"
#include "imaging/cDib.h"
#include "output/SaverHost.h"
#include "platform/Globals.h"
#include "platform/Picture.h"
#include "platform/qt/QuestionService.h"
#include "support/TestSupport.h"

namespace outputtest {

// A w x h picture whose pixels differ from their neighbours (bottom-up BGRX).
inline Picture Pattern(int w, int h, uint32_t seed = 1) {
    Picture p;
    p.width = w;
    p.height = h;
    p.bitsPerPixel = 32;
    p.bits.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = p.bits.data() + (static_cast<size_t>(y) * w + x) * 4;
            px[0] = static_cast<uint8_t>((x * 7 + seed * 13) & 0xFF);
            px[1] = static_cast<uint8_t>((y * 11 + x * 3) & 0xFF);
            px[2] = static_cast<uint8_t>((x * y + seed) & 0xFF);
            px[3] = 0;
        }
    return p;
}

class FakeImage : public SaverImageControl {
public:
    int w = 0, h = 0;
    Picture picture;
    bool stretch = true;
    int Width() const override { return w; }
    int Height() const override { return h; }
    Picture GetPicture() const override { return picture; }
    void SetPicture(const Picture& p) override { picture = p; }
    void SetStretch(bool s) override { stretch = s; }
};

class FakeBox : public SaverPictureBox {
public:
    Picture picture;
    Picture GetPicture() const override { return picture; }
    void SetPicture(const Picture& p) override { picture = p; }
};

class FakeSaverHost : public SaverHost {
public:
    FakeSaverHost() { saverhost::Register(this); }
    ~FakeSaverHost() override { saverhost::Register(nullptr); }

    // The picture on screen and the picture at target size.
    void SetCanvas(const Picture& p) {
        canvas.Create(p.width, p.height, 0);
        std::copy(p.bits.begin(), p.bits.end(), canvas.lpBits());
    }

    cDib* CanvasDib() override { return &canvas; }
    SaverImageControl& Image2() override { return image2; }
    SaverPictureBox& Picture1() override { return picture1; }
    Picture PicOriginalImage() const override { return original; }
    void SetPicHidden(const Picture& p) override { picHidden = p; }
    cDIBSave& DIBSave() override { return dibSave; }
    cDIBPal& DIBPal() override { return dibPal; }
    cDIBDither& DIBDither() override { return dibDither; }
    uint8_t BitCount() const override { return bitCount; }
    QString FileTypeText() const override { return fileType; }
    QString MultiEditQualityText() const override { return multiEditQuality; }
    void SelectStatsTab() override {
        ++statsTab;
        if (onTab) onTab();
    }
    void SelectNewTab() override { ++newTab; }
    void SetOriginalSizeCaption(const QString& t) override { originalCaption = t; }
    void SetOptimizedSizeCaption(const QString& t) override { optimizedCaption = t; }
    void SetDLTime() override { ++dlTime; }
    void Reset_Image(bool) override {}
    void GetTemp(bool) override {}

    cDib canvas;
    FakeImage image2;
    FakeBox picture1;
    Picture original;
    Picture picHidden;
    cDIBSave dibSave;
    cDIBPal dibPal;
    cDIBDither dibDither;
    uint8_t bitCount = 24;
    QString fileType = "JPEG .jpg";
    QString multiEditQuality = "Highest Quality";
    int statsTab = 0, newTab = 0, dlTime = 0;
    QString originalCaption = "unset", optimizedCaption = "unset";
    std::function<void()> onTab;
};

// Every saver test: a scripted question service, a work folder of its own, clean globals.
class SaverFixture {
public:
    SaverFixture() {
        auto& qs = QuestionService::instance();
        qs.clear();
        qs.setScripted(true);
        gWorkFolder = dir.folder() + "work/";
        gDataFolder = dir.folder();
        std::filesystem::create_directories(gWorkFolder);
        gCurrentFile.clear();
        gDialogJpegQuality.clear();
        gPictureChanged = true;
        gOptimizedFileSize = -5;
        gOriginalFileSize = -5;
    }
    ~SaverFixture() { QuestionService::instance().clear(); }

    testsupport::TempDir dir;
    FakeSaverHost host;
};

// The messages the question service was asked to show, in order.
inline std::vector<QString> Messages() {
    std::vector<QString> out;
    for (const auto& r : QuestionService::instance().history())
        if (r.kind == "MsgBox") out.push_back(r.text);
    return out;
}

// A real click: press and release of the left button in the middle of the widget.
inline void Click(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

}  // namespace outputtest
