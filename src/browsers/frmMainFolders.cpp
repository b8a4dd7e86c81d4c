/*
 * Lets other code pick and list a picture folder, with gImageFolder carrying the folder in and
 * out. Browse asks for a folder, lists it and closes the window again; FillList lists the folder
 * in gImageFolder with the filter dialog's pattern and leaves the window loaded, so that its rows
 * can be read through Rows. The window is created on demand, and both calls return false while
 * fields.mListing is set.
 */
#include "browsers/frmMainFolders.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QTreeWidget>

#include "browsers/frmFileFilter.h"
#include "controls/FileListBox.h"
#include "platform/Globals.h"
#include "shell/basBrowseFolders.h"

namespace {

// The rows as the wizard and the batch engine see them: text and tag of each list item.
class ListRows : public BrowserRows {
public:
    explicit ListRows(frmMainFolders& owner) : owner_(owner) {}
    int Count() override { return list()->topLevelItemCount(); }
    QString Text(int row) override {
        // A row out of range gives a null item, answered with an empty text here and in Tag, and
        // ignored in SetTag.
        const QTreeWidgetItem* it = list()->topLevelItem(row);
        return it ? it->text(0) : QString();
    }
    QString Tag(int row) override {
        const QTreeWidgetItem* it = list()->topLevelItem(row);
        return it ? it->data(0, Qt::UserRole).toString() : QString();
    }
    void SetTag(int row, const QString& tag) override {
        if (QTreeWidgetItem* it = list()->topLevelItem(row)) it->setData(0, Qt::UserRole, tag);
    }
    void Clear() override { list()->clear(); }
    int Add(const QString& text, const QString& tag) override {
        // Creating the item with the list as parent adds it there and makes the list its owner.
        auto* it = new QTreeWidgetItem(list());
        it->setText(0, text);
        it->setData(0, Qt::UserRole, tag);
        return list()->indexOfTopLevelItem(it);
    }

private:
    // Looked up on each call, not stored, because the window can be discarded and created anew
    // while this object lives on. The call loads the window when there is none.
    QTreeWidget* list() { return owner_.Window().lvwFiles; }
    frmMainFolders& owner_;
};

}  // namespace

frmMainFolders& frmMainFolders::instance() {
    static frmMainFolders browser;
    return browser;
}

frmMainFolders::frmMainFolders() : rows_(std::make_unique<ListRows>(*this)) {}

BrowserWindow& frmMainFolders::Window() {
    if (!window_) {
        window_ = std::make_unique<BrowserWindow>(*this, fields);
        window_->Form_Load();
    }
    return *window_;
}

BrowserRows& frmMainFolders::Rows() {
    Window();
    return *rows_;
}

void frmMainFolders::UpdateControls() {
    Window().UpdateControls();
}

void frmMainFolders::Unload() {
    // A listing that lets events run keeps its window until it is done.
    if (!window_ || fields.mListing) return;
    BrowserWindow::Discard(std::move(window_));
}

bool frmMainFolders::Browse(const QString& StartPath) {
    if (fields.mListing) return false;
    BrowserWindow& w = Window();
    const QString chosen = basBrowseFolders::BrowseFolder(&w, "Select an Image Folder", StartPath);
    // The dialog lets events run: the window may have gone meanwhile.
    if (window_.get() != &w) return false;
    // An empty result means no choice; a folder that the file list refuses counts as not picked
    // either.
    const bool picked = !chosen.isEmpty() && w.filFiles->setExistingPath(chosen);
    if (picked) {
        fields.mLastItem = -1;
        // Browsing never logs the folder; only FillList does.
        for (int i = 0; i <= w.mnuRecent_Folders->UBound(); ++i)
            w.mnuRecent_Folders->Item(i)->setChecked(false);
        w.ListFiles();
        w.lvwFiles_ItemClick(w.SelectedItem());
    }
    w.UpdateControls();
    // The window closes in either case, but only a picked folder is handed back. The reference w
    // must not be used after this.
    closeBrowser(picked);
    return picked;
}

bool frmMainFolders::FillList() {
    if (fields.mListing) return false;
    // Copied first, because moving the file list to the folder can change gImageFolder through
    // PathChange.
    QString folder = QString::fromStdString(gImageFolder);
    if (folder.isEmpty()) {
        Window().UpdateControls();
        return false;
    }
    BrowserWindow& w = Window();
    if (!w.filFiles->setExistingPath(folder)) return false;
    fields.mLastItem = -1;
    if (!folder.endsWith('/')) folder += '/';
    // The batch engine joins gImageFolder and a row's text: it always ends in '/', also when
    // the list was already on that folder and raised no path change.
    gImageFolder = w.CurrentFolder().toStdString();

    bool logged = false;
    for (int i = 0; i <= w.mnuRecent_Folders->UBound(); ++i) {
        QAction* entry = w.mnuRecent_Folders->Item(i);
        entry->setChecked(false);
        // Compared with the path in the entry's data, not with its visible text.
        if (entry->data().toString().toLower() == folder.toLower()) logged = true;
    }
    if (w.mnuRecent_Logging->isChecked() || logged)
        basInitEntry::UpdateRecentFiles(folder, *w.mnuRecent_Folders, 8, 60);

    // Has to precede ListFiles for the rows to follow the filter. If no filter dialog is loaded,
    // Get creates a hidden one whose defaults give every picture type.
    w.filFiles->setPattern(frmFileFilter::Get().FilePattern());
    w.ListFiles();
    w.lvwFiles_ItemClick(w.SelectedItem());
    w.UpdateControls();
    return true;
}

void frmMainFolders::SelectFolder() {
    // Unlike in the picture browser, choosing a folder here also closes the window.
    Browse("");
}

void frmMainFolders::CloseBrowser() {
    closeBrowser(true);
}

void frmMainFolders::closeBrowser(bool handBack) {
    if (!window_ || fields.mListing) return;
    // The folder is read from the window, so this must happen before Unload.
    if (handBack) gImageFolder = window_->CurrentFolder().toStdString();
    Unload();
}

void frmMainFolders::ExitProgram() {
    Unload();
    BrowserWindow::EndProgram();
}

void frmMainFolders::PathChange() {
    if (!window_) return;
    const QString folder = window_->CurrentFolder();
    window_->sbrPanels[1]->setText(folder);
    // While the window loads, its starting folder must not replace the folder a caller has put in
    // gImageFolder.
    if (!fields.mLoading) gImageFolder = folder.toStdString();
}
