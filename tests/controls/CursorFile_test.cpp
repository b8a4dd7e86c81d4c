/*
 * Checks that ReadCursorFile returns the image and hot spot of shipped pointer files, and an empty
 * optional for input that is cut short, of another type, empty, missing or a named pipe. The cut
 * and mistyped inputs are derived from a good shipped file, so a single change is what causes each
 * refusal.
 */
#include "controls/CursorFile.h"

#include <gtest/gtest.h>

#include <string>

#include "support/NodeFiles.h"
#include "support/TestSupport.h"

namespace {
std::string shipped(const char* name) {
    return std::string(LUMARIND_SOURCE_RESOURCES) + "cursors/" + name;
}
}  // namespace

TEST(CursorFile, ShippedPointersReadWithTheirHotSpots) {
    struct {
        const char* name;
        QPoint hot;
    } cases[] = {
        {"handgrab.cur", QPoint(10, 7)}, {"handflat.cur", QPoint(10, 8)}, {"pick.cur", QPoint(0, 14)}};
    for (auto c : cases) {
        auto cur = ReadCursorFile(shipped(c.name));
        // Stops the test before an empty optional is dereferenced, so the pointers after a failing
        // one are not checked.
        ASSERT_TRUE(cur.has_value()) << c.name;
        EXPECT_EQ(cur->image.size(), QSize(32, 32)) << c.name;
        EXPECT_EQ(cur->hotSpot, c.hot) << c.name;
        // The hot spot is on the drawing, and the far corner is transparent.
        EXPECT_EQ(qAlpha(cur->image.pixel(c.hot)), 255) << c.name;
        EXPECT_EQ(qAlpha(cur->image.pixel(31, 31)), 0) << c.name;
    }
}

TEST(CursorFile, TruncatedOrForeignFilesAreRefused) {
    testsupport::TempDir dir;
    const std::string whole = testsupport::readFile(shipped("pick.cur"));
    testsupport::writeFile(dir.path() / "cut.cur", whole.substr(0, 300));
    // Bytes 2 and 3 are the little-endian type, 1 for an icon and 2 for a cursor. The explicit
    // length 2 keeps the zero byte that a plain C string would lose.
    testsupport::writeFile(dir.path() / "icon.cur",
                           whole.substr(0, 2) + std::string("\x01\x00", 2) + whole.substr(4));
    testsupport::writeFile(dir.path() / "empty.cur", "");
    EXPECT_FALSE(ReadCursorFile(dir.file("cut.cur")).has_value());
    EXPECT_FALSE(ReadCursorFile(dir.file("icon.cur")).has_value());
    EXPECT_FALSE(ReadCursorFile(dir.file("empty.cur")).has_value());
    EXPECT_FALSE(ReadCursorFile(dir.file("missing.cur")).has_value());
    // A named pipe in a cursor file's place is refused at once, never waited on.
    ASSERT_TRUE(testsupport::MakePipe(dir.file("pipe.cur")));
    testsupport::PipeWatchdog watchdog(dir.file("pipe.cur"));
    EXPECT_FALSE(ReadCursorFile(dir.file("pipe.cur")).has_value());
    EXPECT_TRUE(watchdog.Done()) << "the read waited for a writer";
}
