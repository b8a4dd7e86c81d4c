#pragma once
// The items of a list worked on a worker pool ahead of the thread that takes the results
// strictly in list order: the batch run's pictures and the wizard's preview copies.
// How far the workers run ahead is bounded in bytes, not in items: each item claims its
// picture memory on the shared budget (PictureBudget.h) and holds it in its result until the
// result is taken and dropped, so a long list never piles up more than the budget, while small
// pictures behind a large one keep every worker busy. The item the list waits for next is
// always granted its claim, so beyond the budget only that item and the one the list holds are
// ever held. A stop drops the items not yet started; the list may wait for those being worked
// with its window's messages running.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/PictureBudget.h"
#include "platform/WorkerPool.h"

namespace platform {

template <class Result>
class OrderedWork {
public:
    // Claims picture memory for the item being worked, waiting for budget unless the list waits
    // for this item next; an empty claim when the work stops meanwhile.
    using Claim = platform::Claim;

    // Works item i as work(i, claim) on WorkerCount(workers) threads. work runs on a worker
    // thread; an exception it throws becomes onError(message) as the item's result.
    OrderedWork(size_t count, int workers, std::function<Result(size_t, const Claim&)> work,
                std::function<Result(const char*)> onError, PictureBudget& budget = PictureBudget::Shared())
        : work_(std::move(work)),
          onError_(std::move(onError)),
          slots_(count),
          budget_(budget),
          pool_(workers) {
        // One task an item: each works the first item no task took yet.
        for (size_t i = 0; i < count; ++i) {
            if (!pool_.Post([this] { workNext(); })) {
                // No thread to be had: Take works the items itself.
                alone_ = true;
                break;
            }
        }
    }
    // Items not yet started are dropped; those being worked complete first.
    ~OrderedWork() {
        Stop();
        pool_.Stop();
    }
    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    size_t Count() const { return slots_.size(); }

    // No item starts from now on, and the claims still waiting give up; the items being worked
    // go on. With `whileWaiting`, waits for them to end, calling it (the window's messages)
    // every few milliseconds meanwhile.
    void Stop(const std::function<void()>& whileWaiting = nullptr) {
        stopping_ = true;
        budget_.Wake();
        if (!whileWaiting) return;
        std::unique_lock lock(m_);
        while (working_ > 0) {
            ready_.wait_for(lock, std::chrono::milliseconds(10));
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
    }

    // Waits for item i and hands its result over, calling whileWaiting() (the window's
    // messages) every few milliseconds meanwhile; false when cancelled() turned true before it
    // was ready, or when the work stopped before item i began. Items before i that were not
    // taken are dropped.
    bool Take(size_t i, const std::function<bool()>& cancelled, Result& out,
              const std::function<void()>& whileWaiting = nullptr) {
        std::unique_lock lock(m_);
        if (i >= slots_.size()) return false;
        if (taken_ < i) {
            for (size_t j = taken_; j < i; ++j) slots_[j] = Slot{};
            taken_ = i;
            ready_.notify_all();
            wakeClaims(lock);
        }
        if (alone_ && !slots_[i].ready && next_ <= i && !stopping_) {
            next_ = i + 1;
            lock.unlock();
            Result r = workOne(i);
            lock.lock();
            slots_[i].result = std::move(r);
            slots_[i].ready = true;
        }
        while (!slots_[i].ready) {
            if (cancelled && cancelled()) return false;
            if (stopping_ && std::max(next_, taken_) <= i) return false;
            ready_.wait_for(lock, std::chrono::milliseconds(10));
            if (whileWaiting) {
                lock.unlock();
                whileWaiting();
                lock.lock();
            }
        }
        out = std::move(slots_[i].result);
        slots_[i] = Slot{};
        taken_ = std::max(taken_, i + 1);
        wakeClaims(lock);
        return true;
    }

private:
    struct Slot {
        bool ready = false;
        Result result{};
    };

    // Works the first item no task took yet; items passed over by Take are not worked any more.
    void workNext() {
        size_t i = 0;
        {
            std::lock_guard lock(m_);
            next_ = std::max(next_, taken_);
            if (stopping_ || next_ >= slots_.size()) return;
            i = next_++;
            ++working_;
        }
        Result r = workOne(i);
        {
            std::lock_guard lock(m_);
            if (i >= taken_) {
                slots_[i].result = std::move(r);
                slots_[i].ready = true;
            }
            --working_;
        }
        ready_.notify_all();
    }

    Result workOne(size_t i) {
        const Claim claim(
            budget_, [this] { return stopping_.load(); }, [this, i] { return headIndex_.load() >= i; });
        try {
            return work_(i, claim);
        } catch (const std::exception& e) {
            return onError_(e.what());
        }
    }

    // Tells the claims waiting on the budget that the head of the list moved; called with the
    // lock held, which it lets go for the call.
    void wakeClaims(std::unique_lock<std::mutex>& lock) {
        headIndex_ = taken_;
        lock.unlock();
        budget_.Wake();
        lock.lock();
    }

    std::function<Result(size_t, const Claim&)> work_;
    std::function<Result(const char*)> onError_;
    std::vector<Slot> slots_;
    PictureBudget& budget_;
    // The item the list waits for next, and the stop, as the claims' waits read them.
    std::atomic<size_t> headIndex_{0};
    std::atomic<bool> stopping_{false};
    size_t next_ = 0;
    size_t taken_ = 0;
    // Items being worked on the pool's threads.
    size_t working_ = 0;
    bool alone_ = false;
    std::mutex m_;
    std::condition_variable ready_;
    // Last, so its threads stop before what they use goes.
    WorkerPool pool_;
};

}  // namespace platform
