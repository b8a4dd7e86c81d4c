// The filter browser over the real main window, headless: opened by the main window's openers,
// driven through the question service, and checked on the pixels of its preview, of the main
// canvas and of the files written (the untouched copy and a picture saved afterwards).
#include "effects/fFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <functional>

#include "controls/ucProgress.h"
#include "effects/FilterCatalogue.h"
#include "imaging/filters/Rnd.h"
#include "mainwindow/MainWindowFixture.h"
#include "support/ShownColour.h"

using namespace mwtest;

namespace {

// The bytes go in as blue, green, red with no row padding, the layout that the comparisons against
// Rgb() need. Filled(2, 1, 1, 2, 3) gives 3, 2, 1, 3, 2, 1.
std::vector<uint8_t> Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> out;
    for (int i = 0; i < w * h; ++i) out.insert(out.end(), {b, g, r});
    return out;
}

// Each call reads the file from disk again, so it can be used before and after an Apply. A failed
// load is recorded as a test failure, but the function still returns, so further comparisons may
// fail along with it.
Picture Untouched() {
    Picture p;
    EXPECT_EQ(codec::LoadPicture(frmVesk::UntouchedCopyPath(), p), GpStatus::Ok);
    return p;
}

// A copy of a picture, stretched to w x h when they are given.
void CopyInto(cDib& to, cDib& from, int w = 0, int h = 0) {
    // A width or height of 0 falls back to the source's own. ASSERT_TRUE leaves only this helper
    // when it fails; the calling test carries on with an unfilled copy.
    ASSERT_TRUE(to.Create(w ? w : from.Width(), h ? h : from.Height(), 0));
    to.LoadDIBBlt(from);
}

// isVisibleTo asks whether the widget would show if the dialog were shown, so the answer also
// counts hidden frames in between and does not depend on the dialog being on a screen.
bool Visible(QWidget* w, QWidget* dialog) {
    return w->isVisibleTo(dialog);
}

// Every test here drives the dialog from inside its own opening call: the script is queued first,
// then the opener runs and hands the live dialog to it. State that exists only while the dialog is
// open must be checked in the script, the lasting effects after Browse returns.
class FilterBrowserTest : public MainWindowTest {
protected:
    // Opens the browser with `opener` and runs `script` on it while it is open.
    void Browse(void (frmVesk::*opener)(), std::function<void(fFilter&)> script) {
        // The queued callback holds this flag and the script by reference, so it has to run before
        // Browse returns.
        bool ran = false;
        QuestionService::instance().queueDialog([&](QDialog& d) {
            ran = true;
            // The queue hands over whatever dialog comes up. A message box in place of the browser
            // gives null here, which is recorded, and the script is skipped instead of running on
            // the wrong type.
            auto* dialog = qobject_cast<fFilter*>(&d);
            EXPECT_NE(dialog, nullptr);
            if (dialog) script(*dialog);
            // Passes on the result the script left behind, whether it accepted, rejected or did
            // not close the dialog.
            return d.result();
        });
        frmVesk* w = window;
        (w->*opener)();
        // Without this check an opener that shows nothing would let the test pass, because none of
        // the expectations in the script would have run.
        EXPECT_TRUE(ran) << "the browser did not open";
    }

    std::string OpenSolid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        // One flat colour keeps the expected results easy to work out: reducing it for the preview
        // leaves the colour as it is, so the preview and the full picture can be held against the
        // same value.
        const std::string path = WritePicture("solid.png", testsupport::SolidPicture(w, h, r, g, b));
        window->OpenImage(QString::fromStdString(path));
        return path;
    }

    // Saves the picture on screen as a PNG through the Save dialog and reads it back.
    Picture SaveAsPng(const std::string& name) {
        // The name is captured by value, since the callback runs later, inside Export.
        QuestionService::instance().queueDialog([name](QDialog& d) {
            auto* types = d.findChild<QComboBox*>("fileTypeCombo");
            types->setCurrentIndex(3);
            // Setting the index from code does not emit activated or textActivated in Qt, which
            // are meant for a user's choice. Both are emitted by hand so that the dialog reacts as
            // it would to a click on the PNG entry.
            emit types->activated(3);
            emit types->textActivated(types->itemText(3));
            mwtest::TypeName(d, QString::fromStdString(name));
            d.accept();
            return d.result();
        });
        EXPECT_TRUE(window->Export(QString::fromStdString(home.folder())));
        Picture saved;
        // The file is read back under the typed name plus ".png", so this also fails if the dialog
        // saved in another format's extension.
        EXPECT_EQ(codec::LoadPicture(home.file(name + ".png"), saved), GpStatus::Ok);
        return saved;
    }

    // The row in the list is the filter's index; EveryEntryShowsItsSlidersAndRunsItsFilter checks
    // that the two agree for all 28 entries.
    static void Select(fFilter& d, int index) { d.cbFilter->setCurrentRow(index); }
};

}  // namespace

