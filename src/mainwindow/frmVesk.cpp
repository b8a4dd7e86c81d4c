// The main window's own state: loading, first activation, closing, the progress displays and
// the helpers over the quick-size list and the status bar.
#include "mainwindow/frmVesk.h"

#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <vector>

#include "batch/frmMultiEditWiz.h"
#include "controls/CandyButton.h"
#include "controls/frmColors.h"
#include "controls/ucCanvas.h"
#include "controls/ucProgress.h"
#include "editor/frmPaint.h"
#include "mainwindow/UntouchedCopy.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmVeskColors.h"
#include "mainwindow/frmVeskServices.h"
#include "output/PictureBox.h"
#include "output/TrialRunner.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/PictureCodec.h"
#include "platform/PictureFormats.h"
#include "platform/Rounding.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/QuickSizes.h"
#include "shell/basInitEntry.h"
#include "shell/basThumbs.h"
#include "shell/basThumbsMain.h"

namespace {

frmVesk* gInstance = nullptr;

using desktop::DoEvents;

// The codecs stand in for GDI+: a tiny JPEG encoded in memory shows that they work.
bool CodecsWork() {
    const std::vector<uint8_t> pixels(2 * 2 * 4, 0x80);
    std::vector<uint8_t> jpeg;
    return codec::EncodeJpeg(PixelView{2, 2, pixels.data()}, 90, jpeg) == GpStatus::Ok && !jpeg.empty();
}

// "True" or a non-zero number is true; "False", 0 and any other text are false.
bool TruthValue(const std::string& text) {
    const QString t = QString::fromStdString(text).trimmed();
    if (t.compare("True", Qt::CaseInsensitive) == 0) return true;
    bool ok = false;
    const double n = t.toDouble(&ok);
    return ok && n != 0.0;
}

}  // namespace

frmVesk::frmVesk(QWidget* parent) : QMainWindow(parent), services_(std::make_unique<frmVeskServices>(*this)) {
    buildControls();
    buildMenus();
    connectEvents();
    connectHelpMenus();
    InstallCommandControls();
    InitSavingAndStatistics();
    installEffectCommands();
    untouchedcopy::SetIdleCheck([this] { return !mResizing; });
    gInstance = this;
}

frmVesk::~frmVesk() {
    // A copy still being written is waited for; its handlers belong to this window.
    untouchedcopy::Abandon();
    untouchedcopy::SetIdleCheck(nullptr);
    endSizePreviews();
    if (gInstance == this) gInstance = nullptr;
    if (saverhost::Get() == services_.get()) saverhost::Register(nullptr);
}

frmVesk* frmVesk::Instance() {
    return gInstance;
}

void frmVesk::Show() {
    if (!loaded_) {
        Form_Load();
        return;
    }
    QMainWindow::show();
}

std::string frmVesk::UntouchedCopyPath() {
    untouchedcopy::Settle();
    return untouchedFile();
}

std::string frmVesk::untouchedFile() {
    return gWorkFolder + "corveloriginal.tmp";
}

