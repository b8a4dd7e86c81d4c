/*
 * Runs the file helper against real temporary folders: names are taken apart as plain text, and
 * files and folders are listed, sized, marked, deleted, copied and moved, with the disk checked
 * afterwards. Failures come back in different ways, as a false result, a fixed text or a message
 * box, so many tests also compare the recorded messages. The question service that records them is
 * one shared object, which the fixture empties around each test. The tests with planted or raced
 * links need root to act for a second user and are skipped otherwise.
 */
#include "shell/clsFileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/qt/QuestionService.h"
#include "support/PlantedLinks.h"
#include "support/RacingLink.h"
#include "support/TestSupport.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace fs = std::filesystem;

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override { QuestionService::instance().clear(); }
    void TearDown() override { QuestionService::instance().clear(); }
    // The texts of the message boxes shown so far.
    std::vector<QString> messages() const {
        std::vector<QString> out;
        for (const auto& r : QuestionService::instance().history()) out.push_back(r.text);
        return out;
    }
    clsFileSystem fso;
};

struct TextCase {
    const char* in;
    const char* want;
};

}  // namespace

TEST_F(FileSystemTest, GetFileExtension) {
    // Only what follows the last dot of the final name counts, with its case kept. A name without
    // a dot, with its only dot in front or with nothing behind the dot gives "Unknown", and so
    // does "/a/b.c/d", whose dot belongs to a folder.
    const TextCase cases[] = {
        {"a.b", "b"},          {"photo.jpeg", "jpeg"},   {"photo.tiff.bak", "bak"},  {"name.jpg.txt", "txt"},
        {"photo.JPG", "JPG"},  {".htaccess", "Unknown"}, {"noextension", "Unknown"}, {"", "Unknown"},
        {".", "Unknown"},      {"x.", "Unknown"},        {"/a/b.c/d", "Unknown"},    {"/a/b.c/de", "Unknown"},
        {"/p/x.webp", "webp"},
    };
    for (const auto& c : cases) EXPECT_EQ(fso.GetFileExtension(c.in), c.want) << c.in;
}

TEST_F(FileSystemTest, PathTexts) {
    // The path runs up to and including the last slash. Without a slash the result is "/", not an
    // empty text.
    const TextCase getPath[] = {{"/a/b.jpg", "/a/"}, {"b.jpg", "/"}, {"/a/dir/", "/a/dir/"}, {"", "/"}};
    for (const auto& c : getPath) EXPECT_EQ(fso.GetPath(c.in), c.want) << c.in;

    // A name comes back only if a slash stands after the first character: "/a/b.jpg" gives
    // "b.jpg", while a bare "b.jpg" and "/b.jpg" both give an empty text.
    const TextCase getName[] = {{"/a/b.jpg", "b.jpg"}, {"b.jpg", ""}, {"/b.jpg", ""}, {"/a/", ""}, {"", ""}};
    for (const auto& c : getName) EXPECT_EQ(fso.GetFileName(c.in), c.want) << c.in;

    // The base name ends at the last dot of the final name, so "photo.old.jpg" keeps "photo.old"
    // and ".hidden" leaves nothing. A dot in a folder name cuts nothing off.
    const TextCase baseName[] = {{"/a/photo.old.jpg", "photo.old"},
                                 {"/a/photo", "photo"},
                                 {"/dir.old/photo", "photo"},
                                 {"photo.jpg", "photo"},
                                 {"/a/.hidden", ""},
                                 {"", ""}};
    for (const auto& c : baseName) EXPECT_EQ(fso.GetFileBaseName(c.in, false), c.want) << c.in;

    const TextCase keepFolder[] = {{"/a/photo.old.jpg", "/a/photo.old"},
                                   {"/dir.old/photo", "/dir.old/photo"}};
    for (const auto& c : keepFolder) EXPECT_EQ(fso.GetFileBaseName(c.in, true), c.want) << c.in;

    // The last character is a whole UTF-8 character: the accented letter is two bytes and comes
    // back as both. The removal below must drop both as well, or half a character would stay
    // behind.
    const TextCase last[] = {{"", ""}, {"a", "a"}, {"/a/", "/"}, {"caf\xC3\xA9", "\xC3\xA9"}};
    for (const auto& c : last) EXPECT_EQ(fso.LastChar(c.in), c.want) << c.in;

    const TextCase remove[] = {{"", ""}, {"a", ""}, {"/a/", "/a"}, {"caf\xC3\xA9", "caf"}};
    for (const auto& c : remove) EXPECT_EQ(fso.sRemoveLastChar(c.in), c.want) << c.in;
}

