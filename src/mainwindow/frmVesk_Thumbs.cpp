// The thumbnail strip: one button a picture of the folder, built in full from gFolderFiles or
// as the one button of the picture just opened; a click opens the button's picture, the scroll
// bar beside the column scrolls it.
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleHints>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <utility>

#include "controls/ucCanvas.h"
#include "mainwindow/DrawThumbnail.h"
#include "mainwindow/MainWindowGlobals.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmVesk.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"
#include "platform/OrderedWork.h"
#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "platform/Rounding.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"

namespace {

using desktop::DoEvents;

// The hourglass for the length of a rebuild, however it ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QImage ToImage(const Picture& p) {
    if (p.isNull()) return QImage();
    QImage out(p.width, p.height, QImage::Format_RGB32);
    for (int y = 0; y < p.height; ++y) {
        const auto* src =
            reinterpret_cast<const uint32_t*>(p.bits.data() + size_t(p.height - 1 - y) * 4 * size_t(p.width));
        auto* dst = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < p.width; ++x) dst[x] = src[x] | 0xFF000000u;
    }
    return out;
}

// A file's size and time of change: a file that failed is tried again once it changed.
std::pair<qint64, qint64> FileStamp(const QString& path) {
    const QFileInfo info(path);
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

// What the strip's fill made of one file of the folder.
struct StripThumb {
    thumbnail::Made made = thumbnail::Made::NotAPicture;
    Picture picture;
    // Why a damaged one could not be read, when the system failed a read of it.
    std::string readError;
};

// A file is readable when its picture header can be read, also when the picture it describes is
// refused there (a size past the limits, more pixels than the file can hold): OpenImage then says
// that it cannot be opened. Anything else is stepped over without a word. The header alone is
// read.
bool Readable(const QString& path) {
    int w = 0, h = 0;
    bool refused = false;
    return codec::ReadPictureSize(path.toStdString(), w, h, &refused) == GpStatus::Ok || refused;
}

}  // namespace

