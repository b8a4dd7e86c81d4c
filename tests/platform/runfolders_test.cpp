// The e-mail and disc files that runs leave in the data folder: kept a day for the programs that
// read them after the run, then removed at start-up.
#include "platform/RunFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "platform/Globals.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

TEST(RunFolders, StartUpRemovesWhatIsADayOldAndLeavesTheRest) {
    testsupport::TempDir home;
    const testsupport::ScopedEnv dataHome("XDG_DATA_HOME", home.path().string());
    const std::string savedData = gDataFolder, savedWork = gWorkFolder, savedIni = gIniPath;
    const std::string data = paths::DataFolder();
    fs::create_directories(data);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(25);
    const auto make = [&](const std::string& name, bool folder, bool aged) {
        if (folder)
            fs::create_directories(data + name);
        else
            testsupport::writeFile(data + name, "x");
        if (aged) fs::last_write_time(data + name, old);
    };
    // A process id no process has, and one that always runs.
    const std::string gone = "99999999", running = "1";
    make("mail-" + gone + "-1", true, true);
    make("disc-" + gone + "-2", true, true);
    make("disc-" + gone + "-2.iso", false, true);
    make("disc-" + gone + "-3.iso.part", false, true);
    make("disc-" + running + "-4", true, true);  // its wizard may still burn it
    make("mail-" + running + "-5", true, true);  // the mail program had its day
    make("mail-" + gone + "-6", true, false);
    make("disc-" + gone + "-7.iso", false, false);
    make("mail-notes", true, true);
    make("mailbox.txt", false, true);
    fs::create_directories(home.path() / "elsewhere");
    fs::create_directory_symlink(home.path() / "elsewhere", data + "mail-" + gone + "-8");

    ASSERT_TRUE(platform::StartFolders());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("work-", 0) != 0) left.push_back(name);
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"disc-1-4", "disc-99999999-7.iso", "mail-99999999-6",
                                              "mail-99999999-8", "mail-notes", "mailbox.txt"}));
    EXPECT_TRUE(fs::exists(home.path() / "elsewhere"));

    // A new folder of a kind is this process's own and empty.
    const std::string made = runfolders::Make(data, "mail");
    EXPECT_EQ(made.rfind(data + "mail-" + std::to_string(::getpid()) + "-", 0), 0u);
    EXPECT_TRUE(fs::is_empty(made));
    EXPECT_NE(runfolders::Make(data, "mail"), made);

    platform::RemoveWorkFolder();
    gDataFolder = savedData;
    gWorkFolder = savedWork;
    gIniPath = savedIni;
}
