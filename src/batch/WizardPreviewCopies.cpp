/*
 * Writes a small JPEG copy of each source picture and hands back a thumbnail with it, either at
 * once or on worker threads ahead of the caller. Both ways go through makeOne, which decodes,
 * saves and shrinks in one pass. MakeAhead starts a run over a list, Take collects from it in
 * order or falls back to makeOne, and Clear stops the run before the folder is removed.
 */
#include "batch/WizardPreviewCopies.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdio>
#include <filesystem>

#include "imaging/Resample.h"
#include "output/MakeItFitCore.h"
#include "platform/Globals.h"
#include "platform/OrderedWork.h"
#include "platform/Paths.h"
#include "platform/PictureCodec.h"
#include "platform/SharedFolderLinks.h"

namespace batch {

namespace {
constexpr int kPreviewQuality = 50;

// 64-bit FNV-1a: a stable name for a path, the same in every run.
uint64_t PathHash(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string BaseName(const std::string& path) {
    const std::filesystem::path p(path);
    return p.stem().string();
}

// The picture shrunk to fit the thumbnail square; nearest neighbour is enough for a glimpse
// and costs next to nothing beside the decode.
Picture Thumbnail(const Picture& picture) {
    Picture thumb;
    int w = 0, h = 0;
    if (!makeitfit::FitInBox(picture.width, picture.height, PreviewCopies::kThumbnailSide,
                             PreviewCopies::kThumbnailSide, w, h))
        return thumb;
    const PixelView view{picture.width, picture.height, picture.bits.data()};
    if (!resample::Nearest(view, w, h, thumb.bits)) return Picture{};
    thumb.width = w;
    thumb.height = h;
    thumb.bitsPerPixel = 32;
    return thumb;
}
}  // namespace

PreviewCopies::PreviewCopies() {
    // The counter is shared by the whole process: the first object gets a folder ending in
    // wizard-preview-1/, the next one wizard-preview-2/.
    static std::atomic<int> sessions{0};
    const std::string work = gWorkFolder.empty() ? paths::WithSlash(gDataFolder) : gWorkFolder;
    folder_ = paths::WithSlash(work) + "wizard-preview-" + std::to_string(++sessions) + "/";
}

PreviewCopies::~PreviewCopies() {
    Clear();
}

std::string PreviewCopies::PathFor(const std::string& source) const {
    char hex[17];
    // Sixteen hex digits and the terminating zero fill the 17 bytes exactly.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(PathHash(source)));
    return folder_ + BaseName(source) + "-" + hex + ".jpg";
}

MadeCopy PreviewCopies::makeOne(const std::string& source, const platform::Claim& claim) const {
    MadeCopy made;
    sharedlinks::MakeFolders(folder_);
    // The whole picture, held on the picture budget while its copy is made.
    codec::BoxLoad load = codec::LoadForBox(
        source, [](int, int) { return codec::BoxPlan{}; }, claim,
        [&](Picture& picture) {
            const PixelView view{picture.width, picture.height, picture.bits.data()};
            made.ok = codec::SaveJpeg(PathFor(source), view, kPreviewQuality) == GpStatus::Ok;
            made.thumbnail = Thumbnail(picture);
        });
    if (load.status != GpStatus::Ok) return made;
    // The claim covered the whole picture; from here on only the thumbnail is kept, so the rest of
    // the budget is given back.
    load.claim.ShrinkTo(made.thumbnail.bits.size());
    made.claim = std::move(load.claim);
    return made;
}

bool PreviewCopies::Make(const std::string& source) const {
    return makeOne(source, {}).ok;
}

void PreviewCopies::MakeAhead(const std::vector<std::string>& sources, int workers) {
    StopAhead();
    if (sources.empty()) return;
    // The workers read this member by index while they run, so it must not change until ahead_ is
    // gone.
    aheadSources_ = sources;
    aheadNext_ = 0;
    ahead_ = std::make_unique<platform::OrderedWork<MadeCopy>>(
        sources.size(), workers,
        [this](size_t i, const platform::Claim& claim) { return makeOne(aheadSources_[i], claim); },
        [](const char*) { return MadeCopy{}; });
}

bool PreviewCopies::Take(const std::string& source, MadeCopy& out, const std::function<bool()>& stop) {
    // The search starts after the last entry taken, so a source listed twice gets its second entry
    // on the second call. A source already passed is not found and is made anew below.
    for (size_t i = aheadNext_; ahead_ && i < aheadSources_.size(); ++i) {
        if (aheadSources_[i] != source) continue;
        aheadNext_ = i + 1;
        return ahead_->Take(i, stop, out, [] { QCoreApplication::processEvents(); });
    }
    out = makeOne(source, {});
    return true;
}

void PreviewCopies::StopAhead() {
    // The run goes first, because its workers still read aheadSources_.
    ahead_.reset();
    aheadSources_.clear();
    aheadNext_ = 0;
}

void PreviewCopies::Clear() {
    StopAhead();
    sharedlinks::RemoveTree(folder_);
}

}  // namespace batch
