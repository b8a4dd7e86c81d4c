#pragma once
// The small controls of the main window that Qt has no direct counterpart for: a picture box
// or image control that keeps its picture as a value and can hand it back, and a label
// whose caption change is an event. The hidden file list lives in the controls.
#include <QLabel>
#include <QListWidget>
#include <QString>

#include "controls/FileListBox.h"
#include "output/SaverHost.h"
#include "platform/Picture.h"

// A picture box (and an image control, which is the same thing with a stretch switch): shows
// its picture and reports clicks and mouse actions with the button numbers the handlers use
// (1 left, 2 right, 4 middle) and positions in pixels.
class PictureBox : public QLabel, public SaverPictureBox, public SaverImageControl {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr, const QString& name = QString());

    Picture GetPicture() const override { return picture_; }
    // An empty picture clears the box.
    void SetPicture(const Picture& picture) override;
    bool HasPicture() const { return !picture_.isNull(); }
    // Stretch on: the picture fills the control; off: the picture shows at its own size.
    void SetStretch(bool stretch) override;
    bool Stretch() const { return stretch_; }
    int Width() const override { return width(); }
    int Height() const override { return height(); }

signals:
    void Click();
    void DblClick();
    void MouseDown(int Button, int Shift, int X, int Y);
    void MouseMove(int Button, int Shift, int X, int Y);
    void MouseUp(int Button, int Shift, int X, int Y);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void showPicture();

    Picture picture_;
    bool stretch_ = false;
    bool pressed_ = false;
};

// A label whose caption change raises Change, as the statistics figures need, and which
// reports a click.
class VbLabel : public QLabel {
    Q_OBJECT
public:
    explicit VbLabel(const QString& caption = QString(), QWidget* parent = nullptr,
                     const QString& name = QString());
    // Sets the caption; Change runs when the text really changed.
    void setText(const QString& text);

signals:
    void Change();
    void Click();
    void MouseDown(int Button, int Shift, int X, int Y);
    void MouseMove(int Button, int Shift, int X, int Y);
    void MouseUp(int Button, int Shift, int X, int Y);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// Button numbers and shift state of a mouse event as the handlers take them.
int VbButton(Qt::MouseButtons buttons);
int VbShift(Qt::KeyboardModifiers modifiers);
