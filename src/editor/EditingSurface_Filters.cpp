// The Filter menu's filters on the target and the Filter Brush's filter around the pointer.
#include <QAction>
#include <algorithm>
#include <cstdint>

#include "controls/VbColor.h"
#include "editor/EditingSurface.h"
#include "editor/PaintArea.h"
#include "editor/SurfaceProgress.h"
#include "effects/mdlFilter.h"

void EditingSurface::ApplyFilter(int Filter, int X, int Y) {
    if (effectBusy_) return;
    const bool floats = SelectionShows();
    if (!floats) cleanup();
    effectBusy_ = true;
    if (Filter == mdlFilter::ReplaceColor) {
        gReplaceColorFrom = vbcolor::FromQColor(ForeColor());
        gReplaceColorTo = vbcolor::FromQColor(FillColor());
    }
    if (!(X == -1 && Y == -1) && mActiveTool == FilterBrush) {
        // The square of mDotSize around the pointer, on the picture itself; the tool's
        // release records the undo step.
        const int64_t d = mDotSize;
        const int64_t right = int64_t{X} + d, bottom = int64_t{Y} + d;
        if (right >= 0 && bottom >= 0) {
            const auto clamp = [](int64_t v) {
                return static_cast<int>(std::clamp<int64_t>(v, -1, INT32_MAX));
            };
            int x1 = clamp(int64_t{X} - d), y1 = clamp(int64_t{Y} - d), x2 = clamp(right), y2 = clamp(bottom);
            // A square that starts left of or above the picture begins at its edge (never at
            // -1, which would ask for the whole picture).
            x1 = std::max(x1, 0);
            y1 = std::max(y1, 0);
            Painted(mdlFilter::FilterPicture(Filter, Image(), x1, y1, x2, y2));
        }
        effectBusy_ = false;
        return;
    }
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    {
        SurfaceProgress progress(*this);
        mdlFilter::FilterPicture(Filter, TargetPixels(), x1, y1, x2, y2, progress.callback());
    }
    effectBusy_ = false;
    TargetPixelsChanged(false);
    RefreshOverlay();
    if (!floats) SetImageBuffer();
}

void EditingSurface::mnuFilterTools_Click(int Index) {
    for (QAction* a : mnuFilterTools) a->setChecked(false);
    if (Index >= 0 && Index < static_cast<int>(mnuFilterTools.size()))
        mnuFilterTools[static_cast<size_t>(Index)]->setChecked(true);
    mFilterBrushFilter = Index;
    picPaint->setFocus();
}
