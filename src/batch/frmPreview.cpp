/*
 * Shows a picture at a chosen zoom inside a 320 x 240 viewport. The source sits in a hidden label
 * that supplies the unscaled size, while the pixels come from the stored picture. Each slider
 * change redraws the zoomed box, refits the scroll bar maximums and then places the box, centred
 * or scrolled on each axis separately. Set a new source first and call UpdatePic after it, since
 * setting the source alone redraws nothing.
 */
#include "batch/frmPreview.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "batch/StepWindow.h"
#include "platform/Rounding.h"

namespace {

// Halves go to the even neighbour: 98.5 gives 98 and 99.5 gives 100.
int Whole(double v) {
    return rounding::RoundHalfEvenTo<int>(v);
}

}  // namespace

frmPreview::frmPreview(QWidget* parent) : QDialog(parent) {
    setObjectName("frmPreview");
    setWindowTitle("Zoom and Scroll");
    setFixedSize(560, 420);
    Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    Picture1->hide();
    Picture5 = new QWidget(this);
    Picture5->setObjectName("Picture5");
    Picture5->setGeometry(8, 8, 320, 240);
    // As a child of Picture5 the zoomed box is clipped to the viewport, so scrolling is just
    // moving it to negative coordinates.
    PictureZoom = new QLabel(Picture5);
    PictureZoom->setObjectName("PictureZoom");
    PictureZoom->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName("HScroll1");
    HScroll1->setGeometry(8, 248, 320, 16);
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName("VScroll1");
    VScroll1->setGeometry(328, 8, 16, 240);
    for (QScrollBar* bar : {HScroll1, VScroll1}) {
        bar->setSingleStep(100);
        bar->setPageStep(500);
        bar->setRange(0, 0);
    }
    HScroll5 = new QScrollBar(Qt::Horizontal, this);
    HScroll5->setObjectName("HScroll5");
    HScroll5->setGeometry(8, 276, 220, 16);
    // The value counts quarters of the original size, so 1 to 20 spans 25 % to 500 % and 4 is 100
    // %.
    HScroll5->setRange(1, 20);
    HScroll5->setValue(4);
    Text1 = new QLineEdit("Zoom 100%", this);
    Text1->setObjectName("Text1");
    Text1->setGeometry(236, 274, 92, 20);
    // Connected after the starting value is set, so that value triggers no redraw; UpdatePic below
    // does the first layout, once every widget it touches exists.
    connect(HScroll5, &QScrollBar::valueChanged, this, [this] { HScroll5_Change(); });
    connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });
    addInactiveStepControls();
    UpdatePic();
}

void frmPreview::addInactiveStepControls() {
    // A copy of the step window's fields that nothing acts on.
    const auto label = [this](const QString& text, QRect place) {
        auto* l = new QLabel(text, this);
        l->setWordWrap(true);
        l->setGeometry(place);
    };
    label("To resize image:", QRect(360, 8, 190, 18));
    label("1. Click once on image", QRect(360, 26, 190, 18));
    label("2. Blue dot will appear", QRect(360, 44, 190, 18));
    label("3. Click on blue dot   and drag it to the size desired - image will resize automatically",
          QRect(360, 62, 190, 48));
    label("Width:", QRect(360, 116, 50, 20));
    (new QLineEdit(this))->setGeometry(410, 116, 50, 20);
    label("Height:", QRect(360, 140, 50, 20));
    (new QLineEdit(this))->setGeometry(410, 140, 50, 20);
    label("Caption:", QRect(360, 164, 60, 20));
    (new QLineEdit(this))->setGeometry(420, 164, 130, 20);
    label("Quality - 1 - 100.", QRect(360, 188, 120, 20));
    (new QLineEdit("90", this))->setGeometry(480, 188, 40, 20);
    (new QCheckBox("Do Not stop and prompt on each picture", this))->setGeometry(360, 212, 190, 40);
    (new QPushButton("Skip", this))->setGeometry(360, 260, 80, 24);
    (new QPushButton("Cancel", this))->setGeometry(448, 260, 80, 24);
    auto* close = new QLabel(this);
    close->setObjectName("imgClose");
    close->setToolTip("Close");
    // Relies on the fixed size set earlier in the constructor: 560 - 25 puts it at x = 535.
    close->setGeometry(width() - 25, 4, 18, 13);
}

