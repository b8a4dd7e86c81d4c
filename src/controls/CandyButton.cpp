/*
 * Draws a push button in five styles and turns mouse, keyboard and focus events into looks and
 * signals. The handlers keep flags for pointer, focus and pressed keys and ask for a state with
 * redraw. DrawButton paints the face for a state on surface_, DrawIconWCaption adds caption and
 * picture and copies the result to display_, and paintEvent shows display_ with the focus frame on
 * top. SetButtonShape makes the surface, the window mask and the corner radius that the round
 * faces measure by, so it has to run after a change of size or style.
 */
#include "controls/CandyButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QShortcut>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "controls/VbColor.h"
#include "controls/VbInput.h"

using namespace vbinput;

using vbcolor::nearest;

namespace {
long Clamp(long v, long lo, long hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

struct Rgb {
    int r, g, b;
};
QRgb q(Rgb c) {
    return qRgb(c.r, c.g, c.b);
}

// The gradient colour between A and B at factor t; t above 1 runs on past B.
QRgb Mix(Rgb a, Rgb b, double t) {
    // The clamp matters when t passes 1: from 226 to 242 at t = 4/3 gives 247.3, stored as 247,
    // while a brighter pair could run over 255 and spill into the next channel.
    auto ch = [t](int x, int y) { return static_cast<int>(Clamp(nearest(t * y + x - t * x), 0, 255)); };
    return qRgb(ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b));
}

// The key-state word of a mouse message: left 1, right 2, Shift 4, Ctrl 8, middle 16.
int mouseKeyState(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
    // Each input has its own bit, so the value 1 means the left button alone; with Shift also held
    // it is 5. trackMove relies on that.
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (m & Qt::ShiftModifier ? 4 : 0) |
           (m & Qt::ControlModifier ? 8 : 0) | (b & Qt::MiddleButton ? 16 : 0);
}
}  // namespace

