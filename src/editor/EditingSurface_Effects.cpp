// The Effects menu (warp, resize, flip, rotate), the Filter and Help menus and the Filter
// Brush's pop-up list, the effect command, and the surface as the effect dialogs' target.
#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "editor/EditingSurface.h"
#include "editor/EditingSurfaceHost.h"
#include "editor/PaintArea.h"
#include "editor/SurfaceProgress.h"
#include "editor/SurfaceWidgets.h"
#include "effects/DibImage.h"
#include "effects/EffectDialog.h"
#include "effects/frmContrast.h"
#include "effects/frmFish.h"
#include "effects/frmWarp.h"
#include "effects/mdlEffect.h"
#include "effects/mdlFilter.h"
#include "imaging/cDib.h"
#include "platform/qt/QuestionService.h"
#include "shell/frmAbout.h"

namespace {

// The largest side a resize may give, in twips.
constexpr double kLargestSide = 50000;

// A flag that is true for the life of the object.
class BusyFlag {
public:
    // The old value is not saved, so a second BusyFlag on the same flag would clear it while the
    // first still lives. Callers therefore test the flag and return before they make one.
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    // Clearing here covers each way out of the scope, early returns included.
    ~BusyFlag() { flag_ = false; }
    // A copy would clear the flag when it is destroyed, while the original still claims it.
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& flag_;
};

// Ticks `chosen` and unticks the others of its group.
QActionGroup* ExclusiveGroup(QObject* parent, std::initializer_list<QAction*> actions) {
    // A new QActionGroup is exclusive by default, so Qt does the unticking. No item starts ticked;
    // the caller ticks the default afterwards. The parent owns the group.
    auto* group = new QActionGroup(parent);
    for (QAction* a : actions) {
        a->setCheckable(true);
        group->addAction(a);
    }
    return group;
}

}  // namespace

// The surface as the effect engine's window: the selection frame is drawn over the picture,
// so drawing it again repaints it at its present size; a new size lays the paint area and
// window out.
class SurfaceEffectWindow : public mdlEffect::EffectWindow {
public:
    explicit SurfaceEffectWindow(EditingSurface& s) : s_(s) {}
    void DrawSelectionRect() override {
        s_.DrawSelectionRect();
        s_.RefreshOverlay();
    }
    void AdjustPaintResizeBox() override {
        // The paint area takes its new size before the host places the resize handles around it.
        s_.picPaint->fitToImage();
        s_.picPaint->update();
        if (s_.host_) s_.host_->AdjustPaintResizeBox();
    }
    void Form_Resize() override {
        if (s_.host_) s_.host_->Form_Resize();
    }

private:
    EditingSurface& s_;
};

