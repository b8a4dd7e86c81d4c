#pragma once
// E-mail of pictures: the message record and its hand-over to the user's mail program through
// `xdg-email`, one "--attach" a picture, started with an argument list. The mail program reads
// the attachments later, so copies made for a mail stay in a mail folder of this process until
// the next mail starts or the program ends.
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

// Opens the mail program with the message's attachments, in order. 0 when the program was
// started and exited 0; 1000 + p when attachment p (from 1) does not exist, checked before
// anything starts; -2 when the program cannot be started or reports a failure.
int16_t SendMail(MailMessage& message);

// A new, empty mail folder of this process in the data folder, for the copies of one mail.
std::string NewMailFolder();
// Removes this process's mail folders except `keep` (a folder path ending in '/').
void RemoveMailFolders(const std::string& keep = {});

// What the user is told after a hand-over of `count` pictures that gave `status`.
QString StatusMessage(int16_t status, int count, const MailMessage& message);

// Mails the pictures (display name, full path) in one message and tells the user the outcome;
// earlier mail folders of this process are removed first, except the one named `keep`.
int16_t MailPictures(const std::vector<std::pair<std::string, std::string>>& pictures,
                     const std::string& keep = {});

// Mails the files `names` of `folder` (a run's written pictures), in order, and keeps that
// folder when earlier mail folders are removed.
int16_t MailFolderFiles(const std::string& folder, const std::vector<std::string>& names);

}  // namespace ModMail
