#pragma once
// The colour balance dialog: sliders "Red", "Green" and "Blue" from -100 to 100. Moving a
// slider only rewrites its number; Refresh ("Update Image") recomputes the preview, and OK
// hands the target the balance of the last Refresh.
#include <QPointer>
#include <array>

#include "effects/EffectDialog.h"

class QFrame;
class QScrollBar;
class CandyButton;

class frmColorBal : public EffectDialog {
    Q_OBJECT
public:
    static frmColorBal* Instance();
    static frmColorBal* Existing();

    // One channel value under factor f (slider / 100): f >= 0 moves it toward 255 by that
    // share, f < 0 toward 0; halves round to the even neighbour.
    static uint8_t BalanceChannel(int value, float factor);
    static float Factor(int sliderValue);

    std::array<QScrollBar*, 3> hbarBrightness{};
    std::array<QLabel*, 3> Label1{};
    std::array<QLabel*, 3> lblBrighhtness{};
    QFrame* pic1 = nullptr;
    QFrame* pic2 = nullptr;
    CandyButton* CandyButton1 = nullptr;
    CandyButton* btnOK2 = nullptr;
    CandyButton* btnCancel1 = nullptr;
    SkinImage* Image1 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* cmdRefresh = nullptr;

    // Refresh: recomputes the preview from the sliders (only with a result picture).
    void cmdRefresh_Click();
    void hbarBrightness_Change(int index);
    // The slider values the last computed preview used (red, green, blue).
    std::array<int, 3> ComputedValues() const { return computed_; }

protected:
    void ApplyEffect() override;
    EffectOperation AcceptedOperation() const override;
    QString StepName() const override { return QStringLiteral("Color Balance"); }
    QString CaptionWord() const override { return QStringLiteral("ColorBal"); }
    void imgMinimize_Click() override {}
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    frmColorBal();
    std::array<int, 3> computed_{};
    static inline QPointer<frmColorBal> gInstance;
};
