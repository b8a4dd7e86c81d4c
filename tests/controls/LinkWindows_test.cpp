// The link windows: every link opens its page and leaves the window open; "Close" hides the
// window, "Cancel" unloads it; a missing browser is reported and the window stays.
#include "controls/LinkWindows.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <functional>

#include "ControlsTestUtil.h"
#include "controls/CandyButton.h"
#include "platform/Globals.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/OpenUrl.h"

using namespace controlstest;

namespace {

// Hides and Unloads differ in what IfLoaded() gives afterwards: the same window, now invisible, or
// nullptr.
enum class After { Stays, Hides, Unloads };

// One row of the click table. The std::function members hide the window's class, so rows for
// different window classes fit in one array.
struct LinkCase {
    std::string name;
    std::function<QWidget*()> show;    // loads and shows the window, giving the control
    std::function<QDialog*()> loaded;  // the loaded window, or nullptr
    QString url;                       // empty: no page opens
    After after;
};

// Builds a row for window class W. Nothing is loaded here: W::Get() runs only when the row's show
// is called, so building the table has no effect on the windows. The control getter is captured by
// value because the row outlives this call. A null url becomes an empty QString, which the loop
// takes to mean that no page opens.
template <class W>
LinkCase Case(const char* name, std::function<QWidget*(W*)> control, const char* url, After after) {
    return {name,
            [control] {
                W* w = W::Get();
                w->show();
                return control(w);
            },
            [] { return static_cast<QDialog*>(W::IfLoaded()); }, url ? QString(url) : QString(), after};
}

// Push buttons are clicked through click(); any other widget gets a real press and release at its
// centre, both at the same point so that they form one click.
void Click(QWidget* control) {
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        button->click();
        return;
    }
    const QPoint centre = control->rect().center();
    press(control, centre);
    release(control, centre);
}

