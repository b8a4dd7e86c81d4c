#include "app/XDisplay.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

// The program's windows as a window manager places, stacks and moves them: the main window
// appears, Make It Fit opens in front of it, centred on it and inside the screen, a click on its
// background does not leave it following the pointer, the Save dialog opens, each question takes
// the keyboard with the focus on its default button and answers Esc, the paint editor is in front
// and active after the questions around its opening and its hand-back, the sidebar keeps its
// place in the maximised window, and the program ends cleanly.
TEST(XDisplay, WindowsOpenInFrontAndStayPut) {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
    testsupport::XDisplay x;
    ASSERT_TRUE(x.ready()) << "Xvfb with openbox did not start";

    testsupport::TempDir home;
    const fs::path config = home.path() / "config" / "Halvick Dare" / "Lumarind.ini";
    fs::create_directories(config.parent_path());
    testsupport::writeFile(config, "[Update]\nFirstRun=1\n[Welcome]\nShow=0\n");
    QProcessEnvironment env = x.Environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", QString::fromStdString(home.path().string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((home.path() / "data").string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((home.path() / "config").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.path().string()));

    QProcess driver;
    driver.setProcessEnvironment(env);
    driver.start(LUMARIND_XDISPLAY_DRIVER, {"smoke"});
    ASSERT_TRUE(driver.waitForStarted(10000)) << driver.errorString().toStdString();
    if (!driver.waitForFinished(150000)) {
        driver.kill();
        driver.waitForFinished(2000);
        FAIL() << "the driver did not end within 150 s\n" << driver.readAllStandardOutput().toStdString();
    }
    const QString out = QString::fromUtf8(driver.readAllStandardOutput());
    const std::string err = driver.readAllStandardError().toStdString();
    EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(driver.exitCode(), 0) << err;

    QStringList checks = {"main window appears",
                          "Make It Fit in front of the main window",
                          "Make It Fit centred on the main window",
                          "Make It Fit inside the screen",
                          "Make It Fit stays put after a click",
                          "the Save dialog opens",
                          "Esc on a double-click's question keeps the picture and opens nothing",
                          "a double-click on a thumbnail asks once and opens the editor on its picture",
                          "the editor opens in front after the main window's save question",
                          "the editor stays in front after its own question at a second opening",
                          "the editor stays in front after its hand-back questions",
                          "the sidebar keeps its place when maximised",
                          "the program closes cleanly"};
    for (const char* question : {"the close question", "the replace question", "the overwrite question",
                                 "the TIFF filter message", "the size warning", "Make It Fit"})
        checks << QString(question) + " opens with the focus on its default button"
               << QString(question) + " answers Esc";
    for (const QString& check : checks) {
        QString line;
        for (const QString& l : out.split('\n'))
            if (l.section(' ', 1).section(':', 0, 0) == check) line = l;
        EXPECT_TRUE(line.startsWith("PASS"))
            << check.toStdString() << ": " << (line.isEmpty() ? "not reported" : line.toStdString()) << "\n"
            << err;
    }
}
