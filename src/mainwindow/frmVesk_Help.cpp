// The main window's help, About and web commands, and the two text-file routines the web
// slide-show writer uses for its templates and its page.
//
// Web pages open in the default browser through the desktop's opener: the address is handed
// over as one argument, never inside a command line, so no temporary page is needed to find
// the browser.
#include <QAction>
#include <QUrl>
#include <cerrno>
#include <filesystem>
#include <string>

#include "controls/CandyButton.h"
#include "mainwindow/frmVesk.h"
#include "platform/AtomicFile.h"
#include "platform/FileAccess.h"
#include "platform/Settings.h"
#include "platform/qt/QuestionService.h"
#include "shell/HTMHelp.h"
#include "shell/OpenUrl.h"
#include "shell/frmAbout.h"

namespace {

// A file error the way the program reports it: its number and description.
struct FileError {
    int number = 0;
    const char* description = "";
};

FileError ReadError(int err, const std::string& path) {
    switch (err) {
        case ENOENT: {
            // A missing folder on the way is a missing path, not a missing file.
            const std::filesystem::path parent = std::filesystem::path(path).parent_path();
            std::error_code ec;
            if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return {76, "Path not found"};
            return {53, "File not found"};
        }
        case ENOTDIR:
            return {76, "Path not found"};
        case EACCES:
        case EPERM:
        case EISDIR:
        case fileaccess::kNotRegularFile:
            return {75, "Path/File access error"};
        case EMFILE:
        case ENFILE:
            return {67, "Too many files"};
        default:
            return {57, "Device I/O error"};
    }
}

FileError WriteError(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return {76, "Path not found"};
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case fileaccess::kNotRegularFile:
        case EBUSY:
            return {75, "Path/File access error"};
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return {61, "Disk full"};
        default:
            return {57, "Device I/O error"};
    }
}

// The error's description, titled with its number and the program's name.
void ShowFileError(const FileError& e, QWidget* owner) {
    QuestionService::instance().msgBox(
        QString::fromLatin1(e.description), vb::vbOKOnly | vb::vbExclamation,
        QString::number(e.number) + " - " + QString::fromLatin1(settings::kAppName), owner);
}

// The product's contact page.
QString TechSupportAddress() {
    QUrl url(QString::fromLatin1(kProductWebAddress));
    url.setPath("/corvel/index.php");
    url.setQuery("option=com_contact&task=view&contact_id=2&Itemid=30");
    return url.toString();
}

}  // namespace

void frmVesk::connectHelpMenus() {
    if (mHelpMenusConnected) return;
    mHelpMenusConnected = true;
    btnHelp->setToolTip("Get help on using Lumarind");
    connect(btnHelp, &CandyButton::Click, this, [this] { btnHelp_Click(); });
    const auto item = [this](QAction* a, void (frmVesk::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    // "Show &Help" and "&About" are wired with the other menus.
    item(mnuGettingStarted, &frmVesk::mnuGettingStarted_Click);
    item(mnuTechSupp, &frmVesk::mnuTechSupp_Click);
    item(mnuWeb, &frmVesk::mnuWeb_Click);
    item(mnuHalvicksvcs, &frmVesk::mnuHalvicksvcs_Click);
    item(mnuWebSlideShow, &frmVesk::mnuWebSlideShow_Click);
}

void frmVesk::btnHelp_Click() {
    HTMHelp::ShowHelpTopic(1, "welcome.htm", this);
}

void frmVesk::mnuGettingStarted_Click() {
    HTMHelp::ShowHelpTopic(1, "Getting Started.html", this);
}

void frmVesk::mnuhelpshow_Click() {
    HTMHelp::ShowHelpContents(1, this);
}

void frmVesk::mnuAbout_Click() {
    if (frmAbout* shown = frmAbout::IfLoaded(); shown && shown->isVisible()) shown->hide();
    frmAbout* about = frmAbout::Get();
    QuestionService::instance().execDialog(*about);
}

void frmVesk::mnuWeb_Click() {
    OpenUrl(QString::fromLatin1(kProductWebAddress), this);
}

void frmVesk::mnuTechSupp_Click() {
    OpenUrl(TechSupportAddress(), this);
}

void frmVesk::mnuHalvicksvcs_Click() {
    OpenUrl(QString::fromLatin1(kMakerWebAddress), this);
}

// A browser that cannot be started is reported like the menu commands do; the program goes on
// (no picture is lost to a failed web page).
void frmVesk::OpenWebPage(const QString& Address) {
    OpenUrl(Address, this);
}

void frmVesk::mnuWebSlideShow_Click() {
    btnSlideShow_Click();
}

QString frmVesk::ReadFile(const QString& Path) {
    const std::string path = Path.toStdString();
    if (path.empty()) {
        ShowFileError({52, "Bad file name or number"}, this);
        return QString();
    }
    fileaccess::ReadableFile file(path);
    if (!file.isOpen()) {
        ShowFileError(ReadError(file.error(), path), this);
        return QString();
    }
    std::string bytes;
    if (!file.ReadAll(bytes)) ShowFileError(ReadError(errno, path), this);
    return QString::fromUtf8(bytes);
}

bool frmVesk::WriteFile(const QString& Path, const QString& Text) {
    const std::string path = Path.toStdString();
    if (path.empty()) {
        ShowFileError({52, "Bad file name or number"}, this);
        return false;
    }
    const std::string bytes = (Text + "\r\n").toUtf8().toStdString();
    errno = 0;
    if (atomicfile::WriteBytes(path, bytes)) return true;
    ShowFileError(WriteError(errno), this);
    return false;
}
