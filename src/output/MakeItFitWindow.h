#pragma once
// What the two Make It Fit windows share: the size-limit, size and quality fields with their
// unit conversions, the checks of the Make It Fit button and one whole run of the reduction
// (output/MakeItFitCore.h) with its hand-back to the main window (output/MakeItFitHost.h).
#include <QString>

#include "controls/SkinnedWindow.h"
#include "output/MakeItFitCore.h"
#include "platform/Picture.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// True when the last run of a Make It Fit window met the limit; cleared when a window loads.
inline bool gFitSucceeded = false;

// The message of a trial that could not be encoded: the run ends and nothing is handed back.
inline constexpr const char* kTrialFailedMessage =
    "Picture could not be written as a JPEG to measure its size. Please try again.";

class MakeItFitWindow : public SkinnedWindow {
    Q_OBJECT
public:
    // The fields, as named in both windows.
    QLineEdit* txtFileSize = nullptr;
    QComboBox* cboFileSize = nullptr;
    QLineEdit* txtWidth = nullptr;
    QLineEdit* txtHeight = nullptr;
    QLineEdit* txtWidthMin = nullptr;
    QLineEdit* txtHeightMin = nullptr;
    QComboBox* cboScale = nullptr;
    QLabel* lblSelectScale = nullptr;
    QComboBox* cboQuality = nullptr;
    QRadioButton* radQuality = nullptr;
    QRadioButton* radHW = nullptr;

    // JPEG quality of the next trial: 99 when the window loads, lowered by the runs.
    int JpegQuality = 99;
    // Size in kilobytes of the last trial.
    long long TrialSize = 0;
    // The unit in which txtFileSize shows the size.
    QString ShownSizeUnit = QStringLiteral("KB");

    // The checks of the Make It Fit button, then the run; true when the limit was met (the
    // window is then closed).
    bool CheckVals();
    // One whole run: the fit into the maximum box, the reduction, the hand-back on success.
    void MakeItFit();
    // The minimum quality level of cboQuality.
    virtual double GetQualityMakeItFit() const = 0;

    // The window's unit conversions (cboScale's unit): to pixels compares the unit name exactly,
    // from pixels without regard to case.
    double setsizex(double value) const;
    double setsizey(double value) const;
    double getsizex(double pixels) const;
    double getsizey(double pixels) const;

    // picHidden, picMin, picBaseSize: the maximum box, the minimum box and the box of the last
    // run, in pixels.
    double MaxWidthPixels() const { return picHiddenW_; }
    double MaxHeightPixels() const { return picHiddenH_; }
    double MinWidthPixels() const { return picMinW_; }
    double MinHeightPixels() const { return picMinH_; }
    double BaseWidthPixels() const { return picBaseW_; }
    double BaseHeightPixels() const { return picBaseH_; }

    // The last run: every trial, and what it handed back.
    const makeitfit::Result& LastResult() const { return last_; }
    bool Running() const { return running_; }

    // Tests: the JPEG encoder of the trials of windows loaded from now on; an empty function
    // restores the JPEG saver's own.
    static void SetTrialEncoderForTests(makeitfit::Encoder encoder);

    // The plain text a converted size is written with.
    static QString NumberText(double value);
    // "####.###" for values of 1 or more, else "0.###": up to three decimals, the decimal point
    // always shown.
    static QString FormatFileSize(double value);

protected:
    explicit MakeItFitWindow(Border border);

    // Lays out the field groups in the window; `buttons` goes below them.
    void BuildFields(QWidget* buttons);
    // Fills the unit and quality lists (Form_Load's common steps).
    void FillLists(const QString& qualityText);

    // The picture whose size the run starts from, and the untouched picture it resamples.
    virtual const Picture& StartPicture() const = 0;
    // Whether a changed field text updates its box (a released key always does).
    virtual bool BoxesFollowText() const = 0;
    // A setting of the window; the second window keeps none.
    virtual void WriteSetting(const char* key, const QString& value) { (void)key, (void)value; }
    // After the hand-back, before the window closes.
    virtual void AfterFit() {}

    void cboScale_Click();
    void cboFileSize_Click();

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc closes the window as its Cancel does.
    void keyPressEvent(QKeyEvent* event) override;
    // The window opens in front with the focus on DefaultButton(), so Return runs it.
    void showEvent(QShowEvent* event) override;
    virtual QWidget* DefaultButton() const { return nullptr; }
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    double picHiddenW_ = 0, picHiddenH_ = 0;
    double picMinW_ = 0, picMinH_ = 0;
    double picBaseW_ = 0, picBaseH_ = 0;

private:
    void SizeFieldChanged(QLineEdit* field, bool keyReleased);
    void HandBack(const makeitfit::Result& result);

    makeitfit::Reducer reducer_;
    makeitfit::Result last_;
    bool running_ = false;
};
