#pragma once
// The update check: asks the update service for the latest version number, compares it with
// the installed one and either says the program is up to date or describes the new version
// and offers to open its download page in the browser. The service's base address is the
// setting "Update"/"Server"; only plain text is fetched and shown, and nothing downloaded is
// run.
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

class frmCheck : public QDialog {
    Q_OBJECT
public:
    // The one check window of the process, created on first use.
    static frmCheck& Get();
    // Forgets the window (tests: a fresh one for the next check).
    static void Unload();

    // Runs one complete check. When the user accepts closing the program for the update, the
    // program is ended (basThumbs::End) and this returns at once.
    void DoIt();

    // Version numbers are compared part by part as numbers, so 10.0 is newer than 2.0 and
    // 4.10 newer than 4.9; missing parts count as 0. Empty when the text is not a version
    // number (digits separated by single full stops).
    static std::optional<std::vector<long long>> ParseVersion(const QString& text);
    static int CompareVersions(const std::vector<long long>& a, const std::vector<long long>& b);

    // The time limit of each request to the update service.
    static void SetTimeLimitMs(int ms);

    // What the last check found, as the window keeps it between checks.
    QString latestVersion() const { return latestVersion_; }
    QString updateText() const { return updateText_; }
    qint32 downloadSize() const { return downloadSize_; }
    QString Cancel() const { return cancel_; }

    QLabel* lblAction = nullptr;
    QLabel* lblSize = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    explicit frmCheck(QWidget* parent = nullptr);
    void cmdCancel_Click();
    void runCheck();
    // The installed version to compare with: this build's own version while the stored stamp
    // is the one this build writes (the stamp joins minor and revision and cannot be split
    // again), otherwise the stored text.
    QString installedVersionText() const;

    QString installedVersion_;
    QString fetchedText_;
    QString latestVersion_;
    QString updateText_;
    qint32 downloadSize_ = 0;
    QString downloadFileName_;
    QString cancel_;
    bool running_ = false;
};

// A window of the update feature that the check hides; nothing in the program shows it.
class frmUpdater : public QDialog {
    Q_OBJECT
public:
    static frmUpdater& Get();
    static frmUpdater* IfLoaded();

    QLabel* Label1 = nullptr;
    QPushButton* cmdAbout = nullptr;

private:
    explicit frmUpdater(QWidget* parent = nullptr);
};

namespace updatecheck {
// One plain HTTP request with a time limit. `ok` is false when no answer arrived (no
// connection, refused, timed out, or a status other than 2xx).
struct HttpAnswer {
    bool ok = false;
    int status = 0;
    QByteArray body;
    std::optional<qint64> contentLength;
};
HttpAnswer Request(const QString& url, const QByteArray& verb, int timeLimitMs);
}  // namespace updatecheck
