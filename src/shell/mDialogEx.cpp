#include "shell/mDialogEx.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QShowEvent>
#include <QStandardPaths>
#include <memory>
#include <vector>

#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/DialogPlacement.h"
#include "shell/FileDialogQuestions.h"
#include "shell/MainWindowServices.h"
#include "shell/PreviewCanvas.h"
#include "shell/basInitEntry.h"
#include "shell/fDialogEx.h"

namespace mDialogEx {
namespace {

// The dialog grows by this much below, so that the file list gets taller.
constexpr int kExtraHeight = 150;

struct FilterEntry {
    QString description;
    QString pattern;  // as given: "*.jpg" or "*.jpg;*.jpeg"
};

std::vector<FilterEntry> ParseFilter(const QString& filter) {
    const QStringList fields = filter.split('|');
    std::vector<FilterEntry> entries;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) entries.push_back({fields[i], fields[i + 1]});
    return entries;
}

// The name filter handed to the dialog. The patterns follow in parentheses, and the dialog
// hides that part, so the type list shows the description exactly as given.
QString QtNameFilter(const FilterEntry& entry) {
    return filedialog::NameFilter(entry.description, entry.pattern);
}

// The pattern of an entry when it holds a single one ("*.jpg"), else an empty text.
QString SinglePattern(const FilterEntry& entry) {
    return entry.pattern.isEmpty() || entry.pattern.contains(';') ? QString() : entry.pattern;
}

// Whether the type a pattern names ("*.jpg") is written with a quality, so the quality controls
// show for it.
bool TakesQuality(const QString& pattern) {
    const pictureformats::PictureFormat* format = pictureformats::OfWildcard(pattern.toStdString());
    return format && format->hasQuality;
}

using desktop::DoEvents;

class ExtendedFileDialog : public filedialog::ProgramFileDialog {
public:
    ExtendedFileDialog(QWidget* owner, bool open) : ProgramFileDialog(owner), open_(open) {
        setObjectName("mDialogEx");
        setOption(QFileDialog::DontUseNativeDialog, true);
        filedialog::NameTypesByName(*this);
        // The overwrite question goes through the program's question service instead.
        setOption(QFileDialog::DontConfirmOverwrite, true);
        setOption(QFileDialog::HideNameFilterDetails, true);
        setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        Connect();
    }

    // Starts one call as a new dialog starts: the title and types given, no name typed, nothing
    // selected or chosen, no panel yet. The dialog's own reactions wait until Ready.
    void Prepare(const QString& title, std::vector<FilterEntry> entries) {
        preparing_ = true;
        inUse_ = true;
        setWindowTitle(title);
        entries_ = std::move(entries);
        QStringList filters;
        for (const FilterEntry& e : entries_) filters << QtNameFilter(e);
        // The type list starts on its first entry again.
        setNameFilters(filters);
        ForgetChosen();
        lastPreview_.clear();
        setResult(0);
        if (QLineEdit* name = fileNameBox()) name->clear();
        if (auto* list = findChild<QListView*>("listView"); list && list->selectionModel())
            list->selectionModel()->clear();
    }

    void Ready() { preparing_ = false; }

    // Ends a call: the panel goes back to its caller and the dialog is free for the next one.
    void Finish() {
        DetachPanel();
        inUse_ = false;
    }

    bool inUse() const { return inUse_; }

    QComboBox* typeList() const { return findChild<QComboBox*>("fileTypeCombo"); }
    QLineEdit* fileNameBox() const { return filedialog::NameBox(*this); }

    // The pattern of the entry selected in the type list now.
    QString CurrentPattern() const {
        const QComboBox* types = typeList();
        const int index = types ? types->currentIndex() : -1;
        if (index < 0 || size_t(index) >= entries_.size()) return QString();
        return SinglePattern(entries_[size_t(index)]);
    }

    void SelectEntry(int filterIndex) {
        if (filterIndex >= 1 && size_t(filterIndex) <= entries_.size())
            selectNameFilter(QtNameFilter(entries_[size_t(filterIndex - 1)]));
    }

