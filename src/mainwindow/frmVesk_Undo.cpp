// The undo history: up to 25 steps, each a copy of the untouched copy as it stood after the
// step (a numbered file in this process's work folder) and a row of gUndoTable with the size
// settings. Going back restores both and applies the size again through cboQuickSize_Click.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QTreeWidget>
#include <cstdio>
#include <vector>

#include "controls/ucCanvas.h"
#include "imaging/mGDIpEx.h"
#include "mainwindow/UntouchedCopy.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmVesk.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/PictureCodec.h"
#include "platform/SharedFolderLinks.h"
#include "shell/clsFileSystem.h"

namespace {
constexpr int kMaxSteps = 25;

// Makes `target` name the same file as `source` (a second name of it, replacing `target` in one
// step), or a copy where the file system cannot; false when neither was possible. Every writer of
// these files replaces them whole, never in place, so the two names never change each other.
bool LinkOrCopy(const std::string& source, const std::string& target) {
    const std::string staged = target + ".link";
    sharedlinks::RemoveFile(staged);
    if (sharedlinks::Link(source, staged) == 0) {
        const bool renamed = sharedlinks::Rename(staged, target) == 0;
        // A rename onto another name of the same file leaves both names.
        sharedlinks::RemoveFile(staged);
        if (renamed) return true;
    }
    return clsFileSystem().CopyFile(source, target);
}

}  // namespace

std::string frmVesk::UndoStepPath(int number) const {
    untouchedcopy::Settle();
    return stepFile(number);
}

std::string frmVesk::stepFile(int number) const {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return gWorkFolder + "b" + std::to_string(lngWndHandle) + digits + ".dat";
}

void frmVesk::pvSaveUndoDIB(const QString& Name) {
    if (boolUndoing) return;
    const int n = lngUndoStep;
    // The step is the copy's file under a second name, made once the copy is written.
    untouchedcopy::AfterWrite([copy = untouchedFile(), step = stepFile(n)] { LinkOrCopy(copy, step); });
    std::array<std::string, 10> row{};
    row[0] = Name.toStdString();
    row[1] = SelectedQuickSize().toStdString();
    if (QTreeWidgetItem* sel = QuickSizeRow(SelectedQuickSize())) {
        row[2] = sel->text(1).toStdString();
        row[3] = sel->text(2).toStdString();
    }
    if (QTreeWidgetItem* custom = QuickSizeRow("Custom")) {
        row[4] = custom->text(1).toStdString();
        row[5] = custom->text(2).toStdString();
    }
    if (QTreeWidgetItem* original = QuickSizeRow("Original Size")) {
        row[6] = original->text(1).toStdString();
        row[7] = original->text(2).toStdString();
    }
    row[8] = cboScale->currentText().toStdString();
    if (n < kMaxSteps) gUndoTable[n + 1] = row;
    // The steps that could have been redone are gone.
    for (int k = n + 1; k <= lngUndoMax; ++k)
        untouchedcopy::AfterWrite([redo = stepFile(k)] { paths::DiscardWorkFile(redo); });
    if (n < kMaxSteps) {
        lngUndoStep = n + 1;
        lngUndoMax = lngUndoStep;
    } else {
        pvDropOldestUndo();
        gUndoTable[kMaxSteps] = row;
    }
    CheckUndoRedoState();
}

void frmVesk::pvDropOldestUndo() {
    std::vector<std::string> steps;
    for (int k = 0; k <= kMaxSteps; ++k) steps.push_back(stepFile(k));
    untouchedcopy::AfterWrite([steps] {
        paths::DiscardWorkFile(steps[0]);
        for (size_t k = 1; k < steps.size(); ++k) sharedlinks::Rename(steps[k], steps[k - 1]);
    });
    for (int r = 2; r <= kMaxSteps; ++r) gUndoTable[r - 1] = gUndoTable[r];
}

