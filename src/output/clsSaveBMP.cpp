/*
 * Writes a bitmap in three situations: a save under a chosen name, a trial write for the
 * statistics and a copy into a folder. Each route fetches the saver host, gives up with an empty
 * result when there is none, and then draws the source into a work picture at target size.
 * SaveFile encodes from the host's canvas DIB, while the other two encode from the work picture.
 * The success flag and the path then go to the Finish helpers shared with the other savers.
 */
#include "output/clsSaveBMP.h"

#include "imaging/cDIBSave.h"
#include "imaging/cDib.h"
#include "output/SaverCommon.h"
#include "output/SaverHost.h"
#include "platform/Globals.h"
#include "platform/PictureFormats.h"
#include "platform/qt/QuestionService.h"

using namespace savercommon;

clsSaveBMP::clsSaveBMP() {
    AddSaverMembers();
    AddSpecLocMember();
}

std::string clsSaveBMP::SaveFile(SaverArgs& a) {
    SaverHost* host = saverhost::Get();
    if (!host) return {};
    DrawAtTargetSize(a.SourceImage, a.WorkPicture, true);

    const std::string target = TargetPath(a.SaveAsName, pictureformats::DotExtension(codec::Format::Bmp));
    // An existing file for which IsReplaceConfirmed is false needs a Yes here. Any other answer
    // returns an empty path before the writer runs.
    if (FileExists(target) && !IsReplaceConfirmed(target)) {
        const QString name = QString::fromStdString(target);
        const int answer = MsgBox("The picture '" + name +
                                      "' exists do you want to overwrite it? Select 'Yes' to overwrite the "
                                      "existing picture.",
                                  vb::vbYesNo);
        if (answer != vb::vbYes) return {};
    }
    DoEvents(6);
    host->SelectStatsTab();
    host->SelectNewTab();

    cDib* dib = host->CanvasDib();
    // The chain stops at its first false term, so an empty name or a missing DIB counts as a
    // failed save, and dib is dereferenced only after its null test.
    const bool ok =
        !a.SaveAsName.empty() && dib && dib->hDIB() &&
        host->DIBSave().Save_BMP(target, *dib, host->DIBPal(), host->DIBDither(), host->BitCount());
    return FinishSave(*host, ok, target, a.SourceImage);
}

std::optional<TrialEncode> clsSaveBMP::PrepareTrial(SaverArgs& a) {
    SaverHost* host = saverhost::Get();
    if (!host) return std::nullopt;
    DoEvents(3);
    DrawAtTargetSize(a.SourceImage, a.WorkPicture, false);
    host->SelectStatsTab();
    host->SelectNewTab();
    DoEvents(3);

    TrialEncode t;
    t.trial = gWorkFolder + "tmp" + pictureformats::DotExtension(codec::Format::Bmp);
    t.encode = BmpTrialEncode(a.WorkPicture);
    // The callback keeps its own copy of the path because t is a local, and it asks for the host
    // again in case that has gone by the time the encode ends.
    t.finish = [trial = t.trial](bool ok) {
        SaverHost* host = saverhost::Get();
        if (!host) return;
        if (ok) RefreshCurrentFileStatistics(*host);
        FinishTrial(*host, ok, trial);
    };
    return t;
}

std::string clsSaveBMP::SaveFiletoSpecLoc(bool& SelectTabs, std::string& Folder) {
    SaverHost* host = saverhost::Get();
    if (!host) return {};
    DrawAtTargetSize(&host->Image2(), &host->Picture1(), true);
    const std::string path =
        JoinPath(Folder, BaseName(gCurrentFile) + pictureformats::DotExtension(codec::Format::Bmp));
    const bool ok = SavePictureBmp(path, host->Picture1().GetPicture());
    return FinishFolderCopy(*host, ok, SelectTabs, path);
}
