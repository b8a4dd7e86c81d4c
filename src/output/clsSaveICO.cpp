#include "output/clsSaveICO.h"

#include "output/SaveWait.h"
#include "output/SaverCommon.h"
#include "output/SaverHost.h"
#include "output/frmICO.h"
#include "platform/Globals.h"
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
    ico.LoadBmp();
    DoEvents();
    ico.LoadICO();
    DoEvents();
    gIconCancelled = false;
    QuestionService::instance().execDialog(ico);
    if (gIconCancelled) {
        gIconCancelled = false;
        savewait::Unload();
        return {};
    }

    DrawAtTargetSize(a.SourceImage, a.WorkPicture, true);
    std::string target = TargetPath(a.SaveAsName, ".ico");
    const bool ok = !a.SaveAsName.empty() && ico.WriteIco(target);
    return FinishSave(*host, ok, target, &host->Image2());
}

void clsSaveICO::GetTemp(SaverArgs& a) {
    if (!a.SourceImage || a.SourceImage->GetPicture().isNull()) return;
    PreviewGuard guard;
    if (!guard.acquired()) return;
    SaverHost* host = saverhost::Get();
    if (!host) return;

    DrawAtTargetSize(a.SourceImage, a.WorkPicture, true);
    const std::string trial = JoinPath(gWorkFolder, "tmp.bmp");
    host->SelectStatsTab();
    host->SelectNewTab();
    DoEvents(3);

    const bool ok = RemoveFile(trial) && a.WorkPicture && SavePictureBmp(trial, a.WorkPicture->GetPicture());
    savewait::Hide();
    // A failed bitmap write, or a current picture that cannot be read, ends the preview with no
    // size shown.
    if (!ok || !RefreshCurrentFileStatistics(*host)) {
        ShowOptimizedSize(*host, false, trial);
        savewait::Unload();
        return;
    }
    FinishTrial(*host, true, trial);
}
