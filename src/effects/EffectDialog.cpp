/*
 * Carries an effect window from the target's picture to the accepted change. LoadImage fetches the
 * picture, SetSource fills both previews, Recompute reruns ApplyEffect as settings change, and OK
 * passes the step name and operation to the target. Clicks and closes can arrive while events are
 * pumped, so computing_, accepting_ and unloading_ keep these stages from overlapping, and a
 * QPointer tells whether the window survived a call. A shared list of open dialogs lets a
 * disappearing target detach and close the ones that depend on it.
 */
#include "effects/EffectDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/cDIBSave.h"
#include "imaging/modGDIPlusResize.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/mDialogEx.h"

namespace effects {

QImage ImageFromPicture(const Picture& picture) {
    if (picture.isNull()) return {};
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    const size_t rowBytes = static_cast<size_t>(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* out = image.scanLine(y);
        // Picture rows run from the bottom up, image rows from the top down, so row 0 of a
        // three-row picture is read from stored row 2.
        std::memcpy(out, picture.bits.data() + static_cast<size_t>(picture.height - 1 - y) * rowBytes,
                    rowBytes);
        // Every fourth byte, starting at offset 3, is made opaque; PictureFromImage sets the same
        // bytes back to 0.
        for (size_t x = 3; x < rowBytes; x += 4) out[x] = 0xFF;
    }
    return image;
}

Picture PictureFromImage(const QImage& source) {
    Picture p;
    if (source.isNull()) return p;
    const QImage image = source.depth() == 32 ? source : source.convertToFormat(QImage::Format_RGB32);
    p.width = image.width();
    p.height = image.height();
    p.bitsPerPixel = 32;
    const size_t rowBytes = static_cast<size_t>(p.width) * 4;
    p.bits.resize(rowBytes * static_cast<size_t>(p.height));
    for (int y = 0; y < p.height; ++y) {
        uint8_t* out = p.bits.data() + static_cast<size_t>(p.height - 1 - y) * rowBytes;
        std::memcpy(out, image.constScanLine(y), rowBytes);
        for (size_t x = 3; x < rowBytes; x += 4) out[x] = 0;
    }
    return p;
}

}  // namespace effects

