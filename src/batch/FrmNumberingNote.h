#pragma once
// The tip window about the running numbers of a new name: more pictures can be added to a folder
// later under the same name, and their numbers continue after the highest one there. It is shown
// not modal and without owner; unticking "Show this Message" and pressing Close stores
// "Show"/"Numbering" = "1".
#include <QWidget>

class CandyButton;
class QCheckBox;
class QLabel;

class FrmNumberingNote : public QWidget {
    Q_OBJECT
public:
    // Shows the tip window, creating it first when it is not loaded; returns it.
    static FrmNumberingNote& ShowNote();
    // The loaded tip window, or nullptr.
    static FrmNumberingNote* Instance();

    void Close_Click();

    QLabel* Image1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QCheckBox* chkShowMe = nullptr;
    CandyButton* Close = nullptr;

private:
    FrmNumberingNote();
};
