/*
 * Shifts the red, green and blue of a picture separately, each through a 256-entry table built
 * from its slider. Moving a slider changes only the number beside it; the Refresh controls lead to
 * cmdRefresh_Click, which asks for a recompute. ApplyEffect then reads the sliders, maps the
 * source pixels and records the values in computed_. AcceptedOperation builds its tables from
 * computed_, so slider moves made after the last successful run do not count.
 */
#include "effects/frmColorBal.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>

#include "controls/CandyButton.h"
#include "effects/ChannelTables.h"
#include "effects/DDBHelper.h"
#include "platform/Rounding.h"
#include "platform/qt/QuestionService.h"

namespace {

// Works out the 256 possible results of each channel once, so that a pixel costs three look-ups
// instead of three roundings. A slider at 0 gives a table that maps each value to itself.
ChannelTables BalanceTables(const std::array<int, 3>& values) {
    ChannelTables t;
    const float red = frmColorBal::Factor(values[0]);
    const float green = frmColorBal::Factor(values[1]);
    const float blue = frmColorBal::Factor(values[2]);
    for (int v = 0; v < 256; ++v) {
        t.red[v] = frmColorBal::BalanceChannel(v, red);
        t.green[v] = frmColorBal::BalanceChannel(v, green);
        t.blue[v] = frmColorBal::BalanceChannel(v, blue);
    }
    return t;
}

}  // namespace

frmColorBal* frmColorBal::Instance() {
    // The QPointer turns null by itself when the dialog is destroyed; the second test covers one
    // that still exists but is on its way out.
    if (!gInstance || gInstance->Unloading()) gInstance = new frmColorBal;
    return gInstance;
}

frmColorBal* frmColorBal::Existing() {
    return gInstance && !gInstance->Unloading() ? gInstance.data() : nullptr;
}

float frmColorBal::Factor(int sliderValue) {
    return static_cast<float>(static_cast<double>(sliderValue) / 100.0);
}

