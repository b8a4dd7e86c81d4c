#pragma once
// The Preset Size Manager: the user adds, deletes, reorders, reloads and resets the size
// presets and writes them back to "Custom Sizes" with Apply or OK. Nothing is stored before
// Apply or OK (only "Reset to original" writes at once). One window at a time, modeless.
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class CandyButton;

class frmCustomAdd : public QDialog {
    Q_OBJECT
public:
    // Shows the window, loading it first when it is not open; returns it.
    static frmCustomAdd& Show();
    // The open window, or nullptr.
    static frmCustomAdd* Instance();

    QLabel* Label5 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtAdd = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtWidth = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtHeight = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* cboScale = nullptr;
    QTreeWidget* lsvSettings = nullptr;
    CandyButton* CandyButton3 = nullptr;
    CandyButton* btnDelete = nullptr;
    CandyButton* btnMoveUp = nullptr;
    CandyButton* btnMoveDown = nullptr;
    CandyButton* btnReload = nullptr;
    CandyButton* btnReset = nullptr;
    CandyButton* btnApply = nullptr;
    CandyButton* btnClose = nullptr;
    CandyButton* btnCancel = nullptr;

    QString SelectedPreset() const { return mSelectedPreset; }

    void CandyButton3_Click();
    void btnDelete_Click();
    void btnMoveUp_Click();
    void btnMoveDown_Click();
    void btnReload_Click();
    void btnReset_Click();
    void btnApply_Click();
    void btnClose_Click();
    void btnCancel_Click();

private:
    explicit frmCustomAdd(QWidget* parent = nullptr);
    void Form_Load();
    void LoadPresets();
    void ApplyPresets();
    void Unload();
    void moveSelected(int delta);

    QString mSelectedPreset;
};
