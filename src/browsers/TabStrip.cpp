/*
 * Keeps tabs and paints them, counting from 1 while the vector behind them counts from 0. Adding,
 * removing or renaming a tab, a resize and a switch of MultiRow run layoutTabs, which stores a
 * rectangle in each tab. Painting, hit testing, the row count and the client area read those
 * rectangles, so a change that affects widths has to lay out again first. A left press goes
 * through TabAt to SetSelected, which signals before and after the change.
 */
#include "browsers/TabStrip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "controls/VbInput.h"

namespace {
constexpr int kPadding = 8;
constexpr int kImage = 12;
}  // namespace

TabStrip::TabStrip(QWidget* parent, const QString& name) : QWidget(parent) {
    if (!name.isEmpty()) setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
}

QString TabStrip::Caption(int index) const {
    return valid(index) ? tabs_[size_t(index - 1)].caption : QString();
}

void TabStrip::SetCaption(int index, const QString& caption) {
    if (!valid(index)) return;
    tabs_[size_t(index - 1)].caption = caption;
    layoutTabs();
}

QString TabStrip::Image(int index) const {
    return valid(index) ? tabs_[size_t(index - 1)].image : QString();
}

void TabStrip::SetImage(int index, const QString& key) {
    if (!valid(index)) return;
    tabs_[size_t(index - 1)].image = key;
    // No new layout is needed: layoutTabs reserves the image's room in each tab, with or without
    // an image.
    update();
}

void TabStrip::Add(const QString& caption) {
    tabs_.push_back({caption, QString(), QRect()});
    layoutTabs();
}

void TabStrip::Remove(int index) {
    if (!valid(index)) return;
    tabs_.erase(tabs_.begin() + (index - 1));
    // Later tabs move down one number, so the selection has to follow its tab: with tab 3
    // selected, removing tab 1 leaves 2 selected.
    if (selected_ == index)
        selected_ = 0;
    else if (selected_ > index)
        --selected_;
    layoutTabs();
}

void TabStrip::SetSelected(int index) {
    if (!valid(index) || index == selected_) return;
    // Listeners of BeforeClick still read the old tab from Selected(); those of Click read the new
    // one.
    emit BeforeClick();
    selected_ = index;
    update();
    emit Click();
}

void TabStrip::SetMultiRow(bool on) {
    multiRow_ = on;
    layoutTabs();
}

int TabStrip::Rows() const {
    int rows = 0;
    // No row starts at -1, so the first tab counts as a new row. Tops of 0, 0 and 24 give 2 rows;
    // an empty strip still counts as 1.
    int lastTop = -1;
    for (const Tab& t : tabs_) {
        if (t.rect.top() != lastTop) ++rows, lastTop = t.rect.top();
    }
    return std::max(rows, 1);
}

QRect TabStrip::TabRect(int index) const {
    return valid(index) ? tabs_[size_t(index - 1)].rect : QRect();
}

QRect TabStrip::ClientRect() const {
    const int top = Rows() * tabHeight() + 2;
    return QRect(0, top, width(), std::max(0, height() - top));
}

int TabStrip::TabAt(const QPoint& point) const {
    for (int i = 1; i <= Count(); ++i)
        if (TabRect(i).contains(point)) return i;
    return 0;
}

int TabStrip::tabHeight() const {
    return fontMetrics().height() + 8;
}

void TabStrip::layoutTabs() {
    const int h = tabHeight();
    int x = 0;
    int y = 0;
    for (Tab& t : tabs_) {
        // The caption's width plus 12 + 12 + 8 = 32 pixels, of which paintEvent uses 20 before the
        // caption. The test for x > 0 below keeps a tab wider than the strip from leaving an empty
        // row above it.
        const int w = fontMetrics().horizontalAdvance(t.caption) + kImage + 3 * kPadding / 2 + kPadding;
        // Multiple rows: a tab that would run past the right edge starts the next row.
        if (multiRow_ && x > 0 && x + w > width()) {
            x = 0;
            y += h;
        }
        t.rect = QRect(x, y, w, h);
        x += w;
    }
    update();
}

void TabStrip::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutTabs();
}

QPixmap TabStrip::KeyImage(const QString& key) {
    QPixmap pm(kImage, kImage);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(key == "On" ? QColor(40, 170, 60) : QColor(190, 190, 190));
    p.drawEllipse(QRectF(1.5, 1.5, kImage - 3, kImage - 3));
    return pm;
}

void TabStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect client = ClientRect();
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(client.adjusted(0, -1, -1, -1));
    for (int i = 1; i <= Count(); ++i) {
        const Tab& t = tabs_[size_t(i - 1)];
        QRect r = t.rect.adjusted(0, 2, -1, 0);
        // The selected tab stands two pixels higher than the others and reaches one lower, so that
        // in the last row its outline meets the client area's frame.
        if (i == selected_) r.adjust(0, -2, 0, 1);
        p.fillRect(r, i == selected_ ? pal.color(QPalette::Window) : pal.color(QPalette::Button));
        p.setPen(pal.color(QPalette::Mid));
        p.drawRect(r);
        int x = r.left() + kPadding / 2;
        if (!t.image.isEmpty()) {
            p.drawPixmap(x, r.center().y() - kImage / 2, KeyImage(t.image));
            x += kImage + kPadding / 2;
        }
        p.setPen(pal.color(QPalette::WindowText));
        p.drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, t.caption);
    }
}

void TabStrip::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        const int hit = TabAt(at);
        // Selecting comes before MouseDown, so its listeners already see the new tab. A press
        // beside the tabs only sends MouseDown.
        if (hit) SetSelected(hit);
    }
    emit MouseDown(vbinput::vbButton(e->button()), vbinput::vbShift(e->modifiers()), at.x(), at.y());
}

void TabStrip::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    emit MouseUp(vbinput::vbButton(e->button()), vbinput::vbShift(e->modifiers()), at.x(), at.y());
}

void TabStrip::keyPressEvent(QKeyEvent* e) {
    // Ctrl+Shift+Tab arrives as Backtab: it is the Tab key with Shift held.
    const int key = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab ? 9 : e->key();
    int shift = vbinput::vbShift(e->modifiers());
    // Covers a Backtab whose modifiers lack Shift; when the bit is there already, nothing changes.
    if (e->key() == Qt::Key_Backtab) shift |= 1;
    emit KeyDown(key, shift);
}