QString frmVesk::stripFolder() const {
    QString folder = filHidden->Path();
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

void frmVesk::installThumbHooks() {
    if (mThumbHooks) return;
    mThumbHooks = true;
    // Besides the types they were designed with, the strip lists every type the program reads,
    // and Next and Previous step through every type the Open dialog offers; the patterns are
    // matched without regard to case.
    filHidden->setPattern(QString::fromStdString(
        pictureformats::WithEveryExtension(filHidden->Pattern().toStdString(), pictureformats::Readable())));
    lstsearch->setPattern(QString::fromStdString(pictureformats::WithEveryExtension(
        lstsearch->Pattern().toStdString(),
        pictureformats::OfferedIn(&pictureformats::PictureFormat::openFilter))));
    // The buttons' caption font, which the caption shortening measures on picSlide.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    QToolButton* first = optThumb[0];
    first->setFont(font);
    first->setIconSize(QSize(thumbnail::kBoxSide, thumbnail::kBoxSide));
    picSlide->setFont(font);
    hookThumbButton(first, 0);
    mThumbClickWait = new QTimer(this);
    mThumbClickWait->setSingleShot(true);
    connect(mThumbClickWait, &QTimer::timeout, this, [this] {
        const int index = std::exchange(mWaitingThumb, -1);
        if (!closing_ && index >= 0 && index < int(optThumb.size())) optThumb_Click(index);
    });
    // A notch of the wheel over the strip scrolls it as the scroll bar's arrow does; a touchpad's
    // finer steps add up to notches.
    onEvent(picFrame, [this](QEvent* e) {
        if (e->type() != QEvent::Wheel) return false;
        mStripWheelRest += static_cast<QWheelEvent*>(e)->angleDelta().y();
        const int notches = mStripWheelRest / QWheelEvent::DefaultDeltasPerStep;
        mStripWheelRest -= notches * QWheelEvent::DefaultDeltasPerStep;
        vsbSlide->setValue(vsbSlide->value() - notches * vsbSlide->singleStep());
        return true;
    });
    connect(vsbSlide, &QScrollBar::valueChanged, this, [this] { vsbSlide_Change(); });
    connect(vsbSlide, &QScrollBar::sliderMoved, this, [this] { vsbSlide_Scroll(); });
    connect(filHidden, &FileListBox::PathChange, this, [this] { filHidden_PathChange(); });
    connect(picBaseSize, &PictureBox::DblClick, this, [this] { picBaseSize_DblClick(); });
    connect(picSize, &PictureBox::DblClick, this, [this] { picSize_DblClick(); });
}

void frmVesk::hookThumbButton(QToolButton* button, int index) {
    connect(button, &QToolButton::toggled, this, [this, button, index](bool on) {
        if (on) {
            thumbSelected(index);
            return;
        }
        // A click on the selected button leaves it selected, as it does in a strip of several
        // buttons; Qt lets the only button of a strip switch itself off, and the next click
        // would then open its picture again over the changes made to it.
        for (QToolButton* other : optThumb)
            if (other->isChecked()) return;
        const QSignalBlocker block(button);
        button->setChecked(true);
    });
    onEvent(button, [this, button, index](QEvent* e) {
        if (e->type() == QEvent::MouseButtonRelease) {
            // The button takes the release here, so that the selection it makes knows that the
            // mouse made it.
            const QScopedValueRollback byMouse(mThumbMouseRelease, true);
            static_cast<QObject*>(button)->event(e);
            return true;
        }
        if (e->type() != QEvent::MouseButtonDblClick) return false;
        thumbDoubleClicked(index);
        // The double-click is no second click, which would ask once more.
        return true;
    });
}

void frmVesk::thumbSelected(int index) {
    // Only a click of the mouse can begin a double-click, and one that would ask waits for it.
    // The mark is taken at once: what the click then runs selects buttons by code.
    const bool byMouse = std::exchange(mThumbMouseRelease, false);
    if (byMouse && gPictureChanged) {
        mWaitingThumb = index;
        mThumbClickWait->start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        return;
    }
    dropWaitingThumbClick();
    optThumb_Click(index);
}

void frmVesk::thumbDoubleClicked(int index) {
    // The click before it has shown the button's picture, or asked and kept the picture on
    // screen; or it still waits, and the double-click asks its question and shows the picture.
    if (mWaitingThumb >= 0) {
        dropWaitingThumbClick();
        optThumb_Click(index);
    }
    optThumb_DblClick(index);
}

void frmVesk::dropWaitingThumbClick() {
    if (mThumbClickWait) mThumbClickWait->stop();
    mWaitingThumb = -1;
}

QToolButton* frmVesk::newThumbButton(int index) {
    QToolButton* first = optThumb[0];
    auto* b = new QToolButton(picSlide);
    b->setObjectName(QStringLiteral("optThumb"));
    b->setProperty("Index", index);
    b->setCheckable(true);
    b->setAutoExclusive(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(first->iconSize());
    b->setFont(first->font());
    b->resize(first->size());
    hookThumbButton(b, index);
    optThumb.push_back(b);
    return b;
}

void frmVesk::setThumb(QToolButton* button, const QString& name, const Picture& thumb) {
    button->setProperty("Tag", name);
    button->setIcon(QIcon(QPixmap::fromImage(ToImage(thumb))));
    button->setText(shortenCaption(name));
    button->setToolTip(name);
    button->show();
}

QString frmVesk::shortenCaption(const QString& name) const {
    const QFontMetrics fm(picSlide->font());
    const int buttonWidth = optThumb[0]->width();
    int limit = buttonWidth - 15;
    if (fm.horizontalAdvance(name) > limit) limit -= fm.horizontalAdvance(QStringLiteral("..."));
    QString caption = name;
    while (!caption.isEmpty() && fm.horizontalAdvance(caption) > limit) caption.chop(1);
    if (buttonWidth - 15 > limit) caption += QStringLiteral("...");
    return caption;
}

// Selects a button; with runClick, selecting a button that was not selected shows its picture,
// as a click would.
void frmVesk::selectThumb(int index, bool runClick) {
    if (index < 0 || index >= int(optThumb.size())) return;
    QToolButton* b = optThumb[size_t(index)];
    if (b->isChecked()) return;
    if (runClick) {
        b->setChecked(true);
        return;
    }
    const QSignalBlocker block(b);
    b->setChecked(true);
}

void frmVesk::CreateThumbs() {
    ensureHooks();
    // A rebuild asked for while one runs makes the running one start over with the new list.
    if (mThumbsFilling) {
        mThumbsRestart = true;
        return;
    }
    mThumbsFilling = true;
    dropWaitingThumbClick();
    WaitCursor wait;
    int filled = 0;
    bool cancelled = false;
    std::vector<std::pair<QString, QString>> damaged;
    const auto stop = [this] { return closing_ || mThumbsCancel || mThumbsRestart; };
    for (;;) {
        mThumbsRestart = false;
        mThumbsCancel = false;
        filHidden->Refresh();
        QToolButton* first = optThumb[0];
        picSlide->setGeometry(0, 0, first->width(), first->height());
        picSlide->hide();
        picSlide->setAutoFillBackground(true);
        QPalette pal = picSlide->palette();
        pal.setColor(QPalette::Window, palette().color(QPalette::Button));
        picSlide->setPalette(pal);
        picSlide->setFont(first->font());
        while (optThumb.size() > 1) {
            QToolButton* last = optThumb.back();
            optThumb.pop_back();
            last->hide();
            // Its own click may still be on the stack.
            last->deleteLater();
        }
        // The list may be replaced while the strip fills; the fill works from its own copy.
        const std::vector<std::string> names = gFolderFiles;
        const int n = int(names.size());
        if (n < 1) picSlide->hide();
        const QString folder = stripFolder();
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back((folder + QString::fromStdString(name)).toStdString());
        ShowProgressBar();
        const uint32_t back = ThumbBackColor();
        filled = 0;
        damaged.clear();
        // The thumbnails are made on workers ahead of the strip, which takes them in the list's
        // order and shows each as it comes, the window running between them.
        platform::OrderedWork<StripThumb> work(
            paths.size(), 0,
            [&paths, back](size_t i, const platform::Claim& claim) {
                StripThumb made;
                made.made = thumbnail::MakeThumbnail(paths[i], back, made.picture, claim, &made.readError);
                return made;
            },
            [](const char*) { return StripThumb{}; });
        for (int k = 1; k <= n; ++k) {
            const QString name = QString::fromStdString(names[size_t(k - 1)]);
            // Lets the window run between thumbnails (SetProgress processes pending events).
            SetProgress(rounding::RoundHalfEvenTo<int>(k * 100.0 / n), name);
            StripThumb made;
            if (stop() || !work.Take(size_t(k - 1), stop, made, [] { DoEvents(); })) break;
            if (made.made == thumbnail::Made::Damaged)
                damaged.emplace_back(folder + name, QString::fromStdString(made.readError));
            if (made.made != thumbnail::Made::Thumbnail) continue;
            QToolButton* button = filled == 0 ? optThumb[0] : newThumbButton(filled);
            setThumb(button, name, made.picture);
            ++filled;
            if (filled > 1) showArrivedThumb();
        }
        if (mThumbsRestart && !mThumbsCancel && !closing_) continue;
        cancelled = mThumbsCancel || closing_;
        break;
    }
    mThumbsFilling = false;
    // A one-button rebuild took over the strip, or the window closes: leave it as it is.
    if (cancelled) return;

    picProgress->hide();
    picLoad->SetPicture(Picture{});
    picThumb->SetPicture(Picture{});
    // Button 0 shows its picture; with no picture filled it still names an earlier one and
    // nothing is opened. A selected button always names the picture on screen, so button 0 is
    // selected afresh unless its picture is already shown.
    lngCurrentThumb = 0;
    // Without a picture button 0 keeps the name it had, but the strip shows no thumbnail of
    // another folder.
    if (filled == 0) optThumb[0]->hide();
    if (filled > 0) {
        QToolButton* first = optThumb[0];
        const QString firstPath = stripFolder() + first->property("Tag").toString();
        if (first->isChecked() && firstPath.toStdString() != gCurrentFile) {
            const QSignalBlocker block(first);
            first->setAutoExclusive(false);
            first->setChecked(false);
            first->setAutoExclusive(true);
        }
        selectThumb(0, true);
    }
    Form_Resize();
    if (optThumb.size() > 1) {
        picSlide->show();
    } else {
        picSlide->hide();
        Image2->SetPicture(Picture{});
    }
    FrmControls->show();
    DoEvents();
    reportDamaged(damaged);
}

void frmVesk::showArrivedThumb() {
    const int count = int(optThumb.size());
    const int buttonH = optThumb[0]->height();
    optThumb.back()->move(0, (count - 1) * buttonH);
    picSlide->resize(optThumb[0]->width() + 14, count * buttonH);
    fitSlideBar();
    picSlide->show();
}

void frmVesk::reportDamaged(const std::vector<std::pair<QString, QString>>& files) {
    // The strip names each damaged file once, also one that Next or Previous reported before;
    // one that changed since is named anew. Next and Previous step over them without a word. A
    // file whose read the system failed is named with the reason.
    QStringList names;
    for (const auto& [path, readError] : files) {
        const auto stamp = FileStamp(path);
        mUnopenable[path] = stamp;
        const auto named = mStripNamed.find(path);
        if (named != mStripNamed.end() && named->second == stamp) continue;
        mStripNamed[path] = stamp;
        names << (readError.isEmpty() ? QFileInfo(path).fileName()
                                      : QFileInfo(path).fileName() + ": " + readError);
    }
    if (names.isEmpty()) return;
    constexpr int kNamed = 10;
    QString list = names.mid(0, kNamed).join('\n');
    if (names.size() > kNamed) list += QStringLiteral("\n... and %1 more").arg(names.size() - kNamed);
    MsgBox((names.size() == 1 ? QStringLiteral("This file could not be opened; it may be damaged:\n\n")
                              : QStringLiteral("These files could not be opened; they may be damaged:\n\n")) +
               list,
           vb::vbOKOnly | vb::vbExclamation, QCoreApplication::applicationName());
}

uint32_t frmVesk::ThumbBackColor() const {
    return palette().color(QPalette::Button).rgb() & 0x00FFFFFFu;
}

void frmVesk::Createthumbs2() {
    ensureHooks();
    WaitCursor wait;
    dropWaitingThumbClick();
    const QString name = gFolderFiles.empty() ? QString() : QString::fromStdString(gFolderFiles.front());
    // A picture opened from the strip keeps the strip; any other open shows that picture alone.
    if (!mOpeningFromStrip) {
        if (mThumbsFilling) mThumbsCancel = true;
        while (optThumb.size() > 1) {
            QToolButton* last = optThumb.back();
            optThumb.pop_back();
            last->hide();
            last->deleteLater();
        }
        ShowProgressBar();
        if (!name.isEmpty()) {
            SetProgress(rounding::RoundHalfEvenTo<int>(100.0 / double(gFolderFiles.size())), name);
            picLoad->hide();
            picLoad->SetPicture(Picture{});
            // The picture on screen is the opened file; its thumbnail is drawn from it.
            const uint32_t back = ThumbBackColor();
            const Picture thumb = mOpenedThumb.isNull() ? thumbnail::DrawThumbnail(Canvas->DIB.View(), back)
                                                        : std::move(mOpenedThumb);
            mOpenedThumb = Picture{};
            setThumb(optThumb[0], name, thumb);
        }
        picProgress->hide();
        picThumb->hide();
        picLoad->hide();
        picLoad->SetPicture(Picture{});
        picThumb->SetPicture(Picture{});
        selectThumb(0, false);
        lngCurrentThumb = 0;
        Form_Resize();
        picSlide->show();
    }
    DoEvents();
    const QString path = stripFolder() + name;
    SetPanelText(2, path);
    gCurrentFile = path.toStdString();
    mOpenedByThumbs2 = path;

    picHidden->hide();
    picHidden->SetPicture(Picture{});
    DoEvents();
    Image2->hide();
    Image2->SetPicture(Picture{});
    DoEvents();
    picBaseSize->hide();
    DoEvents();

    // The preview's boxes fit the screen, less the room of the window's frame and controls.
    const QSize screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize();
    const int h = picHidden->height() * 15, w = picHidden->width() * 15;
    const int maxH = screen.height() * 15 - 3500, maxW = screen.width() * 15 - 2400;
    if (h > maxH || w > maxW) {
        const int pw = rounding::RoundHalfEvenTo<int>(maxW / 15.0),
                  ph = rounding::RoundHalfEvenTo<int>(maxH / 15.0);
        picBaseSize->resize(std::max(0, pw), std::max(0, ph));
        Image2->resize(std::max(0, pw), std::max(0, ph));
        SelectQuickSize("Fit Screen");
    } else {
        picBaseSize->resize(picHidden->size());
        Image2->resize(picHidden->contentsRect().size());
        SelectQuickSize("Original Size");
    }
    DoEvents();

    const long size = FileLength(path);
    lblOriginalSize->setText(QString::number(size));
    gOriginalFileSize = size > 0 ? size : 0;
    // The download times of the original follow the file on screen.
    SetDLTime();
    FrmControls->show();
}

bool frmVesk::Steppable(const QString& path) const {
    const auto failed = mUnopenable.find(path);
    if (failed != mUnopenable.end() && failed->second == FileStamp(path)) return false;
    return Readable(path);
}

int frmVesk::openListed(const QString& path) {
    if (!Steppable(path)) return 0;
    const std::string before = gImageFolder;
    mOpenedByThumbs2.clear();
    gImageFolder.clear();
    openImage(path);
    if (mOpenedByThumbs2 == path) {
        mUnopenable.erase(path);
        return 1;
    }
    // OpenImage names the path it tried once the save-changes question let it go on; it has
    // said that the file cannot be opened, and says it once. A read the program's end stopped
    // names none.
    if (gImageFolder == path.toStdString()) {
        mUnopenable[path] = FileStamp(path);
        return 2;
    }
    gImageFolder = before;
    return -1;
}

void frmVesk::optThumb_Click(int Index) {
    ensureHooks();
    if (Index < 0 || Index >= int(optThumb.size())) return;
    // One command at a time; a click meanwhile leaves the selection with the picture on screen.
    CommandGuard guard(mResizing);
    if (!guard.entered() || mOpeningFromStrip || mStepping) {
        selectThumb(lngCurrentThumb, false);
        return;
    }
    const QString name = optThumb[size_t(Index)]->property("Tag").toString();
    if (name.isEmpty()) return;
    const QString path = stripFolder() + name;
    // The status bar names the picture on screen until the clicked one is opened.
    const int previous = lngCurrentThumb;
    // OpenImage lists the opened file alone; the strip and its list stay as they are.
    const std::vector<std::string> files = gFolderFiles;
    mOpeningFromStrip = true;
    const int opened = openListed(path);
    mOpeningFromStrip = false;
    gFolderFiles = files;
    if (opened == 1) {
        lngCurrentThumb = Index;
        selectThumb(Index, false);
        SetDLTime();
        showNextPreviousFor(name);
        return;
    }
    if (opened == 0 || opened == 2) {
        // The file is gone or unreadable: the strip is built again without it. The click has
        // said that it cannot be opened, and the new strip does not say it again.
        if (opened == 2) mStripNamed[path] = FileStamp(path);
        Image2->SetPicture(Picture{});
        static int depth = 0;
        if (depth < 2) {
            ++depth;
            CreateThumbs();
            --depth;
        }
        return;
    }
    // The user kept the picture on screen: its button stays the selected one.
    if (previous != Index && previous >= 0 && previous < int(optThumb.size())) {
        selectThumb(previous, false);
    } else if (Index < int(optThumb.size())) {
        QToolButton* b = optThumb[size_t(Index)];
        const QSignalBlocker block(b);
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

void frmVesk::picSize_DblClick() {
    Shape1->hide();
    Image3->hide();
}

void frmVesk::layoutStrip() {
    const int buttonH = optThumb[0]->height();
    const int buttonW = optThumb[0]->width();
    const int count = int(optThumb.size());
    for (int k = 0; k < count; ++k) optThumb[size_t(k)]->move(0, k * buttonH);
    DoEvents();
    picSlide->resize(buttonW + 14, count * buttonH);
    vsbSlide->setValue(0);
    fitSlideBar();
}

void frmVesk::fitSlideBar() {
    const int buttonH = optThumb[0]->height();
    const int maximum = picSlide->height() - picFrame->height();
    if (maximum < 0) {
        vsbSlide->setMaximum(0);
        vsbSlide->setEnabled(false);
    } else {
        vsbSlide->setMaximum(maximum);
        vsbSlide->setEnabled(true);
        vsbSlide->setSingleStep(buttonH);
        vsbSlide->setPageStep(picFrame->height());
    }
}

void frmVesk::vsbSlide_Change() {
    picSlide->move(picSlide->x(), -vsbSlide->value());
    picFrame->update();
}

void frmVesk::vsbSlide_Scroll() {
    vsbSlide_Change();
}

void frmVesk::filHidden_PathChange() {
    SetPanelText(2, stripFolder());
}
