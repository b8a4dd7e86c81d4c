// The About window and the web page launch with its two failure messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/OpenUrl.h"
#include "shell/frmAbout.h"

namespace {

// Both launch hooks are replaced by lambdas that capture this fixture, so a test steers a launch
// through the two flags and reads the addresses handed to the opener from the list. The flags
// start as true, so a test that sets neither gets a launch that succeeds.
class AboutTest : public ::testing::Test {
protected:
    QList<QUrl> opened;
    bool openerAccepts = true;
    bool browserConfigured = true;

    void SetUp() override {
        QuestionService::instance().setScripted(true);
        QuestionService::instance().clear();
        weblaunch::SetBrowserFinderForTests([this] { return browserConfigured; });
        desktop::SetOpenerForTests([this](const QUrl& u) {
            opened << u;
            return openerAccepts;
        });
    }
    // The hooks must be emptied here because their lambdas hold a pointer to this fixture, which
    // is destroyed right after. A window still loaded is closed through its OK handler, and its
    // deferred deletion is delivered by hand so that the next test starts without it.
    void TearDown() override {
        weblaunch::SetBrowserFinderForTests({});
        desktop::SetOpenerForTests({});
        if (frmAbout* a = frmAbout::IfLoaded()) a->cmdOK_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const std::vector<QuestionService::Record>& asked() { return QuestionService::instance().history(); }
};

TEST_F(AboutTest, ShowsTitleAndTheBuildsVersion) {
    frmAbout* about = frmAbout::Get();
    EXPECT_EQ(about->windowTitle(), "About " + QCoreApplication::applicationName());
    EXPECT_EQ(about->lblTitle->text(), QCoreApplication::applicationName());
    // The macro must be a string literal, since it is joined to the prefix at compile time.
    EXPECT_EQ(about->lblVersion->text(), "Version " LUMARIND_VERSION);
    EXPECT_EQ(about->Tag2(), "306x184");
}

TEST_F(AboutTest, LinksOpenTheProductAndMakerPages) {
    frmAbout* about = frmAbout::Get();
    about->Label3->click();
    about->Label4->click();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(kProductWebAddress));
    EXPECT_EQ(opened[1], QUrl(kMakerWebAddress));
    EXPECT_TRUE(asked().empty());
}

// One launch: the two fixture flags going in, then the message expected and the number of calls to
// the opener. When the text is null the title is not looked at.
struct LaunchCase {
    bool browser;
    bool accepts;
    const char* text;  // the message, or nullptr for none
    const char* title;
    int opens;
};

TEST_F(AboutTest, LaunchReportsEachFailureWithItsMessage) {
    const LaunchCase cases[] = {
        {true, true, nullptr, nullptr, 1},
        {false, true, "Could not find associated Browser", "Browser Not Found", 0},
        {true, false, "Web Page not Opened", "URL Failed", 1},
    };
    for (const LaunchCase& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "success");
        QuestionService::instance().clear();
        opened.clear();
        browserConfigured = c.browser;
        openerAccepts = c.accepts;

        OpenUrl("https://example.org/a page?x=1&y=\"2\"", nullptr);

        // Without a browser the opener is not reached at all, while a refusing opener has been
        // called once before its failure is reported.
        EXPECT_EQ(opened.size(), c.opens);
        if (c.opens) {
            EXPECT_EQ(opened[0].host(), "example.org");
        }
        if (!c.text) {
            EXPECT_TRUE(asked().empty());
            continue;
        }
        ASSERT_EQ(asked().size(), 1u);
        EXPECT_EQ(asked()[0].text, c.text);
        EXPECT_EQ(asked()[0].title, c.title);
        EXPECT_EQ(asked()[0].buttons, vb::vbOKOnly | vb::vbExclamation);
    }
}

TEST_F(AboutTest, CloseImageHidesTheSameWindowOkMakesAFreshOne) {
    frmAbout* first = frmAbout::Get();
    first->show();
    first->imgClose->click();
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(frmAbout::Get(), first);

    // The guarded pointer turns null when the window is destroyed, so it proves the deletion
    // without touching freed memory. Comparing the next window's address with the old one would
    // prove nothing, as the allocator may hand out the same address again.
    QPointer<frmAbout> closed = first;
    first->cmdOK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(frmAbout::IfLoaded(), nullptr);
    EXPECT_NE(frmAbout::Get(), nullptr);
}

TEST_F(AboutTest, SystemInformationIsUnavailableWithoutTheRegistry) {
    // Starts filled so that the check below shows that a failed lookup empties the output.
    QString value = "stale";
    EXPECT_FALSE(frmAbout::GetKeyValue(frmAbout::HKEY_LOCAL_MACHINE,
                                       "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", value));
    EXPECT_TRUE(value.isEmpty());

    frmAbout::Get()->StartSysInfo();
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].text, "System Information Is Unavailable At This Time");
}

}  // namespace
