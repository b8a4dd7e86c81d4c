// The surface's Effects and Filter menus, the Filter Brush, the zoom as a view, and the warp
// and contrast dialogs opened on the surface.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <filesystem>

#include "EditorTestUtil.h"
#include "editor/EditingSurfaceHost.h"
#include "effects/frmContrast.h"
#include "effects/frmWarp.h"
#include "effects/mdlFilter.h"
#include "platform/Globals.h"
#include "platform/qt/QuestionService.h"
#include "support/TestSupport.h"

using namespace editortest;

namespace {

// Counts the layout requests and keeps the last handle visibility the surface asked for, so a test
// can check what the surface tells its host. Form_Resize requests are ignored.
struct Host : EditingSurfaceHost {
    int layouts = 0;
    bool handles = true;
    void AdjustPaintResizeBox() override { ++layouts; }
    void Form_Resize() override {}
    void ShowPaintResizeHandles(bool visible) override { handles = visible; }
};

// Shows a real surface with a recording host and drives it by menu actions and by the mouse. A
// test that needs a picture calls load() first, acts, then reads Picture(), Changed() and Ring().
class SurfaceEffects : public ::testing::Test {
protected:
    // The work folder and the question service are shared by the whole program, so both are set up
    // here and put back in TearDown. Clearing the service first lets a test count exactly the
    // messages it caused.
    void SetUp() override {
        saved_ = gWorkFolder;
        gWorkFolder = work.folder();
        QuestionService::instance().clear();
        QuestionService::instance().setScripted(true);
        surface.resize(600, 500);
        surface.show();
        surface.setHost(&host);
    }
    void TearDown() override {
        // A warp or contrast dialog can still be open when a test stops early at an ASSERT. It is
        // unloaded here, while the surface, a member of the fixture, still exists.
        for (EffectDialog* d :
             std::initializer_list<EffectDialog*>{frmWarp::Existing(), frmContrast::Existing()})
            if (d) d->Unload();
        // Deferred deletes wait for an event loop, and none runs between tests, so they are
        // carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuestionService::instance().setScripted(false);
        QuestionService::instance().clear();
        gWorkFolder = saved_;
    }
    // The undo buffers and the changed flag are reset after the picture is set, so CanUndo() and
    // Changed() afterwards tell of the test's own actions and not of the loading.
    void load(const QImage& img) {
        surface.setPicture(img);
        surface.ClearImageBuffers();
        surface.setChanged(false);
    }
    // Lets the warp of the whole picture run to its end (bounded); false when it did not end.
    static bool WarpEnded() {
        QElapsedTimer t;
        t.start();
        // The dialog's disappearance marks the end. Events are handled in turns of about 20 ms,
        // which keeps the GUI thread serving the dialog while the worker computes.
        while (frmWarp::Existing() && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !frmWarp::Existing();
    }
    // Each differing pixel adds 1 through the bool. The loops follow the size of the earlier
    // picture, so the surface's picture must be no smaller than that.
    int changedPixels(const QImage& before) const {
        int n = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x) n += surface.Picture().pixel(x, y) != before.pixel(x, y);
        return n;
    }

