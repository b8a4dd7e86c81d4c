#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

// Window tests run headless: the offscreen platform unless the caller chose another.
int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lumarind");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
