/*
 * Holds the steps the savers share: building the target name, converting between pictures and
 * DIBs, writing BMP files, and ending a save, trial or folder copy. The Finish functions take the
 * encoder's result, publish the file size through the host and the size globals, and refresh the
 * download time after the size it follows. Failure texts come from the reason atomicfile keeps.
 * ReplaceConfirmed and PreviewGuard are scope objects over file-wide state, so their effect lasts
 * only as long as the object lives.
 */
#include "output/SaverCommon.h"

#include <QComboBox>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "imaging/Surface.h"
#include "imaging/cDIBSave.h"
#include "imaging/cDib.h"
#include "output/SaveWait.h"
#include "output/SaverHost.h"
#include "platform/AtomicFile.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "platform/SharedFolderLinks.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/basThumbs.h"

namespace savercommon {

namespace {
// The unsigned char parameter matters: tolower is undefined for negative values, which bytes above
// 127 would give as plain char.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string FileNamePart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

// Only the lower-cased copy is compared; the result keeps the user's case. For ".jpg", "Photo.JPG"
// stays as it is and "photo.png" becomes "photo.png.jpg".
std::string TargetPath(const std::string& saveAsName, const std::string& ext) {
    const std::string name = Lower(FileNamePart(saveAsName));
    // A name that ends in "/" names a folder: it is kept as typed, and the save refuses it with
    // the system's reason under the name the user gave.
    if (name.empty()) return saveAsName;
    // The name must be longer than the extension, so a file called just ".jpg" does not count as
    // having one and becomes ".jpg.jpg".
    const auto endsWith = [&name](const std::string& e) {
        return name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    // A name already ending in the type's extension, or in another extension of its format
    // (".jpeg" for ".jpg", ".tiff" for ".tif"), is kept as the user typed it.
    const std::string lowExt = Lower(ext);
    if (endsWith(lowExt)) return saveAsName;
    // The format table is asked without the leading dot, hence substr(1) and the length check
    // before it.
    if (const pictureformats::PictureFormat* format =
            lowExt.size() > 1 ? pictureformats::OfExtension(lowExt.substr(1)) : nullptr) {
        for (const std::string& other : pictureformats::Extensions(*format))
            if (endsWith("." + other)) return saveAsName;
    }
    return saveAsName + ext;
}

// Only the last extension goes: "a.tar.gz" gives "a.tar", and ".jpg" gives an empty name.
std::string BaseName(const std::string& path) {
    const std::string name = FileNamePart(path);
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// Returns an empty picture for an empty source or a size of zero or less. An equal size skips the
// resampling and copies the pixels unchanged.
Picture StretchPicture(const Picture& source, int w, int h) {
    Picture out;
    if (source.isNull() || w <= 0 || h <= 0) return out;
    if (source.width == w && source.height == h) {
        out.width = w;
        out.height = h;
        out.bitsPerPixel = 32;
        out.bits = source.bits;
        return out;
    }
    out.width = w;
    out.height = h;
    out.bitsPerPixel = 32;
    out.bits.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    Surface src{source.width, source.height, const_cast<uint8_t*>(source.bits.data())};
    Surface dst{w, h, out.bits.data()};
    SurfaceStretch(dst, 0, 0, w, h, src, 0, 0, source.width, source.height);
    return out;
}

// The work box is emptied first, so a missing source leaves it blank instead of showing the
// previous picture.
void DrawAtTargetSize(SaverImageControl* source, SaverPictureBox* work, bool giveToSource) {
    if (!work) return;
    work->SetPicture(Picture{});
    if (!source) return;
    const Picture drawn = StretchPicture(source->GetPicture(), source->Width(), source->Height());
    work->SetPicture(drawn);
    // The drawn picture already has the control's size, so stretching is switched off before it is
    // handed back.
    if (giveToSource) {
        source->SetPicture(Picture{});
        source->SetStretch(false);
        source->SetPicture(drawn);
    }
}

bool DibFromPicture(const Picture& picture, cDib& dib) {
    if (picture.isNull()) return false;
    const size_t bytes = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4;
    // The copy below reads width * height * 4 bytes, so a shorter buffer must be refused here.
    if (picture.bits.size() < bytes) return false;
    if (!dib.Create(picture.width, picture.height, 0)) return false;
    std::memcpy(dib.lpBits(), picture.bits.data(), bytes);
    return true;
}

// The copy owns its pixels, so later changes to the original do not reach it. Null means there was
// no bitmap or the copy could not take the pixels.
std::shared_ptr<cDib> SnapshotDib(const cDib* dib) {
    if (!dib || !dib->hDIB()) return nullptr;
    auto copy = std::make_shared<cDib>();
    const uint8_t* bits = dib->lpBits();
    PixelBytes pixels(bits, bits + static_cast<size_t>(dib->Width()) * dib->Height() * 4);
    if (!copy->Adopt(dib->Width(), dib->Height(), std::move(pixels))) return nullptr;
    return copy;
}

// The picture is taken now, not when the encoder runs, and copies of the returned function share
// it. Without a work box the picture is empty and each trial returns false.
std::function<bool(const std::string& path)> BmpTrialEncode(const SaverPictureBox* work) {
    auto picture = std::make_shared<const Picture>(work ? work->GetPicture() : Picture{});
    return [picture](const std::string& path) { return SavePictureBmp(path, *picture); };
}

Picture PictureFromDib(const cDib& dib) {
    Picture out;
    if (!dib.hDIB()) return out;
    out.width = dib.Width();
    out.height = dib.Height();
    out.bitsPerPixel = 32;
    out.bits.assign(dib.lpBits(), dib.lpBits() + static_cast<size_t>(dib.Width()) * dib.Height() * 4);
    return out;
}

bool SavePictureBmp(const std::string& path, const Picture& picture) {
    if (picture.isNull()) return false;
    if (picture.bits.size() < static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4)
        return false;
    return cDIBSave::WriteBmp24(path, PixelView{picture.width, picture.height, picture.bits.data()});
}

int QualityOf(QComboBox* list) {
    return list ? basThumbs::QualityFromCombo(list) : 97;
}

int QualityOfText(const QString& text) {
    return basThumbs::QualityFromText(text);
}

// The global is zeroed first, so a failed save leaves no old size behind. A length below zero is
// also kept as 0.
void ShowOptimizedSize(SaverHost& host, bool ok, const std::string& path) {
    gOptimizedFileSize = 0;
    if (!ok) {
        host.SetOptimizedSizeCaption(QString());
        return;
    }
    const long long n = host.FileLength(path);
    host.SetOptimizedSizeCaption(QString::number(n));
    gOptimizedFileSize = n > 0 ? n : 0;
}

void ShowOriginalSize(SaverHost& host, const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        host.SetOriginalSizeCaption(QString());
        gOriginalFileSize = 0;
        return;
    }
    const long long n = host.FileLength(path);
    host.SetOriginalSizeCaption(QString::number(n));
    gOriginalFileSize = n > 0 ? n : 0;
}

namespace {
std::string gConfirmedReplace;
}  // namespace

// One path is held at a time: a second object replaces the first one's path, and whichever ends
// first clears it. IsReplaceConfirmed compares the text exactly, so another spelling of the same
// path does not match.
ReplaceConfirmed::ReplaceConfirmed(std::string path) {
    gConfirmedReplace = std::move(path);
}

ReplaceConfirmed::~ReplaceConfirmed() {
    gConfirmedReplace.clear();
}

bool IsReplaceConfirmed(const std::string& path) {
    return !gConfirmedReplace.empty() && path == gConfirmedReplace;
}

QString SaveFailedText(const std::string& path, const std::string& reason) {
    QString text = QString("Failed to save the picture to the file: '") + QString::fromStdString(path) + "'";
    if (!reason.empty()) text += "\n" + QString::fromStdString(reason);
    return text;
}

QString SaveFailedText(const std::string& path) {
    return SaveFailedText(path, atomicfile::LastFailureReason());
}

void ShowSaveFailed(const std::string& path, const std::string& reason) {
    MsgBox(SaveFailedText(path, reason), vb::vbOKOnly | vb::vbExclamation);
    // A reason is told once; a later failure that writes nothing has none.
    atomicfile::ClearFailureReason();
}

void ShowSaveFailed(const std::string& path) {
    ShowSaveFailed(path, atomicfile::LastFailureReason());
}

std::string FinishSave(SaverHost& host, bool ok, const std::string& target, SaverImageControl* reshow) {
    if (!ok) {
        // The reason is copied before the wait window goes, and that window goes before the
        // message box opens.
        const std::string reason = atomicfile::LastFailureReason();
        savewait::Unload();
        ShowSaveFailed(target, reason);
        return {};
    }
    gPictureChanged = false;
    ShowOptimizedSize(host, true, target);
    // The original is shown again only when the written file has a measurable size.
    if (gOptimizedFileSize > 0 && reshow) {
        reshow->SetPicture(Picture{});
        reshow->SetPicture(host.PicOriginalImage());
    }
    host.SetDLTime();
    savewait::Unload();
    return target;
}

// A failed trial shows no message here; it blanks the size caption and sets the size to 0.
void FinishTrial(SaverHost& host, bool ok, const std::string& trial) {
    ShowOptimizedSize(host, ok, trial);
    basThumbs::RefreshSizeFields();
    DoEvents();
    host.SetDLTime();
    savewait::Unload();
}

// The tabs are selected only after a successful copy, while the size fields are refreshed either
// way. A failure returns an empty path.
std::string FinishFolderCopy(SaverHost& host, bool ok, bool selectTabs, const std::string& path) {
    if (ok && selectTabs) {
        host.SelectStatsTab();
        host.SelectNewTab();
    }
    ShowOptimizedSize(host, ok, path);
    basThumbs::RefreshSizeFields();
    host.SetDLTime();
    return ok ? path : std::string();
}

namespace {
bool gPreviewRunning = false;
}

// Only the guard that finds the flag clear acquires it. A nested guard leaves acquired_ false, so
// its end does not release the outer preview.
PreviewGuard::PreviewGuard() {
    if (!gPreviewRunning) {
        gPreviewRunning = true;
        acquired_ = true;
    }
}

PreviewGuard::~PreviewGuard() {
    if (acquired_) gPreviewRunning = false;
}

// Folders count as existing too, and a link whose target is gone does not.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

// The hidden picture is emptied first, so a failed load leaves it blank. The size and download
// time are updated even then; the result tells only whether the picture loaded.
bool RefreshCurrentFileStatistics(SaverHost& host) {
    host.SetPicHidden(Picture{});
    DoEvents(2);
    Picture current;
    const bool loaded = !gCurrentFile.empty() && codec::LoadPicture(gCurrentFile, current) == GpStatus::Ok;
    if (loaded) host.SetPicHidden(current);
    DoEvents(3);
    ShowOriginalSize(host, gCurrentFile);
    DoEvents();
    host.SetDLTime();
    DoEvents(2);
    basThumbs::RefreshSizeFields();
    return loaded;
}

bool PreviewGuard::running() {
    return gPreviewRunning;
}

bool RemoveFile(const std::string& path) {
    std::error_code ec;
    sharedlinks::RemoveFile(path);
    // Success is judged by whether the entry is gone, so a file that was never there counts as
    // removed. symlink_status does not follow links, so a dangling link still counts as present.
    return !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace savercommon
