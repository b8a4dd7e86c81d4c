#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Joined.h"
#include "support/StoreBound.h"
#include "support/TestSupport.h"

using profile::GetPrivateProfileString;
using profile::WritePrivateProfileString;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

std::string get(const std::string& file, const std::string& section, const std::string& key,
                const std::string& def = "DEF", std::size_t len = 2048) {
    return GetPrivateProfileString(section, key, def, len, file);
}

}  // namespace

TEST(Profile, ReadsValuesAsWindowsDoes) {
    TempDir dir;
    std::string f = dir.file("a.ini");
    writeFile(f,
              "top=before any section\n"
              "[Main]\n"
              "  Left = 120  \n"
              "Empty=\n"
              "Quoted=\"  spaced  \"\n"
              "Half=\"open\n"
              "NoEquals\n"
              "; comment=ignored\n"
              "Path=a=b=c\n"
              "[ Other ] trailing\n"
              "x=1\n");
    struct Case {
        const char* section;
        const char* key;
        const char* want;
    } cases[] = {
        {"Main", "Left", "120"},           // name and value trimmed
        {"MAIN", "left", "120"},           // names compared without case
        {" Main ", " Left ", "120"},       // argument names trimmed too
        {"Main", "Empty", ""},             // present but empty is not the default
        {"Main", "Quoted", "  spaced  "},  // one pair of enclosing quotes removed
        {"Main", "Half", "\"open"},        // an unmatched quote stays
        {"Main", "NoEquals", "DEF"},       // a line without '=' has no value
        {"Main", "Path", "a=b=c"},         // value from the first '='
        {"Main", "Missing", "DEF"},
        {"Other", "x", "1"},  // header text up to the last ']'
        {"Nope", "x", "DEF"},
        {"", "top", "DEF"},  // lines before the first section belong to none
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get(f, c.section, c.key), c.want) << c.section << "/" << c.key;
    }
}

TEST(Profile, BufferLengthCutsValueAndDefault) {
    TempDir dir;
    std::string f = dir.file("a.ini");
    writeFile(f, "[S]\nk=" + std::string(300, 'v') + "\n");
    EXPECT_EQ(get(f, "S", "k", "", 255), std::string(254, 'v'));
    EXPECT_EQ(get(f, "S", "k", "", 2048), std::string(300, 'v'));
    EXPECT_EQ(get(f, "S", "missing", "abcdef", 4), "abc");
    EXPECT_EQ(get(f, "S", "k", "", 0), "");
    // Trailing blanks of the default are dropped.
    EXPECT_EQ(get(f, "S", "missing", "def  ", 100), "def");
}

TEST(Profile, EnumeratesKeysAndSections) {
    TempDir dir;
    std::string f = dir.file("a.ini");
    writeFile(f, "[One]\na=1\n\n; note\nB=2\n[Two]\nc=3\n");
    using namespace std::string_literals;
    EXPECT_EQ(GetPrivateProfileString("one"s, std::nullopt, "", 100, f), "a\0B\0"s);
    EXPECT_EQ(GetPrivateProfileString(std::nullopt, std::nullopt, "", 100, f), "One\0Two\0"s);
    // Too small a buffer keeps bufferLength - 2 characters.
    EXPECT_EQ(GetPrivateProfileString(std::nullopt, std::nullopt, "", 6, f), "One\0"s);
    // An empty or missing section gives the default.
    EXPECT_EQ(GetPrivateProfileString("Three"s, std::nullopt, "none", 100, f), "none");
}

TEST(Profile, MissingOrUnreadableFileGivesDefault) {
    TempDir dir;
    EXPECT_EQ(get(dir.file("nothere.ini"), "S", "k"), "DEF");
    std::filesystem::create_directory(dir.file("folder.ini"));
    EXPECT_EQ(get(dir.file("folder.ini"), "S", "k"), "DEF");
}

