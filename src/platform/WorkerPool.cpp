/*
 * Runs posted tasks on threads started on demand, which share one queue. Post adds a task and
 * sometimes a thread; each thread loops in run(), taking the front task under m_ and executing it
 * unlocked. The counters kept there steer the rest: idleThreads_ tells Post whether to start a
 * thread, running_ tells Wait whether work is under way.
 */
#include "platform/WorkerPool.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace platform {

namespace {
thread_local WorkerPool* tCurrent = nullptr;
std::mutex gWaitHookMutex;
std::function<void()> gWaitHook;
}  // namespace

void WorkerPool::SetWaitHookForTests(std::function<void()> hook) {
    std::lock_guard lock(gWaitHookMutex);
    gWaitHook = std::move(hook);
}

WorkerPool* WorkerPool::Current() {
    return tCurrent;
}

int WorkerCount(int requested) {
    // hardware_concurrency may return 0 when the count is unknown; the max below still gives one
    // worker.
    const int workers = requested > 0 ? requested : static_cast<int>(std::thread::hardware_concurrency());
    return std::max(workers, 1);
}

WorkerPool::WorkerPool(int workers, int niceness) : workers_(WorkerCount(workers)), niceness_(niceness) {}

WorkerPool::~WorkerPool() {
    Stop();
}

bool WorkerPool::Post(std::function<void()> task) {
    std::lock_guard lock(m_);
    if (stopped_) return false;
    queue_.push_back(std::move(task));
    // A notified thread counts as idle until it has the lock again, hence the comparison with the
    // queue length: with one idle thread, a second quick post sees 1 < 2 and starts another.
    if (size_t(idleThreads_) < queue_.size() && threads_.size() < size_t(workers_)) {
        try {
            threads_.emplace_back([this] { run(); });
        } catch (const std::system_error&) {
            // The threads already running take the task in turn; with none it goes back.
            if (threads_.empty()) {
                queue_.pop_back();
                return false;
            }
        }
    }
    wake_.notify_one();
    return true;
}

void WorkerPool::Stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_);
        stopped_ = true;
        queue_.clear();
        // Joined outside the lock, because run() needs m_ again after its task.
        threads.swap(threads_);
    }
    wake_.notify_all();
    idle_.notify_all();
    for (std::thread& t : threads) t.join();
}

void WorkerPool::Wait() {
    std::unique_lock lock(m_);
    const auto idle = [this] { return queue_.empty() && running_ == 0; };
    if (!idle()) {
        std::function<void()> hook;
        {
            std::lock_guard hookLock(gWaitHookMutex);
            hook = gWaitHook;
        }
        if (hook) hook();
    }
    idle_.wait(lock, idle);
}

void WorkerPool::run() {
    tCurrent = this;
    // On Linux this changes the nice value of the calling thread alone, not of the process.
    if (niceness_ > 0) setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), niceness_);
    std::unique_lock lock(m_);
    for (;;) {
        ++idleThreads_;
        wake_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
        --idleThreads_;
        if (stopped_) return;
        std::function<void()> task = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        task();
        // What the task holds goes before the pool counts it as done.
        task = nullptr;
        lock.lock();
        --running_;
        if (queue_.empty() && running_ == 0) idle_.notify_all();
    }
}

}  // namespace platform
