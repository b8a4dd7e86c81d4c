/*
 * Shows pictures and captions in two Qt labels and turns Qt mouse events into signals with numeric
 * button and shift codes. Setting the picture or the stretch switch ends in showPicture, which
 * builds a new pixmap from the stored value, so display never alters the picture that is handed
 * back. On release MouseUp goes out before a possible Click.
 */
#include "output/PictureBox.h"

#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QRegularExpression>
#include <cstring>

namespace {

// A top-down RGB32 copy of a picture value for display.
QImage ToImage(const Picture& p) {
    if (p.isNull()) return QImage();
    QImage out(p.width, p.height, QImage::Format_RGB32);
    if (out.isNull()) return out;
    for (int y = 0; y < p.height; ++y) {
        // Rows are stored bottom-up without padding: with a height of 3, display row 0 reads
        // stored row 2.
        const auto* src = reinterpret_cast<const uint32_t*>(
            p.bits.data() + static_cast<size_t>(p.height - 1 - y) * 4 * p.width);
        auto* dst = reinterpret_cast<uint32_t*>(out.scanLine(y));
        // Format_RGB32 expects 0xFF in the top byte, whatever the picture holds there.
        for (int x = 0; x < p.width; ++x) dst[x] = src[x] | 0xFF000000u;
    }
    return out;
}

}  // namespace

// Buttons held together add up: left and right give 3.
int VbButton(Qt::MouseButtons buttons) {
    int b = 0;
    if (buttons & Qt::LeftButton) b |= 1;
    if (buttons & Qt::RightButton) b |= 2;
    if (buttons & Qt::MiddleButton) b |= 4;
    return b;
}

int VbShift(Qt::KeyboardModifiers modifiers) {
    int s = 0;
    if (modifiers & Qt::ShiftModifier) s |= 1;
    if (modifiers & Qt::ControlModifier) s |= 2;
    if (modifiers & Qt::AltModifier) s |= 4;
    return s;
}

PictureBox::PictureBox(QWidget* parent, const QString& name) : QLabel(parent) {
    if (!name.isEmpty()) setObjectName(name);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void PictureBox::SetPicture(const Picture& picture) {
    picture_ = picture;
    showPicture();
}

void PictureBox::SetStretch(bool stretch) {
    stretch_ = stretch;
    setScaledContents(stretch);
    showPicture();
}

void PictureBox::showPicture() {
    if (picture_.isNull()) {
        clear();
        return;
    }
    setPixmap(QPixmap::fromImage(ToImage(picture_)));
}

void PictureBox::mousePressEvent(QMouseEvent* e) {
    pressed_ = true;
    emit MouseDown(VbButton(e->button()), VbShift(e->modifiers()), int(e->position().x()),
                   int(e->position().y()));
}

void PictureBox::mouseMoveEvent(QMouseEvent* e) {
    // A move event has no button of its own, so the held buttons are reported.
    emit MouseMove(VbButton(e->buttons()), VbShift(e->modifiers()), int(e->position().x()),
                   int(e->position().y()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
    emit MouseUp(VbButton(e->button()), VbShift(e->modifiers()), int(e->position().x()),
                 int(e->position().y()));
    // The flag is reset before Click runs its handlers. A click needs a press that began here and
    // a release inside the box.
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && rect().contains(e->position().toPoint())) emit Click();
}

// The second press of a double click lands here and leaves pressed_ false, so its release raises
// MouseUp but no second Click.
void PictureBox::mouseDoubleClickEvent(QMouseEvent*) {
    emit DblClick();
}

VbLabel::VbLabel(const QString& caption, QWidget* parent, const QString& name) : QLabel(caption, parent) {
    if (!name.isEmpty()) setObjectName(name);
    // A caption is shown as it is: a file name is never read as markup.
    setTextFormat(Qt::PlainText);
}

void VbLabel::setText(const QString& text) {
    if (text == QLabel::text()) return;
    QLabel::setText(text);
    emit Change();
}

void VbLabel::mousePressEvent(QMouseEvent* e) {
    emit MouseDown(VbButton(e->button()), VbShift(e->modifiers()), int(e->position().x()),
                   int(e->position().y()));
}

void VbLabel::mouseMoveEvent(QMouseEvent* e) {
    emit MouseMove(VbButton(e->buttons()), VbShift(e->modifiers()), int(e->position().x()),
                   int(e->position().y()));
}

void VbLabel::mouseReleaseEvent(QMouseEvent* e) {
    emit MouseUp(VbButton(e->button()), VbShift(e->modifiers()), int(e->position().x()),
                 int(e->position().y()));
    // No press is remembered here, so both releases of a double click raise Click.
    if (rect().contains(e->position().toPoint())) emit Click();
}