void frmVesk::Form_Load() {
    loaded_ = true;
    mLoading = true;
    struct Loaded {
        frmVesk& w;
        ~Loaded() {
            w.mLoading = false;
            if (w.mEndWhenLoaded) w.EndWithoutQuestions();
        }
    } loaded{*this};
    // 1. The picture on screen is a 24-bit picture until one says otherwise.
    DIBbpp = 24;
    // 2. The window's own picture codec session.
    if (!CodecsWork()) {
        MsgBox("Error loading GDI+!", vb::vbOKOnly | vb::vbCritical, QCoreApplication::applicationName());
        Form_Unload();
        return;
    }
    // 3 and 4. DIBFilter and DIBDither live with the window; the process id names the undo
    // files of this instance.
    lngWndHandle = static_cast<long>(::getpid());
    // 6. The statistics tab.
    TabStrip1->setCurrentIndex(1);
    TabStrip1_Click();
    // 7. The window shows from here on while loading goes on.
    mDataFolder = gDataFolder;
    QMainWindow::show();
    DoEvents();
    // 8. Save types; the text stays JPEG's while the list is filled.
    {
        const QSignalBlocker block(cboFileType);
        cboFileType->clear();
        for (const pictureformats::PictureFormat* format : pictureformats::SaveTypeList())
            cboFileType->addItem(QString::fromUtf8(format->saveType));
        cboFileType->setEditText(QString::fromUtf8(pictureformats::Of(codec::Format::Jpeg)->saveType));
    }
    // 9. The timer runs; nothing handles it.
    Timer1->start();
    // 10. The fixed scale of 15 twips a pixel.
    mTwipsPerPixelX = 15;
    mTwipsPerPixelY = 15;
    // 11 and 12. The stored position is read but not applied; "Maximized" is.
    (void)basInitEntry::ReadIniEntry("Main", "Window Position", "");
    if (TruthValue(basInitEntry::ReadIniEntry("Main", "Maximized", "False"))) showMaximized();
    // 13. Units; filling the list leaves its text (and the stored unit) alone, start-up sets it.
    {
        const QString text = cboScale->currentText();
        const QSignalBlocker block(cboScale);
        cboScale->addItems({"Inches", "Pixels", "Points", "Characters", "Millimeters", "Centimeters"});
        cboScale->setEditText(text);
    }
    // 14. The quick sizes.
    AddSizes(cboQuickSize);
    // 16. The fixed rows exist once each; "Original Size" is selected.
    for (const char* fixed : {"Custom", "Original Size"}) {
        if (!QuickSizeRow(fixed)) QuickSizes::AddRow(cboQuickSize, fixed);
    }
    SelectQuickSize("Original Size");
    // 17. Again, as the window may have been re-created while loading.
    lngWndHandle = static_cast<long>(::getpid());
    mDataFolder = gDataFolder;
    // 18. The picture view fits the picture in.
    Canvas->setFitMode(true);
    // 19. The navigator bar sits just above the status bar.
    Form_Resize();
    const int statusTop = centralWidget()->height();
    frmimagesnext->move(frmimagesnext->x(), statusTop - sbrMain->height() - frmimagesnext->height());
}

void frmVesk::Form_Activate() {
    if (mActivated) return;
    picSlide->hide();
    DoEvents();
    mActivated = true;
}

bool frmVesk::Form_Unload() {
    // The window stays while a command runs, when the question was dismissed, and when a save
    // after Yes was cancelled or failed.
    CommandGuard guard(mResizing);
    // A save on the question and the close store their keys in one update.
    const settings::Transaction closeKeys;
    if (!guard.entered() || !confirmEnd()) return false;
    pvClearAllDIB();
    finishClosing();
    return true;
}

bool frmVesk::OtherWindowsMayEnd() {
    // The end closes no window one by one, so a window's unsaved work is asked about here,
    // before anything ends.
    if (frmPaint* editor = frmPaint::IfLoaded(); editor && !editor->MayReplacePicture()) return false;
    if (frmColors* colors = frmveskcolors::IfShown(); colors && colors->ChangesPending()) {
        colors->raise();
        colors->activateWindow();
        if (!colors->MayLeaveChanges()) return false;
    }
    return true;
}

bool frmVesk::confirmEnd() {
    return OtherWindowsMayEnd() && confirmSaveChanges();
}

void frmVesk::EndWithoutQuestions() {
    if (closing_) return;
    // A request while the window loads (which lets events run) is carried out once it is
    // loaded, so the window always ends as a loaded window closes.
    if (mLoading) {
        mEndWhenLoaded = true;
        return;
    }
    if (!mResizing) pvClearAllDIB();
    finishClosing();
    close();
}

void frmVesk::finishClosing() {
    const QString selected = SelectedQuickSize();
    if (cboQuickSize->selectedItems().size() > 0)
        settings::SaveSetting(settings::kAppName, "Options", "Quick Size", selected.toStdString());
    closing_ = true;
    endSizePreviews();
    // A wizard run stops at its next picture and the wizard goes with the window.
    frmMultiEditWiz::Unload();
    basThumbs::End();
}

void frmVesk::Form_Terminate() {
    basThumbs::End();
}

