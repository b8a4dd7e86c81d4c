/*
 * Stops a run at a picture and turns the user's mouse, key and button input into a new size, a
 * quality and an answer. One slot per kind holds the loaded window: Get fills it and then loads
 * the window, Unload empties it before the deferred delete. Child controls send their events
 * through eventFilter, which passes picture and handle events on to two mouse methods sharing
 * start_ and dragging_. Add runs the callback set by the run, Cancel raises gStepCancel, and each
 * answer hides the window. The JPEG routines work mostly on one lazily made buffer.
 */
#include "batch/StepWindow.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "batch/SlideShowView.h"
#include "controls/DibImage.h"
#include "controls/SkinsAndColors.h"
#include "imaging/cDIBSection.h"
#include "imaging/cDib.h"
#include "imaging/mIntelJPEGLibrary.h"
#include "platform/FileAccess.h"
#include "platform/Globals.h"
#include "platform/Rounding.h"
#include "platform/qt/QuestionService.h"
#include "shell/basThumbs.h"
#include "shell/mCommonDialog.h"

namespace {

// The window of each kind while it is loaded.
StepWindow*& Slot(StepWindow::Kind kind) {
    // The array starts as null pointers and is indexed by the enum's value, so its size must grow
    // with Kind. The reference returned lets callers fill or clear the slot itself.
    static std::array<StepWindow*, 3> windows{};
    return windows[static_cast<size_t>(kind)];
}

// The window's picture buffer as a picture value (bottom-up BGRX).
Picture FromDib(const cDIBSection& dib) {
    Picture p;
    p.width = dib.Width();
    p.height = dib.Height();
    p.bitsPerPixel = 24;
    p.bits = dib.ToBGRX();
    return p;
}

QLabel* Label(QWidget* parent, const QString& name, const QString& text, QRect place) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    // Plain text keeps Qt from taking a text with < or > in it for markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setGeometry(place);
    return l;
}

// True for a press, move or release, with the pointer's position in the control.
bool PointerEvent(QEvent* e, QPoint& pos) {
    const auto type = e->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    // The cast is valid only after the type test above. The position is relative to the control
    // that got the event, which both drag methods rely on.
    pos = static_cast<QMouseEvent*>(e)->position().toPoint();
    return true;
}

const char* const kJpegFilter = "JPEG Files (*.JPG)|*.JPG|All Files (*.*)|*.*";

}  // namespace

QImage StepPictureImage(const Picture& picture) {
    cDib dib;
    // The bits are copied first because Adopt is handed them by move, while the caller's picture
    // is const and must keep its own.
    PixelBytes bits = picture.bits;
    if (picture.isNull() || !dib.Adopt(picture.width, picture.height, std::move(bits))) return {};
    return DibToQImage(dib);
}

// ---- the picture control ----