    testsupport::TempDir work;
    std::string saved_;
    EditingSurface surface;
    Host host;
    Driver d{surface};
};

TEST_F(SurfaceEffects, MenusHaveTheirItemsInOrderWithTheirTicks) {
    QStringList effects, filters;
    for (QAction* a : surface.mnuEffects->actions())
        if (!a->isSeparator()) effects << a->text();
    for (QAction* a : surface.mnuFilter->actions()) filters << a->text();
    EXPECT_EQ(effects, QStringList({"Warp", "Re&size", "&Flip", "&Rotate", "&Clear"}));
    EXPECT_EQ(filters.size(), 14);
    EXPECT_EQ(filters[2], "B&rightness");
    EXPECT_EQ(filters[9], "&Invert Colors");
    EXPECT_EQ(surface.mnuRotateBy[0]->text(), "By 45°");
    EXPECT_TRUE(surface.mnuResizeBoth->isChecked());
    EXPECT_TRUE(surface.mnuRotateClockwise->isChecked());
    // The Filter Brush offers 0, 2, 4, 5, 7, 8 and 13, with Light ticked; a pick moves the tick.
    std::vector<int> offered;
    // The array holds the hidden entries too, so an index is the filter's number and not its place
    // in the visible menu: entry 5 sets mFilterBrushFilter to 5.
    for (int i = 0; i < 14; ++i)
        if (surface.mnuFilterTools[i]->isVisible()) offered.push_back(i);
    EXPECT_EQ(offered, std::vector<int>({0, 2, 4, 5, 7, 8, 13}));
    EXPECT_TRUE(surface.mnuFilterTools[2]->isChecked());
    surface.mnuFilterTools[5]->trigger();
    EXPECT_EQ(surface.mFilterBrushFilter, 5);
    // All fourteen are checked, so a tick left behind on entry 2 fails as surely as a missing one
    // on entry 5.
    for (int i = 0; i < 14; ++i) EXPECT_EQ(surface.mnuFilterTools[i]->isChecked(), i == 5) << i;
    EXPECT_EQ(surface.mnuAbout->text(), "&About...");
    surface.mnuAbout->trigger();
    // A count of 1 also shows that none of the earlier triggers asked anything.
    ASSERT_EQ(QuestionService::instance().history().size(), 1u);
    EXPECT_EQ(QuestionService::instance().history()[0].kind, "frmAbout");
}

TEST_F(SurfaceEffects, ResizeKeepsTheUntickedSideAndRefusesTooLarge) {
    load(Blank(800, 600));
    surface.mnuResizeBy[1]->trigger();  // 50 %
    EXPECT_EQ(surface.Picture().size(), QSize(400, 300));
    EXPECT_TRUE(surface.Ring().CanUndo());
    EXPECT_TRUE(surface.Changed());
    EXPECT_GT(host.layouts, 0);
    load(Blank(800, 600));
    // From here just the width follows the percentage: 800 x 600 at 50 % gives 400 x 600.
    surface.mnuResizeWidth->trigger();
    EXPECT_FALSE(surface.mnuResizeBoth->isChecked());
    surface.mnuResizeBy[1]->trigger();
    EXPECT_EQ(surface.Picture().size(), QSize(400, 600));
    // The picture is not reloaded: 200 % starts from the 400 x 600 of the step before and doubles
    // the height alone, 600 to 1200.
    surface.mnuResizeHeight->trigger();
    surface.mnuResizeBy[6]->trigger();  // 200 %
    EXPECT_EQ(surface.Picture().size(), QSize(400, 1200));

    // 1700 x 15 x 2 = 51,000 twips: refused with a message, no undo step, flag untouched.
    surface.mnuResizeBoth->trigger();
    // Loading again empties the undo ring and clears the flag that the resizes above set;
    // otherwise the checks after the refusal would see their traces.
    load(Blank(1700, 40));
    surface.mnuResizeBy[6]->trigger();
    EXPECT_EQ(surface.Picture().size(), QSize(1700, 40));
    EXPECT_FALSE(surface.Ring().CanUndo());
    EXPECT_FALSE(surface.Changed());
    ASSERT_EQ(QuestionService::instance().history().size(), 1u);
    EXPECT_TRUE(QuestionService::instance().history()[0].text.contains("too large"));
    // Exactly 50,000 twips passes.
    load(Blank(2000, 40));
    surface.mnuResizeBy[4]->trigger();  // 150 %: 2000 x 15 x 1.5 = 45,000
    // A refusal would leave the width at 2000; 2000 x 1.5 = 3000 shows that the resize went
    // through.
    EXPECT_EQ(surface.Picture().width(), 3000);
}

TEST_F(SurfaceEffects, RotateFollowsTheItemAndTheDirectionAsOneStep) {
    QImage img = Blank(60, 40);
    // One red corner tells the turns apart, which the size alone cannot. It goes from (0, 0) to
    // (39, 0) in the 40 x 60 picture, then to (59, 39) in the 60 x 40 one, and the half turn
    // brings it back to (0, 0).
    img.setPixel(0, 0, qRgb(255, 0, 0));
    load(img);
    surface.mnuRotateBy[1]->trigger();  // By 90°, clockwise
    ASSERT_EQ(surface.Picture().size(), QSize(40, 60));
    EXPECT_TRUE(IsColor(surface.Picture(), 39, 0, Qt::red));
    surface.mnuRotateAntiClockwise->trigger();
    surface.mnuRotateBy[5]->trigger();  // By 270° anticlockwise: a quarter turn clockwise
    ASSERT_EQ(surface.Picture().size(), QSize(60, 40));
    EXPECT_TRUE(IsColor(surface.Picture(), 59, 39, Qt::red));
    surface.mnuRotateBy[3]->trigger();  // By 180°
    EXPECT_TRUE(IsColor(surface.Picture(), 0, 0, Qt::red));
    // Were the half turn recorded as two quarter turns, this undo would stop between them, at a
    // picture of 40 x 60.
    surface.mnuUndo->trigger();
    EXPECT_TRUE(IsColor(surface.Picture(), 59, 39, Qt::red)) << "a half turn is one undo step";
}

TEST_F(SurfaceEffects, FilterMenuWorksOnTheWholePictureAsOneStep) {
    load(Blank(30, 20, QColor(100, 0, 0)));
    surface.mnuFilterItem[mdlFilter::Grayscale]->trigger();
    // The last pixel is read to show that the filter reaches the far corner. The grey of 32 then
    // inverts to 255 - 32 = 223.
    EXPECT_TRUE(IsColor(surface.Picture(), 29, 19, QColor(32, 32, 32)));
    surface.mnuInvertColors->trigger();
    EXPECT_TRUE(IsColor(surface.Picture(), 0, 0, QColor(223, 223, 223)));
    // Two filters make two steps, so two undos must bring back the first colour. The changed flag
    // stays set even then.
    surface.mnuUndo->trigger();
    surface.mnuUndo->trigger();
    EXPECT_TRUE(IsColor(surface.Picture(), 5, 5, QColor(100, 0, 0)));
    EXPECT_TRUE(surface.Changed());
}

TEST_F(SurfaceEffects, ReplaceColorsPutsTheFillColourForTheForeColour) {
    QImage img = Blank(30, 20);
    // The wall spans the full width, so the fill stops at row 10. That leaves black above, blue on
    // the wall and white below, and the replacement may touch the black alone.
    for (int x = 0; x < 30; ++x) img.setPixel(x, 10, qRgb(0, 0, 255));  // a wall
    load(img);
    d.tool(EditingSurface::Fill);
    d.click({3, 3});  // black above the wall
    surface.lblFillColor->setColor(QColor(0, 200, 0));
    surface.mnuFilterItem[mdlFilter::ReplaceColor]->trigger();
    EXPECT_TRUE(IsColor(surface.Picture(), 3, 3, QColor(0, 200, 0)));
    EXPECT_TRUE(IsColor(surface.Picture(), 3, 10, QColor(0, 0, 255)));
    EXPECT_TRUE(IsColor(surface.Picture(), 3, 15, Qt::white));
}

TEST_F(SurfaceEffects, FilterBrushChangesAClippedSquareAroundThePointer) {
    const QImage grey = Blank(40, 30, QColor(100, 100, 100));
    load(grey);
    d.tool(EditingSurface::FilterBrush);
    EXPECT_TRUE(surface.mnuTFilter->isVisible()) << "choosing the tool offers its filters";
    // Choosing the tool opened this menu; it is closed before the strokes begin.
    surface.mnuTFilter->hide();
    // The dot size is the reach to each side of the pointer, so the square is 2 x size + 1 pixels
    // wide: 0 gives one pixel, 3 gives 7 x 7.
    surface.mDotSize = 0;
    d.click({20, 15});
    EXPECT_EQ(changedPixels(grey), 1);
    // Light, the filter ticked at the start, lifts each channel of the grey from 100 to 102 in a
    // single click.
    EXPECT_TRUE(IsColor(surface.Picture(), 20, 15, QColor(102, 102, 102)));
    EXPECT_TRUE(surface.Ring().CanUndo()) << "the release records the step";
    load(grey);
    surface.mDotSize = 3;
    d.click({1, 10});  // x -2 .. 4 clipped to 0 .. 4, y 7 .. 13
    EXPECT_EQ(changedPixels(grey), 5 * 7);
    EXPECT_TRUE(IsColor(surface.Picture(), 0, 7, QColor(102, 102, 102)));
    EXPECT_TRUE(IsColor(surface.Picture(), 5, 10, QColor(100, 100, 100)));
    load(grey);
    // With a reach of 3 the square spans x -7 to -1, so clipping leaves nothing to change and the
    // click must pass without harm.
    d.click({-4, 10});  // the square ends left of the picture
    EXPECT_EQ(changedPixels(grey), 0);
}

TEST_F(SurfaceEffects, DrawingWhileZoomedLandsInTheFullPicture) {
    load(Blank(200, 150));
    d.tool(EditingSurface::Zoom);
    for (int i = 0; i < 3; ++i) d.click({100, 75});
    // Each click multiplies the zoom by 1.25, and 1.25 x 1.25 x 1.25 = 1.953125. The host is told
    // to hide the resize handles while the zoom is not 1.
    EXPECT_FLOAT_EQ(surface.mZoomFactor, 1.953125f);
    EXPECT_FALSE(host.handles);
    d.tool(EditingSurface::Rectangle);
    // The points are picture pixels; the driver sends them as view points (39, 39) and (117, 97).
    // The outline must still land on columns 20 and 60 of the unzoomed picture.
    d.drag({20, 20}, {60, 50});
    // Passing true puts the zoom back to 1, whatever the point; other tests use the same call as
    // their reset.
    surface.ImageZoom(0, 0, true);
    EXPECT_FLOAT_EQ(surface.mZoomFactor, 1.0f);
    EXPECT_TRUE(host.handles);
    EXPECT_EQ(surface.Picture().size(), QSize(200, 150));
    EXPECT_TRUE(IsColor(surface.Picture(), 20, 35, Qt::black));
    EXPECT_TRUE(IsColor(surface.Picture(), 60, 20, Qt::black));
    EXPECT_TRUE(IsColor(surface.Picture(), 40, 35, Qt::white));
    // The undo step holds the full-size rectangle too.
    surface.mnuUndo->trigger();
    surface.mnuRedo->trigger();
    EXPECT_TRUE(IsColor(surface.Picture(), 20, 35, Qt::black));
}

TEST_F(SurfaceEffects, ZoomCentresThePointWithinTheScrollRange) {
    load(Blank(400, 300));
    struct Case {
        QPointF point;
        bool atStart, atEnd;
    } cases[] = {{{5, 5}, true, false}, {{395, 295}, false, true}};
    for (const Case& c : cases) {
        // Setting the factor and then calling ImageZoom with false applies it around the given
        // point, without clicks of the Zoom tool.
        surface.mZoomFactor = 2.0f;
        surface.ImageZoom(static_cast<float>(c.point.x()), static_cast<float>(c.point.y()), false);
        // With no scroll range, value, minimum and maximum would all be 0 and the start and end
        // checks would mean nothing.
        ASSERT_GT(surface.hscPaint->maximum(), 0);
        // Centring x = 5 at zoom 2 would need a scroll position left of 0, and x = 395 one beyond
        // the maximum, so the value has to stop at the ends.
        EXPECT_EQ(surface.hscPaint->value() == 0, c.atStart);
        EXPECT_EQ(surface.hscPaint->value() == surface.hscPaint->maximum(), c.atEnd);
        EXPECT_EQ(surface.vscPaint->value() == 0, c.atStart);
        surface.ImageZoom(0, 0, true);
    }
    // The middle: the point lands in the middle of the view.
    surface.mZoomFactor = 2.0f;
    surface.ImageZoom(200, 150, false);
    const int viewWidth = surface.paintScroll->viewport()->width();
    // Point 200 lies at 200 x 2 = 400 in the zoomed picture, so the scroll value plus half the
    // view must come to 400. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(surface.hscPaint->value() + viewWidth / 2.0, 400, 1);
    // A picture exactly as wide as the view does not divide by zero.
    surface.ImageZoom(0, 0, true);
    // Half the view's width at zoom 2 fills the view, or falls one pixel short when the width is
    // odd, so there is nothing to scroll across.
    load(Blank(viewWidth / 2, 40));
    surface.mZoomFactor = 2.0f;
    surface.ImageZoom(10, 10, false);
    EXPECT_EQ(surface.hscPaint->value(), 0);
}

TEST_F(SurfaceEffects, WarpWorksOnTheSurfaceAndUndoes) {
    QImage img(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) img.setPixel(x, y, qRgb(x * 5, y * 7, 90));
    load(img);
    surface.mnuWarp_Click();
    frmWarp* warp = frmWarp::Existing();
    ASSERT_NE(warp, nullptr);
    EXPECT_EQ(warp->cboTransformation->currentIndex(), -1);
    EXPECT_EQ(warp->picResult(), surface.Picture()) << "nothing selected: the picture whole";
    warp->cboTransformation->setCurrentIndex(1);  // Twist
    const QImage twisted = warp->picResult();
    EXPECT_NE(twisted, img);
    warp->btnOK_Click();
    ASSERT_TRUE(WarpEnded());
    // At 40 x 30 the preview has the picture's own size, so the warped picture can be compared
    // with it pixel for pixel. This does not hold for the larger picture of the next test.
    EXPECT_EQ(surface.Picture(), twisted);
    EXPECT_TRUE(surface.Changed());
    surface.mnuUndo->trigger();
    EXPECT_EQ(surface.Picture(), img);
}

// The previews bend a copy at their own size; only OK warps the picture itself, on a worker,
// while the editor holds still. Cancel while it runs leaves the picture as it was.
TEST_F(SurfaceEffects, WarpPreviewsACopyAndWarpsThePictureOnAWorkerThatCancelStops) {
    QImage img(900, 600, QImage::Format_RGB32);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 900; ++x) img.setPixel(x, y, qRgb(x % 256, y % 256, (x / 7 + y / 5) % 256));
    load(img);
    surface.mnuWarp_Click();
    frmWarp* warp = frmWarp::Existing();
    ASSERT_NE(warp, nullptr);
    EXPECT_FALSE(std::filesystem::exists(work.file("pictmp.bmp"))) << "the picture stays in memory";
    warp->cboTransformation->setCurrentIndex(1);  // Twist
    EXPECT_LT(warp->picResult().width(), 900) << "a pick bends the preview's copy only";
    EXPECT_EQ(surface.Picture(), img);

