#include "imaging/filters/QuickFilters.h"

#include <gtest/gtest.h>

#include <optional>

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
