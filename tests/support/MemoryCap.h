#pragma once
// Work run in a child process whose memory is capped, for a test of a read that must stop: a read
// that grows without end fails the test at the cap instead of taking the machine's memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>

namespace testsupport {

// Runs `work` in a forked child that may map at most `bytes` more than it holds when it starts;
// true when the child ends normally with `work` returning true. A child whose allocation is
// refused at the cap ends abnormally, and so gives false.
inline bool WithinMemory(uint64_t bytes, const std::function<bool()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        unsigned long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "re");
        const bool known = statm && std::fscanf(statm, "%lu", &pages) == 1;
        if (statm) std::fclose(statm);
        const rlim_t held = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
        const rlimit cap{held + bytes, held + bytes};
        if (!known || ::setrlimit(RLIMIT_AS, &cap) != 0) ::_exit(2);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testsupport
