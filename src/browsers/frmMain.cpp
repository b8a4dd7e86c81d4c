/*
 * Shows the selected tab's picture in a pane that can be panned, and hands its path back on
 * closing. ShowTabPicture loads the file and sizes picView to it; picFrame_Resize then places
 * picView, sets both bars and stores the pan in the tab. Keys, the wheel and the bars themselves
 * change a bar's value, and krs_Change moves picView by the negative of it. frmMain owns the
 * window, creates it on demand and refuses to close it while fields.mListing is set.
 */
#include "browsers/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <cmath>

#include "browsers/KRScroll.h"
#include "browsers/TabStrip.h"
#include "controls/FileListBox.h"
#include "controls/VbInput.h"
#include "effects/EffectDialog.h"
#include "imaging/modGDIPlusResize.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "platform/Rounding.h"
#include "shell/basBrowseFolders.h"
#include "shell/basImageView.h"
#include "shell/basInitEntry.h"

namespace {

constexpr int kTpp = BrowserWindow::kTwipsPerPixel;

}  // namespace

// ---------------------------------------------------------------------------------------
// The window

PictureBrowserWindow::PictureBrowserWindow(BrowserHost& host, BrowserFields& fields)
    : BrowserWindow(host, fields) {
    setObjectName("frmMain");
    setWindowTitle("Select a picture to open");
    picturePreview_ = true;
    btnOpen->setText("Open");
    btnOpen->setGeometry(5160 / kTpp, 0, 1335 / kTpp, 495 / kTpp);
    // Deleting a child widget also takes it out of its parent; the pointer is cleared so that it
    // does not dangle.
    delete Label1;
    Label1 = nullptr;
    // The file menu's Open Current Image and the "Edit" key already end in CloseBrowser.

    krsHorz = new KRScroll(Qt::Horizontal, picFrame, "krsHorz");
    krsVert = new KRScroll(Qt::Vertical, picFrame, "krsVert");
    // The horizontal bar leaves the corner under the vertical one free.
    krsHorz->SetOverlap(long(krsVert->width()) * kTpp);
    // Lets the picture take the keyboard focus, which the bars' handlers pass to it, so that
    // eventFilter sees its key presses.
    picView->setFocusPolicy(Qt::StrongFocus);
    for (KRScroll* bar : {krsHorz, krsVert}) {
        // Change and Scroll share one handler, so the picture moves on either signal.
        connect(bar, &KRScroll::Change, this, [this, bar] { krs_Change(bar); });
        connect(bar, &KRScroll::Scroll, this, [this, bar] { krs_Change(bar); });
        connect(bar, &KRScroll::KeyDown, this, [this](int& k, int s) { krs_KeyDown(k, s); });
        connect(bar, &KRScroll::MouseWheel, this, [this, bar](int, int n, int) { krs_MouseWheel(bar, n); });
    }
}

void PictureBrowserWindow::pointAtStartFolder() {
    std::string s = basInitEntry::ReadIniEntry("Recent Files", "File 1", gDataFolder);
    // A recorded folder that no longer exists gives way to gDataFolder.
    if (!basInitEntry::PathExists(s)) s = gDataFolder;
    filFiles->setExistingPath(QString::fromStdString(s));
}

void PictureBrowserWindow::placePreviewFrame() {
    // ClientRect is in the strip's own coordinates; adding the strip's position turns it into
    // those of the strip's parent, in which picFrame is placed.
    const QRect c = tbsMain->ClientRect().translated(tbsMain->pos());
    // The client area must be more than 12 pixels higher than the horizontal bar. With a bar of 17
    // pixels, 30 is enough and 29 hides the frame.
    if (c.height() - krsHorz->height() - 12 > 0) {
        picFrame->setGeometry(c.left() + 2, c.top() + 4, c.width() - 4, c.height() - 6);
        picFrame->show();
        picFrame->raise();
    } else {
        picFrame->hide();
    }
}

TabInfo* PictureBrowserWindow::selectedTab() {
    const int i = tbsMain->Selected();
    // mTabs is indexed by tab number, so entry 0 belongs to no tab and n tabs need n + 1 entries.
    // The pointer leads into mTabs and should not be kept while that changes.
    return i >= 1 && size_t(i) < f_.mTabs.size() ? &f_.mTabs[size_t(i)] : nullptr;
}

// The bar's range is the number of pixels that do not fit. A view of 500 in 300 visible pixels,
// starting at -40, gives a maximum of 200, a value of 40 and a large change of 150, and returns
// 40. When everything fits, the bar is disabled and keeps its old range.
long PictureBrowserWindow::fitBar(KRScroll* bar, int viewSize, int visible, int viewStart) {
    long over = rounding::RoundHalfEvenTo<long>(double(viewSize) - visible);
    if (over <= 0) over = 0;
    bar->SetEnabled(over > 0);
    if (bar->Enabled()) {
        bar->SetMax(over);
        bar->SetValue(-viewStart);
        bar->SetSmallChange(5);
        bar->SetLargeChange(rounding::RoundHalfEvenTo<long>(visible / 2.0));
    }
    return -viewStart;
}