    // Sets `panel` beside the dialog's controls and makes room for it. The room is measured at the
    // first call, on the dialog never shown, and kept: what the controls ask for changes once the
    // dialog has shown, and at a later call it asked for more than a 1024 x 768 screen holds.
    void AttachPanel(fDialogEx* panel) {
        panel_ = panel;
        if (!panel_) return;
        auto* grid = qobject_cast<QGridLayout*>(layout());
        const QSize before = withPanel_.isValid() ? QSize() : sizeHint();
        panelParent_ = panel_->parentWidget();
        panelFlags_ = panel_->windowFlags();
        if (grid) {
            // Every call's panel takes the column the first one was given.
            if (panelColumn_ < 0) panelColumn_ = grid->columnCount();
            grid->addWidget(panel_, 0, panelColumn_, std::max(1, grid->rowCount()), 1, Qt::AlignTop);
        } else {
            panel_->setParent(this);
        }
        panel_->show();
        panel_->fraJPEGOptions->setVisible(!open_ && TakesQuality(CurrentPattern()));
        if (!withPanel_.isValid())
            withPanel_ = QSize(before.width() + panel_->width(), before.height() + kExtraHeight);
        resize(withPanel_);
    }

    // Centres the dialog on `opener`, the window that opens it, inside the available area of that
    // window's screen, which a dialog with a panel is made no larger than.
    void PlaceOver(QWidget* opener) {
        if (!opener) return;
        if (panel_) resize(withPanel_.boundedTo(dialogplacement::RoomOnScreen(opener)));
        dialogplacement::CentreOn(this, opener);
    }

    // Gives the panel back to its former parent, hidden, so that it outlives the dialog; the
    // dialog no longer reaches it.
    void DetachPanel() {
        if (!panel_) return;
        panel_->hide();
        if (layout()) layout()->removeWidget(panel_);
        panel_->setParent(panelParent_, panelFlags_);
        panel_ = nullptr;
    }

private:
    void Connect() {
        connect(this, &QFileDialog::directoryEntered, this, [this] { FolderChanged(); });
        // Folder changes made by code do not send directoryEntered; the model's do.
        if (auto* model = findChild<QFileSystemModel*>())
            connect(model, &QFileSystemModel::rootPathChanged, this, [this] { FolderChanged(); });
        connect(this, &QFileDialog::currentChanged, this, [this] { SelectionChanged(); });
        if (auto* list = findChild<QListView*>("listView"); list && list->selectionModel()) {
            connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                    [this] { SelectionChanged(); });
        }
        connect(this, &QFileDialog::filterSelected, this, [this] { TypeChanged(); });
        filedialog::SelectFilledNames(*this);
    }

protected:
    // A name without extension gets the one of the type selected now.
    QString SaveExtension() const override {
        const QString pattern = CurrentPattern();
        return pattern.size() > 2 ? pattern.mid(2) : QString();
    }

    bool Takes(const QStringList& files) override {
        const QString& path = files.first();
        if (open_) {
            if (QFileInfo::exists(path)) return true;
            filedialog::ReportFileNotFound(path, windowTitle(), this);
            return false;
        }
        return !filedialog::AsksToReplace(path) || filedialog::ReplaceAgreed(path, windowTitle(), this);
    }

    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        // The preview frame starts level with the file list.
        const QWidget* list = findChild<QWidget*>("listView");
        if (panel_ && list && panel_->parentWidget() == this) {
            const QPoint top = panel_->mapFrom(this, list->mapTo(this, QPoint(0, 0)));
            if (top.y() > 0) panel_->SetPreviewTop(top.y());
        }
    }

private:
    void FolderChanged() {
        if (preparing_) return;
        if (QLineEdit* name = fileNameBox()) name->clear();
        if (!panel_) return;
        panel_->Preview->DIB().Destroy();
        panel_->Preview->Resize();
        panel_->lblSize->setText("Size:");
        lastPreview_.clear();
    }

    void SelectionChanged() {
        if (preparing_ || !panel_ || !panel_->chkPreview->isChecked()) return;
        const QStringList files = selectedFiles();
        const QString path = files.isEmpty() ? QString() : files.first();
        if (path == lastPreview_) return;
        lastPreview_ = path;
        LoadPreview(*panel_, path);
    }

    void TypeChanged() {
        if (preparing_ || open_) return;
        const QString pattern = CurrentPattern();
        if (QLineEdit* box = fileNameBox()) {
            // A typed extension goes; the one of the new type is added when the dialog closes.
            QString name = box->text();
            if (name.size() > 4) {
                const qsizetype dot = name.right(5).indexOf('.');
                if (dot >= 0) name.truncate(name.size() - 5 + dot);
            }
            box->setText(name);
        }
        if (panel_) panel_->fraJPEGOptions->setVisible(TakesQuality(pattern));
    }

    bool open_;
    bool preparing_ = false;
    bool inUse_ = false;
    std::vector<FilterEntry> entries_;
    fDialogEx* panel_ = nullptr;
    QWidget* panelParent_ = nullptr;
    Qt::WindowFlags panelFlags_;
    int panelColumn_ = -1;
    QSize withPanel_;  // the dialog's size with a panel
    QString lastPreview_;
};

