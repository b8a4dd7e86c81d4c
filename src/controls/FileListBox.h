#pragma once
// A hidden file list: the names of the files in Path that match Pattern (wildcards separated
// by ";", compared without regard to case), sorted by name without regard to case. The main
// window's Next/Previous list and the folder browser's list both use it.
#include <QList>
#include <QListWidget>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr, const QString& name = QString());
    QString Path() const { return path_; }
    // Setting the folder lists it again and raises PathChange when it changed.
    void setPath(const QString& folder);
    // As setPath, for a folder that must exist: a missing folder changes nothing and gives
    // false. The folder is kept without its trailing '/', except for the root.
    bool setExistingPath(const QString& folder);
    QString Pattern() const { return pattern_; }
    // An empty pattern lists no file.
    void setPattern(const QString& pattern);
    int ListCount() const { return count(); }
    QString List(int index) const;
    // Reads the folder again.
    void Refresh();
    // The name matches a wildcard of the pattern, without regard to case.
    bool Matches(const QString& fileName) const;

signals:
    void PathChange();

private:
    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    // The pattern's wildcards, each made into its expression once rather than for every name.
    QList<QRegularExpression> wildcards_ = {
        QRegularExpression::fromWildcard(QStringLiteral("*.*"), Qt::CaseInsensitive)};
};
