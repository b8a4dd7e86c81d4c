#include "output/TrialRunner.h"

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <utility>

#include "output/SaverCommon.h"
#include "platform/SharedFolderLinks.h"
#include "platform/qt/QueuedCall.h"

namespace {

std::atomic<int> gRunningEncodes{0};
std::function<void()> gEncodeGate;

}  // namespace

struct TrialRunner::Job {
    TrialEncode trial;
    std::string path;
    std::function<bool()> current;
    std::function<void()> shown;
    std::function<void()> gate;
    bool launched = false;  // its encode has started
    bool reported = false;  // its encode is through
    // Written by the encode's worker, read once the window heard that it is through.
    bool ok = false;

    void encode() {
        if (gate) gate();
        ok = trial.encode && trial.encode(path);
        // The copy of the pixels goes as soon as the file is written.
        trial.encode = nullptr;
    }
};

TrialRunner::TrialRunner(QObject* context) : context_(context), pool_(1) {}

TrialRunner::~TrialRunner() {
    Stop();
}

void TrialRunner::SetIdleCheck(std::function<bool()> idle) {
    idle_ = std::move(idle);
}

std::string TrialRunner::PrivatePath(const std::string& trial, unsigned n) {
    const std::filesystem::path path(trial);
    std::filesystem::path name = path.stem();
    name += ".preview" + std::to_string(n);
    name += path.extension();
    return (path.parent_path() / name).string();
}

int TrialRunner::RunningEncodes() {
    return gRunningEncodes.load();
}

void TrialRunner::SetEncodeGateForTests(std::function<void()> gate) {
    gEncodeGate = std::move(gate);
}

void TrialRunner::Start(TrialEncode trial, std::function<bool()> current, std::function<void()> shown) {
    auto job = std::make_shared<Job>();
    job->path = PrivatePath(trial.trial, ++next_);
    job->trial = std::move(trial);
    job->current = std::move(current);
    job->shown = std::move(shown);
    jobs_.push_back(job);
    launchNext();
}

void TrialRunner::launchNext() {
    // One encode runs at a time, so that quick commands on a large picture never hold a copy of
    // it for each; of those waiting, the ones no longer current go without being encoded.
    const auto stale = [](const std::shared_ptr<Job>& job) {
        return !job->launched && (!job->current || !job->current());
    };
    jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(), stale), jobs_.end());
    const auto running = [](const std::shared_ptr<Job>& job) { return job->launched && !job->reported; };
    if (std::any_of(jobs_.begin(), jobs_.end(), running)) return;
    const auto waiting =
        std::find_if(jobs_.begin(), jobs_.end(), [](const auto& job) { return !job->launched; });
    if (waiting != jobs_.end()) launch(*waiting);
}

void TrialRunner::launch(const std::shared_ptr<Job>& job) {
    job->launched = true;
    job->gate = gEncodeGate;
    // The window hears of the encode through its own event queue; a job the runner no longer
    // holds (stopped) is not heard of.
    const std::weak_ptr<Job> weak = job;
    const auto report = [this, weak] {
        if (std::shared_ptr<Job> held = weak.lock()) encoded(held);
    };
    // The runner holds the job until its encode is through (Stop waits for it), so the
    // worker's pointer stays good.
    Job* raw = job.get();
    ++gRunningEncodes;
    const auto run = [raw, report, context = context_] {
        raw->encode();
        --gRunningEncodes;
        queuedcall::Post(context, report);
    };
    // No worker to be had: the encode runs here, and is heard of all the same.
    if (!pool_.Post(run)) run();
}

void TrialRunner::encoded(const std::shared_ptr<Job>& job) {
    job->reported = true;
    launchNext();
    deliver(job);
}

void TrialRunner::deliver(const std::shared_ptr<Job>& job) {
    if (!job->current || !job->current()) {
        drop(job);
        return;
    }
    // Figures shown inside a running command, or inside another preview, could belong to neither.
    if ((idle_ && !idle_()) || savercommon::PreviewGuard::running()) {
        const std::weak_ptr<Job> weak = job;
        QTimer::singleShot(20, context_, [this, weak] {
            if (std::shared_ptr<Job> held = weak.lock()) deliver(held);
        });
        return;
    }
    jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), job), jobs_.end());

    savercommon::PreviewGuard guard;
    // The finished file takes the trial's own name, which a trial file left from an earlier
    // preview gives up first.
    bool ok = job->ok && savercommon::RemoveFile(job->trial.trial);
    if (ok) ok = sharedlinks::Rename(job->path, job->trial.trial) == 0;
    savercommon::RemoveFile(job->path);
    if (job->trial.finish) job->trial.finish(ok);
    if (job->shown) job->shown();
}

void TrialRunner::drop(const std::shared_ptr<Job>& job) {
    savercommon::RemoveFile(job->path);
    jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), job), jobs_.end());
}

void TrialRunner::Stop() {
    // Taken out first: what the encodes report once joined finds no job to show.
    std::vector<std::shared_ptr<Job>> jobs = std::move(jobs_);
    jobs_.clear();
    pool_.Wait();
    for (const std::shared_ptr<Job>& job : jobs) savercommon::RemoveFile(job->path);
}
