/*
 * Holds one window pointer that Get fills through the factory and then keeps handing out; nothing
 * here deletes the window.
 */
#include "shell/MainWindowServices.h"

namespace mainwindow_services {
namespace {
std::function<MainWindowServices*()> gFactory;
MainWindowServices* gWindow = nullptr;
}  // namespace

void SetFactory(std::function<MainWindowServices*()> factory) { gFactory = std::move(factory); }

MainWindowServices* Get() {
    // A factory that returns null is called again next time.
    if (!gWindow && gFactory) gWindow = gFactory();
    return gWindow;
}

MainWindowServices* IfLoaded() { return gWindow; }

void Reset() {
    gWindow = nullptr;
    gFactory = nullptr;
}
}  // namespace mainwindow_services
