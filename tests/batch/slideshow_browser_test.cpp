// A real "Web" run of the wizard, its page opened in a headless Chromium driven through
// chromedriver's WebDriver interface on 127.0.0.1. Skips when Chromium or chromedriver is missing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <chrono>

#include "SlideShowFixture.h"
#include "WizardDriver.h"
#include "platform/qt/Desktop.h"
#include "shell/OpenUrl.h"

namespace {

// One HTTP/1.1 request to 127.0.0.1:port with "Connection: close"; the response body, or
// empty on any failure. Each socket operation gives up after `seconds`.
QByteArray http(int port, const char* method, const QString& path, const QByteArray& body, int seconds = 60) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    timeval tv{seconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray response;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const QByteArray request = QByteArray(method) + " " + path.toUtf8() +
                                   " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                   "Content-Type: application/json\r\nContent-Length: " +
                                   QByteArray::number(body.size()) + "\r\n\r\n" + body;
        if (::send(fd, request.constData(), static_cast<size_t>(request.size()), 0) == request.size()) {
            // The driver may keep the connection open: stop once the body is complete.
            char buf[8192];
            ssize_t n;
            qsizetype expected = -1;
            while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) {
                response.append(buf, static_cast<qsizetype>(n));
                const auto split = response.indexOf("\r\n\r\n");
                if (split < 0) continue;
                if (expected < 0) {
                    const QByteArray head = response.left(split).toLower();
                    const auto at = head.indexOf("content-length:");
                    if (at < 0) continue;
                    expected = head.mid(at + 15, head.indexOf('\n', at) - at - 15).trimmed().toLongLong();
                }
                if (response.size() - split - 4 >= expected) break;
            }
        }
    }
    ::close(fd);
    const auto split = response.indexOf("\r\n\r\n");
    return split < 0 ? QByteArray() : response.mid(split + 4);
}

int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// A chromedriver process and one headless browser session.
class Browser {
public:
    bool start(const QString& chromium, const QString& driver) {
        port_ = freePort();
        driver_.setProgram(driver);
        driver_.setArguments({QString("--port=%1").arg(port_)});
        driver_.setStandardOutputFile(QProcess::nullDevice());
        driver_.setStandardErrorFile(QProcess::nullDevice());
        driver_.start();
        if (!driver_.waitForStarted(10000)) return false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (http(port_, "GET", "/status", {}, 2).isEmpty()) {
            if (std::chrono::steady_clock::now() > until) return false;
            QThread::msleep(100);
        }
        const QJsonObject options{{"binary", chromium},
                                  {"args", QJsonArray{"--headless=new", "--no-sandbox", "--disable-gpu",
                                                      "--disable-dev-shm-usage"}}};
        const QJsonObject caps{
            {"capabilities", QJsonObject{{"alwaysMatch", QJsonObject{{"goog:chromeOptions", options},
                                                                     {"goog:loggingPrefs",
                                                                      QJsonObject{{"browser", "ALL"}}}}}}}};
        session_ = call("POST", "/session", caps).toObject().value("sessionId").toString();
        return !session_.isEmpty();
    }
    ~Browser() {
        if (!session_.isEmpty()) http(port_, "DELETE", "/session/" + session_, {}, 20);
        if (driver_.state() != QProcess::NotRunning) {
            driver_.kill();
            driver_.waitForFinished(5000);
        }
    }
    // A WebDriver command of the session; its "value".
    QJsonValue command(const char* method, const QString& path, const QJsonObject& body = {}) {
        return call(method, "/session/" + session_ + path, body);
    }
    QJsonValue script(const QString& code) {
        return command("POST", "/execute/sync", {{"script", code}, {"args", QJsonArray{}}});
    }
    void click(const QString& css) {
        const QJsonObject element =
            command("POST", "/element", {{"using", "css selector"}, {"value", css}}).toObject();
        ASSERT_FALSE(element.isEmpty()) << css.toStdString();
        command("POST", "/element/" + element.begin().value().toString() + "/click");
    }

private:
    QJsonValue call(const char* method, const QString& path, const QJsonObject& body) {
        const QByteArray reply =
            http(port_, method, path, QJsonDocument(body).toJson(QJsonDocument::Compact));
        return QJsonDocument::fromJson(reply).object().value("value");
    }
    QProcess driver_;
    int port_ = 0;
    QString session_;
};

