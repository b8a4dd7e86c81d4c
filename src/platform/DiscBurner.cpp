/*
 * Collects the files of a disc, builds the xorriso command that writes them into an ISO image, and
 * settles that image once the writer has ended. AddFile fills the list, Begin turns it into a Job,
 * and the caller runs the program, feeding its error output to ProgressOf and KeepErrorLine.
 * Finish or Abandon then closes the job. The Job carries an open descriptor of the image's folder,
 * and the partial image is checked, renamed and removed relative to that descriptor, not by full
 * path.
 */
#include "platform/DiscBurner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/ChildProcess.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {

std::string fileName(const std::string& path) {
    return fs::path(path).filename().string();
}

// The names of a job's image in its folder, as it is written and once complete.
std::string imageName(const DiscBurner::Job& job) {
    return fileName(job.image);
}

std::string partialName(const DiscBurner::Job& job) {
    return imageName(job) + ".part";
}

// Appends one side of a graft point "disc path=file path" to `out`: xorriso reads '\' as an
// escape and '=' as the separator on both sides, so each is escaped with '\'.
void appendGraftEscaped(std::string& out, const std::string& name) {
    for (char c : name) {
        if (c == '\\' || c == '=') out += '\\';
        out += c;
    }
}

}  // namespace

void DiscBurner::Prepare() {
    files_.clear();
}

void DiscBurner::AddFile(const std::string& path) {
    const std::string name = fileName(path);
    // All files land in the disc's root, so two with the same file name would claim the same disc
    // path even when their folders differ.
    std::erase_if(files_, [&](const std::string& f) { return fileName(f) == name; });
    files_.push_back(path);
}

std::string DiscBurner::ImagePathFor(const std::string& stagingFolder) {
    return paths::WithoutSlash(stagingFolder) + ".iso";
}

std::vector<std::string> DiscBurner::Arguments(const std::vector<std::string>& files,
                                               const std::string& image) {
    // Not quiet: the writer's lines "xorriso : UPDATE : 45.20% done" tell how far it is.
    std::vector<std::string> args = {"-as", "mkisofs",   "-r", "-J",  "-joliet-long",
                                     "-V",  "SLIDESHOW", "-o", image, "-graft-points"};
    for (const auto& f : files) {
        // The separating '=' is added unescaped between the two escaped sides: /tmp/a=b.jpg
        // becomes /a\=b.jpg=/tmp/a\=b.jpg.
        std::string graft = "/";
        appendGraftEscaped(graft, fileName(f));
        graft += '=';
        appendGraftEscaped(graft, f);
        args.push_back(std::move(graft));
    }
    return args;
}

