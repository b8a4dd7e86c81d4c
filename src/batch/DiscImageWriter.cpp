/*
 * Runs the outside writer for one disc image at a time and sorts its error lines into progress
 * figures and kept failure text. Write begins a job, starts the program, waits while events run,
 * and ends the job through Finish or Abandon. Cancel acts from an event during that wait, so the
 * kill and the clean-up happen in different calls.
 */
#include "batch/DiscImageWriter.h"

#include "batch/OutsideProgram.h"

DiscBurner::Result DiscImageWriter::Write(const DiscBurner& burner, const std::string& stagingFolder) {
    DiscBurner::Result result;
    if (program_) return result;
    cancelled_ = false;
    DiscBurner::Job job;
    if (!burner.Begin(stagingFolder, job, result.message)) return result;
    // The last lines the writer wrote say why, should it fail.
    std::vector<std::string> errorTail;
    OutsideProgram program;
    connect(&program, &OutsideProgram::ErrorLine, this, [this, &errorTail](const QByteArray& line) {
        const int percent = DiscBurner::ProgressOf(line.toStdString());
        if (percent >= 0)
            emit Progress(percent);
        else
            DiscBurner::KeepErrorLine(errorTail, line.toStdString());
    });
    bool started = false;
    {
        // The writer reaches the image's folder through the descriptor held for it.
        const DiscBurner::Handing handing(job);
        started = program.Start(job.program, job.args);
    }
    if (!started) return DiscBurner::Finish(job, -1, {"'" + job.program + "' could not be started."});
    // The program is a local of this call, so the pointer is set for the wait alone and Cancel
    // cannot reach it afterwards.
    program_ = &program;
    program.Wait();
    program_ = nullptr;
    if (cancelled_) {
        DiscBurner::Abandon(job);
        result.cancelled = true;
        return result;
    }
    result = DiscBurner::Finish(job, program.ExitStatus(), errorTail);
    if (result.ok) emit Progress(100);
    return result;
}

void DiscImageWriter::Cancel() {
    if (!program_) return;
    cancelled_ = true;
    program_->Kill();
}
