// The format table: every row complete and unambiguous, each writer's file told and read back as
// its own format, the lookups the windows use, and the dialog filters and file-list patterns it
// builds, exactly as the program has always shown them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "support/TestSupport.h"

namespace {

using pictureformats::PictureFormat;

// Turns looked-up rows into their names, in the order given, so a list can be compared with plain
// text and a failure prints something readable. No entry may be null.
std::vector<std::string> Kinds(const std::vector<const PictureFormat*>& rows) {
    std::vector<std::string> names;
    for (const PictureFormat* row : rows) names.push_back(row->name);
    return names;
}

// A small picture whose pixels all differ, in few enough colours for a palette.
Picture Sample(int w, int h) {
    Picture p = testsupport::SolidPicture(w, h, 0, 0, 0);
    // Each value wraps at a byte, and i * 8 is the last to repeat, so up to 32 pixels have a
    // colour of their own. The 5 by 3 sample uses 15 of them; the 16 by 12 one runs through the
    // same 32 six times. The fourth byte keeps what SolidPicture gave it.
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        p.bits[i * 4] = uint8_t(i * 16);
        p.bits[i * 4 + 1] = uint8_t(255 - i * 16);
        p.bits[i * 4 + 2] = uint8_t(i * 8);
    }
    return p;
}

// Writes `p` with the row's writer: pixels as they are, or through a palette of its colours.
GpStatus WriteWith(const PictureFormat& row, const std::string& path, const Picture& p) {
    // The view only points at the pixels of `p`, which the caller keeps alive until the writer
    // returns.
    const PixelView view{p.width, p.height, p.bits.data()};
    // A row with neither writer would end in a call through a null pointer below, so callers first
    // skip the rows that are not writable.
    if (row.write) return row.write(path, view, 90, nullptr);
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indices;
    // Every pixel gets its own palette entry, equal colours included, and pixel i has index i. An
    // index is one byte, so this holds for at most 256 pixels.
    for (size_t i = 0; i < size_t(p.width) * p.height; ++i) {
        // The first byte goes into the lowest bits: pixel 1 of the sample has 16, 239 and 8, which
        // makes 0x08EF10.
        palette.push_back(uint32_t(p.bits[i * 4]) | uint32_t(p.bits[i * 4 + 1]) << 8 |
                          uint32_t(p.bits[i * 4 + 2]) << 16);
        indices.push_back(uint8_t(i));
    }
    return row.writeIndexed(path, p.width, p.height, palette, indices, nullptr);
}

TEST(PictureFormats, EveryRowIsCompleteAndNoNameBelongsToTwoRows) {
    // These sets outlive the loop over the rows, so an insert that reports false means an earlier
    // row, or the same one, has already taken the value.
    std::set<codec::Format> kinds;
    std::set<std::string> extensions, saveTypes, wizardTypes, boxes;
    for (const PictureFormat& row : pictureformats::All()) {
        SCOPED_TRACE(row.name ? row.name : "(no name)");
        EXPECT_NE(row.kind, codec::Format::Unknown);
        EXPECT_TRUE(kinds.insert(row.kind).second);
        // Compares addresses, not contents: the lookup has to hand out the table's own row, since
        // callers keep and compare pointers to it.
        EXPECT_EQ(pictureformats::Of(row.kind), &row);
        EXPECT_STREQ(codec::FormatName(row.kind), row.name);
        EXPECT_TRUE(row.sniff && row.measure && row.read) << "every format is read";
        // Having neither writer is allowed, as for a format that is only read; having both is not,
        // because WriteWith would never reach the indexed one.
        EXPECT_FALSE(row.write && row.writeIndexed) << "one writer";
        if (row.encoderClsid) {
            EXPECT_TRUE(row.writable() && row.mimeType) << "an encoder writes";
        }
        // With true the list also takes in the rarer extensions, such as "jpe", that a plain
        // OfExtension does not find. They must be unique across the rows too.
        const std::vector<std::string> own = pictureformats::Extensions(row, true);
        ASSERT_FALSE(pictureformats::MainExtension(row).empty());
        if (row.pointerExtensions) {
            EXPECT_TRUE(row.icon) << "pointer files are an icon's";
        }
        for (const std::string& e : own) {
            // The table holds bare lower-case extensions. Lookups ignore the case of what they are
            // given but do not strip a dot: "JPG" is found and ".jpg" is not.
            EXPECT_TRUE(std::none_of(e.begin(), e.end(), [](char c) { return c == '.' || std::isupper(c); }))
                << e;
            EXPECT_TRUE(extensions.insert(e).second) << e << " names two formats";
        }
        // A row that writes through a palette can therefore have neither a quality nor an encoder
        // in memory, and the quality test below may pass over it.
        if (row.encode || row.hasQuality) {
            EXPECT_TRUE(row.write) << "what is encoded in memory or with a quality has a writer of pixels";
        }
        if (row.saveType) {
            EXPECT_TRUE(saveTypes.insert(row.saveType).second);
        }
        if (row.wizardType) {
            EXPECT_TRUE(wizardTypes.insert(row.wizardType).second);
        }
        if (row.filterBox) {
            EXPECT_TRUE(boxes.insert(row.filterBox).second && row.filterBoxCaption);
        }
        if (row.inSaveTypeList) {
            EXPECT_TRUE(row.saveType);
        }
        if (row.wizardType || row.inSaveTypeList) {
            EXPECT_TRUE(row.writable()) << "a listed type is written";
        }
    }
    // Of "ico" and "cur" only the second is a pointer extension. It must stay unknown to
    // OfExtension even with the rarer ones allowed, or a pointer file would count as an ordinary
    // picture of that row.
    for (const std::string& e : pictureformats::IconExtensions()) {
        if (pictureformats::OfPointerExtension(e)) {
            EXPECT_EQ(pictureformats::OfExtension(e, true), nullptr) << e << " names a pointer and a format";
        }
    }
}