// The browser opens at the right edge of the main window that owns it, level with the window's
// statistics, wherever that window stands; never beside it at the screen's edge.
TEST_F(FilterBrowserTest, OpensAtTheRightOfItsOwnerLevelWithTheStatistics) {
    OpenSolid(40, 30, 100, 150, 200);
    const QRect area = window->screen()->availableGeometry();
    // Takes 660 x 420, or more where the window's own minimum is larger, so that setGeometry below
    // is not overruled by the minimum size.
    const QSize size = window->minimumSize().expandedTo(QSize(660, 420));
    ASSERT_LE(size.height(), area.height());
    // The window's right edge 40 and 150 pixels left of the screen's (the window may reach
    // beyond the screen's left edge).
    for (const int gap : {40, 150}) {
        SCOPED_TRACE(gap);
        // QRect's right edge is left + width - 1, hence the + 1. With a screen ending at 1023, a
        // gap of 40 and a width of 660, left is 324 and the right edge 983, which is 1023 - 40.
        window->setGeometry(QRect(QPoint(area.right() - gap - size.width() + 1, area.top()), size));
        QRect owner, shown;
        int statsTop = 0;
        Browse(&frmVesk::btnImageEditor_Click, [&](fFilter& d) {
            EXPECT_EQ(d.parentWidget(), window);
            // The positions are taken while the dialog is open, and compared only after it has
            // closed.
            owner = window->frameGeometry();
            shown = d.frameGeometry();
            statsTop = window->frameStats->mapToGlobal(QPoint(0, 0)).y();
            d.cmdClose_Click();
        });
        // The browser's frame ends 7 pixels inside the owner's frame, for both gaps. A position
        // tied to the screen's edge would give a different distance for each.
        EXPECT_EQ(shown.right(), owner.right() - 7) << "at " << shown.x() << " on a window at " << owner.x();
        EXPECT_GE(shown.left(), owner.left());
        // The top lies 3 pixels above the statistics unless the dialog would then run off the
        // bottom. For a screen with rows 0 to 767 and a dialog 500 high, the lowest top allowed is
        // 268.
        EXPECT_EQ(shown.top(), std::min(statsTop - 3, area.bottom() + 1 - shown.height()));
    }
}

TEST_F(FilterBrowserTest, BrightenPreviewsAppliesAndTheSavedPictureHoldsTheResult) {
    OpenSolid(1200, 900, 100, 150, 200);
    // Remembered before the browser opens, because the whole visit has to add exactly one undo
    // step.
    const int steps = window->UndoStep();
    Browse(&frmVesk::btnContrast_Click, [&](fFilter& d) {
        EXPECT_EQ(d.windowTitle(), "Optimize image with Filters & Effects.");
        EXPECT_EQ(d.cbFilter->currentItem()->text(), "Brightness");
        EXPECT_TRUE(Visible(d.fraParam[0], &d));
        EXPECT_FALSE(Visible(d.fraParam[1], &d));
        EXPECT_EQ(d.lblParamName[0]->text(), "Level");
        EXPECT_EQ(d.sbParam[0]->minimum(), -255);
        EXPECT_EQ(d.sbParam[0]->maximum(), 255);
        EXPECT_EQ(d.lblParamValue[0]->text(), "0");
        EXPECT_TRUE(d.cmdPreview->isEnabled());
        EXPECT_FALSE(d.cmdApply->isEnabled());
        // The main window's progress bar shows while the browser is open; the check after Browse
        // expects it hidden again.
        EXPECT_TRUE(window->Progress->isVisibleTo(window));

        // Moving the slider is enough to refilter the preview. The channels 100, 150, 200 become
        // 150, 200, 250, so nothing is clamped yet.
        d.sbParam[0]->setValue(50);
        EXPECT_EQ(d.lblParamValue[0]->text(), "50");
        // 1200 x 900 into the 220 x 178 inner area: full width, centred in height.
        ASSERT_EQ(d.iAft->contentsRect().size(), QSize(220, 178));
        // 220 / 1200 is smaller than 178 / 900, so the width decides: 900 * 220 / 1200 = 165 rows.
        // The 13 rows left over are halved to 6.5, and the top becomes 6.
        EXPECT_EQ(d.PreviewRect(), QRect(0, 6, 220, 165));
        EXPECT_EQ(Rgb(d.PreviewPicture()), Filled(220, 165, 150, 200, 250));
        const QImage shown = d.iAft->grab().toImage();
        // The grabbed image includes the widget's frame, so preview coordinates have to be moved
        // by the corner of the inner area.
        const QPoint inner = d.iAft->contentsRect().topLeft();
        // The preview covers rows 6 to 170. The first and last of them must hold the new colour,
        // and row 5 just above must not.
        EXPECT_EQ(shown.pixelColor(inner + QPoint(110, 6)), QColor(150, 200, 250));
        EXPECT_EQ(shown.pixelColor(inner + QPoint(219, 170)), QColor(150, 200, 250));
        EXPECT_NE(shown.pixelColor(inner + QPoint(110, 5)), QColor(150, 200, 250));
        // Only the reduced preview was filtered so far.
        EXPECT_EQ(Rgb(window->Canvas->DIB), Filled(1200, 900, 100, 150, 200));

        d.cmdPreview->click();
        EXPECT_EQ(Rgb(window->Canvas->DIB), Filled(1200, 900, 150, 200, 250));
        // Preview changes only what the main canvas shows. The picture counts as changed once
        // Apply has run, which is checked after the dialog closes.
        EXPECT_FALSE(gPictureChanged);
        EXPECT_TRUE(d.cmdApply->isEnabled());
        EXPECT_FALSE(d.cmdPreview->isEnabled());
        d.cmdApply->click();
        EXPECT_TRUE(d.Finished());
    });
    EXPECT_TRUE(gPictureChanged);
    const std::string bmp = testsupport::readFile(frmVesk::UntouchedCopyPath());
    // A BMP with the usual headers has 54 bytes before its pixels, so a longer file holds pixel
    // data too. Byte 28 is the low byte of the bit count, which must say 24.
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<uint8_t>(bmp[28]), 24);
    const Picture untouched = Untouched();
    ASSERT_EQ(QSize(untouched.width, untouched.height), QSize(1200, 900));
    EXPECT_EQ(Rgb(untouched), Filled(1200, 900, 150, 200, 250));
    EXPECT_EQ(window->UndoStep(), steps + 1);
    EXPECT_EQ(gUndoTable[window->UndoStep()][0], "Quick Size");
    EXPECT_FALSE(window->Progress->isVisibleTo(window));

    // Saves through the normal dialog to show that the applied result, and not the picture as
    // first opened, is what reaches a new file.
    const Picture saved = SaveAsPng("brightened");
    EXPECT_EQ(Rgb(saved), Filled(1200, 900, 150, 200, 250));
}

