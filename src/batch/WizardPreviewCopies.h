#pragma once
// The wizard's preview copies: a quality-50 JPEG of each listed picture, which the picture
// page's preview loads instead of the picture file. The copies of one wizard session live in a
// folder of their own inside the process's work folder; each source path (folder and name) has
// its own copy, so beach.png and beach.jpg, or two folders' beach.jpg, never share one. The
// folder goes when the wizard closes.
//
// Decoding a photo at full size and encoding its copy is the slow part of loading a folder, so
// a list of copies can be made on worker threads ahead of the loop that lists the pictures;
// the loop takes them in its own order. The workers hold each picture on the shared picture
// budget while they copy it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Picture.h"
#include "platform/PictureBudget.h"

namespace platform {
template <class Result>
class OrderedWork;
}  // namespace platform

namespace batch {

// One copy as made: whether it was written, and the picture shrunk to fit a thumbnail box for
// a window to show while it loads (empty when the picture could not be read).
struct MadeCopy {
    bool ok = false;
    Picture thumbnail;
    // The thumbnail's memory on the picture budget while the copy waits to be taken.
    platform::BudgetClaim claim;
};

class PreviewCopies {
public:
    // Thumbnails fit in a square of this many pixels.
    static constexpr int kThumbnailSide = 240;

    PreviewCopies();
    ~PreviewCopies();
    PreviewCopies(const PreviewCopies&) = delete;
    PreviewCopies& operator=(const PreviewCopies&) = delete;

    // Where the copy of `source` lies (whether or not it was made yet).
    std::string PathFor(const std::string& source) const;
    // Decodes `source` at full size and writes its copy; false when the picture cannot be read
    // or the copy cannot be written (any former copy is then left as it was). Several threads
    // may make copies of different pictures at once.
    bool Make(const std::string& source) const;

    // Starts making the copies of `sources`, in their order, on `workers` threads (0: one per
    // core), a few ahead of the one taken last. A run still going is stopped first.
    void MakeAhead(const std::vector<std::string>& sources, int workers = 0);
    // The copy of `source`: the run ahead's when it holds it further on (waiting for it while
    // window messages are processed), else made here and now. False only when stop() turned
    // true while waiting; `out` then says nothing.
    bool Take(const std::string& source, MadeCopy& out, const std::function<bool()>& stop = nullptr);
    // Stops the run ahead: copies not started are dropped, those being made complete.
    void StopAhead();

    // Stops the run ahead and removes the session's folder with every copy in it.
    void Clear();
    const std::string& Folder() const { return folder_; }

private:
    // Makes the copy; a pool's worker first claims its picture memory through `claim`.
    MadeCopy makeOne(const std::string& source, const platform::Claim& claim) const;

    std::string folder_;
    std::vector<std::string> aheadSources_;
    size_t aheadNext_ = 0;
    std::unique_ptr<platform::OrderedWork<MadeCopy>> ahead_;
};

}  // namespace batch
