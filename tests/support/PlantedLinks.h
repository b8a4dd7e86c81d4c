#pragma once
// Links in shared folders, as anyone may plant them in /tmp: folders sticky and everyone's to
// write, and symbolic links handed to other owners. Handing a link or a folder to another user
// takes root, so the tests that use these skip otherwise.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace testsupport {

// Two users other than the test's, for whom no account need exist.
inline constexpr uid_t kOtherUser = 54321, kThirdUser = 54322;

// A symbolic link at `at` to `to`, handed to `owner`; false when it cannot be made or handed on.
inline bool PlantLink(const std::filesystem::path& to, const std::filesystem::path& at, uid_t owner) {
    std::error_code ec;
    std::filesystem::create_symlink(to, at, ec);
    return !ec && ::lchown(at.c_str(), owner, owner) == 0;
}

// Four folders in `root`: "shared", sticky and everyone's to write as /tmp is, of the test's
// user; "theirs", the same but the other user's; "plain", everyone's to write but not sticky;
// "secret", the test's user's alone.
struct SharedFolders {
    explicit SharedFolders(const std::filesystem::path& root)
        : shared(root / "shared"), theirs(root / "theirs"), plain(root / "plain"), secret(root / "secret") {
        for (const std::filesystem::path& folder : {shared, theirs, plain, secret})
            std::filesystem::create_directories(folder);
        made = ::chmod(shared.c_str(), 01777) == 0 && ::chmod(theirs.c_str(), 01777) == 0 &&
               ::chown(theirs.c_str(), kOtherUser, kOtherUser) == 0 && ::chmod(plain.c_str(), 0777) == 0 &&
               ::chmod(secret.c_str(), 0700) == 0;
    }
    std::filesystem::path shared, theirs, plain, secret;
    bool made = false;
};

// A name given to an operation that walks a link, and the name it stands for at the link's far end.
struct LinkCase {
    std::string name;           // what the case shows
    std::filesystem::path at;   // the name the operation is given
    std::filesystem::path far;  // the name it stands for once the link is followed
    bool followed;              // whether the link may be followed
};

// Plants, for each owner and folder of a link, one link that is the last part of the name and one
// to a folder that the name walks through ("<link>/sub/<file>"), and returns the cases; the far
// ends, in `folders.secret`, end in `ending` and do not exist. Empty when a link cannot be planted.
inline std::vector<LinkCase> PlantLinkCases(const SharedFolders& folders, const std::string& ending) {
    struct Owner {
        const char* name;
        std::filesystem::path folder;
        uid_t owner;
        bool followed;
        bool leadsToPlanted = false;  // the link leads on to another user's link in "shared"
    };
    const Owner owners[] = {
        {"another user's link in a shared folder", folders.shared, kOtherUser, false},
        {"a third user's link in another user's shared folder", folders.theirs, kThirdUser, false},
        {"the folder owner's link in their shared folder", folders.theirs, kOtherUser, true},
        {"the user's own link in a shared folder", folders.shared, ::geteuid(), true},
        {"another user's link in a folder that is not sticky", folders.plain, kOtherUser, true},
        {"the user's own link leading to another user's in a shared folder", folders.plain, ::geteuid(),
         false, true},
    };
    std::error_code ec;
    std::filesystem::create_directories(folders.secret / "sub", ec);
    if (ec) return {};
    std::vector<LinkCase> cases;
    int n = 0;
    for (const Owner& o : owners) {
        for (bool onTheWay : {false, true}) {
            const std::string number = std::to_string(++n);
            const std::string file = "case" + number + ending;
            const std::filesystem::path to = onTheWay ? folders.secret : folders.secret / file;
            std::filesystem::path link = o.folder / ("link" + number);
            bool planted = true;
            if (o.leadsToPlanted) {
                const std::filesystem::path middle = folders.shared / ("middle" + number);
                planted = PlantLink(to, middle, kOtherUser) && PlantLink(middle, link, o.owner);
            } else {
                planted = PlantLink(to, link, o.owner);
            }
            if (!planted) return {};
            cases.push_back({std::string(o.name) + (onTheWay ? ", on the way" : ", the last part"),
                             onTheWay ? link / "sub" / file : link,
                             onTheWay ? folders.secret / "sub" / file : folders.secret / file, o.followed});
        }
    }
    return cases;
}

}  // namespace testsupport