// Builds the menus once and connects their items. It has to run before buildEditMenu, which adds
// Clear to mnuEffects and connects to mnuFilter and mnuHelp.
void EditingSurface::buildEffectMenus() {
    mnuEffects = new QMenu("Effec&ts", this);
    mnuWarp = mnuEffects->addAction("Warp", this, [this] { mnuWarp_Click(); });
    mnuWarp->setObjectName("mnuWarp");
    mnuResize = mnuEffects->addMenu("Re&size");
    static const int kPercent[7] = {25, 50, 75, 125, 150, 175, 200};
    for (int i = 0; i < 7; ++i) {
        // 25 becomes 0.25 and 200 becomes 2.0. The lambda keeps its own copy, so each item holds
        // its own factor.
        const float factor = static_cast<float>(kPercent[i]) / 100.0f;
        mnuResizeBy[i] = mnuResize->addAction(QString("%1%").arg(kPercent[i]), this,
                                              [this, factor] { ImageEffect(mdlEffect::Resize, factor, 0); });
        mnuResizeBy[i]->setObjectName(QString("mnuResize%1").arg(kPercent[i]));
    }
    mnuResize->addSeparator();
    mnuResizeBoth = mnuResize->addAction("&Both");
    mnuResizeWidth = mnuResize->addAction("&Width");
    mnuResizeHeight = mnuResize->addAction("&Height");
    // These three items have no handler: ticking one changes no pixels. ImageEffect reads the
    // ticks when a percentage is chosen.
    ExclusiveGroup(this, {mnuResizeBoth, mnuResizeWidth, mnuResizeHeight});
    mnuResizeBoth->setChecked(true);

    mnuFlip = mnuEffects->addMenu("&Flip");
    mnuFlipHorizontal =
        mnuFlip->addAction("&Horizontal", this, [this] { ImageEffect(mdlEffect::FlipHorizontal, 0, 0); });
    mnuFlipVertical =
        mnuFlip->addAction("&Vertical", this, [this] { ImageEffect(mdlEffect::FlipVertical, 0, 0); });

    mnuRotate = mnuEffects->addMenu("&Rotate");
    static const int kAngle[7] = {45, 90, 135, 180, 225, 270, 315};
    for (int i = 0; i < 7; ++i) {
        const int angle = kAngle[i];
        mnuRotateBy[i] = mnuRotate->addAction(QString("By %1°").arg(angle), this, [this, angle] {
            // The three turns with a handler of their own go through it and end in the same
            // ImageEffect call as the other angles.
            if (angle == 90)
                mnuRotate90_Click();
            else if (angle == 180)
                mnuRotate180_Click();
            else if (angle == 270)
                mnuRotate270_Click();
            else
                ImageEffect(mdlEffect::Rotate, 0, static_cast<float>(angle));
        });
        mnuRotateBy[i]->setObjectName(QString("mnuRotate%1").arg(angle));
    }
    mnuRotate->addSeparator();
    mnuRotateClockwise = mnuRotate->addAction("&Clockwise");
    mnuRotateAntiClockwise = mnuRotate->addAction("&Anti-Clockwise");
    ExclusiveGroup(this, {mnuRotateClockwise, mnuRotateAntiClockwise});
    mnuRotateClockwise->setChecked(true);
    // "&Clear" follows this separator; the selection commands add it.
    mnuEffects->addSeparator();

    // The Filter menu, in its order, with each item's filter number (-1: Brightness).
    mnuFilter = new QMenu("&Filte&r", this);
    static const struct {
        const char* caption;
        const char* name;
        int number;
    } kFilters[] = {{"&Black && White", "mnuBlacknWhite", mdlFilter::BlackAndWhite},
                    {"B&lur", "mnuBlur", mdlFilter::Blur},
                    {"B&rightness", "mnuBrightness", -1},
                    {"&Crease", "mnuCrease", mdlFilter::Crease},
                    {"&Darkness", "mnuDarkness", mdlFilter::Dirty},
                    {"Di&ffuse", "mnuDiffuse", mdlFilter::Diffuse},
                    {"&Emboss", "mnuEmboss", mdlFilter::Emboss},
                    {"Gra&y Black && White", "mnuGrayBlacknWhite", mdlFilter::GrayBlackAndWhite},
                    {"&Grayscale", "mnuGrayscale", mdlFilter::Grayscale},
                    {"&Invert Colors", "mnuInvertColors", mdlFilter::InvertColors},
                    {"&Replace Colors", "mnuReplaceColors", mdlFilter::ReplaceColor},
                    {"&Sharpen", "mnuSharpen", mdlFilter::Sharpen},
                    {"S&now", "mnuSnow", mdlFilter::Snow},
                    {"&Wave", "mnuWave", mdlFilter::Wave}};
    for (const auto& f : kFilters) {
        QAction* a = mnuFilter->addAction(f.caption);
        a->setObjectName(f.name);
        const int number = f.number;
        // The negative number is dealt with first because the other branches use the number as an
        // index into mnuFilterItem, where -1 cast to size_t would lie far out of range.
        if (number < 0) {
            mnuBrightness = a;
            connect(a, &QAction::triggered, this, [this] { mnuBrightness_Click(); });
        } else if (number == mdlFilter::InvertColors) {
            // The menu inverts through the effect engine.
            mnuInvertColors = a;
            mnuFilterItem[static_cast<size_t>(number)] = a;
            connect(a, &QAction::triggered, this, [this] { ImageEffect(mdlEffect::Invert, 0, 0); });
        } else {
            mnuFilterItem[static_cast<size_t>(number)] = a;
            connect(a, &QAction::triggered, this, [this, number] { ApplyFilter(number, -1, -1); });
        }
    }

    // The Filter Brush's list: every filter number, seven of them offered.
    mnuTFilter = new QMenu("&TFilter", this);
    // The position in this table and in kOffered is the filter number handed to
    // mnuFilterTools_Click, so both must keep the numbering of mdlFilter.
    static const char* const kBrushCaptions[mdlFilter::kFilterCount] = {
        "&Black && White", "B&lur",          "&Light",         "&Crease",
        "&Dirty",          "Di&ffuse",       "&Emboss",        "Gra&y Black && White",
        "&Grayscale",      "&Invert Colors", "&Replace Color", "&Sharpen",
        "S&now",           "&Wave"};
    static const bool kOffered[mdlFilter::kFilterCount] = {true, false, true,  false, true,  true,  false,
                                                           true, true,  false, false, false, false, true};
    for (int i = 0; i < mdlFilter::kFilterCount; ++i) {
        QAction* a = mnuTFilter->addAction(kBrushCaptions[i], this, [this, i] { mnuFilterTools_Click(i); });
        a->setObjectName(QString("mnuFilterTools%1").arg(i));
        a->setCheckable(true);
        // Items not offered are hidden rather than left out, so mnuFilterTools has an action at
        // each filter number and can be indexed without a null check.
        a->setVisible(kOffered[i]);
        mnuFilterTools[static_cast<size_t>(i)] = a;
    }
    // mFilterBrushFilter must already hold a valid filter number here, from 0 to kFilterCount - 1.
    // The items join no action group in this method, so ticking one does not untick another.
    mnuFilterTools[static_cast<size_t>(mFilterBrushFilter)]->setChecked(true);

    mnuHelp = new QMenu("&Help", this);
    mnuAbout = mnuHelp->addAction("&About...", this, [this] { mnuAbout_Click(); });
}

