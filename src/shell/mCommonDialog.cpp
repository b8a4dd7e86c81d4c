#include "shell/mCommonDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "platform/qt/QuestionService.h"
#include "shell/FileDialogQuestions.h"

namespace mCommonDialog {
namespace {

constexpr QChar kNul = QChar(0);

// Every "|" and ":" becomes a NUL, and two NULs close the list.
QString PrepareFilter(const QString& filter) {
    QString prepared = filter;
    prepared.replace('|', kNul).replace(':', kNul);
    return prepared + kNul + kNul;
}

struct Entry {
    QString description;
    QString pattern;
};

// The entries of a NUL-separated filter; an empty description ends the list.
std::vector<Entry> EntriesOf(const QString& prepared) {
    const QStringList fields = prepared.split(kNul);
    std::vector<Entry> entries;
    for (qsizetype i = 0; i < fields.size() && !fields[i].isEmpty(); i += 2)
        entries.push_back({fields[i], i + 1 < fields.size() ? fields[i + 1] : QString()});
    return entries;
}

struct Request {
    bool open = true;
    int32_t flags = 0;
    QString fileName;
    QString filter;
    int32_t filterIndex = 0;
    QString initialFolder;
    QString title;
    QString defaultExtension;
    int32_t owner = -1;

    bool has(int32_t flag) const { return (flags & flag) != 0; }
};

class PlainFileDialog : public filedialog::ProgramFileDialog {
public:
    PlainFileDialog(QWidget* owner, const Request& request)
        : ProgramFileDialog(owner),
          request_(request),
          extension_(request.defaultExtension.startsWith('.') ? request.defaultExtension.mid(1)
                                                              : request.defaultExtension) {
        setObjectName("mCommonDialog");
        setOption(QFileDialog::DontUseNativeDialog, true);
        filedialog::NameTypesByName(*this);
        // The overwrite question goes through the question service, when it is asked for.
        setOption(QFileDialog::DontConfirmOverwrite, true);
        setOption(QFileDialog::HideNameFilterDetails, true);
        setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        if (request.open && request.has(OFN_ALLOWMULTISELECT))
            setFileMode(QFileDialog::ExistingFiles);
        else if (request.open && request.has(OFN_FILEMUSTEXIST))
            setFileMode(QFileDialog::ExistingFile);
        else
            setFileMode(QFileDialog::AnyFile);
        setWindowTitle(!request.title.isEmpty() ? request.title : request.open ? "Open" : "Save As");
        // An Open dialog's names get the default extension from Qt's dialog, which checks that the
        // files so named exist; a Save dialog adds it itself (SaveExtension).
        if (request.open) setDefaultSuffix(extension_);
        filedialog::SelectFilledNames(*this);
    }

protected:
    QString SaveExtension() const override { return extension_; }

