#pragma once
// An outside program run without blocking the windows: started with an argument list of bytes
// (childprocess::Start), its error output handed on line by line as it comes, and its end
// reported as an event. Wait lets the window's events run until the program ends, so the
// windows repaint and a Cancel can Kill it meanwhile.
#include <QByteArray>
#include <QObject>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"

class QSocketNotifier;
class QTimer;

class OutsideProgram : public QObject {
    Q_OBJECT
public:
    explicit OutsideProgram(QObject* parent = nullptr);
    // A program still running is ended and collected.
    ~OutsideProgram() override;

    // Starts `program` (a path) with `args`; false when it cannot be started.
    bool Start(const std::string& program, const std::vector<std::string>& args);
    bool Running() const;
    // Ends the program at once; Ended follows as for any end.
    void Kill();
    // Lets the window's events run until the program has ended, or for at most `limitMs` when
    // that is above 0; true when it has ended.
    bool Wait(int limitMs = 0);
    // The exit status after the end; -1 when a signal ended it.
    int ExitStatus() const { return status_; }

signals:
    // One line of the program's error output, without its line end.
    void ErrorLine(const QByteArray& line);
    void Ended(int status);

private:
    void readErrors();
    void checkEnd();

    childprocess::Child child_;
    QSocketNotifier* errorWatch_ = nullptr;
    QSocketNotifier* endWatch_ = nullptr;
    QTimer* endPoll_ = nullptr;
    QByteArray pending_;
    bool running_ = false;
    int status_ = -1;
};
