#include "controls/FileListBox.h"

#include <QFileInfo>
#include <algorithm>
#include <filesystem>

#include "platform/qt/NativeNames.h"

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
    wildcards_.clear();
    for (const QString& wildcard : pattern.split(';', Qt::SkipEmptyParts))
        wildcards_ << QRegularExpression::fromWildcard(wildcard, Qt::CaseInsensitive);
    Refresh();
}

QString FileListBox::List(int index) const {
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

bool FileListBox::Matches(const QString& fileName) const {
    // Patterns match well-formed text: a byte kept from a name that is not UTF-8 counts as U+FFFD.
    const QString readable = nativenames::Readable(fileName);
    return std::any_of(wildcards_.cbegin(), wildcards_.cend(), [&](const QRegularExpression& wildcard) {
        return wildcard.match(readable).hasMatch();
    });
}

void FileListBox::Refresh() {
    clear();
    // An empty pattern lists no file.
    if (path_.isEmpty() || wildcards_.isEmpty()) return;
    // Read by bytes, so that a name that is not UTF-8 is listed too (QDir leaves it out).
    QStringList names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(nativenames::ToBytes(path_), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code fileError;
        // Hidden names stay out; a link counts as what it points to.
        if (name.empty() || name[0] == '.' || !it->is_regular_file(fileError)) continue;
        const QString text = nativenames::FromBytes(name);
        if (Matches(text)) names << text;
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    addItems(names);
}
