#pragma once
// The image properties dialog: width, height and colour depth of the picture on screen, the
// kind of palette it has and how large it would be as a BMP file, beside a small preview of
// the untouched copy. It only reads; it changes nothing in the main window.
#include <QDialog>
#include <QPointer>
#include <cstdint>

#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"

class QLabel;
class QPushButton;
class ucCanvas;

class fProperties : public QDialog {
    Q_OBJECT
public:
    // The dialog that is open, or nullptr.
    static fProperties* Instance();
    // Loads the dialog (its values filled from the main window's picture) when it is not open.
    static fProperties& Load(QWidget* owner);

    // The size in bytes of a BMP file of w x h pixels at `bpp` bits: the two headers, the colour
    // table of up to 8 bits a pixel and the rows padded to whole 32-bit words. 64-bit, so that
    // the largest pictures the program opens do not wrap.
    static int64_t ComputeImageFigures(int bpp, int w, int h);
    // The palette row's text for a depth ("" for a depth without one: the row keeps "-").
    static QString PaletteKind(int bpp, bool greysOnly);
    // A size in bytes as the dialog shows it: kilobytes with one decimal, then " Kb".
    static QString KbText(int64_t bytes);

    // Loads the untouched copy into the preview.
    void ImageLoad();

    QLabel* lblWidth = nullptr;
    QLabel* lblWidthV = nullptr;
    QLabel* lblHeight = nullptr;
    QLabel* lblHeightV = nullptr;
    QLabel* lblColorDepth = nullptr;
    QLabel* lblColorDepthV = nullptr;
    QLabel* lblPalette = nullptr;
    QLabel* lblPaletteV = nullptr;
    QLabel* lblColorsUsed = nullptr;
    QLabel* lblColorsUsedV = nullptr;
    QLabel* lblBitmapSize = nullptr;
    QLabel* lblBitmapSizeV = nullptr;
    ucCanvas* iPreview = nullptr;
    QPushButton* cmdOK = nullptr;

    void cmdOK_Click();
    ~fProperties() override;

private:
    explicit fProperties(QWidget* owner);
    void Form_Load();

    cDIBPal mPal;
    cDIBDither mDither;
};
