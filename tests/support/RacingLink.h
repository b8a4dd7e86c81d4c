#pragma once
// Another user racing a name the program walks, as the user who planted a link in /tmp would: in a
// process of its own it swaps its own folder for a link of its own, again and again, so that a name
// judged while it was the folder is used while it is the link. Switching to another user takes
// root, so the tests that use it skip otherwise.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

namespace testsupport {

// The user that races: nobody, whose processes own nothing of the test's.
inline constexpr uid_t kRacer = 65534;

// A sticky folder everyone may write, as /tmp, in `root` (made reachable for the racer), and in it
// the racer's name `shared/x`: the racer's own folder, open to everyone, and a link of the
// racer's to `target` exchange places (renameat2 with RENAME_EXCHANGE) in a tight loop until the
// object goes. running() is false when the racer could not start.
class RacingLink {
public:
    RacingLink(const std::filesystem::path& root, const std::filesystem::path& target)
        : shared_(root / "shared") {
        std::error_code ec;
        std::filesystem::create_directories(shared_, ec);
        if (ec || ::chmod(root.c_str(), 0711) != 0 || ::chmod(shared_.c_str(), 01777) != 0) return;
        int ready[2], go[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        if (::pipe2(go, O_CLOEXEC) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        const int shared = ::open(shared_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // Everything the racer needs is made before it forks: the child allocates nothing.
        const std::string to = target.string();
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(1);
            if (::setgroups(0, nullptr) != 0 || ::setgid(kRacer) != 0 || ::setuid(kRacer) != 0) ::_exit(1);
            if (::mkdirat(shared, "x", 0777) != 0 || ::fchmodat(shared, "x", 0777, 0) != 0 ||
                ::symlinkat(to.c_str(), shared, "x-link") != 0)
                ::_exit(1);
            char byte = 'r';
            if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(1);
            for (;;) ::renameat2(shared, "x", shared, "x-link", RENAME_EXCHANGE);
        }
        ::close(ready[1]);
        ::close(go[0]);
        if (shared >= 0) ::close(shared);
        char byte = 0;
        ssize_t got;
        while ((got = ::read(ready[0], &byte, 1)) < 0 && errno == EINTR) {
        }
        ::close(ready[0]);
        // The racer's folder, held before the race begins, for what the test puts in it.
        if (got == 1) folder_ = ::open(at().c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        byte = 'g';
        running_ = folder_ >= 0 && ::write(go[1], &byte, 1) == 1;
        ::close(go[1]);
    }
    ~RacingLink() {
        if (folder_ >= 0) ::close(folder_);
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    RacingLink(const RacingLink&) = delete;
    RacingLink& operator=(const RacingLink&) = delete;

    bool running() const { return running_; }
    // The name that is now the racer's folder, now its link.
    std::filesystem::path at() const { return shared_ / "x"; }
    // The racer's folder by a name the race does not touch, for the test alone (the program would
    // take it for a link).
    std::filesystem::path folder() const { return "/proc/self/fd/" + std::to_string(folder_); }

private:
    std::filesystem::path shared_;
    pid_t pid_ = -1;
    int folder_ = -1;
    bool running_ = false;
};

// What a folder holds, every level down: each name's kind, mode, owner and, for a file, its
// content.
using Tree = std::map<std::string, std::tuple<std::uint32_t, uid_t, std::string>>;

inline Tree TreeOf(const std::filesystem::path& folder) {
    Tree tree;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) continue;
        std::string content;
        if (S_ISREG(st.st_mode)) {
            const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
            char buffer[4096];
            ssize_t got;
            while (fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0)
                content.append(buffer, size_t(got));
            if (fd >= 0) ::close(fd);
        }
        tree[it->path().lexically_relative(folder).string()] = {std::uint32_t(st.st_mode), st.st_uid,
                                                                content};
    }
    return tree;
}

// The names made, changed or removed between two trees of a folder.
inline std::vector<std::string> Changed(const Tree& before, const Tree& after) {
    std::vector<std::string> names;
    for (const auto& [name, node] : after) {
        const auto was = before.find(name);
        if (was == before.end()) {
            names.push_back(name + " (made)");
        } else if (was->second != node) {
            names.push_back(name + " (changed)");
        }
    }
    for (const auto& [name, node] : before)
        if (!after.count(name)) names.push_back(name + " (removed)");
    return names;
}

}  // namespace testsupport
