#pragma once
// Another user racing a name the program walks, as the user who planted a link in /tmp would: in a
// process of its own it swaps its own folder for a link of its own, again and again, so that a name
// judged while it was the folder is used while it is the link. Switching to another user takes
// root, so the tests that use it skip otherwise. The racer counts its swaps, so that a race test
// shows it raced: the race begins with the racer's first swap, and the acts raced (Race) tell how
// often the racer swapped meanwhile and how many of them met its link and were refused. A racer
// that stops swapping (a swap that fails ends it, with the reason) fails the race with its reason
// as soon as the race waits for a swap that does not come.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

namespace testsupport {

// The user that races: nobody, whose processes own nothing of the test's.
inline constexpr uid_t kRacer = 65534;
// Why a race test skips where the racer cannot swap at all.
inline constexpr char kNoExchange[] =
    "the system cannot exchange two names (RENAME_EXCHANGE): no race can run";

// A sticky folder everyone may write, as /tmp, in `root` (made reachable for the racer), and in it
// the racer's name `shared/x`: the racer's own folder, open to everyone, and a link of the
// racer's to `target` exchange places (renameat2 with RENAME_EXCHANGE) in a tight loop until the
// object goes, or until a swap fails: the racer then leaves the reason and ends. The object is
// made once the racer's first swap is done, or has failed: running() is true only when the race
// is on, cannotExchange() when the system cannot exchange two names there, failure() says why
// else it is not. A wait for the racer's next swap ends when it swaps, when it ends, or after
// `silence` without a swap, which only a racer stopped from outside comes to.
class RacingLink {
public:
    RacingLink(const std::filesystem::path& root, const std::filesystem::path& target,
               std::chrono::milliseconds silence = std::chrono::seconds(10))
        : shared_(root / "shared"), silence_(silence) {
        static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
        static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
        std::error_code ec;
        std::filesystem::create_directories(shared_, ec);
        if (ec || ::chmod(root.c_str(), 0711) != 0 || ::chmod(shared_.c_str(), 01777) != 0) {
            failure_ = "the shared folder could not be made";
            return;
        }
        void* page = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) {
            failure_ = std::string("no memory to share with the racer: ") + std::strerror(errno);
            return;
        }
        state_ = new (page) Shared;
        int told[2], go[2];
        if (::pipe2(told, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0) {
            failure_ = std::string("no pipe to the racer: ") + std::strerror(errno);
            return;
        }
        const int shared = ::open(shared_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // Everything the racer needs is made before it forks: the child allocates nothing.
        const std::string to = target.string();
        const pid_t parent = ::getpid();
        Shared* state = state_;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(1);
            if (::setgroups(0, nullptr) != 0 || ::setgid(kRacer) != 0 || ::setuid(kRacer) != 0) ::_exit(1);
            if (::mkdirat(shared, "x", 0777) != 0 || ::fchmodat(shared, "x", 0777, 0) != 0 ||
                ::symlinkat(to.c_str(), shared, "x-link") != 0)
                ::_exit(1);
            int outcome = 0;  // the ready signal, then the first swap's outcome
            char byte = 0;
            if (::write(told[1], &outcome, sizeof outcome) != sizeof outcome || ::read(go[0], &byte, 1) != 1)
                ::_exit(1);
            outcome = ::renameat2(shared, "x", shared, "x-link", RENAME_EXCHANGE) == 0 ? 0 : errno;
            if (outcome == 0) state->swaps.fetch_add(1);
            if (::write(told[1], &outcome, sizeof outcome) != sizeof outcome || outcome != 0) ::_exit(1);
            // From here on the pipe tells the waiting side of a swap it asked for, never blocking the
            // racer, and its end tells that the racer has ended.
            if (::fcntl(told[1], F_SETFL, O_NONBLOCK) != 0) ::_exit(1);
            for (;;) {
                if (::renameat2(shared, "x", shared, "x-link", RENAME_EXCHANGE) != 0) {
                    state->failed.store(errno);
                    ::_exit(1);
                }
                state->swaps.fetch_add(1);
                if (state->wanted.load() && state->wanted.exchange(false) && ::write(told[1], &byte, 1) < 0 &&
                    errno != EAGAIN)
                    ::_exit(1);
            }
        }
        ::close(told[1]);
        ::close(go[0]);
        if (shared >= 0) ::close(shared);
        if (pid_ < 0) failure_ = std::string("the racer could not start: ") + std::strerror(errno);
        int outcome = -1;
        if (pid_ > 0 && readOutcome(told[0], outcome)) {
            // The racer's folder, held before the race begins, for what the test puts in it.
            folder_ = ::open(at().c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const char byte = 'g';
            if (folder_ >= 0 && ::write(go[1], &byte, 1) == 1 && readOutcome(told[0], outcome)) {
                running_ = outcome == 0;
                cannotExchange_ = outcome == EINVAL || outcome == ENOSYS;
                if (!running_) failure_ = std::string("the racer could not swap: ") + std::strerror(outcome);
            } else {
                failure_ = "the racer ended before its first swap";
            }
        } else if (pid_ > 0) {
            failure_ = "the racer could not make its folder and link as another user";
        }
        if (running_) {
            heard_ = told[0];
        } else {
            ::close(told[0]);
        }
        ::close(go[1]);
    }
    ~RacingLink() {
        if (folder_ >= 0) ::close(folder_);
        if (heard_ >= 0) ::close(heard_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Reap();
        }
        if (state_) ::munmap(state_, sizeof *state_);
    }
    RacingLink(const RacingLink&) = delete;
    RacingLink& operator=(const RacingLink&) = delete;

    bool running() const { return running_; }
    bool cannotExchange() const { return cannotExchange_; }
    const std::string& failure() const { return failure_; }
    // How often the racer has swapped its folder and its link so far.
    std::uint64_t swaps() const { return state_ ? state_->swaps.load() : 0; }
    // Waits until the racer has swapped more than `count` times; false when it has stopped
    // instead, stopped() saying why.
    bool AwaitSwapAfter(std::uint64_t count) {
        while (Swapping()) {
            // Asked before the count is read, so that a swap after the read is told.
            state_->wanted.store(true);
            if (swaps() > count) return true;
            Listen(int(silence_.count()));
        }
        return false;
    }
    // Whether the racer still swaps, as far as is known without waiting: false once it has ended
    // (its swaps failed) or a wait for its swap timed out.
    bool Swapping() {
        if (stopped_.empty() && !running_) stopped_ = "the racer never raced: " + failure_;
        if (stopped_.empty()) Listen(0);
        return stopped_.empty();
    }
    // Why the racer stopped swapping; empty while it swaps.
    const std::string& stopped() const { return stopped_; }
    // Stops the racer where it is, as a machine too busy to run it would.
    void Pause() const {
        if (pid_ > 0) ::kill(pid_, SIGSTOP);
    }
    // The name that is now the racer's folder, now its link.
    std::filesystem::path at() const { return shared_ / "x"; }
    // The racer's folder by a name the race does not touch, for the test alone (the program would
    // take it for a link).
    std::filesystem::path folder() const { return "/proc/self/fd/" + std::to_string(folder_); }

private:
    // What the racer and the test share: the racer's swaps, the reason its swap failed, and
    // whether the test waits to hear of its next swap.
    struct Shared {
        std::atomic<std::uint64_t> swaps{0};
        std::atomic<int> failed{0};
        std::atomic<bool> wanted{false};
    };

    // Hears what the racer tells for up to `wait` ms: a swap asked for, or its end; a wait that
    // hears nothing stops the race.
    void Listen(int wait) {
        pollfd heard{heard_, POLLIN, 0};
        const int ready = ::poll(&heard, 1, wait);
        if (ready > 0) {
            char told[16];
            if (::read(heard_, told, sizeof told) == 0) Ended();
        } else if (ready < 0 && errno != EINTR) {
            stopped_ = std::string("the racer could not be heard: ") + std::strerror(errno);
        } else if (ready == 0 && wait > 0) {
            stopped_ = "the racer made no swap for " + std::to_string(wait) + " ms, after " +
                       std::to_string(swaps()) + " swaps";
        }
    }
    // The racer has ended: why.
    void Ended() {
        const int status = Reap();
        const std::string after = " after " + std::to_string(swaps()) + " swaps";
        if (const int failed = state_->failed.load()) {
            stopped_ = std::string("the racer's swaps failed: ") + std::strerror(failed) + after;
        } else if (WIFSIGNALED(status)) {
            stopped_ = std::string("the racer was killed by signal ") + std::to_string(WTERMSIG(status)) + after;
        } else {
            stopped_ = "the racer ended" + after;
        }
    }
    int Reap() {
        int status = 0;
        while (pid_ > 0 && ::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

    static bool readOutcome(int from, int& outcome) {
        ssize_t got;
        while ((got = ::read(from, &outcome, sizeof outcome)) < 0 && errno == EINTR) {
        }
        return got == sizeof outcome;
    }

    std::filesystem::path shared_;
    std::chrono::milliseconds silence_;
    Shared* state_ = nullptr;
    pid_t pid_ = -1;
    int folder_ = -1;
    int heard_ = -1;  // the pipe's end that hears the racer's swaps and its end
    bool running_ = false;
    bool cannotExchange_ = false;
    std::string failure_;
    std::string stopped_;
};

// The reason given in words, as atomicfile::LastFailureReason gives it, as a number: 0 for none, -1
// for words that are no reason of the system's.
inline int ReasonNumber(const std::string& words) {
    if (words.empty()) return 0;
    for (int reason = 1; reason < 256; ++reason)
        if (words == std::strerror(reason)) return reason;
    return -1;
}

// What acts raced against the link came to: how many there were, how many told their outcome, how
// many of those landed in the racer's folder and how many were refused ("Permission denied"), how
// often each other reason came, how often the racer swapped while they went on, and why the racer
// stopped swapping before they were done (empty when it did not).
struct RaceTally {
    int acts = 0;
    int told = 0;
    int landed = 0;
    int refused = 0;
    std::map<int, int> otherReasons;
    std::uint64_t swaps = 0;
    std::string stopped;
};

// The outcome of an act that gives no reason of the system's, from what it says it did and what
// the racer's folder shows of it: done there (0), refused as it met the link with nothing done
// there (EACCES), or -1 where the two disagree (done somewhere else, or said to have failed yet
// done). The folder is looked at once the act is done: the two are taken one statement after the
// other, never as arguments of one call, whose order is the compiler's.
inline std::optional<int> Shown(bool said, bool shown) {
    if (said != shown) return -1;
    return said ? 0 : EACCES;
}

// Acts `act(i)`, i counting from 0, `acts` times while the racer swaps, and on, up to ten times as
// many, while the racer has not swapped meanwhile (a busy machine may keep it from running for as
// long as the acts take) or, when acts tell their outcome, none of them has landed or none has
// been refused yet; each act past `acts` waits for a swap of its own. `act` gives 0, the system's
// reason, or nothing when it tells none. The acts stop when the racer stops swapping, and the race
// ends with the racer's next swap.
inline RaceTally Race(RacingLink& racing, int acts, const std::function<std::optional<int>(int)>& act) {
    RaceTally tally;
    const std::uint64_t before = racing.swaps();
    for (int i = 0; i < 10 * acts && racing.Swapping(); ++i) {
        if (i >= acts) {
            const bool raced = racing.swaps() != before;
            if (raced && (tally.told == 0 || (tally.landed > 0 && tally.refused > 0))) break;
            if (!racing.AwaitSwapAfter(racing.swaps())) break;
        }
        ++tally.acts;
        const std::optional<int> outcome = act(i);
        if (!outcome) continue;
        ++tally.told;
        if (*outcome == 0) {
            ++tally.landed;
        } else if (*outcome == EACCES) {
            ++tally.refused;
        } else {
            ++tally.otherReasons[*outcome];
        }
    }
    tally.swaps = racing.swaps() - before;
    // The race ends with a swap after the last act, which a racer that stopped meanwhile never makes.
    if (racing.Swapping()) racing.AwaitSwapAfter(racing.swaps());
    tally.stopped = racing.stopped();
    return tally;
}

// That the acts raced: the racer swapped while they went on and did not stop, each act that tells
// its outcome either landed in the racer's folder or was refused with "Permission denied", and
// some of them did each: met the folder and landed, met the link and were refused. A racer that
// stopped fails the race with its reason alone.
inline void ExpectRaced(const RaceTally& tally) {
    if (!tally.stopped.empty()) {
        ADD_FAILURE() << tally.stopped << ", " << tally.acts << " acts into the race";
        return;
    }
    EXPECT_GT(tally.swaps, 0u) << "the racer never swapped during " << tally.acts << " acts";
    for (const auto& [reason, count] : tally.otherReasons)
        ADD_FAILURE() << count << " acts failed: "
                      << (reason < 0 ? "neither landed in the racer's folder nor refused" : std::strerror(reason));
    if (tally.told > 0) {
        EXPECT_GT(tally.landed, 0) << "none of " << tally.told << " acts met the racer's folder and landed";
        EXPECT_GT(tally.refused, 0) << "none of " << tally.told << " acts met the link and was refused";
    }
}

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