std::string DiscBurner::FindProgram(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string list = path;
    size_t start = 0;
    // The last entry has no ':' after it, so end becomes the list's size and start moves one past
    // it, which ends the loop. For "/bin:/usr/bin" start runs 0, 5, 14. Empty entries are skipped,
    // not taken as the current folder.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        const std::string dir = list.substr(start, end - start);
        if (!dir.empty()) {
            const std::string candidate = paths::Join(dir, program);
            std::error_code ec;
            // Folders can carry the execute bit too, so access alone would accept one named like
            // the program.
            if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

bool DiscBurner::Begin(const std::string& stagingFolder, Job& job, std::string& message) const {
    // Clearing the job first leaves its folder null on either failure below, and Abandon then does
    // nothing with it.
    job = Job{};
    job.program = FindProgram("xorriso");
    if (job.program.empty()) {
        message = "The disc image could not be made: no disc writer is available (install xorriso).";
        return false;
    }
    job.image = ImagePathFor(stagingFolder);
    // Written under a name of its own and renamed, so a failed write never replaces an image.
    job.partial = job.image + ".part";
    sharedlinks::Place at;
    if (const int refusal = sharedlinks::Walk(job.image, at, sharedlinks::Last::Keep)) {
        message = "The disc image could not be written: '" + job.image + "': " + std::strerror(refusal);
        return false;
    }
    job.folder = std::make_shared<const sharedlinks::Fd>(std::move(at.folder));
    childprocess::RemoveWhenAbandoned(job.folder->get(), partialName(job));
    ::unlinkat(job.folder->get(), partialName(job).c_str(), 0);
    // The descriptor's number becomes part of the argument, so job.folder must stay open until the
    // writer has ended.
    job.args = Arguments(files_, sharedlinks::DescriptorName(job.folder->get()) + "/" + partialName(job));
    return true;
}

DiscBurner::Result DiscBurner::Finish(const Job& job, int exitStatus,
                                      const std::vector<std::string>& errorTail) {
    Result result;
    const int folder = job.folder ? job.folder->get() : -1;
    struct stat st {};
    // Exit status 0 is not enough: the partial name must also be a regular file, and a symbolic
    // link there does not count. The folder is tested before fstatat uses it.
    bool written = exitStatus == 0 && folder >= 0 &&
                   ::fstatat(folder, partialName(job).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISREG(st.st_mode);
    if (written)
        written = ::renameat(folder, partialName(job).c_str(), folder, imageName(job).c_str()) == 0 &&
                  ::fstatat(folder, imageName(job).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                  S_ISREG(st.st_mode);
    if (!written) {
        Abandon(job);
        result.message = "The disc image could not be written: '" + job.image + "'";
        // How the writer ended and what it said last tell why.
        const std::string writer = fs::path(job.program).filename().string();
        if (exitStatus > 0)
            result.message += "\n" + writer + " ended with exit status " + std::to_string(exitStatus);
        else if (exitStatus < 0)
            result.message += "\n" + writer + " did not run to its end";
        // With status 5 the message goes on "xorriso ended with exit status 5:" and then the kept
        // lines, or closes with "." if there are none.
        if (exitStatus != 0) {
            result.message += errorTail.empty() ? "." : ":";
            for (const std::string& line : errorTail) result.message += "\n" + line;
        }
        return result;
    }
    childprocess::ForgetAbandoned(folder, partialName(job));
    result.ok = true;
    result.imagePath = job.image;
    return result;
}

void DiscBurner::Abandon(const Job& job) {
    if (!job.folder) return;
    ::unlinkat(job.folder->get(), partialName(job).c_str(), 0);
    childprocess::ForgetAbandoned(job.folder->get(), partialName(job));
}

DiscBurner::Handing::Handing(const Job& job) : fd_(job.folder ? job.folder->get() : -1) {
    // Clearing the close-on-exec flag lets the descriptor survive exec under the same number. fd_
    // is only borrowed, so the job's folder must outlive this object.
    if (fd_ >= 0) ::fcntl(fd_, F_SETFD, 0);
}

DiscBurner::Handing::~Handing() {
    if (fd_ >= 0) ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
}

void DiscBurner::KeepErrorLine(std::vector<std::string>& tail, const std::string& line) {
    if (line.find_first_not_of(" \t\r") == std::string::npos ||
        line.find(" : UPDATE : ") != std::string::npos)
        return;
    tail.push_back(line);
    // One line is added per call, so dropping the oldest one is enough to keep the limit.
    if (tail.size() > kErrorLines) tail.erase(tail.begin());
}

int DiscBurner::ProgressOf(const std::string& line) {
    const size_t done = line.find("% done");
    if (line.find("UPDATE") == std::string::npos || done == std::string::npos) return -1;
    // Walks back from the '%' over digits and dots: in "45.20% done" it stops before the 4, and
    // strtod then reads 45.20. With no number before the '%' the result is -1.
    size_t start = done;
    while (start > 0 && (std::isdigit(static_cast<unsigned char>(line[start - 1])) || line[start - 1] == '.'))
        --start;
    if (start == done) return -1;
    const double percent = std::strtod(line.c_str() + start, nullptr);
    // The cast cuts off the fraction, so 99.9 gives 99 and 100 appears only when the writer
    // reports it.
    return percent >= 0 && percent <= 100 ? static_cast<int>(percent) : -1;
}
