#pragma once
// Holding a window busy while one of its own routines runs: the routine processes window
// messages, so the window may be asked to unload meanwhile. The unload then only hides it and
// marks it, and the last routine out deletes it, never one still on the stack.
#include <QWidget>

class WindowBusy {
public:
    WindowBusy(int& count, const bool& unloadPending, QWidget& window)
        : count_(count), unloadPending_(unloadPending), window_(window) {
        ++count_;
    }
    ~WindowBusy() {
        if (--count_ != 0 || !unloadPending_) return;
        // A window kept in sight while its work stopped goes out of sight with it.
        window_.hide();
        window_.deleteLater();
    }
    WindowBusy(const WindowBusy&) = delete;
    WindowBusy& operator=(const WindowBusy&) = delete;

private:
    int& count_;
    const bool& unloadPending_;
    QWidget& window_;
};

// A window of which one is loaded at a time, whose routines hold it busy while they process
// window messages. Unloading it hides it and deletes it, at once when no routine holds it,
// else once the last one returns.
class BusyWindow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Held by each routine of the window that processes window messages.
    WindowBusy holdBusy() { return WindowBusy(busy_, unloadPending_, *this); }
    void unloadNow() {
        hide();
        if (busy_ > 0)
            unloadPending_ = true;
        else
            delete this;
    }

private:
    int busy_ = 0;
    bool unloadPending_ = false;
};
