// Replacing files: through a symbolic link, never onto a read-only file, with the system's
// reason when the disk refuses, and with nothing left in the folder when the writer dies; new
// files take the mode the process's umask gives, however many threads write at once.
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/Paths.h"
#include "support/NodeFiles.h"
#include "support/PlantedLinks.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using testsupport::TempDir;

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(AtomicFile, WritesThroughALinkAndKeepsTheLink) {
    TempDir dir;
    fs::create_directories(dir.path() / "photos");
    testsupport::writeFile(dir.path() / "photos" / "real.jpg", "old");
    ::chmod((dir.path() / "photos" / "real.jpg").c_str(), 0640);
    // A relative link into another folder, and a link to that link.
    fs::create_symlink("photos/real.jpg", dir.path() / "link.jpg");
    fs::create_symlink("link.jpg", dir.path() / "link2.jpg");
    for (const char* name : {"link.jpg", "link2.jpg"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(atomicfile::WriteBytes(dir.file(name), std::string("new ") + name));
        EXPECT_TRUE(fs::is_symlink(dir.path() / name));
        EXPECT_EQ(testsupport::readFile(dir.path() / "photos" / "real.jpg"), std::string("new ") + name);
        EXPECT_EQ(fs::status(dir.path() / "photos" / "real.jpg").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"link.jpg", "link2.jpg", "photos"}));
    EXPECT_EQ(Names(dir.path() / "photos"), (std::set<std::string>{"real.jpg"}));

    // A link to a file not there yet makes that file.
    fs::create_symlink("photos/later.jpg", dir.path() / "later.jpg");
    ASSERT_TRUE(atomicfile::WriteBytes(dir.file("later.jpg"), "first"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "later.jpg"));
    EXPECT_EQ(testsupport::readFile(dir.path() / "photos" / "later.jpg"), "first");
}

// A link in a sticky folder everyone may write (as /tmp) steers a save only when the saving user
// or the folder's owner owns it, whatever the system's own protection says: a link another user
// planted there, to a private file or to a name not there yet, is refused as the system refuses
// it, and nothing is made or changed at its far end. Handing a link to another user takes root.
TEST(AtomicFile, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a link to another user";
    using testsupport::kOtherUser, testsupport::kThirdUser;
    TempDir dir;
    const testsupport::SharedFolders folders(dir.path());
    ASSERT_TRUE(folders.made);
    const fs::path &shared = folders.shared, &theirs = folders.theirs, &plain = folders.plain,
                   &secret = folders.secret;
    testsupport::writeFile(secret / "private.jpg", "private");
    ::chmod((secret / "private.jpg").c_str(), 0600);

    const auto link = [](const fs::path& to, const fs::path& at, uid_t owner) {
        ASSERT_TRUE(testsupport::PlantLink(to, at, owner));
    };
    struct Case {
        const char* name;
        fs::path at;  // the name saved to
        fs::path to;  // where its link points
        uid_t owner;  // the link's owner
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in a shared folder, to a new file", shared / "out.jpg", secret / "new.jpg",
         kOtherUser, false},
        {"another user's link in a shared folder, to a private file", shared / "over.jpg",
         secret / "private.jpg", kOtherUser, false},
        {"the folder owner's link in their shared folder", theirs / "out.jpg", secret / "theirs.jpg",
         kOtherUser, true},
        {"a third user's link in another user's shared folder", theirs / "over.jpg", secret / "private.jpg",
         kThirdUser, false},
        {"the user's own link in a shared folder", shared / "mine.jpg", secret / "mine.jpg", 0, true},
        {"another user's link in a folder that is not sticky", plain / "out.jpg", secret / "plain.jpg",
         kOtherUser, true},
    };
    for (const Case& c : cases) link(c.to, c.at, c.owner);
    // A chain: the user's own link in a plain folder leads to a planted one.
    link(shared / "over.jpg", plain / "chain.jpg", 0);

    for (bool work : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (work ? " as a work file" : ""));
            const std::string content = std::string("new ") + c.name;
            const auto put = [&content](std::FILE* f) { return std::fputs(content.c_str(), f) >= 0; };
            std::string error;
            const bool written = work ? atomicfile::WriteWorkFile(c.at.string(), put, &error)
                                      : atomicfile::WriteFile(c.at.string(), put, &error);
            EXPECT_TRUE(fs::is_symlink(c.at)) << "the link stays";
            if (c.followed) {
                EXPECT_TRUE(written) << error;
                EXPECT_EQ(testsupport::readFile(c.to), content);
            } else {
                EXPECT_FALSE(written);
                EXPECT_EQ(atomicfile::LastFailureReason(), "Permission denied");
                EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
            }
        }
    }
    EXPECT_FALSE(atomicfile::WriteBytes((plain / "chain.jpg").string(), "new"))
        << "a planted link in a chain";
    EXPECT_EQ(atomicfile::LastFailureReason(), "Permission denied");
    paths::SettleDiscards();
    EXPECT_EQ(testsupport::readFile(secret / "private.jpg"), "private");
    EXPECT_EQ(Names(secret), (std::set<std::string>{"private.jpg", "theirs.jpg", "mine.jpg", "plain.jpg"}))
        << "nothing was made at a refused link's far end";
    EXPECT_EQ(Names(shared), (std::set<std::string>{"out.jpg", "over.jpg", "mine.jpg"}));
}