// Each entry: its text, its sliders, its colour pair, one filter run per set-up, and the same
// pixels as the direct cDIBFilter call in the reduced preview and, after Preview, on the main
// canvas at full size.
TEST_F(FilterBrowserTest, EveryEntryShowsItsSlidersAndRunsItsFilter) {
    using S = std::array<int16_t, 3>;
    // What one list entry must show and do. The rows stand in list order, because the loop below
    // uses the same index for the row and for the entry.
    struct Row {
        const char* text;
        std::vector<FilterCatalogue::Slider> sliders;
        int disabledSwatch;  // -2 no colour frame, -1 none disabled
        // Slider settings for the run, in slider order. Places beyond the entry's own sliders stay
        // 0 and are not used.
        S values;
        // The direct call that must give the same pixels; null for "<None>", which runs nothing.
        // The arguments are not always the slider values: Blur at 25 runs with 100, Sharpen at 1
        // with 76, Soften at 10 with 85, Salt 'n pepper removal at 255 with 0, and Colorize turns
        // 60 into 0.6.
        std::function<void(cDIBFilter&, cDib&, int32_t c0, int32_t c1)> reference;
    };
    using F = cDIBFilter;
    // clang-format off
    const std::vector<Row> rows = {
        {"<None>", {}, -2, {}, nullptr},
        {"Blur", {{"Level", 1, 25, 1}}, -2, {25}, [](F& f, cDib& d, int32_t, int32_t) { f.Blur(d, 100); }},
        {"Brightness", {{"Level", -255, 255, 0}}, -2, {-40},
         [](F& f, cDib& d, int32_t, int32_t) { f.ShiftRGB(d, -40, -40, -40); }},
        {"Colorize", {{"Hue", 0, 100, 0}, {"Saturation", 0, 100, 50}, {"Luminosity", 0, 100, 100}}, -2, {30, 60, 80},
         [](F& f, cDib& d, int32_t, int32_t) { f.Colorize(d, 0.3f, 0.6f, 0.8f); }},
        {"Contour", {}, -2, {}, [](F& f, cDib& d, int32_t, int32_t) { f.Contour(d); }},
        {"Contrast", {{"Level", -100, 250, 0}}, -2, {40}, [](F& f, cDib& d, int32_t, int32_t) { f.Contrast(d, 40); }},
        {"Despeckle", {}, -2, {}, [](F& f, cDib& d, int32_t, int32_t) { f.Despeckle(d); }},
        {"Despeckle more", {}, -2, {}, [](F& f, cDib& d, int32_t, int32_t) { f.DespeckleMore(d); }},
        {"Diffuse", {{"Horizontal factor", 0, 100, 0}, {"Vertical factor", 0, 100, 0}, {"Step", 1, 10, 1}}, -2,
         {3, 2, 2}, [](F& f, cDib& d, int32_t, int32_t) { f.Diffuse(d, 3, 2, 2); }},
        {"Dilate", {}, -2, {}, [](F& f, cDib& d, int32_t, int32_t) { f.RankFilterMaximum(d); }},
        {"Emboss", {{"Level", 0, 200, 0}}, -2, {50}, [](F& f, cDib& d, int32_t, int32_t) { f.Emboss(d, 50, true); }},
        {"Erode", {}, -2, {}, [](F& f, cDib& d, int32_t, int32_t) { f.RankFilterMinimum(d); }},
        {"Greys", {}, -2, {}, [](F& f, cDib& d, int32_t, int32_t) { f.Greys(d); }},
        {"Negative", {}, -2, {}, [](F& f, cDib& d, int32_t, int32_t) { f.Negative(d); }},
        {"Noise", {{"Amount", 0, 200, 0}, {"Step", 1, 10, 1}}, -2, {20, 2},
         [](F& f, cDib& d, int32_t, int32_t) { f.Noise(d, 20, 2); }},
        {"Outline", {{"Level", -100, 100, 0}, {"Shift", -50, 50, 0}}, -2, {-30, 10},
         [](F& f, cDib& d, int32_t, int32_t) { f.Outline(d, -30, 10); }},
        {"Pixelaze", {{"Pixel size", 1, 25, 1}}, -2, {4}, [](F& f, cDib& d, int32_t, int32_t) { f.Pixelize(d, 4); }},
        {"Relieve", {{"Level", 1, 100, 1}}, -2, {40}, [](F& f, cDib& d, int32_t, int32_t) { f.Relieve(d, 40); }},
        {"Replace HS", {{"Extent", 0, 255, 0}, {"H Tolerance", 0, 100, 0}, {"S Tolerance", 0, 100, 0}}, -1,
         {60, 30, 30}, [](F& f, cDib& d, int32_t c0, int32_t c1) { f.ReplaceHS(d, c0, c1, 60, 30, 30); }},
        {"Replace l", {{"Extent", 0, 255, 0}, {"L Tolerance", 0, 100, 0}}, -1, {60, 30},
         [](F& f, cDib& d, int32_t c0, int32_t c1) { f.ReplaceL(d, c0, c1, 60, 30); }},
        {"RGB levels", {{"Red", -255, 255, 0}, {"Green", -255, 255, 0}, {"Blue", -255, 255, 0}}, -2, {10, -20, 30},
         [](F& f, cDib& d, int32_t, int32_t) { f.ShiftRGB(d, 10, -20, 30); }},
        {"Salt 'n pepper removal", {{"Threshold", 0, 255, 0}}, -2, {255},
         [](F& f, cDib& d, int32_t, int32_t) { f.SaltAndPepperRemoval(d, 0); }},
        {"Saturation", {{"Level", -100, 250, 0}}, -2, {50}, [](F& f, cDib& d, int32_t, int32_t) { f.Saturation(d, 50); }},
        {"Scanlines", {{"Black point", 0, 100, 0}, {"White point", 0, 100, 0}}, -2, {20, 30},
         [](F& f, cDib& d, int32_t, int32_t) { f.Scanlines(d, 20, 30); }},
        {"Sepia", {}, -2, {}, [](F& f, cDib& d, int32_t, int32_t) { f.Colorize(d, 0.5f, 0.25f, 1.0f); }},
        {"Sharpen", {{"Level", 1, 25, 1}}, -2, {1}, [](F& f, cDib& d, int32_t, int32_t) { f.Sharpen(d, 76); }},
        {"Shift", {{"Amount", -255, 255, 0}, {"Extent", 0, 255, 0}}, 1, {50, 80},
         [](F& f, cDib& d, int32_t c0, int32_t) { f.Shift(d, c0, 50, 80); }},
        {"Soften", {{"Level", 1, 25, 1}}, -2, {10}, [](F& f, cDib& d, int32_t, int32_t) { f.Soften(d, 85); }},
    };
    // clang-format on
    ASSERT_EQ(rows.size(), 28u);
    // The y position of each slider frame, found as tops[number of sliders - 1][slider].
    // Neighbouring frames are 22 pixels apart, and a single slider sits at 42.
    const int tops[3][3] = {{42}, {29, 51}, {20, 42, 64}};

    // A pattern is used because on one flat colour a filter that works on neighbouring pixels may
    // change nothing, and a wrong filter could pass.
    OpenPattern(300, 200);
    Browse(&frmVesk::mnuFilterBrowser_Click, [&](fFilter& d) {
        ASSERT_EQ(d.cbFilter->count(), 28);
        // The two presses on the canvas further down count as colour picks only while this box is
        // checked.
        d.chkPickColor->setChecked(true);
        int runs = 0;
        // Counts finished filter runs through the engine's signal.
        d.Engine().ProgressEnd.connect([&] { ++runs; });
        for (int i = 0; i < 28; ++i) {
            const Row& row = rows[static_cast<size_t>(i)];
            SCOPED_TRACE(row.text);
            EXPECT_EQ(d.cbFilter->item(i)->text(), row.text);
            runs = 0;
            Select(d, i);
            EXPECT_EQ(d.FilterIndex(), i);
            // Selecting an entry also sets new ranges and values on up to three sliders. All of
            // that together must cost one run, not one for each slider.
            EXPECT_EQ(runs, row.reference ? 1 : 0);
            EXPECT_TRUE(Visible(d.fraParams, &d));
            const int n = static_cast<int>(row.sliders.size());
            for (int r = 0; r < 3; ++r) {
                const auto k = static_cast<size_t>(r);
                ASSERT_EQ(Visible(d.fraParam[k], &d), r < n) << r;
                if (r >= n) continue;
                EXPECT_EQ(d.fraParam[k]->y(), tops[n - 1][r]);
                EXPECT_EQ(d.lblParamName[k]->text(), row.sliders[k].caption);
                EXPECT_EQ(d.sbParam[k]->minimum(), row.sliders[k].min);
                EXPECT_EQ(d.sbParam[k]->maximum(), row.sliders[k].max);
                EXPECT_EQ(d.sbParam[k]->value(), row.sliders[k].value);
                EXPECT_EQ(d.lblParamValue[k]->text(), QString::number(row.sliders[k].value));
            }
            EXPECT_EQ(Visible(d.fraColorSelection, &d), row.disabledSwatch != -2);
            if (row.disabledSwatch != -2) {
                // Both swatches must be black again on every selection, even though the entry
                // before, such as "Replace HS", had colours picked into it.
                EXPECT_EQ(d.SwatchColor(0), 0);
                EXPECT_EQ(d.SwatchColor(1), 0);
                // For "Shift" the second swatch and its caption are disabled, since that filter
                // takes a single colour.
                EXPECT_EQ(d.lblColor[1]->isEnabled(), row.disabledSwatch != 1);
                EXPECT_EQ(d.lblColorT[1]->isEnabled(), row.disabledSwatch != 1);
                EXPECT_TRUE(d.lblColor[0]->isEnabled());
            }
            EXPECT_EQ(d.cmdPreview->isEnabled(), i >= 1);
            if (!row.reference) continue;

            for (int r = 0; r < n; ++r)
                d.sbParam[static_cast<size_t>(r)]->setValue(row.values[static_cast<size_t>(r)]);
            if (row.disabledSwatch != -2) {
                // Button 1 picks the from-colour and button 2 the to-colour, at two points inside
                // the 300 x 200 picture. For "Shift" the second press has no effect, and its
                // reference call ignores the second colour.
                emit d.ibfrCanvas->MouseDown(1, 0, 10, 20);
                emit d.ibfrCanvas->MouseDown(2, 0, 120, 80);
            }
            // The preview: the canvas picture stretched into the preview rectangle, then filtered.
            cDib expected;
            CopyInto(expected, d.ibfrCanvas->DIB, d.PreviewRect().width(), d.PreviewRect().height());
            // Filters that draw random numbers match only if both runs start from the same
            // generator state. It is saved, used up by the dialog's run, and put back for the
            // reference.
            const uint64_t state = rnd::gState;
            // The slider changes above have already run the filter. This extra run is the one that
            // starts from the state just saved.
            d.RecomputePreview();
            rnd::gState = state;
            cDIBFilter f;
            row.reference(f, expected, d.SwatchColor(0), d.SwatchColor(1));
            EXPECT_EQ(Rgb(d.PreviewPicture()), Rgb(expected));

            cDib full;
            // The copy is taken before Preview is clicked, so it holds the unfiltered picture at
            // full size.
            CopyInto(full, d.ibfrCanvas->DIB);
            // Saved anew, because the reference run on the preview has moved the generator on.
            const uint64_t before = rnd::gState;
            d.cmdPreview->click();
            rnd::gState = before;
            row.reference(f, full, d.SwatchColor(0), d.SwatchColor(1));
            EXPECT_EQ(Rgb(window->Canvas->DIB), Rgb(full));
        }
    });
}