    warp->btnOK_Click();
    EXPECT_TRUE(warp->Busy()) << "the warp runs on a worker";
    warp->btnCancel_Click();
    EXPECT_EQ(frmWarp::Existing(), nullptr);
    EXPECT_EQ(surface.Picture(), img);
    EXPECT_FALSE(surface.Ring().CanUndo());
    EXPECT_FALSE(surface.Changed());
    EXPECT_TRUE(surface.isEnabled());
    // The cancelled dialog is already gone for Existing(); pending deletes are carried out before
    // a second one opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    surface.mnuWarp_Click();
    warp = frmWarp::Existing();
    ASSERT_NE(warp, nullptr);
    warp->cboTransformation->setCurrentIndex(1);
    // Kept to show that the pick of entry 2 below, made while the warp runs, leaves the preview
    // alone.
    const QImage preview = warp->picResult();
    warp->btnOK_Click();
    EXPECT_FALSE(surface.isEnabled()) << "the editor takes no input while its picture is warped";
    // Neither a second OK nor a pick nor a second Warp starts anything while it runs.
    warp->btnOK_Click();
    warp->cboTransformation->setCurrentIndex(2);
    surface.mnuWarp_Click();
    EXPECT_EQ(warp->picResult(), preview);
    ASSERT_TRUE(WarpEnded());
    // The expected picture is worked out from the full 900 x 600 original with entry 1, so neither
    // an enlarged preview nor the later pick of entry 2 would match.
    EXPECT_EQ(surface.Picture(), frmWarp::ApplyWarp(img, frmWarp::Params::For(1, img.size())));
    EXPECT_TRUE(surface.isEnabled());
    EXPECT_TRUE(surface.Changed());
    surface.mnuUndo->trigger();
    EXPECT_EQ(surface.Picture(), img);
    // A single undo has emptied the ring, so the OK, the pick and the Warp tried during the run
    // recorded nothing.
    EXPECT_FALSE(surface.Ring().CanUndo()) << "one step";
}

