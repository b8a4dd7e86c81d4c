#pragma once
// One budget of bytes for the picture memory of every pool of workers (the batch run, the
// wizard's preview copies, the browsers' thumbnails): a worker claims what its picture will
// take before it decodes it and waits while the others hold too much, instead of each pool
// counting pictures. The budget bounds what pictures hold at once whatever their size and
// the number of cores.
//
// A claim larger than what is left is still granted when nothing else is held, and whenever
// its holder says it is urgent (the picture a list waits for next), so one picture larger
// than the budget, or results held in list order, can never stop a run.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

namespace platform {

class PictureBudget {
public:
    explicit PictureBudget(uint64_t limit) : limit_(limit) {}
    PictureBudget(const PictureBudget&) = delete;
    PictureBudget& operator=(const PictureBudget&) = delete;

    // The budget all pools share: 512 MB, less on a machine with under 4 GB of memory.
    static PictureBudget& Shared();

    // Takes `bytes`, waiting until they fit, `urgent()` turns true or `stop()` does (both are
    // asked again after every Release and Wake). False, with nothing taken, when stopped.
    bool Acquire(uint64_t bytes, const std::function<bool()>& urgent = nullptr,
                 const std::function<bool()>& stop = nullptr);
    void Release(uint64_t bytes);
    // Takes `bytes` more for a picture whose decode turned out to need more than its claim
    // counted. Waits while they do not fit and another such top-up is held, or until `stop()`
    // turns true (asked only while it waits): false, with nothing taken, when stopped. A holder
    // of a top-up waits for no budget before it gives it back, so top-ups never wait on each
    // other for ever, and beyond the budget only one of them is ever held.
    bool AcquireTopUp(uint64_t bytes, const std::function<bool()>& stop = nullptr);
    void ReleaseTopUp(uint64_t bytes);
    // Asks the waiting claims to look at their urgent() and stop() again.
    void Wake();

    uint64_t Limit() const;
    void SetLimit(uint64_t limit);
    uint64_t Held() const;

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    uint64_t limit_;
    uint64_t held_ = 0;
    uint64_t topUps_ = 0;  // of held_, the bytes of top-ups
};

// Bytes held on a budget for as long as the claim lives.
class BudgetClaim {
public:
    BudgetClaim() = default;
    BudgetClaim(PictureBudget& budget, uint64_t bytes) : budget_(&budget), bytes_(bytes) {}
    ~BudgetClaim() { Reset(); }
    BudgetClaim(BudgetClaim&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) {
        other.budget_ = nullptr;
        other.bytes_ = 0;
    }
    BudgetClaim& operator=(BudgetClaim&& other) noexcept {
        if (this != &other) {
            Reset();
            budget_ = other.budget_;
            bytes_ = other.bytes_;
            other.budget_ = nullptr;
            other.bytes_ = 0;
        }
        return *this;
    }
    // Gives back what is held beyond `bytes` (never takes more).
    void ShrinkTo(uint64_t bytes) {
        if (budget_ && bytes < bytes_) {
            budget_->Release(bytes_ - bytes);
            bytes_ = bytes;
        }
    }
    void Reset() {
        if (budget_ && bytes_) budget_->Release(bytes_);
        budget_ = nullptr;
        bytes_ = 0;
    }
    uint64_t Bytes() const { return bytes_; }

private:
    PictureBudget* budget_ = nullptr;
    uint64_t bytes_ = 0;
};

// How a worker takes the picture memory of what it works on: a call claims `bytes` on the
// budget, waiting for room until it fits, `urgent()` turns true (the item its pool waits for
// next) or `stop()` does, which gives an empty claim. A decode under the claim that needs more
// than it counted tops up on the same budget, until `stop()` (TopUpScope). An empty Claim, made
// without a budget, claims nothing.
class Claim {
public:
    Claim() = default;
    explicit Claim(PictureBudget& budget, std::function<bool()> stop = nullptr,
                   std::function<bool()> urgent = nullptr)
        : budget_(&budget), stop_(std::move(stop)), urgent_(std::move(urgent)) {}

    explicit operator bool() const { return budget_ != nullptr; }
    BudgetClaim operator()(uint64_t bytes) const {
        if (!budget_ || !budget_->Acquire(bytes, urgent_, stop_)) return BudgetClaim();
        BudgetClaim held(*budget_, bytes);
        // Refused once granted: the memory goes back at once.
        if (granted_ && !granted_()) return BudgetClaim();
        return held;
    }
    // The same claim, asking `granted` once the memory is granted, before any work uses it; when
    // it says no (the work was stopped meanwhile) the memory goes back and the claim is empty.
    Claim OnGrant(std::function<bool()> granted) const {
        Claim c = *this;
        c.granted_ = std::move(granted);
        return c;
    }
    PictureBudget* Budget() const { return budget_; }
    const std::function<bool()>& Stop() const { return stop_; }

private:
    PictureBudget* budget_ = nullptr;
    std::function<bool()> stop_;
    std::function<bool()> urgent_;
    std::function<bool()> granted_;
};

// The picture loads of a thread while the scope lives, their memory claimed on `budget`: a
// decode that finds it needs more than the claim counted (a progressive JPEG that the reduced
// decoder leaves to libjpeg, which holds every coefficient) takes the difference as a top-up
// before it takes the memory. The top-ups are held until the scope ends. A load outside any
// scope was not claimed and takes none.
class TopUpScope {
public:
    explicit TopUpScope(PictureBudget& budget, std::function<bool()> stop = nullptr);
    ~TopUpScope();
    TopUpScope(const TopUpScope&) = delete;
    TopUpScope& operator=(const TopUpScope&) = delete;

    // Takes `bytes` on the budget of the calling thread's innermost scope; true when taken or
    // when the thread has no scope, false when the scope's work stopped meanwhile.
    static bool TopUp(uint64_t bytes);

private:
    PictureBudget& budget_;
    std::function<bool()> stop_;
    uint64_t held_ = 0;
    TopUpScope* outer_;
};

}  // namespace platform