StepPicture::StepPicture(QWidget* parent, const QString& name) : QLabel(parent) {
    setObjectName(name);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void StepPicture::SetPicture(const Picture& picture) {
    picture_ = picture;
    // An empty picture clears the display but leaves the control's size and stretch setting alone.
    if (picture_.isNull()) {
        clear();
        return;
    }
    setPixmap(QPixmap::fromImage(StepPictureImage(picture_)));
    // Only an unstretched control takes the picture's size. A stretched one keeps the size the
    // user or FitPicture gave it, and the new picture is scaled into it.
    if (!stretch_) resize(picture_.width, picture_.height);
}

// Changes only how the picture is drawn. Turning stretch off does not bring back the picture's own
// size; the next SetPicture does that.
void StepPicture::SetStretch(bool stretch) {
    stretch_ = stretch;
    setScaledContents(stretch);
}

// ---- the window ----

StepWindow& StepWindow::Get(Kind kind) {
    StepWindow*& w = Slot(kind);
    if (!w) {
        // The slot is filled before Form_Load runs, so a call to Get or IfLoaded during loading
        // finds this window and does not build a second one.
        w = new StepWindow(kind);
        w->Form_Load();
    }
    return *w;
}

StepWindow* StepWindow::IfLoaded(Kind kind) {
    return Slot(kind);
}

void StepWindow::Unload(StepWindow* window) {
    if (!window) return;
    // The slot is emptied before the window closes, so code that runs because of the closing
    // already sees it as gone. Deletion is deferred because imgClose_Click calls this from inside
    // the window's own event handling.
    if (Slot(window->kind_) == window) Slot(window->kind_) = nullptr;
    window->done(QDialog::Rejected);
    window->hide();
    window->deleteLater();
}

StepWindow::~StepWindow() {
    // The deferred delete may come after Get has put a fresh window in the slot, so the slot is
    // cleared only if it still holds this one.
    if (Slot(kind_) == this) Slot(kind_) = nullptr;
}

StepWindow::StepWindow(Kind kind) : kind_(kind) {
    setObjectName(kind == Kind::Form1        ? "Form1"
                  : kind == Kind::MultiEmail ? "frmMultiEmail"
                                             : "frmSlideViewer");
    setWindowTitle(kind == Kind::Form1        ? QString(kWebSlideShowTool) + " 1.0"
                   : kind == Kind::MultiEmail ? QString("Send Multiple Pictures in an Email")
                                              : QString(kSlideViewerTool));
    setFixedSize(560, 420);
    buildControls();
    // Installed after the background drag's filter, so this one sees each press first.
    installEventFilter(this);
}

void StepWindow::buildControls() {
    const bool copy = kind_ != Kind::Form1;
    AddTitle(windowTitle(), "lblCaption", true);
    picSkin = new QLabel(this);
    picSkin->setObjectName("picSkin");
    picSkin->setGeometry(0, 0, 1, 1);
    if (copy) {
        Frame1 = new QFrame(this);
        Frame1->setObjectName("Frame1");
        Frame1->setGeometry(8, 28, 320, 300);
        // Sends the frame behind its sibling controls so that it covers none of them.
        Frame1->lower();
        Image2x = new QLabel(this);
        Image2x->setObjectName(kind_ == Kind::MultiEmail ? "Image2y" : "Image2d");
        Image2x->setGeometry(0, 0, 1, 1);
    }

    // The drawing surface of the copies' Add steps, the box Form1 fits its picture in.
    Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    Picture1->setToolTip("Click and drag  the image to resize ");
    Picture1->setGeometry(24, 48, 201, 185);
    Shape1 = new QFrame(this);
    Shape1->setObjectName("Shape1");
    Shape1->setFrameShape(QFrame::Box);
    // The frame reaches 8 pixels past the picture. Letting the mouse through means a press in that
    // margin goes to what lies beneath, not to the frame.
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Shape1->hide();
    Image2 = new StepPicture(this, "Image2");
    Image2->move(24, 48);
    Image2->installEventFilter(this);
    Image3 = new QLabel(this);
    Image3->setObjectName("Image3");
    Image3->setFixedSize(8, 8);
    Image3->setStyleSheet("background: blue; border-radius: 4px;");
    Image3->installEventFilter(this);
    Image3->hide();

    Label4 = Label(this, "Label4", "To resize image:", QRect(340, 40, 200, 18));
    Label6 = Label(this, "Label6", "1. Click once on image", QRect(340, 58, 200, 18));
    Label7 = Label(this, "Label7", "2. Blue dot will appear", QRect(340, 76, 200, 18));
    Label8 = Label(this, "Label8",
                   "3. Click on blue dot   and drag it to the size desired - image will resize automatically",
                   QRect(340, 94, 210, 48));
    Label(this, "lblWidth", "Width:", QRect(340, 148, 50, 20));
    txtWidth = new QLineEdit(this);
    txtWidth->setObjectName("txtWidth");
    txtWidth->setGeometry(392, 148, 50, 20);
    Label(this, "lblHeight", "Height:", QRect(448, 148, 50, 20));
    txtHeight = new QLineEdit(this);
    txtHeight->setObjectName("txtHeight");
    txtHeight->setGeometry(500, 148, 50, 20);

    Frame2 = new QFrame(this);
    Frame2->setObjectName("Frame2");
    Frame2->setGeometry(336, 174, 216, 96);
    Label9 = Label(Frame2, "Label9", "Change file size", QRect(4, 2, 200, 18));
    txtQuality = new QLineEdit("90", Frame2);
    txtQuality->setObjectName("txtQuality");
    txtQuality->setGeometry(4, 22, 40, 20);
    txtQuality->installEventFilter(this);
    lblQuality = Label(Frame2, "lblQuality",
                       "Quality - 1 - 100.  1 is lowest quality/highest compression.  Use values > 50 for "
                       "reasonable results.",
                       QRect(50, 20, 162, 72));

    // The e-mail window gets no caption controls and no check box, so those members stay null
    // there and must be tested before use.
    if (kind_ != Kind::MultiEmail) {
        Label1 = Label(this, "Label1", "Caption:", QRect(24, 300, 60, 20));
        txtCaption = new QLineEdit(this);
        txtCaption->setObjectName("txtCaption");
        txtCaption->setGeometry(84, 300, 240, 20);
        Label5 = Label(this, "Label5", "(Caption is used in the preview slide show only)",
                       QRect(84, 322, 240, 18));
        chkauto =
            new QCheckBox(kind_ == Kind::Form1 ? "Do Not stop and prompt on each picture" : "Check1", this);
        chkauto->setObjectName("chkauto");
        chkauto->setGeometry(24, 346, 300, 20);
    }

    Command1 = new QPushButton("Add", this);
    Command1->setObjectName("Command1");
    Command1->setGeometry(340, 290, 64, 24);
    Command2 = new QPushButton("Skip", this);
    Command2->setObjectName("Command2");
    Command2->setGeometry(412, 290, 64, 24);
    Command3 = new QPushButton("Cancel", this);
    Command3->setObjectName("Command3");
    Command3->setGeometry(484, 290, 64, 24);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

    // The skinned twins: a picture with its caption label over it.
    const auto twin = [this](const QString& imageName, const QString& labelName, const QString& caption,
                             int x, QLabel*& label) {
        auto* image = new SkinImage(this, imageName, 0);
        image->setProperty("Tag", QStringLiteral("Button"));
        image->move(x, 380);
        label = new QLabel(caption, this);
        label->setObjectName(labelName);
        label->setProperty("Tag", QStringLiteral("ButtonLabel"));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(x, 380, 95, 23);
        // The label is made after the image and lies over it, so it takes the clicks. eventFilter
        // answers them there; Clicked serves only clicks that reach the image itself.
        label->installEventFilter(this);
        return image;
    };
    Image4 = twin("Image4", "Label11", "Add", 140, Label11);
    Image1 = twin("Image1", "Label10", "Skip", 245, Label10);
    imgApply = twin("imgApply", "lblApply", "Cancel", 350, lblApply);
    connect(Image4, &SkinImage::Clicked, this, [this] { Command1_Click(); });
    connect(Image1, &SkinImage::Clicked, this, [this] { Command2_Click(); });
    connect(imgApply, &SkinImage::Clicked, this, [this] { Command3_Click(); });
    AddCloseButton();
}

void StepWindow::Form_Load() {
    // Until this is set, resizeEvent leaves the close image alone. The constructor fixes the size
    // before AddCloseButton has run, so a resize could come too early. At the fixed width of 560
    // the image stands at x = 535.
    placeClose_ = true;
    imgClose()->move(width() - 25, 10);
    setTag2("306x184");
    SkinsAndColors::SkinHook(this, "Pixels", true);
    SkinsAndColors::SetColors(this);
}

void StepWindow::Command1_Click() {
    // AddStep may be unset, and calling an empty std::function throws. The step runs before the
    // window hides and gets the window itself, so it can read the controls as the user left them.
    if (AddStep) AddStep(*this);
    hide();
}

// Skip touches neither AddStep nor gStepCancel, so nothing is saved and the run is not told to
// stop.
void StepWindow::Command2_Click() {
    hide();
}

void StepWindow::Command3_Click() {
    // The flag is set before the window hides, so whoever waits for the hiding finds it already
    // raised. It is not lowered again in this class.
    gStepCancel = true;
    hide();
}

void StepWindow::imgClose_Click() {
    // Form1's close image cancels the run; a copy's closes itself and the run goes on.
    if (kind_ == Kind::Form1)
        Command3_Click();
    else
        Unload(this);
}

// Returning true swallows an event, false lets it go on to its control. The background press must
// return false so that the window drag still gets it.
bool StepWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == this) {
        // A press on the background ends a resize: frame and handle go.
        if (e->type() == QEvent::MouseButtonPress) {
            Shape1->hide();
            Image3->hide();
        }
        return false;
    }
    if (watched == txtQuality && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Keys without text, such as the arrows, pass through so the cursor can still be moved.
        // Others are judged by their first character.
        if (k->key() == Qt::Key_Backspace || k->text().isEmpty()) return false;
        const QChar c = k->text().at(0);
        // Only digits and Backspace reach the box.
        return c < QChar('0') || c > QChar('9');
    }
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (watched == Label11) {
            if (kind_ != Kind::MultiEmail) Command1_Click();
            return true;
        }
        if (watched == Label10) {
            Command2_Click();
            return true;
        }
        if (watched == lblApply) {
            Command3_Click();
            return true;
        }
    }
    if (watched == Image2) return pictureMouse(e);
    if (watched == Image3) return handleMouse(e);
    return false;
}