void frmPreview::SetSourcePicture(const Picture& picture) {
    source_ = picture;
    Picture1->setPixmap(QPixmap::fromImage(StepPictureImage(picture)));
    // At least 1 x 1, so an empty picture still leaves a usable size for the zoom arithmetic.
    Picture1->resize(std::max(picture.width, 1), std::max(picture.height, 1));
}

void frmPreview::UpdatePic() {
    // The slider to 100 %; a slider already there does not signal, so the zoom is applied here.
    const QSignalBlocker block(HScroll5);
    HScroll5->setValue(4);
    HScroll5_Change();
}

void frmPreview::HScroll5_Change() {
    const int v = HScroll5->value();
    const double W = Picture1->width(), H = Picture1->height();
    PictureZoom->clear();
    const float zoomW = static_cast<float>(v * W / 4), zoomH = static_cast<float>(v * H / 4);
    // The box is 25 pixels larger than the scaled picture each way: a width of 98 at slider value
    // 3 scales to 73.5, and 98.5 rounds to 98.
    PictureZoom->resize(Whole(zoomW + 25), Whole(zoomH + 25));
    if (!source_.isNull()) {
        QPixmap canvas(PictureZoom->size());
        // A new pixmap starts with undefined content, and the picture does not cover the margin on
        // the right and bottom.
        canvas.fill(palette().color(QPalette::Window));
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // A picture one pixel thin is drawn at least one pixel across, which a quarter is not.
        p.drawImage(QRectF(0, 0, std::max(zoomW, 1.0f), std::max(zoomH, 1.0f)), StepPictureImage(source_),
                    QRectF(0, 0, W, H));
        // Painting must end before the pixmap is handed to the label.
        p.end();
        PictureZoom->setPixmap(canvas);
    }
    // The margin counts towards the overhang: a picture 300 wide at 100 % makes a box of 325 and a
    // maximum of 5. Lowering the maximum also pulls the bar's value down, so this comes before
    // CentreOrScroll reads it.
    HScroll1->setMaximum(std::max(0, PictureZoom->width() - Picture5->width()));
    VScroll1->setMaximum(std::max(0, PictureZoom->height() - Picture5->height()));
    CentreOrScroll();
    Text1->setText(QString("Zoom %1%").arg(v * 100 / 4.0));
}

void frmPreview::CentreOrScroll() {
    // A box exactly as wide as the viewport takes the other branch, where a maximum of 0 puts it
    // at x = 0. Each move keeps the other coordinate, so the axes do not disturb one another.
    if (PictureZoom->width() < Picture5->width()) {
        PictureZoom->move((Picture5->width() - PictureZoom->width()) / 2, PictureZoom->y());
        HScroll1->setEnabled(false);
    } else {
        PictureZoom->move(-HScroll1->value(), PictureZoom->y());
        HScroll1->setEnabled(true);
    }
    if (PictureZoom->height() < Picture5->height()) {
        // Half the spare height goes above the box: a height of 125 leaves 115, and integer
        // division gives y = 57.
        PictureZoom->move(PictureZoom->x(), (Picture5->height() - PictureZoom->height()) / 2);
        VScroll1->setEnabled(false);
    } else {
        PictureZoom->move(PictureZoom->x(), -VScroll1->value());
        VScroll1->setEnabled(true);
    }
}

void frmPreview::HScroll1_Change() {
    PictureZoom->move(-HScroll1->value(), PictureZoom->y());
}

void frmPreview::VScroll1_Change() {
    PictureZoom->move(PictureZoom->x(), -VScroll1->value());
}
