// One-click filters, Auto Correct and the filter-browser openers of the real main window: each
// filter changes the untouched copy exactly as the same cDIBFilter call does on a copy, applies
// the chosen size again and records "Quick Size"; TIFF pictures are refused for the browser.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

#include "MainWindowFixture.h"
#include "controls/CandyButton.h"
#include "controls/ucProgress.h"
#include "imaging/filters/Rnd.h"
#include "imaging/filters/cDIBFilter.h"
#include "platform/Settings.h"

using namespace mwtest;

namespace {

// Runs the main window's filter commands and compares the picture they leave with the same
// cDIBFilter calls made on a separate copy. ExpectLikeReference() reads the untouched copy from
// disk, runs the handler, replays the reference filter from the same random state and compares
// pixels, undo step and changed flag. Other tests hook the window's Progress signal to look at the
// window, or start further commands, while a filter is running. The last two queue answers for the
// dialogs that the filter openers bring up.
Picture Untouched() {
    Picture p;
    // EXPECT is used because ASSERT needs a function returning void. After a failed load the test
    // goes on with whatever the picture holds.
    EXPECT_EQ(codec::LoadPicture(frmVesk::UntouchedCopyPath(), p), GpStatus::Ok);
    return p;
}

// What a filter run gives on a copy of `before`.
template <typename Filter>
std::vector<uint8_t> Filtered(const Picture& before, Filter filter) {
    cDib dib;
    cDIBPal pal;
    cDIBDither dither;
    dib.CreateFromStdPicture(before, pal, dither);
    // A filter object of its own keeps the reference run away from the window's DIBFilter, so
    // handlers connected to that one's Progress signal do not fire for it.
    cDIBFilter f;
    filter(f, dib);
    return Rgb(dib);
}

// Pairs a window command with the filter calls it should equal. `reference` is a plain function
// pointer, so the lambdas in the table cannot capture anything.
struct FilterCase {
    const char* name;
    void (frmVesk::*handler)();
    void (*reference)(cDIBFilter&, cDib&);
};

// Other tests pick rows by position: 0 is Quick Sharpen and 5 is Sepia. Add new rows at the end,
// or adjust those indexes.
const FilterCase kFilters[] = {
    {"Quick Sharpen", &frmVesk::btnSharpenQuick_Click, [](cDIBFilter& f, cDib& d) { f.Sharpen(d, 85); }},
    {"Quick Soften", &frmVesk::btnSoftenQuick_Click, [](cDIBFilter& f, cDib& d) { f.Soften(d, 95); }},
    {"Auto Correct", &frmVesk::btnAutoCorrect_Click,
     [](cDIBFilter& f, cDib& d) {
         // Each step works on the result of the one before, so the order is part of what is
         // compared.
         f.Contrast(d, 5);
         f.Saturation(d, 30);
         f.DespeckleMore(d);
     }},
    {"Greys", &frmVesk::mnuGreys_Click, [](cDIBFilter& f, cDib& d) { f.Greys(d); }},
    {"Negative", &frmVesk::mnuNegative_Click, [](cDIBFilter& f, cDib& d) { f.Negative(d); }},
    {"Sepia", &frmVesk::mnuSepia_Click, [](cDIBFilter& f, cDib& d) { f.Colorize(d, 0.5f, 0.25f, 1.0f); }},
    {"Blur", &frmVesk::mnuBlur_Click, [](cDIBFilter& f, cDib& d) { f.Blur(d, 100); }},
    {"Soften", &frmVesk::mnuSoften_Click, [](cDIBFilter& f, cDib& d) { f.Soften(d, 95); }},
    {"Sharpen", &frmVesk::mnuSharpen_Click, [](cDIBFilter& f, cDib& d) { f.Sharpen(d, 85); }},
    {"Diffuse", &frmVesk::mnuDiffuse_Click, [](cDIBFilter& f, cDib& d) { f.Diffuse(d, 1, 1, 1); }},
    {"Despeckle", &frmVesk::mnuDespeckle_Click, [](cDIBFilter& f, cDib& d) { f.Despeckle(d); }},
    {"Despeckle more", &frmVesk::mnuDespeckleMore_Click, [](cDIBFilter& f, cDib& d) { f.DespeckleMore(d); }},
    {"Contour", &frmVesk::mnuContour_Click, [](cDIBFilter& f, cDib& d) { f.Contour(d); }},
    {"Outline", &frmVesk::mnuOutline_Click, [](cDIBFilter& f, cDib& d) { f.Outline(d, -50, 5); }},
    {"Relieve", &frmVesk::mnuRelieve_Click, [](cDIBFilter& f, cDib& d) { f.Relieve(d, 75); }},
    {"Noise", &frmVesk::mnuNoise_Click, [](cDIBFilter& f, cDib& d) { f.Noise(d, 5, 1); }},
    {"Scan Lines", &frmVesk::MnuScan_Click, [](cDIBFilter& f, cDib& d) { f.Scanlines(d, 20, 20); }},
    {"Dilate", &frmVesk::mnuDilate_Click, [](cDIBFilter& f, cDib& d) { f.RankFilterMaximum(d); }},
    {"Erode", &frmVesk::mnuErode_Click, [](cDIBFilter& f, cDib& d) { f.RankFilterMinimum(d); }},
};

class QuickFilterTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        window->CreateMainCommands();
    }
    // Runs a handler and checks it against the reference on the untouched copy.
    void ExpectLikeReference(const FilterCase& c) {
        SCOPED_TRACE(c.name);
        // Must be read before the handler runs, because the handler changes this very copy.
        const Picture before = Untouched();
        const int steps = window->UndoStep();
        // Cleared so that the check at the end sees a flag set by this handler and not by an
        // earlier one.
        gPictureChanged = false;
        const uint64_t randomState = rnd::gState;
        (window->*c.handler)();
        const uint64_t randomAfter = rnd::gState;
        // Rewinds the generator to where it stood before the handler, so a filter that draws
        // random numbers gets the same sequence in the reference run and can be compared byte for
        // byte.
        rnd::gState = randomState;
        const std::vector<uint8_t> expected = Filtered(before, c.reference);
        // Puts the generator back to where the handler left it, as if the reference run had not
        // taken place.
        rnd::gState = randomAfter;
        const Picture after = Untouched();
        ASSERT_EQ(QSize(after.width, after.height), QSize(before.width, before.height));
        EXPECT_EQ(Rgb(after), expected);
        // One command must add exactly one undo step, even Auto Correct with its three filter
        // calls.
        EXPECT_EQ(window->UndoStep(), steps + 1);
        EXPECT_EQ(gUndoTable[window->UndoStep()][0], "Quick Size");
        EXPECT_TRUE(gPictureChanged);
    }
};

}  // namespace