bool StepWindow::pictureMouse(QEvent* e) {
    const auto type = e->type();
    QPoint pos;
    if (!PointerEvent(e, pos)) return false;
    if (type == QEvent::MouseButtonPress) {
        Shape1->hide();
        // The copies hide the handle while their picture moves. Form1's picture stays put, so its
        // handle can stay.
        if (kind_ != Kind::Form1) Image3->hide();
        Image2->setFrameShape(QFrame::Panel);
        start_ = pos;
        dragging_ = true;
    } else if (type == QEvent::MouseMove) {
        if (kind_ == Kind::Form1) return true;
        if (kind_ == Kind::MultiEmail) Image2->setCursor(Qt::SizeAllCursor);
        // The copies let the user move the picture itself.
        if (dragging_) {
            // The position is relative to the picture, which moves along, so start_ needs no
            // update. Pressed at y = 10 and now at 14, a picture at 48 goes to 48 - (10 - 14) =
            // 52, and the pointer is back at 10 within it.
            Image2->move(Image2->x(), Image2->y() - (start_.y() - pos.y()));
            Image2->move(Image2->x() - (start_.x() - pos.x()), Image2->y());
        }
        basThumbs::RefreshSizeFields();
    } else {
        // The frame stands 8 pixels outside the picture on each side. A 200 x 100 picture at (24,
        // 48) gets a 216 x 116 frame at (16, 40), and the handle's corner lands at (224, 148), the
        // picture's lower right corner.
        Shape1->setGeometry(Image2->x() - 8, Image2->y() - 8, Image2->width() + 16, Image2->height() + 16);
        Image3->move(Shape1->x() + Shape1->width() - 8, Shape1->y() + Shape1->height() - 8);
        Shape1->show();
        Image3->show();
        Image3->raise();
        dragging_ = false;
        Image2->setFrameShape(QFrame::NoFrame);
        Image2->unsetCursor();
    }
    return true;
}

