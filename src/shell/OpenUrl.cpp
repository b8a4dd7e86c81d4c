/*
 * Opens an address in two steps, each with its own failure message: find a default browser, then
 * hand the address to the desktop. A finder set by a test decides the first step alone; otherwise
 * the BROWSER variable and then two desktop tools are asked.
 */
#include "shell/OpenUrl.h"

#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>

#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"

namespace {

// Asks a desktop tool for the default browser: its answer names a .desktop entry, or nothing.
bool toolNamesBrowser(const QString& tool, const QStringList& args) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return false;
    QProcess p;
    p.start(program, args);
    // Also false when the tool could not start. One still running after three seconds is killed,
    // and the second wait lets it end before its QProcess is destroyed.
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    // Exit code 0 with blank output still means that no browser is set.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
           !QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().isEmpty();
}

// Returned by reference, so the setter replaces the very function that FindBrowser calls.
std::function<bool()>& browserFinder() {
    static std::function<bool()> finder;
    return finder;
}

}  // namespace

QString ShownAddress(const char* url) {
    QString s = QString::fromLatin1(url);
    s.remove(QStringLiteral("https://"));
    s.remove(QStringLiteral("http://"));
    // Only one trailing slash goes; slashes inside the path stay.
    if (s.endsWith('/')) s.chop(1);
    return s;
}

namespace weblaunch {

bool FindBrowser() {
    if (browserFinder()) return browserFinder()();
    const char* browserEnv = std::getenv("BROWSER");
    // A variable that is set but empty does not count, and the tools are asked.
    if (browserEnv && *browserEnv) return true;
    return toolNamesBrowser("xdg-settings", {"get", "default-web-browser"}) ||
           toolNamesBrowser("xdg-mime", {"query", "default", "text/html"});
}

void SetBrowserFinderForTests(std::function<bool()> finder) {
    browserFinder() = std::move(finder);
}

bool Launch(const QString& url) {
    return desktop::OpenUrl(url);
}

void ReportBrowserNotFound(QWidget* owner) {
    QuestionService::instance().msgBox("Could not find associated Browser", vb::vbOKOnly | vb::vbExclamation,
                                       "Browser Not Found", owner);
}

void ReportUrlFailed(QWidget* owner) {
    QuestionService::instance().msgBox("Web Page not Opened", vb::vbOKOnly | vb::vbExclamation, "URL Failed",
                                       owner);
}

}  // namespace weblaunch

void OpenUrl(const QString& Url, QWidget* Owner) {
    if (!weblaunch::FindBrowser()) {
        weblaunch::ReportBrowserNotFound(Owner);
        return;
    }
    if (!weblaunch::Launch(Url)) weblaunch::ReportUrlFailed(Owner);
}
