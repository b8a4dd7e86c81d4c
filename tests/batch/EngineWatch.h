#pragma once
// The batch engine's work seen from its threads, for the tests of Cancel and of the end: the
// write of one picture is held while the window's thread does what the test asks.
#include <QObject>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "batch/BatchEngine.h"
#include "platform/qt/QueuedCall.h"

// The write of one picture is held until `whileHeld` has run on the window's thread, and so is
// the start of every picture from `heldStarts` on; the pictures that begin their work after
// whileHeld has run are recorded, and handed to `onStartedAfter` (on the worker's thread) as
// they begin.
class EngineWatch {
public:
    using Stage = batch::BatchEngine::Stage;
    EngineWatch(size_t heldWrite, std::function<void()> whileHeld, size_t heldStarts = SIZE_MAX,
                std::function<void(size_t)> onStartedAfter = nullptr)
        : heldWrite_(heldWrite),
          heldStarts_(heldStarts),
          whileHeld_(std::move(whileHeld)),
          onStartedAfter_(std::move(onStartedAfter)) {
        batch::BatchEngine::SetHookForTests([this](Stage stage, size_t index) { onHook(stage, index); });
    }
    ~EngineWatch() { batch::BatchEngine::SetHookForTests(nullptr); }
    EngineWatch(const EngineWatch&) = delete;
    EngineWatch& operator=(const EngineWatch&) = delete;

    // Whether whileHeld ran while the picture's write was held.
    bool RanWhileHeld() const {
        const std::lock_guard lock(m_);
        return ranWhileHeld_;
    }
    std::vector<size_t> StartedAfter() const {
        const std::lock_guard lock(m_);
        return startedAfter_;
    }

private:
    void onHook(Stage stage, size_t index) {
        std::unique_lock lock(m_);
        if (stage == Stage::Started) {
            if (done_) {
                startedAfter_.push_back(index);
                if (onStartedAfter_) onStartedAfter_(index);
            } else if (index >= heldStarts_) {
                cv_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; });
            }
            return;
        }
        if (index != heldWrite_) return;
        queuedcall::Post(&context_, [this] {
            whileHeld_();
            const std::lock_guard held(m_);
            ranWhileHeld_ = !done_;
            done_ = true;
            cv_.notify_all();
        });
        // A window that cannot run its messages while a file is written never gets there.
        if (!cv_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) done_ = true;
        cv_.notify_all();
    }

    const size_t heldWrite_;
    const size_t heldStarts_;
    const std::function<void()> whileHeld_;
    const std::function<void(size_t)> onStartedAfter_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    bool ranWhileHeld_ = false;
    std::vector<size_t> startedAfter_;
    // Calls left queued when the watch goes are dropped with it.
    QObject context_;
};
