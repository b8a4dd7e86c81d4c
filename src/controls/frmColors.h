#pragma once
// "Color Settings": edits the colours of the scheme in use on sample controls, picked from a
// palette picture, a square of solid colours or the colour dialog; chooses the scheme in use;
// and writes the changed colours to the scheme file, the scheme choice, the window's position
// and its Auto Apply setting to "Local.Ini".
#include <QLabel>
#include <array>
#include <set>

#include "controls/SkinnedWindow.h"

class QComboBox;
class QLineEdit;
class QTimer;

// A picture of the window that shows one of the main window's skin pictures by index (-1: none)
// and reports presses.
class ColorsImage : public QLabel {
    Q_OBJECT
public:
    ColorsImage(QWidget* parent, const QString& name);
    int PictureIndex() const { return index_; }
    void ShowPicture(int index);

signals:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    int index_ = -1;
};

// A picture the user picks colours from: reports the pointer's button, buttons held and place.
class ColorsPicker : public QLabel {
    Q_OBJECT
public:
    ColorsPicker(QWidget* parent, const QString& name);
    // The colour at (x, y) of the picture as 0x00BBGGRR, or -1 outside it.
    long Point(int x, int y) const;

signals:
    void MouseDown(int button, int x, int y);
    void MouseMove(int buttons, int x, int y);
    void MouseUp(int button);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class frmColors : public SkinnedWindow {
    Q_OBJECT
public:
    // The elements whose colour the window edits, by radio image index.
    enum Element {
        Label,
        ButtonLabel,
        TextboxBackgroundColor,
        TextboxForegroundColor,
        ListboxBackgroundColor,
        SkinSchemes,
        TitleColor,
        ElementCount
    };
    static const char* ElementName(int element);

    explicit frmColors(QWidget* parent = nullptr);

    // Fills the scheme list from "Skins.INI"; false when there is none to choose from.
    bool LoadAllSkinSchemes();
    // Restores the window's pictures, position and checks.
    void LoadINISettings();
    // Stores the position (twips) and Auto Apply.
    void SaveINISettings();
    // Writes the colours changed since the scheme was last saved or chosen; true when every
    // write succeeded.
    bool SaveChanges();
    // Tells the user that the colours did not reach the scheme file.
    void ReportSaveFailure();
    // With colours changed since the last save, asks whether to save them first: false after
    // Cancel, or after Yes when the save failed; the window and its colours then stay as they are.
    bool MayLeaveChanges();
    void Apply();
    void MoreColors();
    void SelectElement(int element);
    void ToggleSolidColors();
    void ToggleAutoApply();
    void Timer1_Timer();

    QString CurrentElement() const { return ElementName(currentElement_); }
    bool ChangesPending() const { return changesPending_; }
    bool AutoApply() const;
    bool SolidColors() const;
    // The colour of a sample as the scheme file stores it.
    long SampleColor(const char* schemeKey) const;

    QLabel* lblCaption = nullptr;
    ColorsPicker* picColorPalette = nullptr;
    ColorsPicker* picColorsSquare = nullptr;
    QLabel* picControls = nullptr;
    std::array<ColorsImage*, ElementCount> imgSelected{};
    QLabel* lblLabelColor = nullptr;
    QLabel* lblTitleColor = nullptr;
    ColorsImage* Image1 = nullptr;
    QLabel* lblButtonLabelColor = nullptr;
    QLineEdit* txtTextBoxBackGroundColor = nullptr;
    QLineEdit* txtTextBoxForeGroundColor = nullptr;
    QComboBox* lstListBoxBackGroundColor = nullptr;
    QComboBox* cboSkinSchemes = nullptr;
    ColorsImage* imgShowHideSolidColors = nullptr;
    QLabel* lblHideSolidColors = nullptr;
    ColorsImage* imgAutoApply = nullptr;
    QLabel* lblAutoApply = nullptr;
    QLabel* lblWindowsColors = nullptr;
    QLabel* lblSave = nullptr;
    QLabel* lblExit = nullptr;
    QLabel* lblApply = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Escape unloads the window as Cancel does, with the same question.
    void reject() override { close(); }

private:
    void Form_Load();
    void buildSamples();
    void pick(long color);
    void pickerReleased();
    // Sets what a picked colour (`fromDialog` false) or a dialog colour changes.
    void setElementColor(long color, bool fromDialog);
    void cboSkinSchemes_Click();
    void ButtonClicked(const QString& name);

    int currentElement_ = Label;
    bool changesPending_ = false;
    bool isLoading_ = false;
    bool applying_ = false;
    // Scheme keys whose sample the user changed since the scheme was last saved or chosen.
    std::set<std::string> changed_;
};