// What `items` (the start of a script's array, ending in a comma) gives about the picture `i`
// of the page, followed by its width once it has loaded; waits for that up to ten seconds.
QJsonArray LoadedSlide(Browser& browser, const QString& items) {
    QJsonArray now;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        now = browser
                  .script("var i = document.getElementById('slide');" + items +
                          " i.complete ? i.naturalWidth : 0];")
                  .toArray();
        if (!now.isEmpty() && now.last().toInt() > 0) break;
        QThread::msleep(50);
    } while (std::chrono::steady_clock::now() < until);
    return now;
}

// Chromium and chromedriver on PATH, or empty texts.
std::pair<QString, QString> ChromiumAndDriver() {
    QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty()) chromium = QStandardPaths::findExecutable("chromium-browser");
    const QString driver = QStandardPaths::findExecutable("chromedriver");
    if (chromium.isEmpty() || driver.isEmpty()) return {};
    return {chromium, driver};
}

class SlideShowBrowser : public slidetest::SlideShowTest {
protected:
    void TearDown() override {
        wizardtest::Close();
        desktop::SetOpenerForTests(nullptr);
        weblaunch::SetBrowserFinderForTests({});
        gDataFolder = oldData_;
        slidetest::SlideShowTest::TearDown();
    }
    // A real "Web" run of the wizard: the fixture's three pictures as JPEG photos, listed with
    // their captions, kept at their size and converted to PNG, into a new folder. Returns the
    // page that "Preview Slide Show" hands to the desktop's opener.
    std::string WebRun() {
        oldData_ = gDataFolder;
        gDataFolder = data_.folder();
        wizardtest::SeedDataFolder(data_.path());
        const std::filesystem::path photos = work_.path() / "photos", show = work_.path() / "show";
        std::filesystem::create_directories(photos);
        std::filesystem::create_directories(show);
        for (const auto& slide : slides) {
            Picture p;
            EXPECT_EQ(codec::LoadPicture(target.file(slide.name), p), GpStatus::Ok);
            const std::string jpeg = slide.name.substr(0, slide.name.size() - 3) + "jpg";
            EXPECT_EQ(
                codec::SaveJpeg((photos / jpeg).string(), PixelView{p.width, p.height, p.bits.data()}, 95),
                GpStatus::Ok);
        }
        std::string previewed;
        weblaunch::SetBrowserFinderForTests([] { return true; });
        desktop::SetOpenerForTests([&](const QUrl& url) {
            previewed = url.toLocalFile().toStdString();
            return true;
        });
        frmMultiEditWiz& w = wizardtest::Open("Web");
        wizardtest::LeftClick(w.cmdNext);
        w.txtSrcFolder->setText(QString::fromStdString(photos.string()));
        w.txtTgtFolder->setText(QString::fromStdString(show.string()));
        wizardtest::LeftClick(w.cmdNext);
        w.lvDragDrop->clear();
        for (const auto& slide : slides)
            w.AddPictureRow(QString::fromStdString(slide.name.substr(0, slide.name.size() - 3) + "jpg"),
                            "None", "None", QString::fromStdString(slide.caption));
        wizardtest::LeftClick(w.cmdNext);
        w.cboImageType->setCurrentText("PNG (*.png)");
        w.lsvQuickSize->setCurrentItem(w.lsvQuickSize->findItems("Original Size", Qt::MatchExactly).value(0));
        wizardtest::LeftClick(w.cmdNext);
        wizardtest::LeftClick(w.cmdNext);
        EXPECT_EQ(w.CurrentStep, wizardtest::Page::Finish);
        w.btnPreviewSlideShow->click();
        EXPECT_EQ(previewed, (show / "slideshow.htm").string());
        return previewed;
    }

