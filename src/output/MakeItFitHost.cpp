/*
 * Holds the single host pointer without owning it; Register(nullptr) clears it, and a second
 * Register replaces the first.
 */
#include "output/MakeItFitHost.h"

namespace makeitfithost {
namespace {
MakeItFitHost* gHost = nullptr;
}

void Register(MakeItFitHost* host) {
    gHost = host;
}
MakeItFitHost* Get() {
    return gHost;
}
}  // namespace makeitfithost
