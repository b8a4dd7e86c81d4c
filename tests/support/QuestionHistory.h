#pragma once
// What the one question service was asked to show, for tests that answer it in advance.
#include <QString>
#include <vector>

#include "platform/qt/QuestionService.h"

namespace testsupport {

// The messages the question service showed, in order.
inline std::vector<QString> Messages() {
    std::vector<QString> out;
    for (const auto& r : QuestionService::instance().history())
        if (r.kind == "MsgBox") out.push_back(r.text);
    return out;
}

}  // namespace testsupport
