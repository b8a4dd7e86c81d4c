/*
 * Shows the figures of the picture on screen in a dialog of which one instance is kept. Load
 * creates it and has Form_Load fill the rows from the main window's canvas and palette; the static
 * helpers turn depth and size into text. The preview is filled separately, by ImageLoad, which
 * Load does not call. Closing deletes the dialog, and the QPointer gOpen then becomes null by
 * itself, so that the next Load builds a new one.
 */
#include "mainwindow/fProperties.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "controls/ucCanvas.h"
#include "imaging/mGDIpEx.h"
#include "mainwindow/frmVesk.h"

namespace {

QPointer<fProperties> gOpen;

}  // namespace

fProperties* fProperties::Instance() {
    return gOpen.data();
}

fProperties& fProperties::Load(QWidget* owner) {
    if (!gOpen) {
        gOpen = new fProperties(owner);
        gOpen->Form_Load();
    }
    return *gOpen;
}

// At 8 bits, 101 x 10 pixels give 1024 bytes of colour table and rows of 101 bytes padded to 104,
// so 54 + 1024 + 1040 = 2118. Taking the depth as 64-bit first keeps the products from overflowing
// int.
int64_t fProperties::ComputeImageFigures(int bpp, int w, int h) {
    const int64_t b = bpp;
    const int64_t paletteBytes = b <= 8 ? 4 * (int64_t{1} << b) : 0;
    const int64_t rowBytes = ((b * w + 31) / 32) * 4;
    return 54 + paletteBytes + rowBytes * h;
}

QString fProperties::PaletteKind(int bpp, bool greysOnly) {
    switch (bpp) {
        case 1:
            return greysOnly ? "Black and White" : "2 colors";
        case 4:
            return greysOnly ? "16 greys" : "16 colors";
        case 8:
            return greysOnly ? "256 greys" : "256 colors";
        case 24:
            return "None";
        default:
            return QString();
    }
}

// Uses the decimal sign of the user's locale but no thousands separators: 2118 bytes read "2.1 Kb"
// where the sign is a point.
QString fProperties::KbText(int64_t bytes) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(double(bytes) / 1024.0, 'f', 1) + " Kb";
}

fProperties::fProperties(QWidget* owner) : QDialog(owner) {
    setObjectName("fProperties");
    setWindowTitle("Properties");
    // Every way of closing unloads it; the next opening loads it afresh.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
    setFixedSize(380, 200);
    QFont bold = font();
    bold.setBold(true);
    // Builds one caption and its bold value, 24 pixels below the row before. The value's object
    // name is the caption's plus "V", and its "-" stands until Form_Load replaces it.
    const auto row = [this, &bold](int index, const char* name, const char* caption, QLabel*& label,
                                   QLabel*& value) {
        label = new QLabel(QString::fromLatin1(caption), this);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(12, 12 + index * 24, 90, 20);
        value = new QLabel("-", this);
        value->setObjectName(QString::fromLatin1(name) + "V");
        value->setFont(bold);
        value->setGeometry(104, 12 + index * 24, 130, 20);
    };
    row(0, "lblWidth", "Width:", lblWidth, lblWidthV);
    row(1, "lblHeight", "Height:", lblHeight, lblHeightV);
    row(2, "lblColorDepth", "Color depth:", lblColorDepth, lblColorDepthV);
    row(3, "lblPalette", "Palette:", lblPalette, lblPaletteV);
    // Shares row 4 with the bitmap size below, so this pair has to stay hidden or the texts would
    // overlap.
    row(4, "lblColorsUsed", "Colors used:", lblColorsUsed, lblColorsUsedV);
    lblColorsUsed->hide();
    lblColorsUsedV->hide();
    row(4, "lblBitmapSize", "Bitmap size:", lblBitmapSize, lblBitmapSizeV);
    iPreview = new ucCanvas(this);
    iPreview->setObjectName("iPreview");
    iPreview->setGeometry(240, 12, 128, 128);
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdOK->setGeometry(288, 162, 80, 26);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

fProperties::~fProperties() = default;

void fProperties::Form_Load() {
    frmVesk* w = frmVesk::Instance();
    if (!w) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const cDib& dib = w->Canvas->DIB;
    lblWidthV->setText(QString::number(dib.Width()) + " pixels");
    lblHeightV->setText(QString::number(dib.Height()) + " pixels");
    lblColorDepthV->setText(QString::number(w->DIBbpp) + " bpp");
    // The palette is asked only for depths that have one, up to 8 bits.
    const bool greys = w->DIBbpp <= 8 && w->DIBPal.IsGreyScale();
    const QString kind = PaletteKind(w->DIBbpp, greys);
    if (!kind.isEmpty()) lblPaletteV->setText(kind);
    lblBitmapSizeV->setText(KbText(ComputeImageFigures(w->DIBbpp, dib.Width(), dib.Height())));
    QGuiApplication::restoreOverrideCursor();
}

void fProperties::ImageLoad() {
    iPreview->setFitMode(true);
    // A missing or unreadable untouched copy leaves the preview empty.
    if (auto picture = mGDIpEx::LoadPictureGdip(frmVesk::UntouchedCopyPath()))
        iPreview->DIB.CreateFromStdPicture(*picture, mPal, mDither);
    iPreview->setFitMode(true);
    iPreview->Resize();
    iPreview->Repaint();
}

// Closing a visible QDialog rejects it, which emits finished and so leads to deleteLater.
void fProperties::cmdOK_Click() {
    close();
}
