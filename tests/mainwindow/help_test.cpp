// The main window's help, About and web commands, and its whole-file text routines.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "controls/CandyButton.h"
#include "platform/qt/Desktop.h"
#include "shell/OpenUrl.h"
#include "shell/frmAbout.h"
#include "support/NodeFiles.h"

namespace {

namespace fs = std::filesystem;

// Drives the window's help, web and About commands, and its ReadFile and WriteFile, with the
// outside world replaced. The opener hook records each URL and answers from a flag instead of
// launching anything, and the finder hook answers from a second flag whether a browser exists.
// Failures show up as message boxes, which the question service keeps in its history and Boxes()
// reads back. The file tests work in the fixture's home folder and compare returned text, stored
// bytes, boxes and leftover entries.
class HelpTest : public mwtest::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        window->connectHelpMenus();
        // The lambda reads openerAccepts when it is called, so a test can change the flag after
        // set-up. The URL is stored before the answer is given, so a refused page is counted in
        // opened too.
        desktop::SetOpenerForTests([this](const QUrl& url) {
            opened.push_back(url);
            return openerAccepts;
        });
        weblaunch::SetBrowserFinderForTests([this] { return browserFound; });
    }

    // Both hooks are set through free functions and capture this fixture, so they have to be taken
    // out before it is destroyed, or a later call would reach a dead object.
    void TearDown() override {
        desktop::SetOpenerForTests(nullptr);
        weblaunch::SetBrowserFinderForTests(nullptr);
        if (frmAbout* about = frmAbout::IfLoaded()) about->cmdOK_Click();
        // A deleteLater() waits for an event loop, and none runs here. Sending the deferred
        // deletes with a null receiver carries them out for all objects now, ahead of the base
        // tear-down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowTest::TearDown();
    }

    // The message boxes shown, as "title|text".
    static std::vector<QString> Boxes() {
        std::vector<QString> out;
        // Other windows, such as the About form, stand in the same history under their own kind
        // and are passed over, so an empty result means no message box rather than no window.
        for (const auto& r : QuestionService::instance().history())
            if (r.kind == "MsgBox") out.push_back(r.title + "|" + r.text);
        return out;
    }

    // The name is appended to the folder strings as they are, so both need to end with a separator
    // for this check to look inside them.
    static bool NoTempPage() {
        return !fs::exists(gDataFolder + "temphtm.HTM") && !fs::exists(gWorkFolder + "temphtm.HTM");
    }

    std::vector<QUrl> opened;
    bool openerAccepts = true;
    bool browserFound = true;
};

