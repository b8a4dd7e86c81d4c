#pragma once
// Answers queued for one modal window by its name: a script meets only the window it was written
// for, so a test whose windows come in another order fails instead of acting on the controls of a
// window that does not have them.
#include <gtest/gtest.h>

#include <QDialog>
#include <QString>
#include <utility>

#include "platform/qt/QuestionService.h"

namespace testsupport {

// The next modal window runs `script` when its object name is `window` ("mDialogEx",
// "frmICO"); any other window fails the test and is rejected.
inline void QueueFor(const QString& window, QuestionService::DialogScript script) {
    QuestionService::instance().queueDialog([window, script = std::move(script)](QDialog& d) {
        if (d.objectName() != window) {
            ADD_FAILURE() << "an answer for " << window.toStdString() << " met "
                          << d.objectName().toStdString();
            d.reject();
            return int(QDialog::Rejected);
        }
        return script(d);
    });
}

}  // namespace testsupport
