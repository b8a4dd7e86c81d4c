/*
 * Wraps a QScrollBar in a widget that passes settings through to it and turns its events into
 * signals of its own. The inner bar holds the position, range and steps; the wrapper stores just
 * the overlap, which shortens the bar inside the widget. Keys and wheel turns reach an event
 * filter before the bar sees them.
 */
#include "browsers/KRScroll.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "controls/VbInput.h"
#include "platform/Rounding.h"

KRScroll::KRScroll(Qt::Orientation orientation, QWidget* parent, const QString& name)
    : QWidget(parent), bar_(new QScrollBar(orientation, this)) {
    setObjectName(name);
    bar_->setObjectName(name + "_bar");
    bar_->setRange(0, 0);
    bar_->setFocusPolicy(Qt::StrongFocus);
    bar_->installEventFilter(this);
    const int thickness = bar_->sizeHint().width() > 0 && orientation == Qt::Vertical
                              ? bar_->sizeHint().width()
                              : bar_->sizeHint().height();
    // Starting lengths are twips at 15 to the pixel: 91 pixels across or 115 down.
    resize(orientation == Qt::Horizontal ? 1365 / 15 : thickness,
           orientation == Qt::Horizontal ? thickness : 1725 / 15);
    connect(bar_, &QScrollBar::valueChanged, this, [this] {
        if (bar_->isSliderDown())
            emit Scroll();
        else
            emit Change();
    });
}

long KRScroll::Value() const {
    return bar_->value();
}

void KRScroll::SetValue(long value) {
    // Clamped while still long, so the cast to int cannot overflow.
    bar_->setValue(int(std::clamp(value, 0L, Max())));
}

long KRScroll::Max() const {
    return bar_->maximum();
}

void KRScroll::SetMax(long max) {
    // Lowering the maximum below the current position makes Qt pull the position in, which raises
    // a position signal too.
    bar_->setRange(0, int(std::max(0L, max)));
}

long KRScroll::SmallChange() const {
    return bar_->singleStep();
}

void KRScroll::SetSmallChange(long step) {
    bar_->setSingleStep(int(step));
}

long KRScroll::LargeChange() const {
    return bar_->pageStep();
}

void KRScroll::SetLargeChange(long step) {
    bar_->setPageStep(int(step));
}

void KRScroll::SetOverlap(long twips) {
    overlap_ = std::max(0L, twips);
    placeBar();
}

void KRScroll::MoveBy(long amount) {
    SetValue(Value() + amount);
}

void KRScroll::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeBar();
}

void KRScroll::placeBar() {
    // An overlap of 250 twips is 16.67 pixels, so 17 stay free.
    const int free = rounding::RoundHalfEvenTo<int>(double(overlap_) / 15);
    if (bar_->orientation() == Qt::Horizontal)
        bar_->setGeometry(0, 0, std::max(0, width() - free), height());
    else
        bar_->setGeometry(0, 0, width(), std::max(0, height() - free));
}

bool KRScroll::eventFilter(QObject* watched, QEvent* e) {
    if (watched != bar_) return QWidget::eventFilter(watched, e);
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        int code = vbinput::vbKeyCode(key->key());
        // The code goes out by reference, so a directly connected slot can zero it before the test
        // below swallows the key.
        emit KeyDown(code, vbinput::vbShift(key->modifiers()));
        if (code == 0) return true;
    } else if (e->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(e);
        const QPoint delta = wheel->angleDelta();
        // Qt reports turning up as positive, so the sign is flipped: 240 up gives -2. Sideways
        // movement counts when there is no vertical one.
        const int steps = -(delta.y() != 0 ? delta.y() : delta.x()) / 120;
        if (steps != 0)
            emit MouseWheel(vbinput::vbButtons(wheel->buttons()), steps,
                            vbinput::vbShift(wheel->modifiers()));
        return true;
    }
    return QWidget::eventFilter(watched, e);
}
