/*
 * Reports a run's unsaved pictures in one warning box built from the texts FailureSummary and
 * FailureNotice give.
 */
#include "batch/RunFailures.h"

#include <QString>

#include "platform/qt/NativeNames.h"
#include "platform/qt/QuestionService.h"

namespace batch {

void ShowFailures(const BatchResult& result, QWidget* owner) {
    const std::string summary = FailureSummary(result);
    if (summary.empty()) return;
    // The details stay empty when the summary already names every failure, as at exactly
    // kNamedFailures of them.
    const std::string all = result.failures.size() > kNamedFailures ? FailureNotice(result) : std::string();
    QuestionService::instance().msgBox(nativenames::ReadableFromBytes(summary),
                                       vb::vbOKOnly | vb::vbExclamation, QString(), owner, 0,
                                       nativenames::ReadableFromBytes(all));
}

}  // namespace batch
