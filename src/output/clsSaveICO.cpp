/*
 * Saves an icon in two stages: the modal icon creator fixes size, depth and reduced picture, and
 * then the same creator object writes the file. The preview route does not open the creator; it
 * measures a temporary bitmap of the work picture instead.
 */
#include "output/clsSaveICO.h"

#include "output/SaveWait.h"
#include "output/SaverCommon.h"
#include "output/SaverHost.h"
#include "output/frmICO.h"
#include "platform/Globals.h"
#include "platform/PictureFormats.h"
#include "platform/qt/QuestionService.h"

using namespace savercommon;

clsSaveICO::clsSaveICO() {
    AddSaverMembers();
}

std::string clsSaveICO::SaveFile(SaverArgs& a) {
    SaverHost* host = saverhost::Get();
    if (!host) return {};
    const QString analyzing("Analyzing image...");
    savewait::Show(&analyzing);

    frmICO& ico = frmICO::instance();
    // A cancelled creator ends the save with an empty path, and the wait window must be unloaded
    // here because FinishSave is not reached.
    if (!ico.ShapeIcon()) {
        savewait::Unload();
        return {};
    }

    DrawAtTargetSize(a.SourceImage, a.WorkPicture, true);
    std::string target = TargetPath(a.SaveAsName, pictureformats::DotExtension(codec::Format::Ico));
    // WriteIco encodes the reduced picture the creator holds, not a.WorkPicture, at the size and
    // depth last chosen there.
    const bool ok = !a.SaveAsName.empty() && ico.WriteIco(target);
    return FinishSave(*host, ok, target, &host->Image2());
}

std::optional<TrialEncode> clsSaveICO::PrepareTrial(SaverArgs& a) {
    // The null test comes before GetPicture, and an empty source yields no trial at all.
    if (!a.SourceImage || a.SourceImage->GetPicture().isNull()) return std::nullopt;
    SaverHost* host = saverhost::Get();
    if (!host) return std::nullopt;

    DrawAtTargetSize(a.SourceImage, a.WorkPicture, true);
    host->SelectStatsTab();
    host->SelectNewTab();
    DoEvents(3);

    TrialEncode t;
    // The preview measures the icon's picture as a bitmap.
    t.trial = JoinPath(gWorkFolder, "tmp" + pictureformats::DotExtension(codec::Format::Bmp));
    t.encode = BmpTrialEncode(a.WorkPicture);
    t.finish = [trial = t.trial](bool ok) {
        SaverHost* host = saverhost::Get();
        if (!host) return;
        savewait::Hide();
        // A failed bitmap write, or a current picture that cannot be read, ends the preview with
        // no size shown.
        if (!ok || !RefreshCurrentFileStatistics(*host)) {
            ShowOptimizedSize(*host, false, trial);
            savewait::Unload();
            return;
        }
        FinishTrial(*host, true, trial);
    };
    return t;
}