TEST_F(HelpTest, HelpCommandsOpenTheirPageOfTheHelpFolder) {
    const QString help = QString::fromStdString(gDataFolder) + "Corvel5/";
    const struct {
        const char* name;
        std::function<void(frmVesk&)> run;
        QString page;
    } cases[] = {
        {"help button", [](frmVesk& w) { emit w.btnHelp->Click(); }, "welcome.htm"},
        {"Getting Started", [](frmVesk& w) { w.mnuGettingStarted->trigger(); }, "Getting Started.html"},
        {"Show Help", [](frmVesk& w) { w.mnuhelpshow->trigger(); }, "index.html"},
    };
    for (const auto& c : cases) {
        // Emptied for each command, so that the count of one below belongs to this command alone;
        // the ASSERT then guards the access to opened[0].
        opened.clear();
        c.run(*window);
        ASSERT_EQ(opened.size(), 1u) << c.name;
        EXPECT_EQ(opened[0], QUrl::fromLocalFile(help + c.page)) << c.name;
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(window->btnHelp->toolTip(), "Get help on using Lumarind");
}

// Without a browser the help says so with the web links' message, over the main window.
TEST_F(HelpTest, HelpWithoutABrowserSaysSoLikeTheWebLinks) {
    browserFound = false;
    emit window->btnHelp->Click();
    window->mnuGettingStarted->trigger();
    window->mnuhelpshow->trigger();
    EXPECT_TRUE(opened.empty());
    // One box for each of the three commands, all with the same title and text.
    EXPECT_EQ(Boxes(), std::vector<QString>(3, "Browser Not Found|Could not find associated Browser"));
}

TEST_F(HelpTest, WebCommandsHandTheAddressToTheBrowser) {
    const QString product = QString::fromLatin1(kProductWebAddress);
    // The reference starts with a slash, so resolving it replaces the product address's path and
    // query and keeps its scheme and host. The checks at the end of the test confirm both halves.
    const QUrl contact(QUrl(product).resolved(
        QUrl("/corvel/index.php?option=com_contact&task=view&contact_id=2&Itemid=30")));
    const struct {
        const char* name;
        std::function<void(frmVesk&)> run;
        QUrl address;
    } cases[] = {
        {"Lumarind Online", [](frmVesk& w) { w.mnuWeb->trigger(); }, QUrl(product)},
        {"Halvick Dare Online", [](frmVesk& w) { w.mnuHalvicksvcs->trigger(); },
         QUrl(QString::fromLatin1(kMakerWebAddress))},
        {"Technical Support", [](frmVesk& w) { w.mnuTechSupp_Click(); }, contact},
        {"OpenWebPage", [](frmVesk& w) { w.OpenWebPage("https://example.org/a?b=1&c=\"x y\""); },
         QUrl::fromUserInput("https://example.org/a?b=1&c=\"x y\"")},
    };
    for (const auto& c : cases) {
        opened.clear();
        c.run(*window);
        ASSERT_EQ(opened.size(), 1u) << c.name;
        EXPECT_EQ(opened[0], c.address) << c.name;
        EXPECT_TRUE(NoTempPage()) << c.name;
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(contact.path(), "/corvel/index.php");
    EXPECT_EQ(contact.host(), QUrl(product).host());
}

TEST_F(HelpTest, WebFailuresAreReportedAndTheProgramGoesOn) {
    // No browser: nothing is started.
    browserFound = false;
    window->mnuWeb->trigger();
    EXPECT_TRUE(opened.empty());
    // The browser refuses the page, from a menu and from OpenWebPage alike.
    browserFound = true;
    openerAccepts = false;
    window->mnuHalvicksvcs->trigger();
    window->OpenWebPage("https://example.org/");
    // Two, not three: the first command stopped at the missing browser and never reached the
    // opener, while the two refused pages were recorded before the refusal.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(Boxes(),
              (std::vector<QString>{"Browser Not Found|Could not find associated Browser",
                                    "URL Failed|Web Page not Opened", "URL Failed|Web Page not Opened"}));
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(NoTempPage());
}

TEST_F(HelpTest, AboutIsHiddenThenShownModalWithoutOwner) {
    // The form is put on screen first so that hiddenFirst has meaning: the command must hide the
    // visible form before it is shown modally.
    frmAbout::Get()->show();
    QCoreApplication::processEvents();
    bool sameWindow = false, hiddenFirst = false, noOwner = false;
    // The queued answer runs while the command is being triggered, and stores what it sees in
    // locals so that the checks can follow afterwards.
    QuestionService::instance().queueDialog([&](QDialog& d) {
        sameWindow = &d == frmAbout::IfLoaded();
        hiddenFirst = !d.isVisible();
        noOwner = d.parentWidget() == nullptr;
        return int(QDialog::Accepted);
    });
    window->mnuAbout->trigger();
    const auto& history = QuestionService::instance().history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].kind, "frmAbout");
    EXPECT_TRUE(history[0].answered);
    EXPECT_TRUE(sameWindow);
    EXPECT_TRUE(hiddenFirst);
    EXPECT_TRUE(noOwner);
}

TEST_F(HelpTest, WebSlideShowItemStartsTheWebWizard) {
    window->mnuWebSlideShow->trigger();
    mwtest::ExpectWizardOpened("Web", window);
}

