/*
 * Draws a progress bar as two adjoining rectangles, the filled part and the rest, inside an
 * optional frame. A change of value, border or size runs CalcBarWidth and then CalcRects, in that
 * order because the rectangles are cut at the computed width, before repainting. Colour changes
 * only rebuild their brush. The settings can be saved to and restored from a property bag, and
 * mouse activity is passed on as signals.
 */
#include "controls/ucProgress.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>

#include "controls/VbColor.h"
#include "controls/VbInput.h"
#include "platform/Rounding.h"
#include "platform/qt/VectorState.h"

using namespace vbinput;

namespace {
// Limiting to half the int range leaves room for the later subtraction of 1 and other rectangle
// arithmetic.
int toInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2));
}
}  // namespace

ucProgress::ucProgress(QWidget* parent) : QFrame(parent) {
    ApplyBorderStyle();
    CalcRects();
    UpdateBarBrush();
    UpdateBackBrush();
}

void ucProgress::setBorderStyle(int value) {
    borderStyle_ = value;
    ApplyBorderStyle();
    CalcBarWidth();
    CalcRects();
    paint();
}

void ucProgress::setBackColor(long value) {
    backColor_ = value;
    UpdateBackBrush();
    paint();
}

void ucProgress::setForeColor(long value) {
    foreColor_ = value;
    UpdateBarBrush();
    paint();
}

void ucProgress::setValue(int value) {
    value_ = value;
    CalcBarWidth();
    // Many values share one pixel width, and those cause no repaint. With 200 pixels and a Max of
    // 1000, values 0 to 4 all give width 0, and 5 gives 1.
    if (barWidth_ != paintedWidth_) {
        paintedWidth_ = barWidth_;
        CalcRects();
        paint();
    }
}

void ucProgress::UpdateBarBrush() {
    barBrush_ = vbcolor::ToQColor(foreColor_);
}
void ucProgress::UpdateBackBrush() {
    backBrush_ = vbcolor::ToQColor(backColor_);
}

void ucProgress::CalcBarWidth() {
    // The product is taken as a double because width times value may overflow an int. With 200
    // pixels, value 50 and Max 100 it is 10000, giving a bar of 100.
    const double product = rounding::RoundHalfEven(static_cast<double>(contentsRect().width()) * value_);
    // A Max below 1 can only come from saved properties; it counts as 1.
    barWidth_ = static_cast<long long>(product) / std::max(max_, 1);
}

void ucProgress::CalcRects() {
    const QRect c = contentsRect();
    const int bw = toInt(barWidth_);
    // These corners are inclusive, hence the - 1. A width of 0 makes the bar invalid and a full
    // bar makes the rest invalid, and paintEvent skips an invalid rectangle.
    barRect_ = QRect(QPoint(0, 0), QPoint(bw - 1, c.height() - 1));
    restRect_ = QRect(QPoint(bw, 0), QPoint(c.width() - 1, c.height() - 1));
}

// The frame's thickness changes contentsRect, so the rectangles must be computed after this. An
// unknown style leaves the current frame in place.
void ucProgress::ApplyBorderStyle() {
    switch (borderStyle_) {
        case 0:
            setFrameStyle(QFrame::NoFrame);
            break;
        case 1:
            setFrameStyle(QFrame::Box | QFrame::Plain);
            setLineWidth(1);
            break;
        case 2:
            setFrameStyle(QFrame::Panel | QFrame::Sunken);
            setLineWidth(2);
            break;
        default:
            break;
    }
}

void ucProgress::paint() {
    if (!isVisible()) return;
    repaint();
    // The bar moves from inside pixel loops, which run on after the paint.
    vectorstate::ClearUpper();
}

void ucProgress::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    ++paintCount_;
    QPainter p(this);
    // The rectangles start at 0, 0 of the area inside the frame. The clip keeps a bar whose value
    // exceeds Max from covering the frame.
    p.translate(contentsRect().topLeft());
    p.setClipRect(QRect(QPoint(0, 0), contentsRect().size()));
    if (barBrush_ && barRect_.isValid()) p.fillRect(barRect_, *barBrush_);
    if (backBrush_ && restRect_.isValid()) p.fillRect(restRect_, *backBrush_);
}

void ucProgress::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    CalcBarWidth();
    CalcRects();
    paint();
}

void ucProgress::ReadProperties(const PropertyBag& bag) {
    // The defaults here match those in WriteProperties, and the two sets have to change together.
    borderStyle_ = bag.ReadProperty("BorderStyle", 2).toInt();
    backColor_ = static_cast<long>(bag.ReadProperty("BackColor", qlonglong(0x8000000Fu)).toLongLong());
    foreColor_ = static_cast<long>(bag.ReadProperty("ForeColor", qlonglong(0x8000000Du)).toLongLong());
    // A stored Max below 1 would divide by zero when the width is computed.
    setMax(bag.ReadProperty("Max", 100).toInt());
    QFrame::setEnabled(bag.ReadProperty("Enabled", true).toBool());
    // The fields above are set directly, so the frame, rectangles and brushes are rebuilt from
    // them here.
    ApplyBorderStyle();
    CalcRects();
    UpdateBarBrush();
    UpdateBackBrush();
}

void ucProgress::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty("BorderStyle", borderStyle_, 2);
    bag.WriteProperty("BackColor", qlonglong(backColor_), qlonglong(0x8000000Fu));
    bag.WriteProperty("ForeColor", qlonglong(foreColor_), qlonglong(0x8000000Du));
    bag.WriteProperty("Max", max_, 100);
    bag.WriteProperty("Enabled", isEnabled(), true);
}

void ucProgress::mousePressEvent(QMouseEvent* e) {
    // Pressing another button while the left is held clears the flag, so that left release is no
    // click.
    pressed_ = e->button() == Qt::LeftButton;
    emit MouseDown(vbButton(e->button()), vbShift(e->modifiers()), static_cast<float>(e->position().x()),
                   static_cast<float>(e->position().y()));
}

void ucProgress::mouseMoveEvent(QMouseEvent* e) {
    emit MouseMove(vbButtons(e->buttons()), vbShift(e->modifiers()), static_cast<float>(e->position().x()),
                   static_cast<float>(e->position().y()));
}

void ucProgress::mouseReleaseEvent(QMouseEvent* e) {
    // A click needs the left button pressed and released over the widget; dragging off before the
    // release cancels it. It is decided before the flag is cleared and emitted after MouseUp.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    if (e->button() == Qt::LeftButton) pressed_ = false;
    emit MouseUp(vbButton(e->button()), vbShift(e->modifiers()), static_cast<float>(e->position().x()),
                 static_cast<float>(e->position().y()));
    if (click) emit Click();
}
