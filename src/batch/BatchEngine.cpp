#include "batch/BatchEngine.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "imaging/EncoderTable.h"
#include "imaging/FitRule.h"
#include "imaging/Resample.h"
#include "imaging/cDib.h"
#include "imaging/filters/QuickFilters.h"
#include "imaging/filters/cDIBFilter.h"
#include "imaging/mGDIpEx.h"
#include "platform/AtomicFile.h"
#include "platform/EndHold.h"
#include "platform/FileAccess.h"
#include "platform/Globals.h"
#include "platform/OrderedWork.h"
#include "platform/PictureBudget.h"
#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "platform/Rounding.h"
#include "platform/SharedFolderLinks.h"

namespace batch {

namespace {

int RoundEven(double v) {
    return rounding::RoundHalfEvenTo<int>(v);
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The extension of a file name (without the dot), "" when it has none.
std::string ExtensionOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string BaseOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Something stands at the name as a save walks it: behind a link the save refuses (another
// user's in a shared folder) nothing does, as the save cannot replace it.
bool Exists(const std::string& path) {
    sharedlinks::Place at;
    return sharedlinks::Walk(path, at) == 0 && at.found;
}

// A name the save cannot walk (another user's link in a shared folder on it), a folder, a named
// pipe, a socket or a device, or a link to one, is never replaced: there is nothing to ask about
// such a name, and the write refuses it in its own words.
bool NoFileToReplace(const std::string& path) {
    sharedlinks::Place at;
    if (sharedlinks::Walk(path, at) != 0) return true;
    const int refusal = fileaccess::ReplaceRefusal(at);
    return refusal == EISDIR || refusal == fileaccess::kNotRegularFile;
}

}  // namespace

std::vector<BatchRow> JoinChoices(const std::vector<std::string>& names,
                                  const std::vector<BatchRow>& listRows) {
    std::vector<BatchRow> rows;
    rows.reserve(names.size());
    for (const std::string& name : names) {
        BatchRow row{name};
        for (const BatchRow& listed : listRows) {
            if (listed.name != name) continue;
            row.rotation = listed.rotation.empty() ? "None" : listed.rotation;
            row.effect = listed.effect.empty() ? "None" : listed.effect;
        }
        rows.push_back(row);
    }
    return rows;
}

OutputType OutputTypeFromText(const std::string& text) {
    const pictureformats::PictureFormat* format = pictureformats::OfWizardType(text);
    return format ? OutputType(int(format->kind)) : OutputType::Keep;
}

std::string CheckSettings(const BatchSettings& s) {
    if (!s.originalSize) {
        for (double side : {s.width, s.height})
            if (!(RoundEven(side) >= 1 && side <= kMaxSide))
                return "The width and the height must be between 1 and 32,767 pixels.";
    }
    if (s.quality < 1 || s.quality > 100) return "The quality must be a whole number from 1 to 100.";
    return {};
}

void NewSize(int w, int h, double W, double H, bool keepAspect, bool forceSize, int& W2, int& H2) {
    // The box in whole pixels; the rule then keeps the deciding side at the box's size.
    const auto whole = [](double side) {
        return side >= 0 ? RoundEven(std::min(side, double(kMaxSide))) : 0;
    };
    const int boxW = whole(W), boxH = whole(H);
    fitrule::Size size{boxW, boxH};
    if (keepAspect) size = forceSize ? fitrule::Fill(w, h, boxW, boxH) : fitrule::Fit(w, h, boxW, boxH);
    W2 = std::clamp(size.width, 1, kMaxSide);
    H2 = std::clamp(size.height, 1, kMaxSide);
}

std::string RunningNumber(int k) {
    std::string digits = std::to_string(k);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return digits;
}

std::string OutputExtension(const std::string& sourceExtension, OutputType type) {
    const pictureformats::PictureFormat* format = type == OutputType::Keep
                                                      ? pictureformats::OfExtension(Lower(sourceExtension))
                                                      : pictureformats::Of(codec::Format(int(type)));
    if (format && format->wizardType) return pictureformats::MainExtension(*format);
    return pictureformats::MainExtension(*pictureformats::Of(codec::Format::Png));
}

std::string OutputName(const std::string& sourceName, OutputType type, const std::string& newName,
                       int renameStart, int number) {
    const std::string srcExt = ExtensionOf(sourceName);
    const std::string ext = OutputExtension(srcExt, type);
    if (!newName.empty()) return newName + "_" + RunningNumber(renameStart + number) + "." + ext;
    if (ext == Lower(srcExt)) return sourceName;
    return BaseOf(sourceName) + "." + ext;
}

std::string SequentialPath(const std::string& path) {
    const std::filesystem::path p(path);
    const std::string base = p.stem().string();
    const std::string ext = p.extension().string();
    const std::string lowerBase = Lower(base);
    long long highest = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(p.parent_path(), ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string stem = entry.path().stem().string();
        if (Lower(stem).find(lowerBase) == std::string::npos) continue;
        const size_t cut = stem.rfind('_');
        if (cut == std::string::npos) continue;
        const std::string last = stem.substr(cut + 1);
        if (last.empty() || last.size() > 9 ||
            !std::all_of(last.begin(), last.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        highest = std::max(highest, std::stoll(last));
    }
    // A numbered name can still be taken (another type's number, a name typed by hand): count on.
    for (long long k = highest + 1;; ++k) {
        const std::string candidate =
            (p.parent_path() / (base + "_" + RunningNumber(static_cast<int>(k)) + ext)).string();
        if (!Exists(candidate)) return candidate;
    }
}

void ApplyEffect(cDib& dib, cDIBFilter& filter, const std::string& effect) {
    if (const std::optional<QuickFilter> quick = quickfilters::BatchEffect(effect))
        quickfilters::Run(*quick, filter, dib);
}

void ApplyRotation(cDib& dib, const std::string& rotation) {
    if (rotation == "Rotate Left") {
        dib.Orientation(true, false, false);
    } else if (rotation == "Rotate Right") {
        dib.Orientation(true, false, false);
        dib.Orientation(false, true, true);
    } else if (rotation == "Flip") {
        dib.Orientation(false, false, true);
    } else if (rotation == "Horizontal") {
        dib.Orientation(false, true, false);
    }
}

std::string UnreadableReason(GpStatus status, const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status kind = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(kind)) return "is a folder";
    if (std::filesystem::is_other(kind)) return "not a picture file";
    switch (status) {
        case GpStatus::FileNotFound:
            return "not found";
        case GpStatus::AccessDenied:
            return "permission denied";
        case GpStatus::Win32Error: {
            const std::string reason = codec::LastReadError();
            return reason.empty() ? "read error" : reason;
        }
        default:
            // Foreign content, a truncated file or a header claiming an impossible size.
            return "not a picture file or damaged";
    }
}

std::string WriteFailureReason(const std::string& systemReason) {
    return atomicfile::FailureInWords(systemReason);
}

std::string FailureNotice(const BatchResult& result) {
    if (result.failures.empty()) return {};
    std::string text = "These pictures were not saved:\n";
    for (const std::string& line : result.failures) text += line + "\n";
    return text;
}

std::string FailureSummary(const BatchResult& result) {
    if (result.failures.size() <= kNamedFailures) return FailureNotice(result);
    std::string text = "These pictures were not saved:\n";
    for (size_t i = 0; i < kNamedFailures; ++i) text += result.failures[i] + "\n";
    text += "And " + std::to_string(result.failures.size() - kNamedFailures) +
            " more: \"Show Details...\" lists them all.\n";
    return text;
}

namespace {

// A filter that draws from the program's one random sequence runs on the GUI thread, which alone
// uses it, in list order, so its grain is the same for any worker count.
bool EffectOnGuiThread(const std::string& effect) {
    const std::optional<QuickFilter> filter = quickfilters::BatchEffect(effect);
    return filter && quickfilters::DrawsRandom(*filter);
}

// Pixel blocks of the results written, handed to the resized pixels of the pictures still to be
// worked: a block in use already is written over as it is, where a fresh one would have its
// pages faulted in first. A few blocks of the usual result sizes are kept.
class SpareBlocks {
public:
    void Give(PixelBytes&& block) {
        if (block.empty() || block.capacity() > kLargest) return;
        std::lock_guard lock(m_);
        if (blocks_.size() < kMost) blocks_.push_back(std::move(block));
    }
    // A block with room for `bytes`, the one that holds the most of them already; an empty one
    // when none has room.
    PixelBytes Take(size_t bytes) {
        std::lock_guard lock(m_);
        auto best = blocks_.end();
        for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
            if (it->capacity() < bytes) continue;
            if (best == blocks_.end() || std::min(it->size(), bytes) > std::min(best->size(), bytes) ||
                (std::min(it->size(), bytes) == std::min(best->size(), bytes) &&
                 it->capacity() < best->capacity()))
                best = it;
        }
        if (best == blocks_.end()) return {};
        PixelBytes block = std::move(*best);
        blocks_.erase(best);
        return block;
    }

private:
    static constexpr size_t kMost = 8;
    static constexpr size_t kLargest = size_t(4) << 20;
    std::mutex m_;
    std::vector<PixelBytes> blocks_;
};

// The latest picture written that the progress has not shown yet. It keeps the result's pixel
// block and its budget claim instead of a copy, and hands the block it replaces to the spare
// blocks, so a picture never shown costs nothing. A picture is shown once kShowEvery has passed
// since the last one, so the display never slows a fast run; one larger than kShownSide is
// shown as a reduced copy.
class LatestPicture {
public:
    LatestPicture(BatchProgress& progress, const BatchEngine::Clock& clock, SpareBlocks& spare)
        : progress_(progress), clock_(clock), spare_(spare) {}
    ~LatestPicture() { Drop(); }

    void Offer(cDib& dib, platform::BudgetClaim&& claim) {
        Drop();
        width_ = dib.Width();
        height_ = dib.Height();
        pending_ = dib.TakeBits();
        claim_ = std::move(claim);
    }
    // Shows the pending picture when its time has come; the first one at once.
    void ShowIfDue() {
        if (pending_.empty()) return;
        const auto now = clock_();
        if (shown_ && now - last_ < kShowEvery) return;
        Show(now);
    }
    void ShowLast() {
        if (!pending_.empty()) Show(clock_());
    }

private:
    void Show(std::chrono::steady_clock::time_point now) {
        PixelView view{width_, height_, pending_.data()};
        const fitrule::Size fit = fitrule::Fit(width_, height_, kShownSide, kShownSide);
        if (fit.width < width_ || fit.height < height_) {
            if (!resample::Bicubic(view, fit.width, fit.height, reduced_)) {
                // Without memory for the copy this picture goes unshown.
                Drop();
                return;
            }
            view = PixelView{fit.width, fit.height, reduced_.data()};
        }
        progress_.PictureShown(view);
        shown_ = true;
        last_ = now;
        Drop();
    }
    void Drop() {
        spare_.Give(std::move(pending_));
        pending_ = PixelBytes();
        claim_.Reset();
    }

    BatchProgress& progress_;
    const BatchEngine::Clock& clock_;
    SpareBlocks& spare_;
    PixelBytes pending_;
    int width_ = 0, height_ = 0;
    platform::BudgetClaim claim_;
    PixelBytes reduced_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_;
};

BatchEngine::Hook& TestHook() {
    static BatchEngine::Hook hook;
    return hook;
}

// One picture worked by a worker, waiting for its turn.
struct Prepared {
    std::unique_ptr<cDib> dib;
    // The run was stopped before the picture's work began.
    bool dropped = false;
    std::string error;             // the picture could not be read
    std::vector<uint8_t> encoded;  // the file's bytes when its format is encoded in memory (JPEG)
    // The picture memory this result holds on the shared budget.
    platform::BudgetClaim claim;
};

// Loads, sizes, filters and turns one picture, and encodes it when the output's format is encoded
// in memory and the effect is done here. Its memory is claimed on the picture budget before it is decoded:
// the decode, the resized picture and a copy for an effect or a turn.
void Prepare(const BatchSettings& s, const BatchRow& row, const std::string& ext,
             const platform::OrderedWork<Prepared>::Claim& claim, SpareBlocks& spare, Prepared& out) {
    const std::string path = s.sourceFolder + row.name;
    auto dib = std::make_unique<cDib>();
    int W2 = 0, H2 = 0;
    bool shrink = false;
    const auto plan = [&](int w, int h) {
        if (s.originalSize) {
            W2 = w, H2 = h;
        } else {
            NewSize(w, h, s.width, s.height, s.keepAspect, s.forceSize, W2, H2);
        }
        // A shrinking picture is decoded reduced, as small as still covers the new size, into
        // memory the worker keeps for its next picture, and resized from there.
        shrink = !s.originalSize && W2 < w && H2 < h;
        const uint64_t result = uint64_t(W2) * uint64_t(H2) * 4;
        const bool copies = row.effect != "None" || row.rotation != "None";
        return codec::BoxPlan{shrink ? W2 : 0, shrink ? H2 : 0, result + (copies ? result : 0)};
    };
    bool resized = true, adopted = true;
    codec::BoxLoad load = codec::LoadForBox(path, plan, claim, [&](Picture& decoded) {
        const PixelView view{decoded.width, decoded.height, decoded.bits.data()};
        if (shrink) {
            PixelBytes bits = spare.Take(size_t(W2) * size_t(H2) * 4);
            resized = (s.resample ? resample::Bicubic(view, W2, H2, bits)
                                  : resample::Nearest(view, W2, H2, bits)) &&
                      dib->Adopt(W2, H2, std::move(bits));
            return;
        }
        adopted = dib->Adopt(decoded.width, decoded.height, std::move(decoded.bits));
        if (adopted && !s.originalSize) resized = mGDIpEx::ResampleDib(*dib, W2, H2, s.resample);
    });
    out.claim = std::move(load.claim);
    // The run stopped while the picture waited for its memory, and its work never began; or the
    // program's end stopped its read.
    if (load.stopped) {
        out.dropped = true;
        return;
    }
    if (!adopted) {
        out.error = UnreadableReason(GpStatus::InvalidParameter, path);
        out.claim.Reset();
        return;
    }
    const GpStatus status = load.status;
    if (status != GpStatus::Ok || !resized) {
        out.error =
            status != GpStatus::Ok ? UnreadableReason(status, path) : "not enough memory to resize it";
        out.claim.Reset();
        return;
    }
    if (!EffectOnGuiThread(row.effect)) {
        cDIBFilter filter;
        ApplyEffect(*dib, filter, row.effect);
        ApplyRotation(*dib, row.rotation);
        const pictureformats::PictureFormat* format = pictureformats::OfExtension(ext);
        if (format && format->encode) format->encode(dib->View(), s.quality, out.encoded);
    }
    out.claim.ShrinkTo(uint64_t(dib->Size()) + out.encoded.size());
    out.dib = std::move(dib);
}

// The overwrite question for an existing output file: the standing answer when there is one,
// else the question with the existing picture and the new one; with no one to ask, Skip.
ClashAnswer AskClash(ClashQuestion* question, const std::string& path, const std::string& name,
                     const std::string& sourceName, const cDib& picture) {
    if (!question) return {ClashDecision::Skip, {}};
    if (std::optional<ClashAnswer> standing = question->StandingAnswer(path)) return *standing;
    Clash clash;
    clash.question = "The picture '" + name + "' exists.";
    clash.path = path;
    clash.outputName = name;
    clash.sourceName = sourceName;
    if (codec::LoadPicture(path, clash.existing) != GpStatus::Ok) clash.existing = Picture{};
    clash.proposed = picture.View();
    return question->Ask(std::move(clash));
}

// Writes the bytes encoded on the worker, else the picture by its extension; true when the file
// is complete at `path`.
bool Write(cDib& dib, const std::vector<uint8_t>& encoded, const std::string& ext, const std::string& path,
           int quality) {
    if (!encoded.empty()) {
        const auto put = [&](std::FILE* f) {
            return std::fwrite(encoded.data(), 1, encoded.size(), f) == encoded.size();
        };
        // A new file replaces nothing, so the run need not wait for it to reach the disk before
        // it goes on: a crash can lose only that new file. A file written over is replaced only
        // once its successor is on the disk.
        return Exists(path) ? atomicfile::WriteFile(path, put) : atomicfile::WriteWorkFile(path, put);
    }
    const pictureformats::PictureFormat* format = pictureformats::OfExtension(ext);
    return format && format->wizardType &&
           encoders::Write(format->kind, dib.View(), path, quality) == GpStatus::Ok;
}

// Write on a thread of its own while `whileWaiting` (the window's messages) runs, so a large
// picture's encoding never freezes the window; `reason` gets the system's reason for a failure.
bool WriteWhileLive(cDib& dib, const std::vector<uint8_t>& encoded, const std::string& ext,
                    const std::string& path, int quality, size_t index,
                    const std::function<void()>& whileWaiting, std::string& reason) {
    const auto write = [&] {
        if (TestHook()) TestHook()(BatchEngine::Stage::Writing, index);
        atomicfile::ClearFailureReason();
        const bool ok = Write(dib, encoded, ext, path, quality);
        if (!ok) reason = atomicfile::LastFailureReason();
        return ok;
    };
    std::future<bool> written;
    try {
        written = std::async(std::launch::async, write);
    } catch (const std::system_error&) {
        // No thread to be had: the window waits for this one file.
        return write();
    }
    while (written.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) whileWaiting();
    return written.get();
}

}  // namespace

void BatchEngine::SetHookForTests(Hook hook) {
    TestHook() = std::move(hook);
}

BatchResult BatchEngine::Run(const BatchSettings& settings, const std::vector<BatchRow>& rows,
                             BatchProgress* progress) {
    BatchResult result;
    if (running_) return result;
    running_ = true;
    cancel_ = false;
    // A termination request stops the run as Cancel does and ends the process once its last
    // file is written.
    std::optional<endhold::Hold> holdEnd(std::in_place);
    BatchSettings s = settings;
    while (s.targetFolder.size() > 1 && s.targetFolder.back() == '/') s.targetFolder.pop_back();

    std::vector<std::string> exts;
    exts.reserve(rows.size());
    for (const BatchRow& row : rows) exts.push_back(OutputExtension(ExtensionOf(row.name), s.type));

    const int total = static_cast<int>(rows.size());
    {
        SpareBlocks spare;
        platform::OrderedWork<Prepared> pool(
            rows.size(), s.workers,
            [&](size_t k, const platform::OrderedWork<Prepared>::Claim& claim) {
                Prepared p;
                // After Cancel no picture's work begins: not before its memory is granted, nor
                // after.
                const platform::Claim begin = claim.OnGrant([this, k] {
                    if (cancel_) return false;
                    if (TestHook()) TestHook()(Stage::Started, k);
                    return true;
                });
                if (cancel_)
                    p.dropped = true;
                else
                    Prepare(s, rows[k], exts[k], begin, spare, p);
                return p;
            },
            [](const char* error) {
                Prepared p;
                p.error = error;
                return p;
            });
        // The pictures written are shown on the progress, the latest one at a time.
        std::optional<LatestPicture> latest;
        if (progress) latest.emplace(*progress, clock_, spare);
        // A Cancel seen among the window's messages stops the workers at once.
        const auto events = [&] {
            QCoreApplication::processEvents();
            if (gBatchCancel) cancel_ = true;
            if (cancel_) pool.Stop();
            if (latest) latest->ShowIfDue();
        };
        // The files this run wrote: a later picture of the same output name never replaces one.
        std::set<std::string> writtenNow;
        for (int i = 0; i < total; ++i) {
            const BatchRow& row = rows[static_cast<size_t>(i)];
            ++gBatchPictureCount;
            events();
            if (cancel_) break;
            if (progress) {
                progress->PictureStarted(i + 1, total, row.name);
                progress->PictureStage(10);
            }
            // The current picture is waited for even after Cancel: begun, it is finished.
            Prepared p;
            if (!pool.Take(static_cast<size_t>(i), nullptr, p, events)) break;
            // A picture dropped by Cancel, or whose read the program's end stopped, which stops the
            // run as Cancel does: nothing of it is recorded.
            if (p.dropped) {
                cancel_ = true;
                break;
            }
            if (progress) {
                progress->PictureStage(45);
                progress->PictureStage(68);
            }
            if (!p.dib) {
                result.failures.push_back(row.name + ": the picture could not be read (" + p.error + ")");
            } else {
                cDib& dib = *p.dib;
                if (EffectOnGuiThread(row.effect)) {
                    cDIBFilter filter;
                    ApplyEffect(dib, filter, row.effect);
                    ApplyRotation(dib, row.rotation);
                }
                if (progress) progress->PictureStage(47);
                const std::string& ext = exts[static_cast<size_t>(i)];
                const std::string name =
                    OutputName(row.name, s.type, s.newName, s.renameStart, result.savedCount + 1);
                std::string path = s.targetFolder + "/" + name;
                bool write = true;
                if (writtenNow.count(path)) {
                    // a.jpg and a.jpeg, or same.png and same.jpg made JPEG: the next number.
                    path = SequentialPath(path);
                } else if (s.askOnClash && Exists(path) && !NoFileToReplace(path)) {
                    const ClashAnswer answer = AskClash(question_, path, name, row.name, dib);
                    switch (answer.decision) {
                        case ClashDecision::Skip:
                            write = false;
                            break;
                        case ClashDecision::Sequential:
                            path = SequentialPath(path);
                            break;
                        case ClashDecision::Rename:
                            path = answer.renamedPath;
                            break;
                        case ClashDecision::Overwrite:
                            break;
                    }
                }
                // A name typed at the question may be one this run wrote already.
                if (write && writtenNow.count(path)) path = SequentialPath(path);
                std::string failureReason;
                if (!write) {
                    result.skipped.push_back(row.name);
                    ++result.savedCount;
                } else if (WriteWhileLive(dib, p.encoded, ext, path, s.quality, static_cast<size_t>(i),
                                          events, failureReason)) {
                    writtenNow.insert(path);
                    result.written.push_back(path);
                    result.writtenRows.push_back(static_cast<size_t>(i));
                    ++result.savedCount;
                    if (gFirstBatchOutput.empty()) gFirstBatchOutput = path;
                    if (latest) {
                        p.claim.ShrinkTo(uint64_t(dib.Size()));
                        latest->Offer(dib, std::move(p.claim));
                        latest->ShowIfDue();
                    }
                } else {
                    const std::string reason = WriteFailureReason(failureReason);
                    result.failures.push_back("Failed to save the picture to the file: '" + path + "'" +
                                              (reason.empty() ? "" : ": " + reason));
                }
                if (progress) progress->PictureStage(97);
                spare.Give(dib.TakeBits());
            }
            if (progress) {
                progress->PictureStage(99);
                progress->PictureDone(i + 1, total);
            }
        }
        if (latest) latest->ShowLast();
        // The work begun on pictures ahead writes nothing, so the end waits no longer; it ends
        // with the window live.
        holdEnd.reset();
        pool.Stop(events);
    }
    result.cancelled = cancel_ || gBatchCancel;
    gBatchCancel = false;
    running_ = false;
    return result;
}

}  // namespace batch