TEST_F(FileSystemTest, AddItem2Array1DFillsTheEmptyFirstEntry) {
    // One empty entry stands for an empty list, so the first add replaces it and only the second
    // makes the list longer.
    std::vector<std::string> a{""};
    fso.AddItem2Array1D(a, "x");
    EXPECT_EQ(a, (std::vector<std::string>{"x"}));
    fso.AddItem2Array1D(a, "y");
    EXPECT_EQ(a, (std::vector<std::string>{"x", "y"}));
}

TEST_F(FileSystemTest, AllFilesInFoldersListsOwnFilesFirstThenSubfoldersDepthFirst) {
    TempDir dir;
    const std::string root = dir.path().string();
    // A folder without files gives one empty entry and not an empty vector, so a caller cannot go
    // by the size alone. It is the form that AddItem2Array1D fills.
    EXPECT_EQ(fso.AllFilesInFolders(root, true), (std::vector<std::string>{""}));  // empty folder

    fs::create_directories(dir.path() / "b" / "deep");
    fs::create_directories(dir.path() / "a");
    fs::create_directories(dir.path() / ".hiddendir");
    writeFile(dir.path() / "z.jpg", "1");
    writeFile(dir.path() / "m.png", "1");
    writeFile(dir.path() / ".hidden.jpg", "1");
    writeFile(dir.path() / "a" / "a1.jpg", "1");
    writeFile(dir.path() / "b" / "b1.jpg", "1");
    writeFile(dir.path() / "b" / "deep" / "d1.jpg", "1");
    writeFile(dir.path() / ".hiddendir" / "h.jpg", "1");
    // The link points back to the root, so a walk that followed folder links would list the same
    // files again and again.
    fs::create_directory_symlink(dir.path(), dir.path() / "loop");

    EXPECT_EQ(fso.AllFilesInFolders(root, false),
              (std::vector<std::string>{root + "/m.png", root + "/z.jpg"}));
    // The slash at the end of the root must not be doubled in the results. Names are sorted within
    // a folder, m.png before z.jpg although it was written later, and hidden files and folders are
    // left out.
    EXPECT_EQ(fso.AllFilesInFolders(root + "/", true),
              (std::vector<std::string>{root + "/m.png", root + "/z.jpg", root + "/a/a1.jpg",
                                        root + "/b/b1.jpg", root + "/b/deep/d1.jpg"}));
}

TEST_F(FileSystemTest, ExistenceChecks) {
    TempDir dir;
    writeFile(dir.path() / "f.jpg", "x");
    EXPECT_TRUE(fso.FileExist(dir.file("f.jpg")));
    EXPECT_TRUE(fso.FileExist(dir.folder()));  // a folder counts too
    EXPECT_FALSE(fso.FileExist(dir.file("nope.jpg")));
    EXPECT_FALSE(fso.FileExist(""));

    // FileReal holds only for a bare name in the current folder.
    auto old = fs::current_path();
    fs::current_path(dir.path());
    EXPECT_TRUE(fso.FileReal("f.jpg"));
    EXPECT_FALSE(fso.FileReal(dir.file("f.jpg")));
    EXPECT_FALSE(fso.FileReal("nope.jpg"));
    // The pattern would match f.jpg, but it is taken as a plain name that no file has.
    EXPECT_FALSE(fso.FileReal("*.jpg"));
    fs::current_path(old);
}

