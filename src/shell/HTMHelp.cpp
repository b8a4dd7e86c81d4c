#include "shell/HTMHelp.h"

#include "platform/Globals.h"
#include "platform/qt/Desktop.h"
#include "shell/OpenUrl.h"

namespace {

// The page name is the file's name inside the help folder; one that would leave the folder
// is not a page of the help.
bool isPageName(const QString& page) {
    return !page.isEmpty() && !page.contains('/') && !page.contains('\\') && page != "." && page != "..";
}

// The pages are shown by the browser, so help without one says so as the web links do.
void openPage(const QString& path, QWidget* owner) {
    if (!weblaunch::FindBrowser()) {
        weblaunch::ReportBrowserNotFound(owner);
        return;
    }
    if (!desktop::OpenFile(path)) weblaunch::ReportUrlFailed(owner);
}

}  // namespace

namespace HTMHelp {

QString GetHelpFile(int16_t n) {
    if (n != 1 || gDataFolder.empty()) return QString();
    return QString::fromStdString(gDataFolder) + "Corvel5/";
}

// As with the help viewer, a missing page is left to the browser to report.
void ShowHelpContents(int16_t n, QWidget* owner) {
    const QString folder = GetHelpFile(n);
    if (folder.isEmpty()) return;
    openPage(folder + "index.html", owner);
}

void ShowHelpTopic(int16_t n, const QString& page, QWidget* owner) {
    const QString folder = GetHelpFile(n);
    if (folder.isEmpty() || !isPageName(page)) return;
    openPage(folder + page, owner);
}

}  // namespace HTMHelp
