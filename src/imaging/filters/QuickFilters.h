#pragma once
// The quick filters: the filters the main window's buttons and menus and the batch wizard run
// in one step, each with its fixed settings (Sharpen at 85, Soften at 95, Blur at 100, ...).
// The table here is the one place those settings are written.
#include <optional>
#include <string_view>

class cDib;
class cDIBFilter;

enum class QuickFilter {
    Blur,
    Sharpen,
    Soften,
    Diffuse,
    Pixelize,
    Despeckle,
    DespeckleMore,
    Greys,
    Negative,
    Sepia,
    Contour,
    Outline,
    Relieve,
    Noise,
    Scanlines,
    Dilate,
    Erode,
};

namespace quickfilters {

// Runs `filter` on `dib` through `engine` with its fixed settings.
void Run(QuickFilter filter, cDIBFilter& engine, cDib& dib);

// Whether `filter` draws on the program's one random sequence (Diffuse, Noise), which only the
// GUI thread uses: a batch run works such a filter there, in list order.
bool DrawsRandom(QuickFilter filter);

// The filter the batch wizard stores under `name` ("Blur", "Sharpen", "Soften", "Diffuse",
// "Pixalate", "Despeckle", "Despeckle More"); nullopt for any other text, "None" included.
std::optional<QuickFilter> BatchEffect(std::string_view name);

}  // namespace quickfilters