TEST_F(QuickFilterTest, EachOneClickFilterChangesTheUntouchedCopyAsItsFilterDoes) {
    OpenPattern(24, 16);
    const Picture opened = Untouched();
    // The filters pile up: each row starts from the picture the previous row left, which
    // ExpectLikeReference() reads afresh from disk.
    for (const FilterCase& c : kFilters) ExpectLikeReference(c);
    // "Original Size" is selected: the picture on screen is the untouched copy itself.
    EXPECT_EQ(Rgb(window->Canvas->DIB), Rgb(Untouched()));
    EXPECT_NE(Rgb(Untouched()), Rgb(opened));
}

TEST_F(QuickFilterTest, AReducedPictureIsFilteredAtFullSizeAndShownReducedAgain) {
    OpenPattern(64, 48);
    window->SetQuickSizeRow("Custom", "32", "24", "Pixels");
    Pick("Custom");
    ASSERT_EQ(CanvasSize(), QSize(32, 24));
    // The bar moves with the rows of the full-size picture.
    int highest = 0;
    // The lambda refers to the local `highest` and stays connected, so no filter may run on this
    // window once the test body has ended.
    window->DIBFilter.Progress.connect(
        [&](int32_t) { highest = std::max(highest, window->Progress->Value()); });
    ExpectLikeReference(kFilters[0]);
    // 48 is the height of the full picture. Had the filter worked on the reduced 32x24 picture,
    // the maximum would be 24 and the bar could not reach the 40 asked for next.
    EXPECT_EQ(window->Progress->Max(), 48);
    EXPECT_GE(highest, 40);
    EXPECT_EQ(window->Progress->Value(), 0);
    EXPECT_EQ(CanvasSize(), QSize(32, 24));
    EXPECT_EQ(Rgb(window->Canvas->DIB), ExpectedResize(32, 24));
}

