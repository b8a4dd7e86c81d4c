// Next and previous picture of the folder: each step lists the folder again, finds the picture
// on screen in the listing and opens the neighbour through OpenImage, stepping over files
// that cannot be read.
#include <QToolButton>

#include "batch/PictureBox.h"
#include "controls/CandyButton.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmVesk.h"
#include "platform/PictureCodec.h"
#include "shell/basThumbs.h"

namespace {

bool Readable(const QString& path) {
    int w = 0, h = 0;
    return codec::ReadPictureSize(path.toStdString(), w, h) == GpStatus::Ok;
}

// Position of `name` in the listing (exact comparison, letter case counts); -1 when absent.
int FindListed(const FileListBox& list, const QString& name) {
    if (name.isEmpty()) return -1;
    for (int i = 0; i < list.ListCount(); ++i) {
        if (list.List(i) == name) return i;
    }
    return -1;
}

// Whether a readable picture lies strictly between `from` and the end of the listing in
// direction `step`.
bool ReadableBeyond(const FileListBox& list, const QString& folder, int from, int step) {
    for (int j = from + step; j >= 0 && j < list.ListCount(); j += step) {
        if (Readable(folder + list.List(j))) return true;
    }
    return false;
}

// Resets a flag when a step ends, however it ends.
struct Busy {
    explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
    ~Busy() { flag_ = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    bool& flag_;
};

}  // namespace

// The picture on screen as the strip names it: the selected button's file.
QString frmVesk::currentStripName() const {
    const int index = lngCurrentThumb >= 0 && lngCurrentThumb < int(optThumb.size()) ? lngCurrentThumb : 0;
    return optThumb[size_t(index)]->property("Tag").toString();
}

void frmVesk::btnNext_Click() {
    ensureHooks();
    if (mStepping || mOpeningFromStrip) return;
    CommandGuard guard(mResizing);
    if (!guard.entered()) return;
    Busy busy(mStepping);
    const QString folder = stripFolder();
    lstsearch->setPath(folder);
    const int i = FindListed(*lstsearch, currentStripName());
    if (i < 0) return;
    const int last = lstsearch->ListCount() - 1;
    if (i == last) {
        btnNext->hide();
        return;
    }
    btnNext->show();
    int opened = -1;
    for (int j = i + 1; j <= last; ++j) {
        const int result = openListed(folder + lstsearch->List(j));
        if (result < 0) return;  // the user kept the picture on screen
        if (result == 1) {
            opened = j;
            break;
        }
    }
    basThumbs::ShowSaveWait(false, QString());
    if (opened < 0) {
        // Nothing after the current picture can be read.
        btnNext->hide();
        return;
    }
    btnPrevious->show();
    btnNext->setVisible(ReadableBeyond(*lstsearch, folder, opened, 1));
}

void frmVesk::btnPrevious_Click() {
    ensureHooks();
    if (mStepping || mOpeningFromStrip) return;
    CommandGuard guard(mResizing);
    if (!guard.entered()) return;
    Busy busy(mStepping);
    const QString folder = stripFolder();
    lstsearch->setPath(folder);
    const QString current = currentStripName();
    const int i = FindListed(*lstsearch, current);
    if (i <= 0) return;
    btnNext->show();
    basThumbs::ShowSaveWait(true, "Opening " + current);
    int opened = -1;
    for (int j = i - 1; j >= 0; --j) {
        const int result = openListed(folder + lstsearch->List(j));
        if (result < 0) break;
        if (result == 1) {
            opened = j;
            break;
        }
    }
    basThumbs::ShowSaveWait(false, QString());
    if (opened < 0) {
        btnPrevious->setVisible(ReadableBeyond(*lstsearch, folder, i, -1));
        return;
    }
    btnPrevious->setVisible(ReadableBeyond(*lstsearch, folder, opened, -1));
}

void frmVesk::mnuNext_Click() {
    btnNext_Click();
}

void frmVesk::mnuPrevious_Click() {
    btnPrevious_Click();
}

// After a thumbnail click: Next shows when a readable picture follows the shown one in the
// folder's listing, Previous when one comes before it.
void frmVesk::showNextPreviousFor(const QString& name) {
    const QString folder = stripFolder();
    lstsearch->setPath(folder);
    const int i = FindListed(*lstsearch, name);
    if (i < 0) return;
    btnNext->setVisible(ReadableBeyond(*lstsearch, folder, i, 1));
    btnPrevious->setVisible(ReadableBeyond(*lstsearch, folder, i, -1));
}
