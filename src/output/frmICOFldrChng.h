#pragma once
// "Change Folder Icon": gives a folder a custom icon through its ".directory" file, and takes
// it away again.
#include "controls/SkinnedWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

class frmICOFldrChng : public SkinnedWindow {
    Q_OBJECT
public:
    explicit frmICOFldrChng(QWidget* parent = nullptr);

    void cmdFolder_Click();
    void cmdIcon_Click();
    void cmdSetIcon_Click();
    void cmdReset_Click();
    void cmdExit_Click();

    // Why a folder cannot take an icon: a drive root or too short a path, the desktop, the
    // recycle bin.
    static bool Refused(const QString& folder);

    QLabel* Label1 = nullptr;
    QLineEdit* txtFolder = nullptr;
    QPushButton* cmdFolder = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtIcon = nullptr;
    QPushButton* cmdIcon = nullptr;
    QPushButton* cmdSetIcon = nullptr;
    QPushButton* cmdReset = nullptr;
    QPushButton* cmdExit = nullptr;
};
