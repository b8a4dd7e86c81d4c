#pragma once
// The fisheye dialog: a click on the source picture (left) sets the centre, and the result
// (right) shows the picture as through a fisheye lens around it. Its File menu opens a
// picture file as the source and saves the result as a bitmap. Nothing in the program opens it.
#include <QPointer>

#include "effects/EffectDialog.h"

class QAction;
class QMenu;
class QMenuBar;

class frmFish : public EffectDialog {
    Q_OBJECT
public:
    static frmFish* Instance();
    static frmFish* Existing();

    // The lens around (cx, cy) of `source`, into a picture of `resultSize`: the result pixel
    // at distance r >= 1 from the centre takes the source colour at distance r^2 / R on the
    // same ray (R: the distance to the farthest corner), weighted bilinearly between the four
    // source pixels around it; white where that point lies outside the source.
    static QImage Fisheye(const QImage& source, int cx, int cy, QSize resultSize);

    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileSaveAs = nullptr;

    // The editors' way in: the picture to work on.
    void SetPicture(const QImage& picture);
    // A click on the source at picture pixel (x, y).
    void picOriginal_Click(int x, int y);

protected:
    void ApplyEffect() override;
    EffectOperation AcceptedOperation() const override { return {}; }
    QString StepName() const override { return QStringLiteral("Fisheye"); }
    QString CaptionWord() const override { return QStringLiteral("Fish"); }
    void AfterOpen() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    frmFish();
    void layoutPictures();
    QPoint centre_{-1, -1};
    static inline QPointer<frmFish> gInstance;
};
