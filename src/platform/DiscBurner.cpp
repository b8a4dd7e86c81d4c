#include "platform/DiscBurner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Paths.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string fileName(const std::string& path) {
    return fs::path(path).filename().string();
}

// A name inside a graft point: '\' and '=' would otherwise end or change it.
std::string graftName(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '\\' || c == '=') out += '\\';
        out += c;
    }
    return out;
}

// Runs the program with the arguments, output discarded; the exit status, or -1.
int run(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

void DiscBurner::Prepare() {
    files_.clear();
}

void DiscBurner::AddFile(const std::string& path) {
    const std::string name = fileName(path);
    std::erase_if(files_, [&](const std::string& f) { return fileName(f) == name; });
    files_.push_back(path);
}

std::string DiscBurner::ImagePathFor(const std::string& stagingFolder) {
    return paths::WithoutSlash(stagingFolder) + ".iso";
}

std::vector<std::string> DiscBurner::Arguments(const std::vector<std::string>& files,
                                               const std::string& image) {
    std::vector<std::string> args = {"-as", "mkisofs",   "-quiet", "-r",  "-J",           "-joliet-long",
                                     "-V",  "SLIDESHOW", "-o",     image, "-graft-points"};
    for (const auto& f : files) args.push_back("/" + graftName(fileName(f)) + "=" + f);
    return args;
}

std::string DiscBurner::FindProgram(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string list = path;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        const std::string dir = list.substr(start, end - start);
        if (!dir.empty()) {
            const std::string candidate = paths::Join(dir, program);
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

DiscBurner::Result DiscBurner::Burn(const std::string& stagingFolder) const {
    Result result;
    const std::string xorriso = FindProgram("xorriso");
    if (xorriso.empty()) {
        result.message = "The disc image could not be made: no disc writer is available (install xorriso).";
        return result;
    }
    const std::string image = ImagePathFor(stagingFolder);
    // Written under a temporary name and renamed, so a failed write never replaces an image.
    const std::string partial = image + ".part";
    std::error_code ec;
    fs::remove(partial, ec);
    if (run(xorriso, Arguments(files_, partial)) != 0 || !fs::is_regular_file(partial, ec)) {
        fs::remove(partial, ec);
        result.message = "The disc image could not be written: '" + image + "'";
        return result;
    }
    fs::rename(partial, image, ec);
    if (ec) {
        fs::remove(partial, ec);
        result.message = "The disc image could not be written: '" + image + "'";
        return result;
    }
    result.ok = true;
    result.imagePath = image;
    return result;
}