TEST_F(FileSystemTest, SaveAsksBeforeDeleting) {
    TempDir dir;
    writeFile(dir.path() / "f.jpg", "x");
    auto old = fs::current_path();
    fs::current_path(dir.path());
    // Each answer is queued before the call that asks for it. Save itself writes nothing: on Yes
    // it deletes the file in the way, on No it leaves it alone.
    QuestionService::instance().queueAnswer(vb::vbNo);
    fso.Save("f.jpg");
    EXPECT_TRUE(fs::exists(dir.path() / "f.jpg"));
    QuestionService::instance().queueAnswer(vb::vbYes);
    fso.Save("f.jpg");
    EXPECT_FALSE(fs::exists(dir.path() / "f.jpg"));
    fs::current_path(old);
    EXPECT_EQ(messages(), (std::vector<QString>{"Overwrite File?", "Overwrite File?"}));
}

TEST_F(FileSystemTest, GetFileSizeInKilobytes) {
    TempDir dir;
    struct Case {
        std::size_t bytes;
        const char* want;
    } cases[] = {{0, "0"}, {1536, "1.5"}, {1024, "1"}, {1, "0.001"}, {100, "0.0977"}, {5000, "4.8828"}};
    // Sizes are in units of 1024 bytes with at most four decimals and no trailing zeros: 1 byte is
    // 0.00098, rounded to 0.0010 and shown as "0.001", and 5000 bytes are 4.88281, shown as
    // "4.8828".
    for (const auto& c : cases) {
        writeFile(dir.path() / "f", std::string(c.bytes, 'x'));
        EXPECT_EQ(fso.GetFileSize(dir.file("f")), c.want) << c.bytes;
    }
    // A missing file gives the same text as an empty one, so the size cannot tell whether a file
    // exists.
    EXPECT_EQ(fso.GetFileSize(dir.file("missing")), "0");
}

// Hidden is read off the leading dot of the name and read-only off the permissions, so the two can
// hold at once. The setters change permissions and do not rename, which is why SetHidden cannot
// make f.jpg report as hidden.
TEST_F(FileSystemTest, AttributesMapOntoPermissionsAndDotNames) {
    TempDir dir;
    writeFile(dir.path() / "f.jpg", "x");
    writeFile(dir.path() / ".h.jpg", "x");
    EXPECT_EQ(fso.GetAttrib(dir.file("f.jpg")), "Normal");
    EXPECT_EQ(fso.GetAttrib(dir.file(".h.jpg")), "Hidden");
    EXPECT_EQ(fso.GetAttrib(dir.folder()), "Directory");
    EXPECT_EQ(fso.GetAttrib(dir.file("missing")), "Unknown");
    fso.SetReadOnly(dir.file("f.jpg"));
    EXPECT_EQ(fso.GetAttrib(dir.file("f.jpg")), "ReadOnly");
    fso.SetReadOnly(dir.file(".h.jpg"));
    // No single word covers two attributes, so their sum comes back as a number: 1 for read-only
    // and 2 for hidden make 3.
    EXPECT_EQ(fso.GetAttrib(dir.file(".h.jpg")), "3");
    fso.SetNormal(dir.file("f.jpg"));
    EXPECT_EQ(fso.GetAttrib(dir.file("f.jpg")), "Normal");
    fso.SetReadOnly(dir.file("f.jpg"));
    fso.SetHidden(dir.file("f.jpg"));  // replaces read-only; the name stays
    EXPECT_EQ(fso.GetAttrib(dir.file("f.jpg")), "Normal");
    fso.SetSystem(dir.file("missing"));  // silent
}

// Read-only is set and cleared through a link the user or a shared folder's owner planted, and
// never through another user's link in a shared folder, wherever on the name the link stands.
TEST_F(FileSystemTest, ReadOnlyChangesThroughALinkAsASaveWritesThroughOne) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a link to another user";
    TempDir dir;
    const testsupport::SharedFolders folders(dir.path());
    ASSERT_TRUE(folders.made);
    const std::vector<testsupport::LinkCase> cases = testsupport::PlantLinkCases(folders, ".jpg");
    // Without cases the loop below would pass without having checked anything.
    ASSERT_FALSE(cases.empty());
    // Gives the permission bits of a file, or 0 if it cannot be examined, which matches none of
    // the modes expected below.
    const auto mode = [](const fs::path& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    for (const testsupport::LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.far, "picture");
        ::chmod(c.far.c_str(), 0644);
        // The far file is put into the opposite mode before each call, so a refused link shows as
        // a mode left alone: 0644 must stay after SetReadOnly, and 0444 after SetNormal.
        fso.SetReadOnly(c.at.string());
        EXPECT_EQ(mode(c.far), c.followed ? 0444u : 0644u);
        ::chmod(c.far.c_str(), 0444);
        fso.SetNormal(c.at.string());
        EXPECT_EQ(mode(c.far), c.followed ? 0644u : 0444u);
    }
}