bool StepWindow::handleMouse(QEvent* e) {
    const auto type = e->type();
    QPoint pos;
    if (!PointerEvent(e, pos)) return false;
    if (type == QEvent::MouseButtonPress) {
        start_ = pos;
        dragging_ = true;
    } else if (type == QEvent::MouseMove) {
        if (!dragging_) return true;
        Image3->move(Image3->x(), Image3->y() - (start_.y() - pos.y()));
        Image3->move(Image3->x() - (start_.x() - pos.x()), Image3->y());
        // Reverses the placing done in pictureMouse: with the frame at x = 16, a handle at 224
        // gives 224 - 16 + 8 = 216. Dragged 30 to the right it gives 246, and the release below
        // makes the picture 230 wide. Width and height change independently, so the aspect ratio
        // is not kept.
        Shape1->resize(Image3->x() - Shape1->x() + 8, Image3->y() - Shape1->y() + 8);
    } else {
        dragging_ = false;
        Image2->SetStretch(true);
        // The picture takes the frame less its margins and keeps its top-left corner.
        Image2->resize(std::max(1, Shape1->width() - 16), std::max(1, Shape1->height() - 16));
        basThumbs::RefreshSizeFields();
    }
    return true;
}

void StepWindow::resizeEvent(QResizeEvent* e) {
    SkinnedWindow::resizeEvent(e);
    // The close image keeps the place the load step gave it.
    if (placeClose_) imgClose()->move(width() - 25, 10);
}