// The rule holds for every link the name walks, not only its last part: another user's link to a
// folder, planted in a shared folder, steers no save made through it ("/tmp/planted/sub/x.jpg").
TEST(AtomicFile, EveryLinkTheNameWalksTakesTheSameRule) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a link to another user";
    TempDir dir;
    const testsupport::SharedFolders folders(dir.path());
    ASSERT_TRUE(folders.made);
    const std::vector<testsupport::LinkCase> cases = testsupport::PlantLinkCases(folders, ".jpg");
    ASSERT_FALSE(cases.empty());
    for (const testsupport::LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const bool written = atomicfile::WriteBytes(c.at.string(), c.name, &error);
        if (c.followed) {
            EXPECT_TRUE(written) << error;
            EXPECT_EQ(testsupport::readFile(c.far), c.name);
        } else {
            EXPECT_FALSE(written);
            EXPECT_EQ(atomicfile::LastFailureReason(), "Permission denied");
        }
    }
    std::set<std::string> made{"sub"}, madeInSub;
    for (const testsupport::LinkCase& c : cases)
        if (c.followed) (c.far.parent_path() == folders.secret ? made : madeInSub).insert(c.far.filename());
    EXPECT_EQ(Names(folders.secret), made) << "nothing is made at a refused link's far end";
    EXPECT_EQ(Names(folders.secret / "sub"), madeInSub);
}

