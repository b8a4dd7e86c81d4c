// The main window's effect commands: the colour balance (Image6) and contrast (Image7) dialogs
// open on the picture on screen, and a change the user accepts there goes into the untouched
// copy at full size, as the quick filters' changes do, so that it shows, saves and undoes.
#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QToolBar>
#include <cstring>

#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "effects/EffectTarget.h"
#include "effects/frmColorBal.h"
#include "effects/frmContrast.h"
#include "imaging/mGDIpEx.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmVesk.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"

// The main window as the effect dialogs see it: their host, and the target they change.
class frmVeskEffectHost : public QObject, public EffectHost, public EffectTarget {
public:
    explicit frmVeskEffectHost(frmVesk& window) : QObject(&window), w_(window) {
        setObjectName("frmVeskEffectHost");
    }
    ~frmVeskEffectHost() override {
        if (effecthost::Get() == this) effecthost::Register(nullptr);
    }

    EffectTarget& MainTarget() override { return *this; }

    Picture EffectPicture() const override {
        // The picture on screen, as the canvas holds it.
        Picture p;
        const cDib& dib = w_.Canvas->DIB;
        if (!dib.lpBits()) return p;
        p.width = dib.Width();
        p.height = dib.Height();
        p.bitsPerPixel = 32;
        p.bits.assign(dib.lpBits(), dib.lpBits() + static_cast<size_t>(dib.Width()) * dib.Height() * 4);
        return p;
    }

    bool ApplyEffect(const QString& stepName, const EffectOperation& operation) override {
        // The undo step is the "Quick Size" that re-applying the chosen size records.
        (void)stepName;
        return w_.ApplyEffectToUntouchedCopy(operation);
    }

    void ShowTargetWindow() override {
        w_.show();
        w_.raise();
        w_.activateWindow();
    }

private:
    frmVesk& w_;
};

namespace {

// Whether `at` (in `bar`'s coordinates) lies on a button of the bar; a press on a disabled button
// reaches the bar too.
bool OnAButton(QWidget* bar, QPoint at) {
    for (QWidget* w = bar->childAt(at); w && w != bar; w = w->parentWidget())
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<CandyButton*>(w)) return true;
    return false;
}

}  // namespace

void frmVesk::installEffectCommands() {
    if (mEffectHost) {
        effecthost::Register(mEffectHost);
        return;
    }
    mEffectHost = new frmVeskEffectHost(*this);
    effecthost::Register(mEffectHost);
    // Image6 is also the tool bar's background picture: a click anywhere on the bar that is not
    // one of its buttons (the background pictures, the gaps of the button row, the bar beyond
    // its last button) opens colour balance.
    connect(Image6, &PictureBox::Click, this, [this] { Image6_Click(); });
    connect(Image4, &PictureBox::Click, this, [this] { Image6_Click(); });
    for (QWidget* bar : std::initializer_list<QWidget*>{tbrMain, Frame3}) {
        onEvent(bar, [this, bar](QEvent* e) {
            if (e->type() != QEvent::MouseButtonRelease) return false;
            const auto* m = static_cast<QMouseEvent*>(e);
            const QPoint at = m->position().toPoint();
            if (m->button() == Qt::LeftButton && bar->rect().contains(at) && !OnAButton(bar, at))
                Image6_Click();
            return false;
        });
    }
}

bool frmVesk::ChkLgFile() {
    return false;
}

namespace {

// Fills the dialog with the main window's picture (again, when it is open already) and shows
// it modeless, without owner, in front.
void OpenEffectDialog(EffectDialog* dialog, EffectTarget& target) {
    dialog->LoadImage(target);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace

void frmVesk::Image6_Click() {
    if (!Canvas->DIB.lpBits()) return;
    installEffectCommands();
    OpenEffectDialog(frmColorBal::Instance(), *mEffectHost);
}

void frmVesk::Image7_Click() {
    if (!Canvas->DIB.lpBits() || ChkLgFile()) return;
    installEffectCommands();
    OpenEffectDialog(frmContrast::Instance(), *mEffectHost);
}

bool frmVesk::ApplyEffectToUntouchedCopy(const std::function<void(cDib&)>& operation) {
    CommandGuard guard(mResizing);
    if (!guard.entered()) return false;
    cDib full;
    cDIBPal pal;
    cDIBDither dither;
    auto untouched = mGDIpEx::LoadPictureGdip(UntouchedCopyPath());
    if (!untouched || full.CreateFromStdPicture(std::move(*untouched), pal, dither) == 0) {
        guard.release();
        showUntouchedWriteFailure();
        return false;
    }
    operation(full);
    // WriteUntouchedCopy writes the canvas picture: the full-size result stands in for it for
    // the write, and the canvas keeps what it showed until the chosen size is applied again.
    Canvas->DIB.Swap(full);
    const bool written = WriteUntouchedCopy();
    Canvas->DIB.Swap(full);
    guard.release();
    if (!written) {
        showUntouchedWriteFailure();
        return false;
    }
    gPictureChanged = true;
    cboQuickSize_Click();
    return true;
}
