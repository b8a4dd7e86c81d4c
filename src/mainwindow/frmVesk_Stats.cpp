// The statistics panel: the size of the picture file and of a trial encoding in the chosen save
// type, the download times of both over five kinds of line, their traffic-light colours, and
// the Auto Analyzer that repeats the trial whenever the picture changes.
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPalette>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "controls/CandyButton.h"
#include "mainwindow/frmVesk.h"
#include "mainwindow/frmVeskMakeItFitHost.h"
#include "mainwindow/frmVeskServices.h"
#include "output/PictureBox.h"
#include "output/SaverCommon.h"
#include "output/SaverHost.h"
#include "output/SaverObject.h"
#include "output/TrialRunner.h"
#include "output/clsSaveFactory.h"
#include "platform/Globals.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/LocaleNumbers.h"
#include "shell/basThumbs.h"
#include "shell/fDialogEx.h"

namespace {

using desktop::DoEvents;

// Line rates in bits per second, by kind 1 (56k modem), 2 (broadband), 3 (ADSL), 4 (ISDN), 5 (T1).
constexpr std::array<int64_t, 5> kLineRates{56000, 1024000, 512000, 128000, 1500000};

const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kGrey(224, 224, 224);
const QColor kGreen(0, 255, 0);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

// A figure as the panel shows it: at most two decimals, in its shortest form, with the user's
// decimal separator.
QString FigureText(double value) {
    return localenumbers::Format(value, 2);
}

// The number a figure label holds. The only text that is no number is the empty caption of a
// failed write, which counts as nothing measured: 0.
double FigureValue(const QString& text) {
    return localenumbers::Parse(text).value_or(0.0);
}

void Paint(VbLabel* label, const QColor& back, const QColor& fore) {
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, back);
    palette.setColor(QPalette::WindowText, fore);
    label->setPalette(palette);
}

void ColourTime(VbLabel* label) {
    const double t = FigureValue(label->text());
    if (t > 5)
        Paint(label, kRed, kWhite);
    else if (t > 1)
        Paint(label, kYellow, kBlack);
    else if (t == 0)
        Paint(label, kGrey, kBlack);
    else
        Paint(label, kGreen, kBlack);
}

void ColourSize(VbLabel* label) {
    const double s = FigureValue(label->text());
    if (s > 100)
        Paint(label, kRed, kWhite);
    else if (s == 0)
        Paint(label, kGrey, kBlack);
    else if (s < 41)
        Paint(label, kGreen, kBlack);
    else
        Paint(label, kYellow, kBlack);
}

int32_t ToKilobytes(long long size) {
    if (size > INT32_MAX) return INT32_MAX;
    if (size < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(size);
}

}  // namespace

void frmVesk::InitSavingAndStatistics() {
    if (mStatsInitialised) return;
    mStatsInitialised = true;
    // The savers and Make It Fit reach this window through their seams; a window made without
    // the start-up factory still answers them.
    if (!saverhost::Get()) saverhost::Register(services_.get());
    if (!mMakeItFitHost) mMakeItFitHost = new frmVeskMakeItFitHost(*this);
    makeitfithost::Register(mMakeItFitHost);

    const auto wire = [this](VbLabel* label, void (frmVesk::*handler)()) {
        connect(label, &VbLabel::Change, this, [this, handler] { (this->*handler)(); });
    };
    wire(lblT1, &frmVesk::lblT1_Change);
    wire(lblOrigModem, &frmVesk::lblOrigModem_Change);
    wire(lblOrigBroadband, &frmVesk::lblOrigBroadband_Change);
    wire(lblOrigADSL, &frmVesk::lblOrigADSL_Change);
    wire(lblOrigISDN, &frmVesk::lblOrigISDN_Change);
    wire(lblOrigT1, &frmVesk::lblOrigT1_Change);
    wire(lblOriginalSize, &frmVesk::lblOriginalSize_Change);
    wire(lblOptimizedSize, &frmVesk::lblOptimizedSize_Change);
    for (VbLabel* time : {lblModem, lblBroadband, lblADSL, lblISDN, lblT1, lblOrigModem, lblOrigBroadband,
                          lblOrigADSL, lblOrigISDN, lblOrigT1})
        ColourTime(time);
    ColourSize(lblOriginalSize);
    ColourSize(lblOptimizedSize);

    if (!btnMakeFit) {
        btnMakeFit = new CandyButton(Frame3, QStringLiteral("btnMakeFit"));
        btnMakeFit->setCaption("Make It Fit");
        btnMakeFit->setToolTip("Make the image fit");
        // Beside the left-hand group of the button row, which keeps its place when the window
        // is resized.
        btnMakeFit->setGeometry(btnIconSave->geometry().right() + 5, btnIconSave->y(), btnIconSave->width(),
                                btnIconSave->height());
        btnMakeFit->show();
        connect(btnMakeFit, &CandyButton::Click, this, [this] { btnMakeFit_Click(); });
    }
}

