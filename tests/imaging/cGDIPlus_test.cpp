/*
 * Exercises cGDIPlus through its public calls: status numbers to texts, file patterns to encoder
 * indices, and a drawing surface to a picture file. The save picks its format from the extension
 * of the path, so the extension and encoder lookups are checked on their own before it. Two kinds
 * of failure are kept apart: a path without a usable extension just returns false, while a write
 * that breaks off also raises Error.
 */
#include "imaging/cGDIPlus.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ImagingTestHelpers.h"
#include "imaging/cDib.h"
#include "platform/PictureCodec.h"
#include "support/TestSupport.h"

using testsupport::TempDir;

TEST(cGDIPlusTest, StatusTexts) {
    // The values 0, 21 and -1 lie outside the known codes and must give the fallback text.
    const std::pair<int, const char*> cases[] = {
        {1, "Generic Error"},           {2, "Invalid Parameter"},
        {3, "Out Of Memory"},           {7, "Win32 Error"},
        {10, "File Not Found"},         {13, "Unknown Image Format"},
        {14, "FontFamily Not Found"},   {17, "Unsupported Gdiplus Version"},
        {20, "Property Not Supported"}, {0, "Unknown GDI+ Error"},
        {21, "Unknown GDI+ Error"},     {-1, "Unknown GDI+ Error"},
    };
    for (const auto& [status, text] : cases) EXPECT_EQ(cGDIPlus::GdiErrorString(status), text) << status;
}

TEST(cGDIPlusTest, EncodersByExtension) {
    cGDIPlus gdi;
    // Equality alone would also hold if both lookups returned -1, so the next check asks for a
    // real index.
    EXPECT_EQ(gdi.FindEncoderIndex("*.bmp"), gdi.FindEncoderIndex("*.BMP"));
    EXPECT_GE(gdi.FindEncoderIndex("*.BMP"), 0);
    for (const char* jpeg : {"*.jpg", "*.JPEG", "*.jpe", "*.jfif"})
        EXPECT_EQ(gdi.FindEncoderIndex(jpeg), gdi.FindEncoderIndex("*.JPG")) << jpeg;
    EXPECT_EQ(gdi.FindEncoderIndex("*.webp"), -1);

    // Only a dot after the last slash counts, and the extension comes back without it.
    EXPECT_EQ(cGDIPlus::GetFileExtension("/a/b.c/tmp.bmp"), "bmp");
    EXPECT_EQ(cGDIPlus::GetFileExtension("/a/b.c/noextension"), "");
    EXPECT_EQ(cGDIPlus::GetFileExtension("plain"), "");
}

TEST(cGDIPlusTest, PictureBoxToFileWritesByExtension) {
    TempDir dir;
    cDib box;
    ASSERT_TRUE(box.Create(12, 8, 0));
    imagingtest::FillGradient(box);
    cGDIPlus gdi;
    int errors = 0;
    gdi.Error.connect([&](const std::string&, int) { ++errors; });
    int quality = 90;
    const std::pair<const char*, codec::Format> cases[] = {
        {"TMP.BMP", codec::Format::Bmp}, {"a.jpeg", codec::Format::Jpeg}, {"a.png", codec::Format::Png},
        {"a.gif", codec::Format::Gif},   {"a.tif", codec::Format::Tiff},
    };
    for (const auto& [name, format] : cases) {
        ASSERT_TRUE(gdi.PictureBoxToFile(box.hDC(), dir.file(name), quality)) << name;
        EXPECT_EQ(codec::DetectFormat(dir.file(name)), format) << name;
    }
    Picture back;
    ASSERT_EQ(codec::LoadPicture(dir.file("TMP.BMP"), back), GpStatus::Ok);
    // Both buffers start with the bottom-left pixel, so this compares its blue byte.
    EXPECT_EQ(back.bits[0], box.lpBits()[0]);

    // No extension (the dot belongs to a folder) or an unknown one: false, and no event.
    std::filesystem::create_directory(dir.path() / "b.c");
    EXPECT_FALSE(gdi.PictureBoxToFile(box.hDC(), dir.file("b.c/plain"), quality));
    EXPECT_FALSE(gdi.PictureBoxToFile(box.hDC(), dir.file("a.webp"), quality));
    EXPECT_EQ(errors, 0);

    // A failed write raises Error and keeps the former file.
    testsupport::writeFile(dir.file("keep.png"), "former");
    // Starts as true, so the check below also fails if the callback never runs.
    bool saved = true;
    // No PNG fits in 50 bytes: the signature, header chunk and end chunk take 45, and a data chunk
    // adds at least 12.
    imagingtest::WithFileSizeLimit(
        50, [&] { saved = gdi.PictureBoxToFile(box.hDC(), dir.file("keep.png"), quality); });
    EXPECT_FALSE(saved);
    // The count was still 0 before this save, so exactly one event came from it.
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(testsupport::readFile(dir.file("keep.png")), "former");
}
