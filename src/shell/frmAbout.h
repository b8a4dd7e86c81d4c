#pragma once
// The About window: the program's title and version, links to the product's and the maker's
// web pages, and OK. A borderless window moved by dragging its background.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // The one About window, created (and loaded) on first use.
    static frmAbout* Get();
    static frmAbout* IfLoaded();

    // Registry roots for GetKeyValue.
    static constexpr unsigned long HKEY_LOCAL_MACHINE = 0x80000002UL;

    QString Tag2() const { return tag2_; }
    void setTag2(const QString& size) { tag2_ = size; }

    // Starts the System Information program when the registry names it; this system has no
    // registry, so it says that the program is unavailable.
    void StartSysInfo();
    // Reads a registry value: every key reads as missing here, so Value is emptied and the
    // result is false.
    static bool GetKeyValue(unsigned long Root, const QString& KeyPath, const QString& ValueName,
                            QString& Value);

    void cmdOK_Click();
    void imgApply_Click();
    void lblApply_Click();
    void imgClose_Click();
    void Label3_Click();
    void Label4_Click();

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Label3 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Label4 = nullptr;
    QPushButton* cmdOK = nullptr;
    QToolButton* imgApply = nullptr;
    QPushButton* lblApply = nullptr;
    QToolButton* imgClose = nullptr;
    QWidget* picSkin = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    explicit frmAbout(QWidget* parent = nullptr);
    void Form_Load();
    // OK and its image button close the window and unload it: the next use gets a fresh one.
    void unloadWindow();

    QString tag2_;
};