TEST(PictureFormats, EachWriterIsToldAndReadBackAsItsOwnFormat) {
    testsupport::TempDir dir;
    // Fifteen pixels, all of different colours, fit a palette without loss, so an indexed writer
    // can be held to the exact pixels as well.
    const Picture sample = Sample(5, 3);
    for (const PictureFormat& row : pictureformats::All()) {
        if (!row.writable()) continue;
        SCOPED_TRACE(row.name);
        // Named for another format, so only the content can tell what the file is.
        const std::string path = dir.file(std::string("sample_") + row.name + ".dat");
        ASSERT_EQ(WriteWith(row, path, sample), GpStatus::Ok);
        EXPECT_EQ(codec::DetectFormat(path), row.kind);
        int w = 0, h = 0;
        EXPECT_EQ(codec::ReadPictureSize(path, w, h), GpStatus::Ok);
        EXPECT_EQ(w, 5);
        EXPECT_EQ(h, 3);
        Picture back;
        ASSERT_EQ(codec::LoadPicture(path, back), GpStatus::Ok);
        // The sizes are asserted before the pixels, as equal bytes alone would not tell 5 by 3
        // from 3 by 5.
        ASSERT_EQ(back.width, 5);
        ASSERT_EQ(back.height, 3);
        // JPEG is lossy: its pixels are its codec's tests' business.
        if (row.kind != codec::Format::Jpeg) {
            // Compares all four bytes of every pixel, so a format that changes the fourth one
            // fails here too.
            EXPECT_EQ(back.bits, sample.bits);
        }
        // Only the status is checked: a reduction to a single pixel has to work for each written
        // format, whatever colour comes out.
        Picture reduced;
        EXPECT_EQ(codec::LoadPictureScaled(path, 1, 1, reduced), GpStatus::Ok);
    }
}

