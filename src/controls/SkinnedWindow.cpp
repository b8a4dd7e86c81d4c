/*
 * Provides dialogs that are dragged by their background and use pictures as buttons. SkinDrag
 * filters the window's own mouse events, and SkinImage turns presses on a picture into Pressed,
 * Released and Clicked. SkinnedWindow connects those signals to swap the pictures and to report
 * ButtonClick or run the close and minimize handlers. Push buttons are found again by object name,
 * "img" or "lbl" plus the button's name, so a name must be unique within a window.
 */
#include "controls/SkinnedWindow.h"

#include <QMouseEvent>
#include <QWindow>

#include "controls/SkinsAndColors.h"
#include "controls/VbColor.h"
#include "platform/ProgramFolder.h"
#include "shell/DragWindow.h"

namespace SkinPictures {

// The order of the names fixes the indexes used below: 0 and 1 for a push button up and down, 4
// and 5 for close, 6 and 7 for minimize.
const char* FileName(int index) {
    static const char* names[Count] = {"ButtonUp.png", "ButtonDown.png", "CheckOn.png",    "CheckOff.png",
                                       "CloseUp.png",  "CloseDown.png",  "MinimizeUp.png", "MinimizeDown.png",
                                       "RadioOn.png",  "RadioOff.png"};
    return index >= 0 && index < Count ? names[index] : "";
}

QPixmap Picture(int index) {
    // Checked here as well, because the empty name from FileName would leave only the folder's
    // path to load.
    if (index < 0 || index >= Count) return QPixmap();
    return QPixmap(QString::fromStdString(platform::AppPath() + "skins/frame/" + FileName(index)));
}

}  // namespace SkinPictures

// ---- dragging ----

SkinDrag::SkinDrag(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
}

bool SkinDrag::eventFilter(QObject* watched, QEvent* e) {
    // Only events delivered to the window itself count. Presses on a child arrive here when the
    // child is transparent for the mouse or ignores them.
    if (watched != window_) return false;
    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            // Set before DragWindow is called, so that a move or release handled during that call
            // already counts as part of the drag.
            dragging_ = true;
            const auto* m = static_cast<QMouseEvent*>(e);
            GlobalFunctions::DragWindow(window_, m->button(), m->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseMove:
            return dragging_;
        case QEvent::MouseButtonRelease:
            // A release whose press did not start here is passed on, and the cursor is left alone.
            if (!dragging_) return false;
            dragging_ = false;
            window_->unsetCursor();
            return true;
        default:
            return false;
    }
}

// ---- pictures as buttons ----

SkinImage::SkinImage(QWidget* parent, const QString& name, int releasedIndex) : QLabel(parent) {
    setObjectName(name);
    ShowPicture(releasedIndex);
}

// Index -1, or a picture that fails to load, empties the label but leaves its size alone, so the
// caller can set the geometry. A loaded picture fixes the label to its own size.
void SkinImage::ShowPicture(int index) {
    index_ = index;
    const QPixmap p = SkinPictures::Picture(index);
    setPixmap(p);
    if (!p.isNull()) setFixedSize(p.size());
}

// Reports the button as 1 for left, 2 for right and 4 for any other. The event stays accepted, so
// it does not travel up to the window, where SkinDrag would start a drag.
void SkinImage::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) leftDown_ = true;
    emit Pressed(e->button() == Qt::LeftButton ? 1 : e->button() == Qt::RightButton ? 2 : 4);
}

void SkinImage::mouseReleaseEvent(QMouseEvent* e) {
    // A click needs the left button pressed on this picture and released inside it; dragging off
    // before the release cancels it. This is worked out before leftDown_ is cleared.
    const bool click = e->button() == Qt::LeftButton && leftDown_ && rect().contains(e->position().toPoint());
    if (e->button() == Qt::LeftButton) leftDown_ = false;
    // Released goes out before Clicked, so the button already shows its raised picture when the
    // click's handler runs.
    emit Released(e->button() == Qt::LeftButton ? 1 : e->button() == Qt::RightButton ? 2 : 4);
    if (click) emit Clicked();
}

// ---- the window ----

SkinnedWindow::SkinnedWindow(QWidget* parent, Border border) : QDialog(parent) {
    Qt::WindowFlags flags = Qt::Dialog;
    switch (border) {
        case BorderNone:
            flags = Qt::Dialog | Qt::FramelessWindowHint;
            break;
        case BorderToolWindow:
            flags = Qt::Tool;
            break;
        case BorderFixed:
            flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
            break;
        case BorderSizable:
            flags = Qt::Window;
            break;
    }
    // This replaces all the flags at once. It is done in the constructor because changing the
    // flags of a visible window hides it.
    setWindowFlags(flags);
    drag_ = new SkinDrag(this);
}

QLabel* SkinnedWindow::AddTitle(const QString& text, const QString& name, bool titleColor) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    if (titleColor) l->setProperty("Tag", QStringLiteral("TitleColor"));
    // Presses on the title move the window like presses on the background.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->move(8, 4);
    return l;
}

