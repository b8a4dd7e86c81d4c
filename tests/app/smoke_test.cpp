#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

// Starts the real program headless with its own user folders and checks that it ends
// cleanly, leaving its data folder and no work folder behind.
TEST(Smoke, ProgramStartsAndEndsCleanly) {
    testsupport::TempDir home;
    const fs::path data = home.path() / "data" / "Halvick Dare" / "Lumarind";
    // A work folder left by a process that has ended: start-up removes it.
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    fs::create_directories(data / ("work-" + std::to_string(dead)));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", QString::fromStdString(home.path().string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((home.path() / "data").string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((home.path() / "config").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.path().string()));

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(LUMARIND_EXECUTABLE, QStringList{});
    ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
    ASSERT_TRUE(program.waitForFinished(60000)) << "Lumarind did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    ASSERT_TRUE(fs::is_directory(data));
    for (const auto& entry : fs::directory_iterator(data)) {
        EXPECT_NE(entry.path().filename().string().rfind("work-", 0), 0u) << entry.path();
    }
}
