// The picture view: fit and whole-number zoom of the canvas, the zoom list, the preview image
// with its frame, grip and scroll bars, and the canvas's progress on the window's bar.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "controls/ucCanvas.h"
#include "controls/ucProgress.h"
#include "imaging/FitRule.h"
#include "mainwindow/frmVesk.h"
#include "mainwindow/frmmenus.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"
#include "platform/Rounding.h"
#include "platform/qt/Desktop.h"
#include "shell/basThumbs.h"
#include "shell/clsFileSystem.h"

namespace {

// The limit is a factor, not a percentage: 25 shows as "2500%". Both zooming in and a typed
// percentage stop here.
constexpr int kMaxZoom = 25;
const char* const kFitText = "Fit screen";

using desktop::DoEvents;

// The canvas counts zoom in whole factors, so 3 becomes "300%".
QString ZoomText(int zoom) {
    return QString::number(zoom * 100) + "%";
}

}  // namespace

void frmVesk::installViewControls() {
    // A typed percentage is used once and not added to the list; without this the combo box would
    // insert it on Return.
    cbQuick->setInsertPolicy(QComboBox::NoInsert);
    // Filled only when empty, so a second call would not double the entries.
    if (cbQuick->count() == 0)
        cbQuick->addItems(
            {kFitText, "100%", "150%", "200%", "250%", "300%", "400%", "500%", "600%", "700%", "800%"});
    cbQuick->setEditText(kFitText);
    connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
    connect(HScroll1, &QScrollBar::sliderMoved, this, [this] { HScroll1_Scroll(); });
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });
    connect(VScroll1, &QScrollBar::sliderMoved, this, [this] { VScroll1_Scroll(); });
}

// There are two separate fit items, one in the window's own menu and one in the pop-up, and both
// must show the same state. Setting a tick from code emits no triggered signal, so the pop-up's
// item does not call btnFit_Click again.
void frmVesk::setFitChecks(bool on) {
    mnuFit->setChecked(on);
    frmmenus::instance().mnuFit->setChecked(on);
}

void frmVesk::btnFit_Click() {
    if (Canvas->FitMode()) {
        // Leaving fit mode sets no zoom: the picture shows at the factor the canvas already holds,
        // and the list is made to name that factor.
        Canvas->setFitMode(false);
        setFitChecks(false);
        cbQuick->setEditText(ZoomText(Canvas->Zoom()));
    } else {
        Canvas->setFitMode(true);
        setFitChecks(true);
        cbQuick->setEditText(kFitText);
    }
    Canvas->Resize();
    Canvas->Repaint();
}

void frmVesk::btnZoomQuick_Click() {
    // Read before fit mode is switched off below. One side larger than the view is enough: a 4000
    // x 500 picture in an 800 x 600 view counts as larger, so leaving fit at zoom 1 stays at 100%,
    // while a 200 x 100 picture goes to 200%.
    const bool larger = Canvas->width() < Canvas->DIB.Width() || Canvas->height() < Canvas->DIB.Height();
    // Leaving fit mode on a picture larger than the view already shows it larger.
    if (!(Canvas->FitMode() && larger) && Canvas->Zoom() < kMaxZoom) Canvas->setZoom(Canvas->Zoom() + 1);
    Canvas->setFitMode(false);
    cbQuick->setEditText(ZoomText(Canvas->Zoom()));
    Canvas->Resize();
    Canvas->Repaint();
}

// The steps run 3, 2, 1 and then fit mode, which is the end of the row: once there, a further
// click changes nothing.
void frmVesk::btnZoomOut_Click() {
    if (Canvas->FitMode()) return;
    if (Canvas->Zoom() > 1) {
        Canvas->setZoom(Canvas->Zoom() - 1);
        cbQuick->setEditText(ZoomText(Canvas->Zoom()));
    } else {
        Canvas->setFitMode(true);
        cbQuick->setEditText(kFitText);
    }
    Canvas->Resize();
    Canvas->Repaint();
}

void frmVesk::btnonetoone_Click() {
    Canvas->setZoom(1);
    Canvas->Resize();
    Canvas->Repaint();
}

void frmVesk::cbQuick_Click() {
    const QString chosen = cbQuick->currentText();
    if (chosen == kFitText) {
        Canvas->setZoom(1);
        Canvas->setFitMode(true);
    } else {
        bool ok = false;
        // The last character is dropped as the percent sign, so "250%" is read as 250. Text that
        // is no number leaves the view as it was.
        const double percent = chosen.left(chosen.size() - 1).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(percent)) return;
        // Halves go to the even neighbour: 150% gives 1.5 and then 2, but 250% gives 2.5 and also
        // 2, so both show 200%.
        const double factor = rounding::RoundHalfEven(percent / 100.0);
        // Clamped while still a double, so a huge entry cannot overflow the int: 9000% gives 90
        // and becomes 25, and 20% gives 0 and becomes 1.
        Canvas->setZoom(static_cast<int>(std::clamp(factor, 1.0, double(kMaxZoom))));
        Canvas->setFitMode(false);
        // The view zooms in whole steps: the list names the zoom that shows ("150%" shows 200%).
        cbQuick->setEditText(ZoomText(Canvas->Zoom()));
    }
    Canvas->Resize();
    Canvas->Repaint();
}

