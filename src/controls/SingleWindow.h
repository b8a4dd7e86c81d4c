#pragma once
// Windows of which the program keeps one at a time: created on first use and kept, hidden or
// shown, until they unload; the next use after an unload makes a fresh one.
#include <QDialog>

template <class Window>
class SingleWindow {
public:
    static Window* Get() {
        if (!slot()) slot() = new Window();
        return slot();
    }
    static Window* IfLoaded() { return slot(); }

    // Closes the window, forgets it and deletes it once control is back in the event loop.
    static void Unload(Window* window) {
        if (slot() == window) slot() = nullptr;
        window->done(QDialog::Rejected);
        window->hide();
        window->deleteLater();
    }

private:
    static Window*& slot() {
        static Window* window = nullptr;
        return window;
    }
};
