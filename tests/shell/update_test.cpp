// The update check against a small HTTP server on 127.0.0.1 that the test runs itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/Globals.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/MainWindowServices.h"
#include "shell/OpenUrl.h"
#include "shell/basThumbsMain.h"
#include "shell/frmAbout.h"
#include "shell/frmCheck.h"
#include "support/TestSupport.h"

namespace {

using testsupport::ScopedEnv;

// Answers plain HTTP/1.0 requests from a table of paths; records every request line.
class TinyHttpServer : public QObject {
public:
    // With `withLength` false the header carries no Content-Length, so the client learns no size
    // and has only the closing connection to mark the end of the body.
    struct Reply {
        int status = 200;
        QByteArray body;
        bool withLength = true;
    };
    std::map<QByteArray, Reply> replies;
    QList<QByteArray> requests;  // "GET /update/newVersion.txt"

    TinyHttpServer() {
        // Port 0 lets the system pick a free port, which `base()` reads back; the address is
        // therefore known only once the constructor has run.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                // The socket is still emitting its own signal here, so it is deleted later from
                // the event loop and not on the spot.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QString("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    // Collects what a socket sends until the blank line that ends the request header, then sends
    // one reply and closes. A request may arrive in several pieces, and each readyRead adds to
    // that socket's buffer until the header is whole.
    void serve(QTcpSocket* s) {
        QByteArray& buf = pending_[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n")) return;
        const QList<QByteArray> line = buf.left(buf.indexOf("\r\n")).split(' ');
        // `buf` refers into this map entry and is gone after the erase; `line` holds its own
        // copies, so it must be made first.
        pending_.erase(s);
        if (line.size() < 2) return s->disconnectFromHost();
        const QByteArray method = line[0];
        const QByteArray path = line[1];
        requests << method + " " + path;
        // A path that is not in the table gets a 404. The lookup compares the whole request
        // target, so a query string would have to be part of the key.
        Reply r{404, "not here", true};
        if (auto it = replies.find(path); it != replies.end()) r = it->second;
        QByteArray out = "HTTP/1.0 " + QByteArray::number(r.status) +
                         (r.status == 200 ? " OK" : " Not Found") +
                         "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
        // The length is sent for HEAD as well, although the body is then left out. That is how a
        // HEAD of a 2048-byte reply can tell its size without transferring it.
        if (r.withLength) out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        out += "\r\n";
        if (method != "HEAD") out += r.body;
        s->write(out);
        // Qt closes the socket only after the bytes still waiting from the write above have gone
        // out, so the reply is not cut short.
        s->disconnectFromHost();
    }

    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> pending_;
};

// Only what the check uses of the main window: the clean-up of its work files.
class StandInWindow : public MainWindowServices {
public:
    QWidget widget;
    // Counted so that a test can tell whether the work files were cleared, and how often, by the
    // time the program ends.
    int clearAllDibCalls = 0;
    QWidget* window() override { return &widget; }
    void show() override {}
    QString scaleText() const override { return {}; }
    void setScaleText(const QString&) override {}
    QString newWidthText() const override { return {}; }
    void setNewWidthText(const QString&) override {}
    QString newHeightText() const override { return {}; }
    void setNewHeightText(const QString&) override {}
    void setWidthText(const QString&) override {}
    void setHeightText(const QString&) override {}
    cDib* canvasDib() override { return nullptr; }
    void setCanvasZoom(int) override {}
    void setCanvasFitMode(bool) override {}
    void resizeCanvas() override {}
    QString fileExt() const override { return {}; }
    void setFileExt(const QString&) override {}
    bool dialogPreview() const override { return false; }
    void setDialogPreview(bool) override {}
    void setDialogFitMode(bool) override {}
    void setExtDef(const QString&) override {}
    void openImage(const QString&) override {}
    void openImageOnceAsked(const QString&, const std::function<void()>&) override {}
    bool exportPicture(const QString&) override { return true; }
    void clearAllDib() override { ++clearAllDibCalls; }
    // Whether the other windows let the program end (false: one of them was cancelled).
    bool othersLetGo = true;
    int otherWindowQuestions = 0;
    // Counts each call and answers with `othersLetGo`, so a test can check both that the question
    // was put and that a refusal is obeyed.
    bool otherWindowsMayEnd() override {
        ++otherWindowQuestions;
        return othersLetGo;
    }
};

// The page expected for an accepted offer unless the setting "Version"/"Ver" is "1".
const char* kIndexPage = "/corvel/index.php?option=com_content&task=view&id=54&Itemid=60";

class UpdateTest : public ::testing::Test {
protected:
    testsupport::TempDir home;
    // Must stay below `home`, whose path it takes: members are built in order of declaration and
    // destroyed in reverse, so the directory outlives this setting.
    ScopedEnv configEnv{"XDG_CONFIG_HOME", home.path().string()};
    TinyHttpServer http;
    StandInWindow window;
    QList<QUrl> opened;
    bool openerAccepts = true;
    bool browserConfigured = true;
    int endCalls = 0;
    // Value of the clear counter at the moment the end hook ran. It stays -1 if the hook was not
    // called, which 0, an end without any clearing, could not tell apart.
    int clearsBeforeEnd = -1;

    void SetUp() override {
        QuestionService::instance().setScripted(true);
        QuestionService::instance().clear();
        frmCheck::Unload();
        frmCheck::SetTimeLimitMs(5000);
        mainwindow_services::Reset();
        mainwindow_services::SetFactory([this] { return &window; });
        mainwindow_services::Get();
        // The lambda reads the flag at each call, so a test may change `browserConfigured` after
        // SetUp; `openerAccepts` below works in the same way.
        weblaunch::SetBrowserFinderForTests([this] { return browserConfigured; });
        desktop::SetOpenerForTests([this](const QUrl& u) {
            opened << u;
            return openerAccepts;
        });
        // Empties every hook first; done after setting `end`, it would wipe that one too.
        basThumbs::hooks() = basThumbs::Hooks{};
        basThumbs::hooks().end = [this] {
            ++endCalls;
            clearsBeforeEnd = window.clearAllDibCalls;
        };
        gPictureChanged = false;
        setSetting("Update", "Server", http.base());
        // The installed version most tests start from: a served "1.1" is newer than this and leads
        // to an offer.
        setSetting("Version", "Version", "1.0");
    }
    // The factory, the finder, the opener and the end hook all capture the fixture, so they are
    // withdrawn here, before it is destroyed.
    void TearDown() override {
        frmCheck::Unload();
        mainwindow_services::Reset();
        basThumbs::hooks() = basThumbs::Hooks{};
        weblaunch::SetBrowserFinderForTests({});
        desktop::SetOpenerForTests({});
    }

    static void setSetting(const char* section, const char* key, const QString& value) {
        settings::SaveSetting("Lumarind", section, key, value.toStdString());
    }
    // Replaces an earlier reply for the same path, which lets a test change the server's answer
    // between two checks.
    void serve(const QByteArray& path, const QByteArray& body, int status = 200, bool withLength = true) {
        http.replies[path] = {status, body, withLength};
    }
    // Sets up the three paths a full check asks for. The download body is 2048 bytes long, which
    // shows as "2048bytes" in the size label.
    void serveNewVersion(const QByteArray& latest, const QByteArray& text = "Faster saving.") {
        serve("/update/newVersion.txt", latest);
        serve("/update/updateText.txt", text);
        serve("/download/", QByteArray(2048, 'x'));
    }
    const std::vector<QuestionService::Record>& asked() { return QuestionService::instance().history(); }
    QStringList askedTexts() {
        QStringList t;
        for (const auto& r : asked()) t << r.text;
        return t;
    }
};

const QString kCannotConnect = "Cannot connect to internet for update.";
const QString kUpToDate = "Lumarind is up to date with the latest version!";
const QString kCloseNow = "Lumarind needs to be closed for the new update, would you like to close now?";

// Builds the whole expected question, so the tests also pin its line breaks. For "1.1" it starts
// "There is a new version available v 1.1".
QString offerText(const QString& latest, const QString& text) {
    return "There is a new version available v " + latest + "\r\n\r\nThis update - " + text +
           "\r\n\r\nWould you like to download the new version?";
}

struct CompareCase {
    const char* installed;
    QByteArray served;
    bool offered;
};

TEST_F(UpdateTest, VersionsAreComparedAsNumbersPartByPart) {
    // As text "4.10" would sort before "4.9", but as numbers 10 is above 9, so it is an update.
    // "1.0.0" equals "1.0" because a part that is not there counts as 0, and the line end after it
    // is ignored.
    const CompareCase cases[] = {
        {"1.0", "1.0", false}, {"1.0", "1.0.0\n", false}, {"2.0", "10.0", true},
        {"4.9", "4.10", true}, {"4.10", "4.9", false},    {"1.0", "1.1", true},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " vs " + c.served.toStdString());
        QuestionService::instance().clear();
        setSetting("Version", "Version", c.installed);
        serveNewVersion(c.served);

        frmCheck::Get().DoIt();

        // No answer is queued in this loop, and one box is all that may appear: an offer must not
        // go on to the closing question by itself. The check also guards the index below.
        ASSERT_EQ(asked().size(), 1u);
        if (c.offered) {
            // The offer shows the version without the white space around it in the served file.
            EXPECT_EQ(asked()[0].text, offerText(c.served.trimmed(), "Faster saving."));
            EXPECT_EQ(asked()[0].title, "Update available");
            EXPECT_EQ(asked()[0].buttons, vb::vbYesNo);
        } else {
            EXPECT_EQ(asked()[0].text, kUpToDate);
        }
        EXPECT_FALSE(frmCheck::Get().isVisible());
    }
}

TEST_F(UpdateTest, ThisBuildsOwnStampIsReadAsThisBuildsVersion) {
    // The stamp joins minor and revision ("4.510" for 4.5.10), so it is not compared as text.
    const auto own = basThumbs::ProgramVersion();
    setSetting("Version", "Version", QString::fromStdString(basThumbs::VersionStamp(own)));

    serveNewVersion(basThumbs::VersionText(own).toUtf8());
    frmCheck::Get().DoIt();
    EXPECT_EQ(askedTexts(), QStringList{kUpToDate});

    QuestionService::instance().clear();
    // For 4.5.10 this serves "4.5.11". Were the stamp "4.510" split at its full stop, its second
    // part 510 would beat the 5 served here and no update would be offered.
    const QByteArray nextRevision = QByteArray::number(own.major) + "." + QByteArray::number(own.minor) +
                                    "." + QByteArray::number(own.revision + 1);
    serveNewVersion(nextRevision);
    frmCheck::Get().DoIt();
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].title, "Update available");
}

