#include "imaging/filters/QuickFilters.h"

#include <gtest/gtest.h>

#include <optional>

#include "FilterTestSupport.h"
#include "imaging/filters/Rnd.h"

// The batch wizard's stored effect names pick their filters, exactly as written; the filters
// only the main window offers, and any other text, run nothing in a batch.
TEST(QuickFilters, BatchEffectNames) {
    struct Case {
        const char* name;
        std::optional<QuickFilter> filter;
    };
    for (const Case& c :
         {Case{"Blur", QuickFilter::Blur}, Case{"Sharpen", QuickFilter::Sharpen},
          Case{"Soften", QuickFilter::Soften}, Case{"Diffuse", QuickFilter::Diffuse},
          Case{"Pixalate", QuickFilter::Pixelize}, Case{"Despeckle", QuickFilter::Despeckle},
          Case{"Despeckle More", QuickFilter::DespeckleMore}, Case{"None", std::nullopt},
          Case{"", std::nullopt}, Case{"blur", std::nullopt}, Case{"Despeckle more", std::nullopt},
          Case{"Greys", std::nullopt}, Case{"Sepia", std::nullopt}}) {
        EXPECT_EQ(quickfilters::BatchEffect(c.name), c.filter) << c.name;
    }
}

// A filter that moves the program's one random sequence is marked as drawing on it (a batch run
// then works it on the GUI thread, in list order), and a marked one does move it.
TEST(QuickFilters, ExactlyTheFiltersThatDrawRandomNumbersAreMarked) {
    for (int i = 0; i <= int(QuickFilter::Erode); ++i) {
        const QuickFilter filter = QuickFilter(i);
        cDib dib;
        filtertest::Fill(dib, 6, 5, filtertest::Busy);
        cDIBFilter engine;
        const uint64_t before = rnd::gState;
        quickfilters::Run(filter, engine, dib);
        EXPECT_EQ(rnd::gState != before, quickfilters::DrawsRandom(filter)) << i;
    }
}
