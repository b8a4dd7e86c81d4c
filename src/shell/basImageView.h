#pragma once
// The file list of a picture folder: one row per file with its icon, size, type, modification
// time and attributes.
#include <QString>
#include <QStringList>

class QTreeWidget;

namespace basImageView {

// Prepares the list for the folder `Path`: sizes every column but the last to its contents
// when the list holds rows. Icons come per file from the platform's icon provider.
void InitSystemImageList(const QString& Path, QTreeWidget* ListView);

// Refills `ListView` with the files `Names` of `Folder`, in their order. Columns: the name with
// the file's icon, then size ("#,##0 KB", "1 KB" up to 1024 bytes), type, modified (short date
// and time) and attributes ("R" for read-only). The type is found from the name. Names that are blank or name
// no file are left out.
void FillFileList(const QString& Folder, const QStringList& Names, QTreeWidget* ListView);

// The wait cursor for the life of the object.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The text without the characters of code 0 to 32 at either end.
QString TrimBlanks(const QString& Text);

// The size column's text for a file of `bytes` bytes.
QString FormatFileSize(long long bytes);

}  // namespace basImageView
