// The slide-show page and its files as a run leaves them in its target folder.
#include <filesystem>

#include "SlideShowFixture.h"
#include "support/NodeFiles.h"

using slidetest::FolderNames;
using slidetest::Messages;
using testsupport::readFile;
namespace fs = std::filesystem;

namespace {

class SlideShowPage : public slidetest::SlideShowTest {};

TEST_F(SlideShowPage, SplicesTemplatesAndEscapedOptionLinesByteForByte) {
    ASSERT_TRUE(slideshow::MakeSlideShow(slides, target.folder(), false, shipped).complete);
    const std::string options =
        " <option value ='a.png'>Sea</option>"
        " <option value ='b c #1.png'>O&#39;Neil &lt;b&gt;&amp;amp;</option>"
        " <option value ='d.png'></option>";
    EXPECT_EQ(readFile(target.file("slideshow.htm")), readFile(shipped + "DHTML1.txt") +
                                                          readFile(shipped + "DHTML2.txt") + options +
                                                          readFile(shipped + "DHTML3.txt") + "\r\n");
    // Names are trimmed of blanks; quotes in a name cannot end the attribute.
    EXPECT_EQ(slideshow::OptionLine({"  x\"y'.png ", "\"q\""}),
              " <option value ='x&quot;y&#39;.png'>&quot;q&quot;</option>");
    // A name that is not UTF-8 is linked byte for byte, percent-encoded.
    EXPECT_EQ(slideshow::OptionLine({"l\xE9 \xFF%.jpg", "Caf\xC3\xA9"}),
              " <option value ='l%E9%20%FF%25.jpg' data-src='l%E9%20%FF%25.jpg'>Caf\xC3\xA9</option>");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SlideShowPage, WebAndDiscRunsAddExactlyTheirFilesInOrder) {
    const std::vector<std::string> pictures = FolderNames(target.path());
    // An older page and script are replaced without a question.
    testsupport::writeFile(target.file("slideshow.htm"), "old");
    testsupport::writeFile(target.file("SlideShow.js"), "old");

    ASSERT_TRUE(slideshow::MakeSlideShow(slides, target.folder(), false, shipped).complete);
    EXPECT_EQ(gSlideShowFiles, (std::vector<std::string>{"slideshow.htm", "SlideShow.js"}));
    EXPECT_EQ(readFile(target.file("SlideShow.js")), readFile(shipped + "slideshow.js"));

    testsupport::TempDir disc;
    ASSERT_TRUE(slideshow::MakeSlideShow(slides, disc.folder(), true, shipped).complete);
    EXPECT_EQ(gSlideShowFiles,
              (std::vector<std::string>{"slideshow.htm", "autorun.inf", "movie32.ico", "SlideShow.js"}));
    EXPECT_EQ(FolderNames(disc.path()),
              (std::vector<std::string>{"SlideShow.js", "autorun.inf", "movie32.ico", "slideshow.htm"}));
    EXPECT_EQ(readFile(disc.file("movie32.ico")), readFile(shipped + "movie32.ico"));
    EXPECT_NE(readFile(disc.file("autorun.inf")).find("slideshow.htm"), std::string::npos);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SlideShowPage, MissingShippedFilesAreNamedOnceAndNeverRecorded) {
    testsupport::TempDir data;
    testsupport::writeFile(data.file("DHTML1.txt"), "<one>");
    testsupport::writeFile(data.file("DHTML3.txt"), "<three>");
    testsupport::writeFile(data.file("autorun.inf"), "[autorun]");
    // A named pipe in the place of the second part counts as missing, and is never waited on.
    ASSERT_TRUE(testsupport::MakePipe(data.file("DHTML2.txt")));

    {
        testsupport::PipeWatchdog watchdog(data.file("DHTML2.txt"));
        const slideshow::MadeShow made =
            slideshow::MakeSlideShow({{"a.png", "Sea"}}, target.folder(), true, data.folder());
        // Without a part of its page or its script the show does not play.
        EXPECT_FALSE(made.plays);
        EXPECT_FALSE(made.complete);
        EXPECT_TRUE(watchdog.Done()) << "the page waited for a writer";
    }
    // The page is written without the missing part; the missing files are not claimed.
    EXPECT_EQ(readFile(target.file("slideshow.htm")), "<one> <option value ='a.png'>Sea</option><three>\r\n");
    EXPECT_EQ(gSlideShowFiles, (std::vector<std::string>{"slideshow.htm", "autorun.inf"}));
    EXPECT_FALSE(fs::exists(target.file("SlideShow.js")));
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    for (const char* name : {"DHTML2.txt", "movie32.ico", "slideshow.js"})
        EXPECT_TRUE(messages[0].contains(name));
    EXPECT_FALSE(messages[0].contains("DHTML1.txt"));
}

// A template past its bound, or one of the system's that reads on without end, cannot be read and
// counts as missing.
TEST_F(SlideShowPage, TemplatesThatCannotBeReadCountAsMissing) {
    testsupport::TempDir data;
    for (const char* name : {"DHTML2.txt", "slideshow.js", "autorun.inf", "movie32.ico"})
        fs::copy_file(shipped + name, data.file(name));
    testsupport::writeFile(data.file("DHTML1.txt"), "<one>");
    fs::resize_file(data.file("DHTML1.txt"), slideshow::kMaxTemplateBytes + 1);
    fs::create_symlink("/proc/self/pagemap", data.file("DHTML3.txt"));

    EXPECT_FALSE(slideshow::MakeSlideShow({{"a.png", "Sea"}}, target.folder(), false, data.folder()).plays);
    // Compared whole, so that a page holding a template's megabyte is not printed.
    const std::string page = readFile(target.file("slideshow.htm"));
    EXPECT_TRUE(page == readFile(shipped + "DHTML2.txt") + " <option value ='a.png'>Sea</option>\r\n")
        << page.size() << " bytes";
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    for (const char* name : {"DHTML1.txt", "DHTML3.txt"}) EXPECT_TRUE(messages[0].contains(name)) << name;
    EXPECT_FALSE(messages[0].contains("DHTML2.txt"));
}

TEST_F(SlideShowPage, DataFolderAsTargetKeepsTheShippedFiles) {
    // A disc run whose target is the data folder itself copies each disc file onto itself.
    testsupport::TempDir data;
    for (const char* name :
         {"DHTML1.txt", "DHTML2.txt", "DHTML3.txt", "slideshow.js", "autorun.inf", "movie32.ico"})
        fs::copy_file(shipped + name, data.file(name));
    ASSERT_TRUE(slideshow::MakeSlideShow(slides, data.folder(), true, data.folder()).complete);
    for (const char* name :
         {"DHTML1.txt", "DHTML2.txt", "DHTML3.txt", "slideshow.js", "autorun.inf", "movie32.ico"})
        EXPECT_EQ(readFile(data.file(name)), readFile(shipped + name)) << name;
    EXPECT_EQ(gSlideShowFiles.size(), 4u);
}

TEST_F(SlideShowPage, UnwritableTargetIsReportedAndNotRecorded) {
    const std::string missing = target.folder() + "no such folder/";
    EXPECT_FALSE(slideshow::MakeSlideShow(slides, missing, false, shipped).complete);
    EXPECT_TRUE(gSlideShowFiles.empty());
    const auto messages = Messages();
    ASSERT_FALSE(messages.empty());
    // The system's reason is told, in the words the picture saves use.
    EXPECT_EQ(messages[0].toStdString(),
              "Failed to write the file: '" + missing + "slideshow.htm': folder not found");
}

// A named pipe at a file of the show is no picture and is not replaced: it is told as not a
// regular file and stays a pipe.
TEST_F(SlideShowPage, APipeAtAFileOfTheShowIsToldAsNotARegularFile) {
    const char* const names[] = {"slideshow.htm", "autorun.inf", "movie32.ico", "SlideShow.js"};
    std::vector<std::string> expected;
    for (const char* name : names) {
        ASSERT_TRUE(testsupport::MakePipe(target.file(name)));
        expected.push_back("Failed to write the file: '" + target.file(name) + "': not a regular file");
    }
    EXPECT_FALSE(slideshow::MakeSlideShow(slides, target.folder(), true, shipped).plays);
    EXPECT_TRUE(gSlideShowFiles.empty());
    std::vector<std::string> messages;
    for (const QString& message : Messages()) messages.push_back(message.toStdString());
    EXPECT_EQ(messages, expected);
    for (const char* name : names) EXPECT_TRUE(fs::is_fifo(fs::symlink_status(target.file(name)))) << name;
}

}  // namespace
