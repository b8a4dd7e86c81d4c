#pragma once
// The batch run: every picture of a list is loaded, resized by the size page's rule, given its
// effect and its turn, named, written and recorded. The picture work (decode, resize, effect,
// turn, JPEG encode) runs on a pool of worker threads ahead of the list; the GUI thread takes
// the results strictly in list order for the overwrite question, the name, the atomic write,
// the records and the bars, so every worker count gives the same files in the same order.
// The engine asks its overwrite question through ClashQuestion and shows its progress through
// BatchProgress, so it needs no window: it builds and runs without Qt Widgets.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "batch/ClashQuestion.h"
#include "platform/Picture.h"
#include "platform/PictureCodec.h"

class cDib;
class cDIBFilter;

// The path of the first picture written since the wizard was set up, and the count of
// pictures started since then (the first one sets gFirstBatchOutput).
inline std::string gFirstBatchOutput;
inline int gBatchPictureCount = 0;

namespace batch {

// Sides and qualities a run accepts.
using codec::kMaxSide;

// One picture of a run: the file name inside the source folder, kept exactly as listed, and
// its rotation and effect ("None" when the list gives none).
struct BatchRow {
    std::string name;
    std::string rotation = "None";
    std::string effect = "None";
};

// The run's rows from the hand-over list's names and the picture list's rows (name, rotation,
// effect): the last picture-list row of the same name (exact, case-sensitive) gives the choices;
// a name without a row gets "None" for both, never the previous picture's.
std::vector<BatchRow> JoinChoices(const std::vector<std::string>& names,
                                  const std::vector<BatchRow>& listRows);

// A run's output type: a format of the format table (platform/PictureFormats.h) that the type
// list offers, or Keep, each picture its own type. The formats are named here as the run's
// callers choose them; every other format of the list is an output type as well.
enum class OutputType : int {
    Keep = int(codec::Format::Unknown),
    Jpeg = int(codec::Format::Jpeg),
    Gif = int(codec::Format::Gif),
    Png = int(codec::Format::Png),
    Tiff = int(codec::Format::Tiff),
    Bmp = int(codec::Format::Bmp),
};
// The type of a type-list text ("JPEG (*.jpg)", ...); Keep for any other text.
OutputType OutputTypeFromText(const std::string& text);

struct BatchSettings {
    std::string sourceFolder;  // ends with '/'
    std::string targetFolder;  // with or without a trailing '/'
    bool originalSize = false;
    double width = 0;  // target box in pixels, already converted from the size page's unit
    double height = 0;
    bool keepAspect = true;
    bool forceSize = false;
    bool resample = true;
    OutputType type = OutputType::Keep;
    int quality = 95;
    // The new name ("" for none) and the highest number already used after it.
    std::string newName;
    int renameStart = 0;
    // False where existing files are overwritten without a question (the run's own folders). A
    // folder, a named pipe, a socket or a device at an output name is never asked about: the
    // write refuses it and the run names it among its failures.
    bool askOnClash = true;
    // Worker threads; 0 means one per core.
    int workers = 0;
};

// "" when the settings can run, else the message saying which value is out of range.
std::string CheckSettings(const BatchSettings& s);

// The size rule: the new size of a w x h picture for the target box W x H (rounded to whole
// pixels, half to even): stretched to the box, or with its proportions kept by the shared fit
// rule (imaging/FitRule.h), filling the box when forced; never below 1 pixel a side.
void NewSize(int w, int h, double W, double H, bool keepAspect, bool forceSize, int& W2, int& H2);

// A running number with at least three digits: 1 -> "001", 1000 -> "1000".
std::string RunningNumber(int k);

// The output extension for a source extension (any case) and an output type: the type's own
// ("jpg", "tif", ...); for Keep, the own extension of the source's format when the type list
// offers it ("jpeg" gives "jpg", "tiff" gives "tif"), else "png".
std::string OutputExtension(const std::string& sourceExtension, OutputType type);

// The output file name of `sourceName`. `number` is the picture's place among those named in
// this run (from 1); it is used only with a new name. The name's own case is kept when the
// extension does not change.
std::string OutputName(const std::string& sourceName, OutputType type, const std::string& newName,
                       int renameStart, int number);

// The next free "<base>_NNN.<ext>" path after the highest number already used after the base
// name in the path's folder.
std::string SequentialPath(const std::string& path);

// The effect table and the rotation table on a picture ("Horizontal" mirrors left to right, as
// the preview shows it); unknown texts change nothing.
void ApplyEffect(cDib& dib, cDIBFilter& filter, const std::string& effect);
void ApplyRotation(cDib& dib, const std::string& rotation);

// What the run shows while it goes: the picture bar's stages and the run bar's steps.
struct BatchProgress {
    virtual ~BatchProgress() = default;
    // The picture at `index` (from 1) of `total` starts; its file name.
    virtual void PictureStarted(int index, int total, const std::string& name) = 0;
    // The picture bar: 10, 45, 68, 47, 97, 99.
    virtual void PictureStage(int value) = 0;
    // The run bar after a picture.
    virtual void PictureDone(int index, int total) = 0;
    // A picture as it was written, after its effect and turn, reduced to fit kShownSide when it
    // is larger: the latest one at most every kShowEvery, and the last one when the run ends.
    virtual void PictureShown(const PixelView&) {}
};

// The largest side of a picture handed to PictureShown, and the least time between two.
inline constexpr int kShownSide = 1024;
inline constexpr std::chrono::milliseconds kShowEvery{100};

struct BatchResult {
    // Paths of the files written, in list order, and each one's place in the list.
    std::vector<std::string> written;
    std::vector<size_t> writtenRows;
    // Pictures skipped at the overwrite question (names as listed).
    std::vector<std::string> skipped;
    // Pictures that could not be read and writes that failed: "name: reason".
    std::vector<std::string> failures;
    // Pictures handled by the save step (written or skipped).
    int savedCount = 0;
    bool cancelled = false;
};

// Why a picture file could not be read, in words: "is a folder", "not a picture file" (a pipe, a
// socket or a device), "not found", "permission denied", for a read the system failed its reason
// as the calling thread's last load gave it ("Input/output error"; "read error" without one), or
// for foreign, truncated or impossible content "not a picture file or damaged".
std::string UnreadableReason(GpStatus status, const std::string& path);
// Why a write failed, from the reason for it: "disk full (No space left on device)", "permission
// denied", "is a folder", "not a picture file", else the system's reason as it is ("" for none).
std::string WriteFailureReason(const std::string& systemReason);

// The notice listing all of a run's failures; "" when there were none.
std::string FailureNotice(const BatchResult& result);
// How many failures the short notice names.
inline constexpr size_t kNamedFailures = 5;
// The notice short enough for a message box on any screen: the first kNamedFailures failures
// named and the others counted; the same as FailureNotice when there are no more than that.
std::string FailureSummary(const BatchResult& result);

class BatchEngine {
public:
    // An engine that asks `question` about each output file that exists, where the settings
    // ask on a clash; the question outlives the engine. Without a question such a picture is
    // skipped, as when the question is closed without an answer.
    BatchEngine() = default;
    explicit BatchEngine(ClashQuestion& question) : question_(&question) {}

    // The time that spaces the pictures shown; tests hand a clock of their own.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // Runs the list with the settings; returns when every picture is handled or the run was
    // cancelled. Processes window messages while it waits and while a file is written, so
    // Cancel stays live. The process's end on a termination request waits for its last file to
    // be written (platform/EndHold.h).
    BatchResult Run(const BatchSettings& settings, const std::vector<BatchRow>& rows,
                    BatchProgress* progress = nullptr);
    // Stops the run at once: no picture starts any more, and those ahead of the current one are
    // dropped once the work already begun on them ends; the current picture, when its work has
    // begun, is finished and written. Run returns after that.
    void Cancel() { cancel_ = true; }
    bool Running() const { return running_; }

    // Tests: called on the thread doing the work when a picture's work begins (its memory is
    // granted and its decode starts) and when its file is about to be written, with its place
    // in the list. A hook may hold the thread, keeping that picture in flight.
    enum class Stage { Started, Writing };
    using Hook = std::function<void(Stage, size_t index)>;
    static void SetHookForTests(Hook hook);

private:
    ClashQuestion* question_ = nullptr;
    Clock clock_ = std::chrono::steady_clock::now;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
};

}  // namespace batch
