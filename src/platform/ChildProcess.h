#pragma once
// Outside programs (the disc writer, the mail hand-over) started without a shell and watched
// without waiting for them. The arguments are bytes, so a file name that is not UTF-8 reaches
// the program unchanged. Standard input and output are /dev/null; standard error comes back
// through a pipe, and the program's end makes a process descriptor readable, so an event loop
// can watch both and never block on the program.
//
// The programs still running when the process ends on a termination request end with it:
// EndAll stops them and removes the half output files registered for that case.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace childprocess {

struct Child {
    pid_t pid = -1;
    // Readable once the program has ended; -1 where the system gives no process descriptors
    // (the caller then asks Finished from time to time).
    int endFd = -1;
    // The read end of the program's standard error, non-blocking.
    int errorFd = -1;
    // The exit status, once the program has ended and was collected.
    std::optional<int> status;
};

// Starts `program` (a path) with `args`; false when it cannot be started.
bool Start(const std::string& program, const std::vector<std::string>& args, Child& out);
// The program's exit status once it has ended, -1 when a signal ended it; nullopt while it runs.
// The first call after the end collects the program, later calls give the same status.
std::optional<int> Finished(Child& child);
// Ends a running program at once.
void Kill(const Child& child);
// Waits for the program's end and collects it; its status.
int WaitForEnd(Child& child);
// Collects an ended program and closes the descriptors; a program still running is left to run.
void Close(Child& child);

// `name` in the folder `folder` holds is a half output of a program, removed by EndAll should the
// process end meanwhile. The folder is held from now on and the file removed from it, whatever the
// folder's name leads to by then; a name with nothing there by then is left alone.
void RemoveWhenAbandoned(int folder, const std::string& name);
// The half output is settled (complete under its own name, or removed): EndAll leaves it alone.
void ForgetAbandoned(int folder, const std::string& name);
// Stops every program started here and not yet collected, collects it, and removes the half
// outputs registered. For the end of the process; safe from any thread.
void EndAll();

}  // namespace childprocess
