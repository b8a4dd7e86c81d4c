#pragma once
// "Loading images...": the wizard's loading window. While pictures enter the picture list it
// shows the overall progress, the name and a glimpse of the picture being loaded, and makes
// the picture's preview copy. The copies themselves are made on worker threads ahead of the
// list (batch::PreviewCopies); the window takes them in list order. Its Cancel sets the wizard's
// CancelAdding, which the adding loops read before each picture, and unloads the window; the
// plain btnCancel, which only sets the flag, is kept hidden, so one Cancel shows. Owned by the
// wizard, shown without modal state, centred over it each time it is shown.
#include <QString>
#include <QWidget>

#include "batch/WindowBusy.h"

class BatchProgressBar;
class CandyButton;
class PictureBox;
class QLabel;
class QPushButton;
class VbLabel;
class frmMultiEditWiz;

class FrmMultiAdd : public BusyWindow {
    Q_OBJECT
public:
    // The loaded window, or nullptr.
    static FrmMultiAdd* Instance();
    // The window of `wizard`, loaded hidden when it is not loaded (a window left by another
    // wizard is unloaded first).
    static FrmMultiAdd& Load(frmMultiEditWiz& wizard);
    // Unloads the window; while it loads a picture it only hides and goes once that is done.
    static void Unload();

    // Shows one picture being loaded and makes its preview copy (taken from the copies made
    // ahead when they hold it). A picture that cannot be read or copied leaves the glimpse
    // empty; only its preview copy is missing.
    void AddImage(const QString& path);
    // The overall bar at picture `index` of `count` (from 1), with the glimpse hidden.
    void ShowStep(int index, int count);
    // Hides the glimpse of the picture.
    void HidePicture();

    void btnCancel_Click();
    void Cancel_Click();

    // The last three characters of a text (all of a shorter one).
    static QString LastThree(const QString& text);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    // Its Change is raised with every new file name.
    VbLabel* lblFileName = nullptr;
    QLabel* Label5 = nullptr;
    BatchProgressBar* PicProgress2 = nullptr;
    BatchProgressBar* picProgress = nullptr;
    PictureBox* imgOriginal = nullptr;
    QPushButton* btnCancel = nullptr;
    CandyButton* Cancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    explicit FrmMultiAdd(frmMultiEditWiz& wizard);

    frmMultiEditWiz& wizard_;
};