SkinImage* SkinnedWindow::AddCloseButton() {
    // A second call returns the existing button, so its signals are not connected twice.
    if (imgClose_) return imgClose_;
    imgClose_ = new SkinImage(this, "imgClose", 4);
    imgClose_->setProperty("Tag", QStringLiteral("Close"));
    imgClose_->setToolTip("Close");
    connect(imgClose_, &SkinImage::Pressed, this, [this](int b) {
        if (pressFeedback_ && b == 1) imgClose_->ShowPicture(5);
    });
    // Released also comes when the mouse was dragged off the picture, so the raised picture
    // returns even without a click.
    connect(imgClose_, &SkinImage::Released, this, [this](int b) {
        if (pressFeedback_ && b == 1) imgClose_->ShowPicture(4);
    });
    connect(imgClose_, &SkinImage::Clicked, this, [this] { imgClose_Click(); });
    placeTitleButtons();
    return imgClose_;
}

SkinImage* SkinnedWindow::AddMinimizeButton() {
    if (imgMinimize_) return imgMinimize_;
    imgMinimize_ = new SkinImage(this, "imgMinimize", 6);
    imgMinimize_->setProperty("Tag", QStringLiteral("Minimize"));
    imgMinimize_->setToolTip("Minimize");
    connect(imgMinimize_, &SkinImage::Pressed, this, [this](int b) {
        if (pressFeedback_ && b == 1) imgMinimize_->ShowPicture(7);
    });
    connect(imgMinimize_, &SkinImage::Released, this, [this](int b) {
        if (pressFeedback_ && b == 1) imgMinimize_->ShowPicture(6);
    });
    connect(imgMinimize_, &SkinImage::Clicked, this, [this] { imgMinimize_Click(); });
    placeTitleButtons();
    return imgMinimize_;
}

// Works from the right edge inward. With a width of 360 and both pictures 20 wide, close goes to x
// = 336 and minimize to 314. Without a close button, minimize takes the corner.
void SkinnedWindow::placeTitleButtons() {
    int right = width() - 4;
    if (imgClose_) {
        right -= imgClose_->width();
        imgClose_->move(right, 4);
        right -= 2;
    }
    if (imgMinimize_) imgMinimize_->move(right - imgMinimize_->width(), 4);
}

void SkinnedWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    placeTitleButtons();
}

// Builds one button from a picture and a caption above it, and returns the caption. The picture
// receives the mouse, and ButtonClick carries the name given here.
QLabel* SkinnedWindow::AddPushButton(const QString& name, const QString& caption, int x, int y) {
    auto* img = new SkinImage(this, "img" + name, 0);
    img->setProperty("Tag", QStringLiteral("Button"));
    img->move(x, y);
    auto* lbl = new QLabel(caption, this);
    lbl->setObjectName("lbl" + name);
    lbl->setProperty("Tag", QStringLiteral("ButtonLabel"));
    lbl->setAlignment(Qt::AlignCenter);
    // The caption copies the picture's rectangle, so the picture must be moved into place first.
    lbl->setGeometry(img->geometry().isEmpty() ? QRect(x, y, 95, 23) : img->geometry());
    // The caption lets presses through to the picture below, so both act as one button.
    lbl->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(img, &SkinImage::Pressed, this, [this, name](int b) { pushButtonDown(name, b); });
    connect(img, &SkinImage::Released, this, [this, name](int) { pushButtonUp(name); });
    // This does not depend on pressFeedback_, so clicks are reported even when the button does not
    // change its look.
    connect(img, &SkinImage::Clicked, this, [this, name] { emit ButtonClick(name); });
    return lbl;
}

SkinImage* SkinnedWindow::PushButtonImage(const QString& name) const {
    // Only direct children are searched, so a button of the same name inside a nested widget is
    // not picked up. The result is null when there is none.
    return findChild<SkinImage*>("img" + name, Qt::FindDirectChildrenOnly);
}

void SkinnedWindow::pushButtonDown(const QString& name, int button) {
    if (!pressFeedback_ || button != 1) return;
    if (auto* img = PushButtonImage(name)) img->ShowPicture(1);
    if (auto* lbl = findChild<QLabel*>("lbl" + name, Qt::FindDirectChildrenOnly)) {
        QPalette p = lbl->palette();
        p.setColor(QPalette::WindowText,
                   vbcolor::ToQColor(SkinsAndColors::QBColor(static_cast<int>(gButtonDownForeColor))));
        lbl->setPalette(p);
    }
}

// Takes no button number: the release of any button puts the raised picture back.
void SkinnedWindow::pushButtonUp(const QString& name) {
    if (!pressFeedback_) return;
    if (auto* img = PushButtonImage(name)) img->ShowPicture(0);
    if (auto* lbl = findChild<QLabel*>("lbl" + name, Qt::FindDirectChildrenOnly)) {
        if (!SkinsAndColors::HasSchemeColor(SkinsAndColors::ButtonForeColor)) return;
        QPalette p = lbl->palette();
        p.setColor(QPalette::WindowText, vbcolor::ToQColor(gButtonForeColor));
        lbl->setPalette(p);
    }
}
