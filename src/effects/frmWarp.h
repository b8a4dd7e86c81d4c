#pragma once
// The warp dialog: bends the editor's picture with one of six transforms chosen in a list,
// shows the source and the result side by side, and on OK hands the editor the warp as one
// undoable change of its picture.
//
// The previews work on a copy of the picture at the previews' size, bent as the whole picture
// would be; only OK warps the picture itself, on worker threads with the progress bar, while
// the window stays alive and Cancel can stop it.
#include <QPointer>
#include <atomic>
#include <memory>

#include "effects/EffectDialog.h"

class QComboBox;
class QTimer;
class ucProgress;

namespace Arctan {
// The angle whose tangent is a / b, in (-pi / 2, 3 pi / 2): for |b| below 0.01 the vertical
// angle of a's sign (+pi / 2 for a = 0).
float Arctan(float a, float b);
}  // namespace Arctan

class frmWarp : public EffectDialog {
    Q_OBJECT
public:
    // The process's dialog, made on first use; a closed one is made afresh.
    static frmWarp* Instance();
    static frmWarp* Existing();
    ~frmWarp() override;

    // The transform list: "Fish Eye", "Twist", "Wave", "Small Top", "Wiggles",
    // "Double Wave"; nothing is selected at first.
    QComboBox* cboTransformation = nullptr;
    // How far the warp of the whole picture has come, shown while it runs.
    ucProgress* prgWarp = nullptr;

    // The transform's parameters: its index (-1: none), the radius and the centre.
    struct Params {
        int16_t index = 0;
        float R = 0, cx = 0, cy = 0;
        // The parameters of transform `index` for a picture of `size`.
        static Params For(int index, QSize size);
    };

    // The source point (x0, y0) that the result pixel (x, y) shows. False when the
    // arithmetic fails (a division by zero, an overflow): x0 and y0 then keep their values.
    static bool WarpMap(const Params& p, float x, float y, float& x0, float& y0);
    // The warped picture, of the source's size: each pixel mixes the four source pixels
    // around its source point (the neighbour beyond the last row or column is that row or
    // column); white where the point lies outside the picture.
    static QImage ApplyWarp(const QImage& from, const Params& p);
    // The same warp of a picture of `fullSize`, of which `from` is a copy at another size (or
    // the picture itself): each result pixel shows what the picture's warp shows at its place.
    // The work is shared among `threads` threads (0: one a core); `cancel`, when given, stops
    // it, which then gives a null picture; `pixelsDone`, when given, counts finished pixels.
    static QImage WarpPicture(const QImage& from, const Params& p, QSize fullSize, int threads,
                              const std::atomic<bool>* cancel = nullptr,
                              std::atomic<int64_t>* pixelsDone = nullptr);

    // Places the result preview beside the source preview and the progress bar and buttons
    // under them, with the window fitted round them.
    void LayoutPreview();
    void cboTransformation_Click();
    // True while the whole picture is being warped.
    bool Warping() const { return job_ != nullptr; }

protected:
    QImage TakeSource(EffectTarget& target) override;
    void ApplyEffect() override;
    void Accept() override;
    bool StopAccept() override;
    EffectOperation AcceptedOperation() const override;
    QString StepName() const override { return QStringLiteral("Warp"); }
    QString CaptionWord() const override { return QStringLiteral("Warp"); }
    void AfterLoad() override;
    void AfterOpen() override;

private:
    class Job;
    frmWarp();
    void jobDone();
    void showWarping(bool on);
    void showProgress();

    Params params_;
    // The size of the target's picture, whose warp the previews show.
    QSize fullSize_;
    std::unique_ptr<Job> job_;
    int jobNumber_ = 0;
    QTimer* progressTimer_ = nullptr;
    static inline QPointer<frmWarp> gInstance;
};