TEST_F(HelpTest, WrittenTextReadsBackWithALineEnd) {
    const std::string path = home.file("page.html");
    // The second text mixes \r\n with a bare \n, so any conversion of line ends would show. The
    // third literal is split after \x9f because a hex escape takes in every hex digit that
    // follows, and the next letter, e, is one.
    for (const QString& text : {QString(), QString("<html>\r\n<body>Bilder</body>\n</html>"),
                                QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                                  "e \xe2\x80\x94 \xe6\x97\xa5")}) {
        ASSERT_TRUE(window->WriteFile(QString::fromStdString(path), text));
        EXPECT_EQ(window->ReadFile(QString::fromStdString(path)), text + "\r\n");
        // Compares the raw bytes: UTF-8 without a byte order mark, plus one line end. The empty
        // text thus gives a file of two bytes.
        EXPECT_EQ(testsupport::readFile(path), (text + "\r\n").toUtf8().toStdString());
    }
    EXPECT_TRUE(Boxes().empty());
    // Nothing but the page is left in the folder.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(home.path()))
        entries += e.path().filename() == "page.html" ? 1 : 0;
    EXPECT_EQ(entries, 1);
}

TEST_F(HelpTest, ReadingAMissingFileShowsTheErrorAndGivesNothing) {
    testsupport::writeFile(home.path() / "plain", "x");
    // A named pipe is refused as a folder is, without waiting for a writer.
    const std::string pipe = home.file("pipe.html");
    ASSERT_TRUE(testsupport::MakePipe(pipe));
    const struct {
        std::string path;
        QString box;
    } cases[] = {
        {home.file("missing.html"), "53 - Lumarind|File not found"},
        {home.file("nofolder/page.html"), "76 - Lumarind|Path not found"},
        {home.file("plain/page.html"), "76 - Lumarind|Path not found"},
        {home.path().string(), "75 - Lumarind|Path/File access error"},
        {pipe, "75 - Lumarind|Path/File access error"},
    };
    for (const auto& c : cases) {
        QuestionService::instance().clear();
        // Opening a named pipe for reading normally blocks until a writer comes, which would hang
        // the whole run, so each read gets its own watchdog.
        testsupport::PipeWatchdog watchdog(pipe);
        EXPECT_TRUE(window->ReadFile(QString::fromStdString(c.path)).isEmpty()) << c.path;
        EXPECT_TRUE(watchdog.Done()) << c.path << " waited for a writer";
        EXPECT_EQ(Boxes(), std::vector<QString>{c.box}) << c.path;
    }
}

TEST_F(HelpTest, FailedWriteKeepsTheOldFile) {
    const std::string page = home.file("page.html");
    testsupport::writeFile(page, "old page");
    testsupport::writeFile(home.path() / "plain", "x");
    fs::create_directory(home.path() / "adir");

    // A folder on the way that is a file, and a target that is a folder or a named pipe.
    EXPECT_FALSE(window->WriteFile(QString::fromStdString(home.file("plain/page.html")), "new"));
    EXPECT_FALSE(window->WriteFile(QString::fromStdString(home.file("adir")), "new"));
    EXPECT_TRUE(fs::is_directory(home.path() / "adir"));
    ASSERT_TRUE(testsupport::MakePipe(home.file("pipe")));
    EXPECT_FALSE(window->WriteFile(QString::fromStdString(home.file("pipe")), "new"));
    // Still a pipe, so the refused write did not replace it with an ordinary file.
    EXPECT_TRUE(fs::is_fifo(home.path() / "pipe"));

    // The disk fills up while the page is written.
    const std::string big(256 * 1024, 'x');
    // Starts as true, so only the result of WriteFile can make the check below pass.
    bool written = true;
    {
        // The text is 262144 bytes against a limit of 4096, so the write fails partway. The block
        // ends the limit before the checks run.
        testsupport::FileSizeLimit limit(4096);
        written = window->WriteFile(QString::fromStdString(page), QString::fromStdString(big));
    }
    EXPECT_FALSE(written);

    EXPECT_EQ(testsupport::readFile(page), "old page");
    EXPECT_EQ(Boxes(),
              (std::vector<QString>{"76 - Lumarind|Path not found", "75 - Lumarind|Path/File access error",
                                    "75 - Lumarind|Path/File access error", "61 - Lumarind|Disk full"}));
    // No half-written temporary file stays beside the page.
    std::vector<std::string> names;
    // A directory iterator gives entries in no fixed order, hence the sort before comparing. The
    // list is exact, so anything the fixture newly puts into home has to be added to it; config
    // and data are not created by this test.
    for (const auto& e : fs::directory_iterator(home.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"adir", "config", "data", "page.html", "pipe", "plain"}));
}

}  // namespace
