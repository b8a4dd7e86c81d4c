/*
 * Turns the picture on the main window's canvas into a file, a trial encoding for the size
 * preview, or a JPEG copy in a chosen folder. Each path first gets the host and gives up if there
 * is none. A save draws the source at target size, writes the canvas bitmap and updates the window
 * only after success. A trial is split into an encode step that works on its own snapshot and a
 * finish step that reports back to the host.
 */
#include "output/GdipSaver.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "imaging/cDib.h"
#include "imaging/mGDIpEx.h"
#include "output/SaveWait.h"
#include "output/SaverCommon.h"
#include "output/SaverHost.h"
#include "platform/AtomicFile.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "platform/Rounding.h"

using namespace savercommon;

namespace {

// The Save dialog's quality box: 97 when empty, not a number or not above 0.
int DialogQuality() {
    bool isNumber = false;
    const double value = QString::fromStdString(gDialogJpegQuality).trimmed().toDouble(&isNumber);
    if (!isNumber || value <= 0) return 97;
    // Rounding comes before the clamp, so 0.4 becomes 0 and then 1, while 250 ends at 100.
    return static_cast<int>(std::clamp(rounding::RoundHalfEven(value), 1.0, 100.0));
}

}  // namespace

// trialFile_ is built from ext_, and ext_ from s_, so these members must stay declared in this
// order.
GdipSaver::GdipSaver(Settings settings)
    : s_(settings),
      ext_(pictureformats::DotExtension(s_.format)),
      trialFile_("tmp" + ext_),
      hasQuality_(pictureformats::Of(s_.format)->hasQuality) {
    AddSaverMembers();
    AddSpecLocMember();
}

std::string GdipSaver::SaveFile(SaverArgs& a) {
    SaverHost* host = saverhost::Get();
    if (!host) return {};
    host->HideMultiAddOriginal();
    DrawAtTargetSize(a.SourceImage, a.WorkPicture, true);
    DoEvents();

    const std::string target = TargetPath(a.SaveAsName, ext_);
    // With keepExisting set, an existing file is replaced only if IsReplaceConfirmed agrees;
    // otherwise the empty result tells the caller that nothing was written.
    if (s_.keepExisting && FileExists(target) && !IsReplaceConfirmed(target)) return {};

    savewait::Show(nullptr);
    DoEvents();
    const int quality = hasQuality_ ? DialogQuality() : 90;
    cDib* dib = host->CanvasDib();
    const bool ok = !a.SaveAsName.empty() && dib && dib->hDIB() &&
                    mGDIpEx::SaveDibGdip(*dib, target, s_.format, quality, 24, 6);
    // The reason is fetched straight after the write, before any later file work could replace it.
    const std::string reason = ok ? std::string() : atomicfile::LastFailureReason();
    savewait::Hide();
    if (!ok) {
        ShowSaveFailed(target, reason);
        return {};
    }
    // Reached only after a successful write, so a failed save keeps the picture marked as changed.
    gPictureChanged = false;
    if (s_.selectStatsOnSave) host->SelectStatsTab();
    host->SelectNewTab();
    ShowOptimizedSize(*host, true, target);
    host->SetDLTime();
    return target;
}

std::optional<TrialEncode> GdipSaver::PrepareTrial(SaverArgs& a) {
    SaverHost* host = saverhost::Get();
    if (!host) return std::nullopt;
    DoEvents(3);

    int quality = 90;
    if (s_.previewDrawsWork) {
        DrawAtTargetSize(a.SourceImage, a.WorkPicture, s_.previewGivesSource);
        host->SelectStatsTab();
        host->SelectNewTab();
    } else {
        // The preview does not draw here; the work picture is emptied and the canvas is encoded as
        // it stands.
        if (a.WorkPicture) a.WorkPicture->SetPicture(Picture{});
    }
    if (hasQuality_) quality = std::clamp(QualityOf(a.QualityList), 1, 100);
    DoEvents(3);

    TrialEncode t;
    t.trial = gWorkFolder + trialFile_;
    // The lambda owns a snapshot of the pixels and copies of format and quality, so later changes
    // to the canvas or the list do not alter the trial. A null snapshot makes the encoding fail.
    t.encode = [pixels = SnapshotDib(host->CanvasDib()), format = s_.format,
                quality](const std::string& path) {
        return pixels && mGDIpEx::SaveDibGdip(*pixels, path, format, quality, 24, 6);
    };
    t.finish = [trial = t.trial](bool ok) {
        // The host is looked up again, because it may have been unregistered since the trial was
        // prepared.
        SaverHost* host = saverhost::Get();
        if (!host) return;
        if (ok) {
            DoEvents(2);
            RefreshCurrentFileStatistics(*host);
        }
        FinishTrial(*host, ok, trial);
    };
    return t;
}

// Both arguments are passed on by value or const reference, so the caller's variables stay
// unchanged.
std::string GdipSaver::SaveFiletoSpecLoc(bool& SelectTabs, std::string& Folder) {
    return SaveJpegCopyToFolder(SelectTabs, Folder);
}

std::string SaveJpegCopyToFolder(bool SelectTabs, const std::string& Folder) {
    SaverHost* host = saverhost::Get();
    if (!host) return {};
    DrawAtTargetSize(&host->Image2(), &host->Picture1(), true);
    DoEvents();
    const Picture picture = host->Image2().GetPicture();
    const std::string path =
        JoinPath(Folder, BaseName(gCurrentFile) + pictureformats::DotExtension(codec::Format::Jpeg));
    const int quality = std::clamp(QualityOfText(host->MultiEditQualityText()), 1, 100);

    bool ok = false;
    if (!picture.isNull()) {
        // The view only points into the local picture, which therefore has to outlive the SaveJpeg
        // call. A null picture skips the write and is reported as a failed copy.
        const PixelView pixels{picture.width, picture.height, picture.bits.data()};
        ok = codec::SaveJpeg(path, pixels, quality) == GpStatus::Ok;
    }
    return FinishFolderCopy(*host, ok, SelectTabs, path);
}