void PictureBrowserWindow::picFrame_Resize() {
    if (!krsHorz || !krsVert) return;
    const int W = picFrame->width(), H = picFrame->height();
    const int bw = krsVert->width(), bh = krsHorz->height();
    // The space for the picture leaves out both bars, even when they are disabled.
    const int aw = W - bw, ah = H - bh;
    krsVert->setGeometry(W - bw, 0, bw, H - bh);
    // The bar runs the full width; the overlap set in the constructor keeps its end clear of the
    // corner.
    krsHorz->setGeometry(0, H - bh, W, bh);
    krsVert->raise();
    krsHorz->raise();

    // A picture that fits sits at the corner; one that overflows keeps its pan, but never
    // shows blank space past its far edge.
    int left = picView->x(), top = picView->y();
    // With 300 pixels available, a picture 500 wide at -250 would end at 250; it is moved to 300 -
    // 500 = -200, where its right edge meets the bar.
    if (aw >= picView->width())
        left = 0;
    else if (aw > picView->width() + left)
        left = aw - picView->width();
    if (ah >= picView->height())
        top = 0;
    else if (ah > picView->height() + top)
        top = ah - picView->height();
    picView->move(left, top);

    // Setting a bar's range and value can raise its Change signal. The flag makes krs_Change
    // ignore that, which would otherwise move the picture and store a pan from a half-set bar.
    f_.mSuppressScroll = true;
    const long scrollX = fitBar(krsHorz, picView->width(), aw, left);
    const long scrollY = fitBar(krsVert, picView->height(), ah, top);
    if (TabInfo* tab = selectedTab()) {
        tab->ScrollX = scrollX;
        tab->ScrollY = scrollY;
    }
    f_.mSuppressScroll = false;
    sbrPanels[1]->setMinimumWidth(lvwFiles->width() + 4);
}

void PictureBrowserWindow::krs_Change(KRScroll* bar) {
    if (f_.mSuppressScroll) return;
    // The value is the number of pixels hidden at the left or top, so a value of 40 puts the view
    // at -40.
    const long p = bar->Value();
    TabInfo* tab = selectedTab();
    if (bar == krsHorz) {
        picView->move(int(-p), picView->y());
        if (tab) tab->ScrollX = p;
    } else {
        picView->move(picView->x(), int(-p));
        if (tab) tab->ScrollY = p;
    }
}

void PictureBrowserWindow::krs_KeyDown(int& KeyCode, int Shift) {
    picView->setFocus();
    picView_KeyDown(KeyCode, Shift);
    // The key has been dealt with, and the bar gets 0 back through the reference.
    KeyCode = 0;
}

void PictureBrowserWindow::krs_MouseWheel(KRScroll* bar, int Steps) {
    picView->setFocus();
    // With the small change of 5 from fitBar, each step moves 10 pixels; the sign of Steps gives
    // the direction.
    bar->MoveBy(bar->SmallChange() * 2 * Steps);
}

void PictureBrowserWindow::picView_KeyDown(int& KeyCode, int) {
    // The codes are virtual key codes: 37 to 40 for left, up, right and down, 33 and 34 for page
    // up and page down. The page keys pan vertically only. The picture itself is moved by
    // krs_Change when the bar reports its new value.
    switch (KeyCode) {
        case 37:
            krsHorz->MoveBy(-krsHorz->SmallChange());
            break;
        case 39:
            krsHorz->MoveBy(krsHorz->SmallChange());
            break;
        case 38:
            krsVert->MoveBy(-krsVert->SmallChange());
            break;
        case 40:
            krsVert->MoveBy(krsVert->SmallChange());
            break;
        case 33:
            krsVert->MoveBy(-krsVert->LargeChange());
            break;
        case 34:
            krsVert->MoveBy(krsVert->LargeChange());
            break;
        default:
            break;
    }
}

bool PictureBrowserWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == picView && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Qt's key values differ from the codes picView_KeyDown compares with, so they are
        // translated first.
        int code = vbinput::vbKeyCode(key->key());
        picView_KeyDown(code, vbinput::vbShift(key->modifiers()));
        // Each key press on the picture ends here, including keys that pan nothing.
        return true;
    }
    return BrowserWindow::eventFilter(watched, e);
}

