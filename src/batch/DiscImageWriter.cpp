#include "batch/DiscImageWriter.h"

#include "batch/OutsideProgram.h"

DiscBurner::Result DiscImageWriter::Write(const DiscBurner& burner, const std::string& stagingFolder) {
    DiscBurner::Result result;
    if (program_) return result;
    cancelled_ = false;
    DiscBurner::Job job;
    if (!burner.Begin(stagingFolder, job, result.message)) return result;
    OutsideProgram program;
    connect(&program, &OutsideProgram::ErrorLine, this, [this](const QByteArray& line) {
        const int percent = DiscBurner::ProgressOf(line.toStdString());
        if (percent >= 0) emit Progress(percent);
    });
    if (!program.Start(job.program, job.args)) return DiscBurner::Finish(job, -1);
    program_ = &program;
    program.Wait();
    program_ = nullptr;
    if (cancelled_) {
        DiscBurner::Abandon(job);
        result.cancelled = true;
        return result;
    }
    result = DiscBurner::Finish(job, program.ExitStatus());
    if (result.ok) emit Progress(100);
    return result;
}

void DiscImageWriter::Cancel() {
    if (!program_) return;
    cancelled_ = true;
    program_->Kill();
}
