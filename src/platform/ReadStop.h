#pragma once
// The program's end stops every picture read under way. A read of a long or damaged file may
// take a while, on the window's thread or on a worker; a termination request must not wait for
// it. The watcher of termination requests marks the end here (a plain atomic store, safe from
// any thread), and every reader looks at the mark between its blocks and rows and gives up with
// GpStatus::Aborted. A write under way is not a read and still finishes whole.
#include <atomic>

namespace readstop {

namespace detail {
inline std::atomic<bool> ending{false};
}  // namespace detail

// Any thread, a signal handler too: from now on every picture read stops at its next check.
inline void EndRequested() {
    detail::ending.store(true, std::memory_order_relaxed);
}

// Whether a read under way must stop now.
inline bool Stopped() {
    return detail::ending.load(std::memory_order_relaxed);
}

// Tests: reads go on again, as in a fresh process.
inline void ResetForTests() {
    detail::ending.store(false, std::memory_order_relaxed);
}

}  // namespace readstop
