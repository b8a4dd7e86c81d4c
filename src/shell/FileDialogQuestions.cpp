#include "shell/FileDialogQuestions.h"

#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QStringList>

#include "platform/FileAccess.h"
#include "platform/SharedFolderLinks.h"
#include "platform/qt/QuestionService.h"

namespace filedialog {
namespace {

// Qt's own provider reads the start of a file whose name does not settle its type, on the
// window thread: a file that says it is regular but blocks its reader (/proc/kmsg) would hold
// the window for good. This one goes by the name; what is not a regular file Qt names without
// reading it.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override {
        if (!info.isFile()) return QFileIconProvider::icon(info);
        const QMimeType mime = TypeOf(info);
        return QIcon::fromTheme(
            mime.iconName(), QIcon::fromTheme(mime.genericIconName(), icon(QAbstractFileIconProvider::File)));
    }

    QString type(const QFileInfo& info) const override {
        if (!info.isFile()) return QFileIconProvider::type(info);
        const QMimeType mime = TypeOf(info);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeType TypeOf(const QFileInfo& info) const {
        return types_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }

    QMimeDatabase types_;
};

// Keeps a dialog's provider as long as the dialog: a child made after the dialog's folder model,
// so deleted after it.
class ProviderHolder : public QObject {
public:
    explicit ProviderHolder(QObject* dialog) : QObject(dialog) {}
    NameOnlyIconProvider provider;
};

}  // namespace

void ProgramFileDialog::accept() {
    QStringList files = selectedFiles();
    if (files.isEmpty()) return;
    QString& path = files.first();
    if (QFileInfo(path).isDir()) {  // Qt's dialog enters the folder
        QFileDialog::accept();
        return;
    }
    if (acceptMode() == AcceptSave) {
        const QString extension = SaveExtension();
        const QString name = QFileInfo(path).fileName();
        if (!extension.isEmpty() && !name.isEmpty() && !name.contains('.')) path += "." + extension;
    }
    if (!Takes(files)) return;
    chosen_ = files;
    QFileDialog::accept();
}

QString NameFilter(const QString& description, const QString& patterns) {
    QStringList list = patterns.split(';', Qt::SkipEmptyParts);
    // "*.*" means every file; here it would leave out names without a dot.
    for (QString& p : list) {
        if (p.trimmed() == "*.*") p = "*";
    }
    return description + " (" + list.join(' ') + ")";
}

void ReportFileNotFound(const QString& path, const QString& title, QWidget* dialog) {
    QuestionService::instance().msgBox(
        QString("%1\nFile not found.\nPlease verify the correct file name was given.")
            .arg(QFileInfo(path).fileName()),
        vb::vbOKOnly | vb::vbExclamation, title, dialog);
}

bool AsksToReplace(const QString& path) {
    const std::string name = QFile::encodeName(path).toStdString();
    std::string target;
    return QFileInfo::exists(path) && sharedlinks::FollowLinks(name, target) == 0 &&
           fileaccess::ReplaceRefusal(name) != fileaccess::kNotRegularFile;
}

bool ReplaceAgreed(const QString& path, const QString& title, QWidget* dialog) {
    return QuestionService::instance().msgBox(
               QString("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
               vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2, title, dialog) == vb::vbYes;
}

QLineEdit* NameBox(const QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>("fileNameEdit");
}

void SelectFilledNames(QFileDialog& dialog) {
    QLineEdit* name = NameBox(dialog);
    if (!name) return;
    QObject::connect(name, &QLineEdit::textChanged, name, [name] {
        if (!name->isModified()) name->selectAll();
    });
}

void NameTypesByName(QFileDialog& dialog) {
    dialog.setIconProvider(&(new ProviderHolder(&dialog))->provider);
}

}  // namespace filedialog