fDialogEx& frmVesk::DialogPanel() {
    if (!mDialogPanel) {
        mDialogPanel = new fDialogEx(this);
        mDialogPanel->hide();
        if (mSaveDialogQuality > 0)
            mDialogPanel->cboQuality->setCurrentText(QString::number(mSaveDialogQuality));
    }
    return *mDialogPanel;
}

void frmVesk::SetSaveDialogQuality(int quality) {
    // The JPEG saver reads gDialogJpegQuality, the preview the panel's list: both get the one
    // quality, as the saver would take it (nothing above 0 is its default).
    if (quality <= 0) quality = 97;
    quality = std::min(quality, 100);
    mSaveDialogQuality = quality;
    gDialogJpegQuality = std::to_string(quality);
    DialogPanel().cboQuality->setCurrentText(QString::number(quality));
}

SaverArgs frmVesk::trialArgs() {
    SaverArgs args;
    args.SourceImage = Image2;
    args.WorkPicture = Picture1;
    args.QualityList = DialogPanel().cboQuality;
    return args;
}

void frmVesk::showTrialFigures() {
    DoEvents(2);
    if (TabStrip2->currentIndex() != 1)
        TabStrip2->setCurrentIndex(1);
    else
        TabStrip2_Click();
}

void frmVesk::Analyze(bool Flag) {
    (void)Flag;
    InitSavingAndStatistics();
    // This analysis takes the place of a preview still on its way.
    CancelSizePreview();
    // A save type that no saver writes has no trial to measure; the panel stays as it is.
    std::unique_ptr<SaverObject> saver = CreateSaver(cboFileType->currentText());
    if (!saver) return;
    DoEvents(3);
    try {
        CallGetTemp(saver.get(), trialArgs());
    } catch (const LateBindingError&) {
        // The trial's failures are the saver's to report.
    }
    showTrialFigures();
}

void frmVesk::RequestSizePreview() {
    if (!mAutoAnalyzer) return;
    InitSavingAndStatistics();
    // The figures of the picture this one replaced never stay on show: the new ones come with
    // the preview, or, when a later command takes its place, with that command's.
    clearNewSizeFigures();
    // The trial encode starts once the command is through and the window is painted; a later
    // request, or a command that drops the picture, takes its place.
    const int ticket = ++mSizePreviewTicket;
    QTimer::singleShot(0, this, [this, ticket] { sizePreviewDue(ticket); });
}

void frmVesk::clearNewSizeFigures() {
    lblOptimizedSize->setText("0");
    gOptimizedFileSize = 0;
    setDownloadLabelsToZero();
}

void frmVesk::sizePreviewDue(int ticket) {
    if (ticket != mSizePreviewTicket || closing_ || !mAutoAnalyzer) return;
    // Events let through by a running command: the preview waits until it is through.
    if (mResizing) {
        QTimer::singleShot(20, this, [this, ticket] { sizePreviewDue(ticket); });
        return;
    }
    startSizePreview(ticket);
}

void frmVesk::startSizePreview(int ticket) {
    std::unique_ptr<SaverObject> saver = CreateSaver(cboFileType->currentText());
    if (!saver) return;
    DoEvents(3);
    // The picture at target size, the tabs and the quality are read here; the encode works on
    // copies of them.
    std::optional<TrialEncode> trial = PrepareTrial(saver.get(), trialArgs());
    const auto current = [this, ticket] {
        return ticket == mSizePreviewTicket && !closing_ && mAutoAnalyzer;
    };
    if (!trial || !current()) return;
    // The earlier picture's trial file goes now, as it does before a trial in one go.
    savercommon::RemoveFile(trial->trial);
    if (!mSizePreviewRunner) {
        mSizePreviewRunner = std::make_unique<TrialRunner>(this);
        mSizePreviewRunner->SetIdleCheck([this] { return !mResizing; });
    }
    mSizePreviewRunner->Start(std::move(*trial), current, [this] { showTrialFigures(); });
}

void frmVesk::CancelSizePreview() {
    ++mSizePreviewTicket;
}

size_t frmVesk::SizePreviewsPending() const {
    return mSizePreviewRunner ? mSizePreviewRunner->Pending() : 0;
}

void frmVesk::endSizePreviews() {
    CancelSizePreview();
    if (mSizePreviewRunner) mSizePreviewRunner->Stop();
}

void frmVesk::GetTemp(bool Flag) {
    InitSavingAndStatistics();
    if (mAutoAnalyzer) {
        Analyze(Flag);
        return;
    }
    for (VbLabel* label : {lblADSL, lblBroadband, lblModem, lblISDN, lblT1}) label->setText("0");
}

long frmVesk::FileLength(const QString& Path) {
    return static_cast<long>(services_->SaverHost::FileLength(Path.toStdString()));
}

