// Tool actions whose work lies with other parts of the surface: the Filter Brush's filter.
// It accepts the tool's calls and changes nothing yet.
#include "editor/EditingSurface.h"

void EditingSurface::ApplyFilter(int /*Filter*/, int /*X*/, int /*Y*/) {}
