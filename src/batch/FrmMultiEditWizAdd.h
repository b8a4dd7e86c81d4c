#pragma once
// "Adding Pictures": the wizard's window for choosing pictures by hand. It lists the source
// folder's pictures that are not in the picture list yet, previews the one clicked, and adds
// the selected ones through the loading window, before the picture list's selected row. Shown
// without modal state and without an owner; the wizard stays usable meanwhile. It is unloaded
// by its Cancel, after Add Selected, and with the wizard.
#include <QString>
#include <QWidget>
#include <vector>

#include "batch/WindowBusy.h"

class CandyButton;
class PictureBox;
class QFrame;
class QGroupBox;
class QLabel;
class QTreeWidget;
class ucCanvas;

class FrmMultiEditWizAdd : public BusyWindow {
    Q_OBJECT
public:
    // The loaded window, or nullptr.
    static FrmMultiEditWizAdd* Instance();
    // The window, loaded hidden when it is not loaded.
    static FrmMultiEditWizAdd& Load();
    // Unloads the window: its list goes with it. While one of its handlers runs it only hides
    // and goes once that is done.
    static void Unload();

    // Appends the names that the list does not hold yet, in their order; true when the list
    // has rows afterwards.
    bool Offer(const std::vector<QString>& names);
    // Previews the picture file `path`; one that cannot be read leaves the preview empty.
    void LoadImage(const QString& path);

    void lstFiles_Click();
    void btnSelectAll_Click();
    void CandyButton1_Click();
    void btnAdd_Click();
    void btnCancel_Click();

    QLabel* Label1 = nullptr;
    QLabel* Label29 = nullptr;
    QTreeWidget* lstFiles = nullptr;
    CandyButton* btnSelectAll = nullptr;
    CandyButton* CandyButton1 = nullptr;
    CandyButton* btnAdd = nullptr;
    CandyButton* btnCancel = nullptr;
    QGroupBox* Frame1 = nullptr;
    ucCanvas* Canvas = nullptr;
    // The box the small preview imgOriginal is fitted into.
    QFrame* picBaseSize = nullptr;
    PictureBox* imgOriginal = nullptr;

private:
    FrmMultiEditWizAdd();
    void setAllSelected(bool selected);
};