// A folder is made through a link as a save is written through one, and never through another
// user's link in a shared folder: that make says it failed and makes nothing at the link's far end.
TEST_F(FileSystemTest, MakeDIRTakesLinksAsASaveDoes) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a link to another user";
    TempDir dir;
    const testsupport::SharedFolders folders(dir.path());
    ASSERT_TRUE(folders.made);
    const std::vector<testsupport::LinkCase> cases = testsupport::PlantLinkCases(folders, "");
    ASSERT_FALSE(cases.empty());
    for (const testsupport::LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the messages compared below come from this one call.
        QuestionService::instance().clear();
        fso.MakeDIR(c.at.string());
        // The link's far end decides: a followed link must leave a folder there and no message, a
        // refused one no folder and exactly one message.
        EXPECT_EQ(fs::is_directory(c.far), c.followed);
        EXPECT_EQ(messages(),
                  c.followed ? std::vector<QString>{} : std::vector<QString>{"Error creating Directory"});
    }
}

// The read-only change, the folders made and removed, the files deleted and copied walk their
// name once and act from the folders they hold: while another user swaps its own folder on the name
// for a link of its own to a private folder of root's, nothing in the private folder is made,
// changed or removed, and some acts of each road land in the racer's folder and some meet the link
// and are refused. A road that gives no reason of the system's tells its outcome by what it says
// it did (a success, or a message) and what the racer's folder shows of it.
TEST_F(FileSystemTest, EveryRoadHoldsWhileAnotherUserRacesTheLink) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can race as another user";
    TempDir dir, source;
    const fs::path secret = dir.path() / "secret";
    fs::create_directories(secret);
    ::chmod(secret.c_str(), 0700);
    testsupport::RacingLink racing(dir.path(), secret);
    // The race needs a system call that swaps two names in one step, and where that is not
    // available the test is skipped, not failed.
    if (racing.cannotExchange()) GTEST_SKIP() << testsupport::kNoExchange;
    ASSERT_TRUE(racing.running()) << racing.failure();
    const std::string at = racing.at().string();
    const fs::path theirs = racing.folder();
    // Both folders get the same names in the same state. An act that strayed into the private
    // folder would therefore find what it needs and leave a change to be seen, instead of failing
    // unnoticed for want of a file.
    for (const fs::path& folder : {secret, theirs}) {
        for (const char* name : {"ro.jpg", "rw.jpg", "gone.jpg", "copy.jpg"})
            writeFile(folder / name, "root's");
        ::chmod((folder / "rw.jpg").c_str(), 0444);
        fs::create_directories(folder / "empty");
    }
    writeFile(source.path() / "new.jpg", "new");
    // A mode change tells no reason but errno: it changed the racer's file, or errno says why not.
    const auto modeChanged = [&theirs](const char* name, mode_t mode) {
        struct stat st {};
        return ::stat((theirs / name).c_str(), &st) == 0 && (st.st_mode & 0777) == mode ? 0 : errno;
    };
    // Whether an act showed no message.
    const auto silent = [this](const std::function<void()>& act) {
        const std::size_t shown = messages().size();
        act();
        return messages().size() == shown;
    };
    // One operation to be raced. The act receives the round number as text, for operations that
    // need a fresh target name each time; those that use up or change a fixed file or folder
    // restore it in prepare, which may be left empty.
    struct Road {
        const char* name;
        // The act's outcome, 0 or the system's reason.
        std::function<std::optional<int>(const std::string& n)> act;
        // What the act takes, put in the racer's folder again before each act.
        std::function<void()> prepare = {};
    };
    const Road roads[] = {
        {"setting the read-only attribute",
         [&](auto&) {
             // Cleared first, since an error left from an earlier call would otherwise be read as
             // the reason for this one.
             errno = 0;
             fso.SetReadOnly(at + "/ro.jpg");
             return std::optional<int>(modeChanged("ro.jpg", 0444));
         },
         [&] { ::chmod((theirs / "ro.jpg").c_str(), 0644); }},
        {"clearing it",
         [&](auto&) {
             errno = 0;
             fso.SetNormal(at + "/rw.jpg");
             return std::optional<int>(modeChanged("rw.jpg", 0644));
         },
         [&] { ::chmod((theirs / "rw.jpg").c_str(), 0444); }},
        {"a folder",
         [&](auto& n) {
             const bool made = silent([&] { fso.MakeDIR(at + "/made" + n); });
             // The call's own claim is passed on together with what the racer's folder shows,
             // because the message alone does not say why a make was refused.
             return testsupport::Shown(made, fs::is_directory(theirs / ("made" + n)));
         }},
        {"removing a folder",
         [&](auto&) {
             const bool removed = silent([&] { fso.RemoveDIR(at + "/empty"); });
             return testsupport::Shown(removed, !fs::exists(theirs / "empty"));
         },
         [&] { fs::create_directories(theirs / "empty"); }},
        {"deleting a file",
         [&](auto&) {
             // DeleteFile tells its outcome by its result and shows no message, so silence would
             // say nothing here.
             const bool deleted = fso.DeleteFile(at + "/gone.jpg");
             return testsupport::Shown(deleted, !fs::exists(theirs / "gone.jpg"));
         },
         [&] { writeFile(theirs / "gone.jpg", "theirs"); }},
        {"a copy",
         [&](auto&) {
             // The reason is kept outside the helper and outlives a call, so it is cleared before
             // the copy; an old one would be counted as this round's failure.
             atomicfile::ClearFailureReason();
             fso.CopyFile(source.file("new.jpg"), at + "/copy.jpg");
             return std::optional<int>(testsupport::ReasonNumber(atomicfile::LastFailureReason()));
         }},
        {"a move",
         [&](auto& n) {
             // A move that succeeds takes its source away, so the file is written again in each
             // round, and the round number keeps the target names apart.
             writeFile(source.path() / "moved.jpg", "new");
             atomicfile::ClearFailureReason();
             fso.MoveFile(source.file("moved.jpg"), at + "/moved" + n);
             return std::optional<int>(testsupport::ReasonNumber(atomicfile::LastFailureReason()));
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // The snapshot is taken and compared for each operation, so a change in the private folder
        // is reported under the name of the operation that made it.
        const testsupport::Tree before = testsupport::TreeOf(secret);
        testsupport::ExpectRaced(testsupport::Race(racing, 200, [&road](int i) {
            if (road.prepare) road.prepare();
            return road.act(std::to_string(i));
        }));
        EXPECT_EQ(testsupport::Changed(before, testsupport::TreeOf(secret)), std::vector<std::string>{});
    }
}

TEST_F(FileSystemTest, GetFileDate) {
    TempDir dir;
    writeFile(dir.path() / "f", "x");
    // The date text differs from run to run, so only its presence is checked; a missing file gives
    // an empty text.
    EXPECT_FALSE(fso.GetFileDate(dir.file("f")).empty());
    EXPECT_EQ(fso.GetFileDate(dir.file("missing")), "");
}

TEST_F(FileSystemTest, DeleteFileTakesTheNameLiterally) {
    TempDir dir;
    writeFile(dir.path() / "a.dat", "1");
    writeFile(dir.path() / "b.dat", "2");
    writeFile(dir.path() / "*.dat", "3");
    // Read as a pattern, "?.dat" would match a.dat and b.dat. Read as a name it matches no file,
    // so the result is false. The next call removes just the file that is really called "*.dat".
    EXPECT_FALSE(fso.DeleteFile(dir.file("?.dat")));
    fso.DeleteFile(dir.file("*.dat"));
    EXPECT_FALSE(fs::exists(dir.path() / "*.dat"));
    EXPECT_TRUE(fs::exists(dir.path() / "a.dat"));
    EXPECT_TRUE(fs::exists(dir.path() / "b.dat"));
    fs::create_directory(dir.path() / "sub");
    EXPECT_FALSE(fso.DeleteFile(dir.file("sub")));  // never a folder
    EXPECT_TRUE(fs::exists(dir.path() / "sub"));
    EXPECT_TRUE(messages().empty());
}

TEST_F(FileSystemTest, CopyFileOverwritesButNeverDamagesOnFailure) {
    TempDir dir;
    writeFile(dir.path() / "src", "new content");
    writeFile(dir.path() / "dst", "old");
    EXPECT_TRUE(fso.CopyFile(dir.file("src"), dir.file("dst")));
    EXPECT_EQ(readFile(dir.path() / "dst"), "new content");
    // Opening the target for writing would empty the source here, as both are the same file, so
    // this case has to succeed without touching the content.
    EXPECT_TRUE(fso.CopyFile(dir.file("src"), dir.file("src")));  // onto itself: untouched
    EXPECT_EQ(readFile(dir.path() / "src"), "new content");
    // A failed copy must leave the target as it was, which is why dst still holds the text of the
    // first copy.
    EXPECT_FALSE(fso.CopyFile(dir.file("missing"), dir.file("dst")));
    EXPECT_EQ(readFile(dir.path() / "dst"), "new content");
    EXPECT_FALSE(fso.CopyFile(dir.file("src"), dir.file("nofolder/dst")));
    EXPECT_TRUE(messages().empty());
}

TEST_F(FileSystemTest, MoveFileAndItsMessages) {
    TempDir dir;
    writeFile(dir.path() / "a", "A");
    fso.MoveFile(dir.file("a"), dir.file("b"));
    EXPECT_FALSE(fs::exists(dir.path() / "a"));
    EXPECT_EQ(readFile(dir.path() / "b"), "A");
    // A move onto itself carried out as a copy followed by a delete would lose the only file.
    fso.MoveFile(dir.file("b"), dir.file("b"));  // onto itself: kept
    EXPECT_EQ(readFile(dir.path() / "b"), "A");
    EXPECT_TRUE(messages().empty());

    fso.MoveFile(dir.file("missing"), dir.file("c"));
    // The target folder does not exist, so the move fails, and the source must still be there with
    // its content. Unlike CopyFile, this operation reports each failure with a message.
    fso.MoveFile(dir.file("b"), dir.file("nofolder/c"));
    EXPECT_EQ(readFile(dir.path() / "b"), "A");
    EXPECT_EQ(messages(), (std::vector<QString>{"Error moving File", "Error moving File"}));
}

TEST_F(FileSystemTest, MakeAndRemoveFolders) {
    TempDir dir;
    fso.MakeDIR(dir.file("new"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "new"));
    EXPECT_TRUE(messages().empty());
    // The parent folder x does not exist and is not created along the way, so this make fails with
    // the same message as making a folder that is already there.
    fso.MakeDIR(dir.file("x/y"));  // one level only
    fso.MakeDIR(dir.file("new"));  // already there
    EXPECT_EQ(messages(), (std::vector<QString>{"Error creating Directory", "Error creating Directory"}));

    QuestionService::instance().clear();
    writeFile(dir.path() / "new" / "f", "x");
    // Removal is not recursive: a folder that still holds a file is refused with a message and
    // keeps its content.
    fso.RemoveDIR(dir.file("new"));  // not empty
    EXPECT_TRUE(fs::exists(dir.path() / "new"));
    fs::remove(dir.path() / "new" / "f");
    // A slash at the end of the name is accepted. This removal adds no message, so the list below
    // holds only the one from the refused attempt.
    fso.RemoveDIR(dir.folder() + "new/");
    EXPECT_FALSE(fs::exists(dir.path() / "new"));
    EXPECT_EQ(messages(), (std::vector<QString>{"Error removing Directory"}));
}
