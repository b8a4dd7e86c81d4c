#pragma once
// The please-wait window: caption "Working...", the caller's message and "Please Wait".
// It is shown modeless and without owner, so the calling window stays usable.
#include <QWidget>

class QLabel;

class frmSaveWait : public QWidget {
    Q_OBJECT
public:
    frmSaveWait();

    QLabel* lblMsg = nullptr;
    QLabel* Label1 = nullptr;
};
