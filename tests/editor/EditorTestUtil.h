/*
 * Drives an EditingSurface through synthetic mouse events and checks the pixels that result.
 * Driver takes points in picture pixels, scales them by the paint area's current zoom and sends
 * them to picPaint, so a test can use the same points whatever the zoom. Blank makes a starting
 * picture and IsColor reads the outcome. A stroke needs its press first and its release last; drag
 * and click keep that order.
 */
#pragma once
// A real editing surface on the offscreen platform, driven by mouse events with modifiers.
#include <QAction>
#include <QImage>
#include <QToolButton>

#include "../controls/ControlsTestUtil.h"
#include "editor/EditingSurface.h"
#include "editor/PaintArea.h"
#include "editor/SurfaceWidgets.h"

namespace editortest {

using controlstest::sendMouse;

inline QImage Blank(int w, int h, QColor c = Qt::white) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

class Driver {
public:
    explicit Driver(EditingSurface& s) : s_(s) {}

    // Chooses a tool the way a user does: a click on its button.
    void tool(int index) {
        QToolButton* b = s_.optTools[index];
        const QPoint c = b->rect().center();
        sendMouse(b, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
        sendMouse(b, QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton);
    }
    void press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
        sendMouse(s_.picPaint, QEvent::MouseButtonPress, view(p), b, b, m);
    }
    // A move names no changed button but reports the left one as held, as Qt does during a drag.
    void move(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
        sendMouse(s_.picPaint, QEvent::MouseMove, view(p), Qt::NoButton, Qt::LeftButton, m);
    }
    void release(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
        sendMouse(s_.picPaint, QEvent::MouseButtonRelease, view(p), b, Qt::NoButton, m);
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier) {
        press(from, m);
        move(to, m);
        release(to, m);
    }
    void click(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
        press(p, m, b);
        release(p, m, b);
    }

private:
    // Picture pixels to the paint area's view.
    QPoint view(QPoint p) const {
        // The zoom is read anew for each point, and the product is cut to a whole pixel: picture
        // 20 at zoom 1.953125 gives view 39.
        const float z = s_.picPaint->zoom();
        return QPoint(static_cast<int>(p.x() * z), static_cast<int>(p.y() * z));
    }
    EditingSurface& s_;
};

// The mask drops the alpha byte, so just red, green and blue are compared.
inline bool IsColor(const QImage& img, int x, int y, QColor c) {
    return (img.pixel(x, y) & 0xFFFFFFu) == (c.rgb() & 0xFFFFFFu);
}

}  // namespace editortest