// Makes the step file `number` the untouched copy (which stays as it was when that file is
// missing or unreadable) and shows the copy's size in pixels. The picture read stays in memory as
// the copy's, so the chosen size applied next reads no file.
void frmVesk::restoreStep(int number) {
    const std::string stepFile = UndoStepPath(number);
    auto step = std::make_shared<Picture>();
    if (codec::LoadPicture(stepFile, *step) == GpStatus::Ok && !step->isNull() &&
        LinkOrCopy(stepFile, UntouchedCopyPath()))
        untouchedcopy::Keep(UntouchedCopyPath(), std::move(step));
    step.reset();
    int w = Canvas->DIB.Width(), h = Canvas->DIB.Height();
    if (const std::shared_ptr<const Picture> untouched = untouchedcopy::Load(UntouchedCopyPath())) {
        w = untouched->width;
        h = untouched->height;
    }
    lblNewHeight->setText(QString::number(h));
    lblNewWidth->setText(QString::number(w));
    cboScale->setCurrentText("Pixels");
}

// When the chosen size is refused after a step was restored, the canvas shows the untouched copy.
void frmVesk::showRestoredStep() {
    if (const std::shared_ptr<const Picture> untouched = untouchedcopy::Load(UntouchedCopyPath()))
        ShowUntouched(*untouched);
    Canvas->Resize();
    Canvas->Repaint();
}

void frmVesk::Undo() {
    // With fewer than two steps there is nothing earlier to go back to.
    if (boolUndoing || lngUndoStep < 2) return;
    CommandGuard guard(mResizing);
    if (!guard.entered()) return;
    boolUndoing = true;
    restoreStep(lngUndoStep - 2);
    --lngUndoStep;
    const auto& row = gUndoTable[lngUndoStep];
    SetQuickSizeRow("Custom", QString::fromStdString(row[4]), QString::fromStdString(row[5]),
                    QuickSizeRow("Custom") ? QuickSizeRow("Custom")->text(3) : QString());
    SetQuickSizeRow("Original Size", QString::fromStdString(row[6]), QString::fromStdString(row[7]),
                    QuickSizeRow("Original Size") ? QuickSizeRow("Original Size")->text(3) : QString());
    txtWidth->setText(QString::fromStdString(row[6]));
    txtHeight->setText(QString::fromStdString(row[7]));
    cboScale->setCurrentText(QString::fromStdString(row[8]));
    SelectQuickSize(QString::fromStdString(row[1]));
    if (!applyPreset()) showRestoredStep();
    CheckUndoRedoState();
    boolUndoing = false;
}

void frmVesk::Redo() {
    if (boolUndoing) return;
    CommandGuard guard(mResizing);
    if (!guard.entered()) return;
    boolUndoing = true;
    if (lngUndoStep < lngUndoMax) {
        restoreStep(lngUndoStep);
        ++lngUndoStep;
        const auto& row = gUndoTable[lngUndoStep];
        SetQuickSizeRow("Custom", QString::fromStdString(row[4]), QString::fromStdString(row[5]),
                        QuickSizeRow("Custom") ? QuickSizeRow("Custom")->text(3) : QString());
        SetQuickSizeRow("Original Size", QString::fromStdString(row[6]), QString::fromStdString(row[7]),
                        QuickSizeRow("Original Size") ? QuickSizeRow("Original Size")->text(3) : QString());
        txtWidth->setText(QString::fromStdString(row[6]));
        txtHeight->setText(QString::fromStdString(row[7]));
    }
    SelectQuickSize(QString::fromStdString(gUndoTable[lngUndoStep][1]));
    if (!applyPreset()) showRestoredStep();
    CheckUndoRedoState();
    boolUndoing = false;
}

bool frmVesk::RedoAvailable() const {
    return Canvas->DIB.hDIB() != 0 && lngUndoStep < lngUndoMax;
}

// Undo needs an earlier step; Redo a later one.
void frmVesk::CheckUndoRedoState() {
    mnuUndo->setEnabled(Canvas->DIB.hDIB() != 0 && lngUndoStep >= 2);
    mnuRedo->setEnabled(RedoAvailable());
}

void frmVesk::pvClearAllDIB() {
    untouchedcopy::Abandon();
    // Only this process's work folder: other instances keep their steps and untouched copy.
    paths::DeleteWorkFiles(paths::WorkFiles::Dat);
    paths::DeleteWorkFiles(paths::WorkFiles::Tmp);
    lngUndoStep = 0;
    lngUndoMax = 0;
}

void frmVesk::mnuUndo_Click() {
    Undo();
}
void frmVesk::mnuRedo_Click() {
    Redo();
}

void frmVesk::CandyButton2_Click() {
    if (mnuUndo->isEnabled()) Undo();
}
