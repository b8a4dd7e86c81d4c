#include "shell/HTMHelp.h"

#include "platform/Globals.h"
#include "platform/qt/Desktop.h"

namespace {

// The page name is the file's name inside the help folder; one that would leave the folder
// is not a page of the help.
bool isPageName(const QString& page) {
    return !page.isEmpty() && !page.contains('/') && !page.contains('\\') && page != "." && page != "..";
}

}  // namespace

namespace HTMHelp {

QString GetHelpFile(int16_t n) {
    if (n != 1 || gDataFolder.empty()) return QString();
    return QString::fromStdString(gDataFolder) + "Corvel5/";
}

// As with the help viewer, a missing page is left to the browser to report.
void ShowHelpContents(int16_t n) {
    const QString folder = GetHelpFile(n);
    if (folder.isEmpty()) return;
    desktop::OpenFile(folder + "index.html");
}

void ShowHelpTopic(int16_t n, const QString& page) {
    const QString folder = GetHelpFile(n);
    if (folder.isEmpty() || !isPageName(page)) return;
    desktop::OpenFile(folder + page);
}

}  // namespace HTMHelp