// A row says it has a quality exactly when its writer's file changes with the quality, and its
// encoder in memory, where it has one, makes the very bytes its writer writes.
TEST(PictureFormats, TheQualityAndTheMemoryEncoderAreTrueOfTheWriter) {
    testsupport::TempDir dir;
    const Picture sample = Sample(16, 12);
    const PixelView view{sample.width, sample.height, sample.bits.data()};
    for (const PictureFormat& row : pictureformats::All()) {
        if (!row.write) continue;
        SCOPED_TRACE(row.name);
        std::string written[2];
        for (int i = 0; i < 2; ++i) {
            const int quality = i == 0 ? 10 : 95;
            // The quality is part of the name, as in "JPEG10" and "JPEG95", so the second file
            // does not replace the first.
            const std::string path = dir.file(std::string(row.name) + std::to_string(quality));
            ASSERT_EQ(row.write(path, view, quality, nullptr), GpStatus::Ok);
            written[i] = testsupport::readFile(path);
            if (row.encode) {
                std::vector<uint8_t> encoded;
                ASSERT_EQ(row.encode(view, quality, encoded), GpStatus::Ok);
                EXPECT_EQ(std::string(encoded.begin(), encoded.end()), written[i]) << quality;
            }
        }
        // Holds in both directions: a row with a quality must give different files at 10 and 95,
        // and a row without one must give identical files. A writer that stored something changing
        // from run to run, such as a time, would fail.
        EXPECT_EQ(written[0] != written[1], row.hasQuality);
    }
}

TEST(PictureFormats, LookupsByExtensionTextAndMimeType) {
    // The lookups run while this array is built, and the loop below only judges the pointers they
    // returned.
    const struct {
        const PictureFormat* found;
        codec::Format expected;  // Unknown: nothing is found
    } cases[] = {
        {pictureformats::OfExtension("JPG"), codec::Format::Jpeg},
        {pictureformats::OfExtension("Jpeg"), codec::Format::Jpeg},
        {pictureformats::OfExtension("jpe"), codec::Format::Unknown},
        {pictureformats::OfExtension("jpe", true), codec::Format::Jpeg},
        {pictureformats::OfExtension("rle", true), codec::Format::Bmp},
        {pictureformats::OfExtension("TIFF"), codec::Format::Tiff},
        {pictureformats::OfExtension("ico"), codec::Format::Ico},
        {pictureformats::OfExtension("cur", true), codec::Format::Unknown},
        {pictureformats::OfExtension(""), codec::Format::Unknown},
        {pictureformats::OfExtension(".jpg"), codec::Format::Unknown},
        {pictureformats::OfSaveType("TIFF .tif"), codec::Format::Tiff},
        {pictureformats::OfSaveType("ICON (.ico)"), codec::Format::Ico},
        {pictureformats::OfSaveType("Icon (.ico)"), codec::Format::Ico},
        {pictureformats::OfSaveType("ICON"), codec::Format::Unknown},
        {pictureformats::OfSaveType("jpeg .jpg"), codec::Format::Unknown},
        {pictureformats::OfWizardType("BMP (*.bmp)"), codec::Format::Bmp},
        {pictureformats::OfWizardType("Keep Original File Type"), codec::Format::Unknown},
        {pictureformats::OfMimeType("IMAGE/PNG"), codec::Format::Png},
        {pictureformats::OfMimeType("image/webp"), codec::Format::Unknown},
        // A dialog's single wildcard names the format whose first extension it carries.
        {pictureformats::OfWildcard("*.jpg"), codec::Format::Jpeg},
        {pictureformats::OfWildcard("*.JPG"), codec::Format::Jpeg},
        {pictureformats::OfWildcard("*.tif"), codec::Format::Tiff},
        {pictureformats::OfWildcard("*.jpeg"), codec::Format::Unknown},
        {pictureformats::OfWildcard("*.jpg;*.jpeg"), codec::Format::Unknown},
        {pictureformats::OfWildcard("jpg"), codec::Format::Unknown},
        {pictureformats::OfWildcard("*.*"), codec::Format::Unknown},
        // Pointer files are read as icons but are no icon's own extension.
        {pictureformats::OfPointerExtension("CUR"), codec::Format::Ico},
        {pictureformats::OfPointerExtension("ico"), codec::Format::Unknown},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The cases carry no text of their own, so a failure is traced by its position in the
        // array, counted from 0.
        SCOPED_TRACE(i);
        if (cases[i].expected == codec::Format::Unknown) {
            EXPECT_EQ(cases[i].found, nullptr);
        } else {
            // Stops the test here, because the next line reads through the pointer.
            ASSERT_NE(cases[i].found, nullptr);
            EXPECT_EQ(cases[i].found->kind, cases[i].expected);
        }
    }
    // The order counts: the icon's own extension comes first, then the pointer one.
    EXPECT_EQ(pictureformats::IconExtensions(), (std::vector<std::string>{"ico", "cur"}));
}

