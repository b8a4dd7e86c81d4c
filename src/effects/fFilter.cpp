/*
 * Runs a modal dialog that tries a filter on a reduced picture, then on the main window's canvas,
 * and keeps the result on request. Three pictures carry the data: ibfrCanvas holds the full-size
 * source, oDIBAft the reduced filtered copy, and the host's canvas the full-size preview.
 * Initialize loads them after construction. A change of list row, slider or colour ends in
 * RecomputePreview, Preview filters a fresh copy of the source on the main canvas, and Apply
 * writes that canvas as the untouched copy. mParamsReady holds back filtering during a set-up, and
 * mBusy bars re-entry.
 */
#include "effects/fFilter.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "controls/DibImage.h"
#include "controls/ucCanvas.h"
#include "effects/FilterBrowserHost.h"
#include "effects/FilterCatalogue.h"
#include "imaging/mGDIpEx.h"
#include "platform/Globals.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/VectorState.h"

namespace {

// Red sits in the low byte of 0x00BBGGRR: 0x00FF8000 gives red 0, green 128 and blue 255.
QColor ColorOf(int32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The pixel at (x, y) of a picture as 0x00BBGGRR, or -1 outside it (as GetPixel reads it).
int32_t PixelAt(cDib& dib, int x, int y) {
    const Surface s = dib.hDC();
    if (s.isNull() || x < 0 || y < 0 || x >= s.width || y >= s.height) return -1;
    const uint8_t* p = s.pixel(x, y);
    // The pixel bytes lie in the order blue, green, red, so bytes 0x10, 0x20, 0x30 become
    // 0x00102030. The top byte stays 0, so no real colour can be mistaken for the -1 above.
    return p[2] | (p[1] << 8) | (p[0] << 16);
}

using desktop::DoEvents;

}  // namespace

// The reduced preview: oDIBAft drawn at (bfx, bfy) of the inner area on every paint.
class fFilter::PreviewBox : public QFrame {
public:
    explicit PreviewBox(fFilter& owner) : QFrame(&owner), owner_(owner) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QFrame::paintEvent(e);
        // There is no reduced picture before Initialize has run or when it could not be created;
        // the frame alone is drawn then.
        if (owner_.oDIBAft.hDIB() == 0) return;
        QPainter p(this);
        p.drawImage(contentsRect().topLeft() + QPoint(owner_.bfx, owner_.bfy), DibToQImage(owner_.oDIBAft));
    }

private:
    fFilter& owner_;
};

