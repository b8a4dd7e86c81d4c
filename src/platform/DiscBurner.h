#pragma once
// The disc writer of a finished CD slide show: it collects the files of the disc and says how
// `xorriso` writes them, all in the disc's root, as an ISO 9660 image with Joliet and Rock Ridge
// names. The image lies beside the staging folder the files came from, in the data folder, so
// the staging folder can be removed once the image is written. Running the writer is the
// caller's, so that it never has to wait for it: Begin says what to run, Finish or Abandon
// settles the image afterwards.
#include <memory>
#include <string>
#include <vector>

#include "platform/SharedFolderLinks.h"

class DiscBurner {
public:
    struct Result {
        bool ok = false;
        bool cancelled = false;
        std::string imagePath;  // the image written, when ok
        std::string message;    // why not, when neither ok nor cancelled
    };
    // One write of an image: the writer, its arguments, and the image with the name it has
    // until it is complete. The image's folder is held from the walk of its name on: the writer
    // is given the image's name under that folder's descriptor (/proc/self/fd/<n>/), which it
    // inherits as it starts (Handing), and the image is renamed and removed in it.
    struct Job {
        std::string program;
        std::vector<std::string> args;
        std::string image;
        std::string partial;
        std::shared_ptr<const sharedlinks::Fd> folder;
    };
    // While it lives, the writer started meanwhile inherits the image's folder of `job`.
    class Handing {
    public:
        explicit Handing(const Job& job);
        ~Handing();
        Handing(const Handing&) = delete;
        Handing& operator=(const Handing&) = delete;

    private:
        int fd_;
    };

    // Starts a new disc: forgets the files of an earlier one.
    void Prepare();
    // Puts the file (a full path) into the disc's root under its own name; a later file of the
    // same name takes the place of the earlier one.
    void AddFile(const std::string& path);
    const std::vector<std::string>& Files() const { return files_; }

    // The write of ImagePathFor(stagingFolder) with `xorriso` found on PATH; a half image of an
    // earlier try is removed. False when no `xorriso` is there, `message` then saying that no disc
    // writer is available, or when the image's folder cannot be reached (another user's link in a
    // shared folder on its name among the reasons), `message` then giving the system's reason.
    bool Begin(const std::string& stagingFolder, Job& job, std::string& message) const;
    // After the writer of `job` ended with `exitStatus`: the complete image takes its name, and
    // only then replaces a former image. A failed write leaves no half image, and its message
    // gives the exit status (-1: the writer did not run to its end) and `errorTail`, the last
    // lines of the writer's error output.
    static Result Finish(const Job& job, int exitStatus, const std::vector<std::string>& errorTail = {});
    // Keeps `line` of the writer's error output among the last kErrorLines in `tail`; blank lines
    // and progress lines are passed over.
    static constexpr size_t kErrorLines = 3;
    static void KeepErrorLine(std::vector<std::string>& tail, const std::string& line);
    // A write stopped before its end: its half image is removed.
    static void Abandon(const Job& job);
    // The share written that the writer reports on a line of its error output
    // ("xorriso : UPDATE :  45.20% done" gives 45), or -1 for any other line.
    static int ProgressOf(const std::string& line);

    // The staging folder without its trailing '/' and with ".iso" appended.
    static std::string ImagePathFor(const std::string& stagingFolder);
    // The arguments after the program name that write `files` into `image`.
    static std::vector<std::string> Arguments(const std::vector<std::string>& files,
                                              const std::string& image);
    // The full path of the first executable `program` on PATH, or empty.
    static std::string FindProgram(const std::string& program);

private:
    std::vector<std::string> files_;
};
