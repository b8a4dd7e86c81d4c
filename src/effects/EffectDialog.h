#pragma once
// The frame the effect dialogs share: the work pictures picOriginal (the source) and
// picResult (the result), the stretched previews imgOriginal and imgResult fitted into the
// size box picBaseSize, the accept ("OK"), cancel ("Cancel") and close elements over the hidden
// buttons that carry the actions, dragging by the background, Tag2, and the Open and Save As
// commands that no control of these dialogs runs.
//
// A dialog works on the target its opener hands to LoadImage and on nothing else. One
// recompute runs at a time: a change that arrives while one runs is taken up when it ends,
// and nothing recomputes while the accepted change is being applied.
#include <QImage>
#include <QPointer>
#include <QString>
#include <array>

#include "controls/SkinnedWindow.h"
#include "effects/EffectTarget.h"
#include "platform/Picture.h"

class QFrame;
class QPushButton;
class QScrollBar;

namespace effects {
// A picture value (bottom-up rows) as a 32-bit image (top row first), and back.
QImage ImageFromPicture(const Picture& picture);
Picture PictureFromImage(const QImage& image);
}  // namespace effects

class EffectDialog : public SkinnedWindow {
    Q_OBJECT
public:
    ~EffectDialog() override;

    // The work pictures.
    const QImage& picOriginal() const { return picOriginal_; }
    const QImage& picResult() const { return picResult_; }
    QWidget* picBaseSize = nullptr;
    QLabel* imgOriginal = nullptr;
    QLabel* imgResult = nullptr;
    SkinImage* imgSave = nullptr;
    QLabel* lblSave = nullptr;
    SkinImage* imgExit = nullptr;
    QLabel* lblExit = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Takes the target's picture (TakeSource), shows it and computes the first result. A target
    // without a picture leaves the dialog as it was.
    void LoadImage(EffectTarget& target);
    EffectTarget* Target() const { return target_; }
    // True while a recompute or the accept runs.
    bool Busy() const { return computing_ || accepting_; }
    // True once Unload ran; the window goes when the event loop next runs.
    bool Unloading() const { return unloading_; }

    // Accept: the target applies the previewed change; the dialog closes when it did and stays
    // open when it could not. Cancel: the dialog closes and nothing changes; while an accept
    // runs away from the window, Cancel stops it first.
    void btnOK_Click();
    void btnCancel_Click();
    // Closes the dialog for good (the next use makes a new one).
    void Unload();

    // The Open and Save As commands and their 10-pair filter.
    static QString FileFilter();
    void mnuFileOpen_Click();
    void mnuFileSaveAs_Click();

    // Closes every dialog that works on `target`.
    static void TargetGone(EffectTarget* target);

protected:
    EffectDialog(const QString& name, const QString& caption, Border border, QSize clientSize);

    // The source for the previews from the target's picture: by default the picture through
    // the work file "pictmp.bmp" and back, as these dialogs load; null when there is none.
    virtual QImage TakeSource(EffectTarget& target);
    // Computes picResult from picOriginal with the dialog's current values and shows it.
    virtual void ApplyEffect() = 0;
    // Runs the accept (Busy() is true from here): by default the target applies
    // AcceptedOperation at once. A dialog that computes the change on a worker starts it here
    // and calls AcceptDone when it is through.
    virtual void Accept();
    // Ends the accept: the dialog closes when the change went in and stays open when not.
    void AcceptDone(bool applied);
    // Stops an accept that still runs; true when it stopped and nothing changed. By default an
    // accept cannot be stopped.
    virtual bool StopAccept() { return false; }
    // The change the last computed result shows, for the target's full picture.
    virtual EffectOperation AcceptedOperation() const = 0;
    virtual QString StepName() const = 0;
    // The word of the caption after Open ("Bright [" + file + "]").
    virtual QString CaptionWord() const = 0;
    // What follows LoadImage's first computation (brightness: Tag2 and the skin).
    virtual void AfterLoad() {}
    // What follows Open: a recompute.
    virtual void AfterOpen() { Recompute(); }

    // Recomputes under the busy cursor, one at a time; nothing without a source picture.
    void Recompute();
    // New source: both work pictures, the previews fitted into picBaseSize.
    void SetSource(const QImage& source);
    void ShowResult(QImage result);
    // A slider from -100 to 100 in steps of 1 at 0. Without tracking a drag reports its
    // positions through sliderMoved and settles the value when the thumb is let go.
    QScrollBar* AddSlider(const QString& name, const QRect& geometry, bool tracking);
    // A framed box at (x, 112) of 313 x 289 that holds `preview`.
    QFrame* AddPreviewFrame(const QString& name, int x, QLabel* preview);
    // Puts the accept and cancel elements at (x, y) and (x2, y2).
    void PlaceButtons(int x, int y, int x2, int y2);

    void imgClose_Click() override { btnCancel_Click(); }
    void closeEvent(QCloseEvent* e) override;

    QImage picOriginal_;
    QImage picResult_;

private:
    QImage throughWorkFile(const Picture& picture) const;

    EffectTarget* target_ = nullptr;
    std::string openFolder_;
    bool computing_ = false;
    bool again_ = false;
    bool accepting_ = false;
    bool unloading_ = false;
};

// The frame with one slider from -100 ("Darker") to 100 ("Brighter") and its number: a settled
// value recomputes the preview, dragging the thumb only rewrites the number. The contrast and
// brightness dialogs are built on it.
class SliderEffectDialog : public EffectDialog {
    Q_OBJECT
public:
    QScrollBar* hbarBrightness = nullptr;
    QLabel* lblBrighhtness = nullptr;
    std::array<QLabel*, 2> Label1{};

    void hbarBrightness_Change();
    void hbarBrightness_Scroll(int value);
    // The amount the last computed preview used.
    int16_t ComputedAmount() const { return computedAmount_; }

protected:
    SliderEffectDialog(const QString& name, const QString& caption, Border border, QSize clientSize,
                       const QRect& slider);
    int16_t computedAmount_ = 0;
};