// Tests the size that gResizeFactorX and gResizeFactorY would give, so both must be set before the
// call. The product is formed in double, which keeps a large picture from overflowing an int. A
// side of exactly kLargestSide still fits; beyond that the user is told and the result is false.
bool EditingSurface::ResizeFits(const QImage& target) const {
    const double w = target.width() * double{kTwipsPerPixel} * gResizeFactorX;
    const double h = target.height() * double{kTwipsPerPixel} * gResizeFactorY;
    if (w <= kLargestSide && h <= kLargestSide) return true;
    // One arg() call fills both %1 places, as QString replaces each occurrence of the lowest
    // marker.
    QuestionService::instance().msgBox(
        QStringLiteral("The new size would be too large: a picture can be at most %1 pixels wide and %1 "
                       "pixels high.")
            .arg(static_cast<int>(kLargestSide / kTwipsPerPixel)),
        vb::vbExclamation, QString(), window());
    return false;
}

// Runs one engine effect on the target pixels in place. With a floating selection showing, open
// shapes are not finished first and no undo snapshot is taken; otherwise both happen. A call made
// while another effect runs is ignored.
void EditingSurface::ImageEffect(int kind, float factor, float angle) {
    if (effectBusy_) return;
    BusyFlag busy(effectBusy_);
    const bool floats = SelectionShows();
    if (!floats) cleanup();
    if (kind == mdlEffect::Resize) {
        // The dimension that is not ticked keeps its size.
        gResizeFactorX = mnuResizeHeight->isChecked() ? 1.0f : factor;
        gResizeFactorY = mnuResizeWidth->isChecked() ? 1.0f : factor;
        if (!ResizeFits(TargetPixels())) return;
    } else if (kind == mdlEffect::Rotate) {
        gRotateClockwise = mnuRotateClockwise->isChecked();
        gRotateAngle = angle;
    }
    // The size is noted now because the engine changes the target itself.
    const QSize before = TargetPixels().size();
    SurfaceEffectWindow window(*this);
    SurfaceProgress progress(*this);
    // A false result ends here, before the change is announced and before a snapshot is taken.
    if (!mdlEffect::ApplyImageEffect(kind, TargetPixels(), &window, progress.callback())) return;
    // The argument is true when an effect other than Resize gave a new size, as when a turn makes
    // 200 × 100 into 100 × 200. Resize passes false even though its size differs.
    TargetPixelsChanged(kind != mdlEffect::Resize && TargetPixels().size() != before);
    RefreshOverlay();
    // The snapshot comes last, so that it holds the changed pixels.
    if (!floats) SetImageBuffer();
}

void EditingSurface::mnuRotate90_Click() {
    ImageEffect(mdlEffect::Rotate, 0, 90);
}