TEST_F(QuickFilterTest, UndoTakesBackOnlyTheSecondOfTwoFilters) {
    OpenPattern(20, 12);
    window->mnuNegative->trigger();
    const Picture afterFirst = Untouched();
    window->mnuGreys->trigger();
    // Without a visible difference between the two filters, the comparison after the undo would
    // pass even if nothing was undone.
    ASSERT_NE(Rgb(Untouched()), Rgb(afterFirst));
    // Opening the picture is step 1, Negative step 2 and Greys step 3.
    ASSERT_EQ(window->UndoStep(), 3);
    window->mnuUndo_Click();
    // The undo has to restore both the copy on disk, from which later filters start, and the
    // picture on the canvas.
    EXPECT_EQ(Rgb(Untouched()), Rgb(afterFirst));
    EXPECT_EQ(Rgb(window->Canvas->DIB), Rgb(afterFirst));
}

TEST_F(QuickFilterTest, AutoCorrectKeepsZoomAndScrollBehindACoverView) {
    OpenPattern(400, 300);
    bool coverDuringWork = false;
    // The flag is overwritten at each signal, so after a run it holds the state at the last one.
    // That lets the second run below turn it back to false without a reset in between.
    window->DIBFilter.Progress.connect([&](int32_t) { coverDuringWork = window->Canvas2->isVisible(); });

    window->Canvas->setFitMode(false);
    window->Canvas->setZoom(3);
    // At zoom 3 the 400x300 picture measures 1200x900. The view is laid out for that before the
    // scroll position is set, since a position needs a range to lie in.
    window->Canvas->Resize();
    window->Canvas->SetScrollInfo(40, 30);
    int hMax = 0, vMax = 0, h = 0, v = 0;
    // The position is read back because the view may have limited it; the later comparison uses
    // these values, not 40 and 30.
    window->Canvas->GetScrollInfo(hMax, vMax, h, v);
    // If the view had not scrolled, finding the same position afterwards would say nothing about
    // keeping it.
    ASSERT_GT(h, 0);
    emit window->btnAutoCorrect->Click();
    EXPECT_TRUE(coverDuringWork);
    EXPECT_FALSE(window->Canvas2->isVisible());
    EXPECT_FALSE(window->Canvas->FitMode());
    EXPECT_EQ(window->Canvas->Zoom(), 3);
    int h2 = 0, v2 = 0;
    window->Canvas->GetScrollInfo(hMax, vMax, h2, v2);
    EXPECT_EQ(QPoint(h2, v2), QPoint(h, v));

    window->Canvas->setFitMode(true);
    window->btnAutoCorrect_Click();
    // In fit mode no cover is expected. The first run left the flag true, so this also shows that
    // the second run sent progress signals.
    EXPECT_FALSE(coverDuringWork);
    EXPECT_TRUE(window->Canvas->FitMode());
}

TEST_F(QuickFilterTest, ASecondPictureCommandDoesNotStartWhileAFilterRuns) {
    OpenPattern(24, 16);
    const Picture before = Untouched();
    bool fired = false;
    window->DIBFilter.Progress.connect([&](int32_t) {
        // Progress fires repeatedly during one filter. The guard is set before the nested calls,
        // so a command that did start and report progress could not re-enter this block endlessly.
        if (fired) return;
        fired = true;
        window->btnSoftenQuick_Click();
        window->btnRotateRight_Click();
        window->cboQuickSize_Click();
    });
    window->btnSharpenQuick_Click();
    // Without a signal the nested commands were never tried, and the checks below would pass for
    // no reason.
    ASSERT_TRUE(fired);
    EXPECT_EQ(Rgb(Untouched()), Filtered(before, kFilters[0].reference));
    // Step 1 is the opened picture and step 2 the sharpening; a nested command that got through
    // would add another. A rotation would also turn 24x16 into 16x24.
    EXPECT_EQ(window->UndoStep(), 2);
    EXPECT_EQ(CanvasSize(), QSize(24, 16));
}

