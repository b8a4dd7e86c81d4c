#pragma once
// The warp dialog: bends the editor's picture with one of six transforms chosen in a list,
// shows the source and the result side by side, and on OK hands the editor the warp as one
// undoable change of its picture.
#include <QPointer>

#include "effects/EffectDialog.h"

class QComboBox;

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

    // The transform list: "Fish Eye", "Twist", "Wave", "Small Top", "Wiggles",
    // "Double Wave"; nothing is selected at first.
    QComboBox* cboTransformation = nullptr;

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

    // Places the result preview beside the source preview and the skin elements, widening
    // the window when the previews need it.
    void LayoutPreview();
    void cboTransformation_Click();

protected:
    void ApplyEffect() override;
    EffectOperation AcceptedOperation() const override;
    QString StepName() const override { return QStringLiteral("Warp"); }
    QString CaptionWord() const override { return QStringLiteral("Warp"); }
    void AfterLoad() override;

private:
    frmWarp();
    Params params_;
    static inline QPointer<frmWarp> gInstance;
};