void StepWindow::paintEvent(QPaintEvent* e) {
    SkinnedWindow::paintEvent(e);
    // Stays null until PaintJpeg has run, so a normal step window shows only its skin.
    if (painted_.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, painted_);
}

// ---- the JPEG routines ----

cDIBSection& StepWindow::Dib() {
    // Made on first use and then kept, so a picture loaded by one routine is what the next one
    // paints, saves or round-trips.
    if (!dib_) dib_ = std::make_unique<cDIBSection>();
    return *dib_;
}

void StepWindow::OpenSlideShowPage() {
    const std::string& folder = kind_ == Kind::Form1 ? gTargetFolder : gOutputFolder;
    OpenSlideShowIn(folder, this);
}

bool StepWindow::OpenJpeg() {
    QString name, title, filter = kJpegFilter, folder, caption, ext = "JPG";
    bool mustExist = true, multi = false, readOnly = false, hideReadOnly = true;
    int32_t index = 1, owner = -1, flags = 0;
    // Cancelling the dialog returns false without a message; only a failed load is told to the
    // user.
    if (!mCommonDialog::ShowOpenDialog(name, title, mustExist, multi, readOnly, hideReadOnly, filter, index,
                                       folder, caption, ext, owner, flags))
        return false;
    if (mIntelJPEGLibrary::LoadJpegFile(Dib(), name.toStdString())) return true;
    MsgBox("Failed to load the file '" + name, vb::vbOKOnly | vb::vbExclamation);
    return false;
}

bool StepWindow::LoadJpegBytes() {
    // The trial picture goes whole to the buffer load. A JPEG of the largest picture the loader
    // takes holds about a byte a pixel, some 250 MB; a longer file is refused by its length alone,
    // before any of it is read, whatever lies after the picture.
    constexpr uint64_t kMaxTrialJpegBytes = uint64_t(256) << 20;
    const QString name = QString::fromStdString(gDataFolder + "test.jpg");
    std::string bytes;
    fileaccess::ReadWholeFile(gDataFolder + "test.jpg", bytes, kMaxTrialJpegBytes);
    // The read's own result is not used; empty bytes count as a failure. The length test guards
    // the cast to int32_t below.
    if (!bytes.empty() && bytes.size() <= size_t(INT32_MAX) &&
        mIntelJPEGLibrary::LoadJpegBuffer(Dib(), reinterpret_cast<const uint8_t*>(bytes.data()),
                                          static_cast<int32_t>(bytes.size())))
        return true;
    MsgBox("Failed to load from the file '" + name, vb::vbOKOnly | vb::vbExclamation);
    return false;
}

void StepWindow::PaintJpeg() {
    // Takes a copy, so later changes to the buffer show only after another call.
    painted_ = StepPictureImage(FromDib(Dib()));
    update();
}

int StepWindow::QualityFromBox() {
    bool ok = false;
    // Blanks around the number are dropped, so " 85 " gives 85. An empty box or "9x" leaves ok
    // false and leads to the fallback.
    const int quality = txtQuality->text().trimmed().toInt(&ok);
    if (ok) return quality;
    // Form1 falls back on the wizard's quality and shows it; the copies on the design value.
    const int fallback = kind_ == Kind::Form1 && FallbackQuality ? FallbackQuality() : 90;
    txtQuality->setText(QString::number(fallback));
    return fallback;
}