    bool Takes(const QStringList& files) override {
        const bool mustExist = request_.has(OFN_FILEMUSTEXIST) || request_.has(OFN_ALLOWMULTISELECT);
        for (const QString& file : files) {
            if (request_.open && mustExist && !QFileInfo::exists(file)) {
                filedialog::ReportFileNotFound(file, windowTitle(), this);
                return false;
            }
        }
        const QString& path = files.first();
        return request_.open || !request_.has(OFN_OVERWRITEPROMPT) || !filedialog::AsksToReplace(path) ||
               filedialog::ReplaceAgreed(path, windowTitle(), this);
    }

private:
    Request request_;
    QString extension_;  // the default extension, without its dot
};

QWidget* OwnerOf(int32_t owner) {
    return owner == -1 ? nullptr : QWidget::find(static_cast<WId>(static_cast<uint32_t>(owner)));
}

// Runs the dialog; on a choice fills the outputs and returns true.
bool Run(const Request& request, QString& fileName, QString& fileTitle, QString& filter,
         int32_t& filterIndex) {
    const QString prepared = PrepareFilter(request.filter);
    const std::vector<Entry> entries = EntriesOf(prepared);
    QStringList nameFilters;
    for (const Entry& e : entries) nameFilters << filedialog::NameFilter(e.description, e.pattern);

    PlainFileDialog dialog(OwnerOf(request.owner), request);
    if (!nameFilters.isEmpty()) dialog.setNameFilters(nameFilters);
    if (request.filterIndex >= 1 && request.filterIndex <= nameFilters.size())
        dialog.selectNameFilter(nameFilters[request.filterIndex - 1]);
    if (!request.initialFolder.isEmpty()) dialog.setDirectory(request.initialFolder);
    const QString initial = TrimAtNul(request.fileName);
    if (!initial.isEmpty()) {
        const QFileInfo info(initial);
        if (initial.contains('/')) dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }

    if (QuestionService::instance().execDialog(dialog) != QDialog::Accepted) return false;
    const QStringList files = dialog.chosen();
    if (files.isEmpty()) return false;

    if (files.size() == 1) {
        fileName = files.first();
        fileTitle = QFileInfo(fileName).fileName();
    } else {
        // Several files: the folder they were chosen in, as the list of names starts with it.
        fileName = QFileInfo(files.first()).absolutePath();
        fileTitle.clear();
    }
    // The type list holds the filters in order; the dialog names the chosen one without its
    // patterns, which could be ambiguous.
    const QComboBox* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    const qsizetype chosen = types ? types->currentIndex() : nameFilters.indexOf(dialog.selectedNameFilter());
    filterIndex = chosen >= 0 ? int32_t(chosen + 1) : request.filterIndex;
    filter = FilterEntryAt(prepared, filterIndex);
    return true;
}

// Runs the dialog and writes the arguments back: the choice and the flags used, or after a
// cancel empty texts, no flags and the cancel index of the dialog (-1 Open, 0 Save).
bool Show(const Request& request, QString& fileName, QString& fileTitle, QString& filter,
          int32_t& filterIndex, int32_t& flags) {
    if (Run(request, fileName, fileTitle, filter, filterIndex)) {
        flags = request.flags;
        return true;
    }
    fileName.clear();
    fileTitle.clear();
    filter.clear();
    flags = 0;
    filterIndex = request.open ? -1 : 0;
    return false;
}

// The dialog's own flags are not the caller's to set.
int32_t WithoutHooks(int32_t flags) {
    return flags & ~(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE);
}

}  // namespace

QString TrimAtNul(const QString& text) {
    const qsizetype nul = text.indexOf(kNul);
    return nul < 0 ? text : text.left(nul);
}

QString FilterEntryAt(const QString& Filter, int Index) {
    if (Filter.isEmpty() || Index <= 0) return QString();
    const std::vector<Entry> entries = EntriesOf(Filter);
    if (size_t(Index) > entries.size()) return QString();
    const Entry& e = entries[size_t(Index - 1)];
    return e.description + kNul + e.pattern;
}

bool ShowOpenDialog(QString& FileName, QString& FileTitle, bool& FileMustExist, bool& MultiSelect,
                    bool& ReadOnly, bool& HideReadOnly, QString& Filter, int32_t& FilterIndex,
                    QString& InitialFolder, QString& Title, QString& DefaultExtension, int32_t& OwnerWindow,
                    int32_t& Flags) {
    int32_t flags = WithoutHooks(Flags);
    if (FileMustExist) flags |= OFN_FILEMUSTEXIST;
    if (MultiSelect) flags |= OFN_ALLOWMULTISELECT;
    if (ReadOnly) flags |= OFN_READONLY;
    if (HideReadOnly) flags |= OFN_HIDEREADONLY;
    const Request request{true,          flags, FileName,         Filter,     FilterIndex,
                          InitialFolder, Title, DefaultExtension, OwnerWindow};
    if (!Show(request, FileName, FileTitle, Filter, FilterIndex, Flags)) return false;
    ReadOnly = Flags & OFN_READONLY;
    return true;
}

bool ShowSaveDialog(QString& FileName, QString& FileTitle, bool& OverwritePrompt, QString& Filter,
                    int32_t& FilterIndex, QString& InitialFolder, QString& Title, QString& DefaultExtension,
                    int32_t& OwnerWindow, int32_t& Flags) {
    int32_t flags = WithoutHooks(Flags) | OFN_HIDEREADONLY;
    if (OverwritePrompt) flags |= OFN_OVERWRITEPROMPT;
    const Request request{false,         flags, FileName,         Filter,     FilterIndex,
                          InitialFolder, Title, DefaultExtension, OwnerWindow};
    return Show(request, FileName, FileTitle, Filter, FilterIndex, Flags);
}

}  // namespace mCommonDialog