namespace {

std::vector<EffectDialog*>& OpenDialogs() {
    static std::vector<EffectDialog*> dialogs;
    return dialogs;
}

// The hourglass for the life of the object.
struct BusyCursor {
    // Qt stacks override cursors, so each set needs exactly one restore. Tying the pair to a scope
    // keeps it balanced on early exits and exceptions too.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

const char* const kSaveTip = "Click here to apply your changes and close this window";
const char* const kExitTip = "Click here to cancel your changes or to close this window";

}  // namespace

EffectDialog::EffectDialog(const QString& name, const QString& caption, Border border, QSize clientSize)
    : SkinnedWindow(nullptr, border) {
    setObjectName(name);
    setWindowTitle(caption);
    resize(clientSize);
    // These two borders get a fixed size; with the others the window can still be resized.
    if (border == BorderToolWindow || border == BorderFixed) setFixedSize(clientSize);
    OpenDialogs().push_back(this);

    // The size box bounds the source preview; it is never shown.
    picBaseSize = new QWidget(this);
    picBaseSize->setObjectName("picBaseSize");
    picBaseSize->setGeometry(24, 72, 161, 153);
    picBaseSize->hide();
    // The labels scale their pixmap to their own size, so the full-size images can be set without
    // making a reduced copy. Mouse events pass through to the widget beneath.
    for (QLabel** preview : {&imgOriginal, &imgResult}) {
        *preview = new QLabel(this);
        (*preview)->setScaledContents(true);
        (*preview)->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    imgOriginal->setObjectName("imgOriginal");
    imgResult->setObjectName("imgResult");

    lblSave = AddPushButton("Save", "OK", 0, 0);
    lblExit = AddPushButton("Exit", "Cancel", 0, 0);
    imgSave = PushButtonImage("Save");
    imgExit = PushButtonImage("Exit");
    for (QWidget* w : std::initializer_list<QWidget*>{imgSave, lblSave}) w->setToolTip(kSaveTip);
    for (QWidget* w : std::initializer_list<QWidget*>{imgExit, lblExit}) w->setToolTip(kExitTip);
    // A window with the window manager's border has its close box there; the skin's would be a
    // second one.
    AddCloseButton()->setVisible(border == BorderNone);
    // The skin's buttons report by name; the names must match those given to AddPushButton above.
    connect(this, &SkinnedWindow::ButtonClick, this, [this](const QString& button) {
        if (button == "Save") btnOK_Click();
        if (button == "Exit") btnCancel_Click();
    });

    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    // These two stay hidden but lead to the same handlers as the skin's Save and Exit, so
    // triggering them from code has the same effect.
    for (QPushButton* b : {btnOK, btnCancel}) {
        b->setAutoDefault(false);
        b->hide();
    }
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    // The default place is the lower right corner: in a 400 x 300 window Save goes to (190, 265)
    // and Exit to (295, 265).
    PlaceButtons(clientSize.width() - 210, clientSize.height() - 35, clientSize.width() - 105,
                 clientSize.height() - 35);
}

EffectDialog::~EffectDialog() {
    auto& dialogs = OpenDialogs();
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
}

void EffectDialog::TargetGone(EffectTarget* target) {
    // A copy: Unload does not remove the dialog at once, but be safe against changes.
    const std::vector<EffectDialog*> dialogs = OpenDialogs();
    for (EffectDialog* d : dialogs)
        if (d->target_ == target) {
            // Cleared before Unload, so an accept that finishes late finds no target in AcceptDone
            // and does not call into it.
            d->target_ = nullptr;
            d->Unload();
        }
}

void EffectDialog::PlaceButtons(int x, int y, int x2, int y2) {
    imgSave->move(x, y);
    // The label lies exactly over its image; without an image size it falls back to 95 x 23 so
    // that it still has an area. Raising both labels afterwards keeps them on top of the images.
    lblSave->setGeometry(QRect(QPoint(x, y), imgSave->size().isEmpty() ? QSize(95, 23) : imgSave->size()));
    imgExit->move(x2, y2);
    lblExit->setGeometry(QRect(QPoint(x2, y2), imgExit->size().isEmpty() ? QSize(95, 23) : imgExit->size()));
    lblSave->raise();
    lblExit->raise();
}

QScrollBar* EffectDialog::AddSlider(const QString& name, const QRect& geometry, bool tracking) {
    auto* bar = new QScrollBar(Qt::Horizontal, this);
    bar->setObjectName(name);
    bar->setRange(-100, 100);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(0);
    // Without tracking, valueChanged waits until the slider is released, while sliderMoved still
    // reports each step of a drag.
    bar->setTracking(tracking);
    bar->setGeometry(geometry);
    return bar;
}

QFrame* EffectDialog::AddPreviewFrame(const QString& name, int x, QLabel* preview) {
    auto* frame = new QFrame(this);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(x, 112, 313, 289);
    // Changing the parent hides a widget in Qt; SetSource shows both previews again. The position
    // set next is relative to the frame.
    preview->setParent(frame);
    preview->move(4, 4);
    return frame;
}

QImage EffectDialog::throughWorkFile(const Picture& picture) const {
    // The source goes through the work file and back, as every load of these dialogs does; a
    // work folder that takes no file leaves the picture as it was handed over.
    const std::string path = gWorkFolder + "pictmp.bmp";
    if (cDIBSave::WriteBmp24(path, PixelView{picture.width, picture.height, picture.bits.data()})) {
        int w = -1, h = -1;
        const intptr_t token = modGDIPlusResize::StartGdiPlus();
        auto reloaded = modGDIPlusResize::LoadPictureAtSize(path, w, h, 0xFFFFFF, false);
        modGDIPlusResize::StopGdiPlus(token);
        // A failed write and an unreadable reload both fall through to converting the picture
        // directly.
        if (reloaded && !reloaded->isNull()) return effects::ImageFromPicture(*reloaded);
    }
    return effects::ImageFromPicture(picture);
}

QImage EffectDialog::TakeSource(EffectTarget& target) {
    const Picture picture = target.EffectPicture();
    if (picture.isNull()) return {};
    return throughWorkFile(picture);
}

void EffectDialog::LoadImage(EffectTarget& target) {
    if (Busy() || unloading_) return;
    // Pumping events can close or even delete this window, so the pointer is tested before any
    // member is read again.
    const QPointer<EffectDialog> self(this);
    desktop::DoEvents();
    if (!self || unloading_) return;
    const QImage source = TakeSource(target);
    if (source.isNull()) return;
    // Recorded once a source is in hand: a target without a picture changes neither the previous
    // target nor the previews.
    target_ = &target;
    SetSource(source);
    ApplyEffect();
    AfterLoad();
}

void EffectDialog::SetSource(const QImage& source) {
    picOriginal_ = source;
    // The result starts out equal to the source, so the second preview has something to show until
    // an effect has run.
    picResult_ = source;
    imgOriginal->setPixmap(QPixmap::fromImage(picOriginal_));
    // The preview keeps the picture's own size when it fits the size box, else the largest
    // size with the same proportions that does.
    const QSize box = picBaseSize->size();
    QSize size = source.size();
    // Scaling happens just for pictures larger than the box in some direction: 800 x 600 becomes
    // 161 x 120 in the 161 x 153 box.
    if (size.width() > box.width() || size.height() > box.height())
        size = size.scaled(box, Qt::KeepAspectRatio);
    // A very flat picture can scale to a height of 0, as 2000 x 5 does here; each side is kept at
    // 1 or more.
    imgOriginal->resize(size.expandedTo(QSize(1, 1)));
    imgResult->resize(imgOriginal->size());
    imgOriginal->show();
    ShowResult(picResult_);
}

void EffectDialog::ShowResult(QImage result) {
    picResult_ = std::move(result);
    imgResult->setPixmap(QPixmap::fromImage(picResult_));
    imgResult->show();
}

void EffectDialog::Recompute() {
    if (picOriginal_.isNull() || accepting_ || unloading_) return;
    if (computing_) {
        // Taken up by the running recompute when it ends, with the values of then.
        again_ = true;
        return;
    }
    // Held outside the member state because the loop pumps events, during which the window may be
    // destroyed.
    const QPointer<EffectDialog> self(this);
    computing_ = true;
    {
        BusyCursor busy;
        do {
            // Reset before the events are pumped, so a change arriving there or during ApplyEffect
            // asks for another pass. However many changes arrive in one pass, they lead to a
            // single further one.
            again_ = false;
            desktop::DoEvents();
            if (!self || unloading_) break;
            ApplyEffect();
        } while (again_);
    }
    // The flag is a member and may be written only while the window still exists.
    if (self) computing_ = false;
}

void EffectDialog::btnOK_Click() {
    if (Busy() || unloading_) return;
    // With no target or no source there is nothing to apply, and OK simply closes the window.
    if (!target_ || picOriginal_.isNull()) {
        Unload();
        return;
    }
    // Set before Accept runs: from here on Recompute returns at once, and closing has to go
    // through StopAccept.
    accepting_ = true;
    Accept();
}

void EffectDialog::Accept() {
    const QPointer<EffectDialog> self(this);
    bool applied = false;
    {
        // The inner scope ends the hourglass before AcceptDone brings the target's window forward.
        BusyCursor busy;
        applied = target_->ApplyEffect(StepName(), AcceptedOperation());
    }
    // Applying the effect may end with this window gone; its members are then left alone.
    if (self) AcceptDone(applied);
}

void EffectDialog::AcceptDone(bool applied) {
    // Cleared first, because Unload would otherwise try to stop an accept that is already over. If
    // the change was not applied, the dialog stays open with its settings.
    accepting_ = false;
    if (!applied || !target_ || unloading_) return;
    target_->ShowTargetWindow();
    Unload();
}

void EffectDialog::btnCancel_Click() {
    // When a running accept cannot be stopped, the window stays open and the accept goes on.
    if (accepting_ && !StopAccept()) return;
    accepting_ = false;
    Unload();
}

void EffectDialog::Unload() {
    // Several paths may ask for closing, but hiding and deletion are arranged once.
    if (unloading_) return;
    // A dialog closed under a running accept (its target went away) stops it.
    if (accepting_) StopAccept();
    // Set before hiding, so handlers that still run see the window as closing. Deletion waits for
    // the event loop, which lets callers further up the stack return through a live object.
    unloading_ = true;
    hide();
    deleteLater();
}

void EffectDialog::closeEvent(QCloseEvent* e) {
    // Closing by the window manager follows the rule of Cancel: if the accept will not stop, the
    // event is refused and the window remains.
    if (accepting_ && !StopAccept()) {
        e->ignore();
        return;
    }
    accepting_ = false;
    e->accept();
    Unload();
}

QString EffectDialog::FileFilter() {
    // Labels and patterns alternate between the bars, and semicolons separate patterns of one
    // entry. A new file type needs its own pair and a place in the Graphic Files entry.
    return "Bitmaps (*.bmp)|*.bmp|GIFs (*.gif)|*.gif|JPEGs (*.jpg)|*.jpg;*.jpeg|Icons (*.ico)|*.ico|"
           "Cursors (*.cur)|*.cur|Run-Length Encoded (*.rle)|*.rle|Metafiles (*.wmf)|*.wmf|"
           "Enhanced Metafiles (*.emf)|*.emf|"
           "Graphic Files|*.bmp;*.gif;*.jpg;*.jpeg;*.ico;*.cur;*.rle;*.wmf;*.emf|All Files (*.*)|*.*";
}

void EffectDialog::mnuFileOpen_Click() {
    if (Busy()) return;
    // The data folder is just the starting point; after a successful open, both file dialogs begin
    // in the folder of that file.
    if (openFolder_.empty()) openFolder_ = gDataFolder;
    int filterIndex = 1;
    const QString path = mDialogEx::ShowFileDialog(QString::fromStdString(openFolder_), FileFilter(),
                                                   filterIndex, "Open", true, nullptr);
    if (path.isEmpty()) return;
    Picture picture;
    GpStatus status = GpStatus::Ok;
    {
        // The hourglass ends with this block, before an error message can appear.
        BusyCursor busy;
        status = codec::LoadPicture(path.toStdString(), picture);
    }
    if (status != GpStatus::Ok || picture.isNull()) {
        MsgBox("Error " + QString::number(static_cast<int>(status)) + " opening file '" + path + "'\r\n" +
                   "The file is not a picture this program can read.",
               vb::vbOKOnly);
        return;
    }
    const QFileInfo info(path);
    // Folder, caption and previews change only after the file has loaded, so a failed open leaves
    // the window as it was.
    openFolder_ = info.absolutePath().toStdString() + "/";
    setWindowTitle(CaptionWord() + " [" + info.fileName() + "]");
    // This leaves target_ alone: OK still addresses the target recorded by LoadImage, if there is
    // one.
    SetSource(effects::ImageFromPicture(picture));
    AfterOpen();
}

void EffectDialog::mnuFileSaveAs_Click() {
    if (Busy() || picResult_.isNull()) return;
    if (openFolder_.empty()) openFolder_ = gDataFolder;
    int filterIndex = 1;
    const QString path = mDialogEx::ShowFileDialog(QString::fromStdString(openFolder_), FileFilter(),
                                                   filterIndex, "Save As", false, nullptr);
    if (path.isEmpty()) return;
    bool written = false;
    {
        BusyCursor busy;
        // The view passed to the writer points into this copy's bytes, so the copy has to live
        // until the write returns.
        const Picture picture = effects::PictureFromImage(picResult_);
        written = cDIBSave::WriteBmp24(path.toStdString(),
                                       PixelView{picture.width, picture.height, picture.bits.data()});
    }
    if (!written)
        MsgBox("Error 75 saving file '" + path + "'\r\nThe file could not be written.", vb::vbOKOnly);
}

SliderEffectDialog::SliderEffectDialog(const QString& name, const QString& caption, Border border,
                                       QSize clientSize, const QRect& slider)
    : EffectDialog(name, caption, border, clientSize) {
    // Tracking is off, so a drag does not start a recompute at every step.
    hbarBrightness = AddSlider("hbarBrightness", slider, false);
    Label1[0] = new QLabel("Darker", this);
    // The captions flank the slider: one starting at x = 100 and 200 wide puts this label at 36 to
    // 95 and the other at 308.
    Label1[0]->setGeometry(slider.left() - 64, slider.top(), 60, slider.height());
    Label1[1] = new QLabel("Brighter", this);
    Label1[1]->setGeometry(slider.right() + 9, slider.top(), 70, slider.height());
    lblBrighhtness = new QLabel("0", this);
    lblBrighhtness->setObjectName("lblBrighhtness");
    lblBrighhtness->setAlignment(Qt::AlignCenter);
    lblBrighhtness->setGeometry(slider.center().x() - 40, slider.bottom() + 8, 80, 17);
    // Two signals share the work: sliderMoved updates the number during a drag, and valueChanged
    // also recomputes the picture.
    connect(hbarBrightness, &QScrollBar::valueChanged, this, [this] { hbarBrightness_Change(); });
    connect(hbarBrightness, &QScrollBar::sliderMoved, this, [this](int v) { hbarBrightness_Scroll(v); });
}

void SliderEffectDialog::hbarBrightness_Scroll(int value) {
    // The position is taken from the signal, since value() keeps the old setting until the slider
    // is released.
    lblBrighhtness->setText(QString::number(value));
}

void SliderEffectDialog::hbarBrightness_Change() {
    // Keyboard and arrow steps send no sliderMoved, so the number is refreshed here as well.
    lblBrighhtness->setText(QString::number(hbarBrightness->value()));
    Recompute();
}