TEST_F(QuickFilterTest, FilterOpenersHandTheirFilterToTheBrowser) {
    OpenPattern(20, 12);
    struct Opener {
        void (frmVesk::*handler)();
        int index;
    };
    // The numbers are rows of the browser's cbFilter list, so inserting an entry there shifts
    // those after it. Several commands share a row, such as btnContrast_Click and
    // mnuBrightness_Click on 2.
    const Opener openers[] = {
        {&frmVesk::btnImageEditor_Click, 1}, {&frmVesk::btnContrast_Click, 2},
        {&frmVesk::btnContras2_Click, 5},    {&frmVesk::btnBrighten2_Click, 20},
        {&frmVesk::btnSharpen_Click, 25},    {&frmVesk::btnSoften_Click, 27},
        {&frmVesk::mnuBrightness_Click, 2},  {&frmVesk::mnuContrast_Click, 5},
        {&frmVesk::mnuSaturation_Click, 22}, {&frmVesk::mnuFilterBrowser_Click, 0},
        {&frmVesk::mnuColorize_Click, 3},    {&frmVesk::mnuReplaceHS_Click, 18},
        {&frmVesk::mnuReplaceL_Click, 19},   {&frmVesk::mnuReplace_Click, 26},
    };
    // Each opens the browser on its entry; closed unanswered, it gives the picture back.
    QList<int> expected, opened;
    const auto record = [&] {
        // One answer is queued per launch, before the dialog opens. It notes the selected row and
        // returns the dialog's result without pressing anything, so no filter is accepted.
        QuestionService::instance().queueDialog([&](QDialog& d) {
            opened << d.findChild<QListWidget*>("cbFilter")->currentRow();
            return d.result();
        });
    };
    frmVesk* w = window;
    for (const Opener& o : openers) {
        record();
        (w->*o.handler)();
        expected << o.index;
    }
    record();
    // The last two launches go through the button's signal and the menu action instead of the
    // handlers, which also tests that they are connected.
    emit window->btnSharpen->Click();
    record();
    window->mnuFilterBrowser->trigger();
    expected << 25 << 0;
    EXPECT_EQ(opened, expected);
}

TEST_F(QuickFilterTest, TiffPicturesAreRefusedForTheBrowserUntilTheUserSaysNoMore) {
    OpenPattern(20, 12);
    // Only the extension the window remembers is changed; the picture itself stays the opened
    // pattern.
    window->strExtDef = "tif";
    QString shown;
    auto& qs = QuestionService::instance();
    qs.queueDialog([&](QDialog& d) {
        shown = d.findChild<QTextEdit*>("rtfText")->toPlainText();
        d.findChild<QPushButton*>("OK")->click();
        return d.result();
    });
    window->btnContras2_Click();
    EXPECT_EQ(
        shown,
        "Filters and effects cannot be applied to TIFF images, please save as another format to apply filter "
        "and effects and then save back again as TIFF it needed.");
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Settings", "Tif Filter No"), "0");

    qs.queueDialog([](QDialog& d) {
        // The box is ticked before OK is pressed, since pressing OK ends the dialog. The first
        // round left it alone and expects "0" to be stored; this one expects "1".
        d.findChild<QCheckBox*>("chkNoShow")->click();
        d.findChild<QPushButton*>("OK")->click();
        return d.result();
    });
    window->mnuColorize_Click();
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Settings", "Tif Filter No"), "1");
    // The count is taken after both notices, so an equal count later means that the third opener
    // showed neither the notice nor the browser.
    const size_t questions = qs.history().size();
    window->btnSoften_Click();  // nothing visible any more
    EXPECT_EQ(qs.history().size(), questions);
    // Covers the two earlier attempts too: the notice must take the place of the browser, not come
    // before it.
    for (const auto& record : qs.history()) EXPECT_NE(record.kind, "fFilter");

    // One-click filters have no TIFF test: Sepia runs.
    ExpectLikeReference(kFilters[5]);
}