void frmVesk::mnuExit_Click() {
    CommandGuard guard(mResizing);
    const settings::Transaction exitKeys;
    if (!guard.entered() || !confirmEnd()) return;
    pvClearAllDIB();
    closing_ = true;
    endSizePreviews();
    // A wizard run stops at its next picture, as at the close box.
    frmMultiEditWiz::Unload();
    basThumbs::End();
    close();
}

void frmVesk::closeEvent(QCloseEvent* e) {
    // A termination request that came while the question was open closes the window too.
    if (closing_ || Form_Unload() || closing_) {
        e->accept();
        return;
    }
    e->ignore();
}

void frmVesk::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
    QMainWindow::changeEvent(e);
}

void frmVesk::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (isActiveWindow()) Form_Activate();
}

void frmVesk::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    Form_Resize();
}

// ---- Progress ----

// The bar takes every value at once but is painted at most every kProgressPaintMs, and always
// when a pass ends: a paint for each pixel of the bar's width, with nothing else between the
// rows, cost a pass over a large picture several times the pass itself.
void frmVesk::moveProgress(int32_t Value) {
    constexpr qint64 kProgressPaintMs = 40;
    const bool due = !mProgressPainted.isValid() || mProgressPainted.hasExpired(kProgressPaintMs);
    Progress->setUpdatesEnabled(due);
    Progress->setValue(Value);
    if (due) mProgressPainted.start();
}

void frmVesk::endProgress() {
    Progress->setUpdatesEnabled(true);
    Progress->setValue(0);
    mProgressPainted.invalidate();
}

void frmVesk::DIBFilter_Progress(int32_t Value) {
    moveProgress(Value);
}

void frmVesk::DIBFilter_ProgressEnd() {
    endProgress();
    // The one-click filters paint the canvas once, when their command is through.
    if (!mQuickFilterRunning) Canvas->Repaint();
}

void frmVesk::DIBDither_Progress(int32_t Value) {
    moveProgress(Value);
}

void frmVesk::DIBDither_ProgressEnd() {
    endProgress();
    Canvas->Repaint();
}

void frmVesk::Canvas_DIBProgressEnd() {
    endProgress();
}

void frmVesk::ShowProgressBar() {
    const QPalette pal = palette();
    picProgress->clear();
    picProgress->setAutoFillBackground(true);
    QPalette boxPal = picProgress->palette();
    boxPal.setColor(QPalette::Window, pal.color(QPalette::Button));
    boxPal.setColor(QPalette::WindowText, pal.color(QPalette::ButtonText));
    picProgress->setPalette(boxPal);
    placeProgressBox();
    picProgressSlide->clear();
    picProgressSlide->setAutoFillBackground(true);
    QPalette slidePal = picProgressSlide->palette();
    slidePal.setColor(QPalette::Window, pal.color(QPalette::Highlight));
    slidePal.setColor(QPalette::WindowText, pal.color(QPalette::HighlightedText));
    picProgressSlide->setPalette(slidePal);
    picProgressSlide->setGeometry(0, 0, 1, picProgress->height());
    picProgress->show();
}

void frmVesk::placeProgressBox() {
    const QLabel* panel = sbrPanels[1];
    picProgress->setGeometry(panel->x(), 1, panel->width(), std::max(1, sbrMain->height() - 1));
    picProgress->raise();
}

void frmVesk::SetProgress(int Percent, const QString& Text) {
    // The window may have been resized since the last step.
    placeProgressBox();
    const int w = picProgress->width(), h = picProgress->height();
    picProgressSlide->setGeometry(0, 0, std::max(0, int(double(Percent) / 100.0 * w)), h);
    const QFontMetrics fm(picProgress->font());
    const int y = rounding::RoundHalfEvenTo<int>((h - fm.height()) / 2.0);
    // The text is printed on both boxes, so the part under the slide shows in highlight colours.
    const auto print = [&](PictureBox* box, QPalette::ColorRole back, QPalette::ColorRole fore) {
        QPixmap pm(std::max(1, box->width()), std::max(1, box->height()));
        pm.fill(palette().color(back));
        QPainter p(&pm);
        p.setPen(palette().color(fore));
        p.setFont(picProgress->font());
        p.drawText(3, y + fm.ascent(), Text);
        p.end();
        box->setPixmap(pm);
    };
    print(picProgress, QPalette::Button, QPalette::ButtonText);
    print(picProgressSlide, QPalette::Highlight, QPalette::HighlightedText);
    DoEvents();
}

