// The savers written through their member-name lookup, and the files they leave behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <QComboBox>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "FakeSaverHost.h"
#include "output/SaverCommon.h"
#include "output/SaverObject.h"
#include "output/clsSaveFactory.h"
#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"

using namespace outputtest;
namespace fs = std::filesystem;

namespace {

using testsupport::FileSizeLimit;

// Each byte goes through uint8_t first, because a plain char of 0x80 or more may be negative and
// would smear its sign over the higher bits. The top byte is also widened to uint32_t before its
// shift by 24, which would otherwise reach the sign bit of an int. The bytes 28 00 00 00 (hex)
// give 40. Nothing checks the range, so a caller must know that at + 3 lies inside the string.
uint32_t Le32(const std::string& b, size_t at) {
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
// The same widening for numbers stored with the highest byte first, as PNG stores them: 00 00 00
// 28 (hex) gives 40.
uint32_t Be32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint8_t(b[at + 1]) << 16 | uint8_t(b[at + 2]) << 8 |
           uint8_t(b[at + 3]);
}
uint16_t Le16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// Runs one SaveFile call through the member-name lookup, with the fixture's host and the current
// gCurrentFile. The arguments point at the host's own controls, so what a saver does to image2 or
// picture1 can be checked on the host afterwards. The result is the path written, or an empty
// string when nothing was saved.
std::string Save(SaverObject* saver, FakeSaverHost& host, const std::string& saveAs) {
    SaverArgs args;
    args.SourceImage = &host.image2;
    args.WorkPicture = &host.picture1;
    args.CurrentFile = gCurrentFile;
    args.SaveAsName = saveAs;
    return CallSaveFile(saver, args);
}

class SaversTest : public ::testing::Test, public SaverFixture {
protected:
    // The sizes tell the pictures apart: a result 40 wide came from the canvas, one 80 wide from
    // the original. The source control starts with the same picture and size as the canvas, so a
    // test that cares about the difference changes image2 itself.
    void SetUp() override {
        picture = Pattern(40, 30);
        host.SetCanvas(picture);
        host.image2.w = 40;
        host.image2.h = 30;
        host.image2.picture = picture;
        host.original = Pattern(80, 60, 5);
    }
    Picture picture;
};

TEST(SaverLookup, SaveTypeTextsChooseTheSaverAndMissingMembersFail) {
    // The text must match a save type as a whole, the extension included. Each of these savers
    // answers to all three member names.
    for (const char* type : {"JPEG .jpg", "GIF .gif", "PNG .png", "TIFF .tif", "Bitmap .bmp"}) {
        auto saver = CreateSaver(type);
        ASSERT_TRUE(saver) << type;
        EXPECT_TRUE(saver->HasMember("SaveFile") && saver->HasMember("GetTemp") &&
                    saver->HasMember("SaveFiletoSpecLoc"))
            << type;
    }
    // Three spellings lead to an icon saver, which has no SaveFiletoSpecLoc. Calling it anyway
    // must raise error 438 rather than return an empty path, which would look like an ordinary
    // failed save.
    for (const char* type : {"ICON .ico", "ICON (.ico)", "Icon (.ico)"}) {
        auto saver = CreateSaver(type);
        ASSERT_TRUE(saver) << type;
        EXPECT_FALSE(saver->HasMember("SaveFiletoSpecLoc"));
        bool tabs = false;
        std::string folder = "/tmp";
        try {
            CallSaveFiletoSpecLoc(saver.get(), tabs, folder);
            ADD_FAILURE() << "the icon saver has no folder copy";
        } catch (const LateBindingError& e) {
            EXPECT_EQ(e.number(), 438);
        }
    }
    // The lookup minds upper and lower case, and a text it doesn't know gives no saver instead of
    // a default one.
    EXPECT_FALSE(CreateSaver("jpeg .jpg"));
    EXPECT_FALSE(CreateSaver("Custom"));
    try {
        // A call without a saver is reported as error 91, apart from the 438 of a saver that lacks
        // the member.
        CallGetTemp(nullptr, SaverArgs{});
        ADD_FAILURE();
    } catch (const LateBindingError& e) {
        EXPECT_EQ(e.number(), 91);
    }
    auto jpg = CreateSaver("JPEG .jpg");
    SaverObject::Args none;
    // A known member called with no arguments fails with the same exception type as an unknown
    // name, so a catch of LateBindingError covers both.
    EXPECT_THROW(jpg->CallByName("SaveFile", none), LateBindingError);
    EXPECT_THROW(jpg->CallByName("Save", none), LateBindingError);
}

// Each format the table writes and offers as a save type, a row added later too, has a saver
// that gives a file its format's own extension and makes its preview's trial file under the
// same extension.
TEST_F(SaversTest, EveryWritableFormatOfTheTableHasASaverThatKeepsToItsExtension) {
    for (const pictureformats::PictureFormat& row : pictureformats::All()) {
        // A row that can't be written, or has no save type text, has no saver to look up and is
        // passed over.
        if (!row.writable() || !row.saveType) continue;
        SCOPED_TRACE(row.name);
        const std::string extension = pictureformats::DotExtension(row.kind);
        ASSERT_FALSE(extension.empty());
        auto saver = CreateSaver(row.saveType);
        ASSERT_TRUE(saver);
        // The name carries no extension, so the one found on the file afterwards must have been
        // added by the saver.
        const std::string name = dir.file(std::string("each_") + row.name);
        EXPECT_EQ(Save(saver.get(), host, name), name + extension);
        // The format is read back from the file itself, which catches a saver that writes one
        // format under another's extension.
        EXPECT_EQ(codec::DetectFormat(name + extension), row.kind);

        SaverArgs args;
        args.SourceImage = &host.image2;
        args.WorkPicture = &host.picture1;
        CallGetTemp(saver.get(), args);
        // The trial file's path is gWorkFolder followed directly by "tmp" and the extension, with
        // no separator added between them.
        EXPECT_EQ(codec::DetectFormat(gWorkFolder + "tmp" + extension), row.kind);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST(SaverPaths, OnePathForCheckWriteAndReadOut) {
    using savercommon::TargetPath;
    // An extension that already fits is kept as typed, whatever its case. One that doesn't fit is
    // added to, not replaced, so "a.png" saved as GIF becomes "a.png.gif" and the name the user
    // typed stays readable in it.
    EXPECT_EQ(TargetPath("/pics/a.jpg", ".jpg"), "/pics/a.jpg");
    EXPECT_EQ(TargetPath("/pics/a.JPG", ".jpg"), "/pics/a.JPG");
    EXPECT_EQ(TargetPath("/pics/a.png", ".gif"), "/pics/a.png.gif");
    // Only the end of the path counts: the ".jpg" inside the folder name "x.jpg.d" doesn't stop
    // the extension from being added.
    EXPECT_EQ(TargetPath("/pics/x.jpg.d/a", ".jpg"), "/pics/x.jpg.d/a.jpg");
    EXPECT_EQ(TargetPath("/out/x", ".ico"), "/out/x.ico");
    // The longer spellings .jpeg and .tiff pass for .jpg and .tif, but only for their own format:
    // with ".png" wanted, "a.jpeg" still gets the extra extension.
    EXPECT_EQ(TargetPath("/pics/a.JPEG", ".jpg"), "/pics/a.JPEG");
    EXPECT_EQ(TargetPath("/pics/a.tiff", ".tif"), "/pics/a.tiff");
    EXPECT_EQ(TargetPath("/pics/a.jpeg", ".png"), "/pics/a.jpeg.png");
}

TEST_F(SaversTest, LosslessSaversWriteTheCanvasExactly) {
    struct Case {
        const char* type;
        const char* name;
        codec::Format format;
    };
    for (const Case& c :
         {Case{"PNG .png", "a.png", codec::Format::Png}, Case{"TIFF .tif", "a.tif", codec::Format::Tiff},
          Case{"Bitmap .bmp", "a.bmp", codec::Format::Bmp}}) {
        SCOPED_TRACE(c.type);
        // A successful save clears this flag and counts up the tabs, so they are set back for
        // every format; otherwise the second round would pass or fail on what the first one left.
        gPictureChanged = true;
        host.statsTab = host.newTab = 0;
        auto saver = CreateSaver(c.type);
        const std::string target = dir.file(c.name);
        EXPECT_EQ(Save(saver.get(), host, target), target);
        ASSERT_EQ(codec::DetectFormat(target), c.format);
        Picture back;
        ASSERT_EQ(codec::LoadPicture(target, back), GpStatus::Ok);
        ASSERT_EQ(back.width, 40);
        ASSERT_EQ(back.height, 30);
        // A pixel takes four bytes and only the first three are compared, as the fourth is no part
        // of what these formats must preserve here. The offset 8, for example, is reported as
        // pixel 2. The size checks above keep the index inside both pictures.
        for (size_t i = 0; i < back.bits.size(); i += 4)
            ASSERT_EQ(std::memcmp(&back.bits[i], &picture.bits[i], 3), 0) << "pixel " << i / 4;
        // These are the marks of a finished save: the change flag is down, the size read-out
        // agrees with the file on disk, and the new tab was asked for once.
        EXPECT_FALSE(gPictureChanged);
        EXPECT_EQ(gOptimizedFileSize, host.FileLength(target));
        EXPECT_EQ(host.optimizedCaption, QString::number(gOptimizedFileSize));
        EXPECT_EQ(host.newTab, 1);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SaversTest, PngIsEightBitRgb) {
    auto saver = CreateSaver("PNG .png");
    const std::string target = Save(saver.get(), host, dir.file("p"));
    ASSERT_EQ(target, dir.file("p.png"));
    const std::string b = testsupport::readFile(target);
    // The 8-byte signature and the 25 bytes of the IHDR chunk make 33, so every offset read below
    // exists. The chunk's type stands at 12, after its length, and the width and height follow at
    // 16 and 20.
    ASSERT_GT(b.size(), 33u);
    EXPECT_EQ(b.substr(12, 4), "IHDR");
    EXPECT_EQ(Be32(b, 16), 40u);
    EXPECT_EQ(Be32(b, 20), 30u);
    EXPECT_EQ(uint8_t(b[24]), 8);  // bit depth
    EXPECT_EQ(uint8_t(b[25]), 2);  // colour type RGB
}

TEST_F(SaversTest, TiffIsThreeSamplesUncompressed) {
    auto saver = CreateSaver("TIFF .tif");
    const std::string target = Save(saver.get(), host, dir.file("t.tif"));
    ASSERT_FALSE(target.empty());
    TIFF* tif = TIFFOpen(target.c_str(), "r");
    ASSERT_TRUE(tif);
    uint32_t w = 0, h = 0;
    uint16_t samples = 0, bits = 0, compression = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    // The defaulted getter fills in the TIFF standard's value when a tag is absent, so a file may
    // leave such a tag out and still pass. The width and height are read without that help and
    // would stay 0.
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(tif);
    EXPECT_EQ(w, 40u);
    EXPECT_EQ(h, 30u);
    EXPECT_EQ(samples, 3);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(compression, COMPRESSION_NONE);
    // TIFF counts up both tabs, whereas the GIF saver leaves the statistics tab alone.
    EXPECT_EQ(host.statsTab, 1);
    EXPECT_EQ(host.newTab, 1);
}

TEST_F(SaversTest, GifHasAPaletteAndOnlyTheNewTab) {
    auto saver = CreateSaver("GIF .gif");
    const std::string target = Save(saver.get(), host, dir.file("g.GIF"));
    ASSERT_EQ(target, dir.file("g.GIF"));
    const std::string b = testsupport::readFile(target);
    // The 6-byte signature and the 7-byte screen descriptor make 13. Width and height stand at 6
    // and 8, and the top bit of the byte at 10 says that a global colour table follows.
    ASSERT_GT(b.size(), 13u);
    EXPECT_EQ(b.substr(0, 3), "GIF");
    EXPECT_EQ(Le16(b, 6), 40);
    EXPECT_EQ(Le16(b, 8), 30);
    EXPECT_TRUE(uint8_t(b[10]) & 0x80) << "global colour table";
    Picture back;
    ASSERT_EQ(codec::LoadPicture(target, back), GpStatus::Ok);
    EXPECT_EQ(back.width, 40);
    EXPECT_EQ(host.statsTab, 0);
    EXPECT_EQ(host.newTab, 1);
}

TEST_F(SaversTest, BmpUsesTheMainWindowBitCountAndRestoresTheSource) {
    auto saver = CreateSaver("Bitmap .bmp");
    const std::string target = Save(saver.get(), host, dir.file("b.bmp"));
    const std::string b = testsupport::readFile(target);
    // The 14-byte file header and the 40-byte info header make 54; the width is read at 18 and the
    // bit count at 28.
    ASSERT_GT(b.size(), 54u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(Le16(b, 28), 24);
    EXPECT_EQ(Le32(b, 18), 40u);
    // The 80 can only come from host.original, since the canvas and the source control were both
    // 40 wide before the save.
    EXPECT_EQ(host.image2.picture.width, 80) << "the source control gets picOriginal's image";
}

TEST_F(SaversTest, JpegQualityComesFromTheSaveDialogBox) {
    // The view only points at the fixture's pixels, so the picture must stay unchanged for as long
    // as the view is used.
    const PixelView view{picture.width, picture.height, picture.bits.data()};
    struct Case {
        const char* text;
        int quality;
    };
    // An empty text, a zero and a text that is no number all fall back to 97; only a usable number
    // such as 75 is taken as it is.
    for (const Case& c : {Case{"", 97}, Case{"0", 97}, Case{"75", 75}, Case{"abc", 97}}) {
        SCOPED_TRACE(c.text);
        gDialogJpegQuality = c.text;
        // The name holds both the quality and the text, giving q97.jpg, q970.jpg, q7575.jpg and
        // q97abc.jpg. Three cases share quality 97, and the JPEG saver leaves an existing file
        // alone, so a shared name would make the later saves return nothing.
        const std::string target = dir.file(std::string("q") + std::to_string(c.quality) + c.text + ".jpg");
        auto saver = CreateSaver("JPEG .jpg");
        ASSERT_EQ(Save(saver.get(), host, target), target);
        std::vector<uint8_t> expected;
        ASSERT_EQ(codec::EncodeJpeg(view, c.quality, expected), GpStatus::Ok);
        const std::string written = testsupport::readFile(target);
        // Encoding the same pixels at the same quality gives the same bytes, so comparing whole
        // files proves which quality was used without having to read it out of the JPEG.
        EXPECT_EQ(written, std::string(expected.begin(), expected.end()));
    }
    // The counter isn't reset between the cases, so it adds up to one for each of the four saves.
    EXPECT_EQ(host.statsTab, 4);
}

TEST_F(SaversTest, JpegLeavesAnExistingFileAloneOthersReplaceIt) {
    // The old file bears the name the saver will derive from "a.png", not the name passed in. A
    // check for an existing file made on the typed name would miss it and overwrite the picture.
    testsupport::writeFile(dir.file("a.png.jpg"), "old");
    auto jpg = CreateSaver("JPEG .jpg");
    EXPECT_EQ(Save(jpg.get(), host, dir.file("a.png")), "");
    EXPECT_EQ(testsupport::readFile(dir.file("a.png.jpg")), "old");
    EXPECT_TRUE(gPictureChanged);
    // The JPEG saver declines without a word: the empty path is the only sign the caller gets, and
    // the picture still counts as changed.
    EXPECT_TRUE(Messages().empty());

    testsupport::writeFile(dir.file("a.png.gif"), "old");
    auto gif = CreateSaver("GIF .gif");
    EXPECT_EQ(Save(gif.get(), host, dir.file("a.png")), dir.file("a.png.gif"));
    EXPECT_EQ(codec::DetectFormat(dir.file("a.png.gif")), codec::Format::Gif);
    EXPECT_FALSE(fs::exists(dir.file("a.png"))) << "the writer gets the one target path";
}

TEST_F(SaversTest, BmpAsksBeforeReplacingAFile) {
    const std::string target = dir.file("old.bmp");
    testsupport::writeFile(target, "old");
    auto saver = CreateSaver("Bitmap .bmp");
    // The answer has to be queued before the save, because the question is put and answered inside
    // that call.
    QuestionService::instance().queueAnswer(vb::vbNo);
    EXPECT_EQ(Save(saver.get(), host, target), "");
    EXPECT_EQ(testsupport::readFile(target), "old");
    // The question itself is recorded among the messages, so a refusal by the user leaves exactly
    // this one and no failure message after it.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "The picture '" + QString::fromStdString(target) +
                  "' exists do you want to overwrite it? Select 'Yes' to overwrite the existing "
                  "picture.");
    EXPECT_TRUE(gPictureChanged);

    QuestionService::instance().queueAnswer(vb::vbYes);
    EXPECT_EQ(Save(saver.get(), host, target), target);
    EXPECT_EQ(codec::DetectFormat(target), codec::Format::Bmp);
}

TEST_F(SaversTest, AFailedWriteKeepsTheOldFileAndSaysSo) {
    for (const char* type : {"JPEG .jpg", "GIF .gif", "PNG .png", "TIFF .tif", "Bitmap .bmp"}) {
        SCOPED_TRACE(type);
        QuestionService::instance().clear();
        gPictureChanged = true;
        // No real file size is negative, so finding -5 afterwards proves that the failed save
        // didn't touch the read-out.
        gOptimizedFileSize = -5;
        host.statsTab = host.newTab = 0;
        auto saver = CreateSaver(type);
        // The extension is cut from the save type at its dot: "JPEG .jpg" gives ".jpg".
        const std::string ext = std::string(type).substr(std::string(type).find('.'));
        const std::string target = dir.file(std::string("full") + ext);
        // The JPEG saver never replaces a file: its failure must leave no file at all.
        const bool jpeg = std::string(type) == "JPEG .jpg";
        // With an old file in place the JPEG saver would turn away before writing and never meet
        // the size limit.
        if (!jpeg) testsupport::writeFile(target, "old");
        std::string written = "unset";
        {
            // The disk takes no more than 64 bytes a file: every encoder's output is longer.
            FileSizeLimit limit(64);
            // Only the bitmap saver asks before replacing, so only it needs an answer ready to get
            // as far as the write.
            if (std::string(type) == "Bitmap .bmp") QuestionService::instance().queueAnswer(vb::vbYes);
            written = Save(saver.get(), host, target);
        }
        EXPECT_EQ(written, "");
        if (jpeg)
            EXPECT_FALSE(fs::exists(target));
        else
            EXPECT_EQ(testsupport::readFile(target), "old");
        const auto messages = Messages();
        ASSERT_FALSE(messages.empty());
        // The last message is the one to look at, because the bitmap saver's question comes before
        // its failure.
        EXPECT_EQ(messages.back(), "Failed to save the picture to the file: '" +
                                       QString::fromStdString(target) + "'\nFile too large")
            << "the system's reason on a second line";
        EXPECT_TRUE(gPictureChanged);
        EXPECT_EQ(gOptimizedFileSize, -5) << "no size read-out after a failed save";
    }
}

TEST_F(SaversTest, AReadOnlyFileIsRefusedAndKept) {
    // JPEG is left out, since it declines an existing file before the permissions matter.
    for (const char* type : {"GIF .gif", "PNG .png", "TIFF .tif", "Bitmap .bmp"}) {
        SCOPED_TRACE(type);
        QuestionService::instance().clear();
        auto saver = CreateSaver(type);
        const std::string ext = std::string(type).substr(std::string(type).find('.'));
        const std::string target = dir.file(std::string("locked") + ext);
        testsupport::writeFile(target, "old");
        // Putting a new file in an old one's place needs write permission on the folder, not on
        // the file. The refusal therefore depends on the file's own mode being looked at, and the
        // folder here stays writable.
        fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        if (std::string(type) == "Bitmap .bmp") QuestionService::instance().queueAnswer(vb::vbYes);
        EXPECT_EQ(Save(saver.get(), host, target), "");
        EXPECT_EQ(testsupport::readFile(target), "old");
        ASSERT_FALSE(Messages().empty());
        EXPECT_EQ(Messages().back(), "Failed to save the picture to the file: '" +
                                         QString::fromStdString(target) + "'\nPermission denied");
    }
}

TEST_F(SaversTest, AMissingFolderFailsWithTheMessage) {
    const std::string target = dir.file("no such folder/a.png");
    auto saver = CreateSaver("PNG .png");
    // The saver doesn't create the folder: the save fails, with the system's reason in the one
    // message.
    EXPECT_EQ(Save(saver.get(), host, target), "");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Failed to save the picture to the file: '" + QString::fromStdString(target) +
                                 "'\nNo such file or directory");
    EXPECT_TRUE(gPictureChanged);
}

TEST_F(SaversTest, TheSourceControlIsDrawnAtItsOwnSize) {
    // A control half as large as the 40 by 30 canvas shows which of the two sizes each result
    // follows.
    host.image2.w = 20;
    host.image2.h = 15;
    host.image2.stretch = true;
    auto saver = CreateSaver("PNG .png");
    Save(saver.get(), host, dir.file("s.png"));
    // The drawing goes to the work picture and then back into the source control, which now holds
    // a picture of its own size and so no longer stretches it.
    EXPECT_EQ(host.picture1.picture.width, 20);
    EXPECT_EQ(host.picture1.picture.height, 15);
    EXPECT_EQ(host.image2.picture.width, 20);
    EXPECT_FALSE(host.image2.stretch);
    // The file holds the picture on screen, not the drawn copy.
    Picture back;
    ASSERT_EQ(codec::LoadPicture(dir.file("s.png"), back), GpStatus::Ok);
    EXPECT_EQ(back.width, 40);
}

TEST_F(SaversTest, FolderCopyIsAJpegNamedAfterTheCurrentFile) {
    // Only the last extension is dropped, so the copy keeps the dot inside "holiday.b" and becomes
    // "holiday.b.jpg".
    gCurrentFile = dir.file("holiday.b.JPEG");
    host.image2.w = 20;
    host.image2.h = 10;
    host.multiEditQuality = "Lower Quality";
    for (const char* type : {"JPEG .jpg", "GIF .gif", "PNG .png", "TIFF .tif"}) {
        SCOPED_TRACE(type);
        // Every round starts again from the 40 by 30 pattern, so that the expected bytes computed
        // below hold whatever the save before it did to the control.
        host.image2.picture = picture;
        auto saver = CreateSaver(type);
        bool tabs = false;
        std::string folder = dir.folder();
        const std::string path = CallSaveFiletoSpecLoc(saver.get(), tabs, folder);
        // All four savers write to this same path, JPEG included, so a folder copy replaces an
        // earlier one where the JPEG saver's SaveFile would decline.
        EXPECT_EQ(path, dir.file("holiday.b.jpg"));
        Picture back;
        ASSERT_EQ(codec::LoadPicture(path, back), GpStatus::Ok);
        EXPECT_EQ(back.width, 20);
        EXPECT_EQ(back.height, 10);
        const Picture drawn = savercommon::StretchPicture(picture, 20, 10);
        std::vector<uint8_t> expected;
        // The expected file is built from the stretched picture at quality 65, the number that the
        // host's "Lower Quality" setting has to lead to.
        ASSERT_EQ(codec::EncodeJpeg(PixelView{20, 10, drawn.bits.data()}, 65, expected), GpStatus::Ok);
        EXPECT_EQ(testsupport::readFile(path), std::string(expected.begin(), expected.end()));
        EXPECT_EQ(host.statsTab, 0);
        EXPECT_EQ(gOptimizedFileSize, host.FileLength(path));
    }
    // The bitmap saver is the exception and keeps its own format. With tabs set to true the
    // statistics tab is counted, where the rounds above passed false and left it at 0.
    auto bmp = CreateSaver("Bitmap .bmp");
    bool tabs = true;
    std::string folder = dir.folder();
    EXPECT_EQ(CallSaveFiletoSpecLoc(bmp.get(), tabs, folder), dir.file("holiday.b.bmp"));
    EXPECT_EQ(codec::DetectFormat(dir.file("holiday.b.bmp")), codec::Format::Bmp);
    EXPECT_EQ(host.statsTab, 1);
}

TEST_F(SaversTest, FolderCopyThatCannotBeWrittenReturnsNothing) {
    gCurrentFile = dir.file("a.png");
    auto saver = CreateSaver("JPEG .jpg");
    bool tabs = true;
    std::string folder = dir.file("missing");
    // The tabs are asked for, yet a failed copy must leave them, the size and the caption
    // untouched.
    EXPECT_EQ(CallSaveFiletoSpecLoc(saver.get(), tabs, folder), "");
    EXPECT_EQ(gOptimizedFileSize, 0);
    EXPECT_EQ(host.optimizedCaption, "");
    EXPECT_EQ(host.statsTab, 0);
}

TEST_F(SaversTest, FactoryFollowsTheSaveTypeAndRefusesIcons) {
    gCurrentFile = dir.file("pic.png");
    clsSaveFactory factory;
    bool tabs = false;
    std::string folder = dir.folder();
    host.fileType = "PNG .png";
    // The PNG type still gives a JPEG copy, since the factory hands the work to that saver's
    // folder copy.
    EXPECT_EQ(factory.SaveFile(tabs, folder), dir.file("pic.jpg"));
    host.fileType = "ICON .ico";
    // The icon saver has no folder copy, so the factory falls back to a bitmap and tells the user.
    // The single message also shows that the PNG copy before it raised none.
    EXPECT_EQ(factory.SaveFile(tabs, folder), dir.file("pic.bmp"));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Cannot create icon image saving as bmp");
    host.fileType = "Something else";
    // A type the factory doesn't know ends as a JPEG rather than as an error.
    EXPECT_EQ(factory.SaveFile(tabs, folder), dir.file("pic.jpg"));
}

TEST_F(SaversTest, FolderCopyReplacesAnExistingFileAndLeavesTheCurrentPictureAlone) {
    // Without a current file the copy is named ".jpg".
    gCurrentFile.clear();
    clsSaveFactory factory;
    bool tabs = false;
    std::string folder = dir.folder();
    host.fileType = "JPEG .jpg";
    EXPECT_EQ(factory.SaveFile(tabs, folder), dir.file(".jpg"));
    EXPECT_EQ(codec::DetectFormat(dir.file(".jpg")), codec::Format::Jpeg);

    gCurrentFile = dir.file("pic.png");
    testsupport::writeFile(dir.file("pic.jpg"), "an older copy");
    QuestionService::instance().clear();
    EXPECT_EQ(factory.SaveFile(tabs, folder), dir.file("pic.jpg"));
    // Unlike the bitmap saver's SaveFile, the folder copy replaces the older file without asking.
    EXPECT_TRUE(QuestionService::instance().history().empty());
    Picture back;
    ASSERT_EQ(codec::LoadPicture(dir.file("pic.jpg"), back), GpStatus::Ok);
    EXPECT_EQ(back.width, host.image2.w);
    // The replacement went through a file beside it that is gone now.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".jpg", "pic.jpg", "work"}));
    // No thumbnail steps follow: the current picture stays what it was.
    EXPECT_EQ(gCurrentFile, dir.file("pic.png"));
    EXPECT_TRUE(host.picHidden.isNull());

    // A copy that cannot be written leaves the older one as it was.
    testsupport::writeFile(dir.file("pic.jpg"), "an older copy");
    {
        // The limit is set only after the older copy is written and ends with this block. A JPEG
        // is longer than 16 bytes, so the write must fail partway, and the old text shows that the
        // target wasn't opened for writing first.
        FileSizeLimit full(16);
        EXPECT_EQ(factory.SaveFile(tabs, folder), "");
    }
    EXPECT_EQ(testsupport::readFile(dir.file("pic.jpg")), "an older copy");
}

}  // namespace
