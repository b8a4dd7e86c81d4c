#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/qt/QuestionService.h"

// Window tests run headless: the offscreen platform unless the caller chose another. Every
// question is answered from the test's script, so no test can block on a modal box.
int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lumarind");
    QuestionService::instance().setScripted(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
