#pragma once
// The frame most dialogs share: a window that shows its title in a label of its own, whose
// close, minimise and push buttons are pictures with caption labels laid over them, and that
// the user moves by dragging its background. Tag2 holds the window's design size ("500x300").
#include <QDialog>
#include <QLabel>
#include <QPixmap>

class SkinDrag;

namespace SkinPictures {
// The frame's pictures by index: 0/1 push button released/pressed (95 x 23), 2/3 check box
// ticked/not ticked (15 x 15), 4/5 close button released/pressed (18 x 13), 6/7 minimise
// button released/pressed (18 x 12), 8/9 radio button selected/not selected (15 x 15). Read
// from the program folder's "skins/frame/"; a missing file gives an empty picture.
QPixmap Picture(int index);
const char* FileName(int index);
inline constexpr int Count = 10;
}  // namespace SkinPictures

// Moves a window with the pointer while a mouse button held on its background stays down (the
// shared window drag of the shell).
class SkinDrag : public QObject {
    Q_OBJECT
public:
    explicit SkinDrag(QWidget* window);
    bool Dragging() const { return dragging_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* window_;
    bool dragging_ = false;
};

// A picture that acts as a button of the frame.
class SkinImage : public QLabel {
    Q_OBJECT
public:
    SkinImage(QWidget* parent, const QString& name, int releasedIndex);
    int PictureIndex() const { return index_; }
    void ShowPicture(int index);

signals:
    void Pressed(int button);
    void Released(int button);
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int index_ = -1;
    bool leftDown_ = false;
};

class SkinnedWindow : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Tag2 READ Tag2 WRITE setTag2)
public:
    enum Border { BorderNone, BorderToolWindow, BorderFixed, BorderSizable };

    explicit SkinnedWindow(QWidget* parent = nullptr, Border border = BorderNone);

    QString Tag2() const { return tag2_; }
    void setTag2(const QString& v) { tag2_ = v; }
    bool Dragging() const { return drag_->Dragging(); }

    // The title label; tagged "TitleColor" when `titleColor` is set.
    QLabel* AddTitle(const QString& text, const QString& name = QStringLiteral("lblCaption"),
                     bool titleColor = false);
    // The close button at the top right, and the minimise button left of it.
    SkinImage* AddCloseButton();
    SkinImage* AddMinimizeButton();
    // A push button: picture "img" + name with the caption label "lbl" + name laid over it.
    // A click on either raises ButtonClick(name).
    QLabel* AddPushButton(const QString& name, const QString& caption, int x, int y);
    SkinImage* PushButtonImage(const QString& name) const;
    // The pressed pictures and caption colours while a button is held (the colour window's
    // frame); without it the buttons keep their released pictures.
    void SetPressFeedback(bool on) { pressFeedback_ = on; }

    SkinImage* imgClose() const { return imgClose_; }
    SkinImage* imgMinimize() const { return imgMinimize_; }

signals:
    void ButtonClick(const QString& name);

protected:
    virtual void imgClose_Click() { close(); }
    virtual void imgMinimize_Click() { showMinimized(); }
    void resizeEvent(QResizeEvent* e) override;

private:
    void placeTitleButtons();
    void pushButtonDown(const QString& name, int button);
    void pushButtonUp(const QString& name);

    QString tag2_;
    SkinDrag* drag_ = nullptr;
    SkinImage* imgClose_ = nullptr;
    SkinImage* imgMinimize_ = nullptr;
    bool pressFeedback_ = false;
};
