/*
 * Answers a file-name clash through the shared warning window, either from a standing choice or by
 * asking. Both methods first store the path in TargetFile, let the window decide, and translate
 * its decision with AnswerOf. Asking also fills both picture panes and their labels, then runs the
 * window as a dialog.
 */
#include "batch/WarningClashQuestion.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QString>

#include "controls/ucCanvas.h"
#include "output/frmWarning.h"
#include "platform/Globals.h"
#include "platform/qt/NativeNames.h"
#include "platform/qt/QuestionService.h"

namespace batch {

namespace {

// Only Rename carries a path. Skip leaves the switch and shares the final return, so an unlisted
// value also ends as Skip.
ClashAnswer AnswerOf(frmWarning::Decision decision, const std::string& targetFile) {
    switch (decision) {
        case frmWarning::Decision::Overwrite:
            return {ClashDecision::Overwrite, {}};
        case frmWarning::Decision::Sequential:
            return {ClashDecision::Sequential, {}};
        case frmWarning::Decision::Rename:
            return {ClashDecision::Rename, targetFile};
        case frmWarning::Decision::Skip:
            break;
    }
    return {ClashDecision::Skip, {}};
}

}  // namespace

std::optional<ClashAnswer> WarningClashQuestion::StandingAnswer(const std::string& path) {
    frmWarning& w = frmWarning::instance();
    w.TargetFile = path;
    frmWarning::Decision decision;
    // decision has no starting value and is read only when the call returns true.
    if (!w.AnswerWithoutAsking(decision)) return std::nullopt;
    return AnswerOf(decision, w.TargetFile);
}

// The clash is taken by value because the existing picture's bits are moved out of it.
ClashAnswer WarningClashQuestion::Ask(Clash clash) {
    frmWarning& w = frmWarning::instance();
    w.TargetFile = clash.path;
    w.lblText->setText(nativenames::ReadableFromBytes(clash.question));
    // "Existing Image:" shows the file on the disk; a file that cannot be read leaves the pane
    // and its sizes as they were.
    Picture& existing = clash.existing;
    if (!existing.isNull() &&
        w.CanvasNew->DIB.Adopt(existing.width, existing.height, std::move(existing.bits))) {
        w.lblOrigWidth->setNum(w.CanvasNew->DIB.Width());
        w.lblOrigHeight->setNum(w.CanvasNew->DIB.Height());
    }
    w.CanvasNew->setFitMode(true);
    w.CanvasNew->Resize();
    const PixelView& proposed = clash.proposed;
    // The pane names run against their use: CanvasNew holds the file on the disk, CanvasExisting
    // the proposed picture.
    w.CanvasExisting->ShowCopy(proposed);
    const QFileInfo info(nativenames::FromBytes(clash.path));
    w.lblOrigName->setText(nativenames::Readable(info.fileName()));
    w.lblOrigFileType->setText(info.suffix());
    w.lblDateCreated->setText(info.lastModified().toString("yyyy-MM-dd hh:mm:ss"));
    w.lblNewWidth->setNum(proposed.width);
    w.lblNewHeight->setNum(proposed.height);
    // The last dot counts, so "a.b.png" gives "png"; a name without a dot gives an empty type.
    const size_t dot = clash.sourceName.rfind('.');
    w.lblNewFileType->setText(
        QString::fromStdString(dot == std::string::npos ? std::string() : clash.sourceName.substr(dot + 1)));
    w.LBLNewNew->setText(nativenames::ReadableFromBytes(clash.outputName));
    w.lblNewOrig->setText(nativenames::ReadableFromBytes(clash.sourceName));
    QuestionService::instance().execDialog(w);
    // The decision is fetched before the two flags below are cleared.
    const frmWarning::Decision decision = w.AnswerAfterClose();
    // This picture's Yes and No are spent; Yes To All and No to All stay.
    gOverwriteYes = false;
    gOverwriteNo = false;
    return AnswerOf(decision, w.TargetFile);
}

}  // namespace batch