// A replaced file keeps its owner, its group and its permission bits, and nothing more: root
// replacing another user's picture leaves it theirs to write, and a set-user-ID, set-group-ID or
// sticky bit never passes to the new file, which could run with its owner's rights.
TEST(AtomicFile, AReplacedFileKeepsItsOwnerAndNoSetIdBit) {
    TempDir dir;
    const std::string program = dir.file("program.jpg");
    // Another user's, when root replaces it.
    const uid_t owner = ::geteuid() == 0 ? 65534 : ::geteuid();
    const gid_t group = ::geteuid() == 0 ? 65534 : ::getegid();
    for (bool work : {false, true}) {
        SCOPED_TRACE(work ? "a work file" : "a save");
        testsupport::writeFile(program, "old");
        ASSERT_EQ(::chown(program.c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(program.c_str(), 07755), 0);
        const auto put = [](std::FILE* f) { return std::fputs("new", f) >= 0; };
        ASSERT_TRUE(work ? atomicfile::WriteWorkFile(program, put) : atomicfile::WriteFile(program, put));
        struct stat st {};
        ASSERT_EQ(::stat(program.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(st.st_mode & 07777, 0755u);
        EXPECT_EQ(testsupport::readFile(program), "new");
        fs::remove(program);
    }
}

// A POSIX access list as the file system keeps it: the version, then each entry's tag, permission
// and id, in the order of their tags.
std::string AccessList(std::initializer_list<std::tuple<uint16_t, uint16_t, uint32_t>> entries) {
    std::string list;
    const auto put = [&list](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) list += char((value >> (8 * i)) & 0xff);
    };
    put(2, 4);
    for (const auto& [tag, permission, id] : entries) {
        put(tag, 2);
        put(permission, 2);
        put(id, 4);
    }
    return list;
}

// The tags of an access list's entries, and the id of an entry that names no one.
constexpr uint16_t kOwner = 0x01, kUser = 0x02, kGroup = 0x04, kMask = 0x10, kOther = 0x20;
constexpr uint32_t kNoId = 0xffffffff;

// A user other than the test's, whom a list names.
uid_t ListedUser() {
    return ::geteuid() == 0 ? testsupport::kOtherUser : ::geteuid() + 1;
}

// A folder's default list: its new files' owner and the listed user may read and write them, their
// group and everyone else read them.
std::string InheritedList() {
    return AccessList({{kOwner, 6, kNoId},
                       {kUser, 6, ListedUser()},
                       {kGroup, 4, kNoId},
                       {kMask, 6, kNoId},
                       {kOther, 4, kNoId}});
}

std::optional<std::string> AccessListOf(const std::string& path, const char* which) {
    char list[256];
    const ssize_t size = ::getxattr(path.c_str(), which, list, sizeof list);
    if (size < 0) return std::nullopt;
    return std::string(list, size_t(size));
}

// A replaced file keeps its POSIX access list, and none when it had none: a file of 0660 that
// lets one other user read and write it and its group nothing keeps just that, by a save and by a
// work file, rather than taking its mask for its group's bits; and a file without a list keeps
// none where the folder's default list would hand the new file one.
TEST(AtomicFile, AReplacedFileKeepsItsAccessList) {
    const std::string shared = AccessList({{kOwner, 6, kNoId},
                                           {kUser, 6, ListedUser()},
                                           {kGroup, 0, kNoId},
                                           {kMask, 6, kNoId},
                                           {kOther, 0, kNoId}});
    TempDir dir;
    const std::string file = dir.file("shared.jpg");
    testsupport::writeFile(file, "old");
    if (::setxattr(file.c_str(), "system.posix_acl_access", shared.data(), shared.size(), 0) != 0)
        GTEST_SKIP() << "the file system here keeps no access lists: " << std::strerror(errno);
    const std::string inherited = InheritedList();
    const fs::path inheriting = dir.path() / "inheriting";
    fs::create_directories(inheriting);
    ASSERT_EQ(
        ::setxattr(inheriting.c_str(), "system.posix_acl_default", inherited.data(), inherited.size(), 0), 0);
    const std::string plain = (inheriting / "plain.jpg").string();
    testsupport::writeFile(plain, "old");
    ::removexattr(plain.c_str(), "system.posix_acl_access");
    ::chmod(plain.c_str(), 0640);

    struct Case {
        std::string path;
        std::optional<std::string> list;
        mode_t mode;
    };
    const Case cases[] = {{file, shared, 0660}, {plain, std::nullopt, 0640}};
    for (bool work : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path + (work ? " as a work file" : ""));
            ASSERT_EQ(AccessListOf(c.path, "system.posix_acl_access"), c.list);
            const auto put = [](std::FILE* f) { return std::fputs("new", f) >= 0; };
            ASSERT_TRUE(work ? atomicfile::WriteWorkFile(c.path, put) : atomicfile::WriteFile(c.path, put));
            EXPECT_EQ(testsupport::readFile(c.path), "new");
            EXPECT_EQ(AccessListOf(c.path, "system.posix_acl_access"), c.list);
            struct stat st {};
            ASSERT_EQ(::stat(c.path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.mode);
        }
    }
}

// A new file gets the mode the system gives any program's new file: in a folder with a default
// access list, that list masked by 0666, whatever the umask, as `touch` makes it there; elsewhere what
// the umask leaves of 0666, and no list. By a save and by a work file.
TEST(AtomicFile, ANewFileTakesTheModeTouchGivesIt) {
    const std::string inherited = InheritedList();
    TempDir dir;
    const fs::path listed = dir.path() / "listed", plain = dir.path() / "plain";
    fs::create_directories(listed);
    fs::create_directories(plain);
    if (::setxattr(listed.c_str(), "system.posix_acl_default", inherited.data(), inherited.size(), 0) != 0)
        GTEST_SKIP() << "the file system here keeps no access lists: " << std::strerror(errno);
    // An umask that takes from the group what the list gives it.
    struct Umask {
        mode_t before = ::umask(027);
        ~Umask() { ::umask(before); }
    } umask;
    const auto modeOf = [](const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    };
    for (const fs::path& folder : {listed, plain}) {
        const fs::path touched = folder / "touched";
        const int made = ::open(touched.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(made, 0);
        ::close(made);
        const std::optional<std::string> list = AccessListOf(touched, "system.posix_acl_access");
        EXPECT_EQ(list.has_value(), folder == listed);
        for (bool work : {false, true}) {
            SCOPED_TRACE(folder.filename().string() + (work ? ", a work file" : ", a save"));
            const fs::path path = folder / (work ? "work.dat" : "saved.jpg");
            const auto put = [](std::FILE* f) { return std::fputs("new", f) >= 0; };
            ASSERT_TRUE(work ? atomicfile::WriteWorkFile(path, put) : atomicfile::WriteFile(path, put));
            EXPECT_EQ(AccessListOf(path, "system.posix_acl_access"), list);
            EXPECT_EQ(modeOf(path), modeOf(touched));
        }
    }
    EXPECT_EQ(modeOf(plain / "saved.jpg"), 0640u);
}

TEST(AtomicFile, ARefusedWriteSaysWhyAndKeepsTheFile) {
    TempDir dir;
    const std::string readOnly = dir.file("locked.png");
    testsupport::writeFile(readOnly, "old");
    ::chmod(readOnly.c_str(), 0444);
    fs::create_directories(dir.path() / "folder.png");
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"read-only file", readOnly, "Permission denied"},
        {"a folder", dir.file("folder.png"), "Is a directory"},
        {"missing folder", dir.file("missing/x.png"), "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(atomicfile::WriteBytes(c.path, "new", &error));
        EXPECT_EQ(atomicfile::LastFailureReason(), c.reason);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_EQ(testsupport::readFile(readOnly), "old");
    EXPECT_EQ(fs::status(readOnly).permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    {
        testsupport::FileSizeLimit full(4);
        EXPECT_FALSE(atomicfile::WriteBytes(dir.file("big.png"), "more than four bytes"));
    }
    EXPECT_EQ(atomicfile::LastFailureReason(), "File too large");
    // A writer that gives up on its content is no failure of the disk.
    EXPECT_FALSE(atomicfile::WriteFile(dir.file("gave-up.png"), [](std::FILE*) { return false; }));
    EXPECT_EQ(atomicfile::LastFailureReason(), "");
    EXPECT_TRUE(atomicfile::WriteBytes(dir.file("fine.png"), "fine"));
    EXPECT_EQ(atomicfile::LastFailureReason(), "");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"locked.png", "folder.png", "fine.png"}));
}