void PictureBrowserWindow::ShowTabPicture() {
    basImageView::WaitCursor wait;
    const TabInfo* tab = selectedTab();
    const QString path = tab ? tab->Path : QString();
    // The pointer branch reads back whatever pixmap picView holds, so the previous tab's picture
    // must be gone before anything is drawn.
    picView->clear();
    // Icons and pointers are told by the file's extension, not by a text anywhere in the path.
    const std::string suffix = QFileInfo(path).suffix().toStdString();
    const pictureformats::PictureFormat* format = pictureformats::OfExtension(suffix);
    QPixmap shown;
    if (format && format->icon) {
        int w = 32, h = 32;
        if (auto icon =
                modGDIPlusResize::LoadPictureAtSize(QFile::encodeName(path).toStdString(), w, h, 0, false))
            shown = QPixmap::fromImage(effects::ImageFromPicture(*icon));
    } else if (pictureformats::OfPointerExtension(suffix)) {
        DrawAssociatedIcon(path, picView);
        shown = picView->pixmap();
    } else {
        Picture picture;
        if (codec::LoadPicture(QFile::encodeName(path).toStdString(), picture) == GpStatus::Ok)
            shown = QPixmap::fromImage(effects::ImageFromPicture(picture));
    }
    if (shown.isNull()) {
        // A file that cannot be read leaves the view empty.
        picView->clear();
        // A view of size 0 leaves nothing to scroll, so the next picFrame_Resize disables both
        // bars.
        picView->resize(0, 0);
        sbrPanels[2]->setText("");
        return;
    }
    picView->setPixmap(shown);
    // picFrame_Resize works from the size of picView, not of the pixmap, so it has to run after
    // this for the bars to fit the new picture.
    picView->resize(shown.size());
    picView->show();
    sbrPanels[2]->setText("Size: " + QString::number(picView->width()) + " x " +
                          QString::number(picView->height()) + " pixels");
}

// ---------------------------------------------------------------------------------------
// The host

frmMain& frmMain::instance() {
    static frmMain browser;
    return browser;
}

PictureBrowserWindow& frmMain::Window() {
    if (!window_) {
        window_ = std::make_unique<PictureBrowserWindow>(*this, fields);
        // window_ is set before the form loads, so calls back into this host during Form_Load,
        // such as PathChange, find the window.
        window_->Form_Load();
    }
    return *window_;
}

void frmMain::Show() {
    Window().show();
}

void frmMain::Unload() {
    if (!window_ || fields.mListing) return;
    BrowserWindow::Discard(std::move(window_));
}

void frmMain::ChooseTabPicture() {
    if (!window_) return;
    const int i = window_->tbsMain->Selected();
    // With no valid tab the path is emptied, so an earlier value is not taken for a choice.
    gImageFolder =
        i >= 1 && size_t(i) < fields.mTabs.size() ? fields.mTabs[size_t(i)].Path.toStdString() : "";
}

void frmMain::CloseBrowser() {
    // Tested here as well as in Unload, so that gImageFolder stays unchanged when the window has
    // to stay.
    if (!window_ || fields.mListing) return;
    // Has to come before Unload, because the selected tab is read from the window.
    ChooseTabPicture();
    Unload();
}

void frmMain::ExitProgram() {
    Unload();
    BrowserWindow::EndProgram();
}

void frmMain::PathChange() {
    if (window_) window_->sbrPanels[1]->setText(window_->CurrentFolder());
}

void frmMain::SelectFolder() {
    if (fields.mListing || !window_) return;
    PictureBrowserWindow& w = *window_;
    const QString r = basBrowseFolders::BrowseFolder(&w, "Select an Image Folder", w.filFiles->Path());
    // The dialog lets events run: the window may have gone meanwhile.
    if (window_.get() != &w) return;
    if (!r.isEmpty() && w.filFiles->setExistingPath(r)) {
        fields.mLastItem = -1;
        QString folder = r;
        // The recent entries are compared with a closing '/': "/pics/a" is looked up as
        // "/pics/a/", ignoring case.
        if (!folder.endsWith('/')) folder += '/';
        bool found = false;
        for (int i = 0; i <= w.mnuRecent_Folders->UBound(); ++i) {
            QAction* entry = w.mnuRecent_Folders->Item(i);
            entry->setChecked(false);
            if (entry->text().toLower() == folder.toLower()) found = true;
        }
        // A folder already in the menu is updated even while logging is switched off.
        if (w.mnuRecent_Logging->isChecked() || found)
            basInitEntry::UpdateRecentFiles(folder, *w.mnuRecent_Folders, 8, 60);
        w.ListFiles();
        w.lvwFiles_ItemClick(w.SelectedItem());
    }
    // Runs after a cancelled choice too; only the new listing depends on a picked folder.
    w.UpdateControls();
}