void frmVesk::Canvas_DIBProgress(int Value) {
    moveProgress(Value);
}

// Resizes the preview in one of three ways: by the picture's proportions, by the canvas's best
// fit, or stretched to the box. The frame and grip are then placed from Image2, whichever control
// was passed as Image.
void frmVesk::Reset_Image(PictureBox* Image, PictureBox* Box, bool Flag) {
    (void)Flag;
    if (!Image || !Box || !Image->HasPicture()) return;
    Image->hide();
    const auto fitByAspect = [&] {
        DoEvents(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // DoEvents runs waiting events, which may have removed the picture since the check at the
        // top.
        if (!Image->HasPicture()) return;
        const Picture picture = Image->GetPicture();
        const int h = Box->height();
        // The height is fixed to the box and the width follows: a 1600 x 900 picture in a box 300
        // high gives 533.33, so 533 wide. The box's width is not considered, so a wide picture can
        // extend beyond it.
        const double w = double(h) * picture.width / picture.height;
        Image->resize(fitrule::AtLeastOnePixel(rounding::RoundHalfEvenTo<int>(w), h), h);
    };
    if (chkSmartSize->isChecked()) {
        // Both flags must be set, and they then take precedence over best fit for one call. They
        // are cleared before fitByAspect because its DoEvents could lead back here.
        if (chgManual && chgManual1) {
            chgManual = false;
            chgManual1 = false;
            fitByAspect();
        } else if (chkBestfit->isChecked()) {
            const clsFileSystem fs;
            const std::string trial = gWorkFolder + "tmp.bmp";
            if (fs.FileExist(trial)) fs.DeleteFile(trial);
            Canvas->Resize();
            Canvas->Repaint();
            int left = 0, top = 0, width = 0, height = 0;
            // Only the size is used; the left and top offsets are discarded.
            Canvas->DIB.GetBestFitInfo(Box->width(), Box->height(), left, top, width, height, false);
            Image->resize(width, height);
        } else {
            fitByAspect();
        }
    } else {
        // Without smart sizing the proportions are ignored and the preview fills the box.
        Image->resize(Box->width(), Box->height());
    }
    // The frame surrounds the preview by 8 pixels; the grip sits on its bottom-right corner.
    Shape1->setGeometry(Image2->x() - 8, Image2->y() - 8, Image2->width() + 16, Image2->height() + 16);
    // Needs the frame's new geometry. With the preview at 0, 0 and 200 x 100 in size, the frame
    // starts at -8, -8 and measures 216 x 116, which puts the grip at 200, 100.
    Image3->move(Shape1->x() + Shape1->width() - 8, Shape1->y() + Shape1->height() - 8);
    DoEvents();
}

void frmVesk::Set_Scrolls() {
    const auto fit = [](QScrollBar* bar, int excess) {
        bar->setEnabled(excess > 0);
        if (excess <= 0) return;
        // A preview 500 wide in a 300 wide area gives the range 1 to 200; at 200 its right edge
        // meets the area's edge. Changing the range can change the bar's value, which moves the
        // preview at once through the change handler.
        bar->setRange(1, excess);
        bar->setSingleStep(1);
        bar->setPageStep(1);
    };
    fit(HScroll1, Image2->width() - picSize->width());
    fit(VScroll1, Image2->height() - picSize->height());
    GetTemp(true);
    for (int i = 0; i < 2; ++i) {
        DoEvents();
        basThumbs::RefreshSizeFields();
        DoEvents();
    }
}

void frmVesk::HScroll1_Change() {
    Image2->move(-HScroll1->value(), Image2->y());
}
void frmVesk::HScroll1_Scroll() {
    HScroll1_Change();
}
void frmVesk::VScroll1_Change() {
    Image2->move(Image2->x(), -VScroll1->value());
}
void frmVesk::VScroll1_Scroll() {
    VScroll1_Change();
}

// Stores the canvas's scroll state in the window's fields. SetScroll hands back only the two
// positions, so this has to run first for them to be current.
void frmVesk::GetScroll() {
    Canvas->GetScrollInfo(lngScrollHMax, lngScrollVMax, lngScrollHPos, lngScrollVPos);
}

void frmVesk::SetScroll() {
    Canvas->SetScrollInfo(lngScrollHPos, lngScrollVPos);
}
