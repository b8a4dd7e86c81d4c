/*
 * Lets the user pick a folder and an icon file and applies or removes the folder's icon through
 * modIconFolder. The two Select buttons fill the text fields, and the change button reads those
 * fields, so typed paths work as well as browsed ones. Reset stands apart: it asks for its own
 * folder and leaves the fields alone. Failures come back as a reason text, which is shown in a
 * message box.
 */
#include "output/frmICOFldrChng.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "output/modIconFolder.h"
#include "platform/Settings.h"
#include "platform/qt/QuestionService.h"
#include "shell/FileDialogQuestions.h"

namespace {
// Where the icon chooser opens: the folder of the last icon chosen.
constexpr const char* kApp = "Tovrik_App";
constexpr const char* kSection = "Folder_Icon";
constexpr const char* kKey = "InitIconDir";

QString title() {
    return QCoreApplication::applicationName();
}

// The parent given here owns the button, so the caller need not delete it.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& tip,
                    const QRect& r) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setGeometry(r);
    return b;
}
}  // namespace

frmICOFldrChng::frmICOFldrChng(QWidget* parent) : SkinnedWindow(parent, BorderToolWindow) {
    setObjectName("frmICOFldrChng");
    setWindowTitle("Change Folder Icon");
    setWindowIcon(QApplication::windowIcon());
    resize(420, 170);
    Label1 = new QLabel("Select Folder to change:", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(10, 10, 300, 18);
    txtFolder = new QLineEdit(this);
    txtFolder->setObjectName("txtFolder");
    txtFolder->setGeometry(10, 30, 310, 24);
    cmdFolder = button(this, "cmdFolder", "Select", "Browse for Folder", {330, 30, 80, 24});
    Label2 = new QLabel("Select icon( *.ico extension)", this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(10, 62, 300, 18);
    txtIcon = new QLineEdit(this);
    txtIcon->setObjectName("txtIcon");
    txtIcon->setGeometry(10, 82, 310, 24);
    cmdIcon = button(this, "cmdIcon", "Select", "Browse for Icon", {330, 82, 80, 24});
    cmdSetIcon = button(this, "cmdSetIcon", "Change folder icon", QString(), {10, 124, 150, 28});
    cmdReset = button(this, "cmdReset", "&Reset", "Restore default icon", {170, 124, 110, 28});
    cmdExit = button(this, "cmdExit", "Close", "Quit", {290, 124, 120, 28});
    connect(cmdFolder, &QPushButton::clicked, this, &frmICOFldrChng::cmdFolder_Click);
    connect(cmdIcon, &QPushButton::clicked, this, &frmICOFldrChng::cmdIcon_Click);
    connect(cmdSetIcon, &QPushButton::clicked, this, &frmICOFldrChng::cmdSetIcon_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmICOFldrChng::cmdReset_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmICOFldrChng::cmdExit_Click);
}

// Compares the end of the upper-cased path, so the case of the folder name does not matter. A path
// needs at least four characters: "C:/" has three and is refused.
bool frmICOFldrChng::Refused(const QString& folder) {
    const QString upper = folder.toUpper();
    return folder.size() < 4 || upper.endsWith("DESKTOP") || upper.endsWith("RECYCLED");
}

void frmICOFldrChng::cmdFolder_Click() {
    const QString folder = modIconFolder::BrowseForFolder(this, "Change Icon for the Folder");
    // An empty result means that no folder was chosen, and the field keeps its text.
    if (folder.isEmpty()) return;
    if (Refused(folder)) {
        MsgBox("Cannot change icon for this folder\n" + folder, vb::vbCritical, title());
        return;
    }
    txtFolder->setText(folder);
}

// Opens in the remembered folder, or in the home folder when none is stored yet. Leaving the
// dialog without accepting a file changes neither the field nor the setting.
void frmICOFldrChng::cmdIcon_Click() {
    const QString start =
        QString::fromStdString(settings::GetSetting(kApp, kSection, kKey, QDir::homePath().toStdString()));
    QFileDialog dialog(this, "Select Icon File");
    dialog.setObjectName("SelectIconFile");
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    filedialog::NameTypesByName(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter("Icon Files (*.ico)");
    dialog.setDirectory(start);
    if (QuestionService::instance().execDialog(dialog) != QDialog::Accepted) return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return;
    const QString file = files.first();
    txtIcon->setText(file);
    // The folder is stored rather than the file, with a closing slash: choosing "/icons/a.ico"
    // stores "/icons/".
    settings::SaveSetting(kApp, kSection, kKey, (QFileInfo(file).absolutePath() + "/").toStdString());
}

// The icon is checked before the folder. If either does not exist, its chooser opens and the
// method returns, so the user presses the button again once the field is filled. With both
// missing, that takes two rounds before the change is made.
void frmICOFldrChng::cmdSetIcon_Click() {
    const QString icon = txtIcon->text().trimmed();
    const QString folder = txtFolder->text().trimmed();
    if (!modIconFolder::FileExists(icon)) {
        cmdIcon_Click();
        return;
    }
    if (!modIconFolder::FolderExists(folder)) {
        cmdFolder_Click();
        return;
    }
    QString why;
    // The reason is filled in by the callee and shown to the user. On failure the fields keep
    // their text, so that the user can correct it and try again; they are cleared only after
    // success.
    if (!modIconFolder::SetFolderIcon(folder, icon, &why)) {
        // Err.Number 75: path or file access error.
        MsgBox("An error has occured " + title() + "\n" + why, vb::vbCritical, "Error: 75");
        return;
    }
    MsgBox("The icon for the folder \n" + folder + " is changed.\n\nFolder icon is " + icon,
           vb::vbInformation, "Folder Icon changed");
    txtFolder->clear();
    txtIcon->clear();
}

void frmICOFldrChng::cmdReset_Click() {
    const QString folder = modIconFolder::BrowseForFolder(this, "Restore default icon for the folder");
    if (folder.isEmpty()) return;
    // An empty icon entry means there is nothing here to take away, so the user is told so and
    // ResetFolderIcon is not called.
    if (modIconFolder::FolderIcon(folder).trimmed().isEmpty()) {
        MsgBox(
            "The icon for the folder is either the default icon or the icon has been changed with an "
            "external "
            "application that cannot be changed\n" +
                folder,
            vb::vbInformation, title());
        return;
    }
    QString why;
    // Success and failure each end in a message, and the window stays open for another folder.
    if (!modIconFolder::ResetFolderIcon(folder, &why)) {
        MsgBox("An error has occured " + title() + "\n" + why, vb::vbCritical, "Error: 75");
        return;
    }
    MsgBox("Default folder icon Restored\n" + folder, vb::vbInformation, title());
}

void frmICOFldrChng::cmdExit_Click() {
    close();
}
