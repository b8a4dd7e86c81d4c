#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/Joined.h"
#include "support/TestSupport.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Points XDG_CONFIG_HOME at a fresh folder for one test.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        if (old) saved_ = old;
        hadOld_ = old != nullptr;
        if (const char* home = std::getenv("HOME")) home_ = home;
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    }
    void TearDown() override {
        setenv("HOME", home_.c_str(), 1);
        if (hadOld_) {
            setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }
    std::string storePath() const { return dir_.path().string() + "/Halvick Dare/App.ini"; }

    TempDir dir_;
    std::string saved_;
    std::string home_;
    bool hadOld_ = false;
};

}  // namespace

TEST_F(SettingsTest, FileLivesUnderConfigHome) {
    EXPECT_EQ(settings::SettingsFilePath("Lumarind"), dir_.path().string() + "/Halvick Dare/Lumarind.ini");
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    setenv("HOME", dir_.path().c_str(), 1);
    EXPECT_EQ(settings::SettingsFilePath("X"), dir_.path().string() + "/.config/Halvick Dare/X.ini");
}

TEST_F(SettingsTest, KeepsFirstWrittenOrderAndSpelling) {
    ASSERT_TRUE(settings::SaveSetting("App", "Custom Sizes", "Zeta", "z;Pixels;1;2"));
    ASSERT_TRUE(settings::SaveSetting("App", "Options", "Scale", "Inches"));
    ASSERT_TRUE(settings::SaveSetting("App", "Custom Sizes", "Alpha", "a;Pixels;3;4"));
    ASSERT_TRUE(settings::SaveSetting("App", "custom sizes", "ZETA", "z2"));  // same key, new value
    auto all = settings::GetAllSettings("App", "Custom Sizes");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], (std::pair<std::string, std::string>{"Zeta", "z2"}));
    EXPECT_EQ(all[1], (std::pair<std::string, std::string>{"Alpha", "a;Pixels;3;4"}));
    EXPECT_EQ(readFile(storePath()),
              "[Custom Sizes]\nZeta=z2\nAlpha=a;Pixels;3;4\n[Options]\nScale=Inches\n");
}

TEST_F(SettingsTest, ValuesAndNamesRoundTripExactly) {
    const std::string odd[] = {"  spaces kept  ",  "\"quoted\"",      "a=b",
                               "line1\nline2\r\n", "back\\slash\\",   "",
                               "[not a section]",  "; not a comment", "\xC3\xA9t\xC3\xA9"};
    int i = 0;
    for (const auto& v : odd) {
        std::string key = "key " + std::to_string(i++) + " " + v;  // names may hold the same
        ASSERT_TRUE(settings::SaveSetting("App", "S]x[", key, v));
        EXPECT_EQ(settings::GetSetting("App", "S]x[", key, "DEF"), v) << v;
    }
    EXPECT_EQ(settings::GetAllSettings("App", "S]x[").size(), std::size(odd));
}

TEST_F(SettingsTest, DefaultsAndDeletes) {
    EXPECT_EQ(settings::GetSetting("App", "Options", "Scale", "Pixels"), "Pixels");  // no file yet
    ASSERT_TRUE(settings::SaveSetting("App", "A", "k1", "1"));
    ASSERT_TRUE(settings::SaveSetting("App", "A", "k2", "2"));
    ASSERT_TRUE(settings::SaveSetting("App", "B", "k", "3"));
    ASSERT_TRUE(settings::DeleteSetting("App", "A", "K1"));
    EXPECT_EQ(settings::GetSetting("App", "A", "k1", "gone"), "gone");
    EXPECT_EQ(settings::GetSetting("App", "A", "k2"), "2");
    ASSERT_TRUE(settings::DeleteSetting("App", "a"));
    EXPECT_TRUE(settings::GetAllSettings("App", "A").empty());
    EXPECT_EQ(settings::GetSetting("App", "B", "k"), "3");
}

TEST_F(SettingsTest, UnreadableOrUnwritableStoreChangesNothing) {
    ASSERT_TRUE(settings::SaveSetting("App", "A", "k", "1"));
    const std::string before = readFile(storePath());
    ::chmod(storePath().c_str(), 0444);
    EXPECT_FALSE(settings::SaveSetting("App", "A", "k", "2"));
    EXPECT_FALSE(settings::SaveSetting("App", "A", "new", "2"));
    EXPECT_FALSE(settings::DeleteSetting("App", "A"));
    EXPECT_EQ(readFile(storePath()), before);
    EXPECT_EQ(settings::GetSetting("App", "A", "k"), "1");

    // A folder where the store should be: reads give the default, writes fail.
    std::filesystem::create_directories(dir_.path() / "Halvick Dare" / "Dir.ini");
    EXPECT_EQ(settings::GetSetting("Dir", "A", "k", "DEF"), "DEF");
    EXPECT_FALSE(settings::SaveSetting("Dir", "A", "k", "1"));
    // The configuration folder itself is a file: nothing can be created.
    writeFile(dir_.path() / "blocked", "x");
    setenv("XDG_CONFIG_HOME", (dir_.path() / "blocked").c_str(), 1);
    EXPECT_FALSE(settings::SaveSetting("App", "A", "k", "1"));
    EXPECT_EQ(settings::GetSetting("App", "A", "k", "DEF"), "DEF");
}

TEST_F(SettingsTest, KeepsOtherLinesOfAHandEditedStore) {
    std::filesystem::create_directories(dir_.path() / "Halvick Dare");
    writeFile(storePath(), "# hand note\r\n[A]\r\nk=1\r\nno equals here\r\n");
    ASSERT_TRUE(settings::SaveSetting("App", "A", "k", "2"));
    EXPECT_EQ(readFile(storePath()), "# hand note\r\n[A]\r\nk=2\r\nno equals here\r\n");
}

// Two processes write different keys into one store at the same time; the lock and the
// re-read before each write keep every key of both.
TEST_F(SettingsTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kKeys = 40;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kKeys; ++i) {
                std::string n = std::to_string(i);
                ok = settings::SaveSetting("App", "Custom Sizes", "p" + std::to_string(c) + "-" + n, n) && ok;
            }
            _exit(ok ? 0 : 1);
        }
        children[c] = pid;
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    auto all = settings::GetAllSettings("App", "Custom Sizes");
    ASSERT_EQ(all.size(), 2u * kKeys);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kKeys; ++i) {
            std::string n = std::to_string(i);
            EXPECT_EQ(settings::GetSetting("App", "Custom Sizes", testsupport::Joined("p", c, "-", n)), n);
        }
    }
}