// A named pipe, a socket or a device, named or reached through a link, is never replaced, by a
// save or by a work file: the write is refused as onto a folder, its reason says the name is no
// picture file, and the node stays as it was.
TEST(AtomicFile, APipeASocketOrADeviceIsRefusedAndStays) {
    TempDir dir;
    ASSERT_TRUE(testsupport::MakePipe(dir.file("pipe.png")));
    ASSERT_TRUE(testsupport::MakeSocket(dir.file("socket.png")));
    std::vector<std::string> nodes = {"pipe.png", "socket.png"};
    // The zero device open to everyone, as a link planted to the system's own would name it.
    if (testsupport::MakeDevice(dir.file("zero.png"), 1, 5, 0666)) nodes.push_back("zero.png");
    const size_t named = nodes.size();
    for (size_t i = 0; i < named; ++i) {
        fs::create_symlink(nodes[i], dir.path() / ("to-" + nodes[i]));
        nodes.push_back("to-" + nodes[i]);
    }
    std::vector<testsupport::Node> before;
    for (const std::string& name : nodes) before.push_back(testsupport::NodeAt(dir.file(name)));

    const auto put = [](std::FILE* f) { return std::fputs("a picture", f) >= 0; };
    for (const std::string& name : nodes) {
        for (bool work : {false, true}) {
            SCOPED_TRACE(name + (work ? " as a work file" : ""));
            std::string error;
            EXPECT_FALSE(work ? atomicfile::WriteWorkFile(dir.file(name), put, &error)
                              : atomicfile::WriteFile(dir.file(name), put, &error));
            EXPECT_EQ(atomicfile::LastFailureReason(), "Not a picture file");
            EXPECT_EQ(atomicfile::FailureInWords(atomicfile::LastFailureReason()), "not a picture file");
            EXPECT_NE(error.find("Not a picture file"), std::string::npos) << error;
            for (size_t i = 0; i < nodes.size(); ++i)
                EXPECT_EQ(testsupport::NodeAt(dir.file(nodes[i])), before[i]) << nodes[i];
        }
    }
    EXPECT_EQ(Names(dir.path()).size(), nodes.size()) << "nothing was left beside them";
}