bool StepWindow::SaveJpegAs() {
    QString name, title, filter = kJpegFilter, folder, caption, ext = "JPG";
    bool overwritePrompt = true;
    int32_t index = 1, owner = -1, flags = 0;
    if (!mCommonDialog::ShowSaveDialog(name, title, overwritePrompt, filter, index, folder, caption, ext,
                                       owner, flags))
        return false;
    // The quality is read only after the dialog is accepted, so a cancelled save cannot rewrite
    // the box.
    if (mIntelJPEGLibrary::SaveJpegFile(Dib(), name.toStdString(), QualityFromBox())) return true;
    MsgBox("Failed to save the picture to the file: '" + name + "'", vb::vbOKOnly | vb::vbExclamation);
    return false;
}

bool StepWindow::JpegBufferRoundTrip() {
    cDIBSection& dib = Dib();
    // Starts with a quarter of the raw bytes, at least 1024: 100 lines of 600 bytes give 15000,
    // while 10 lines of 32 bytes give 80 and so 1024. The save may change size, and the buffer is
    // then cut to it before loading.
    int32_t size = std::max<int32_t>(dib.Height() * dib.BytesPerScanLine() / 4, 1024);
    std::vector<uint8_t> buffer(static_cast<size_t>(size));
    if (dib.Width() <= 0 || !mIntelJPEGLibrary::SaveJpegBuffer(dib, buffer.data(), size, 90)) return false;
    buffer.resize(static_cast<size_t>(size));
    // The decoded JPEG goes back into the same section. As JPEG is lossy, its pixels may differ
    // from those before the call.
    return mIntelJPEGLibrary::LoadJpegBuffer(dib, buffer.data(), size);
}

bool StepWindow::SavePictureAsJpeg() {
    if (!Image2->HasPicture()) return false;
    cDIBSection dib;
    // Saves the picture value at its own size, not as stretched on screen, through a local section
    // that leaves the shared buffer untouched.
    dib.CreateFromPicture(Image2->GetPicture());
    QString name = QString::fromStdString(gDataFolder + "Tempvb.jpg"), title, filter = kJpegFilter, folder,
            caption, ext = "JPG";
    bool overwritePrompt = true;
    int32_t index = 1, owner = -1, flags = 0;
    if (!mCommonDialog::ShowSaveDialog(name, title, overwritePrompt, filter, index, folder, caption, ext,
                                       owner, flags))
        return false;
    if (mIntelJPEGLibrary::SaveJpegFile(dib, name.toStdString(), 90)) return true;
    MsgBox("Failed to save the picture to the file: '" + name + "'", vb::vbOKOnly | vb::vbExclamation);
    return false;
}

void StepWindow::FitPicture() {
    // Scales the step's picture into the box keeping its aspect ratio, centred.
    if (!Image2->HasPicture()) return;
    const Picture& p = Image2->GetPicture();
    const double boxW = Picture1->width(), boxH = Picture1->height();
    double w = boxW, h = boxH;
    // The longer side fills the box first, and if the other side overflows, that one decides. In
    // the 201 x 185 box a 400 x 300 picture becomes 201 x 150.75. A 300 x 290 one would be 194.3
    // high, so it becomes 185 high and about 191.4 wide.
    if (p.width >= p.height) {
        h = boxW * p.height / p.width;
        if (h > boxH) {
            h = boxH;
            w = boxH * p.width / p.height;
        }
    } else {
        w = boxH * p.width / p.height;
        if (w > boxW) {
            w = boxW;
            h = boxW * p.height / p.width;
        }
    }
    // Very thin pictures would round to nothing: 1000 x 1 gives a height of 0.2, which the floor
    // lifts to 1.
    const int iw = std::max(1, rounding::RoundHalfEvenTo<int>(w));
    const int ih = std::max(1, rounding::RoundHalfEvenTo<int>(h));
    // Stretch stays on afterwards, so a later SetPicture keeps this size until FitPicture or a
    // drag changes it.
    Image2->SetStretch(true);
    Image2->setGeometry(Picture1->x() + (Picture1->width() - iw) / 2,
                        Picture1->y() + (Picture1->height() - ih) / 2, iw, ih);
}
