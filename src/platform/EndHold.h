#pragma once
// Work that the program's end waits for, whatever its road (platform/qt/ProgramEnd.h). The end
// stops what is under way and ends the process once nothing holds the end any more: a batch run
// holds it while it goes, so that the picture it is writing when the end comes is finished and
// kept, as at Cancel, and no file is cut off halfway.
#include <atomic>

namespace endhold {

namespace detail {
inline std::atomic<int> holds{0};
}  // namespace detail

// Holds the end while it lives.
class Hold {
public:
    Hold() { detail::holds.fetch_add(1); }
    ~Hold() { detail::holds.fetch_sub(1); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

// Whether some work holds the end now.
inline bool Held() {
    return detail::holds.load() > 0;
}

}  // namespace endhold
