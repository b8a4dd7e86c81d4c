#pragma once
// A small window that finds pictures in a folder: the folder's first picture, or the picture
// that follows a named file, in the order the file system lists the folder (not sorted).
// Nothing in the program opens it.
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmSearch : public QWidget {
    Q_OBJECT
public:
    explicit frmSearch(QWidget* parent = nullptr);

    // Lower-cases Extension in place; true when it is one of the picture extensions.
    static bool CheckExtension(QString& Extension);
    // NextImage = the first picture after FileName in Folder's listing of Pattern; "" when
    // FileName is not there or no picture follows it. Empty files never match FileName.
    void ListFiles(const QString& Folder, const QString& Pattern, QString& FileName);
    // The name of the listing's first non-empty picture, or "".
    QString GetFirstImage(const QString& Folder, const QString& Pattern);

    void cmdSearch_Click();
    void lstFiles_DblClick();

    QString NextImage;
    QString CurrentImage;

    QLabel* Label1;
    QLineEdit* txtStartDir;
    QLabel* Label2;
    QLineEdit* txtPattern;
    QPushButton* cmdSearch;
    QListWidget* lstFiles;
    QLabel* lblNumFiles;
};