// A write larger than the stream's buffer that the disk refuses: the writer's data ends right
// before a page that cannot be read, so reading even one byte past it would crash the test.
TEST(AtomicFile, AFullDiskDuringALargeWriteReadsNothingPastTheData) {
    TempDir dir;
    const std::string target = dir.file("page.html");
    testsupport::writeFile(target, "old page");
    const size_t page = size_t(::sysconf(_SC_PAGESIZE)), size = 64 * page;
    auto* area = static_cast<char*>(
        ::mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(area, MAP_FAILED);
    ASSERT_EQ(::mprotect(area + size, page, PROT_NONE), 0);
    std::memset(area, 'x', size);
    bool written = true;
    {
        testsupport::FileSizeLimit full(4096);
        written = atomicfile::WriteFile(target,
                                        [&](std::FILE* f) { return std::fwrite(area, 1, size, f) == size; });
    }
    ::munmap(area, size + page);
    EXPECT_FALSE(written);
    EXPECT_EQ(atomicfile::LastFailureReason(), "File too large");
    EXPECT_EQ(testsupport::readFile(target), "old page");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"page.html"}));
}

TEST(AtomicFile, AWriterKilledHalfwayLeavesNothingBehind) {
    TempDir dir;
    const std::string target = dir.file("photo.jpg");
    testsupport::writeFile(target, "the old picture");
    for (bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "replacing a file" : "a new file");
        if (!existing) fs::remove(target);
        const pid_t pid = ::fork();
        if (pid == 0) {
            atomicfile::WriteFile(target, [](std::FILE* f) {
                std::fputs("half a picture", f);
                std::fflush(f);
                ::raise(SIGKILL);
                return true;
            });
            ::_exit(0);
        }
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        if (existing) {
            EXPECT_EQ(Names(dir.path()), std::set<std::string>{"photo.jpg"});
            EXPECT_EQ(testsupport::readFile(target), "the old picture");
        } else {
            EXPECT_TRUE(Names(dir.path()).empty());
        }
    }
}

TEST(AtomicFile, AReplacedWorkFileKeepsItsOtherNamesAndLeavesNothingBehind) {
    // An undo step is a second name of the untouched copy: replacing the copy must leave the
    // step with the former content, and the former file's extra name must go.
    TempDir dir;
    const std::string copy = dir.file("copy.tmp");
    testsupport::writeFile(copy, "first");
    ::chmod(copy.c_str(), 0640);
    fs::create_hard_link(copy, dir.path() / "step.dat");
    for (const char* content : {"second", "third"}) {
        ASSERT_TRUE(
            atomicfile::WriteWorkFile(copy, [&](std::FILE* f) { return std::fputs(content, f) >= 0; }));
        EXPECT_EQ(testsupport::readFile(copy), content);
    }
    EXPECT_EQ(testsupport::readFile(dir.path() / "step.dat"), "first");
    EXPECT_EQ(fs::status(copy).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    paths::SettleDiscards();
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"copy.tmp", "step.dat"}));
}

TEST(AtomicFile, ThreadsWritingAtOnceKeepTheUmaskAndItsModes) {
    TempDir dir;
    // An unusual umask, so that neither a fixed mode nor the usual 022 passes for it.
    const mode_t kUmask = 027;
    const mode_t before = ::umask(kUmask);
    constexpr int kThreads = 16, kFilesEach = 40;
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < kFilesEach; ++i)
                if (!atomicfile::WriteBytes(dir.file(std::to_string(t) + "-" + std::to_string(i) + ".jpg"),
                                            "x"))
                    ++failed;
        });
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(::umask(before), kUmask);
    EXPECT_EQ(failed, 0);
    int files = 0, wrongMode = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        struct stat st {};
        ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
        ++files;
        if ((st.st_mode & 07777) != (0666 & ~kUmask)) ++wrongMode;
    }
    EXPECT_EQ(files, kThreads * kFilesEach);
    EXPECT_EQ(wrongMode, 0) << "of " << files << " files";
}

}  // namespace