// The warp dialog fits round its previews, asks for a transform while none is chosen, and keeps
// its close box where it is when one is.
TEST_F(SurfaceEffects, WarpFitsRoundItsPreviewsAndKeepsItsCloseBoxInPlace) {
    load(Blank(300, 200, Qt::darkCyan));
    surface.mnuWarp_Click();
    frmWarp* warp = frmWarp::Existing();
    ASSERT_NE(warp, nullptr);
    // Pending layout work is done first, so that the positions noted below are settled ones and a
    // later difference comes from the pick.
    QCoreApplication::processEvents();
    EXPECT_TRUE(warp->cboTransformation->currentText().isEmpty());
    EXPECT_FALSE(warp->cboTransformation->placeholderText().isEmpty());
    const QPoint close = warp->imgClose()->pos();
    const QSize size = warp->size();
    EXPECT_LE(size.height() - warp->imgResult->geometry().bottom(), 80) << "no blank area under the previews";
    warp->cboTransformation->setCurrentIndex(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(warp->imgClose()->pos(), close);
    EXPECT_EQ(warp->size(), size);
}

TEST_F(SurfaceEffects, BrightnessChangesTheSurfaceOnly) {
    // Serves as both the effect host and its main target, and counts the effects applied to it. An
    // effect sent to the main window instead of the surface would show in the count.
    struct MainStandIn : EffectHost, EffectTarget {
        EffectTarget& MainTarget() override { return *this; }
        ::Picture EffectPicture() const override { return {}; }
        bool ApplyEffect(const QString&, const EffectOperation&) override {
            ++applied;
            return true;
        }
        int applied = 0;
    } main;
    effecthost::Register(&main);
    load(Blank(30, 20, QColor(100, 100, 100)));
    surface.mnuBrightness->trigger();
    frmContrast* dialog = frmContrast::Existing();
    ASSERT_NE(dialog, nullptr);
    // The dialog must take the surface it was opened from, even though a main target is
    // registered.
    EXPECT_EQ(dialog->Target(), &surface);
    dialog->hbarBrightness->setValue(60);
    dialog->btnOK_Click();
    EXPECT_NE(surface.Picture().pixel(5, 5), QColor(100, 100, 100).rgb());
    EXPECT_TRUE(surface.Ring().CanUndo());
    EXPECT_EQ(main.applied, 0);
    // The registered object is a local of this test, so the registration is cleared before it goes
    // out of scope.
    effecthost::Register(nullptr);
}

}  // namespace