// Builds and places the controls but loads no picture; that is left to Initialize. The dialog
// keeps a reference to the host, so the host must outlive it.
fFilter::fFilter(FilterBrowserHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setObjectName("fFilter");
    setWindowTitle("Optimize image with Filters & Effects.");
    setModal(true);
    setFixedSize(620, 390);

    const auto place = [this](QWidget* w, const char* name, int x, int y, int width, int height) {
        w->setObjectName(name);
        w->setGeometry(x, y, width, height);
    };
    const auto check = [&](const char* name, const char* caption, int x, int y, int width) {
        auto* box = new QCheckBox(caption, this);
        place(box, name, x, y, width, 20);
        return box;
    };
    const auto button = [&](const char* name, const char* caption, int x, int y, int width, int height) {
        auto* b = new QPushButton(caption, this);
        place(b, name, x, y, width, height);
        // Push buttons in a QDialog are auto-default, so without this Enter could press one of
        // them while the user is in the list or on a slider.
        b->setAutoDefault(false);
        return b;
    };

    lblComboFilter = new QLabel("Filter", this);
    place(lblComboFilter, "lblComboFilter", 8, 8, 150, 16);
    cbFilter = new QListWidget(this);
    place(cbFilter, "cbFilter", 8, 26, 150, 160);

    ibfrCanvas = new ucCanvas(this);
    place(ibfrCanvas, "ibfrCanvas", 166, 8, 216, 152);
    chkFit = check("chkFit", "Fit", 166, 166, 44);
    chkFit->setChecked(true);
    cmdZoomIn = button("cmdZoomIn", "+", 212, 164, 26, 24);
    cmdZoomOut = button("cmdZoomOut", "-", 240, 164, 26, 24);
    // Fit was checked before its signal is connected further down, so chkFit_Click has not run and
    // the zoom buttons must be disabled by hand to match.
    cmdZoomIn->setEnabled(false);
    cmdZoomOut->setEnabled(false);
    chkPickColor = check("chkPickColor", "Pick color", 272, 166, 110);

    iAft = new PreviewBox(*this);
    place(iAft, "iAft", 390, 8, 222, 180);

    // Below the etched separator at 195/196: the sliders and the colour pair.
    fraParams = new QGroupBox(this);
    place(fraParams, "fraParams", 8, 204, 300, 96);
    for (int i = 0; i < 3; ++i) {
        const auto n = static_cast<size_t>(i);
        fraParam[n] = new QFrame(fraParams);
        fraParam[n]->setObjectName(QString("fraParam%1").arg(i));
        // The three rows start at the same place and hidden; SetParam spreads out and shows as
        // many as the chosen entry uses.
        fraParam[n]->setGeometry(8, 42, 284, 20);
        lblParamName[n] = new QLabel("N.A.", fraParam[n]);
        lblParamName[n]->setObjectName(QString("lblParamName%1").arg(i));
        lblParamName[n]->setGeometry(0, 2, 100, 16);
        sbParam[n] = new QScrollBar(Qt::Horizontal, fraParam[n]);
        sbParam[n]->setObjectName(QString("sbParam%1").arg(i));
        sbParam[n]->setGeometry(104, 2, 136, 16);
        sbParam[n]->setRange(0, 0);
        lblParamValue[n] = new QLabel("0", fraParam[n]);
        lblParamValue[n]->setObjectName(QString("lblParamValue%1").arg(i));
        lblParamValue[n]->setGeometry(244, 2, 40, 16);
        lblParamValue[n]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fraParam[n]->hide();
        // The change event also serves the drag of the thumb (the scroll event).
        connect(sbParam[n], &QScrollBar::valueChanged, this, [this, i] { sbParam_Change(i); });
    }

    fraColorSelection = new QGroupBox(this);
    place(fraColorSelection, "fraColorSelection", 316, 204, 296, 96);
    const char* const captions[2] = {"From color", "To color"};
    for (int k = 0; k < 2; ++k) {
        const auto n = static_cast<size_t>(k);
        lblColorT[n] = new QLabel(captions[k], fraColorSelection);
        lblColorT[n]->setObjectName(QString("lblColorT%1").arg(k));
        lblColorT[n]->setGeometry(10, 22 + 28 * k, 70, 16);
        lblColor[n] = new QLabel(fraColorSelection);
        lblColor[n]->setObjectName(QString("lblColor%1").arg(k));
        lblColor[n]->setGeometry(86, 20 + 28 * k, 40, 20);
        lblColor[n]->setFrameStyle(QFrame::Box | QFrame::Plain);
        // The swatch colour is the label's Window palette colour, which is painted just when the
        // background is filled automatically.
        lblColor[n]->setAutoFillBackground(true);
        setSwatch(k, 0);
    }
    chkLock = new QCheckBox("Lock:", fraColorSelection);
    chkLock->setObjectName("chkLock");
    chkLock->setGeometry(150, 34, 80, 20);
    fraColorSelection->hide();

    for (int i = 0; i < 2; ++i) {
        lnSep[static_cast<size_t>(i)] = new QFrame(this);
        lnSep[static_cast<size_t>(i)]->setFrameShadow(QFrame::Sunken);
    }
    lnSep[0]->setFrameShape(QFrame::HLine);
    place(lnSep[0], "lnSep0", 8, 306, 604, 4);
    lnSep[1]->setFrameShape(QFrame::VLine);
    place(lnSep[1], "lnSep1", 318, 314, 4, 68);

    chkResetValues = check("chkResetValues", "&Reset values after preview", 8, 318, 300);
    chkNoClose = check("chkNoClose", "&Don't close dialog after apply", 8, 344, 300);
    cmdPreview = button("cmdPreview", "Preview", 336, 352, 86, 26);
    cmdPreview->setToolTip("Preview on main");
    cmdApply = button("cmdApply", "Apply", 430, 352, 86, 26);
    cmdApply->setToolTip("Apply last preview [and Close dialog]");
    cmdApply->setEnabled(false);
    cmdClose = button("cmdClose", "Close", 524, 352, 86, 26);
    cmdClose->setToolTip("[Cancel last apply and] Close dialog");

    Command = new QWidget(this);
    place(Command, "Command", 0, 0, 0, 0);
    Command->hide();

    connect(cbFilter, &QListWidget::currentRowChanged, this, [this] { cbFilter_ItemClick(); });
    connect(chkFit, &QCheckBox::toggled, this, [this] { chkFit_Click(); });
    connect(chkPickColor, &QCheckBox::toggled, this, [this] { chkPickColor_Click(); });
    connect(cmdZoomIn, &QPushButton::clicked, this, [this] { cmdZoomIn_Click(); });
    connect(cmdZoomOut, &QPushButton::clicked, this, [this] { cmdZoomOut_Click(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { cmdPreview_Click(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(ibfrCanvas, &ucCanvas::MouseDown, this, &fFilter::ibfrCanvas_MouseDown);
    connect(ibfrCanvas, &ucCanvas::MouseMove, this, &fFilter::ibfrCanvas_MouseMove);

    // Load: at the right edge of the window that owns it, level with the main window's
    // statistics (100 and 50 twips are 7 and 3 pixels), kept inside the owner's screen. The
    // owner's edge, not the screen's: a window that does not fill the screen would otherwise
    // see the browser open beside it, or on another monitor.
    if (const QWidget* owner = parent ? parent->window() : host_.Window()) {
        const QRect of = owner->window()->frameGeometry();
        // QRect::right() is the last pixel inside, hence the + 1. For an owner frame covering x 0
        // to 1919 this gives 1920 - 620 - 7 = 1293.
        int left = of.right() + 1 - width() - 7;
        int top = host_.StatsTop() - 3;
        if (const QScreen* screen = owner->screen()) {
            const QRect area = screen->availableGeometry();
            // The lower bound is applied last, so on a screen smaller than the dialog the left and
            // top edges stay visible and the overhang goes right and down.
            left = std::max(area.left(), std::min(left, area.right() + 1 - width()));
            top = std::max(area.top(), std::min(top, area.bottom() + 1 - height()));
        }
        move(left, top);
    }

    // The reduced preview and the full-size run both go through this one engine, so the progress
    // it reports for either reaches the host.
    oDIBAftPreview.Progress.connect([this](int32_t row) { host_.DIBFilter_Progress(row); });
    oDIBAftPreview.ProgressEnd.connect([this] { host_.DIBFilter_ProgressEnd(); });
    {
        // Filling the list must not reach cbFilter_ItemClick, since the pictures it works on do
        // not exist yet.
        const QSignalBlocker quiet(cbFilter);
        for (int i = 0; i < FilterCatalogue::kCount; ++i) cbFilter->addItem(FilterCatalogue::At(i).text);
    }
}

fFilter::~fFilter() = default;

bool fFilter::Initialize(int32_t FilterID) {
    // This comes before anything is loaded or shown, so a false return leaves the main picture and
    // the progress bar as they were.
    if (host_.RefuseTiff()) return false;
    host_.ShowProgress(true);

    // The untouched copy at full size, on the main window and in the dialog's own canvas. When
    // it cannot be read the dialog opens without a picture, and Preview and Apply do nothing.
    const auto picture = mGDIpEx::LoadPictureGdip(host_.UntouchedCopyPath());
    if (picture) host_.SetDIBPicture(*picture);
    ibfrCanvas->setFitMode(true);
    if (picture && ibfrCanvas->DIB.CreateFromStdPicture(*picture, mPal, mDither) != 0) {
        ibfrCanvas->Resize();
        ibfrCanvas->Repaint();
        ibfrCanvas->setFitMode(true);
        ibfrCanvas->Repaint();
    }

    const QRect inner = iAft->contentsRect();
    // Fits the picture into the box without its one-pixel frame, 220 x 178 of the 222 x 180.
    // PreviewBox draws at bfx, bfy, and oDIBAft is created at bfW x bfH.
    ibfrCanvas->DIB.GetBestFitInfo(inner.width(), inner.height(), bfx, bfy, bfW, bfH, false);
    if (oDIBAft.Create(bfW, bfH, 0) && FilterID == 0) oDIBAft.LoadDIBBlt(ibfrCanvas->DIB);

    // An identifier outside the list takes the nearest row: -3 selects "<None>" and 40 selects row
    // 27.
    const int row = std::clamp<int32_t>(FilterID, 0, FilterCatalogue::kCount - 1);
    {
        // The signal is blocked and the handler called once below. Left to the signal, it would
        // not run when the row is already current, and would run twice otherwise.
        const QSignalBlocker quiet(cbFilter);
        cbFilter->setCurrentRow(row);
    }
    cbFilter->scrollToItem(cbFilter->item(row));
    cbFilter_ItemClick();
    return true;
}

void fFilter::cbFilter_ItemClick() {
    // The list reports row -1 when nothing is current, which is no valid catalogue index.
    if (mBusy || cbFilter->currentRow() < 0) return;
    mFilterIndex = cbFilter->currentRow();
    SetupFilterParams(true);
    // Row 0 is "<None>" and has nothing to preview. Apply closes until the newly chosen filter has
    // been previewed.
    cmdPreview->setEnabled(mFilterIndex >= 1);
    cmdApply->setEnabled(false);
}

void fFilter::SetupFilterParams(bool Reset) {
    if (Reset) {
        // Setting a slider's limits can already move its value and fire sbParam_Change. Going from
        // a "Red" value of -100 to Blur, the new minimum 1 lifts the slider to 1 at once. With the
        // flag down the handler just updates the number, and no filter runs on half-changed
        // settings.
        mParamsReady = false;
        fraParams->hide();
        for (QFrame* row : fraParam) row->hide();
        fraColorSelection->hide();
        const FilterCatalogue::Entry& entry = FilterCatalogue::At(mFilterIndex);
        for (int i = 0; i < entry.sliderCount; ++i) {
            const FilterCatalogue::Slider& s = entry.sliders[static_cast<size_t>(i)];
            SetParam(i, s.caption, s.min, s.max, s.value);
        }
        // The enum value doubles as the index of the swatch to disable: kFromColourOnly is 1, the
        // to-colour, and kBothColours is -1, which disables neither.
        if (entry.colours != FilterCatalogue::kNoColours) ShowColorSelection(entry.colours);
        mParamsReady = true;
        fraParams->show();
    }
    // With Reset false this is the sole step: the sliders and colours keep their values and the
    // filter runs again on the current source.
    RecomputePreview();
}

void fFilter::SetParam(int Index, const QString& Caption, int32_t Min, int32_t Max, int32_t Default) {
    const auto n = static_cast<size_t>(Index);
    lblParamName[n]->setText(Caption);
    sbParam[n]->setMinimum(static_cast<int16_t>(Min));
    sbParam[n]->setMaximum(static_cast<int16_t>(Max));
    sbParam[n]->setValue(static_cast<int16_t>(Default));
    // Row tops for one, two or three sliders, centring the rows in the frame.
    static constexpr int kTops[3][3] = {{42, 0, 0}, {29, 51, 0}, {20, 42, 64}};
    // Each call places its own row and moves the earlier ones again, so the calls must come in
    // index order. With three sliders row 0 goes from top 42 to 29 and ends at 20, with the others
    // at 42 and 64.
    for (size_t r = 0; r <= n; ++r) {
        fraParam[r]->move(fraParam[r]->x(), kTops[n][r]);
        fraParam[r]->show();
    }
}

void fFilter::ShowColorSelection(int32_t DisabledIndex) {
    for (int k = 0; k < 2; ++k) {
        // Both colours go back to black, so colours picked for an earlier entry do not carry over
        // into this one.
        setSwatch(k, 0);
        lblColor[static_cast<size_t>(k)]->setEnabled(true);
        lblColorT[static_cast<size_t>(k)]->setEnabled(true);
    }
    if (DisabledIndex > -1) {
        lblColor[static_cast<size_t>(DisabledIndex)]->setEnabled(false);
        lblColorT[static_cast<size_t>(DisabledIndex)]->setEnabled(false);
    }
    fraColorSelection->show();
}

// Filters DIB in place with the settings now on screen. Both the reduced preview and the full-size
// preview come through here, so they use the same values, and the caller must pass a fresh copy if
// filters are not to add up.
void fFilter::ApplyFilter(cDib& DIB) {
    if (mParamsReady) {
        FilterCatalogue::Arguments a;
        for (size_t i = 0; i < 3; ++i) a.s[i] = static_cast<int16_t>(sbParam[i]->value());
        a.c = mColor;
        FilterCatalogue::Run(mFilterIndex, oDIBAftPreview, DIB, a);
    }
    host_.RefreshQuickEditor();
}

void fFilter::RecomputePreview() {
    // Always from the unfiltered picture.
    if (oDIBAft.hDIB() != 0 && ibfrCanvas->DIB.hDIB() != 0) oDIBAft.LoadDIBBlt(ibfrCanvas->DIB);
    ApplyFilter(oDIBAft);
    // This only schedules a paint; PreviewBox::paintEvent then draws the new contents of oDIBAft.
    iAft->update();
}

void fFilter::sbParam_Change(int Index) {
    const auto n = static_cast<size_t>(Index);
    lblParamValue[n]->setText(QString::number(sbParam[n]->value()));
    // Painted at once, because the filter below runs on this thread and would hold back a queued
    // paint until it is done.
    lblParamValue[n]->repaint();
    vectorstate::ClearUpper();  // the preview's filter runs next
    // During a set-up the filter runs once, at its end.
    if (!mParamsReady) return;
    RecomputePreview();
    // The settings no longer match the last full-size preview, so Preview opens again and Apply
    // closes until it has run.
    cmdPreview->setEnabled(mFilterIndex >= 1);
    cmdApply->setEnabled(false);
}

bool fFilter::copyPicture(cDib& to, cDib& from) {
    if (from.hDIB() == 0) return false;
    // The target is created anew just when it is empty or of another size; otherwise its pixels
    // are overwritten in place.
    if ((to.hDIB() == 0 || to.Width() != from.Width() || to.Height() != from.Height()) &&
        !to.Create(from.Width(), from.Height(), 0))
        return false;
    to.LoadBlt(from.hDC(), 0, 0);
    return true;
}

// Disabling the dialog stops mouse and keyboard input, while mBusy stops handlers reached in
// another way, such as reject or a direct call.
void fFilter::setBusy(bool busy) {
    mBusy = busy;
    // Disabling the dialog keeps each control's own enabled state for afterwards.
    setEnabled(!busy);
}

void fFilter::cmdPreview_Click() {
    // isEnabledTo(this) reads the button's own state apart from the dialog's, so a direct call
    // obeys the same rule as a click.
    if (mBusy || !cmdPreview->isEnabledTo(this) || ibfrCanvas->DIB.hDIB() == 0) return;
    if (!host_.BeginCommand()) return;
    setBusy(true);
    mPreviewing = true;
    // Every preview starts from the untouched picture in the dialog's own canvas.
    ucCanvas& main = host_.Canvas();
    // The size is taken before the copy, as copyPicture may recreate the canvas picture. An
    // earlier quick size can have left it smaller than the source, and the view is then laid out
    // again.
    const QSize before(main.DIB.Width(), main.DIB.Height());
    if (copyPicture(main.DIB, ibfrCanvas->DIB)) {
        if (before != QSize(main.DIB.Width(), main.DIB.Height())) main.Resize();
        ApplyFilter(main.DIB);
        main.Repaint();
    }
    mPreviewing = false;
    // The reset has to follow ApplyFilter, which reads the sliders; done earlier, the main canvas
    // would be filtered with the defaults.
    if (chkResetValues->isChecked()) SetupFilterParams(true);
    setBusy(false);
    host_.EndCommand();
    // These lines follow setBusy(false) because Qt ignores setFocus on a disabled widget, and a
    // child of a disabled dialog counts as disabled. Preview stays closed until a setting changes.
    cmdPreview->setEnabled(false);
    cmdApply->setEnabled(true);
    cmdApply->setFocus();
}

void fFilter::cmdApply_Click() {
    ucCanvas& main = host_.Canvas();
    if (mBusy || !cmdApply->isEnabledTo(this) || main.DIB.hDIB() == 0) return;
    if (!host_.BeginCommand()) return;
    setBusy(true);
    host_.GetScroll();
    // The write comes first: when it fails, nothing is marked changed and the user can retry.
    if (!host_.WriteUntouchedCopy()) {
        // The guard and the busy state are released before the message, and Apply is still
        // enabled, so the user can press it again.
        setBusy(false);
        host_.EndCommand();
        host_.ShowUntouchedWriteFailure();
        return;
    }
    gPictureChanged = true;
    host_.DIBFilter_ProgressEnd();
    cmdApply->setEnabled(false);
    const bool stay = chkNoClose->isChecked();
    if (stay) {
        // The next filter works on this result.
        copyPicture(ibfrCanvas->DIB, main.DIB);
        ibfrCanvas->Repaint();
        // The settings are kept, so the reduced picture now shows the filter on top of the applied
        // result: after applying Brightness 20 it shows a further 20. Preview is opened below so
        // that the same filter can be applied again.
        SetupFilterParams(false);
        cmdPreview->setEnabled(true);
    }
    host_.ShowProgress(false);
    setBusy(false);
    host_.EndCommand();
    if (!stay) {
        finish(QDialog::Accepted);
        // The quick size is taken from the untouched copy, so it has to come after
        // WriteUntouchedCopy to show the filtered picture.
        host_.cboQuickSize_Click();
    }
    host_.SetScroll();
}

void fFilter::cmdClose_Click() {
    // mFinished keeps a second Close from restoring the picture again after the dialog has ended,
    // by Apply or by an earlier Close.
    if (mBusy || mFinished) return;
    setBusy(true);
    host_.GetScroll();
    // Whatever the last Preview left on the main window goes; applied results are in the copy.
    if (const auto untouched = mGDIpEx::LoadPictureGdip(host_.UntouchedCopyPath()))
        host_.SetDIBPicture(*untouched);
    ucCanvas& main = host_.Canvas();
    main.Resize();
    main.Repaint();
    // Events run here while the dialog is still open; the busy state set above keeps them from
    // starting another action of it.
    DoEvents(2);
    host_.cboQuickSize_Click();
    DoEvents(3);
    setBusy(false);
    finish(QDialog::Rejected);
    host_.RefreshQuickEditor();
    host_.ShowProgress(false);
    host_.SetScroll();
}

// Qt sends Escape and the window's close box here, so both restore the main picture just as the
// Close button does. While busy, the request is dropped.
void fFilter::reject() {
    if (mBusy) return;
    if (mFinished)
        QDialog::reject();
    else
        cmdClose_Click();
}

void fFilter::finish(int result) {
    // Set before done(), so that a reject arriving from then on goes to QDialog and does not start
    // cmdClose_Click.
    mFinished = true;
    ibfrCanvas->DIB.Destroy();
    oDIBAft.Destroy();
    done(result);
}

void fFilter::chkFit_Click() {
    ibfrCanvas->setFitMode(chkFit->isChecked());
    ibfrCanvas->Resize();
    // In fit mode the window size decides the scale, so the zoom buttons work only with Fit off.
    cmdZoomIn->setEnabled(!chkFit->isChecked());
    cmdZoomOut->setEnabled(!chkFit->isChecked());
}

void fFilter::cmdZoomIn_Click() {
    // The zoom stops at 10: from 9 a click leads to 10, and from there it changes nothing.
    if (ibfrCanvas->Zoom() < 10) ibfrCanvas->setZoom(ibfrCanvas->Zoom() + 1);
    ibfrCanvas->Resize();
}

void fFilter::cmdZoomOut_Click() {
    ibfrCanvas->setZoom(ibfrCanvas->Zoom() - 1);
    ibfrCanvas->Resize();
}

void fFilter::chkPickColor_Click() {
    // In pick mode a press or drag on the canvas chooses a colour; otherwise it pans the picture.
    ibfrCanvas->setWorkMode(chkPickColor->isChecked() ? ucCanvas::ModePickColor : ucCanvas::ModePan);
}

void fFilter::ibfrCanvas_MouseDown(int Button, int Shift, int X, int Y) {
    (void)Shift;
    pickColor(Button, X, Y);
}

void fFilter::ibfrCanvas_MouseMove(int Button, int Shift, int X, int Y) {
    (void)Shift;
    pickColor(Button, X, Y);
}

void fFilter::pickColor(int Button, int X, int Y) {
    // A move with no button down is mere hovering. With a button held, each move picks again, so
    // dragging updates the colour and the preview continuously.
    if (mBusy || !chkPickColor->isChecked() || Button == 0) return;
    // The left button alone picks the from-colour; any other state the to-colour.
    const int k = Button == 1 ? 0 : 1;
    if (lblColor[static_cast<size_t>(k)]->isEnabled()) {
        const int32_t pixel = PixelAt(ibfrCanvas->DIB, X, Y);
        // A point outside the picture yields -1, which is stored as black.
        setSwatch(k, pixel < 0 ? 0 : pixel);
    }
    // With Lock on, the to-colour follows the from-colour, so a right-button pick is overwritten
    // at once. Entries that disable the to-colour leave it alone.
    if (chkLock->isChecked() && lblColor[1]->isEnabled()) setSwatch(1, mColor[0]);
    // Picking a colour counts as a changed setting: this recomputes the reduced preview and opens
    // Preview again, though slider 0 has not moved.
    sbParam_Change(0);
}

void fFilter::setSwatch(int k, int32_t color) {
    const auto n = static_cast<size_t>(k);
    // mColor is what ApplyFilter hands to the filter, and the label merely shows it; setting both
    // here keeps them in step.
    mColor[n] = color;
    QPalette pal = lblColor[n]->palette();
    pal.setColor(QPalette::Window, ColorOf(color));
    lblColor[n]->setPalette(pal);
    lblColor[n]->repaint();
}

void fFilter::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    // The etched separator between the pictures and the settings.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    // A dark line with a light one right below it reads as a groove. At width 620 it runs from x 8
    // to 611, leaving 8 pixels free on either side.
    p.drawLine(8, 195, width() - 9, 195);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(8, 196, width() - 9, 196);
}
