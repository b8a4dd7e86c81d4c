#include "shell/FileDialogQuestions.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>

#include "platform/qt/QuestionService.h"

namespace filedialog {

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

bool ReplaceAgreed(const QString& path, const QString& title, QWidget* dialog) {
    return QuestionService::instance().msgBox(
               QString("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
               vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2, title, dialog) == vb::vbYes;
}

void SelectFilledNames(QFileDialog& dialog) {
    QLineEdit* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (!name) return;
    QObject::connect(name, &QLineEdit::textChanged, name, [name] {
        if (!name->isModified()) name->selectAll();
    });
}

}  // namespace filedialog