TEST_F(FilterBrowserTest, ThePreviewIsNeverEnlargedAndAlwaysCentred) {
    // The inner area is 220 x 178.
    struct Case {
        QSize picture;
        QRect preview;
    };
    // Traced for 100 x 400: the height decides with 178 / 400 = 0.445, which gives a width of
    // 44.5, rounded to 44, and a left edge of (220 - 44) / 2 = 88. For 100 x 80 the scale stays at
    // 1, and the margins are 60 and 49.
    const Case cases[] = {
        {{100, 80}, {60, 49, 100, 80}},   // smaller: its own size
        {{1200, 900}, {0, 6, 220, 165}},  // wider than the area's shape: full width
        {{100, 400}, {88, 0, 44, 178}},   // taller: full height, 44.5 rounds to even
        {{220, 100}, {0, 39, 220, 100}},  // exactly as wide and less high: its own size
        {{440, 356}, {0, 0, 220, 178}},   // the same shape: equal ratios take full height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.width());
        OpenPattern(c.picture.width(), c.picture.height());
        // The scripts do not close the dialog themselves; it is closed after each one, so the next
        // case opens a new browser.
        Browse(&frmVesk::mnuFilterBrowser_Click, [&](fFilter& d) {
            EXPECT_EQ(d.PreviewRect(), c.preview);
            // "<None>": the unfiltered picture, reduced; no sliders, neither Preview nor Apply.
            cDib expected;
            CopyInto(expected, d.ibfrCanvas->DIB, c.preview.width(), c.preview.height());
            EXPECT_EQ(Rgb(d.PreviewPicture()), Rgb(expected));
            EXPECT_FALSE(d.cmdPreview->isEnabled());
            EXPECT_FALSE(d.cmdApply->isEnabled());
            EXPECT_FALSE(Visible(d.fraParam[0], &d));
        });
    }
}

