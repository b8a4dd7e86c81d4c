/*
 * Keeps one unowned pointer to the main window; a later Register replaces it.
 */
#include "effects/FilterBrowserHost.h"

namespace filterbrowserhost {
namespace {
FilterBrowserHost* gHost = nullptr;
}

void Register(FilterBrowserHost* host) {
    gHost = host;
}
FilterBrowserHost* Get() {
    return gHost;
}
}  // namespace filterbrowserhost
