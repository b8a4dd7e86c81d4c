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
    if (!gInstance || gInstance->Unloading()) gInstance = new frmBright;
    return gInstance;
}

frmBright* frmBright::Existing() {
    return gInstance && !gInstance->Unloading() ? gInstance.data() : nullptr;
}

frmBright::frmBright() : EffectDialog("frmBright", "Brightness", BorderNone, QSize(360, 300)) {
    AddTitle("Brightness");
    hbarBrightness = AddSlider("hbarBrightness", QRect(80, 40, 200, 17), false);
    Label1[0] = new QLabel("Darker", this);
    Label1[0]->setGeometry(kMargin, 40, 60, 17);
    Label1[1] = new QLabel("Brighter", this);
    Label1[1]->setGeometry(288, 40, 70, 17);
    lblBrighhtness = new QLabel("0", this);
    lblBrighhtness->setObjectName("lblBrighhtness");
    lblBrighhtness->setAlignment(Qt::AlignCenter);
    lblBrighhtness->setGeometry(140, 64, 80, 17);
    picBaseSize->setGeometry(kMargin, kPreviewTop, 161, 153);
    imgOriginal->move(kMargin, kPreviewTop);
    connect(hbarBrightness, &QScrollBar::valueChanged, this, [this] { hbarBrightness_Change(); });
    connect(hbarBrightness, &QScrollBar::sliderMoved, this, [this](int v) { hbarBrightness_Scroll(v); });
}

void frmBright::hbarBrightness_Scroll(int value) {
    lblBrighhtness->setText(QString::number(value));
}

void frmBright::hbarBrightness_Change() {
    lblBrighhtness->setText(QString::number(hbarBrightness->value()));
    Recompute();
}

void frmBright::LayoutPreview() {
    imgOriginal->move(kMargin, kPreviewTop);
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