// A picture one pixel thin, and a single pixel, show in the reduced preview as a solid line or
// dot at least one pixel across, centred in the 220 x 178 inner area.
TEST_F(FilterBrowserTest, ThinPicturesShowInThePreview) {
    const QRgb v = testsupport::kVivid;
    struct Case {
        QSize picture, shown;
    };
    // 1 x 5000 is scaled by 178 / 5000 = 0.0356, so its width would round to 0 and the picture
    // would vanish without the lower bound of one pixel. 5000 x 1 has the same problem in its
    // height. The single pixel is not enlarged.
    for (const Case& c : {Case{{1, 5000}, {1, 178}}, Case{{5000, 1}, {220, 1}}, Case{{1, 1}, {1, 1}}}) {
        SCOPED_TRACE(testsupport::SizeText(c.picture));
        OpenSolid(c.picture.width(), c.picture.height(), qRed(v), qGreen(v), qBlue(v));
        Browse(&frmVesk::mnuFilterBrowser_Click, [&](fFilter& d) {
            // Looks at what the widget really paints, so a correct PreviewRect with nothing drawn
            // in it would still fail.
            const testsupport::ColourArea area = testsupport::FindColour(d.iAft->grab().toImage(), v);
            EXPECT_EQ(testsupport::SizeText(area.box.size()), testsupport::SizeText(c.shown));
            EXPECT_TRUE(area.solid());
            // The found box is in coordinates of the whole widget, so the frame's offset is added
            // to the preview's position.
            EXPECT_TRUE(area.box.topLeft() == d.iAft->contentsRect().topLeft() + d.PreviewRect().topLeft());
        });
    }
}

