#include "controls/FileListBox.h"

#include <QDir>
#include <QFileInfo>

FileListBox::FileListBox(QWidget* parent, const QString& name) : QListWidget(parent) {
    if (!name.isEmpty()) setObjectName(name);
    hide();
}

void FileListBox::setPath(const QString& folder) {
    const bool changed = folder != path_;
    path_ = folder;
    Refresh();
    if (changed) emit PathChange();
}

bool FileListBox::setExistingPath(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    QString path = folder;
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    setPath(path);
    return true;
}

void FileListBox::setPattern(const QString& pattern) {
    pattern_ = pattern;
    wildcards_ = pattern.split(';', Qt::SkipEmptyParts);
    Refresh();
}

QString FileListBox::List(int index) const {
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

bool FileListBox::Matches(const QString& fileName) const {
    return !wildcards_.isEmpty() && QDir::match(wildcards_, fileName);
}

void FileListBox::Refresh() {
    clear();
    // QDir treats an empty filter list as "every file"; an empty pattern lists none.
    if (path_.isEmpty() || wildcards_.isEmpty()) return;
    QDir dir(path_);
    dir.setNameFilters(wildcards_);
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    addItems(dir.entryList());
}