double frmVesk::CalcDLTime(int16_t Kind, int32_t SizeKB) {
    if (Kind < 1 || Kind > 5) return 0;
    // Hundredths of a second as an exact fraction, so that a half rounds to even exactly.
    const int64_t rate = kLineRates[static_cast<size_t>(Kind - 1)];
    const int64_t numerator = static_cast<int64_t>(SizeKB) * 1024 * 8 * 100;
    const int64_t magnitude = numerator < 0 ? -numerator : numerator;
    int64_t hundredths = magnitude / rate;
    const int64_t twiceRest = 2 * (magnitude % rate);
    if (twiceRest > rate || (twiceRest == rate && (hundredths & 1) != 0)) ++hundredths;
    return static_cast<double>(numerator < 0 ? -hundredths : hundredths) / 100.0;
}

void frmVesk::SetDLTime() {
    InitSavingAndStatistics();
    const std::array<std::pair<VbLabel*, VbLabel*>, 5> rows{{{lblModem, lblOrigModem},
                                                             {lblBroadband, lblOrigBroadband},
                                                             {lblADSL, lblOrigADSL},
                                                             {lblISDN, lblOrigISDN},
                                                             {lblT1, lblOrigT1}}};
    const int32_t optimized = ToKilobytes(gOptimizedFileSize);
    const int32_t original = ToKilobytes(gOriginalFileSize);
    for (int16_t kind = 1; kind <= 5; ++kind) {
        const auto& [newLabel, origLabel] = rows[static_cast<size_t>(kind - 1)];
        newLabel->setText(FigureText(CalcDLTime(kind, optimized)));
        origLabel->setText(FigureText(CalcDLTime(kind, original)));
    }
    DoEvents(3);
}

// Nothing calls it and it has no work of its own.
void frmVesk::workTime() {}

QString frmVesk::CreateTemp(const QString& FileName) {
    // The figure shown is that of the file the factory wrote, whatever name the caller expected.
    (void)FileName;
    InitSavingAndStatistics();
    Picture1->SetPicture(Image2->GetPicture());
    bool selectTabs = false;
    std::string folder = gWorkFolder;
    std::string written;
    try {
        written = clsSaveFactory().SaveFile(selectTabs, folder);
    } catch (const LateBindingError&) {
        written.clear();
    }
    const long size = written.empty() ? 0 : FileLength(QString::fromStdString(written));
    lblOptimizedSize->setText(written.empty() ? QString() : QString::number(size));
    gOptimizedFileSize = size > 0 ? size : 0;
    SetDLTime();
    return QString::fromStdString(written);
}

void frmVesk::cboQuality_Click() {
    GetTemp(true);
    DoEvents();
    basThumbs::RefreshSizeFields();
    DoEvents();
    basThumbs::RefreshSizeFields();
}

void frmVesk::lblModem_Change() {
    ColourTime(lblModem);
}
void frmVesk::lblBroadband_Change() {
    ColourTime(lblBroadband);
}
void frmVesk::lblADSL_Change() {
    ColourTime(lblADSL);
}
void frmVesk::lblISDN_Change() {
    ColourTime(lblISDN);
}
void frmVesk::lblT1_Change() {
    ColourTime(lblT1);
}
void frmVesk::lblOrigModem_Change() {
    ColourTime(lblOrigModem);
}
void frmVesk::lblOrigBroadband_Change() {
    ColourTime(lblOrigBroadband);
}
void frmVesk::lblOrigADSL_Change() {
    ColourTime(lblOrigADSL);
}
void frmVesk::lblOrigISDN_Change() {
    ColourTime(lblOrigISDN);
}
void frmVesk::lblOrigT1_Change() {
    ColourTime(lblOrigT1);
}
void frmVesk::lblOriginalSize_Change() {
    ColourSize(lblOriginalSize);
}
void frmVesk::lblOptimizedSize_Change() {
    ColourSize(lblOptimizedSize);
}

void frmVesk::btnAnalyze_Click() {
    Analyze(true);
}
void frmVesk::Label72_Click() {
    Analyze(true);
}
void frmVesk::Image21_Click() {
    Analyze(true);
}
void frmVesk::imgskinStats_Click() {}

void frmVesk::imgAutoAnalyzer_Click() {
    const auto skin = [this](size_t index) {
        return index < imgSkins.size() && imgSkins[index] ? imgSkins[index]->GetPicture() : Picture{};
    };
    if (mAutoAnalyzer) {
        mAutoAnalyzer = false;
        imgAutoAnalyzer->SetPicture(skin(3));
        settings::SaveSetting(settings::kAppName, "Options", "AutoAnalyzer", "False");
        return;
    }
    MsgBox(
        "Warning! Auto Analyzer may slow down the speed of Lumarind, as it will analyze the image each time "
        "it "
        "is resized. Turn off to gain back speed.",
        vb::vbOKOnly);
    mAutoAnalyzer = true;
    imgAutoAnalyzer->SetPicture(skin(2));
    settings::SaveSetting(settings::kAppName, "Options", "AutoAnalyzer", "True");
    Analyze(true);
}

void frmVesk::TabStrip2_Click() {
    if (frameStats->isHidden()) {
        frameOriginal->hide();
        frameOptimized->hide();
        return;
    }
    const bool original = TabStrip2->currentIndex() == 0;
    frameOriginal->setVisible(original);
    frameOptimized->setVisible(!original);
}