TEST_F(FilterBrowserTest, ColourPicking) {
    OpenPattern(40, 30);
    Browse(&frmVesk::mnuFilterBrowser_Click, [&](fFilter& d) {
        const auto pixel = [&](int x, int y) {
            // The picture's bytes are blue, green, red, while a swatch holds red in its low byte.
            // Red 35, green 91, blue 12 gives 0x0C5B23.
            const uint8_t* p = d.ibfrCanvas->DIB.hDC().pixel(x, y);
            return int32_t(p[2] | (p[1] << 8) | (p[0] << 16));
        };
        // The two points must differ in colour and the first must not be black, or the cases could
        // not tell a pick from an untouched swatch.
        const int32_t a = pixel(5, 7), b = pixel(30, 20);
        ASSERT_NE(a, b);
        ASSERT_NE(a, 0);
        struct Case {
            // Index in the filter list: 18 is "Replace HS", which uses both swatches, and 26 is
            // "Shift", which uses only the first.
            int entry;
            bool lock;
            // The buttons held, as bits: 1 is left, 2 is right, 3 is both.
            int button;
            QPoint at;
            // The colours expected in the from and to swatches after the move.
            int32_t from, to;
        };
        // Each case starts from black swatches (the entry selected again).
        const Case cases[] = {
            {18, false, 1, {5, 7}, a, 0},   // left: the from-colour
            {18, false, 2, {5, 7}, 0, a},   // right: the to-colour
            {18, false, 3, {5, 7}, 0, a},   // both buttons are not "left alone"
            {18, true, 1, {5, 7}, a, a},    // Lock copies into the to-colour
            {18, true, 2, {30, 20}, 0, 0},  // ... which takes the from-colour again at once
            {18, false, 1, {-1, 7}, 0, 0},  // outside the picture: black
            {18, false, 1, {40, 0}, 0, 0},
            {26, false, 2, {5, 7}, 0, 0},  // "Shift": the to-colour swatch takes nothing
            {26, true, 1, {5, 7}, a, 0},   // ... and Lock does not reach it
        };
        d.chkPickColor->setChecked(true);
        EXPECT_EQ(d.ibfrCanvas->WorkMode(), ucCanvas::ModePickColor);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.entry << " button " << c.button << " lock " << c.lock);
            // Selecting the row that is already current emits no signal in Qt, so the swatches
            // would keep the colours of the case before. Going through "<None>" makes the second
            // selection a real change.
            Select(d, 0);
            Select(d, c.entry);
            d.chkLock->setChecked(c.lock);
            // Checking x is enough, because the cases that miss the 40-pixel-wide picture do so at
            // columns -1 and 40.
            const bool outside = c.at.x() < 0 || c.at.x() >= 40;
            if (outside) {
                // A colour picked first, so that black is seen to replace it.
                emit d.ibfrCanvas->MouseDown(c.button, 0, 5, 7);
                ASSERT_NE(d.SwatchColor(0), 0);
            }
            // Preview enables Apply first, so that the pick can be seen to take it away again.
            d.cmdPreview->click();
            ASSERT_TRUE(d.cmdApply->isEnabled());
            // A move with a button held picks just as a press does, so dragging updates the
            // swatches.
            emit d.ibfrCanvas->MouseMove(c.button, 0, c.at.x(), c.at.y());
            EXPECT_EQ(d.SwatchColor(0), c.from);
            EXPECT_EQ(d.SwatchColor(1), c.to);
            EXPECT_EQ(d.lblColor[0]->palette().color(QPalette::Window),
                      QColor(c.from & 0xFF, (c.from >> 8) & 0xFF, (c.from >> 16) & 0xFF));
            // Every pick recomputes the preview and takes Apply away.
            EXPECT_FALSE(d.cmdApply->isEnabled());
            EXPECT_TRUE(d.cmdPreview->isEnabled());
        }

        // No button down, or "Pick color" clear: nothing changes and nothing runs.
        Select(d, 18);
        int runs = 0;
        d.Engine().ProgressEnd.connect([&] { ++runs; });
        emit d.ibfrCanvas->MouseMove(0, 0, 5, 7);
        d.chkPickColor->setChecked(false);
        emit d.ibfrCanvas->MouseDown(1, 0, 5, 7);
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(d.SwatchColor(0), 0);
        EXPECT_EQ(d.ibfrCanvas->WorkMode(), ucCanvas::ModePan);
    });
}