// The Open and the Save dialog of the main window, each built on its first use and kept, hidden,
// as a child of that window: building Qt's file dialog (its icons, its views, its folder model)
// takes longer than all the rest of a save, and the model keeps the folders it has read. A
// dialog goes with its window.
QPointer<ExtendedFileDialog> gKeptDialogs[2];

// The kept dialog of `owner` for the kind asked, or nullptr while that one is showing.
ExtendedFileDialog* KeptDialog(QWidget* owner, bool open) {
    QPointer<ExtendedFileDialog>& kept = gKeptDialogs[open ? 1 : 0];
    if (kept && kept->parentWidget() != owner && !kept->inUse()) delete kept.data();
    if (!kept) kept = new ExtendedFileDialog(owner, open);
    return kept->inUse() || kept->parentWidget() != owner ? nullptr : kept.data();
}

}  // namespace

int FilterIndexFor(const QString& fileName, const QString& filter) {
    QString extension = fileName.right(4);
    if (extension.startsWith('.')) extension.remove(0, 1);
    const QString key = "*." + extension;
    const std::vector<FilterEntry> entries = ParseFilter(filter);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].pattern.compare(key, Qt::CaseInsensitive) == 0) return int(i) + 1;
    }
    return int(entries.size()) + 1;
}

void LoadPreview(fDialogEx& panel, const QString& path) {
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) return;
    panel.lblWait->show();
    DoEvents();
    // A JPEG is decoded only as large as the preview needs; the size line gives the real size.
    const QSize area = panel.Preview->size().expandedTo(QSize(1, 1));
    Picture picture;
    int fullWidth = 0;
    int fullHeight = 0;
    const GpStatus status = codec::LoadPictureScaled(QFile::encodeName(path).toStdString(), area.width(),
                                                     area.height(), picture, &fullWidth, &fullHeight);
    if (status == GpStatus::Ok && panel.Preview->SetPicture(picture)) {
        panel.lblSize->setText(QString("Size: %1x%2").arg(fullWidth).arg(fullHeight));
    } else {
        // The picture and size of the file before would pass for this one's.
        panel.Preview->DIB().Destroy();
        panel.lblSize->setText("Cannot read this file");
    }
    panel.Preview->Resize();
    panel.lblWait->hide();
}

QString StartFolder() {
    const QString last = QString::fromStdString(basInitEntry::ReadIniEntry("Main", "Last Path", ""));
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

QString ShowFileDialog(const QString& FileName, const QString& Filter, int& FilterIndex, const QString& Title,
                       bool OpenMode, fDialogEx* Panel) {
    if (!FileName.isEmpty() && FilterIndex == 0) FilterIndex = FilterIndexFor(FileName, Filter);

    MainWindowServices* main = mainwindow_services::Get();
    QWidget* owner = main ? main->window() : nullptr;
    // Without a window to keep it, or while the kept one is showing, a dialog serves this call alone.
    std::unique_ptr<ExtendedFileDialog> single;
    ExtendedFileDialog* dialog = owner ? KeptDialog(owner, OpenMode) : nullptr;
    if (!dialog) {
        single = std::make_unique<ExtendedFileDialog>(owner, OpenMode);
        dialog = single.get();
    }
    dialog->Prepare(Title, ParseFilter(Filter));
    const QFileInfo initial(FileName);
    if (!FileName.isEmpty() && (initial.isAbsolute() || FileName.contains('/')))
        dialog->setDirectory(initial.absolutePath());
    else
        dialog->setDirectory(StartFolder());
    if (!FileName.isEmpty()) dialog->selectFile(initial.fileName());
    dialog->SelectEntry(FilterIndex);
    dialog->AttachPanel(Panel);
    // The main window keeps the dialog; the window that opens it, that one or another, has it over it.
    QWidget* opener = dialogplacement::OwnerFor(dialog);
    dialog->PlaceOver(opener ? opener : owner);
    dialog->Ready();

    const int result = QuestionService::instance().execDialog(*dialog);

    const QString pattern = dialog->CurrentPattern();
    dialog->Finish();
    if (Panel && main) main->setFileExt(pattern);
    return result == QDialog::Accepted ? dialog->chosen().value(0) : QString();
}

}  // namespace mDialogEx
