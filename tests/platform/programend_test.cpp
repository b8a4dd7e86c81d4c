#include "platform/qt/ProgramEnd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Settings.h"
#include "support/NodeFiles.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct Ended {
    int status = -1;   // -1: the child did not end by itself
    std::string said;  // its standard error
};

// Runs `run` and then the program's end in a child process, a fresh one as far as the settings
// and the end go (a process ends once), with its settings under `configHome`.
Ended EndAfter(const fs::path& configHome, const fs::path& errors, const std::function<void()>& run) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        settings::ResetForTests();
        programend::ResetForTests();
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (err < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(99);
        run();
        ::_exit(programend::EndOfProgram());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return {};
    return {WEXITSTATUS(status), testsupport::readFile(errors)};
}

}  // namespace

// The end's status and its line on standard error say what is true at the end: it fails, naming
// the settings file and the reason of that file's last failed store, only while the file lacks
// something the run stored. A failed store that a later one made good ends with success and says
// nothing.
TEST(ProgramEnd, FailsOnlyWhileTheSettingsFileLacksWhatTheRunStored) {
    testsupport::TempDir dir;
    const fs::path configHome = dir.path() / "config";
    const fs::path folder = configHome / "Halvick Dare";
    const std::string file = (folder / "App.ini").string();
    // The settings folder's path a regular file, which binds root too.
    const auto blockFolder = [&] {
        fs::create_directories(configHome);
        testsupport::writeFile(folder, "a file, not a folder");
    };
    const struct {
        const char* name;
        std::function<void()> run;
        int status;
        std::vector<std::string> said;  // none: nothing is said
    } cases[] = {
        {"a failed store, then one that succeeded",
         [&] {
             blockFolder();
             settings::SaveSetting("App", "A", "k", "1");
             fs::remove(folder);
             settings::SaveSetting("App", "B", "j", "2");
         },
         0,
         {}},
        {"a failed store",
         [&] {
             blockFolder();
             settings::SaveSetting("App", "A", "k", "1");
         },
         1,
         {"Lumarind: ", file, "could not be stored", "Not a directory"}},
        {"failed stores of two reasons: the last one's",
         [&] {
             blockFolder();
             settings::SaveSetting("App", "A", "k", "1");
             fs::remove(folder);
             fs::create_directories(folder);
             testsupport::writeFile(file, "");
             ::chmod(file.c_str(), 0444);
             settings::SaveSetting("App", "A", "k", "2");
         },
         1,
         {file, "could not be stored", "Permission denied"}},
        {"a settings file that cannot be read",
         [&] {
             fs::create_directories(folder);
             testsupport::MakePipe(file);
             settings::SaveSetting("App", "A", "k", "1");
         },
         1,
         {file, "could not be read", "not a regular file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(configHome);
        const Ended ended = EndAfter(configHome, dir.path() / "errors", c.run);
        EXPECT_EQ(ended.status, c.status) << ended.said;
        if (c.said.empty()) {
            EXPECT_EQ(ended.said, "");
        }
        for (const std::string& part : c.said) EXPECT_NE(ended.said.find(part), std::string::npos) << part;
        EXPECT_EQ(std::count(ended.said.begin(), ended.said.end(), '\n'), c.said.empty() ? 0 : 1)
            << ended.said;
    }
}
