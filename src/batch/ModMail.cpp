/*
 * Hands pictures to the user's mail program through xdg-email. MailFolderFiles turns file names
 * into full paths and passes them to MailPictures, which gathers them in one message, calls
 * SendMail and shows the text StatusMessage makes of its answer. SendMail checks the attachments
 * before it starts the program, then waits for a limited time with events running, so callers can
 * be re-entered during that wait.
 */
#include "batch/ModMail.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <filesystem>

#include "batch/OutsideProgram.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/RunFolders.h"
#include "platform/qt/NativeNames.h"
#include "platform/qt/QuestionService.h"

namespace fs = std::filesystem;

namespace ModMail {

namespace {

// A hand-over waits this long for xdg-email to finish; one that keeps running longer has plainly
// started the mail program, which holds it until the message is sent.
constexpr int kFinishLimitMs = 15000;

}  // namespace

void AddAttachment(MailMessage& message, const std::string& displayName, const std::string& pathName) {
    message.Attachments.push_back({displayName, pathName});
    // The count has to follow the list, as SendMail stops at the smaller of the two.
    message.AttachmentCount = static_cast<int16_t>(message.Attachments.size());
}

bool MapiSignOn() {
    return !QStandardPaths::findExecutable("xdg-email").isEmpty();
}

int16_t SendMail(MailMessage& message) {
    // One hand-over at a time: a second one while the first waits would start a second mail.
    static bool handingOver = false;
    if (handingOver) return kMailBusy;
    std::vector<std::string> args;
    for (int p = 1; p <= message.AttachmentCount && p <= static_cast<int>(message.Attachments.size()); ++p) {
        const std::string& path = message.Attachments[static_cast<size_t>(p - 1)].PathName;
        std::error_code ec;
        // p counts from 1: a missing second attachment gives 1002, which StatusMessage turns back
        // into index 1.
        if (!fs::is_regular_file(path, ec)) return static_cast<int16_t>(1000 + p);
        args.push_back("--attach");
        // The absolute path keeps the attachment findable by a program whose working directory
        // differs.
        args.push_back(fs::absolute(path, ec).string());
    }
    const QString program = QStandardPaths::findExecutable("xdg-email");
    if (program.isEmpty()) return -2;

    // The application owns it, since it may have to outlive this call when the wait runs out.
    auto* handOver = new OutsideProgram(QCoreApplication::instance());
    if (!handOver->Start(nativenames::ToBytes(program), args)) {
        delete handOver;
        return -2;
    }
    handingOver = true;
    const bool ended = handOver->Wait(kFinishLimitMs);
    // Cleared whether or not the program ended, so a mail program left open does not block the
    // next mail.
    handingOver = false;
    if (!ended) {
        // The mail program holds it: it is left to run and collected when it ends.
        QObject::connect(handOver, &OutsideProgram::Ended, handOver, &QObject::deleteLater);
        return 0;
    }
    // Read before the delete; any status but 0, including -1 for a signal, becomes -2.
    const int status = handOver->ExitStatus();
    delete handOver;
    return status == 0 ? 0 : -2;
}

std::string NewMailFolder() {
    return runfolders::Make(gDataFolder, "mail");
}

QString StatusMessage(int16_t status, int count, const MailMessage& message) {
    if (status == 0)
        return count == 1 ? QString("Your mail program was opened with 1 picture attached.")
                          : QString("Your mail program was opened with %1 pictures attached.").arg(count);
    if (status == kMailBusy)
        return "Your mail program is still being opened with other pictures. Please try again in a moment.";
    // The range check keeps the index inside the list: with 3 attachments only 1001 to 1003 pass,
    // and a -2 falls through to the last text.
    if (status > 1000 && status - 1000 <= static_cast<int>(message.Attachments.size()))
        return QString("The picture to attach could not be found: '%1'. No mail was started.")
            .arg(nativenames::ReadableFromBytes(
                message.Attachments[static_cast<size_t>(status - 1001)].PathName));
    return "No mail program could be started. Please check that a mail program is set up for e-mail "
           "(xdg-email).";
}

int16_t MailPictures(const std::vector<std::pair<std::string, std::string>>& pictures) {
    runfolders::RemoveOld(gDataFolder, "mail", false);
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
    return MailPictures(pictures);
}

}  // namespace ModMail
