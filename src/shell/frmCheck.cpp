/*
 * Runs the update check as one sequence on the user interface thread. DoIt guards runCheck against
 * a second start, and runCheck fetches the latest version number, compares it with the installed
 * one through ParseVersion and CompareVersions, and then fetches the description and the download
 * size. Each fetch goes through updatecheck::Request, which waits in a local event loop, so other
 * window events can run in the middle of a check. If the user accepts the offer, the browser opens
 * the target page and the program may end.
 */
#include "shell/frmCheck.h"

#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "platform/Settings.h"
#include "platform/qt/QuestionService.h"
#include "shell/MainWindowServices.h"
#include "shell/OpenUrl.h"
#include "shell/basThumbs.h"
#include "shell/basThumbsMain.h"
#include "shell/frmAbout.h"

namespace {

// The check reads its settings under this name whatever the executable is called.
constexpr const char* kCheckAppName = "Lumarind";
// The version files are a few bytes; anything much larger is not what we asked for.
constexpr qint64 kMaxTextBytes = 64 * 1024;
// Shared by all requests of a check and read anew for each one. SetTimeLimitMs changes it, and a
// value of zero or less brings back 10000.
int gTimeLimitMs = 10000;

frmCheck* gCheck = nullptr;
frmUpdater* gUpdater = nullptr;

// 4260 x 990 twips at 15 twips to the pixel.
constexpr int kWidthPx = 4260 / 15;
constexpr int kHeightPx = 990 / 15;

// The path must bring its own leading slash, as those at the end of the base are removed: "base//"
// and "/update" give "base/update".
QString joinUrl(const QString& base, const QString& path) {
    QString b = base.trimmed();
    while (b.endsWith('/')) b.chop(1);
    return b + path;
}

QString plainText(const QByteArray& body) {
    return QString::fromUtf8(body).trimmed();
}

// Goes through IfLoaded because Get would create the window just to hide it.
void hideUpdater() {
    if (frmUpdater* u = frmUpdater::IfLoaded()) u->hide();
}

}  // namespace

namespace updatecheck {

// Turns Qt's asynchronous request into a call that returns when the answer is in or the time is
// up. Every failure leaves the answer as it was created, with ok false. That includes an HTTP
// error such as 404: Qt reports it as a reply error, so status stays 0. Any verb but HEAD is sent
// as GET.
HttpAnswer Request(const QString& url, const QByteArray& verb, int timeLimitMs) {
    HttpAnswer answer;
    const QUrl target(url, QUrl::StrictMode);
    if (!target.isValid() || (target.scheme() != "http" && target.scheme() != "https")) return answer;

    QNetworkAccessManager manager;
    QNetworkRequest request(target);
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // This limit concerns a transfer that stalls; the timer below limits the whole request, so a
    // slow but steady answer ends as well.
    request.setTransferTimeout(timeLimitMs);
    QNetworkReply* reply = verb == "HEAD" ? manager.head(request) : manager.get(request);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Nothing reads the reply before it has finished, so the bytes available are the whole body so
    // far. A body of 65536 bytes passes; once more are waiting, the abort finishes the reply,
    // which also ends the wait.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (reply->bytesAvailable() > kMaxTextBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    timer.start(timeLimitMs);
    // The wait lets window events run, so the program stays responsive meanwhile.
    if (!reply->isFinished()) loop.exec();

    if (!reply->isFinished()) {
        reply->abort();
    } else if (!tooLarge && reply->error() == QNetworkReply::NoError) {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.ok = answer.status >= 200 && answer.status < 300;
        if (answer.ok) {
            answer.body = reply->read(kMaxTextBytes);
            // A HEAD answer has no body, so this header is the only source of the size. A missing,
            // malformed or negative value leaves contentLength empty.
            if (reply->hasRawHeader("Content-Length")) {
                bool isNumber = false;
                const qint64 n = reply->rawHeader("Content-Length").trimmed().toLongLong(&isNumber);
                if (isNumber && n >= 0) answer.contentLength = n;
            }
        }
    }
    // The reply is deleted here, after its signals have returned and while the manager, its
    // parent, still exists.
    delete reply;
    return answer;
}

}  // namespace updatecheck

frmCheck& frmCheck::Get() {
    if (!gCheck) gCheck = new frmCheck();
    return *gCheck;
}

