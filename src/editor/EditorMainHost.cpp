/*
 * Holds the one registered host pointer without owning it; a later registration replaces it.
 */
#include "editor/EditorMainHost.h"

namespace editormainhost {
namespace {
EditorMainHost* gHost = nullptr;
}

void Register(EditorMainHost* host) {
    gHost = host;
}
EditorMainHost* Get() {
    return gHost;
}
}  // namespace editormainhost
