// Next and previous picture of the folder: each step lists the folder again, finds the picture
// on screen in the listing and opens the neighbour through OpenImage, stepping over files
// that cannot be read. A file whose header reads but that OpenImage cannot open is reported
// by OpenImage once; that step ends there, and the next one goes past it.
#include <QToolButton>
#include <functional>

#include "controls/CandyButton.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmVesk.h"
#include "output/PictureBox.h"
#include "shell/basThumbs.h"

namespace {

// Position of `name` in the listing (exact comparison, letter case counts); -1 when absent.
int FindListed(const FileListBox& list, const QString& name) {
    if (name.isEmpty()) return -1;
    for (int i = 0; i < list.ListCount(); ++i) {
        if (list.List(i) == name) return i;
    }
    return -1;
}

// Whether a picture a step may open lies strictly between `from` and the end of the listing in
// direction `step`.
bool SteppableBeyond(const FileListBox& list, const QString& folder, int from, int step,
                     const std::function<bool(const QString&)>& steppable) {
    for (int j = from + step; j >= 0 && j < list.ListCount(); j += step) {
        if (steppable(folder + list.List(j))) return true;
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
    stepInFolder(1);
}

void frmVesk::btnPrevious_Click() {
    stepInFolder(-1);
}

void frmVesk::stepInFolder(int step) {
    ensureHooks();
    if (mStepping || mOpeningFromStrip) return;
    CommandGuard guard(mResizing);
    if (!guard.entered()) return;
    Busy busy(mStepping);
    const QString folder = stripFolder();
    lstsearch->setPath(folder);
    const QString current = currentStripName();
    const int i = FindListed(*lstsearch, current);
    const int last = lstsearch->ListCount() - 1;
    if (i < 0 || (step < 0 && i == 0)) return;
    if (step > 0 && i == last) {
        btnNext->hide();
        return;
    }
    btnNext->show();
    if (step < 0) basThumbs::ShowSaveWait(true, "Opening " + current);
    const auto steppable = [this](const QString& path) { return Steppable(path); };
    // The last file the step tried: the picture it opened, or the one OpenImage reported.
    int reached = -1;
    bool opened = false;
    for (int j = i + step; j >= 0 && j <= last; j += step) {
        const int result = openListed(folder + lstsearch->List(j));
        if (result < 0) break;  // the user kept the picture on screen
        if (result == 0) continue;
        reached = j;
        opened = result == 1;
        break;
    }
    basThumbs::ShowSaveWait(false, QString());
    if (reached < 0) {
        // Nothing that way can be opened.
        (step > 0 ? btnNext : btnPrevious)
            ->setVisible(SteppableBeyond(*lstsearch, folder, i, step, steppable));
        return;
    }
    if (opened) (step > 0 ? btnPrevious : btnNext)->show();
    (step > 0 ? btnNext : btnPrevious)
        ->setVisible(SteppableBeyond(*lstsearch, folder, reached, step, steppable));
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
    const auto steppable = [this](const QString& path) { return Steppable(path); };
    btnNext->setVisible(SteppableBeyond(*lstsearch, folder, i, 1, steppable));
    btnPrevious->setVisible(SteppableBeyond(*lstsearch, folder, i, -1, steppable));
}