// Does nothing during a check: runCheck is then still on the stack, waiting in an event loop, and
// would go on with a deleted window.
void frmCheck::Unload() {
    if (gCheck && !gCheck->running_) {
        delete gCheck;
        gCheck = nullptr;
    }
}

void frmCheck::SetTimeLimitMs(int ms) {
    gTimeLimitMs = ms > 0 ? ms : 10000;
}

frmCheck::frmCheck(QWidget* parent) : QDialog(parent) {
    setObjectName("frmCheck");
    setWindowTitle("Check For Updates....");
    auto* layout = new QVBoxLayout(this);
    lblAction = new QLabel("Authenticating, please wait", this);
    lblAction->setObjectName("lblAction");
    lblSize = new QLabel(this);
    lblSize->setObjectName("lblSize");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setMaximum(100);
    ProgressBar1->setValue(0);
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    layout->addWidget(lblAction);
    layout->addWidget(lblSize);
    layout->addWidget(ProgressBar1);
    layout->addWidget(cmdCancel, 0, Qt::AlignRight);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCheck::cmdCancel_Click);
}

// Cancel only records the wish; the request in flight ends by its own time limit.
void frmCheck::cmdCancel_Click() {
    cancel_ = "Cancel";
}

// Splits at the full stops and refuses the whole text if one part is wrong: "4.10" gives {4, 10},
// while "4..1", "4." and "v4" give nothing. The limit of nine digits keeps each part below
// 1,000,000,000, so the conversion cannot overflow.
std::optional<std::vector<long long>> frmCheck::ParseVersion(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    std::vector<long long> parts;
    for (const QString& part : t.split('.')) {
        if (part.isEmpty() || part.size() > 9) return std::nullopt;
        // Compared with '0' and '9' directly because QChar::isDigit also accepts the digits of
        // other scripts.
        for (QChar c : part) {
            if (c < '0' || c > '9') return std::nullopt;
        }
        parts.push_back(part.toLongLong());
    }
    return parts;
}

