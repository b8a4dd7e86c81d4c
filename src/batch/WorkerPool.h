#pragma once
// Work on the items of a list done by worker threads ahead of the GUI thread, which takes the
// results strictly in list order: the batch run's pictures and the wizard's preview copies.
// At most `ahead` items are worked past the last one taken, so a long list never piles up
// results in memory, and a stop drops the items not yet started.
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace batch {

// Worker threads for a requested count: 0 or less means one per core.
inline int WorkerCount(int requested) {
    const int workers = requested > 0 ? requested : static_cast<int>(std::thread::hardware_concurrency());
    return std::max(workers, 1);
}

template <class Result>
class WorkerPool {
public:
    // Works item i as work(i) on `workers` threads (see WorkerCount). work runs on a worker
    // thread; an exception it throws becomes onError(message) as the item's result.
    WorkerPool(size_t count, int workers, size_t ahead, std::function<Result(size_t)> work,
               std::function<Result(const char*)> onError)
        : work_(std::move(work)),
          onError_(std::move(onError)),
          slots_(count),
          ahead_(std::max<size_t>(ahead, 1)) {
        const int n = WorkerCount(workers);
        for (int i = 0; i < n; ++i) threads_.emplace_back([this] { Work(); });
    }
    // Items not yet started are dropped; those being worked complete first.
    ~WorkerPool() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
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
                    return stop_ || (next_ < slots_.size() && next_ < taken_ + ahead_);
                });
                if (stop_) return;
                i = next_++;
            }
            Result r;
            try {
                r = work_(i);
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

    std::function<Result(size_t)> work_;
    std::function<Result(const char*)> onError_;
    std::vector<Slot> slots_;
    size_t ahead_;
    size_t next_ = 0;
    size_t taken_ = 0;
    bool stop_ = false;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::thread> threads_;
};

}  // namespace batch