    // A "Web" run of the wizard over every picture of `photos` as the folder page lists them,
    // kept at their size and type, into a new folder; the page written.
    std::string WebRunOfFolder(const std::filesystem::path& photos) {
        oldData_ = gDataFolder;
        gDataFolder = data_.folder();
        wizardtest::SeedDataFolder(data_.path());
        const std::filesystem::path show = work_.path() / "show";
        std::filesystem::create_directories(show);
        frmMultiEditWiz& w = wizardtest::Open("Web");
        wizardtest::LeftClick(w.cmdNext);
        w.txtSrcFolder->setText(QString::fromStdString(photos.string()));
        w.txtTgtFolder->setText(QString::fromStdString(show.string()));
        wizardtest::LeftClick(w.cmdNext);
        wizardtest::LeftClick(w.cmdNext);
        w.lsvQuickSize->setCurrentItem(w.lsvQuickSize->findItems("Original Size", Qt::MatchExactly).value(0));
        wizardtest::LeftClick(w.cmdNext);
        wizardtest::LeftClick(w.cmdNext);
        EXPECT_EQ(w.CurrentStep, wizardtest::Page::Finish);
        return (show / "slideshow.htm").string();
    }

    testsupport::TempDir work_;

private:
    wizardtest::PrivateSettings settings_;
    testsupport::TempDir data_;
    std::string oldData_;
};

TEST_F(SlideShowBrowser, ShowsThePicturesInOrderWithCaptionsAsTypedAndWraps) {
    const auto [chromium, driver] = ChromiumAndDriver();
    if (chromium.isEmpty()) GTEST_SKIP() << "chromium or chromedriver is not installed";

    const std::string page = WebRun();
    ASSERT_FALSE(page.empty());
    Browser browser;
    ASSERT_TRUE(browser.start(chromium, driver)) << "chromedriver did not start a session";
    browser.command("POST", "/url", {{"url", QUrl::fromLocalFile(QString::fromStdString(page)).toString()}});

    // The shown file (decoded from the picture's address), the caption, and the picture's
    // width once it has loaded.
    auto state = [&] {
        const QJsonArray now = LoadedSlide(browser,
                                           "return [decodeURIComponent(i.src.split('/').pop()),"
                                           " document.getElementById('caption').textContent,");
        return std::make_tuple(now[0].toString().toStdString(), now[1].toString().toStdString(),
                               now[2].toInt());
    };
    using S = std::tuple<std::string, std::string, int>;
    const S a{"a.png", "Sea", 40}, b{"b c #1.png", "O'Neil <b>&amp;", 24}, d{"d.png", "", 50};

    EXPECT_EQ(state(), a);
    browser.click("#next");
    EXPECT_EQ(state(), b);
    browser.click("#next");
    EXPECT_EQ(state(), d);
    browser.click("#next");
    EXPECT_EQ(state(), a);
    browser.click("#previous");
    EXPECT_EQ(state(), d);
    browser.click("#previous");
    EXPECT_EQ(state(), b);
    // The caption is text: no element was made from it.
    EXPECT_EQ(browser.script("return document.querySelectorAll('#caption *').length;").toInt(-1), 0);

    // The script came from "SlideShow.js" and nothing reported an error.
    EXPECT_EQ(browser.script("return document.scripts[0].src.split('/').pop();").toString(), "SlideShow.js");
    const QJsonArray log = browser.command("POST", "/se/log", {{"type", "browser"}}).toArray();
    for (const auto& entry : log)
        EXPECT_NE(entry.toObject().value("level").toString(), "SEVERE")
            << entry.toObject().value("message").toString().toStdString();
}

// What the list of the page offers: each entry's shown label and its text (the caption), and
// the list's width in pixels.
std::pair<std::vector<std::pair<std::string, std::string>>, int> Listed(Browser& browser) {
    const QJsonArray got = browser
                               .script(
                                   "var l = document.getElementById('slides');"
                                   " return [Array.from(l.options).map(function (o) {"
                                   " return [o.label, o.text]; }), l.offsetWidth,"
                                   " document.querySelectorAll('#slides *').length];")
                               .toArray();
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& entry : got.at(0).toArray())
        entries.emplace_back(entry.toArray().at(0).toString().toStdString(),
                             entry.toArray().at(1).toString().toStdString());
    // Every element inside the list is one of its entries: no name or caption became markup.
    EXPECT_EQ(got.at(2).toInt(-1), static_cast<int>(entries.size()));
    return {entries, got.at(1).toInt()};
}

