#pragma once
// Holding a window busy while one of its own routines runs: the routine processes window
// messages, so the window may be asked to unload meanwhile. The unload then only hides it and
// marks it, and the last routine out deletes it, never one still on the stack.
#include <QObject>

#include "batch/frmMultiEditWiz.h"

class WindowBusy {
public:
    WindowBusy(int& count, const bool& unloadPending, QObject& window)
        : count_(count), unloadPending_(unloadPending), window_(window) {
        ++count_;
    }
    ~WindowBusy() {
        if (--count_ == 0 && unloadPending_) window_.deleteLater();
    }
    WindowBusy(const WindowBusy&) = delete;
    WindowBusy& operator=(const WindowBusy&) = delete;

private:
    int& count_;
    const bool& unloadPending_;
    QObject& window_;
};

// The wizard held busy for one Next or one adding of pictures.
class WizardBusy : public WindowBusy {
public:
    explicit WizardBusy(frmMultiEditWiz& w) : WindowBusy(w.busy_, w.unloadPending_, w) {}
};
