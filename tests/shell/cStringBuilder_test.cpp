// The growable text buffer: chunk arithmetic, edits in place, errors and searching.
#include "shell/cStringBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives the number of the runtime error a step raises, or 0 if it raises none. An exception of
// another type is not caught and fails the test.
int ErrorNumber(const std::function<void()>& step) {
    try {
        step();
    } catch (const VbRuntimeError& e) {
        return e.Number();
    }
    return 0;
}

TEST(cStringBuilder, GrowsInWholeChunks) {
    struct Case {
        int chunk;  // characters; 0 keeps the default
        int appended;
        int capacity;
    } cases[] = {
        {0, 0, 0},         {0, 1, 8192}, {0, 8192, 8192}, {0, 8193, 16384},
        {0, 20000, 24576}, {4, 1, 4},    {4, 9, 12},      {4, 12, 12},
    };
    // Capacity is the length rounded up to whole chunks: 8193 characters need two chunks of 8192,
    // so 16384, and 9 characters in chunks of 4 need 12. An exact fit adds no spare chunk, and
    // without text nothing is reserved.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chunk << " " << c.appended);
        cStringBuilder b;
        if (c.chunk) b.setChunkSize(c.chunk);
        QString text;
        for (int i = 0; i < c.appended; ++i) text += QChar(u'a' + i % 26);
        b.Append(text);
        EXPECT_EQ(b.Length(), c.appended);
        EXPECT_EQ(b.Capacity(), c.capacity);
        EXPECT_EQ(b.ToString(), text);
    }
    cStringBuilder b;
    EXPECT_EQ(b.ChunkSize(), 8192);
    b.setChunkSize(4);
    EXPECT_EQ(b.ChunkSize(), 4);
    b.Append("ab");
    b.Append("cdefg");  // 7 characters: two steps of 8 bytes
    EXPECT_EQ(b.Capacity(), 8);
}

TEST(cStringBuilder, EditsInPlaceAndKeepsUtf16) {
    cStringBuilder b;
    b.setChunkSize(4);
    b.setTheString(QString::fromUtf8("ünï"));
    b.Append("code");
    b.AppendByVal("!");
    b.Insert(0, ">");
    // Insert positions count from 0 in UTF-16 units, so 4 lies just behind ">ünï", although that
    // text is longer in UTF-8 bytes.
    b.InsertByVal(4, "-");
    EXPECT_EQ(b.ToString(), QString::fromUtf8(">ünï-code!"));
    EXPECT_EQ(b.Length(), 10);
    b.Insert(b.Length(), "?");
    b.Remove(0, 5);
    EXPECT_EQ(b.ToString(), "code!?");
    b.setTheString("xy");
    EXPECT_EQ(b.ToString(), "xy");
    EXPECT_EQ(b.Capacity(), 12);  // replacing never shrinks
    // Setting an empty text is the exception to keeping the capacity: it gives the whole buffer
    // back.
    b.setTheString("");
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.Capacity(), 0);
    EXPECT_EQ(b.ToString(), "");
}

TEST(cStringBuilder, OutOfRangeRaisesError9AndChangesNothing) {
    cStringBuilder b;
    b.Append("abcdef");
    const std::function<void()> steps[] = {
        [&] { b.Insert(7, "x"); }, [&] { b.Insert(-1, "x"); }, [&] { b.Remove(7, 0); },
        [&] { b.Remove(4, 3); },   [&] { b.Remove(-1, 1); },   [&] { b.Remove(0, -1); },
    };
    for (const auto& step : steps) {
        EXPECT_EQ(ErrorNumber(step), 9);
        EXPECT_EQ(b.ToString(), "abcdef");
    }
    // Position 6 equals the length and is still valid, both for removing nothing and for inserting
    // at the end. Position 7 failed above even with a count of 0, so the position is checked
    // whatever the count.
    EXPECT_EQ(ErrorNumber([&] { b.Remove(6, 0); }), 0);
    EXPECT_EQ(ErrorNumber([&] { b.Insert(6, "g"); }), 0);
    EXPECT_EQ(b.ToString(), "abcdefg");
}

TEST(cStringBuilder, RemovingAllKeepsCapacityUntilHeapMinimize) {
    cStringBuilder b;
    b.setChunkSize(4);
    b.Append(QString(30, 'z'));
    EXPECT_EQ(b.Capacity(), 32);
    b.Remove(0, 30);
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.Capacity(), 32);
    // Only this call gives spare chunks back, and it keeps one chunk for an empty text: 32 falls
    // to 4. With 7 characters it keeps the two chunks they need, so 8.
    b.HeapMinimize();
    EXPECT_EQ(b.Capacity(), 4);
    b.Append("abcdefg");
    b.HeapMinimize();
    EXPECT_EQ(b.Capacity(), 8);
    EXPECT_EQ(b.ToString(), "abcdefg");
}

TEST(cStringBuilder, FindGivesOneBasedPositionsWithinTheContent) {
    cStringBuilder b;
    b.Append("Hello hello");
    struct Case {
        QString pattern;
        int from;
        int mode;
        int expected;
    } cases[] = {
        {"hello", 1, 0, 7}, {"hello", 1, 1, 1}, {"HELLO", 8, 1, 0}, {"lo h", 1, 0, 4},
        {"o", 6, 0, 11},    {"o", 12, 0, 0},    {" ", 7, 0, 0},  // the blanks behind the content
        {"o ", 10, 0, 0},                                        // a hit that would run into the unused tail
        {"", 3, 0, 3},      {"x", 1, 0, 0},
    };
    // Mode 0 matches case and mode 1 ignores it; 0 as a result means not found. "HELLO" from 8
    // misses because the second word starts at 7, and an empty pattern is found where the search
    // starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString() + " " + std::to_string(c.from));
        EXPECT_EQ(b.Find(c.pattern, c.from, c.mode), c.expected);
    }
    // A start below 1 or an unknown mode is a bad argument, error 5, not the range error 9 of the
    // edits.
    EXPECT_EQ(ErrorNumber([&] { b.Find("x", 0, 0); }), 5);
    EXPECT_EQ(ErrorNumber([&] { b.Find("x", 1, 2); }), 5);
}

}  // namespace
