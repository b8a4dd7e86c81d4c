// The picture folder: the user picks a folder, its pictures are listed in the hidden file list
// and shown as the thumbnail strip. Also the output folder of the CD slide show.
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTabBar>

#include "mainwindow/MainWindowGlobals.h"
#include "mainwindow/frmVesk.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"
#include "platform/qt/Desktop.h"
#include "shell/basBrowseFolders.h"
#include "shell/basInitEntry.h"
#include "shell/clsFileSystem.h"

namespace {

// The user's pictures folder, ending in '/'; the home folder when there is none.
std::string DefaultPicturesFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    if (!folder.endsWith('/')) folder += '/';
    return folder.toStdString();
}

// Lists `folder` into the strip: the hidden file list, gFolderFiles, the thumbnails, and the
// folder remembered as "Main"/"Last Path". A folder that cannot be listed changes nothing more.
void ListPictureFolder(frmVesk& w, const QString& folder) {
    if (!QFileInfo(folder).isDir()) return;
    w.filHidden->setPath(folder);
    gFolderFiles.clear();
    for (int i = 0; i < w.filHidden->ListCount(); ++i) {
        gFolderFiles.push_back(w.filHidden->List(i).toStdString());
        desktop::DoEvents();
    }
    w.CreateThumbs();
    w.picSlide->show();
    basInitEntry::WriteIniEntry("Main", "Last Path", gBrowseStartFolder);
}

}  // namespace

void frmVesk::Browse(bool Flag) {
    (void)Flag;
    ensureHooks();
    if (gBrowseStartFolder.empty()) gBrowseStartFolder = DefaultPicturesFolder();
    const QString answer = basBrowseFolders::BrowseFolder(this, "Select a Folder with Images...",
                                                          QString::fromStdString(gBrowseStartFolder));
    gImageFolder = answer.toStdString();
    if (answer.isEmpty()) return;
    // The next dialog starts in the folder that holds the chosen one.
    gBrowseStartFolder = clsFileSystem().GetPath(answer.toStdString());
    if (gBrowseStartFolder.empty()) return;
    ListPictureFolder(*this, answer);
}

void frmVesk::BrowseOpenFolder(QString& Path) {
    ensureHooks();
    gImageFolder = Path.toStdString();
    Path = QString::fromStdString(clsFileSystem().GetPath(Path.toStdString()));
    if (!Path.isEmpty()) ListPictureFolder(*this, Path);
}

void frmVesk::btnOpenFolder_Click() {
    // The strip's panel shows, and the tab strip says so: before the folder is asked for, as it
    // does under the button, so the thumbnails show as they come also when File > Open Folder was
    // chosen on the Stats tab; and again once the strip is filled.
    const auto showStrip = [this] {
        const QSignalBlocker block(TabStrip1);
        TabStrip1->setCurrentIndex(0);
        showStripPanel(true);
    };
    showStrip();
    Browse();
    showStrip();
}

void frmVesk::mnuBrowse_Click() {
    Browse();
}

void frmVesk::mnuOpenFile_Click() {
    Browse();
}

bool frmVesk::ChooseOutputFolder(bool UseDefault) {
    const QString home = QDir::homePath() + '/';
    QString folder = home;
    if (!UseDefault)
        folder = basBrowseFolders::BrowseFolder(this, "Select a Folder to save images to...", home);
    if (folder.isEmpty()) return false;
    gOutputFolder = folder.toStdString();
    return true;
}
