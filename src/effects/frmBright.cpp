/*
 * Shifts the brightness of a loaded picture by the value of one slider. ApplyEffect works on a
 * fresh copy of the source and keeps the amount it used; AcceptedOperation later turns that stored
 * amount into channel tables for the target's cDib. The window is sized from the source preview in
 * AfterLoad, so the preview must have its size by then.
 */
#include "effects/frmBright.h"

#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "controls/SkinsAndColors.h"
#include "effects/modContrast.h"

namespace {
constexpr int kMargin = 16;
constexpr int kPreviewTop = 96;
}  // namespace

frmBright* frmBright::Instance() {
    // A dialog that is unloading counts as gone and is replaced by a new one.
    if (!gInstance || gInstance->Unloading()) gInstance = new frmBright;
    return gInstance;
}

frmBright* frmBright::Existing() {
    return gInstance && !gInstance->Unloading() ? gInstance.data() : nullptr;
}

frmBright::frmBright()
    : SliderEffectDialog("frmBright", "Brightness", BorderNone, QSize(360, 300), QRect(80, 40, 200, 17)) {
    AddTitle("Brightness");
    picBaseSize->setGeometry(kMargin, kPreviewTop, 161, 153);
    imgOriginal->move(kMargin, kPreviewTop);
}

void frmBright::LayoutPreview() {
    imgOriginal->move(kMargin, kPreviewTop);
    // right() is the last column inside, hence the + 1: a source 161 wide at x 16 ends at 177, and
    // the result starts at 193.
    imgResult->move(imgOriginal->geometry().right() + 1 + kMargin, kPreviewTop);
    const int width = std::max(360, imgResult->geometry().right() + 1 + kMargin);
    const int height = std::max(300, kPreviewTop + imgOriginal->height() + 56);
    resize(width, height);
    btnOK->move(width - 170, height - 30);
    btnCancel->move(width - 85, height - 30);
}

void frmBright::AfterLoad() {
    LayoutPreview();
    setTag2("306x184");
    SkinsAndColors::SkinHook(this, "Twips", true);
    SkinsAndColors::SetColors(this);
    // The close element sits at the upper right by itself; accept and cancel at the lower right.
    PlaceButtons(width() - 2 * 95 - 2 * 8, height() - 35, width() - 95 - 8, height() - 35);
}

void frmBright::ApplyEffect() {
    // Each value brightens the loaded picture by that value, never an earlier result.
    computedAmount_ = static_cast<int16_t>(hbarBrightness->value());
    QImage result = picOriginal_.copy();
    modContrast::AdjustBrightness(computedAmount_, result);
    ShowResult(std::move(result));
}

EffectOperation frmBright::AcceptedOperation() const {
    const ChannelTables tables = modContrast::BrightnessTables(computedAmount_);
    return [tables](cDib& dib) { tables.Apply(dib); };
}