TEST_F(FilterBrowserTest, CanvasControlsKeepZoomBetweenOneAndTen) {
    OpenPattern(40, 30);
    Browse(&frmVesk::mnuFilterBrowser_Click, [&](fFilter& d) {
        EXPECT_TRUE(d.ibfrCanvas->FitMode());
        EXPECT_FALSE(d.cmdZoomIn->isEnabled());
        d.chkFit->setChecked(false);
        EXPECT_FALSE(d.ibfrCanvas->FitMode());
        ASSERT_TRUE(d.cmdZoomIn->isEnabled());
        // From 1 to 10 takes nine steps, so twelve clicks go past the limit from any start in that
        // range. The same holds on the way down.
        for (int i = 0; i < 12; ++i) d.cmdZoomIn->click();
        EXPECT_EQ(d.ibfrCanvas->Zoom(), 10);
        for (int i = 0; i < 12; ++i) d.cmdZoomOut->click();
        EXPECT_EQ(d.ibfrCanvas->Zoom(), 1);
    });
}

TEST_F(FilterBrowserTest, DontCloseAccumulatesAndClosingDropsOnlyAnUnappliedPreview) {
    OpenSolid(30, 20, 100, 150, 200);
    const int steps = window->UndoStep();
    Browse(&frmVesk::btnContrast_Click, [&](fFilter& d) {
        d.chkNoClose->setChecked(true);
        d.sbParam[0]->setValue(50);
        d.cmdPreview->click();
        d.cmdApply->click();
        EXPECT_FALSE(d.Finished());
        EXPECT_TRUE(d.cmdPreview->isEnabled());
        // The next filter starts from the applied result, which is the untouched copy now.
        EXPECT_EQ(Rgb(d.ibfrCanvas->DIB), Filled(30, 20, 150, 200, 250));
        EXPECT_EQ(Rgb(Untouched()), Filled(30, 20, 150, 200, 250));
        // Working on the applied result gives 255 - 150 = 105, 255 - 200 = 55 and 255 - 250 = 5.
        // From the picture as opened it would have been 155, 105, 55.
        Select(d, 13);  // Negative
        d.cmdPreview->click();
        d.cmdApply->click();
        d.cmdClose->click();
        EXPECT_TRUE(d.Finished());
    });
    EXPECT_EQ(Rgb(Untouched()), Filled(30, 20, 105, 55, 5));
    EXPECT_EQ(Rgb(window->Canvas->DIB), Filled(30, 20, 105, 55, 5));
    // Two Applies in one visit to the browser still make a single undo step.
    EXPECT_EQ(window->UndoStep(), steps + 1);

    // "Reset values after preview": the sliders go back, the previewed result stays to apply.
    Browse(&frmVesk::mnuBrightness_Click, [&](fFilter& d) {
        d.chkResetValues->setChecked(true);
        d.sbParam[0]->setValue(20);
        d.cmdPreview->click();
        EXPECT_EQ(d.sbParam[0]->value(), 0);
        EXPECT_EQ(d.lblParamValue[0]->text(), "0");
        // 105, 55, 5 plus 20. The slider's return to 0 must not undo the previewed pixels, and
        // Apply must stay available for them.
        EXPECT_EQ(Rgb(window->Canvas->DIB), Filled(30, 20, 125, 75, 25));
        EXPECT_TRUE(d.cmdApply->isEnabled());
        d.reject();
    });

    // A Preview closed by the close box: neither the screen nor a save keeps it.
    gPictureChanged = false;
    Browse(&frmVesk::mnuBrightness_Click, [&](fFilter& d) {
        d.sbParam[0]->setValue(-100);
        d.cmdPreview->click();
        // 105 - 100 = 5, and the other two channels are clamped at 0. If the rejected preview of
        // +20 had been kept, the first channel would be 25 here.
        ASSERT_EQ(Rgb(window->Canvas->DIB), Filled(30, 20, 5, 0, 0));
        d.reject();
    });
    EXPECT_EQ(Rgb(window->Canvas->DIB), Filled(30, 20, 105, 55, 5));
    EXPECT_EQ(Rgb(Untouched()), Filled(30, 20, 105, 55, 5));
    EXPECT_FALSE(gPictureChanged);
    EXPECT_EQ(Rgb(SaveAsPng("closed")), Filled(30, 20, 105, 55, 5));

    // A script that leaves the dialog open is closed the same way after it.
    Browse(&frmVesk::mnuBrightness_Click, [&](fFilter& d) {
        d.sbParam[0]->setValue(-100);
        d.cmdPreview->click();
    });
    EXPECT_EQ(Rgb(window->Canvas->DIB), Filled(30, 20, 105, 55, 5));
}