// ---- Quick-size rows and status-bar panels ----

QTreeWidgetItem* frmVesk::QuickSizeRow(const QString& key) const {
    return QuickSizes::FindRow(cboQuickSize, key);
}

QString frmVesk::SelectedQuickSize() const {
    const QList<QTreeWidgetItem*> sel = cboQuickSize->selectedItems();
    return sel.isEmpty() ? QString() : sel.first()->text(0);
}

bool frmVesk::SelectQuickSize(const QString& key) {
    QTreeWidgetItem* row = QuickSizeRow(key);
    if (!row) return false;
    const QSignalBlocker block(cboQuickSize);
    cboQuickSize->setCurrentItem(row);
    row->setSelected(true);
    cboQuickSize->scrollToItem(row);
    return true;
}

void frmVesk::SetQuickSizeRow(const QString& key, const QString& width, const QString& height,
                              const QString& unit) {
    QTreeWidgetItem* row = QuickSizeRow(key);
    if (!row) return;
    // Each text set would make the list measure its columns again over all its rows: the columns
    // keep their widths while the row changes and are fitted to the texts once afterwards. A text
    // that stays is not set.
    const QString texts[] = {width, height, unit};
    bool same = true;
    for (int column = 1; column <= 3; ++column) same = same && row->text(column) == texts[column - 1];
    if (same) return;
    QHeaderView* header = cboQuickSize->header();
    header->setSectionResizeMode(QHeaderView::Interactive);
    for (int column = 1; column <= 3; ++column)
        if (row->text(column) != texts[column - 1]) row->setText(column, texts[column - 1]);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void frmVesk::SetPanelText(int panel, const QString& text) {
    if (panel < 1 || panel > int(sbrPanels.size())) return;
    sbrPanels[panel - 1]->setProperty("fullText", text);
    elidePanelText(panel);
}

QString frmVesk::PanelText(int panel) const {
    return panel >= 1 && panel <= int(sbrPanels.size())
               ? sbrPanels[panel - 1]->property("fullText").toString()
               : QString();
}

void frmVesk::elidePanelText(int panel) {
    QLabel* label = sbrPanels[panel - 1];
    const QString text = label->property("fullText").toString();
    // The second panel takes the room the bar leaves, and a long path is shortened in its middle
    // to fit it; the others are as wide as their texts.
    if (panel != 2) {
        label->setText(text);
        return;
    }
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->contentsRect().width()));
}

void frmVesk::layoutBasic() {
    QWidget* client = centralWidget();
    const int w = client->width(), h = client->height();
    const int left = frameStats->x() + frameStats->width();
    TabStrip1->setGeometry(0, 0, frameStats->width(), 24);
    frameStats->move(0, 25);
    btnOpenFolder->setGeometry(0, 25, frameStats->width(), btnOpenFolder->height());
    picFrame->setGeometry(0, btnOpenFolder->geometry().bottom() + 4, frameStats->width(),
                          std::max(50, h - 30 - btnOpenFolder->height()));
    FrmControls->setGeometry(left, 0, std::max(100, w - left), FrmControls->height());
    const int top = FrmControls->height() + 2;
    const int progressH = 8;
    Canvas->setGeometry(left, top, std::max(10, w - left), std::max(10, h - top - progressH));
    Canvas2->setGeometry(Canvas->geometry());
    Progress->setGeometry(left, h - progressH, Canvas->width(), progressH);
    if (frmQuickEditor->x() == 0 && frmQuickEditor->y() == 0)
        frmQuickEditor->move(w - frmQuickEditor->width() - 10, top + 10);
    frmQuickEditor->raise();
    frmimagesnext->raise();
}
