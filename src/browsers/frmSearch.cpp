/*
 * Finds the first picture in a folder, and the picture that follows a named one, by reading the
 * folder afresh for each request. Listing supplies names and sizes in directory order, and
 * CheckExtension decides which names count as pictures. The search button chains the two steps:
 * GetFirstImage picks a name, then ListFiles looks for its successor, leaves it in NextImage, and
 * message boxes show the outcome. Both steps clear NextImage when they start, so ListFiles has to
 * run last.
 */
#include "browsers/frmSearch.h"

#include <fnmatch.h>

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/PictureFormats.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/clsFileSystem.h"

namespace {

// One directory entry. size is 0 for an empty file, but also for a folder or an entry whose size
// could not be read, so one test on size skips them all.
struct Entry {
    QString name;
    std::uintmax_t size;
};

// The entries of Folder matching Pattern (letter case ignored, as the file system's search
// does), in the order the file system enumerates them.
std::vector<Entry> Listing(const QString& Folder, const QString& Pattern) {
    std::vector<Entry> out;
    QString folder = Folder;
    if (!folder.endsWith('/')) folder += '/';
    std::error_code ec;
    // A folder that cannot be opened reports through ec instead of throwing, and the list stays
    // empty.
    std::filesystem::directory_iterator it(QFile::encodeName(folder).toStdString(), ec), end;
    const QByteArray pattern = QFile::encodeName(Pattern);
    // An error in mid-listing ends the loop; the entries read so far are kept.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (fnmatch(pattern.constData(), name.c_str(), FNM_CASEFOLD) != 0) continue;
        std::error_code sizeError;
        const bool isFile = it->is_regular_file(sizeError);
        const std::uintmax_t size = isFile ? it->file_size(sizeError) : 0;
        // file_size returns the largest possible number on failure, so an error is turned into 0
        // here.
        out.push_back({QFile::decodeName(QByteArray::fromStdString(name)), sizeError ? 0 : size});
    }
    return out;
}

QString ExtensionOf(const QString& name) {
    return QString::fromStdString(clsFileSystem().GetFileExtension(name.toStdString()));
}

}  // namespace

frmSearch::frmSearch(QWidget* parent) : QWidget(parent) {
    setObjectName("frmSearch");
    setWindowTitle("Form3");
    Label1 = new QLabel("Start directory", this);
    Label1->setObjectName("Label1");
    // The home folder stands in for the designed "C:\".
    txtStartDir = new QLineEdit(QDir::homePath(), this);
    txtStartDir->setObjectName("txtStartDir");
    Label2 = new QLabel("Pattern", this);
    Label2->setObjectName("Label2");
    txtPattern = new QLineEdit("*.jpg", this);
    txtPattern->setObjectName("txtPattern");
    cmdSearch = new QPushButton("Search", this);
    cmdSearch->setObjectName("cmdSearch");
    lstFiles = new QListWidget(this);
    lstFiles->setObjectName("lstFiles");
    lblNumFiles = new QLabel("0 Files, 0 K", this);
    lblNumFiles->setObjectName("lblNumFiles");

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtStartDir, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(txtPattern, 1, 1);
    grid->addWidget(cmdSearch, 0, 2, 2, 1);
    grid->addWidget(lstFiles, 2, 0, 1, 3);
    grid->addWidget(lblNumFiles, 3, 0, 1, 3);

    // The caret stands after the start folder's text.
    txtStartDir->setCursorPosition(int(txtStartDir->text().size()));
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(lstFiles, &QListWidget::itemDoubleClicked, this, [this] { lstFiles_DblClick(); });
}

bool frmSearch::CheckExtension(QString& Extension) {
    // Lower case first, because the comparison below is exact. It compares whole patterns: "JPG"
    // becomes "*.jpg" and matches that entry of a ';' list, while "jp" does not.
    Extension = Extension.toLower();
    // A picture is a file the main window's Open dialog names in one of its types.
    const QString wildcard = "*." + Extension;
    for (const pictureformats::PictureFormat* format :
         pictureformats::OfferedIn(&pictureformats::PictureFormat::openFilter)) {
        if (QString::fromUtf8(format->openFilter.patterns).split(';').contains(wildcard)) return true;
    }
    return false;
}

void frmSearch::ListFiles(const QString& Folder, const QString& Pattern, QString& FileName) {
    NextImage.clear();
    CurrentImage.clear();
    const std::vector<Entry> entries = Listing(Folder, Pattern);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Skipped before the name is compared, so an empty file or a folder of that name is never
        // the starting point.
        if (entries[i].size == 0) continue;
        // Cuts the caller's own string at the first NUL; with one left in, no file name could
        // compare equal.
        const qsizetype nul = FileName.indexOf(QChar(0));
        if (nul >= 0) FileName.truncate(nul);
        if (entries[i].name != FileName) continue;
        // The next picture, whatever its size.
        for (size_t j = i + 1; j < entries.size(); ++j) {
            QString extension = ExtensionOf(entries[j].name);
            if (CheckExtension(extension)) {
                NextImage = entries[j].name;
                return;
            }
        }
        return;
    }
}

QString frmSearch::GetFirstImage(const QString& Folder, const QString& Pattern) {
    NextImage.clear();
    CurrentImage.clear();
    for (const Entry& e : Listing(Folder, Pattern)) {
        QString extension = ExtensionOf(e.name);
        if (e.size > 0 && CheckExtension(extension)) return e.name;
    }
    return {};
}

void frmSearch::cmdSearch_Click() {
    QString first = GetFirstImage(txtStartDir->text(), txtPattern->text());
    // An empty first equals no entry's name, so NextImage then stays empty.
    ListFiles(txtStartDir->text(), txtPattern->text(), first);
    MsgBox(NextImage, vb::vbOKOnly);
    MsgBox(CurrentImage, vb::vbOKOnly);
}

void frmSearch::lstFiles_DblClick() {
    const QListWidgetItem* current = lstFiles->currentItem();
    QString text = current ? current->text() : QString();
    // Cutting at the last " (" keeps earlier brackets in the name: "a (1).jpg (12 K)" gives "a
    // (1).jpg".
    const qsizetype cut = text.lastIndexOf(" (");
    if (cut >= 0) text.truncate(cut);
    if (!text.isEmpty()) desktop::OpenFile(text);
}
