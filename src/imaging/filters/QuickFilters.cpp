#include "imaging/filters/QuickFilters.h"

#include <array>

#include "imaging/filters/cDIBFilter.h"

namespace quickfilters {

namespace {

struct Entry {
    QuickFilter filter;
    // The name the batch wizard stores; nullptr for a filter the wizard does not offer.
    const char* batchName;
    void (*run)(cDIBFilter& engine, cDib& dib);
    // It draws on the program's one random sequence, which only the GUI thread may use: a batch
    // run works it there, in list order, so every worker count gives the same files.
    bool drawsRandom = false;
};

constexpr std::array kEntries{
    Entry{QuickFilter::Blur, "Blur", [](cDIBFilter& f, cDib& d) { f.Blur(d, 100); }},
    Entry{QuickFilter::Sharpen, "Sharpen", [](cDIBFilter& f, cDib& d) { f.Sharpen(d, 85); }},
    Entry{QuickFilter::Soften, "Soften", [](cDIBFilter& f, cDib& d) { f.Soften(d, 95); }},
    Entry{QuickFilter::Diffuse, "Diffuse", [](cDIBFilter& f, cDib& d) { f.Diffuse(d, 1, 1, 1); }, true},
    Entry{QuickFilter::Pixelize, "Pixalate", [](cDIBFilter& f, cDib& d) { f.Pixelize(d, 2); }},
    Entry{QuickFilter::Despeckle, "Despeckle", [](cDIBFilter& f, cDib& d) { f.Despeckle(d); }},
    Entry{QuickFilter::DespeckleMore, "Despeckle More", [](cDIBFilter& f, cDib& d) { f.DespeckleMore(d); }},
    Entry{QuickFilter::Greys, nullptr, [](cDIBFilter& f, cDib& d) { f.Greys(d); }},
    Entry{QuickFilter::Negative, nullptr, [](cDIBFilter& f, cDib& d) { f.Negative(d); }},
    Entry{QuickFilter::Sepia, nullptr, [](cDIBFilter& f, cDib& d) { f.Colorize(d, 0.5f, 0.25f, 1.0f); }},
    Entry{QuickFilter::Contour, nullptr, [](cDIBFilter& f, cDib& d) { f.Contour(d); }},
    Entry{QuickFilter::Outline, nullptr, [](cDIBFilter& f, cDib& d) { f.Outline(d, -50, 5); }},
    Entry{QuickFilter::Relieve, nullptr, [](cDIBFilter& f, cDib& d) { f.Relieve(d, 75); }},
    Entry{QuickFilter::Noise, nullptr, [](cDIBFilter& f, cDib& d) { f.Noise(d, 5, 1); }, true},
    Entry{QuickFilter::Scanlines, nullptr, [](cDIBFilter& f, cDib& d) { f.Scanlines(d, 20, 20); }},
    Entry{QuickFilter::Dilate, nullptr, [](cDIBFilter& f, cDib& d) { f.RankFilterMaximum(d); }},
    Entry{QuickFilter::Erode, nullptr, [](cDIBFilter& f, cDib& d) { f.RankFilterMinimum(d); }},
};

}  // namespace

void Run(QuickFilter filter, cDIBFilter& engine, cDib& dib) {
    for (const Entry& e : kEntries) {
        if (e.filter == filter) {
            e.run(engine, dib);
            return;
        }
    }
}

bool DrawsRandom(QuickFilter filter) {
    for (const Entry& e : kEntries) {
        if (e.filter == filter) return e.drawsRandom;
    }
    return false;
}

std::optional<QuickFilter> BatchEffect(std::string_view name) {
    for (const Entry& e : kEntries) {
        if (e.batchName != nullptr && name == e.batchName) return e.filter;
    }
    return std::nullopt;
}

}  // namespace quickfilters
