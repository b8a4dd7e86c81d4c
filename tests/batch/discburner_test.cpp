// The disc image of a CD slide show, written by the real xorriso and read back with it.
#include "platform/DiscBurner.h"

#include <QProcess>
#include <QStandardPaths>
#include <filesystem>

#include "SlideShowFixture.h"
#include "batch/DiscImageWriter.h"

namespace fs = std::filesystem;

namespace {

// Stages a slide show, writes it to a disc image and checks the image by reading it back with
// xorriso in a separate process. Stage fills a folder under the target folder, Burn lists that
// folder's files in a DiscBurner, and DiscImageWriter then turns the list into an image beside the
// folder. The tests that need xorriso skip themselves when it is not installed; the last one hides
// it and runs either way.
class DiscImage : public slidetest::SlideShowTest {
protected:
    // The staging folder of a burn: the pictures and a disc slide show.
    std::string Stage() {
        const std::string staging = target.folder() + "burn/";
        fs::create_directories(staging);
        for (const auto& s : slides) fs::copy_file(target.file(s.name), staging + s.name);
        // EXPECT, since ASSERT cannot be used in a function that returns a value: an incomplete
        // show is recorded as a failure and the test still goes on.
        EXPECT_TRUE(slideshow::MakeSlideShow(slides, staging, true, shipped).complete);
        return staging;
    }
    void Burn(DiscBurner& burner, const std::string& staging) {
        // Prepare has to come before the first AddFile, because it drops what an earlier disc left
        // in the list.
        burner.Prepare();
        for (const auto& s : slides) burner.AddFile(staging + s.name);
        for (const auto& name : gSlideShowFiles) burner.AddFile(staging + name);
    }
};

TEST_F(DiscImage, HoldsThePicturesAndTheSlideShowFilesInItsRoot) {
    const QString xorriso = QStandardPaths::findExecutable("xorriso");
    if (xorriso.isEmpty()) GTEST_SKIP() << "xorriso is not installed";
    const std::string staging = Stage();
    DiscBurner burner;
    // This path does not exist and is listed before Burn calls Prepare. If it stayed in the list,
    // it would spoil the write or the exact list of names below.
    burner.AddFile("/left/over/from/an/earlier/disc.png");
    Burn(burner, staging);
    DiscImageWriter writer;
    int lastProgress = 0;
    // Each report replaces the one before, so the check below is on the last percentage reported,
    // not on the steps towards it.
    QObject::connect(&writer, &DiscImageWriter::Progress, [&](int percent) { lastProgress = percent; });
    const DiscBurner::Result result = writer.Write(burner, staging);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(lastProgress, 100);
    // The image takes the staging folder's name and lies next to it, so "burn/" gives "burn.iso"
    // and removing the folder leaves the image in place.
    EXPECT_EQ(result.imagePath, target.folder() + "burn.iso");
    // The staging folder can now go: the image stands apart from it.
    const std::string page = testsupport::readFile(staging + "slideshow.htm");
    fs::remove_all(staging);

    QProcess read;
    read.start(xorriso, {"-indev", QString::fromStdString(result.imagePath), "-find", "/", "-type", "f"});
    ASSERT_TRUE(read.waitForFinished(30000));
    std::vector<std::string> names;
    for (const QByteArray& line : read.readAllStandardOutput().split('\n')) {
        QString name = QString::fromUtf8(line).trimmed();
        // xorriso prints each path in single quotes: '/a.png' with its quotes has 8 characters,
        // and the middle 6 are /a.png. Lines that then do not start with a slash, such as the
        // empty one after the last newline, are left out.
        if (name.startsWith('\'')) name = name.mid(1, name.size() - 2);
        if (name.startsWith('/')) names.push_back(name.mid(1).toStdString());
    }
    // Byte order puts capitals first, which is why SlideShow.js leads the expected list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"SlideShow.js", "a.png", "autorun.inf", "b c #1.png", "d.png",
                                               "movie32.ico", "slideshow.htm"}));

    QProcess extract;
    const std::string back = target.file("back.htm");
    // xorriso refuses to copy files out of an image to the disk unless -osirrox is turned on
    // before -extract.
    extract.start(xorriso, {"-osirrox", "on", "-indev", QString::fromStdString(result.imagePath), "-extract",
                            "/slideshow.htm", QString::fromStdString(back)});
    ASSERT_TRUE(extract.waitForFinished(30000));
    EXPECT_EQ(testsupport::readFile(back), page);
}