uint8_t frmColorBal::BalanceChannel(int value, float factor) {
    const double f = factor;
    // For factor 0.5 the value 100 moves half of the 155 left to 255, giving 177.5, which rounds
    // to 178. For factor -0.5 the value 101 gives 50.5, which rounds to 50. Factors 1 and -1 reach
    // exactly 255 and 0.
    const double moved = f >= 0 ? (255.0 - value) * f + value : (1.0 + f) * value;
    const double rounded = rounding::RoundHalfEven(moved);
    // Factors from -1 to 1 stay within 0 to 255 by themselves; the limits matter for a factor
    // beyond that range, where the cast would otherwise get a value that does not fit.
    return static_cast<uint8_t>(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
}

frmColorBal::frmColorBal() : EffectDialog("frmColorBal", "Color Balance", BorderToolWindow, QSize(692, 462)) {
    pic1 = AddPreviewFrame("pic1", 24, imgOriginal);
    pic2 = AddPreviewFrame("pic2", 360, imgResult);
    picBaseSize->resize(305, 281);
    // The window manager's border has the minimise box.
    AddMinimizeButton()->hide();

    const char* names[3] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i) {
        const int y = 24 + 26 * i;
        Label1[i] = new QLabel(names[i], this);
        Label1[i]->setObjectName(QString("Label1_%1").arg(i));
        Label1[i]->setGeometry(24, y, 50, 17);
        hbarBrightness[i] = AddSlider(QString("hbarBrightness_%1").arg(i), QRect(80, y, 300, 17), true);
        lblBrighhtness[i] = new QLabel("0", this);
        lblBrighhtness[i]->setObjectName(QString("lblBrighhtness_%1").arg(i));
        lblBrighhtness[i]->setGeometry(390, y, 40, 17);
        connect(hbarBrightness[i], &QScrollBar::valueChanged, this, [this, i] { hbarBrightness_Change(i); });
        // sliderMoved reports a thumb that is still being dragged, valueChanged also covers keys,
        // arrows and values set by code; both end in the same handler.
        connect(hbarBrightness[i], &QScrollBar::sliderMoved, this, [this, i] { hbarBrightness_Change(i); });
    }

    CandyButton1 = new CandyButton(this, "CandyButton1");
    CandyButton1->setCaption("Update Image");
    CandyButton1->setGeometry(460, 24, 110, 25);
    Image1 = new SkinImage(this, "Image1", 0);
    Image1->move(460, 24);
    Label3 = new QLabel("Refresh", this);
    Label3->setObjectName("Label3");
    Label3->setProperty("Tag", QStringLiteral("ButtonLabel"));
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setGeometry(QRect(Image1->pos(), QSize(95, 23)));
    // A QLabel has no click signal, so its mouse release is caught in eventFilter.
    Label3->installEventFilter(this);
    cmdRefresh = new QPushButton("Refresh", this);
    cmdRefresh->setObjectName("cmdRefresh");
    cmdRefresh->hide();
    btnOK2 = new CandyButton(this, "btnOK2");
    btnOK2->setCaption("OK");
    btnOK2->setGeometry(24, 420, 95, 25);
    btnCancel1 = new CandyButton(this, "btnCancel1");
    btnCancel1->setCaption("Cancel");
    btnCancel1->setGeometry(128, 420, 95, 25);
    // One Refresh, one OK and one Cancel show: the skin's, as in the other effect dialogs. The
    // buttons that carry the same commands stay, hidden.
    for (CandyButton* same : {CandyButton1, btnOK2, btnCancel1}) same->hide();

    connect(CandyButton1, &CandyButton::Click, this, [this] { cmdRefresh_Click(); });
    connect(Image1, &SkinImage::Clicked, this, [this] { cmdRefresh_Click(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(btnOK2, &CandyButton::Click, this, [this] { btnOK_Click(); });
    connect(btnCancel1, &CandyButton::Click, this, [this] { btnCancel_Click(); });
}

bool frmColorBal::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Label3 && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        cmdRefresh_Click();
        return true;
    }
    return EffectDialog::eventFilter(watched, e);
}

void frmColorBal::hbarBrightness_Change(int index) {
    // sliderPosition() follows the thumb during a drag, while value() may lag behind it when
    // tracking is off.
    lblBrighhtness[index]->setText(QString::number(hbarBrightness[index]->sliderPosition()));
}

void frmColorBal::cmdRefresh_Click() {
    if (picResult_.isNull()) return;
    Recompute();
}

void frmColorBal::ApplyEffect() {
    // Reads all three sliders once, so the tables and the values stored below belong to the same
    // setting.
    const std::array<int, 3> values{hbarBrightness[0]->value(), hbarBrightness[1]->value(),
                                    hbarBrightness[2]->value()};
    const ChannelTables tables = BalanceTables(values);
    try {
        DDBHelper::PixelArray pixels;
        int16_t depth = 0;
        DDBHelper::GetBitmapPixels(picOriginal_, pixels, depth);
        for (int y = 0; y < pixels.Height(); ++y) {
            DDBHelper::RGBTriplet* row = pixels.Row(y);
            for (int x = 0; x < pixels.Width(); ++x) {
                row[x].red = tables.red[row[x].red];
                row[x].green = tables.green[row[x].green];
                row[x].blue = tables.blue[row[x].blue];
            }
        }
        QImage result;
        DDBHelper::SetBitmapPixels(result, depth, pixels);
        // Stored only after the pixels have been written back: a DDBError thrown before this line
        // leaves computed_ at the previous setting, matching the preview still shown.
        computed_ = values;
        ShowResult(std::move(result));
    } catch (const DDBHelper::DDBError& e) {
        MsgBox(QString::fromStdString(e.what()), vb::vbOKOnly | vb::vbExclamation);
    }
}

EffectOperation frmColorBal::AcceptedOperation() const {
    // Before any successful run computed_ holds zeros, whose tables leave each value as it is. The
    // lambda owns its copy of the tables and does not need the dialog any more.
    const ChannelTables tables = BalanceTables(computed_);
    return [tables](cDib& dib) { tables.Apply(dib); };
}