// A half turn and a three-quarter turn are one turn each, so that one Undo takes them back.
void EditingSurface::mnuRotate180_Click() {
    ImageEffect(mdlEffect::Rotate, 0, 180);
}

void EditingSurface::mnuRotate270_Click() {
    ImageEffect(mdlEffect::Rotate, 0, 270);
}

void EditingSurface::mnuWarp_Click() {
    frmWarp* dialog = frmWarp::Instance();
    dialog->LoadImage(*this);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void EditingSurface::mnuBrightness_Click() {
    frmContrast* dialog = frmContrast::Instance();
    dialog->show();
    dialog->raise();
    dialog->LoadImage(*this);
}

void EditingSurface::OpenFishEye() {
    frmFish* dialog = frmFish::Instance();
    // This dialog is given the picture, whereas the warp and brightness dialogs are given the
    // surface itself.
    dialog->SetPicture(Picture());
    dialog->show();
}

void EditingSurface::mnuAbout_Click() {
    // An About window already on screen is hidden first, because Qt applies a change of modality
    // only when a window is shown again.
    if (frmAbout* shown = frmAbout::IfLoaded(); shown && shown->isVisible()) shown->hide();
    QuestionService::instance().execDialog(*frmAbout::Get());
}

::Picture EditingSurface::EffectPicture() const {
    return effects::PictureFromImage(TargetPixels());
}

// Runs the operation on a DIB made from the target pixels, then hands the outcome to
// TakeEffectImage, which stores it. An empty operation, or an effect already running, gives false
// and changes nothing.
bool EditingSurface::ApplyEffect(const QString& stepName, const EffectOperation& operation) {
    if (effectBusy_ || !operation) return false;
    QImage result;
    {
        // The inner block ends the busy state before TakeEffectImage is called, which would
        // otherwise refuse the result.
        BusyFlag busy(effectBusy_);
        if (!SelectionShows()) cleanup();
        cDib dib;
        // If the DIB cannot be made, result stays null, and TakeEffectImage reports that to the
        // user and returns false.
        if (effects::DibFromImage(TargetPixels(), dib)) {
            operation(dib);
            result = effects::ImageFromDib(dib);
        }
    }
    return TakeEffectImage(stepName, std::move(result));
}

// The pixels an effect changes, shared: the dialog only reads them.
QImage EditingSurface::EffectImage() const {
    return TargetPixels();
}

// Replaces the target pixels with a finished result, whose size may differ. False means nothing
// was replaced: an effect is still running, or the image is null.
bool EditingSurface::TakeEffectImage(const QString& /*stepName*/, QImage result) {
    if (effectBusy_) return false;
    if (result.isNull()) {
        QuestionService::instance().msgBox(
            QStringLiteral("There is not enough memory to change the picture."), vb::vbExclamation, QString(),
            this);
        return false;
    }
    const bool floats = SelectionShows();
    if (!floats) cleanup();
    // The comparison must come before the assignment below, after which both sizes would be the
    // same.
    const bool sizeChanged = result.size() != TargetPixels().size();
    // The target is kept in Format_RGB32, the format clipboard pictures are also converted to, so
    // a result with another format is converted first.
    TargetPixels() = std::move(
        result.format() == QImage::Format_RGB32 ? result : result.convertToFormat(QImage::Format_RGB32));
    TargetPixelsChanged(sizeChanged);
    RefreshOverlay();
    if (!floats) SetImageBuffer();
    return true;
}

// While a dialog computes a change of the picture, the window takes no input (it still
// repaints), and no other effect starts; open shapes and text are finished first, so that
// the picture the dialog reads is the one on screen.
void EditingSurface::EffectRunning(bool running) {
    // Finishing happens only at the start, before the busy flag is set. With a floating selection
    // showing, it is skipped, as in ImageEffect.
    if (running && !SelectionShows()) {
        CommitTextBox();
        cleanup();
    }
    // Each call with true needs a later one with false, or the window stays disabled. That call
    // must also come before TakeEffectImage, which returns false while the flag is set.
    effectBusy_ = running;
    window()->setEnabled(!running);
}

void EditingSurface::ShowTargetWindow() {
    QWidget* w = window();
    w->show();
    w->raise();
    w->activateWindow();
}
