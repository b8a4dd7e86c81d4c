#pragma once
// Work on the items of a list done by worker threads ahead of the GUI thread, which takes the
// results strictly in list order: the batch run's pictures and the wizard's preview copies.
// How far the workers run ahead is bounded in bytes, not in items: each item claims its
// picture memory on the shared budget (platform/PictureBudget.h) and holds it in its result
// until the result is taken and dropped, so a long list never piles up more than the budget,
// while small pictures behind a large one keep every worker busy. The item the list waits for
// next is always granted its claim, so beyond the budget only that item and the one the list
// holds are ever held. A stop drops the items not yet started.
#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/PictureBudget.h"

namespace batch {

// Worker threads for a requested count: 0 or less means one per core.
inline int WorkerCount(int requested) {
    const int workers = requested > 0 ? requested : static_cast<int>(std::thread::hardware_concurrency());
    return std::max(workers, 1);
}

template <class Result>
class WorkerPool {
public:
    // Claims `bytes` of picture memory for the item being worked, waiting for budget unless the
    // list waits for this item next; an empty claim when the pool stops meanwhile.
    using Claim = std::function<platform::BudgetClaim(uint64_t bytes)>;

    // Works item i as work(i, claim) on `workers` threads (see WorkerCount). work runs on a
    // worker thread; an exception it throws becomes onError(message) as the item's result.
    WorkerPool(size_t count, int workers, std::function<Result(size_t, const Claim&)> work,
               std::function<Result(const char*)> onError,
               platform::PictureBudget& budget = platform::PictureBudget::Shared())
        : work_(std::move(work)), onError_(std::move(onError)), slots_(count), budget_(budget) {
        const int n = WorkerCount(workers);
        for (int i = 0; i < n; ++i) threads_.emplace_back([this] { Work(); });
    }
    // Items not yet started are dropped; those being worked complete first.
    ~WorkerPool() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
            stopping_ = true;
        }
        cv_.notify_all();
        budget_.Wake();
        for (std::thread& t : threads_) t.join();
    }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    size_t Count() const { return slots_.size(); }

    // Waits for item i, processing window messages, and hands its result over; false when
    // cancelled() turned true before it was ready. Items before i that were not taken are
    // dropped.
    bool Take(size_t i, const std::function<bool()>& cancelled, Result& out) {
        std::unique_lock lock(m_);
        if (i >= slots_.size()) return false;
        if (taken_ < i) {
            for (size_t j = taken_; j < i; ++j) slots_[j] = Slot{};
            taken_ = i;
            cv_.notify_all();
            WakeClaims(lock);
        }
        while (!slots_[i].ready) {
            if (cancelled && cancelled()) return false;
            cv_.wait_for(lock, std::chrono::milliseconds(10));
            lock.unlock();
            QCoreApplication::processEvents();
            lock.lock();
        }
        out = std::move(slots_[i].result);
        slots_[i] = Slot{};
        taken_ = std::max(taken_, i + 1);
        cv_.notify_all();
        WakeClaims(lock);
        return true;
    }

private:
    struct Slot {
        bool ready = false;
        Result result{};
    };

    void Work() {
        for (;;) {
            size_t i = 0;
            {
                std::unique_lock lock(m_);
                // Items passed over by Take are not worked any more.
                cv_.wait(lock, [&] {
                    next_ = std::max(next_, taken_);
                    return stop_ || next_ < slots_.size();
                });
                if (stop_) return;
                i = next_++;
            }
            const Claim claim = [this, i](uint64_t bytes) {
                const bool granted = budget_.Acquire(
                    bytes, [this, i] { return headIndex_.load() >= i; }, [this] { return stopping_.load(); });
                return granted ? platform::BudgetClaim(budget_, bytes) : platform::BudgetClaim();
            };
            Result r;
            try {
                r = work_(i, claim);
            } catch (const std::exception& e) {
                r = onError_(e.what());
            }
            {
                std::lock_guard lock(m_);
                if (i >= taken_) {
                    slots_[i].result = std::move(r);
                    slots_[i].ready = true;
                }
            }
            cv_.notify_all();
        }
    }

    // Tells the claims waiting on the budget that the head of the list moved; called with the
    // pool's lock held, which it lets go for the call.
    void WakeClaims(std::unique_lock<std::mutex>& lock) {
        headIndex_ = taken_;
        lock.unlock();
        budget_.Wake();
        lock.lock();
    }

    std::function<Result(size_t, const Claim&)> work_;
    std::function<Result(const char*)> onError_;
    std::vector<Slot> slots_;
    platform::PictureBudget& budget_;
    // The item the list waits for next, and the stop, as the claims' waits read them.
    std::atomic<size_t> headIndex_{0};
    std::atomic<bool> stopping_{false};
    size_t next_ = 0;
    size_t taken_ = 0;
    bool stop_ = false;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::thread> threads_;
};

}  // namespace batch