TEST_F(SlideShowBrowser, EntriesWithoutACaptionAreListedByTheirFileNameAsText) {
    const auto [chromium, driver] = ChromiumAndDriver();
    if (chromium.isEmpty()) GTEST_SKIP() << "chromium or chromedriver is not installed";
    // A "Web" run gives no captions: every entry would be a blank line of the list.
    const std::filesystem::path photos = work_.path() / "photos";
    std::filesystem::create_directories(photos);
    const std::vector<std::string> names = {"a.jpg", "b c <i>&amp;'x\".jpg"};
    for (const auto& name : names) {
        const Picture p = slidetest::Plain(40, 30, 10, 200, 90);
        ASSERT_EQ(codec::SaveJpeg((photos / name).string(), PixelView{p.width, p.height, p.bits.data()}, 95),
                  GpStatus::Ok);
    }
    const std::string page = WebRunOfFolder(photos);
    Browser browser;
    ASSERT_TRUE(browser.start(chromium, driver)) << "chromedriver did not start a session";
    browser.command("POST", "/url", {{"url", QUrl::fromLocalFile(QString::fromStdString(page)).toString()}});
    LoadedSlide(browser, "return [");

    auto [entries, width] = Listed(browser);
    std::sort(entries.begin(), entries.end());
    const std::vector<std::pair<std::string, std::string>> expected = {{names[0], ""}, {names[1], ""}};
    EXPECT_EQ(entries, expected);
    EXPECT_GT(width, 60) << "the list is wide enough for its names";
    // The caption line stays empty: the name is the list's label only.
    EXPECT_EQ(browser.script("return document.getElementById('caption').textContent;").toString(), "");
}

TEST_F(SlideShowBrowser, ANameThatIsNotUtf8IsListedWrittenAndShownByteForByte) {
    const auto [chromium, driver] = ChromiumAndDriver();
    if (chromium.isEmpty()) GTEST_SKIP() << "chromium or chromedriver is not installed";
    const std::string odd = "latin\xE9\xFF.jpg";
    const std::filesystem::path photos = work_.path() / "photos";
    std::filesystem::create_directories(photos);
    const Picture p = slidetest::Plain(40, 30, 10, 200, 90);
    ASSERT_EQ(codec::SaveJpeg((photos / odd).string(), PixelView{p.width, p.height, p.bits.data()}, 95),
              GpStatus::Ok);

    const std::string page = WebRunOfFolder(photos);
    const std::filesystem::path written = std::filesystem::path(page).parent_path() / odd;
    int w = 0, h = 0;
    ASSERT_EQ(codec::ReadPictureSize(written.string(), w, h), GpStatus::Ok);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(40, 30));
    EXPECT_NE(testsupport::readFile(page).find(
                  " <option value ='latin%E9%FF.jpg' data-src='latin%E9%FF.jpg'></option>"),
              std::string::npos);

    Browser browser;
    ASSERT_TRUE(browser.start(chromium, driver)) << "chromedriver did not start a session";
    browser.command("POST", "/url", {{"url", QUrl::fromLocalFile(QString::fromStdString(page)).toString()}});
    const QJsonArray shown = LoadedSlide(browser, "return [i.src.split('/').pop(),");
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].toString(), "latin%E9%FF.jpg");
    EXPECT_EQ(shown[1].toInt(), 40);
    // Listed by its name, each byte that is not UTF-8 as U+FFFD, as the program shows it.
    const std::vector<std::pair<std::string, std::string>> listed = {{"latin\uFFFD\uFFFD.jpg", ""}};
    EXPECT_EQ(Listed(browser).first, listed);
}

}  // namespace
