// Drag-to-resize on the preview: the preview image Image2 is moved inside its panel, its grip
// Image3 stretches the frame Shape1 around it, and a release over the preview marks the
// picture as manually sized. Positions are in pixels of the panel.
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <cmath>

#include "controls/ucCanvas.h"
#include "mainwindow/MainWindowGlobals.h"
#include "mainwindow/frmVesk.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"
#include "platform/qt/Desktop.h"
#include "shell/basThumbs.h"

namespace {

using desktop::DoEvents;

// The frame lies 8 pixels outside the preview on every side.
constexpr int kFrameMargin = 8;

}  // namespace

void frmVesk::installDragHooks() {
    if (mDragHooks) return;
    mDragHooks = true;
    connect(Image2, &PictureBox::MouseDown, this, &frmVesk::Image2_MouseDown);
    connect(Image2, &PictureBox::MouseMove, this, &frmVesk::Image2_MouseMove);
    connect(Image2, &PictureBox::MouseUp, this, &frmVesk::Image2_MouseUp);
    connect(Image2, &PictureBox::DblClick, this, [this] { Image2_DblClick(); });
    // A double-click on the picture in the view opens the paint editor, as the tool bar's Edit
    // does. The view goes on to handle the double-click as it always has.
    if (QWidget* picture = Canvas->findChild<QWidget*>("iCanvas")) {
        onEvent(picture, [this](QEvent* e) {
            if (e->type() == QEvent::MouseButtonDblClick &&
                static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && Canvas->DIB.hDIB() != 0)
                ToolBar_ButtonClick("Edit");
            return false;
        });
    }
}

void frmVesk::Image2_MouseDown(int Button, int Shift, int X, int Y) {
    (void)Shift;
    if (Button == 2) return;
    if (Button == 1) {
        mHoldX = X;
        mHoldY = Y;
    }
    Shape1->hide();
    Image3->hide();
    mDragStartX = X;
    mDragStartY = Y;
    mDragging = true;
}

void frmVesk::Image2_MouseMove(int Button, int Shift, int X, int Y) {
    (void)Shift;
    if (!mDragging) return;
    if (Button & 1) {
        if (imgBackMat->isVisible()) imgBackMat->hide();
        Image2->move(Image2->x(), Image2->y() + Y - mHoldY);
        Image2->move(Image2->x() + X - mHoldX, Image2->y());
    }
    DoEvents(2);
    lblNewHeight->setText(basThumbs::PixelsToUnitY(Image2->height()));
    lblNewWidth->setText(basThumbs::PixelsToUnitX(Image2->width()));
    DoEvents(3);
}

void frmVesk::Image2_MouseUp(int Button, int Shift, int X, int Y) {
    (void)Button, (void)Shift, (void)X, (void)Y;
    gManualResize = true;
    Shape1->show();
    Image3->show();
    Shape1->setGeometry(Image2->x() - kFrameMargin, Image2->y() - kFrameMargin,
                        Image2->width() + 2 * kFrameMargin, Image2->height() + 2 * kFrameMargin);
    Image3->move(Shape1->x() + Shape1->width() - kFrameMargin, Shape1->y() + Shape1->height() - kFrameMargin);
    Shape1->raise();
    Image3->raise();
    mDragging = false;
    basThumbs::RefreshSizeFields();
    DoEvents(3);
}

void frmVesk::Image3_MouseDown(int Button, int Shift, int X, int Y) {
    (void)Button, (void)Shift;
    Image2->hide();
    basThumbs::ShowButtonShadow(false);
    mDragStartX = X;
    mDragStartY = Y;
    mDragging = true;
}

void frmVesk::Image3_MouseMove(int Button, int Shift, int X, int Y) {
    (void)Button, (void)Shift;
    if (!mDragging) return;
    chgManual1 = true;
    chgManual = true;
    const int gripTop = Image3->y() - (mDragStartY - Y);
    const int gripLeft = Image3->x() - (mDragStartX - X);
    const int frameW = gripLeft - Shape1->x() + kFrameMargin;
    const int frameH = gripTop - Shape1->y() + kFrameMargin;
    // A frame that would turn inside out is not followed.
    if (frameW < 0 || frameH < 0) return;
    Image3->move(gripLeft, gripTop);
    Shape1->resize(frameW, frameH);
    // The new-size fields follow the frame: the size the preview gets at the release.
    const int previewW = std::max(0, frameW - 2 * kFrameMargin),
              previewH = std::max(0, frameH - 2 * kFrameMargin);
    lblNewHeight->setText(basThumbs::PixelsToUnitY(previewH));
    lblNewWidth->setText(basThumbs::PixelsToUnitX(previewW));
}

void frmVesk::Image3_MouseUp(int Button, int Shift, int X, int Y) {
    (void)Button, (void)Shift, (void)X, (void)Y;
    mDragging = false;
    Image2->SetStretch(true);
    DoEvents();
    // The picture as it will be saved, when the statistics have put one there.
    if (picHidden->HasPicture()) Image2->SetPicture(picHidden->GetPicture());
    // A frame too small to hold a preview of at least one pixel keeps the preview's size.
    const int previewW = Shape1->width() - 2 * kFrameMargin, previewH = Shape1->height() - 2 * kFrameMargin;
    if (previewW >= 1 && previewH >= 1) Image2->resize(previewW, previewH);
    Shape1->setGeometry(Image2->x() - kFrameMargin, Image2->y() - kFrameMargin,
                        Image2->width() + 2 * kFrameMargin, Image2->height() + 2 * kFrameMargin);
    Image3->move(Shape1->x() + Shape1->width() - kFrameMargin, Shape1->y() + Shape1->height() - kFrameMargin);
    Image2->show();
    DoEvents(2);
    basThumbs::RefreshSizeFields();
    DoEvents();
    basThumbs::ShowButtonShadow(true);
    DoEvents();
    GetTemp(true);
    DoEvents(3);
}
