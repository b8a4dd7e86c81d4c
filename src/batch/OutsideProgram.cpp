#include "batch/OutsideProgram.h"

#include <unistd.h>

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <utility>

OutsideProgram::OutsideProgram(QObject* parent) : QObject(parent) {}

OutsideProgram::~OutsideProgram() {
    if (running_) {
        childprocess::Kill(child_);
        // Killed, it ends at once; collected here so that it leaves no zombie behind.
        childprocess::WaitForEnd(child_);
    }
    childprocess::Close(child_);
}

bool OutsideProgram::Start(const std::string& program, const std::vector<std::string>& args) {
    if (running_ || !childprocess::Start(program, args, child_)) return false;
    running_ = true;
    status_ = -1;
    pending_.clear();
    errorWatch_ = new QSocketNotifier(child_.errorFd, QSocketNotifier::Read, this);
    connect(errorWatch_, &QSocketNotifier::activated, this, &OutsideProgram::readErrors);
    if (child_.endFd >= 0) {
        endWatch_ = new QSocketNotifier(child_.endFd, QSocketNotifier::Read, this);
        connect(endWatch_, &QSocketNotifier::activated, this, &OutsideProgram::checkEnd);
    } else {
        // Without process descriptors the end is looked for a few times a second.
        endPoll_ = new QTimer(this);
        connect(endPoll_, &QTimer::timeout, this, &OutsideProgram::checkEnd);
        endPoll_->start(100);
    }
    return true;
}

bool OutsideProgram::Running() const {
    return running_;
}

void OutsideProgram::Kill() {
    if (running_) childprocess::Kill(child_);
}

bool OutsideProgram::Wait(int limitMs) {
    if (!running_) return true;
    QEventLoop loop;
    connect(this, &OutsideProgram::Ended, &loop, &QEventLoop::quit);
    if (limitMs > 0) QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return !running_;
}

void OutsideProgram::readErrors() {
    if (child_.errorFd < 0) return;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(child_.errorFd, buffer, sizeof buffer)) > 0) pending_.append(buffer, got);
    if (got == 0 && errorWatch_) errorWatch_->setEnabled(false);  // no writer is left
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        QByteArray line = pending_.left(end);
        pending_.remove(0, end + 1);
        if (line.endsWith('\r')) line.chop(1);
        emit ErrorLine(line);
    }
}

void OutsideProgram::checkEnd() {
    const std::optional<int> status = childprocess::Finished(child_);
    if (!status) return;
    // What the program wrote last comes before its end.
    readErrors();
    if (!pending_.isEmpty()) emit ErrorLine(std::exchange(pending_, {}));
    // The watchers go once this call, which one of them may have made, has returned.
    for (QSocketNotifier* watch : {errorWatch_, endWatch_}) {
        if (!watch) continue;
        watch->setEnabled(false);
        watch->deleteLater();
    }
    if (endPoll_) {
        endPoll_->stop();
        endPoll_->deleteLater();
    }
    errorWatch_ = nullptr;
    endWatch_ = nullptr;
    endPoll_ = nullptr;
    childprocess::Close(child_);
    running_ = false;
    status_ = *status;
    emit Ended(status_);
}