// Each case must end in the one cannot-connect message. Most bodies are "9.9", newer than the
// installed 1.0, so a check that used the body in spite of the failure would show an offer and be
// caught.
TEST_F(UpdateTest, NoUsableAnswerSaysItCannotConnectOnce) {
    struct Case {
        const char* what;
        QString server;
        int status;
        QByteArray body;
    } cases[] = {
        {"no server configured", "", 200, "9.9"},
        {"nothing listening", "http://127.0.0.1:1", 200, "9.9"},
        {"empty version file", http.base(), 200, ""},
        {"missing version file", http.base(), 404, "9.9"},
        {"a page instead of a number", http.base(), 200, "<html><body>Sign in to the network</body></html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuestionService::instance().clear();
        http.requests.clear();
        setSetting("Update", "Server", c.server);
        // The local server gets the reply even in the cases that point elsewhere, so a request
        // sent to it by mistake would find a usable version.
        serve("/update/newVersion.txt", c.body, c.status);

        frmCheck::Get().DoIt();

        // Comparing the whole list also proves that the message appears once only and that no
        // other box follows it.
        EXPECT_EQ(askedTexts(), QStringList{kCannotConnect});
        EXPECT_EQ(asked()[0].buttons, vb::vbOKOnly);
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_FALSE(frmCheck::Get().isVisible());
        if (c.server.isEmpty()) {
            EXPECT_TRUE(http.requests.isEmpty());
        }
    }
}

TEST_F(UpdateTest, OfferDeclinedOpensNothing) {
    serveNewVersion("1.1");
    QuestionService::instance().queueAnswer(vb::vbNo);
    frmCheck::Get().DoIt();
    EXPECT_EQ(asked().size(), 1u);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(endCalls, 0);
    // Comparing the whole list fixes the order of the requests as well. The download itself is
    // asked for by HEAD only, so its size is known without fetching the 2048 bytes.
    EXPECT_EQ(http.requests, (QList<QByteArray>{"GET /update/newVersion.txt", "GET /update/updateText.txt",
                                                "HEAD /download/"}));
    EXPECT_EQ(frmCheck::Get().lblSize->text(), "2048bytes");
}

TEST_F(UpdateTest, AcceptedOfferOpensTheDownloadTargetOfTheEdition) {
    // The list's type is spelled out because it cannot be deduced from string literals mixed with
    // nullptr, which here stands for a setting that does not exist.
    for (const char* ver : std::initializer_list<const char*>{"1", "0", nullptr}) {
        SCOPED_TRACE(ver ? ver : "missing");
        QuestionService::instance().clear();
        opened.clear();
        if (ver)
            setSetting("Version", "Ver", ver);
        else
            settings::DeleteSetting("Lumarind", "Version", "Ver");
        serveNewVersion("1.1");
        // Answers are used in the order the boxes appear: Yes to the offer, then No to closing.
        QuestionService::instance().queueAnswer(vb::vbYes);
        QuestionService::instance().queueAnswer(vb::vbNo);

        frmCheck::Get().DoIt();

        EXPECT_EQ(askedTexts(), (QStringList{offerText("1.1", "Faster saving."), kCloseNow}));
        EXPECT_EQ(asked()[1].title, "Close Lumarind");
        ASSERT_EQ(opened.size(), 1);
        // Only "1" leads to the program file; "0" and a missing setting both lead to the index
        // page.
        const QString expected =
            http.base() + (ver && QString(ver) == "1" ? "/download/rididaduvu.exe" : kIndexPage);
        EXPECT_EQ(opened[0], QUrl(expected));
        EXPECT_EQ(endCalls, 0);
        EXPECT_EQ(window.clearAllDibCalls, 0);
    }
}

TEST_F(UpdateTest, ClosingForTheUpdateClearsWorkFilesOnlyAfterTheBrowserStarted) {
    serveNewVersion("1.1");
    QuestionService::instance().queueAnswer(vb::vbYes);
    QuestionService::instance().queueAnswer(vb::vbYes);

    frmCheck::Get().DoIt();

    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(endCalls, 1);
    // The end hook saw a count of 1, so the work files had been cleared exactly once before the
    // program ended.
    EXPECT_EQ(clearsBeforeEnd, 1);
}

// Closing for the update asks the other windows' save questions first, as every close of the
// program does; a Cancel there keeps the program and its work files.
TEST_F(UpdateTest, ClosingForTheUpdateAsksTheOtherWindowsFirst) {
    serveNewVersion("1.1");
    window.othersLetGo = false;
    QuestionService::instance().queueAnswer(vb::vbYes);
    QuestionService::instance().queueAnswer(vb::vbYes);

    frmCheck::Get().DoIt();

    EXPECT_EQ(window.otherWindowQuestions, 1);
    // The browser was started all the same; a refusal by another window stops the closing, not the
    // download.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(endCalls, 0);
    EXPECT_EQ(window.clearAllDibCalls, 0);
}

// Both questions are answered with Yes, yet the opener refuses the address. The program must
// neither end nor clear its work files, since the user still has no download.
TEST_F(UpdateTest, FailedBrowserStartKeepsTheProgramAndItsWorkFiles) {
    openerAccepts = false;
    serveNewVersion("1.1");
    QuestionService::instance().queueAnswer(vb::vbYes);
    QuestionService::instance().queueAnswer(vb::vbYes);
    // The third answer is for the failure message, which appears after the closing question.
    QuestionService::instance().queueAnswer(vb::vbOK);

    frmCheck::Get().DoIt();

    ASSERT_EQ(asked().size(), 3u);
    EXPECT_EQ(asked()[2].text, "Web Page not Opened");
    EXPECT_EQ(asked()[2].title, "URL Failed");
    EXPECT_EQ(endCalls, 0);
    EXPECT_EQ(window.clearAllDibCalls, 0);
}

TEST_F(UpdateTest, NoBrowserSaysSoAndAsksNothingMore) {
    browserConfigured = false;
    serveNewVersion("1.1");
    QuestionService::instance().queueAnswer(vb::vbYes);

    frmCheck::Get().DoIt();

    // Two boxes, the offer and this message: without a browser the closing question is not
    // reached.
    ASSERT_EQ(asked().size(), 2u);
    EXPECT_EQ(asked()[1].text, "Could not find associated Browser");
    EXPECT_EQ(asked()[1].title, "Browser Not Found");
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(endCalls, 0);
}

// Three checks on one form, which keeps its size between them: none known gives 0, a reply of 512
// bytes sets 512, and a reply without a length leaves that 512 in place.
TEST_F(UpdateTest, DownloadSizeWithoutContentLengthKeepsThePreviousValue) {
    serveNewVersion("1.1");
    serve("/download/", "", 200, /*withLength=*/false);
    frmCheck::Get().DoIt();
    EXPECT_EQ(frmCheck::Get().lblSize->text(), "0bytes");

    // Differs from the 2048 of `serveNewVersion`, so the value can only come from this reply.
    serve("/download/", QByteArray(512, 'x'));
    frmCheck::Get().DoIt();
    EXPECT_EQ(frmCheck::Get().downloadSize(), 512);

    serve("/download/", "", 200, /*withLength=*/false);
    frmCheck::Get().DoIt();
    EXPECT_EQ(frmCheck::Get().lblSize->text(), "512bytes");
}

TEST_F(UpdateTest, UpdaterWindowOpensTheAboutWindowModeless) {
    frmUpdater& updater = frmUpdater::Get();
    EXPECT_EQ(updater.windowTitle(), "Your Project Starts Here");
    // The click has to return with the about window still open; a modal window would hold the test
    // here until someone closed it.
    updater.cmdAbout->click();
    ASSERT_NE(frmAbout::IfLoaded(), nullptr);
    EXPECT_TRUE(frmAbout::IfLoaded()->isVisible());
    EXPECT_TRUE(asked().empty());
    frmAbout::IfLoaded()->cmdOK_Click();
    // Carries out pending deleteLater calls now, so that a window waiting for its deletion does
    // not live on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// White space around the number is dropped, but a sign, a letter, inner text or an empty part, as
// in "5..1" and "5.", makes the whole text invalid and gives no value.
TEST(VersionNumbers, ParseAcceptsOnlyDigitsAndFullStops) {
    EXPECT_EQ(frmCheck::ParseVersion("4.10"), (std::vector<long long>{4, 10}));
    EXPECT_EQ(frmCheck::ParseVersion(" 5.0.1\r\n"), (std::vector<long long>{5, 0, 1}));
    for (const char* bad : {"", "v5", "5..1", "5.", "<html>", "1.0 beta", "-1.0"})
        EXPECT_FALSE(frmCheck::ParseVersion(bad).has_value()) << bad;
}

}  // namespace
