#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "platform/SharedFolderLinks.h"

extern char** environ;

namespace childprocess {

namespace {

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A half output: its folder, held, that folder's identity, and its name in it.
struct HalfOutput {
    sharedlinks::Fd folder;
    dev_t device;
    ino_t inode;
    std::string name;
    bool is(const struct stat& st, const std::string& other) const {
        return st.st_dev == device && st.st_ino == inode && other == name;
    }
};

// The programs started and not yet collected, and the half outputs to remove at the end. A
// program leaves the list in the same step that collects it, so a process id on the list is
// never one the system has given to another process since.
struct Registry {
    std::mutex lock;
    std::vector<pid_t> running;
    std::vector<HalfOutput> abandoned;
};

Registry& registry() {
    static auto* r = new Registry;  // outlives every thread that may end the process
    return *r;
}

void forget(pid_t pid) {
    auto& running = registry().running;
    running.erase(std::remove(running.begin(), running.end(), pid), running.end());
}

// Collects `pid` once it has ended: the status, or nullopt while it runs.
std::optional<int> collect(pid_t pid, int options) {
    int status = 0;
    pid_t got;
    const std::lock_guard hold(registry().lock);
    while ((got = ::waitpid(pid, &status, options)) < 0 && errno == EINTR) {
    }
    if (got == 0) return std::nullopt;
    forget(pid);
    // Collected now, or no longer ours to collect: either way it has ended.
    return got == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool Start(const std::string& program, const std::vector<std::string>& args, Child& out) {
    out = Child{};
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    pid_t pid = -1;
    int rc;
    {
        // Registered as it starts, so that an end of the process meanwhile stops it too.
        const std::lock_guard hold(registry().lock);
        rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        if (rc == 0) registry().running.push_back(pid);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        return false;
    }
    ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    out.pid = pid;
    out.errorFd = pipeFds[0];
    out.endFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (out.endFd >= 0) ::fcntl(out.endFd, F_SETFD, FD_CLOEXEC);
    return true;
}

std::optional<int> Finished(Child& child) {
    if (child.status || child.pid <= 0) return child.status;
    child.status = collect(child.pid, WNOHANG);
    return child.status;
}

void Kill(const Child& child) {
    if (child.pid > 0 && !child.status) ::kill(child.pid, SIGKILL);
}

int WaitForEnd(Child& child) {
    if (!child.status && child.pid > 0) {
        // Waits for the end without collecting, so the list is not held meanwhile.
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOWAIT) < 0 &&
               errno == EINTR) {
        }
        child.status = collect(child.pid, 0);
    }
    return child.status.value_or(-1);
}

void Close(Child& child) {
    Finished(child);
    CloseFd(child.endFd);
    CloseFd(child.errorFd);
}

void RemoveWhenAbandoned(int folder, const std::string& name) {
    struct stat st {};
    if (::fstat(folder, &st) != 0) return;
    const std::lock_guard hold(registry().lock);
    auto& abandoned = registry().abandoned;
    if (std::any_of(abandoned.begin(), abandoned.end(), [&](const HalfOutput& h) { return h.is(st, name); }))
        return;
    // A descriptor of its own: the caller's may be closed, and its number given to another file,
    // before the end.
    sharedlinks::Fd held(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (held) abandoned.push_back({std::move(held), st.st_dev, st.st_ino, name});
}

void ForgetAbandoned(int folder, const std::string& name) {
    struct stat st {};
    if (::fstat(folder, &st) != 0) return;
    const std::lock_guard hold(registry().lock);
    auto& abandoned = registry().abandoned;
    abandoned.erase(std::remove_if(abandoned.begin(), abandoned.end(),
                                   [&](const HalfOutput& h) { return h.is(st, name); }),
                    abandoned.end());
}

void EndAll() {
    const std::lock_guard hold(registry().lock);
    for (pid_t pid : registry().running) ::kill(pid, SIGKILL);
    for (pid_t pid : registry().running) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    registry().running.clear();
    for (const HalfOutput& half : registry().abandoned) ::unlinkat(half.folder.get(), half.name.c_str(), 0);
    registry().abandoned.clear();
}

}  // namespace childprocess