TEST_F(FilterBrowserTest, AFailedWriteKeepsTheOldCopyAndTheDialogOpen) {
    OpenSolid(200, 150, 100, 150, 200);
    const std::string old = testsupport::readFile(frmVesk::UntouchedCopyPath());
    Browse(&frmVesk::btnContrast_Click, [&](fFilter& d) {
        d.sbParam[0]->setValue(50);
        d.cmdPreview->click();
        {
            // The picture needs 200 * 150 * 3 = 90000 bytes, far beyond the limit of 4096, so the
            // write fails. The limit ends with this block.
            testsupport::FileSizeLimit full(4096);
            d.cmdApply->click();
        }
        EXPECT_EQ(Messages().back(),
                  "The changed picture could not be written to the work folder; it stays as it was.");
        EXPECT_FALSE(d.Finished());
        // Apply stays enabled after the failure, so the user can try again without another
        // Preview.
        EXPECT_TRUE(d.cmdApply->isEnabled());
        EXPECT_FALSE(gPictureChanged);
        // Compares the whole file byte for byte, so a half-written picture in place of the old
        // copy would show.
        EXPECT_EQ(testsupport::readFile(frmVesk::UntouchedCopyPath()), old);
        // Once there is room again, Apply goes through.
        d.cmdApply->click();
        EXPECT_TRUE(d.Finished());
    });
    EXPECT_TRUE(gPictureChanged);
    EXPECT_EQ(Rgb(Untouched()), Filled(200, 150, 150, 200, 250));
}

TEST_F(FilterBrowserTest, WithoutAPicturePreviewAndApplyDoNothing) {
    Browse(&frmVesk::btnSharpen_Click, [&](fFilter& d) {
        EXPECT_EQ(d.cbFilter->currentItem()->text(), "Sharpen");
        EXPECT_TRUE(d.PreviewRect().isEmpty());
        d.cmdPreview->click();
        EXPECT_FALSE(d.cmdApply->isEnabled());
        // A disabled button ignores click(), so the handler is called directly to check that it
        // refuses by itself.
        d.cmdApply_Click();
        EXPECT_FALSE(d.Finished());
    });
    EXPECT_FALSE(gPictureChanged);
    EXPECT_FALSE(std::filesystem::exists(frmVesk::UntouchedCopyPath()));
}

TEST_F(FilterBrowserTest, WhilePreviewOrApplyRunsNothingElseStarts) {
    OpenSolid(40, 30, 100, 150, 200);
    const int steps = window->UndoStep();
    Browse(&frmVesk::btnContrast_Click, [&](fFilter& d) {
        d.sbParam[0]->setValue(50);
        int progressed = 0;
        // Starts as true, so it proves something only together with the check below that progress
        // was reported at all.
        bool locked = true;
        // What a user could ask for while the filter runs on the main picture.
        d.Engine().Progress.connect([&](int32_t) {
            // Only the first report tries the other actions; later ones are just counted. The slot
            // stays connected, so it also fires during later filter runs.
            if (progressed++) return;
            locked = !d.isEnabled() && window->Resizing();
            // These calls go straight to the handlers and so get past the disabled dialog. Each
            // handler has to refuse while the filter is running.
            d.cmdApply_Click();
            d.reject();
            window->btnSharpenQuick_Click();
            window->cboQuickSize_Click();
        });
        d.cmdPreview->click();
        EXPECT_GT(progressed, 0);
        EXPECT_TRUE(locked);
        EXPECT_TRUE(d.isEnabled());
        EXPECT_FALSE(window->Resizing());
        // The reject() made during the run must be dropped, not carried out once the run ends.
        EXPECT_FALSE(d.Finished());
        EXPECT_TRUE(d.cmdApply->isEnabled());
        EXPECT_EQ(window->UndoStep(), steps);
        EXPECT_EQ(Rgb(window->Canvas->DIB), Filled(40, 30, 150, 200, 250));
        // The apply made during the run must not have written anything; the file changes only with
        // the click that follows.
        EXPECT_EQ(Rgb(Untouched()), Filled(40, 30, 100, 150, 200));
        d.cmdApply->click();
    });
    EXPECT_EQ(Rgb(Untouched()), Filled(40, 30, 150, 200, 250));
}

TEST_F(FilterBrowserTest, TheBrowserItselfRefusesTiffPicturesInAnyLetterCase) {
    OpenSolid(30, 20, 100, 150, 200);
    // Only the remembered extension is set, in capitals; the picture itself is an ordinary PNG.
    // The refusal must therefore go by this text, whatever its case.
    window->strExtDef = "TIFF";
    QString shown;
    // Answers whichever dialog appears and notes its title and object name, so that the check can
    // tell a message box from the browser.
    QuestionService::instance().queueDialog([&](QDialog& d) {
        shown = d.windowTitle() + "|" + d.objectName();
        d.reject();
        return d.result();
    });
    window->ShowFilterBrowser(2);
    for (const auto& record : QuestionService::instance().history()) EXPECT_NE(record.kind, "fFilter");
    EXPECT_TRUE(shown.contains("frmMsgboxX")) << shown.toStdString();
    EXPECT_EQ(Rgb(window->Canvas->DIB), Filled(30, 20, 100, 150, 200));
}