TEST(PictureFormats, DialogFiltersAndListsAreTheDesignedTexts) {
    using pictureformats::DialogFilter;
    // The member pointer picks which of a row's filter texts is used. Given a caption, the result
    // opens with an entry joining the patterns of all the entries after it, in their order;
    // without one, as for saving, it starts with the first format.
    EXPECT_EQ(DialogFilter(&PictureFormat::openFilter, "Supported files"),
              "Supported files|*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.tif|Bitmap files (*.bmp)|*.bmp|GIF files "
              "(*.gif)|*.gif|JPEG files (*.jpg, *.jpeg)|*.jpg;*.jpeg|PNG files (*.png)|*.png|TIFF files "
              "(*.tif)|*.tif");
    EXPECT_EQ(
        DialogFilter(&PictureFormat::saveFilter),
        "Bitmap (*.bmp)|*.bmp|GIF (*.gif)|*.gif|JPEG (*.jpg)|*.jpg|PNG (*.png)|*.png|TIFF (*.tif)|*.tif|"
        "ICON (*.ico)|*.ico");
    EXPECT_EQ(DialogFilter(&PictureFormat::editorOpenFilter, "All Picture Files"),
              "All Picture Files|*.bmp;*.dib;*.gif;*.jpg;*.ico;*.cur|Bitmaps (*.bmp;*.dib)|*.bmp;*.dib|"
              "GIF Images (*.gif)|*.gif|JPEG Images (*.jpg)|*.jpg|Icons (*.ico;*.cur)|*.ico;*.cur");
    // The space before the bar belongs to the caption and has to stay.
    EXPECT_EQ(DialogFilter(&PictureFormat::editorSaveFilter), "Bitmap Files (*.bmp) |*.bmp");

    using V = std::vector<std::string>;
    // Each list has its own order, and it is compared as well. ICO is missing here although
    // OfSaveType finds it: having a save type does not put a row in the list.
    EXPECT_EQ(Kinds(pictureformats::SaveTypeList()), (V{"JPEG", "GIF", "PNG", "TIFF", "BMP"}));
    EXPECT_EQ(Kinds(pictureformats::WizardTypeList()), (V{"JPEG", "GIF", "PNG", "TIFF", "BMP"}));
    EXPECT_EQ(Kinds(pictureformats::EncoderList()), (V{"BMP", "JPEG", "GIF", "TIFF", "PNG"}));
    EXPECT_EQ(Kinds(pictureformats::FilterBoxList()), (V{"JPEG", "GIF", "TIFF", "BMP", "PNG"}));
}

TEST(PictureFormats, FileListPatternsKeepTheirOwnAndGainEveryMissingExtension) {
    // The cases below hold references to these two lists, so both must be named variables that
    // live until the loop ends.
    const auto readable = pictureformats::Readable();
    const std::vector<const PictureFormat*> jpeg{pictureformats::Of(codec::Format::Jpeg)};
    const struct {
        const char* pattern;
        const std::vector<const PictureFormat*>& formats;
        const char* expected;
    } cases[] = {
        {"*.bmp;*.dib;*.rle;*.gif;*.jpg;*.wmf;*.emf;*.ico;*.cur;*.jpeg", readable,
         "*.bmp;*.dib;*.rle;*.gif;*.jpg;*.wmf;*.emf;*.ico;*.cur;*.jpeg;*.png;*.tif;*.tiff"},
        {"*.tif;*.tiff;*.png;*.bmp;*.gif;*.jpg;*.jpeg;*.ico", readable,
         "*.tif;*.tiff;*.png;*.bmp;*.gif;*.jpg;*.jpeg;*.ico"},
        {"*.JPG", jpeg, "*.JPG;*.jpeg"},
        {"", jpeg, "*.jpg;*.jpeg"},
    };
    // Existing patterns keep their order and spelling, and missing ones go at the end. "*.JPG"
    // already covers jpg, so only "*.jpeg" is added; an empty pattern gains both with no leading
    // semicolon. The second case gains nothing, so rarer extensions such as "*.dib" are kept when
    // present but not added.
    for (const auto& c : cases)
        EXPECT_EQ(pictureformats::WithEveryExtension(c.pattern, c.formats), c.expected) << c.pattern;
}

}  // namespace
