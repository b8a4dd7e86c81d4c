#include "batch/ModMail.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <filesystem>

#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/qt/QuestionService.h"

namespace fs = std::filesystem;

namespace ModMail {

namespace {

constexpr int kStartTimeoutMs = 10000;
// xdg-email returns once the mail program has the message; a mail program that keeps it
// waiting longer has plainly been started.
constexpr int kFinishTimeoutMs = 15000;

std::vector<std::string>& mailFolders() {
    static std::vector<std::string> folders;
    return folders;
}

void removeAllAtExit() {
    RemoveMailFolders();
}

}  // namespace

void AddAttachment(MailMessage& message, const std::string& displayName, const std::string& pathName) {
    message.Attachments.push_back({displayName, pathName});
    message.AttachmentCount = static_cast<int16_t>(message.Attachments.size());
}

bool MapiSignOn() {
    return !QStandardPaths::findExecutable("xdg-email").isEmpty();
}

int16_t SendMail(MailMessage& message) {
    QStringList args;
    for (int p = 1; p <= message.AttachmentCount && p <= static_cast<int>(message.Attachments.size()); ++p) {
        const std::string& path = message.Attachments[static_cast<size_t>(p - 1)].PathName;
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) return static_cast<int16_t>(1000 + p);
        args << "--attach" << QString::fromStdString(fs::absolute(path, ec).string());
    }
    const QString program = QStandardPaths::findExecutable("xdg-email");
    if (program.isEmpty()) return -2;

    // Parented to the application, so that a mail program still running after the wait is
    // left alone rather than killed with the process object.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start(program, args);
    if (!process->waitForStarted(kStartTimeoutMs)) {
        process->deleteLater();
        return -2;
    }
    if (!process->waitForFinished(kFinishTimeoutMs)) return 0;
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    return ok ? 0 : -2;
}

std::string NewMailFolder() {
    static int serial = 0;
    if (mailFolders().empty()) qAddPostRoutine(removeAllAtExit);
    for (;;) {
        const std::string folder = paths::WithSlash(gDataFolder) + "mail-" + std::to_string(::getpid()) +
                                   "-" + std::to_string(++serial) + "/";
        std::error_code ec;
        if (fs::exists(folder, ec)) continue;
        fs::create_directories(folder, ec);
        if (!ec) mailFolders().push_back(folder);
        return folder;
    }
}

void RemoveMailFolders(const std::string& keep) {
    auto& folders = mailFolders();
    std::erase_if(folders, [&](const std::string& folder) {
        if (!keep.empty() && paths::WithSlash(keep) == folder) return false;
        std::error_code ec;
        fs::remove_all(folder, ec);
        return true;
    });
}

QString StatusMessage(int16_t status, int count, const MailMessage& message) {
    if (status == 0)
        return count == 1 ? QString("Your mail program was opened with 1 picture attached.")
                          : QString("Your mail program was opened with %1 pictures attached.").arg(count);
    if (status > 1000 && status - 1000 <= static_cast<int>(message.Attachments.size()))
        return QString("The picture to attach could not be found: '%1'. No mail was started.")
            .arg(QString::fromStdString(message.Attachments[static_cast<size_t>(status - 1001)].PathName));
    return "No mail program could be started. Please check that a mail program is set up for e-mail "
           "(xdg-email).";
}

int16_t MailPictures(const std::vector<std::pair<std::string, std::string>>& pictures,
                     const std::string& keep) {
    RemoveMailFolders(keep);
    MailMessage message;
    for (const auto& [name, path] : pictures) AddAttachment(message, name, path);
    MapiSignOn();
    const int16_t status = SendMail(message);
    MsgBox(StatusMessage(status, message.AttachmentCount, message),
           status == 0 ? vb::vbOKOnly : vb::vbOKOnly | vb::vbExclamation);
    return status;
}

int16_t MailFolderFiles(const std::string& folder, const std::vector<std::string>& names) {
    const std::string withSlash = paths::WithSlash(folder);
    std::vector<std::pair<std::string, std::string>> pictures;
    for (const auto& name : names) pictures.emplace_back(name, withSlash + name);
    return MailPictures(pictures, withSlash);
}

}  // namespace ModMail
