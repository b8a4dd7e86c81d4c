/*
 * Swaps in an opener that records URLs to check what each call hands over, then checks that
 * pending events run on request.
 */
#include "platform/qt/Desktop.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <vector>

TEST(Desktop, OpensAddressesAndFilesAsOneUrl) {
    std::vector<QUrl> opened;
    desktop::SetOpenerForTests([&](const QUrl& u) {
        opened.push_back(u);
        return true;
    });
    EXPECT_TRUE(desktop::OpenUrl(QString("https://example.org/a?b=1&c=2")));
    EXPECT_TRUE(desktop::OpenUrl(QString("www.example.org")));
    EXPECT_TRUE(desktop::OpenFile("/tmp/a dir/x; rm -rf ~.html"));
    // An empty path must fail before reaching the opener; the count of three below confirms it.
    EXPECT_FALSE(desktop::OpenFile(""));
    // Replaced before the ASSERT, which can return early, because the lambda refers to the local
    // vector.
    desktop::SetOpenerForTests({});
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].toString(), "https://example.org/a?b=1&c=2");
    EXPECT_EQ(opened[1].scheme(), "http");
    EXPECT_EQ(opened[1].host(), "www.example.org");
    EXPECT_TRUE(opened[2].isLocalFile());
    EXPECT_EQ(opened[2].toLocalFile(), "/tmp/a dir/x; rm -rf ~.html");
}

TEST(Desktop, DoEventsRunsPendingEvents) {
    bool ran = false;
    // A zero timer fires only when events are processed, not here.
    QTimer::singleShot(0, [&] { ran = true; });
    desktop::DoEvents();
    EXPECT_TRUE(ran);
}