// The names in the image's root, read back with xorriso.
std::vector<std::string> ImageNames(const QString& xorriso, const std::string& image) {
    QProcess read;
    read.start(xorriso, {"-indev", QString::fromStdString(image), "-find", "/", "-type", "f"});
    EXPECT_TRUE(read.waitForFinished(30000));
    std::vector<std::string> names;
    for (const QByteArray& line : read.readAllStandardOutput().split('\n')) {
        std::string name = line.trimmed().toStdString();
        // Quotes are taken off only as a pair, so a name that merely starts or ends with one keeps
        // it.
        if (name.size() > 2 && name.front() == '\'' && name.back() == '\'')
            name = name.substr(1, name.size() - 2);
        if (!name.empty() && name.front() == '/') names.push_back(name.substr(1));
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(DiscImage, NamesWithEqualsSignsAndBackslashesReachTheImageAsTheyAre) {
    const QString xorriso = QStandardPaths::findExecutable("xorriso");
    if (xorriso.isEmpty()) GTEST_SKIP() << "xorriso is not installed";
    // The staging folder's own name holds both characters too.
    const std::string staging = target.folder() + "st=ge\\d\\=x/";
    fs::create_directories(staging);
    // As C++ literals these double each backslash: on the disk they include e\=f.png, g\\h.png
    // with two backslashes, and a name ending in one. In target=source path arguments the equals
    // sign divides and the backslash escapes, so each position tests a different mix-up.
    std::vector<std::string> names = {"a=b.png",    "c\\d.png",  "e\\=f.png",
                                      "g\\\\h.png", "=lead.png", "trail\\"};
    DiscBurner burner;
    burner.Prepare();
    for (const std::string& name : names) {
        // The content repeats the name, so a file stored under another's name shows when the
        // contents are compared.
        testsupport::writeFile(staging + name, "content of " + name);
        burner.AddFile(staging + name);
    }
    const DiscBurner::Result result = DiscImageWriter().Write(burner, staging);
    ASSERT_TRUE(result.ok) << result.message;
    // Sorted only now, to match the sorted list ImageNames returns; the files were added in the
    // unsorted order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(ImageNames(xorriso, result.imagePath), names);

    // Each file holds what its source held.
    const std::string back = target.folder() + "back/";
    QProcess extract;
    extract.start(xorriso, {"-osirrox", "on", "-indev", QString::fromStdString(result.imagePath), "-extract",
                            "/", QString::fromStdString(back)});
    ASSERT_TRUE(extract.waitForFinished(30000));
    for (const std::string& name : names) EXPECT_EQ(testsupport::readFile(back + name), "content of " + name);
}

TEST_F(DiscImage, AFailedWriteSaysWhatTheWriterSaidAndHowItEnded) {
    const QString xorriso = QStandardPaths::findExecutable("xorriso");
    if (xorriso.isEmpty()) GTEST_SKIP() << "xorriso is not installed";
    const std::string staging = Stage();
    DiscBurner burner;
    Burn(burner, staging);
    // This file is listed but was never made, so the writer starts with a real list and fails on
    // this one source.
    burner.AddFile(staging + "gone.png");
    const DiscBurner::Result result = DiscImageWriter().Write(burner, staging);
    ASSERT_FALSE(result.ok);
    EXPECT_FALSE(result.cancelled);
    EXPECT_NE(result.message.find("The disc image could not be written"), std::string::npos)
        << result.message;
    EXPECT_NE(result.message.find("Cannot determine attributes of source file '" + staging + "gone.png'"),
              std::string::npos)
        << result.message;
    EXPECT_NE(result.message.find("exit status 5"), std::string::npos) << result.message;
    // Only the last lines: not the writer's greeting, nor how far it had come.
    EXPECT_EQ(result.message.find("RockRidge filesystem manipulator"), std::string::npos) << result.message;
    EXPECT_EQ(result.message.find("UPDATE"), std::string::npos) << result.message;
    // A failed write leaves nothing at the image's path that could be taken for a finished disc.
    EXPECT_FALSE(fs::exists(DiscBurner::ImagePathFor(staging)));
}

TEST_F(DiscImage, WithoutXorrisoSaysNoDiscWriterAndLeavesEverything) {
    const std::string staging = Stage();
    const auto before = slidetest::FolderNames(staging);
    testsupport::TempDir emptyPath;
    // With PATH naming only an empty folder no xorriso can be found, even on a machine that has
    // it.
    testsupport::ScopedEnv path("PATH", emptyPath.path().string());
    DiscBurner burner;
    Burn(burner, staging);
    const DiscBurner::Result result = DiscImageWriter().Write(burner, staging);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("no disc writer is available"), std::string::npos);
    // The same names as before the attempt: nothing staged was removed and no working file was
    // left among them.
    EXPECT_EQ(slidetest::FolderNames(staging), before);
    EXPECT_FALSE(fs::exists(DiscBurner::ImagePathFor(staging)));
}

}  // namespace
