#pragma once
// The wizard's preview copies: a quality-50 JPEG of each listed picture, which the picture
// page's preview loads instead of the picture file. The copies of one wizard session live in a
// folder of their own inside the process's work folder; each source path (folder and name) has
// its own copy, so beach.png and beach.jpg, or two folders' beach.jpg, never share one. The
// folder goes when the wizard closes.
#include <string>

namespace batch {

class PreviewCopies {
public:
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
    // Removes the session's folder with every copy in it.
    void Clear();
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

}  // namespace batch
