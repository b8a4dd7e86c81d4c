// The help: where it is looked for, what the contents and topics open, and the pages shipped.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include "platform/Globals.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/HTMHelp.h"
#include "shell/OpenUrl.h"

namespace {

// The shipped pages are read from the source tree, so the tests on them need neither an installed
// copy nor the fixture's data folder.
const QString kShippedHelp = QString(LUMARIND_SOURCE_RESOURCES) + "Corvel5/";

// Every page a window of the program asks for.
const char* const kPagesAskedFor[] = {
    "Getting Started.html",
    "GettingStarted.html",
    "welcome.htm",
    "Tutorial Resizing Pictures.htm",
    "Fix Stretch and Skew.htm",
    "Make it Fit.htm",
    "Web Slide Show Wizard Folder.htm",
    "Tutorial Multi Email Wizard.htm",
    "CD Slide Show Wizard.htm",
};

// Stands in for the browser check and the desktop, so a page that would open is recorded in opened
// and no window appears.
class HelpTest : public ::testing::Test {
protected:
    // Copied while the fixture object is built, before SetUp overwrites the global, so TearDown
    // can put the old value back.
    std::string savedDataFolder = gDataFolder;
    QList<QUrl> opened;
    void SetUp() override {
        // The closing slash is needed: the tests append "Corvel5/" straight to this text.
        gDataFolder = "/home/someone/.local/share/Halvick Dare/Lumarind/";
        weblaunch::SetBrowserFinderForTests([] { return true; });
        QuestionService::instance().setScripted(true);
        QuestionService::instance().clear();
        // Returning true plays a desktop that accepted the page. The function holds a pointer to
        // this fixture, so TearDown must replace it before the fixture is destroyed.
        desktop::SetOpenerForTests([this](const QUrl& u) {
            opened << u;
            return true;
        });
    }
    void TearDown() override {
        gDataFolder = savedDataFolder;
        weblaunch::SetBrowserFinderForTests({});
        desktop::SetOpenerForTests({});
    }
};

TEST_F(HelpTest, HelpLivesInTheDataFolderForNumberOneOnly) {
    EXPECT_EQ(HTMHelp::GetHelpFile(1), QString::fromStdString(gDataFolder) + "Corvel5/");
    EXPECT_EQ(HTMHelp::GetHelpFile(0), QString());
    EXPECT_EQ(HTMHelp::GetHelpFile(2), QString());
}

TEST_F(HelpTest, ContentsAndTopicsOpenTheirPagesAsLocalFiles) {
    HTMHelp::ShowHelpContents(1);
    HTMHelp::ShowHelpTopic(1, "Getting Started.html");
    HTMHelp::ShowHelpTopic(1, "Make it Fit.htm");
    const QString help = QString::fromStdString(gDataFolder) + "Corvel5/";
    // Stops the test here on a wrong count, because the lines below index the list.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(help + "index.html"));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(help + "Getting Started.html"));
    EXPECT_EQ(opened[2], QUrl::fromLocalFile(help + "Make it Fit.htm"));
}

TEST_F(HelpTest, OtherHelpNumbersAndNamesOutsideTheHelpOpenNothing) {
    HTMHelp::ShowHelpContents(2);
    HTMHelp::ShowHelpTopic(2, "welcome.htm");
    // Joined to the help folder, this name would lead one level up, to Lumarind.ini in the data
    // folder itself.
    HTMHelp::ShowHelpTopic(1, "../Lumarind.ini");
    // An empty topic names no page; joined to the help folder it would give the folder alone.
    HTMHelp::ShowHelpTopic(1, "");
    EXPECT_TRUE(opened.isEmpty());
}

// Help is shown by the browser: without one it says so with the web links' message, and when the
// desktop refuses the page it says that; nothing fails silently.
TEST_F(HelpTest, WithoutABrowserOrWhenRefusedHelpSaysSo) {
    // The opener from SetUp still accepts pages, so an empty opened list shows that the browser
    // check comes first.
    weblaunch::SetBrowserFinderForTests([] { return false; });
    HTMHelp::ShowHelpContents(1);
    HTMHelp::ShowHelpTopic(1, "Make it Fit.htm");
    EXPECT_TRUE(opened.isEmpty());
    const auto& history = QuestionService::instance().history();
    // One message for the contents and one for the topic.
    ASSERT_EQ(history.size(), 2u);
    for (const auto& r : history) {
        EXPECT_EQ(r.title, "Browser Not Found");
        EXPECT_EQ(r.text, "Could not find associated Browser");
    }

    // Drops the two messages above, so that the count of 1 below belongs to the refused page.
    QuestionService::instance().clear();
    weblaunch::SetBrowserFinderForTests([] { return true; });
    desktop::SetOpenerForTests([](const QUrl&) { return false; });
    HTMHelp::ShowHelpTopic(1, "welcome.htm");
    ASSERT_EQ(QuestionService::instance().history().size(), 1u);
    EXPECT_EQ(QuestionService::instance().history()[0].title, "URL Failed");
}

// Gives an empty text both for a page that cannot be opened and for an empty one, so callers test
// isEmpty() before looking further.
QString readPage(const QString& name) {
    QFile f(kShippedHelp + name);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

TEST(ShippedHelp, EveryPageAskedForExistsAndIsPlainHtml) {
    for (const char* page : kPagesAskedFor) {
        SCOPED_TRACE(page);
        const QString html = readPage(page);
        // Leaves the whole test at the first missing page; the pages after it are then not
        // checked.
        ASSERT_FALSE(html.isEmpty());
        EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
        // The pattern wants at least one character between the tags, so an empty title fails.
        EXPECT_TRUE(html.contains(QRegularExpression("<title>[^<]+</title>")));
        EXPECT_TRUE(html.contains("</html>"));
        EXPECT_FALSE(html.contains("<script", Qt::CaseInsensitive));
        EXPECT_FALSE(html.contains("javascript:", Qt::CaseInsensitive));
        EXPECT_TRUE(html.contains("href=\"index.html\""));
    }
}

TEST(ShippedHelp, ContentsPageLinksToPagesThatExist) {
    const QString index = readPage("index.html");
    ASSERT_FALSE(index.isEmpty());
    QStringList linked;
    for (const auto& m : QRegularExpression("href=\"([^\"]+)\"").globalMatch(index)) {
        // Links are percent-encoded while file names are not: "Make%20it%20Fit.htm" must become
        // "Make it Fit.htm" before the disk is asked.
        const QString target = QUrl::fromPercentEncoding(m.captured(1).toUtf8());
        linked << target;
        // Each href counts as a file name in the help folder, so a web address or a "#" anchor on
        // the contents page would fail here.
        EXPECT_TRUE(QFile::exists(kShippedHelp + target)) << target.toStdString();
    }
    // Every page is reachable from the contents (the second getting-started name is a copy).
    for (const char* page : kPagesAskedFor) {
        if (QString(page) == "GettingStarted.html") continue;
        EXPECT_TRUE(linked.contains(page)) << page;
    }
}

}  // namespace
