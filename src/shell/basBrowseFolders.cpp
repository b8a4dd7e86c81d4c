/*
 * Runs a folder dialog and links it to a stored setting. The setting supplies the start folder
 * when the caller's is empty or missing, and is overwritten only after a folder was accepted.
 */
#include "shell/basBrowseFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include "platform/Settings.h"
#include "platform/qt/QuestionService.h"
#include "shell/FileDialogQuestions.h"

namespace basBrowseFolders {

QString BrowseFolder(QWidget* Owner, const QString& Prompt, const QString& StartFolder) {
    QString start = StartFolder;
    if (start.isEmpty() || !QFileInfo::exists(start))
        start = QString::fromStdString(settings::GetSetting(settings::kAppName, "Browse", "Last Used", ""));

    QFileDialog dialog(Owner, "Folder Selection");
    dialog.setObjectName("BrowseFolder");
    // The prompt is added to the dialog's own grid layout below, which only Qt's dialog offers; a
    // native one has no such layout.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    filedialog::NameTypesByName(dialog);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The start may exist and still be a file, or the remembered folder may be gone. The dialog
    // then keeps its default directory.
    if (!start.isEmpty() && QFileInfo(start).isDir()) dialog.setDirectory(start);

    // The caller's prompt and the hint below the dialog's own controls.
    auto* prompt = new QLabel(Prompt + "\nSelect or create a folder", &dialog);
    prompt->setObjectName("lblPrompt");
    // The prompt goes in a new last row across all columns, so it moves none of the dialog's
    // controls.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(prompt, grid->rowCount(), 0, 1, grid->columnCount());

    QString chosen;
    if (QuestionService::instance().execDialog(dialog) == QDialog::Accepted) {
        const QStringList folders = dialog.selectedFiles();
        if (!folders.isEmpty()) chosen = QDir::cleanPath(folders.first());
    }
    if (!chosen.isEmpty())
        settings::SaveSetting(settings::kAppName, "Browse", "Last Used", chosen.toStdString());
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    return chosen;
}

}  // namespace basBrowseFolders