CandyButton::CandyButton(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    caption_ = name;
    QFont f = QApplication::font();
    f.setFamily(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(9);
    f.setBold(false);
    QWidget::setFont(f);
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button held: a pointer that enters on the very edge is not yet
    // counted as inside, and a later move has to report it.
    setMouseTracking(true);
    // paintEvent covers the widget with display_, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Creates surface_; while that is null DrawButton returns before painting.
    SetButtonShape();
}

// ---- properties ----

void CandyButton::setColorBright(long c) {
    // The four face colours show only in the glass and gel styles; the two XP faces use fixed
    // colours. Unlike the other setters, these emit no PropertyChanged.
    colorBright_ = c;
    redraw(StateNormal);
}
void CandyButton::setColorButtonDown(long c) {
    colorButtonDown_ = c;
    redraw(StateNormal);
}
void CandyButton::setColorButtonUp(long c) {
    colorButtonUp_ = c;
    redraw(StateNormal);
}
void CandyButton::setColorButtonHover(long c) {
    colorButtonHover_ = c;
    redraw(StateNormal);
}

void CandyButton::setForeColor(long c) {
    foreColor_ = c;
    emit PropertyChanged(QStringLiteral("ForeColor"));
    redraw(StateNormal);
}

void CandyButton::setPicture(const QPixmap& p) {
    picture_ = p;
    emit PropertyChanged(QStringLiteral("Picture"));
    redraw(StateNormal);
}

void CandyButton::setChecked(bool v) {
    // Set before the redraw, because DrawButton turns any state into the checked one while
    // checked_ is true; unchecking would otherwise still paint the checked face.
    checked_ = v;
    redraw(v ? StateChecked : (mouseOver_ ? StateHover : StateNormal));
    emit PropertyChanged(QStringLiteral("Checked"));
}

void CandyButton::setStyle(int v) {
    if (v == style_) return;
    style_ = v;
    emit PropertyChanged(QStringLiteral("Style"));
    // The style decides the mask and the corner radius, so a plain redraw is not enough;
    // SetButtonShape ends with one.
    SetButtonShape();
}

void CandyButton::setPictureAlignment(int v) {
    if (v == pictureAlignment_) return;
    pictureAlignment_ = v;
    emit PropertyChanged(QStringLiteral("PictureAlignment"));
    redraw(StateNormal);
}

void CandyButton::setCaption(const QString& v) {
    caption_ = v;
    emit PropertyChanged(QStringLiteral("Caption"));
    redraw(StateNormal);
}

void CandyButton::setButtonFont(const QFont& f) {
    QWidget::setFont(f);
    emit PropertyChanged(QStringLiteral("Font"));
    redraw(StateNormal);
}

// ---- saved properties ----

void CandyButton::WriteProperties(PropertyBag& bag) const {
    // The font to compare with comes from the parent, or from the application when there is none.
    // ReadProperties falls back on the same font, and its other fallbacks match the defaults given
    // here; change them together.
    const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
    bag.WriteProperty("Caption", caption_, QStringLiteral("CandyButton"));
    if (!picture_.isNull()) bag.WriteProperty("Picture", picture_);
    bag.WriteProperty("Font", font(), ambient);
    bag.WriteProperty("PictureAlignment", pictureAlignment_, 0);
    bag.WriteProperty("Style", style_, 0);
    bag.WriteProperty("Checked", checked_);
    bag.WriteProperty("ColorButtonHover", qlonglong(colorButtonHover_));
    bag.WriteProperty("ColorButtonUp", qlonglong(colorButtonUp_));
    bag.WriteProperty("ColorButtonDown", qlonglong(colorButtonDown_));
    bag.WriteProperty("ColorBright", qlonglong(colorBright_));
    bag.WriteProperty("ForeColor", qlonglong(foreColor_), qlonglong(0));
    bag.WriteProperty("DisplayHand", displayHand_);
}

void CandyButton::ReadProperties(const PropertyBag& bag) {
    const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
    // Most values go straight into the fields, without the setters' signals and redraws. setStyle
    // may already draw with colours not yet read, but the SetButtonShape call near the end draws
    // again with the complete set.
    caption_ = bag.ReadProperty("Caption", QStringLiteral("CandyButton")).toString();
    picture_ = bag.ReadProperty("Picture", QPixmap()).value<QPixmap>();
    QWidget::setFont(bag.ReadProperty("Font", ambient).value<QFont>());
    pictureAlignment_ = bag.ReadProperty("PictureAlignment", 0).toInt();
    setStyle(bag.ReadProperty("Style", 0).toInt());
    // A bag without this entry leaves the current checked state alone, whereas the other entries
    // fall back to fixed or ambient values.
    checked_ = bag.ReadProperty("Checked", checked_).toBool();
    colorButtonHover_ =
        static_cast<long>(bag.ReadProperty("ColorButtonHover", qlonglong(0xFFC090)).toLongLong());
    colorButtonUp_ = static_cast<long>(bag.ReadProperty("ColorButtonUp", qlonglong(0xE99950)).toLongLong());
    colorButtonDown_ =
        static_cast<long>(bag.ReadProperty("ColorButtonDown", qlonglong(0xE99950)).toLongLong());
    colorBright_ = static_cast<long>(bag.ReadProperty("ColorBright", qlonglong(0xFFEDB0)).toLongLong());
    foreColor_ = static_cast<long>(bag.ReadProperty("ForeColor", qlonglong(0)).toLongLong());
    displayHand_ = bag.ReadProperty("DisplayHand", false).toBool();
    setCursor(displayHand_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    SetButtonShape();
    // trackMove ignores the pointer while this is false, so neither MouseEnter nor the hover look
    // can come before it is set.
    trackLeave_ = true;
}

// ---- input ----

void CandyButton::onMouseDown(int button, int shift, float x, float y) {
    // Shared by the mouse and the click keys. The flag is set here as well as in focusInEvent, so
    // that onMouseUp can choose the focused look after a press.
    hasFocus_ = true;
    redraw(StatePressed);
    emit MouseDown(button, shift, x, y);
}

void CandyButton::onMouseUp(int button, int shift, float x, float y) {
    // A checked button keeps its face. Otherwise the hover look wins over the focused one when
    // both apply.
    if (!checked_) {
        if (mouseOver_)
            redraw(StateHover);
        else if (hasFocus_)
            redraw(StateFocused);
    }
    emit MouseUp(button, shift, x, y);
}

void CandyButton::mousePressEvent(QMouseEvent* e) {
    // Remembers that the left press began on this button; any mouse button shows the pressed look,
    // but only the left one can lead to Click.
    if (e->button() == Qt::LeftButton) leftPressed_ = true;
    onMouseDown(vbButton(e->button()), vbShift(e->modifiers()), static_cast<float>(e->position().x()),
                static_cast<float>(e->position().y()));
}

void CandyButton::mouseMoveEvent(QMouseEvent* e) {
    const int button = vbButtons(e->buttons());
    const float x = static_cast<float>(e->position().x()), y = static_cast<float>(e->position().y());
    emit MouseMove(button, vbShift(e->modifiers()), x, y);
    // Dragging out of a pressed button with the left button shows the normal look.
    if (button == 1 && (x < 0 || x > width() || y < 0 || y > height())) {
        // Qt keeps sending moves to the pressed widget during a drag, so positions outside do
        // arrive. leaveRequested_ stays set, so the leave event still emits MouseLeave. With the
        // left button alone held, coming back does not count as entering until it is released.
        mouseOver_ = false;
        redraw(StateNormal);
    }
    trackMove(mouseKeyState(e->buttons(), e->modifiers()), nearest(x), nearest(y));
}

void CandyButton::mouseReleaseEvent(QMouseEvent* e) {
    // Worked out before leftPressed_ is cleared below. A press that is dragged off and released
    // outside gives MouseUp but no Click; the order is MouseUp, then Click.
    const bool click =
        e->button() == Qt::LeftButton && leftPressed_ && rect().contains(e->position().toPoint());
    if (e->button() == Qt::LeftButton) leftPressed_ = false;
    onMouseUp(vbButton(e->button()), vbShift(e->modifiers()), static_cast<float>(e->position().x()),
              static_cast<float>(e->position().y()));
    if (click) emit Click();
}

void CandyButton::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt sends this in place of the second press. Setting the flag lets the second release click
    // again, so a double click gives MouseDown, MouseUp, Click, DblClick, MouseUp, Click.
    if (e->button() == Qt::LeftButton) leftPressed_ = true;
    redraw(StatePressed);
    emit DblClick();
}

// Enter, Return and Space click the focused button as a push button of the desktop does: the
// pressed look while the key is down, the click when it comes up.
namespace {
bool isClickKey(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
}
}  // namespace

void CandyButton::keyPressEvent(QKeyEvent* e) {
    if (!isClickKey(e)) {
        QWidget::keyPressEvent(e);
        return;
    }
    // A held key repeats its press; only the first one counts, so MouseDown is emitted once.
    if (!e->isAutoRepeat()) {
        keyPressed_ = true;
        onMouseDown(1, 0, 0, 0);
    }
}

void CandyButton::keyReleaseEvent(QKeyEvent* e) {
    if (!isClickKey(e)) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    // Repeats also send releases, and a release may belong to a key pressed while another widget
    // had the focus. Neither may click.
    if (e->isAutoRepeat() || !keyPressed_) return;
    keyPressed_ = false;
    onMouseUp(1, 0, 0, 0);
    emit Click();
}

void CandyButton::setCancel(bool on) {
    // Asking for the state already in force does nothing. A second shortcut on the same key would
    // make Escape ambiguous, and Qt would then activate neither normally.
    if (on == (cancelKey_ != nullptr)) return;
    if (!on) {
        delete cancelKey_;
        cancelKey_ = nullptr;
        return;
    }
    cancelKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works wherever the focus is in the button's window, not just on the button.
    cancelKey_->setContext(Qt::WindowShortcut);
    connect(cancelKey_, &QShortcut::activated, this, [this] {
        // Emits Click alone, with no pressed look and no MouseDown or MouseUp.
        if (isVisible() && isEnabled()) emit Click();
    });
}

void CandyButton::focusInEvent(QFocusEvent*) {
    hasFocus_ = true;
    if (!checked_ && !mouseOver_) redraw(StateFocused);
    // The dotted frame is drawn in paintEvent and is not part of display_, so a repaint is needed
    // even when no new face was drawn.
    update();
}

void CandyButton::focusOutEvent(QFocusEvent*) {
    hasFocus_ = false;
    // Losing the focus with a click key still down cancels the click; the later release finds no
    // press.
    keyPressed_ = false;
    if (!checked_) redraw(StateNormal);
    update();
}

// The pointer counts as entered on the first move strictly inside the button, unless the left
// button alone is held; one leave notice is then expected.
void CandyButton::trackMove(int wParam, long x, long y) {
    // Both enterEvent and mouse moves come here; mouseOver_ makes sure that one entry emits
    // MouseEnter once.
    if (!trackLeave_ || wParam == 1 || mouseOver_) return;
    if (0 < x && x < width() && 0 < y && y < height()) {
        mouseOver_ = true;
        leaveRequested_ = true;
        emit MouseEnter();
        redraw(StateHover);
    }
}

void CandyButton::trackLeave() {
    // A pointer that only skimmed the edge never counted as entered, so it gets no MouseLeave
    // either.
    if (!leaveRequested_) return;
    leaveRequested_ = false;
    mouseOver_ = false;
    emit MouseLeave();
    if (!checked_) redraw(hasFocus_ ? StateFocused : StateNormal);
}

void CandyButton::enterEvent(QEnterEvent* e) {
    trackMove(mouseKeyState(QApplication::mouseButtons(), QApplication::keyboardModifiers()),
              nearest(e->position().x()), nearest(e->position().y()));
}

void CandyButton::leaveEvent(QEvent*) {
    trackLeave();
}

// ---- lifecycle ----

void CandyButton::showEvent(QShowEvent*) {
    redraw(StateNormal);
}

void CandyButton::changeEvent(QEvent* e) {
    // A button that goes grey, or live again, shows it at once.
    if (e->type() == QEvent::EnabledChange) redraw(hasFocus_ ? StateFocused : StateNormal);
    QWidget::changeEvent(e);
}

void CandyButton::resizeEvent(QResizeEvent*) {
    SetButtonShape();
}

void CandyButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!display_.isNull()) p.drawImage(0, 0, display_);
    // The keyboard focus shows as a dotted frame inside the face, whatever the style.
    if (hasFocus() && width() > 8 && height() > 8) {
        // The frame keeps 3 pixels clear on each side. At width 100 the adjusted rectangle starts
        // at 3 and is 93 wide; drawRect then reaches column 96, leaving 97 to 99 free.
        QPen pen(palette().color(QPalette::WindowText));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

// ---- shape ----

bool CandyButton::InCornerCircle(long A, long B, long R) {
    // A is the horizontal distance from the circle's centre, B the row counted from the circle's
    // top, so B - R is the vertical distance. With R = 5 and A = -3, h is 16 and its root 4: rows
    // 2 to 8 are inside. The comparison is strict, so the rim itself is outside.
    const long h = nearest(static_cast<double>(R) * R - static_cast<double>(A) * A);
    return h >= 0 && std::labs(B - R) < nearest(std::sqrt(static_cast<double>(h)));
}

// Tells whether a point lies strictly inside a rounded rectangle with corner (OX, OY), size RW by
// RH and radius R. The middle is tested first, then the four corner squares, and what remains is
// decided by the plain edges. For the bottom corners dy is shifted so that dy = RH - R becomes R,
// the circle's centre row, and the same circle test serves all four.
bool CandyButton::InRoundRect(long X, long Y, long OX, long OY, long RW, long RH, long R) {
    const long dx = X - OX, dy = Y - OY;
    if (R < dx && dx + R < RW && R < dy && dy + R < RH) return true;
    if (dx < R && dy <= R) return InCornerCircle(dx - R, dy, R);
    if (dx + R > RW && dy <= R) return InCornerCircle(dx - RW + R, dy, R);
    if (dx < R && dy + R >= RH) return InCornerCircle(dx - R, dy - RH + 2 * R, R);
    if (dx + R > RW && dy + R >= RH) return InCornerCircle(dx - RW + R, dy - RH + 2 * R, R);
    return 0 < dx && dx < RW && 0 < dy && dy < RH;
}

// Starts from the full rectangle and cuts out what lies outside the round shape, one row at a
// time. Only the left half is scanned; the right is its mirror image. Column 0 is outside in each
// row, so the first point of a new row triggers the cut for the row before, whose last outside
// column is in lastX.
void CandyButton::MakeRoundRegion(long W1, long H1, long R) {
    cornerRadius_ = static_cast<int>(R);
    // A rectangle from two corners in any order, right and bottom outside.
    auto rect = [](long x1, long y1, long x2, long y2) {
        return QRegion(static_cast<int>(std::min(x1, x2)), static_cast<int>(std::min(y1, y2)),
                       static_cast<int>(std::labs(x2 - x1)), static_cast<int>(std::labs(y2 - y1)));
    };
    QRegion rgn = rect(0, 0, W1, H1);
    long lastX = 0, lastY = 0;
    for (long Y = 0; Y <= H1; ++Y) {
        for (long X = 0; X <= W1 / 2; ++X) {
            if (InRoundRect(X, Y, 0, 0, W1, H1, R)) continue;
            if (Y != lastY) {
                rgn = rgn.xored(rect(W1 - lastX, lastY, W1 - X, Y));
                // The left strip's end is exclusive, hence the step past lastX. It is left out
                // when the strips already meet: with W1 = 10 and lastX = 5 the right strip covers
                // 5 to 9 and the left 0 to 4; one more column would overlap, and xor would put
                // column 5 back.
                if (2 * lastX != W1) ++lastX;
                rgn = rgn.xored(rect(X, Y, lastX, lastY));
            }
            lastX = X;
            lastY = Y;
        }
    }
    // An empty mask would show the whole window; a region outside it shows nothing.
    setMask(rgn.isEmpty() ? QRegion(-1, -1, 1, 1) : rgn);
}

void CandyButton::SetButtonShape() {
    // The radius is a share of the height, limited by the same share of the width so that opposite
    // corners cannot overlap. A button of 100 by 30 gets radius 15 in style 2, 7 in style 3 and 10
    // in style 4.
    const long W = width(), H = height(), W1 = W - 1, H1 = H - 1;
    switch (style_) {
        case 2:
            MakeRoundRegion(W1, H1, Clamp(H / 2, 0, W / 2));
            break;
        case 3:
            MakeRoundRegion(W1, H1, Clamp(H / 4, 0, W / 4));
            break;
        case 4:
            MakeRoundRegion(W1, H1, Clamp(H / 3, 0, W / 3));
            break;
        default:
            clearMask();
            break;
    }
    // At least one pixel each way, since a QImage without width or height is null and DrawButton
    // would skip it.
    surface_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    surface_.fill(vbcolor::ToQColor(static_cast<long>(0x8000000Fu)));
    redraw(StateNormal);
}

// ---- colours ----

void CandyButton::GetRGB(long& R, long& G, long& B, long Color) const {
    const long c = vbcolor::OleTranslateColor(Color);
    // Red is the lowest byte, the reverse of Qt's QRgb: 0xE99950 gives R 80, G 153, B 233. Mixing
    // the two orders up swaps red and blue.
    R = c & 0xFF;
    G = (c >> 8) & 0xFF;
    B = (c >> 16) & 0xFF;
}

long CandyButton::BlendColors(long Color1, long Color2, long& Percent) const {
    // Percent is a reference, so the caller's variable is limited to 0 to 100 as well. 0 gives
    // Color1 and 100 gives Color2.
    Percent = Clamp(Percent, 0, 100);
    long r1, g1, b1, r2, g2, b2;
    GetRGB(r1, g1, b1, Color1);
    GetRGB(r2, g2, b2, Color2);
    // Integer division drops the fraction toward zero: from 255 to 80 at 50 percent the step is
    // -87, which gives 168.
    const long r = r1 + ((r2 - r1) * Percent) / 100;
    const long g = g1 + ((g2 - g1) * Percent) / 100;
    const long b = b1 + ((b2 - b1) * Percent) / 100;
    return vbcolor::RGB(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
}

// ---- drawing surface ----

void CandyButton::point(long x, long y, QRgb c) {
    // This test does the clipping for the face painters: on very small buttons their fixed
    // offsets, such as W1 - 2, fall outside the surface.
    if (x < 0 || y < 0 || x >= surface_.width() || y >= surface_.height()) return;
    // The cast depends on surface_ having 32 bits per pixel, as SetButtonShape creates it.
    reinterpret_cast<QRgb*>(surface_.scanLine(static_cast<int>(y)))[x] = c;
}

void CandyButton::line(long x1, long y1, long x2, long y2, QRgb c) {
    const long dx = std::labs(x2 - x1), dy = std::labs(y2 - y1);
    const long sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    long err = dx - dy, x = x1, y = y1;
    // The end point is not drawn: from (0, 2) to (2, 0) sets (0, 2) and (1, 1). Callers count on
    // this when they chain lines, and a row drawn up to W1 leaves column W1 for the border.
    while (x != x2 || y != y2) {
        point(x, y, c);
        const long e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

void CandyButton::box(long x1, long y1, long x2, long y2, QRgb c) {
    // Takes the corners in either order and, unlike line, includes both.
    for (long y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        for (long x = std::min(x1, x2); x <= std::max(x1, x2); ++x) point(x, y, c);
}

QRgb CandyButton::parentBackColor(bool* ok) const {
    *ok = false;
    // Without a parent ok stays false and the caller leaves the surface's own background. A
    // BackColor property on the parent wins over its palette.
    const QWidget* p = parentWidget();
    if (!p) return 0;
    *ok = true;
    const QVariant v = p->property("BackColor");
    if (v.isValid()) return vbcolor::ToQRgb(static_cast<long>(v.toLongLong()));
    return p->palette().color(p->backgroundRole()).rgb();
}

// Draws the outline clockwise from the left end of the top edge: E for the straight edges, D for
// the diagonals across the corners, P for the two softening dots beside each corner. Each segment
// starts at the point its predecessor leaves out, so the ring closes without gaps. The corner
// pixels themselves are not touched.
void CandyButton::cutCornerBorder(QRgb P, QRgb D, QRgb E) {
    const long W1 = surface_.width() - 1, H1 = surface_.height() - 1;
    point(1, 0, P);
    point(0, 1, P);
    line(0, 2, 2, 0, D);
    line(2, 0, W1 - 2, 0, E);
    point(W1 - 1, 0, P);
    point(W1, 1, P);
    line(W1 - 2, 0, W1, 2, D);
    line(W1, 2, W1, H1 - 2, E);
    point(W1, H1 - 1, P);
    point(W1 - 1, H1, P);
    line(W1, H1 - 2, W1 - 2, H1, D);
    line(W1 - 2, H1, 2, H1, E);
    point(1, H1, P);
    point(0, H1 - 1, P);
    line(2, H1, 0, H1 - 2, D);
    line(0, H1 - 2, 0, 2, E);
}

// ---- faces ----

void CandyButton::DrawButton(int& State) {
    // The checked look overrides whatever was asked for, and the caller sees the change because
    // State is a reference.
    if (checked_) State = StateChecked;
    lastState_ = State;
    if (surface_.isNull()) return;
    switch (style_) {
        case 0:
            DrawXPButton(State);
            break;
        case 1:
            DrawXPToolbarButton(State);
            break;
        case 2:
            DrawGlassButton(State, false);
            break;
        case 3:
            DrawGlassButton(State, true);
            break;
        case 4:
            DrawGelButton(State);
            break;
        default:
            break;
    }
    DrawIconWCaption(State);
    // The surface goes back to its own background once the face is handed over.
    surface_.fill(vbcolor::ToQColor(static_cast<long>(0x8000000Fu)));
}

// Places picture and caption by pictureAlignment_, draws them over the finished face and publishes
// the result in display_. It therefore has to run after the face painter and before DrawButton
// refills the surface.
void CandyButton::DrawIconWCaption(int State) {
    const QFont f = font();
    const long iconW = picture_.isNull() ? 0 : nearest(picture_.deviceIndependentSize().width());
    const long iconH = picture_.isNull() ? 0 : nearest(picture_.deviceIndependentSize().height());
    long textW = 0, textH = 0;
    const QFontMetrics fm(f);
    if (!caption_.isEmpty()) {
        textW = fm.horizontalAdvance(caption_);
        textH = fm.height();
    }
    const long W = surface_.width(), H = surface_.height();
    long iconX = 0, iconY = 0;
    switch (pictureAlignment_) {
        // The picture stands above the caption, centred as one block: with H = 60, a picture 32
        // high and text 16 high, the picture starts at 6 and the text at 38.
        case 0:
            iconX = (W - iconW) / 2;
            iconY = (H - (iconH + textH)) / 2;
            textX_ = std::labs(W / 2 - textW / 2);
            textY_ = std::labs(H / 2 + iconH / 2 - textH / 2);
            break;
        // The caption stands above the picture: the same sizes put the text at 6 and the picture
        // at 22.
        case 1:
            iconX = (W - iconW) / 2;
            iconY = (H - (iconH - textH)) / 2;
            textX_ = std::labs(W / 2 - textW / 2);
            textY_ = std::labs(H / 2 - (iconH + textH) / 2);
            break;
        case 2:
        case 3:
            // The picture sits left (2) or right (3), inset by the corner radius, or by 8 when
            // that is 0. The caption is centred on the whole button, not on the space left over.
            iconX = pictureAlignment_ == 2 ? (cornerRadius_ != 0 ? cornerRadius_ : 8)
                                           : W - (cornerRadius_ != 0 ? cornerRadius_ : 8) - iconW;
            iconY = (H - iconH) / 2;
            textX_ = std::labs(W / 2 - textW / 2);
            textY_ = std::labs(H / 2 - textH / 2);
            break;
        default:
            break;
    }
    // The pressed shift of one pixel goes into copies, so textX_ and textY_ keep the resting
    // position.
    long tx = textX_, ty = textY_;
    if (State == StatePressed) {
        ++iconX;
        ++iconY;
        ++tx;
        ++ty;
    }
    {
        // The inner block ends the painter before surface_ is copied. drawText takes the baseline,
        // hence the ascent added to the caption's top.
        QPainter p(&surface_);
        p.setFont(f);
        p.setPen(isEnabled() ? vbcolor::ToQColor(foreColor_)
                             : palette().color(QPalette::Disabled, QPalette::ButtonText));
        // The caption first: where they overlap the icon covers it.
        if (!caption_.isEmpty()) p.drawText(QPointF(tx, ty + fm.ascent()), caption_);
        if (!picture_.isNull())
            p.drawPixmap(QRect(static_cast<int>(iconX), static_cast<int>(iconY), static_cast<int>(iconW),
                               static_cast<int>(iconH)),
                         picture_);
    }
    // A copy of its own, so refilling surface_ afterwards does not change what paintEvent shows.
    display_ = surface_.copy();
    update();
}

// Fills the parent's colour first, then the gradient rows, then the ring for focus or hover, and
// the border last because the rows and the ring run over column 0. A checked button gets the plain
// raised face here.
void CandyButton::DrawXPButton(int State) {
    const long H1 = surface_.height() - 1, W1 = surface_.width() - 1;
    bool ok;
    const QRgb bg = parentBackColor(&ok);
    if (ok) box(0, 0, W1, H1, bg);
    if (State == StatePressed) {
        for (long i = 0; i <= 3; ++i)
            line(0, i + 1, W1, i + 1, Mix({209, 204, 193}, {229, 228, 221}, i / 3.0));
        for (long i = 4; i <= H1 - 4; ++i)
            line(0, i, W1, i, Mix({229, 228, 221}, {226, 226, 218}, static_cast<double>(i) / (H1 - 6)));
        // This band has five rows for a gradient of four steps, so the last row has t = 4/3 and
        // goes slightly past the end colour.
        for (long i = 0; i <= 4; ++i)
            line(0, H1 - 4 + i, W1, H1 - 4 + i, Mix({226, 226, 218}, {242, 241, 238}, i / 3.0));
    } else {
        for (long i = 0; i <= H1 - 3; ++i)
            line(1, i, W1, i, Mix({255, 255, 255}, {236, 235, 230}, static_cast<double>(i) / (H1 - 3)));
        for (long i = 0; i <= 3; ++i)
            line(0, H1 - 4 + i, W1, H1 - 4 + i, Mix({236, 235, 230}, {214, 208, 197}, i / 3.0));
    }
    if (State == StateFocused || State == StateHover) {
        const bool f = State == StateFocused;
        const Rgb c1 = f ? Rgb{206, 231, 255} : Rgb{255, 240, 202};
        const Rgb c2 = f ? Rgb{188, 212, 246} : Rgb{253, 216, 137};
        const Rgb c3 = f ? Rgb{137, 173, 228} : Rgb{248, 178, 48};
        const Rgb c4 = f ? Rgb{105, 130, 238} : Rgb{229, 151, 0};
        line(0, 1, W1, 1, q(c1));
        line(0, 2, W1, 2, q(c2));
        // The side colour runs from c2 at the top to c3 at the bottom. Since line leaves out its
        // end, columns 0 to 2 and W1 - 2 to W1 - 1 are set; the border then takes column 0,
        // leaving two visible columns on each side.
        for (long i = 3; i <= H1 - 3; ++i) {
            const QRgb side = Mix(c2, c3, static_cast<double>(i) / H1);
            line(0, i, 3, i, side);
            line(W1 - 2, i, W1, i, side);
        }
        line(0, H1 - 2, W1, H1 - 2, q(c3));
        line(0, H1 - 1, W1, H1 - 1, q(c4));
    }
    cutCornerBorder(qRgb(122, 149, 168), qRgb(37, 87, 131), qRgb(0, 60, 116));
}

// In the normal and focused states only the parent's colour is painted, which makes the button
// look flat until it is hovered, pressed or checked.
void CandyButton::DrawXPToolbarButton(int State) {
    const long H1 = surface_.height() - 1, W1 = surface_.width() - 1;
    bool ok;
    const QRgb bg = parentBackColor(&ok);
    if (ok) box(0, 0, W1, H1, bg);
    if (State == StatePressed || State == StateHover) {
        const bool p = State == StatePressed;
        const Rgb t0 = p ? Rgb{220, 218, 209} : Rgb{254, 254, 253},
                  t1 = p ? Rgb{231, 230, 224} : Rgb{252, 252, 249};
        // Each band starts with the colour the band above ends in, so top, middle and bottom join
        // without a visible step.
        const Rgb m0 = t1, m1 = p ? Rgb{225, 224, 216} : Rgb{238, 237, 229};
        const Rgb b0 = m1, b1 = p ? Rgb{235, 234, 229} : Rgb{215, 210, 198};
        for (long i = 0; i <= 3; ++i) line(0, i + 1, W1, i + 1, Mix(t0, t1, i / 3.0));
        // i starts at 4 and t passes 1 near the end: with H1 = 26 it runs from 0.2 to 1.1, and Mix
        // limits the channels.
        for (long i = 4; i <= H1 - 4; ++i) line(0, i, W1, i, Mix(m0, m1, static_cast<double>(i) / (H1 - 6)));
        for (long i = 0; i <= 3; ++i) line(0, H1 - 4 + i, W1, H1 - 4 + i, Mix(b0, b1, i / 3.0));
        if (p)
            cutCornerBorder(qRgb(215, 215, 204), qRgb(179, 179, 168), qRgb(157, 157, 146));
        else
            cutCornerBorder(qRgb(232, 232, 221), qRgb(216, 216, 205), qRgb(206, 206, 195));
    } else if (State == StateChecked) {
        box(1, 1, W1 - 1, H1 - 1, qRgb(255, 255, 255));
        cutCornerBorder(qRgb(203, 213, 214), qRgb(152, 175, 190), qRgb(122, 152, 175));
    }
}

// Focused shares the normal colour and checked shares the pressed one, so a checked button looks
// held down.
void CandyButton::DrawGlassButton(int State, bool Glow) {
    const long X2 = surface_.width() - 1, Y2 = surface_.height() - 1;
    switch (State) {
        case StateNormal:
        case StateFocused:
            PaintGlassFace(0, 0, X2, Y2, colorButtonUp_, Glow);
            break;
        case StatePressed:
        case StateChecked:
            PaintGlassFace(0, 0, X2, Y2, ColorButtonDown(), Glow);
            break;
        case StateHover:
            PaintGlassFace(0, 0, X2, Y2, colorButtonHover_, Glow);
            break;
        default:
            break;
    }
}

void CandyButton::DrawGelButton(int State) {
    const long X2 = surface_.width() - 1, Y2 = surface_.height() - 1;
    switch (State) {
        case StateNormal:
        case StateFocused:
            PaintGelFace(0, 0, X2, Y2, colorButtonUp_);
            break;
        case StatePressed:
        case StateChecked:
            PaintGelFace(0, 0, X2, Y2, ColorButtonDown());
            break;
        case StateHover:
            PaintGelFace(0, 0, X2, Y2, colorButtonHover_);
            break;
        default:
            break;
    }
}

// Paints the left half point by point and mirrors it. A point inside the shape shrunk by one pixel
// gets the face; one inside only the full shape gets the edge, half way from black to Color. The
// face has a light cap at the top and, below it, a blend toward the bright colour. R comes from
// cornerRadius_, so SetButtonShape must have run for the current size.
void CandyButton::PaintGlassFace(long X1, long Y1, long X2, long Y2, long Color, bool Glow) {
    const long R = cornerRadius_;
    const long black = 0, white = vbcolor::RGB(255, 255, 255);
    const QRgb edge = vbcolor::ToQRgb(blend(black, Color, 50));
    long rowColor = 0, pct = 0;
    auto set = [&](long x, long y, QRgb c) {
        point(X1 + x, Y1 + y, c);
        point(X1 + X2 - x, Y1 + y, c);
    };
    for (long y = 0; y <= Y2; ++y) {
        // The cap fades from white toward Color: with R = 15, row 10 has 40 percent Color. The
        // test also keeps R = 0 out of the division. Below row R, pct takes over: with Y2 = 40 it
        // is 0 at row 20, 50 at row 30 and 100 at row 40.
        if (y < R)
            rowColor = blend(white, Color, (60 * y) / R);
        else if (Y2 != 0)
            pct = ((2 * y - Y2) * 100) / Y2;
        for (long x = 0; x <= X2 / 2; ++x) {
            if (InRoundRect(x, y, 1, 1, X2 - 2, Y2 - 2, R)) {
                long c;
                if (InRoundRect(x, y, R / 2, 1, X2 - R, R - 1, R / 2)) {
                    c = rowColor;
                } else {
                    c = blend(Color, colorBright_, pct);
                    if (Glow) {
                        // An elliptical glow of the bright colour over the centre.
                        if (Y2 != 0 && X2 != 0) {
                            // Distances are scaled so that the middle of each edge is 25 away from
                            // the centre, whatever the size; times 4 this is a percentage. With Y2
                            // = 40, a point on row 10 in the middle column has d1 = -12.5 and t =
                            // 50, an even mix; the centre has t = 0 and is fully bright.
                            const double d1 = ((y - Y1) - Y2 / 2) / (Y2 / 50.0);
                            long t = nearest(d1 * d1);
                            const double d2 = ((x - X1) - X2 / 2) / (X2 / 50.0);
                            t = nearest(d2 * d2 + t);
                            t = nearest(4 * std::sqrt(static_cast<double>(t)));
                            c = blend(colorBright_, c, t);
                        }
                    } else if (x < R) {
                        // Darkens the upper side areas, fading out downwards and inwards: with R =
                        // 15 the point (6, 6) keeps 50 percent of its colour and (6, 16) all of
                        // it. The mirroring gives the right side the same shade.
                        c = blend(black, c, (((3 * y) / 2 + x) * 50) / R);
                    }
                }
                set(x, y, vbcolor::ToQRgb(c));
            } else if (InRoundRect(x, y, 0, 0, X2, Y2, R)) {
                set(x, y, edge);
            }
        }
    }
}

// Works like PaintGlassFace, with the same mirroring and edge, but has no glow or side shading,
// and its highlight is a narrow band instead of a cap.
void CandyButton::PaintGelFace(long X1, long Y1, long X2, long Y2, long Color) {
    const long R = cornerRadius_;
    const long black = 0, white = vbcolor::RGB(255, 255, 255);
    const QRgb edge = vbcolor::ToQRgb(blend(black, Color, 50));
    long rowColor = 0, pct = 0;
    auto set = [&](long x, long y, QRgb c) {
        point(X1 + x, Y1 + y, c);
        point(X1 + X2 - x, Y1 + y, c);
    };
    for (long y = 0; y <= Y2; ++y) {
        if (y < R) rowColor = blend(white, Color, (30 * y) / R);
        // The absolute value makes the face symmetrical: with Y2 = 40, rows 10 and 30 both get 50
        // percent bright colour, and the middle row is pure Color.
        if (Y2 != 0) pct = std::labs(((2 * y - Y2) * 100) / Y2);
        for (long x = 0; x <= X2 / 2; ++x) {
            if (InRoundRect(x, y, 1, 1, X2 - 2, Y2 - 2, R)) {
                // The highlight is what the first rounded shape covers and the second, of the same
                // size but starting at R / 2 instead of 2, does not. With R = 10 the second starts
                // 3 rows lower, which leaves a thin arc along the top.
                const bool a = InRoundRect(x, y, 4, 2, X2 - R, 2 * R - 1, (2 * R) / 3);
                const bool b = InRoundRect(x, y, 4, R / 2, X2 - R, 2 * R - 1, (2 * R) / 3);
                const long c = (a && !b) ? rowColor : blend(Color, colorBright_, pct);
                set(x, y, vbcolor::ToQRgb(c));
            } else if (InRoundRect(x, y, 0, 0, X2, Y2, R)) {
                set(x, y, edge);
            }
        }
    }
}
