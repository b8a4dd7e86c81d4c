// File names between bytes and text: every name comes back byte for byte.
#include "platform/qt/NativeNames.h"

#include <gtest/gtest.h>

TEST(NativeNames, EveryNameComesBackByteForByte) {
    struct Case {
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"plain.jpg", true},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7.png", true},  // é, €, a camera
        {"\xF4\x8F\xBF\xBF", true},                               // U+10FFFF
        {"latin\xE9\xFF.jpg", false},
        {"\xC0\xAF", false},          // an overlong '/'
        {"\xED\xA0\x80", false},      // an encoded surrogate
        {"\xE2\x82", false},          // cut short
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\x80\xBF\xFE", false},      // stray continuation bytes
        {"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const QString text = nativenames::FromBytes(c.bytes);
        EXPECT_EQ(nativenames::ToBytes(text), c.bytes);
        EXPECT_EQ(nativenames::IsUtf8(c.bytes), c.utf8);
        if (c.utf8) {
            EXPECT_EQ(text, QString::fromUtf8(c.bytes.data(), static_cast<qsizetype>(c.bytes.size())));
        } else {
            EXPECT_NE(QString::fromUtf8(c.bytes.data(), static_cast<qsizetype>(c.bytes.size()))
                          .toUtf8()
                          .toStdString(),
                      c.bytes);
        }
    }
    // Shown, a kept byte is U+FFFD and the rest reads as it is.
    EXPECT_EQ(nativenames::ReadableFromBytes("latin\xE9\xFF \xF0\x9F\x93\xB7.jpg"),
              QString::fromUtf8("latin\xEF\xBF\xBD\xEF\xBF\xBD \xF0\x9F\x93\xB7.jpg"));
}
