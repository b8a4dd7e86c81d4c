#pragma once
// Steps every saver shares: the target path, drawing the picture at its target size, the
// conversions between the picture value and the working image, and the one-at-a-time rule of
// the size preview.
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "platform/Picture.h"
#include "platform/qt/Desktop.h"

class cDib;
class QComboBox;
class SaverHost;
class SaverImageControl;
class SaverPictureBox;

namespace savercommon {

// Lets pending window messages run `times` times.
using desktop::DoEvents;

// The one path a save uses for its check, its write, its size read-out and the reopen:
// `saveAsName` when its file name already ends in `ext` (compared without case) or when it ends
// in "/", else `saveAsName` & `ext`.
std::string TargetPath(const std::string& saveAsName, const std::string& ext);

// The file name without its folder and its last extension.
std::string BaseName(const std::string& path);
// `folder` and `name` joined by one '/'; an empty folder leaves the name alone.
std::string JoinPath(const std::string& folder, const std::string& name);

// The picture stretched to w x h, keeping the source pixel nearest to each target pixel.
Picture StretchPicture(const Picture& source, int w, int h);
// Draws the source control's picture into the work picture box at the control's size and makes
// that drawing the box's picture; with `giveToSource` the control then shows the drawing,
// stretch off.
void DrawAtTargetSize(SaverImageControl* source, SaverPictureBox* work, bool giveToSource);

bool DibFromPicture(const Picture& picture, cDib& dib);
// A private copy of the image, for work on another thread; nullptr when there is no image.
std::shared_ptr<cDib> SnapshotDib(const cDib* dib);
// The trial encode of the BMP and icon previews: the work picture box's picture as it is now,
// written as a 24-bit BMP to the path it is given (false when the box or its picture is missing).
std::function<bool(const std::string& path)> BmpTrialEncode(const SaverPictureBox* work);
Picture PictureFromDib(const cDib& dib);
// Writes a picture as a 24-bit BMP file, replacing the file only after a complete write.
bool SavePictureBmp(const std::string& path, const Picture& picture);

// JPEG quality of a quality list (basThumbs.QualityFromCombo); 97 without a list.
int QualityOf(QComboBox* list);
// JPEG quality of a quality text, as basThumbs.QualityFromCombo reads it.
int QualityOfText(const QString& text);

// The size read-out of the written or trial file: `ok` measures the file into
// lblOptimizedSize and gOptimizedFileSize; a failed write shows no size and stores 0.
void ShowOptimizedSize(SaverHost& host, bool ok, const std::string& path);
// The current file's own size into lblOriginalSize and gOriginalFileSize ("" and 0 when the
// file is missing).
void ShowOriginalSize(SaverHost& host, const std::string& path);

// The message every saver shows when its write fails: "Failed to save the picture to the file:
// '<path>'", and on a second line the system's reason when the disk refused the write. Without a
// reason given, the reason is the thread's last failed write's: a saver that lets events run
// between its failure and the message takes the reason first, since any write meanwhile (a
// settings store) clears it.
QString SaveFailedText(const std::string& path);
QString SaveFailedText(const std::string& path, const std::string& reason);
void ShowSaveFailed(const std::string& path);
void ShowSaveFailed(const std::string& path, const std::string& reason);

// While it lives, the user has already agreed to replace `path` (the Save dialog asked): a
// saver that keeps an existing file (JPEG) or asks about it again (BMP) writes over it.
class ReplaceConfirmed {
public:
    explicit ReplaceConfirmed(std::string path);
    ~ReplaceConfirmed();
    ReplaceConfirmed(const ReplaceConfirmed&) = delete;
    ReplaceConfirmed& operator=(const ReplaceConfirmed&) = delete;
};
bool IsReplaceConfirmed(const std::string& path);

// The end of a save to `target` once the wait window is showing. A failed write closes it and
// shows the failure, returning "". A good one marks the picture saved, shows its size, puts the
// original picture back into `reshow` (when given and the file has a size) and the download
// times, closes the wait window and returns `target`.
std::string FinishSave(SaverHost& host, bool ok, const std::string& target, SaverImageControl* reshow);

// The end of a size preview written to `trial`: the size read-out (none when !ok), the size
// fields and the download times; the wait window goes.
void FinishTrial(SaverHost& host, bool ok, const std::string& trial);

// The end of a copy written into a folder: with `selectTabs` a good write brings the statistics
// forward; then the size read-out, the size fields and the download times. Returns `path`, or ""
// when the write failed.
std::string FinishFolderCopy(SaverHost& host, bool ok, bool selectTabs, const std::string& path);

// One size preview at a time: a preview that starts while another runs (through the message
// processing of the first) is refused.
class PreviewGuard {
public:
    PreviewGuard();
    ~PreviewGuard();
    PreviewGuard(const PreviewGuard&) = delete;
    PreviewGuard& operator=(const PreviewGuard&) = delete;
    bool acquired() const { return acquired_; }
    static bool running();

private:
    bool acquired_ = false;
};

// Deletes a file by name; a missing file is no failure. False when a file stays.
bool RemoveFile(const std::string& path);
bool FileExists(const std::string& path);

// After a successful trial write: the current picture at its own size into picHidden, its
// file size into the statistics, then the download times and size fields. gCurrentFile is
// left as it is. Returns false when the current picture could not be read.
bool RefreshCurrentFileStatistics(SaverHost& host);

}  // namespace savercommon