// An INI file past the bound, or one of the system's that reads on without end, cannot be read:
// its keys give their defaults, and a write says why it fails and leaves the file as it was.
TEST(Profile, AFilePastTheBoundCannotBeRead) {
    TempDir dir;
    const std::string atBound = dir.file("at.ini"), past = dir.file("past.ini"), link = dir.file("link.ini");
    for (const std::string& f : {atBound, past}) writeFile(f, "[S]\nk=1\n");
    std::filesystem::resize_file(atBound, profile::kMaxIniBytes);
    std::filesystem::resize_file(past, profile::kMaxIniBytes + 1);
    std::filesystem::create_symlink("/proc/self/pagemap", link);
    EXPECT_EQ(get(atBound, "S", "k"), "1");
    for (const std::string& f : {past, link}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(get(f, "S", "k"), "DEF");
        std::string why;
        EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", f, &why));
        EXPECT_EQ(why, "cannot read " + f + ": File too large");
    }
    EXPECT_EQ(std::filesystem::file_size(past), profile::kMaxIniBytes + 1);
    EXPECT_EQ(readFile(past).substr(0, 8), "[S]\nk=1\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// A write never leaves an INI file its own read would refuse: a change that would take the file
// past the bound fails with "File too large" and leaves the file as it was, still read; a change
// that takes it to the bound exactly is written and read. The file holds its keys, then a last
// line of NULs up to its size.
TEST(Profile, AWriteThatWouldTakeTheFilePastTheBoundFailsAndLeavesItReadable) {
    TempDir dir;
    const std::string f = dir.file("a.ini");
    for (const testsupport::StoreBoundCase& c : testsupport::StoreBoundCases(profile::kMaxIniBytes)) {
        SCOPED_TRACE(c.name);
        writeFile(f, testsupport::KeysPaddedTo("S", "1", c.size));
        std::string why;
        errno = 0;
        EXPECT_EQ(WritePrivateProfileString("S", "k", c.value, f, &why), c.written);
        if (!c.written) {
            EXPECT_EQ(errno, EFBIG);
            EXPECT_EQ(why, "cannot write " + f + ": File too large");
        }
        // Compared whole without printing them: they are a megabyte long.
        EXPECT_TRUE(readFile(f) == testsupport::KeysPaddedAfter("S", c));
        EXPECT_EQ(get(f, "S", "k"), c.written ? c.value : "1");
        EXPECT_EQ(get(f, "S", "kept"), "file");
    }
}

TEST(Profile, WriteChangesOnlyItsKeyAndKeepsOddLines) {
    TempDir dir;
    std::string f = dir.file("a.ini");
    const std::string before =
        "\xEF\xBB\xBF"
        "orphan line before any section\r\n"
        "[Main]\r\n"
        "  Left = 120  ; spaced\r\n"
        "odd line without equals\r\n"
        "; a comment\r\n"
        "Top=5\r\n"
        "\r\n"
        "[Recent Files]\r\n"
        "File1=/x/a.jpg\r\n" +
        std::string(5000, 'L') + "=long\r\n" + "last=no line end";
    writeFile(f, before);
    EXPECT_EQ(get(f, "Main", "Left"), "120  ; spaced");
    EXPECT_EQ(get(f, "Recent Files", std::string(5000, 'L')), "long");

    ASSERT_TRUE(WritePrivateProfileString("main", "TOP", "7", f));
    std::string after = readFile(f);
    std::string expected = before;
    expected.replace(expected.find("Top=5"), 5, "Top=7");  // the file's spelling of the name stays
    EXPECT_EQ(after, expected);

    // A new key goes after the section's last entry, before the blank line; CRLF is kept.
    ASSERT_TRUE(WritePrivateProfileString("Main", "Width", "640", f));
    EXPECT_NE(readFile(f).find("Top=7\r\nWidth=640\r\n\r\n[Recent Files]"), std::string::npos);
    // A new key in the last section gives the unterminated last line its line end.
    ASSERT_TRUE(WritePrivateProfileString("Recent Files", "File2", "/x/b.jpg", f));
    const std::string tail = "\r\nlast=no line end\r\nFile2=/x/b.jpg\r\n";
    EXPECT_EQ(readFile(f).substr(readFile(f).size() - tail.size()), tail);
    EXPECT_EQ(readFile(f).substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(get(f, "Main", "Left"), "120  ; spaced");
}

TEST(Profile, NullValueDeletesKeyNullKeyDeletesSection) {
    TempDir dir;
    std::string f = dir.file("a.ini");
    writeFile(f, "[A]\nk1=1\nk2=2\n[B]\nk=3\n[a]\nk9=9\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "K1", std::nullopt, f));
    EXPECT_EQ(readFile(f), "[A]\nk2=2\n[B]\nk=3\n[a]\nk9=9\n");
    ASSERT_TRUE(WritePrivateProfileString("a", std::nullopt, std::nullopt, f));
    EXPECT_EQ(readFile(f), "[B]\nk=3\n");
    // Deleting what is not there changes nothing and is no failure.
    ASSERT_TRUE(WritePrivateProfileString("Z", std::nullopt, std::nullopt, f));
    ASSERT_TRUE(WritePrivateProfileString("B", "zz", std::nullopt, f));
    EXPECT_EQ(readFile(f), "[B]\nk=3\n");
}

// A write that would give the same bytes leaves the file alone: no new file, no wait for the disk.
TEST(Profile, WriteOfTheStoredValueLeavesTheFileAsItIs) {
    TempDir dir;
    std::string f = dir.file("a.ini");
    writeFile(f, "[Main]\nLast Path=/pics/\nTop = 5\n");
    const auto inode = [&f] {
        struct stat st {};
        EXPECT_EQ(::stat(f.c_str(), &st), 0);
        return st.st_ino;
    };
    const auto before = inode();
    ASSERT_TRUE(WritePrivateProfileString("main", "last path", "/pics/", f));
    EXPECT_EQ(inode(), before);
    // The same value written in another form of its line is written as a write of it would.
    ASSERT_TRUE(WritePrivateProfileString("Main", "Top", "5", f));
    EXPECT_EQ(readFile(f), "[Main]\nLast Path=/pics/\nTop=5\n");
    ASSERT_TRUE(WritePrivateProfileString("Main", "Last Path", "/other/", f));
    EXPECT_EQ(readFile(f), "[Main]\nLast Path=/other/\nTop=5\n");
}

TEST(Profile, WriteCreatesFileAndSection) {
    TempDir dir;
    std::string f = dir.file("new.ini");
    ASSERT_TRUE(WritePrivateProfileString("Recent Files", "File1", "  /a b/c.jpg", f));
    ASSERT_TRUE(WritePrivateProfileString("Main", "Max", "1", f));
    EXPECT_EQ(readFile(f), "[Recent Files]\nFile1=/a b/c.jpg\n[Main]\nMax=1\n");
    EXPECT_EQ(get(f, "recent files", "file1"), "/a b/c.jpg");
}

TEST(Profile, UnwritableTargetFailsAndChangesNothing) {
    TempDir dir;
    // Read-only file (the write bits are the read-only attribute, even for root).
    std::string ro = dir.file("ro.ini");
    writeFile(ro, "[S]\nk=1\n");
    ::chmod(ro.c_str(), 0444);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", ro));
    EXPECT_FALSE(WritePrivateProfileString("S", std::nullopt, std::nullopt, ro));
    EXPECT_EQ(readFile(ro), "[S]\nk=1\n");
    // A folder in the way, and a folder that does not exist.
    std::filesystem::create_directory(dir.file("dir.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", dir.file("dir.ini")));
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", dir.file("no/such/folder.ini")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
}

// Three processes, released at the same moment, each write 200 keys of their own into one file:
// every write re-reads the file under the lock, so none of them replaces the file with a copy
// that lacks another's keys.
TEST(Profile, ThreeProcessesWritingAtOnceLoseNothing) {
    TempDir dir;
    const std::string f = dir.file("Lumarind.ini");
    writeFile(f, "; kept\n[Main]\nLast Path=/pictures/\n");
    constexpr int kProcesses = 3, kKeys = 200;
    const int failed = testsupport::RunProcessesAtOnce(kProcesses, [&](int p) {
        bool ok = true;
        for (int i = 0; i < kKeys; ++i) {
            const std::string key = testsupport::Joined("p", p, "-", i);
            ok = WritePrivateProfileString("Recent Files", key, std::to_string(i), f) && ok;
        }
        return ok;
    });
    EXPECT_EQ(failed, 0);
    int kept = 0;
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kKeys; ++i)
            kept += get(f, "Recent Files", testsupport::Joined("p", p, "-", i)) == std::to_string(i);
    EXPECT_EQ(kept, kProcesses * kKeys);
    EXPECT_EQ(readFile(f).substr(0, 8), "; kept\n[");
    EXPECT_EQ(get(f, "Main", "Last Path"), "/pictures/");
    // The lock takes the folder itself: no lock file is left beside a folder's ".directory".
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Lumarind.ini"});
}
