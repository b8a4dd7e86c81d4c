#pragma once
// E-mail of pictures: the message record and its hand-over to the user's mail program through
// `xdg-email`, one "--attach" a picture, started with an argument list. The windows stay alive
// while the hand-over waits for it. The mail program reads the attachments later, so copies
// made for a mail stay in a mail folder of the data folder for at least a day (RunFolders.h).
#include <QString>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct MailRecipient {
    std::string Address;
    std::string DisplayName;
    int16_t RecipientType = 0;
};

struct MailAttachment {
    std::string DisplayName;  // the name shown in the message
    std::string PathName;     // the file's full path
};

// One message. Recipients, subject and text are kept for callers that fill them; the mail
// program's own window is where the user completes the message.
struct MailMessage {
    std::string MessageId;
    int16_t RecipientCount = 0;
    std::vector<MailRecipient> Recipients;  // positions 1..RecipientCount are [0..count-1]
    int16_t AttachmentCount = 0;
    std::vector<MailAttachment> Attachments;
    std::string Subject;
    std::string NoteText;
    MailRecipient Originator;
};

namespace ModMail {

// Appends one attachment.
void AddAttachment(MailMessage& message, const std::string& displayName, const std::string& pathName);

// True when the mail hand-over program can be started.
bool MapiSignOn();

// SendMail's answer while an earlier hand-over still waits for `xdg-email`: nothing was done.
inline constexpr int16_t kMailBusy = -4;

// Opens the mail program with the message's attachments, in order, letting the window's events
// run meanwhile. 0 when the program was started and exited 0, or still runs after a while (the
// mail program holds it); 1000 + p when attachment p (from 1) does not exist, checked before
// anything starts; -2 when the program cannot be started or reports a failure; kMailBusy when
// another hand-over is still under way.
int16_t SendMail(MailMessage& message);

// A new, empty mail folder in the data folder, for the copies of one mail.
std::string NewMailFolder();

// What the user is told after a hand-over of `count` pictures that gave `status`.
QString StatusMessage(int16_t status, int count, const MailMessage& message);

// Mails the pictures (display name, full path) in one message and tells the user the outcome;
// mail folders a day old or older are removed first.
int16_t MailPictures(const std::vector<std::pair<std::string, std::string>>& pictures);

// Mails the files `names` of `folder` (a run's written pictures), in order.
int16_t MailFolderFiles(const std::string& folder, const std::vector<std::string>& names);

}  // namespace ModMail
