#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace childprocess {

namespace {

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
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
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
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
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(child.pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (got == 0) return std::nullopt;
    // Collected now, or no longer ours to collect: either way it has ended.
    child.status = got == child.pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return child.status;
}

void Kill(const Child& child) {
    if (child.pid > 0 && !child.status) ::kill(child.pid, SIGKILL);
}

int WaitForEnd(Child& child) {
    if (!child.status && child.pid > 0) {
        int status = 0;
        pid_t got;
        while ((got = ::waitpid(child.pid, &status, 0)) < 0 && errno == EINTR) {
        }
        child.status = got == child.pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return child.status.value_or(-1);
}

void Close(Child& child) {
    Finished(child);
    CloseFd(child.endFd);
    CloseFd(child.errorFd);
}

}  // namespace childprocess
