#pragma once
// The program's one kind of worker pool, for picture work done beside the windows: the batch
// run, the wizard's preview copies, the browsers' thumbnails and the size preview's trial
// encodes each keep a pool of their own. A pool runs the tasks posted to it in the order they
// were posted, on threads it starts with its first task, so a window that never asks for work
// starts no thread. Stop (and the destructor) drops the tasks not started and waits for those
// running. Every pool's picture memory comes from the one byte budget they share
// (PictureBudget.h): a task claims what its picture takes before it decodes it.
//
// A task chooses its work when it runs, not when it is posted: the pools keep what waits
// themselves (in list order, rows in view first) and post one task for each piece of work, so
// a task posted for work that was dropped meanwhile finds nothing and returns.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// Worker threads for a requested count: 0 or less means one per core.
int WorkerCount(int requested);

class WorkerPool {
public:
    // Up to WorkerCount(workers) threads. A positive `niceness` lowers their scheduling
    // priority, so work that nobody waits for yields to the window.
    explicit WorkerPool(int workers = 0, int niceness = 0);
    // Stop.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues `task` for the next free thread, starting a thread when fewer run than asked.
    // False when the pool is stopped or no thread can be started: the task was not queued, and
    // the caller may run it itself.
    bool Post(std::function<void()> task);
    // Drops the tasks not started and waits for the running ones; later posts are refused.
    void Stop();
    // Waits until no task is queued or running.
    void Wait();
    // Tests: runs on a thread that calls Wait while work is queued or running, just before it
    // blocks, with the pool's lock held (a task that ends meanwhile is counted once the wait has
    // begun). The hook must not use the pool.
    static void SetWaitHookForTests(std::function<void()> hook);

    // The threads the pool may start.
    int Workers() const { return workers_; }

    // The pool whose thread calls this; nullptr on a thread of no pool. A task may post help
    // for itself there, which a thread takes once the work posted before it has started.
    static WorkerPool* Current();

private:
    void run();

    const int workers_;
    const int niceness_;
    std::mutex m_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    int running_ = 0;
    int idleThreads_ = 0;
    bool stopped_ = false;
};

}  // namespace platform
