// Tool actions whose work lies with other parts of the surface: the Filter Brush's filter
// and the Text tool's box. They accept the tools' calls and change nothing yet.
#include "editor/EditingSurface.h"

void EditingSurface::ApplyFilter(int /*Filter*/, int /*X*/, int /*Y*/) {}

void EditingSurface::PlaceTextBox(int /*X*/, int /*Y*/) {}
