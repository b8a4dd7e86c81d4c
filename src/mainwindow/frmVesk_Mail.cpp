// E-mail from the main window: the picture on screen, and the files a run wrote.
#include <QString>
#include <filesystem>

#include "batch/ModMail.h"
#include "mainwindow/frmVesk.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/qt/QuestionService.h"
#include "shell/basThumbs.h"
#include "shell/clsFileSystem.h"

void frmVesk::SendMail() {
    // The file on disk is what is sent; with none open there is nothing to attach.
    if (gCurrentFile.empty()) {
        MsgBox("There is no picture to email.");
        return;
    }
    basThumbs::ShowSaveWait(true, "Preparing to email picture...");
    basThumbs::ShowSaveWait(false, "Almost ready to email picture...");
    ModMail::MailPictures({{clsFileSystem().GetFileName(gCurrentFile), gCurrentFile}});
}

void frmVesk::SendMailMultiple(const std::vector<std::string>& writtenFiles) {
    gTargetFolder = paths::WithSlash(gTargetFolder);
    ModMail::MailFolderFiles(gTargetFolder, writtenFiles);
}

void frmVesk::mnuEmail_Click() {
    SendMail();
}
