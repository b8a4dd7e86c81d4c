#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "batch/frmMultiEditWiz.h"
#include "batch/frmWarningNewName.h"
#include "browsers/frmMainFolders.h"
#include "platform/Globals.h"
#include "platform/Rounding.h"
#include "platform/qt/QuestionService.h"
#include "shell/LocaleNumbers.h"
#include "shell/clsFileSystem.h"

// The folders page: browsing for the folders, the numbering check and the new-name question.
// The subfolder listing is batch::ListSubFolders.

namespace {

// Asks the folder browser for a folder, starting in the one the box names. A chosen folder is
// the browser's current folder (gImageFolder) and goes into the box; Cancel leaves the box alone.
void BrowseInto(QLineEdit* box) {
    if (!frmMainFolders::instance().Browse(box->text())) return;
    box->setText(QString::fromStdString(clsFileSystem().GetPath(gImageFolder)));
}

}  // namespace

void frmMultiEditWiz::wireFolders() {
    connect(Command1, &QPushButton::clicked, this, &frmMultiEditWiz::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmMultiEditWiz::Command2_Click);
}

void frmMultiEditWiz::Command1_Click() {
    BrowseInto(txtSrcFolder);
}

void frmMultiEditWiz::Command2_Click() {
    BrowseInto(txtTgtFolder);
}

int frmMultiEditWiz::CheckNumbersInFolder(const QString& folder) const {
    const QString name = txtRenameFiles->text();
    if (name.isEmpty()) return 0;
    const std::string exact = name.toStdString();
    const QString lowerName = name.toLower();
    const clsFileSystem files;
    int best = 0;
    for (const std::string& path : files.AllFilesInFolders(folder.toStdString(), false)) {
        // The name is looked for case-sensitively anywhere in the path, the folder part included.
        if (path.empty() || path.find(exact) == std::string::npos) continue;
        QString rest = QString::fromStdString(files.GetFileBaseName(path, false)).toLower();
        rest.remove(lowerName);
        // The run writes "<name>_<number>"; names typed as "<name><number>" count as well.
        if (rest.startsWith('_')) rest.remove(0, 1);
        const std::optional<double> number = localenumbers::Parse(rest);
        if (!number) continue;
        // Halves round to the even neighbour; a number beyond 32 bits is no running number.
        const double whole = rounding::RoundHalfEven(*number);
        if (whole > INT_MAX || whole < INT_MIN) continue;
        best = std::max(best, static_cast<int>(whole));
    }
    return best;
}

void frmMultiEditWiz::RemovePicturesAsking() {
    if (lvDragDrop->topLevelItemCount() == 0) return;
    const int answer = QuestionService::instance().msgBox(
        "This action will remove the picture from the list. \nAre you sure you want to remove it?",
        vb::vbYesNo | vb::vbQuestion, QCoreApplication::applicationName(), this);
    if (answer != vb::vbYes) return;
    // After the question it is the Remove button's removal: the same rows, order index and preview.
    btnRemove_Click();
}

void frmMultiEditWiz::RefreshCaption() {
    ShowCaption();
}

int frmMultiEditWiz::seamCheckNumbersInFolder(const QString& folder) const {
    return CheckNumbersInFolder(folder);
}

bool frmMultiEditWiz::seamAskNewNameNumbering(int highest, bool& overwrite) {
    (void)highest;
    frmWarningNewName question(this);
    QuestionService::instance().execDialog(question);
    if (gNewNameCancelled) {
        gNewNameCancelled = false;
        return false;
    }
    overwrite = gNewNameOverwrite;
    return true;
}
