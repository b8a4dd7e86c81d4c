#pragma once
// The batch run's overwrite question asked with the overwrite dialog frmWarning: its message,
// panes and labels filled from the clash, its option and answers read back. The dialog keeps its
// option and its "Yes To All" and "No to All" answers from one question to the next until the
// overwrite answers are reset, so they hold for every later clash of the run and the next runs.
#include "batch/ClashQuestion.h"

namespace batch {

class WarningClashQuestion : public ClashQuestion {
public:
    std::optional<ClashAnswer> StandingAnswer(const std::string& path) override;
    ClashAnswer Ask(Clash clash) override;
};

}  // namespace batch
