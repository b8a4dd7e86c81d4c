#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include "batch/FrmMultiAdd.h"
#include "batch/FrmMultiEditWizAdd.h"
#include "batch/WizardBusy.h"
#include "batch/WizardWidgets.h"
#include "batch/frmMultiEditWiz.h"
#include "browsers/frmMainFolders.h"
#include "controls/CandyButton.h"
#include "platform/Globals.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/NativeNames.h"
#include "platform/qt/QuestionService.h"
#include "shell/DialogPlacement.h"

// Adding pictures by hand and the loading window with its preview copies.

namespace {

using wizardui::DoEvents;
using wizardui::WithSlash;

// The picture list's selected row: the current row when it is selected, else the first
// selected one; nullptr when no row is selected.
QTreeWidgetItem* SelectedRow(QTreeWidget* list) {
    QTreeWidgetItem* current = list->currentItem();
    if (current && current->isSelected()) return current;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected()) return list->topLevelItem(i);
    return nullptr;
}

// The rotation of a picture added by hand: the page's choice when it applies to all.
QString RotationForAdded(const frmMultiEditWiz& w) {
    const QString chosen = w.chkRotateAll->isChecked() ? w.CheckedRotation() : QString();
    return chosen.isEmpty() ? QString("None") : chosen;
}

// Offers those of `listed` (names in the source folder) that the picture list does not hold
// (compared exactly) in the adding window, with the first offered picture previewed; false
// when the window offers nothing.
bool OfferMissing(const frmMultiEditWiz& w, const std::vector<QString>& listed) {
    std::vector<QString> missing;
    for (const QString& name : listed)
        if (w.lvDragDrop->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive, 0).isEmpty())
            missing.push_back(name);
    FrmMultiEditWizAdd& adding = FrmMultiEditWizAdd::Load();
    if (!adding.Offer(missing)) return false;
    adding.LoadImage(WithSlash(w.txtSrcFolder->text()) + adding.lstFiles->topLevelItem(0)->text(0));
    if (!adding.isVisible()) dialogplacement::CentreOn(&adding, &w);
    adding.show();
    adding.raise();
    return true;
}

}  // namespace

void frmMultiEditWiz::wireAdding() {
    connect(cmdAdd, &CandyButton::Click, this, &frmMultiEditWiz::cmdAdd_Click);
    // The adding window serves this wizard only: it goes when the wizard goes.
    connect(this, &QObject::destroyed, [] { FrmMultiEditWizAdd::Unload(); });
}

void frmMultiEditWiz::cmdAdd_Click() {
    if (Busy()) return;
    // A fresh listing of the source folder through the file filter, so pictures removed from
    // the list since the folder page are offered again.
    gImageFolder = WithSlash(txtSrcFolder->text()).toStdString();
    frmMainFolders& folders = frmMainFolders::instance();
    if (!folders.FillList()) {
        QuestionService::instance().msgBox(
            "The folder you have chosen to resize pictures from does not appear to exist, please check to "
            "see that you have entered the correct path to the folder.",
            vb::vbOKOnly, QCoreApplication::applicationName(), this);
        return;
    }
    BrowserRows& rows = folders.Rows();
    std::vector<QString> names;
    for (int i = 0; i < rows.Count(); ++i) names.push_back(rows.Text(i));
    if (!OfferMissing(*this, names))
        QuestionService::instance().msgBox("All Pictures from folder are already added.", vb::vbOKOnly,
                                           QCoreApplication::applicationName(), this);
}

void frmMultiEditWiz::AddPictures(const std::vector<QString>& offered, const std::vector<bool>& chosen) {
    if (Busy() || unloadPending_ || chosen.size() != offered.size()) return;
    WizardBusy busy(*this);
    setWorking(true);
    const QString source = WithSlash(txtSrcFolder->text());
    const int n = static_cast<int>(offered.size());
    std::vector<std::string> paths;
    for (int i = 0; i < n; ++i)
        if (chosen[static_cast<size_t>(i)])
            paths.push_back(nativenames::ToBytes(source + offered[static_cast<size_t>(i)]));
    FrmMultiAdd::Load(*this).show();
    previewCopies_.MakeAhead(paths);
    const QString rotation = RotationForAdded(*this);
    const QString effect = ChkEffectApplyAll->isChecked() ? cboEffect->currentText() : QString("None");
    int added = 0;
    for (int i = 0; i < n; ++i) {
        DoEvents();
        if (stopped()) break;
        if (CancelAdding) {
            CancelAdding = false;
            FrmMultiAdd::Unload();
            break;
        }
        if (FrmMultiAdd* loading = FrmMultiAdd::Instance()) loading->ShowStep(i + 1, n);
        DoEvents();
        if (!chosen[static_cast<size_t>(i)]) continue;
        const QString& name = offered[static_cast<size_t>(i)];
        seamLoadingWindowAddImage(source + name);
        DoEvents();
        if (stopped()) break;
        // Before the selected row, so several pictures keep their order in front of it.
        QTreeWidgetItem* before = SelectedRow(lvDragDrop);
        QTreeWidgetItem* row = AddPictureRow(name, rotation, effect);
        if (before) {
            lvDragDrop->takeTopLevelItem(lvDragDrop->indexOfTopLevelItem(row));
            lvDragDrop->insertTopLevelItem(lvDragDrop->indexOfTopLevelItem(before), row);
        }
        ++added;
        DoEvents();
    }
    previewCopies_.StopAhead();
    if (stopped()) {
        FrmMultiAdd::Unload();
        return;
    }
    if (QTreeWidgetItem* selected = SelectedRow(lvDragDrop)) LoadImage(source + selected->text(0), true);
    // Add stays while more than one picture was offered, and while an offered one is still out.
    cmdAdd->setVisible(n > 1 || added < n);
    FrmMultiAdd::Unload();
    setWorking(false);
}

void frmMultiEditWiz::seamShowLoadingWindow() {
    FrmMultiAdd& loading = FrmMultiAdd::Load(*this);
    loading.show();
    loading.raise();
}

void frmMultiEditWiz::seamLoadingWindowAddImage(const QString& path) {
    if (FrmMultiAdd* loading = FrmMultiAdd::Instance()) {
        loading->AddImage(path);
        // The window may have gone while the picture loaded.
        if (FrmMultiAdd* still = FrmMultiAdd::Instance()) still->HidePicture();
        return;
    }
    // The window was closed by its Cancel during this picture: its copy is still made.
    batch::MadeCopy made;
    previewCopies_.Take(nativenames::ToBytes(path), made, [this] { return stopped(); });
}

void frmMultiEditWiz::seamHideLoadingWindow() {
    if (FrmMultiAdd* loading = FrmMultiAdd::Instance()) loading->hide();
}

void frmMultiEditWiz::seamShowAddingWindow(const std::vector<QString>& names) {
    OfferMissing(*this, names);
}