// Leaves none of the five windows behind for the next test. IfLoaded() is used throughout because
// it gives nullptr for a window that is not there, and it is asked again after the hiding so no
// pointer from the loop is reused. The last call carries out pending deleteLater() requests, which
// would otherwise wait for an event loop that the tests do not run.
void UnloadAll() {
    for (QDialog* d : std::initializer_list<QDialog*>{frmForums::IfLoaded(), frmGallery::IfLoaded(),
                                                      frmTutorials::IfLoaded(), frmWebsite::IfLoaded(),
                                                      frmView::IfLoaded()})
        if (d) d->hide();
    if (auto* w = frmForums::IfLoaded()) frmForums::Unload(w);
    if (auto* w = frmGallery::IfLoaded()) frmGallery::Unload(w);
    if (auto* w = frmTutorials::IfLoaded()) frmTutorials::Unload(w);
    if (auto* w = frmWebsite::IfLoaded()) frmWebsite::Unload(w);
    if (auto* w = frmView::IfLoaded()) frmView::Unload(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Replaces the browser lookup and the URL opener with lambdas, so a click ends in the opened list
// instead of a real browser. The members browser and accepts are the answers those lambdas give; a
// URL is recorded even when accepts is false.
class LinkWindows : public ::testing::Test {
protected:
    QList<QUrl> opened;
    bool browser = true;
    bool accepts = true;

    void SetUp() override {
        QuestionService::instance().setScripted(true);
        QuestionService::instance().clear();
        // Both lambdas read the members at each call, so a test can change browser or accepts
        // between clicks.
        weblaunch::SetBrowserFinderForTests([this] { return browser; });
        desktop::SetOpenerForTests([this](const QUrl& u) {
            opened << u;
            return accepts;
        });
    }
    void TearDown() override {
        // The windows go first, while the recording opener is still in place. The empty functions
        // then replace the lambdas, which point to this fixture and must not outlive it.
        UnloadAll();
        weblaunch::SetBrowserFinderForTests({});
        desktop::SetOpenerForTests({});
        QuestionService::instance().clear();
    }
};

TEST_F(LinkWindows, EachControlOpensItsPageAndLeavesTheWindowAsDesigned) {
    const LinkCase cases[] = {
        Case<frmForums>(
            "forums welcome", [](frmForums* w) -> QWidget* { return w->Label2; }, kSecondaryWebAddress,
            After::Stays),
        Case<frmForums>(
            "forums picture", [](frmForums* w) -> QWidget* { return w->Image2; }, kForumWebAddress,
            After::Stays),
        Case<frmForums>(
            "forums link", [](frmForums* w) -> QWidget* { return w->Label1; }, kForumWebAddress,
            After::Stays),
        Case<frmForums>(
            "forums close", [](frmForums* w) -> QWidget* { return w->Command1; }, nullptr, After::Hides),
        Case<frmGallery>(
            "gallery welcome", [](frmGallery* w) -> QWidget* { return w->Label2; }, kSecondaryWebAddress,
            After::Stays),
        Case<frmGallery>(
            "gallery picture", [](frmGallery* w) -> QWidget* { return w->Image2; }, kGalleryWebAddress,
            After::Stays),
        Case<frmGallery>(
            "gallery link", [](frmGallery* w) -> QWidget* { return w->Label1; }, kGalleryWebAddress,
            After::Stays),
        Case<frmGallery>(
            "gallery close", [](frmGallery* w) -> QWidget* { return w->Command1; }, nullptr, After::Hides),
        Case<frmTutorials>(
            "tutorials welcome", [](frmTutorials* w) -> QWidget* { return w->Label2; }, kSecondaryWebAddress,
            After::Stays),
        Case<frmTutorials>(
            "tutorials button", [](frmTutorials* w) -> QWidget* { return w->btnClcik; },
            "https://www.lumarind.example/tutorials/Content/corveltut.htm", After::Stays),
        Case<frmTutorials>(
            "tutorials picture", [](frmTutorials* w) -> QWidget* { return w->Image2; }, kForumWebAddress,
            After::Stays),
        Case<frmTutorials>(
            "tutorials cancel", [](frmTutorials* w) -> QWidget* { return w->btnCancel; }, nullptr,
            After::Unloads),
        Case<frmWebsite>(
            "website welcome", [](frmWebsite* w) -> QWidget* { return w->Label2; }, kSecondaryWebAddress,
            After::Stays),
        Case<frmWebsite>(
            "website button", [](frmWebsite* w) -> QWidget* { return w->btnClick; }, kProductWebAddress,
            After::Stays),
        Case<frmWebsite>(
            "website picture", [](frmWebsite* w) -> QWidget* { return w->Image2; }, kForumWebAddress,
            After::Stays),
        Case<frmWebsite>(
            "website cancel", [](frmWebsite* w) -> QWidget* { return w->btnCancel; }, nullptr,
            After::Unloads),
        Case<frmView>(
            "view picture", [](frmView* w) -> QWidget* { return w->Image1; }, nullptr, After::Stays),
        Case<frmView>(
            "view close", [](frmView* w) -> QWidget* { return w->Command2; }, nullptr, After::Hides),
    };
    // Rows share the windows: one left open or hidden by a row is shown again by the next row of
    // its class.
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        QWidget* control = c.show();
        // Taken before the click to compare with afterwards. In an Unloads row the window may be
        // deleted by then, so that branch does not touch this pointer.
        QDialog* window = c.loaded();
        Click(control);
        // Finishes a deferred deletion now, so that loaded() is asked about the final state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        if (c.url.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty());
        } else {
            // Exactly one URL: this guards the index below and also catches a click that opens its
            // page twice.
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened[0], QUrl(c.url));
        }
        switch (c.after) {
            case After::Stays:
                // Proves the window is still the same object before isVisible() is called on it.
                ASSERT_EQ(c.loaded(), window);
                EXPECT_TRUE(window->isVisible());
                break;
            case After::Hides:
                ASSERT_EQ(c.loaded(), window);  // loaded still: the next showing reuses it
                EXPECT_FALSE(window->isVisible());
                break;
            case After::Unloads:
                EXPECT_EQ(c.loaded(), nullptr);
                break;
        }
        // A successful click reports nothing. The history is not cleared between rows, so one
        // stray message also fails the rows after it.
        EXPECT_TRUE(QuestionService::instance().history().empty());
    }
}

