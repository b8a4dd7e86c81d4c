#pragma once
// The small controls of the main window that Qt has no direct counterpart for: a picture box
// or image control that keeps its picture as a value and can hand it back, a label whose
// caption change is an event, and a hidden file list with a folder and a pattern.
#include <QLabel>
#include <QListWidget>
#include <QString>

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

// A hidden file list: the names of the files in Path that match Pattern (patterns separated
// by ";", compared without regard to case), in sorted order.
class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr, const QString& name = QString());
    QString Path() const { return path_; }
    // Setting the folder lists it again and raises PathChange when it changed.
    void setPath(const QString& folder);
    QString Pattern() const { return pattern_; }
    void setPattern(const QString& pattern);
    int ListCount() const { return count(); }
    QString List(int index) const;
    // Reads the folder again.
    void Refresh();

signals:
    void PathChange();

private:
    QString path_;
    QString pattern_ = QStringLiteral("*.*");
};

// Button numbers and shift state of a mouse event as the handlers take them.
int VbButton(Qt::MouseButtons buttons);
int VbShift(Qt::KeyboardModifiers modifiers);
