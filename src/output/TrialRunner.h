#pragma once
// The automatic size preview's trial encodes, each on the runner's worker into a private file of
// the work folder, so that the window stays free while a large picture is encoded. The window
// hears of each on its own thread once it is through: a trial that is no longer current has its
// file deleted and shows nothing; a current one takes the trial's own name and shows its figures
// once the window is between commands. Stopping (the window's close) waits for the encodes still
// running and leaves none of their files behind.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "output/SaverObject.h"
#include "platform/WorkerPool.h"

class QObject;

class TrialRunner {
public:
    // `context` is the object on whose thread finished encodes are heard of (the window); it
    // outlives the runner.
    explicit TrialRunner(QObject* context);
    ~TrialRunner();
    TrialRunner(const TrialRunner&) = delete;
    TrialRunner& operator=(const TrialRunner&) = delete;

    // What tells whether the window is between commands; a finished encode waits until it is.
    void SetIdleCheck(std::function<bool()> idle);
    // Encodes the trial on the runner's worker, once the encode before it is through (one runs at
    // a time; one that is no longer current by its turn is never encoded). Once it is through:
    // when `current()` is false its file is deleted; else the file takes the trial's own name,
    // the trial's finish runs (under the one-preview-at-a-time rule), and then `shown()`.
    void Start(TrialEncode trial, std::function<bool()> current, std::function<void()> shown);
    // Waits for the encodes still running and deletes the files of every one not yet shown; none
    // is shown after.
    void Stop();
    // Encodes started whose result has not yet been shown or dropped.
    size_t Pending() const { return jobs_.size(); }

    // The private file an encode for `trial` writes: "tmp.preview<n>.png" beside "tmp.png".
    static std::string PrivatePath(const std::string& trial, unsigned n);
    // Encodes of every runner under way on a worker.
    static int RunningEncodes();
    // Tests: runs on each encode's worker before it encodes; taken by every encode started later.
    static void SetEncodeGateForTests(std::function<void()> gate);

private:
    struct Job;
    // Starts the oldest current encode that waits, unless one runs.
    void launchNext();
    void launch(const std::shared_ptr<Job>& job);
    // On this thread once a job's encode is through.
    void encoded(const std::shared_ptr<Job>& job);
    // Shows or drops a finished job (later again while the window is busy).
    void deliver(const std::shared_ptr<Job>& job);
    void drop(const std::shared_ptr<Job>& job);

    QObject* context_;
    std::function<bool()> idle_;
    std::vector<std::shared_ptr<Job>> jobs_;
    unsigned next_ = 0;
    // One worker: one encode runs at a time.
    platform::WorkerPool pool_;
};