// The windows are loaded but not shown, so the texts must be set by loading alone. Comparison is
// exact, spelling included, and a change of wording has to be made here as well.
TEST_F(LinkWindows, DesignedTextsAreKept) {
    EXPECT_EQ(frmForums::Get()->windowTitle(), "Lumarind Community");
    EXPECT_EQ(frmForums::Get()->Label2->text(), "Welcome to Lumarind Online Community:");
    EXPECT_EQ(frmForums::Get()->Label3[0]->text(), "Discuss Lumarind and digital images");
    EXPECT_EQ(frmForums::Get()->Label3[1]->text(), "(internet connection required)");
    EXPECT_EQ(frmGallery::Get()->Label1->text(), "Go to Digitial Photo Gallery");
    EXPECT_EQ(frmTutorials::Get()->btnClcik->objectName(), "btnClcik");
    EXPECT_EQ(frmTutorials::Get()->btnClcik->Caption(), "Online Tutorials");
    EXPECT_EQ(frmWebsite::Get()->btnClick->Caption(), "Go to website");
    EXPECT_EQ(frmView::Get()->windowTitle(), "Quick Optimizer");
    EXPECT_EQ(frmView::Get()->Label3->text(), "Pictures successfully resized!");
    EXPECT_FALSE(frmForums::Get()->Image2->pixmap().isNull());  // the shipped pictures load
    EXPECT_FALSE(frmView::Get()->Image1->pixmap().isNull());
}

// Covers the two points of failure in turn: no browser is found, or one is found but the opener
// refuses the URL. Each has its own text and title.
TEST_F(LinkWindows, FailedLaunchIsReportedAndTheWindowStays) {
    struct Case {
        bool browser, accepts;
        const char* text;
        const char* title;
    } cases[] = {{false, true, "Could not find associated Browser", "Browser Not Found"},
                 {true, false, "Web Page not Opened", "URL Failed"}};
    frmForums* forums = frmForums::Get();
    forums->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this the second row would find two messages and fail the size check.
        QuestionService::instance().clear();
        browser = c.browser;
        accepts = c.accepts;
        Click(forums->Label1);
        ASSERT_EQ(QuestionService::instance().history().size(), 1u);
        EXPECT_EQ(QuestionService::instance().history()[0].text, c.text);
        EXPECT_EQ(QuestionService::instance().history()[0].title, c.title);
        EXPECT_EQ(frmForums::IfLoaded(), forums);
        EXPECT_TRUE(forums->isVisible());
    }
}

TEST_F(LinkWindows, CommunityShowsModallyThroughTheQuestionService) {
    // The queued function plays the user while the dialog is up, and its return value becomes the
    // result of ShowCommunity(). The reference cast throws std::bad_cast if a different dialog
    // arrives.
    QuestionService::instance().queueDialog([](QDialog& d) {
        auto& forums = dynamic_cast<frmForums&>(d);
        EXPECT_EQ(forums.parentWidget(), nullptr);
        Click(forums.Label1);
        forums.Command1->click();
        return forums.result();
    });
    EXPECT_EQ(frmForums::ShowCommunity(), QDialog::Rejected);
    ASSERT_EQ(QuestionService::instance().history().size(), 1u);
    EXPECT_EQ(QuestionService::instance().history()[0].kind, "frmForums");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(kForumWebAddress));
    // Closing only hides the window, so it must still be loaded after the modal call; the check
    // also guards the dereference below.
    ASSERT_NE(frmForums::IfLoaded(), nullptr);
    EXPECT_FALSE(frmForums::IfLoaded()->isVisible());
}

TEST_F(LinkWindows, ViewOpensTheSlideShowPageAsALocalFile) {
    const std::string saved = gOutputFolder;
    // The space and the # show that the path is turned into a URL as a file path. Parsed as URL
    // text, "#1/slideshow.htm" would become the fragment and toLocalFile() would lose it.
    gOutputFolder = "/tmp/out put #1/";
    frmView::Get()->ViewSlideShow();
    // The global is restored before the first ASSERT, which could otherwise leave the test early
    // with the changed folder still set.
    gOutputFolder = saved;
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_EQ(opened[0].toLocalFile(), "/tmp/out put #1/slideshow.htm");
}

}  // namespace