// The first differing part decides: {4, 10} against {4, 9} gives 1, since 10 is greater than 9.
// The shorter list is read as if filled up with zeros, so {4} and {4, 0} give 0.
int frmCheck::CompareVersions(const std::vector<long long>& a, const std::vector<long long>& b) {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const long long x = i < a.size() ? a[i] : 0;
        const long long y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

QString frmCheck::installedVersionText() const {
    const std::string stored = settings::GetSetting(kCheckAppName, "Version", "Version", "1.0");
    const basThumbs::ProgramVersionParts own = basThumbs::ProgramVersion();
    if (stored == basThumbs::VersionStamp(own)) return basThumbs::VersionText(own);
    return QString::fromStdString(stored);
}

void frmCheck::DoIt() {
    // A check already waiting for the service is not started a second time.
    if (running_) return;
    running_ = true;
    runCheck();
    running_ = false;
}

void frmCheck::runCheck() {
    resize(kWidthPx, kHeightPx);
    lblAction->setText("Authenticating, please wait");
    show();

    installedVersion_ = installedVersionText();
    const QString server =
        QString::fromStdString(settings::GetSetting(kCheckAppName, "Update", "Server", ""));

    // No service address, no answer, an error page or an answer that is not a version number
    // all mean the same to the user: the check could not reach the service.
    updatecheck::HttpAnswer version;
    if (!server.trimmed().isEmpty())
        version = updatecheck::Request(joinUrl(server, "/update/newVersion.txt"), "GET", gTimeLimitMs);
    // A failed request becomes an empty text, which ParseVersion refuses, so the one test below
    // covers every kind of failure.
    fetchedText_ = version.ok ? plainText(version.body) : QString();
    const auto latest = ParseVersion(fetchedText_);
    if (!latest) {
        MsgBox("Cannot connect to internet for update.", vb::vbOKOnly);
        hideUpdater();
        hide();
        return;
    }
    // Stored only after the text has proved to be a version number, so a failed check leaves the
    // result of the one before.
    latestVersion_ = fetchedText_;

    auto installed = ParseVersion(installedVersion_);
    // An equal or older number from the service counts as up to date. An installed version that
    // cannot be parsed counts as 0, so any latest version above 0 is offered.
    if (CompareVersions(*latest, installed.value_or(std::vector<long long>{0})) <= 0) {
        MsgBox("Lumarind is up to date with the latest version!", vb::vbOKOnly);
        hideUpdater();
        hide();
        return;
    }

    const updatecheck::HttpAnswer text =
        updatecheck::Request(joinUrl(server, "/update/updateText.txt"), "GET", gTimeLimitMs);
    // A missing description does not stop the check; the offer then shows an empty text in its
    // place.
    updateText_ = text.ok ? plainText(text.body) : QString();
    const QString ver = QString::fromStdString(settings::GetSetting(kCheckAppName, "Version", "Ver", "0"));
    // Chosen here but opened only after the user has accepted the offer.
    const QString target =
        joinUrl(server, ver == "1" ? "/download/rididaduvu.exe"
                                   : "/corvel/index.php?option=com_content&task=view&id=54&Itemid=60");

    // Only the headers of the download are read, for its size.
    const updatecheck::HttpAnswer head = updatecheck::Request(
        joinUrl(server, "/download/" + downloadFileName_.trimmed()), "HEAD", gTimeLimitMs);
    ProgressBar1->setMaximum(100);
    // downloadSize_ has 32 bits, so a length above 2147483647 is not stored. In that case, or
    // without a length, the earlier value stays.
    if (head.contentLength && *head.contentLength <= std::numeric_limits<qint32>::max())
        downloadSize_ = static_cast<qint32>(*head.contentLength);
    lblSize->setText(QString::number(downloadSize_) + "bytes");

    hide();
    hideUpdater();
    const QString offer = "There is a new version available v " + latestVersion_ + "\r\n\r\n" +
                          "This update - " + updateText_ + "\r\n\r\n" +
                          "Would you like to download the new version?";
    if (MsgBox(offer, vb::vbYesNo, "Update available") != vb::vbYes) {
        hideUpdater();
        return;
    }

    hide();
    // Tested before the question about closing, so the user is not asked to close the program for
    // a page that cannot be opened.
    if (!weblaunch::FindBrowser()) {
        weblaunch::ReportBrowserNotFound(this);
    } else {
        // Only records the decision. The program ends after the browser has been launched; if the
        // launch fails, it stays open even when the user agreed to close.
        bool closeNow = false;
        if (MsgBox("Lumarind needs to be closed for the new update, would you like to close now?",
                   vb::vbYesNo, "Close Lumarind") == vb::vbYes) {
            // Each window's save question comes first, as at any close of the program; a Cancel,
            // or a save that was cancelled or failed, keeps the program open.
            MainWindowServices* w = mainwindow_services::IfLoaded();
            // The order matters: when another window refuses to end, ConfirmSaveChanges is not
            // called. Without a loaded main window it is the only question.
            closeNow = (!w || w->otherWindowsMayEnd()) && basThumbs::ConfirmSaveChanges();
        }
        if (!weblaunch::Launch(target)) {
            weblaunch::ReportUrlFailed(this);
        } else if (closeNow) {
            // The work files go only now that nothing can stop the program from ending.
            if (MainWindowServices* w = mainwindow_services::IfLoaded()) w->clearAllDib();
            basThumbs::End();
            // Returns at once, so this window is not touched again after End.
            return;
        }
    }
    hideUpdater();
    hide();
}

frmUpdater& frmUpdater::Get() {
    if (!gUpdater) gUpdater = new frmUpdater();
    return *gUpdater;
}

frmUpdater* frmUpdater::IfLoaded() {
    return gUpdater;
}

frmUpdater::frmUpdater(QWidget* parent) : QDialog(parent) {
    setObjectName("frmUpdater");
    setWindowTitle("Your Project Starts Here");
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel("Thank-you for taking the time to look at my example. ", this);
    Label1->setObjectName("Label1");
    cmdAbout = new QPushButton("About", this);
    cmdAbout->setObjectName("cmdAbout");
    layout->addWidget(Label1);
    layout->addWidget(cmdAbout);
    // The About window is fetched at the click, not here, so it is created only when wanted, and
    // again if it has been unloaded since.
    connect(cmdAbout, &QPushButton::clicked, this, [] { frmAbout::Get()->show(); });
}
