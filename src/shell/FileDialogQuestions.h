#pragma once
// What the program's file dialogs share: the name filter Qt's dialog gets for one entry, the
// two questions a chosen name can raise, asked through the question service, the name box
// that selects the names the dialog puts in, a file list that never reads a listed file, and
// what a name the user accepts stands for.
#include <QFileDialog>
#include <QString>
#include <QStringList>

class QLineEdit;
class QWidget;

namespace filedialog {

// Qt's file dialog as every Open and Save dialog of the program builds on it, so that each takes
// the name the user accepts (typed, or picked in the list) alike. A folder that stands is
// entered, typed with or without "/" at its end. In a Save dialog a name without a dot gets the
// extension SaveExtension gives; a name that ends in "/" names a folder and is kept as typed, so
// that the save refuses it with the system's reason under the name the user gave. Then the
// dialog checks and asks what it has to (Takes), and closes once that lets it.
// A Save dialog gets no default suffix of Qt's: Qt's dialog adds it to every typed name it does
// not find to be a folder, and looks for that folder from the program's working folder instead of
// the dialog's, so that "sub" beside the folder "sub" became "sub.png".
class ProgramFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The files the dialog closed with at its last accept, as it took them.
    const QStringList& chosen() const { return chosen_; }

protected:
    void accept() override;
    // The extension, without its dot, that a Save dialog adds to a name without one; none when
    // empty.
    virtual QString SaveExtension() const = 0;
    // Whether the dialog closes with `files`: what it checks, and asks the user, about them.
    virtual bool Takes(const QStringList& files) = 0;
    void ForgetChosen() { chosen_.clear(); }

private:
    QStringList chosen_;
};

// "Description (patterns)" for Qt's dialog, which hides the part in parentheses, so that the
// type list shows the description as given. Patterns are separated by ";" in `patterns`.
QString NameFilter(const QString& description, const QString& patterns);

// "<name>\nFile not found. ..." for a file the user named that does not exist.
void ReportFileNotFound(const QString& path, const QString& title, QWidget* dialog);

// Whether a Save dialog asks before it takes `path`: when it names something that exists, but for
// a named pipe, a socket or a device (or a link to one), and for a name behind a link the save does
// not follow (another user's in a shared folder, sharedlinks::FollowLinks), which the save refuses
// at once with its own message, as it does a folder.
bool AsksToReplace(const QString& path);

// "<name> already exists. Do you want to replace it?"; true when the user answered Yes.
bool ReplaceAgreed(const QString& path, const QString& title, QWidget* dialog);

// The dialog's name box, where a name is typed; null in a dialog without one.
QLineEdit* NameBox(const QFileDialog& dialog);

// From now on a name the dialog puts into its name box (the one it was given, a file picked in
// the list) is selected, as in desktop file dialogs, so that a path the user types replaces it
// instead of following it. What the user types stays as typed.
void SelectFilledNames(QFileDialog& dialog);

// From now on the dialog names each listed file's type, and picks its icon, from the file's name
// alone, so that listing a folder opens none of its files. Called as the dialog is made, before
// it lists a folder.
void NameTypesByName(QFileDialog& dialog);

}  // namespace filedialog
