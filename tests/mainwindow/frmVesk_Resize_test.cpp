// Resizing in the real main window: presets by the force and best-fit rules, typed sizes in
// each unit, refused sizes, the key filter, Smart Size and the re-entry guard.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include "MainWindowFixture.h"
#include "mainwindow/ResizeRules.h"
#include "platform/Settings.h"
#include "shell/basThumbs.h"

using namespace mwtest;

namespace {

// One row of the preset table: a w x h picture is opened, the named preset is picked with Force
// resize on or off, and the canvas must come out newW x newH. The 1024 x 768 row expects 450 x 338
// whether force is on or off.
struct PresetCase {
    int w, h;
    const char* preset;
    bool force;
    int newW, newH;
};

class Presets : public MainWindowTest, public ::testing::WithParamInterface<PresetCase> {};

// A settings file the user may not write, holding options but no presets: the window's load
// writes the built-in presets, and the file cannot take them.
class ReadOnlyStore : public MainWindowTest {
protected:
    // The store has to exist and be locked before the window loads, so the folder is made first,
    // then the content, then the lock.
    bool SeedPresets() const override {
        const std::filesystem::path store = settings::SettingsFilePath(settings::kAppName);
        std::filesystem::create_directories(store.parent_path());
        testsupport::writeFile(store, kHeld);
        // Comes after the write, which needs the file writable. These permissions replace the old
        // ones outright, so no write bit is left.
        std::filesystem::permissions(store, std::filesystem::perms::owner_read |
                                                std::filesystem::perms::group_read |
                                                std::filesystem::perms::others_read);
        return false;
    }
    // Serves as both the content written and the content expected at the end, so a single preset
    // that reached the file would show as a difference.
    static constexpr const char* kHeld = "[Options]\nScale=Pixels\n";
};

// Sends key presses straight to the field, without needing focus. The key code is 0, so the
// character travels only in the event's text. sendEvent returns once the event is handled, so the
// field can be read right after the call.
void TypeKeys(QLineEdit* field, const QString& keys) {
    for (QChar c : keys) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
    }
}

}  // namespace

TEST_P(Presets, ResizeTheUntouchedCopyByTheRule) {
    const PresetCase& c = GetParam();
    OpenPattern(c.w, c.h);
    window->chkForceSize->setChecked(c.force);
    // Picking runs the resize at once, so Force resize must already be set.
    Pick(c.preset);
    ASSERT_EQ(CanvasSize(), QSize(c.newW, c.newH));
    // Comparing pixels as well as size catches a canvas of the right shape with the wrong content.
    EXPECT_EQ(Rgb(window->Canvas->DIB), ExpectedResize(c.newW, c.newH));
    EXPECT_EQ(window->strCurrQuickSize, c.preset);
    EXPECT_EQ(window->SelectedQuickSize(), c.preset);
    EXPECT_EQ(gUndoTable[window->UndoStep()][0], "Quick Size");
    EXPECT_EQ(gUndoTable[window->UndoStep()][1], c.preset);
    // The untouched copy stays at full size.
    int w = 0, h = 0;
    ASSERT_EQ(codec::ReadPictureSize(frmVesk::UntouchedCopyPath(), w, h), GpStatus::Ok);
    EXPECT_EQ(QSize(w, h), QSize(c.w, c.h));
    // The width field goes on showing the opened picture's width, not the preset's, written in
    // whatever unit the pick left in the unit box.
    EXPECT_EQ(window->txtWidth->text(), basThumbs::PixelsToUnit(c.w, window->cboScale->currentText()));
}

// The rules' arithmetic is covered case by case in ResizeRules_test; these run the whole road
// through the window for the telling cases.
INSTANTIATE_TEST_SUITE_P(
    ForceAndBestFit, Presets,
    ::testing::Values(PresetCase{1024, 768, "Email Medium", true, 450, 338},  // 337.5 -> 338, width kept
                      PresetCase{1024, 768, "Email Medium", false, 450, 338},
                      PresetCase{300, 200, "Email Large", true, 640, 427},    // 426.67 -> 427, 640.5 -> 640
                      PresetCase{100, 80, "Banner 125x125", false, 100, 80},  // never enlarged
                      PresetCase{800, 600, "Email Large", false, 640, 480},   // equal ratios: height branch
                      PresetCase{200, 200, "Photo 3.5x5 inches", true, 336, 336}));  // 3.5 inches kept

TEST_F(MainWindowTest, OriginalSizeShowsTheUntouchedPictureInPixels) {
    OpenPattern(120, 90);
    Pick("Email Small");
    // Halves go to the even neighbour: 350 x 90 / 120 = 262.5 gives 262 here, while 337.5 gives
    // 338 in the preset table.
    ASSERT_EQ(CanvasSize(), QSize(350, 262));  // 262.5 -> 262; the width stays the box's
    Pick("Original Size");
    EXPECT_EQ(CanvasSize(), QSize(120, 90));
    EXPECT_EQ(window->cboScale->currentText(), "Pixels");
    EXPECT_EQ(window->lblNewWidth->text(), "120");
    EXPECT_EQ(window->lblNewHeight->text(), "90");
    EXPECT_EQ(gUndoTable[window->UndoStep()][0], "Quick Size");
    // The unit change is stored as an option too, not only shown in the box.
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Options", "Scale"), "Pixels");
}

// The presets the load could not store are the run's all the same: each gives its size.
TEST_F(ReadOnlyStore, APresetGivesItsSizeThoughTheFileCannotTakeThePresets) {
    // The list is full although the file holds no presets.
    ASSERT_EQ(window->cboQuickSize->topLevelItemCount(), 37);
    OpenPattern(120, 90);
    Pick("Email Small");
    EXPECT_EQ(CanvasSize(), QSize(350, 262));
    Pick("Web 320x240");
    EXPECT_EQ(CanvasSize(), QSize(320, 240));
    Pick("Original Size");
    EXPECT_EQ(CanvasSize(), QSize(120, 90));
    const std::vector<QString> messages = Messages();
    // Only the size-range message is counted, so a message about something else does not fail this
    // test.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), ResizeRules::SizeRangeMessage()), 0);
    EXPECT_EQ(testsupport::readFile(settings::SettingsFilePath(settings::kAppName)), kHeld);
}

// The expected pixels follow from 96 to the inch: 3.5 inches x 96 = 336, 240 points x 96 / 72 =
// 320, and 84.67 mm / 25.4 x 96 = 320.01, which gives 320. A character counts as 8 pixels both
// ways, so 24 x 18 gives 192 x 144.
TEST_F(MainWindowTest, TypedSizesInEachUnitGiveTheirPixels) {
    OpenPattern(400, 300);
    // With Smart Size on, setting the height would rewrite the width just typed: 2.5 inches high
    // in a 4:3 picture would turn 3.5 into 3.33.
    window->chkSmartSize->setChecked(false);
    const struct {
        const char* unit;
        const char* width;
        const char* height;
        int w, h;
    } cases[] = {
        {"Pixels", "320", "240", 320, 240},         {"Inches", "3.5", "2.5", 336, 240},
        {"Points", "240", "180", 320, 240},         {"Characters", "24", "18", 192, 144},
        {"Millimeters", "84.67", "63.5", 320, 240}, {"Centimeters", "8.47", "6.35", 320, 240},
    };
    for (const auto& c : cases) {
        const int stepBefore = window->UndoStep();
        window->cboScale->setCurrentText(c.unit);
        window->lblNewWidth->setText(c.width);
        window->lblNewHeight->setText(c.height);
        window->btnUpdate_Click();
        ASSERT_EQ(CanvasSize(), QSize(c.w, c.h)) << c.unit;
        EXPECT_EQ(Rgb(window->Canvas->DIB), ExpectedResize(c.w, c.h)) << c.unit;
        EXPECT_EQ(window->SelectedQuickSize(), "Custom");
        QTreeWidgetItem* custom = window->QuickSizeRow("Custom");
        // The Custom row holds the sizes as typed, in their own unit, not the pixels they came to.
        EXPECT_EQ(custom->text(1), c.width);
        EXPECT_EQ(custom->text(2), c.height);
        EXPECT_EQ(custom->text(3), c.unit);
        EXPECT_EQ(window->UndoStep(), stepBefore + 1);
        EXPECT_EQ(gUndoTable[window->UndoStep()][0], "Resize");
        EXPECT_TRUE(gPictureChanged);
        EXPECT_FALSE(window->chgManual1);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(MainWindowTest, SizesThatCannotBeMadeAreRefusedAndRecordNothing) {
    OpenPattern(64, 48);
    window->chkSmartSize->setChecked(false);
    // Starts from a resized canvas, so a refusal that fell back to the opened picture would be
    // noticed.
    Pick("Banner 88x31");
    const QSize before = CanvasSize();
    const std::vector<uint8_t> pixels = Rgb(window->Canvas->DIB);
    const int step = window->UndoStep();
    const struct {
        const char* w;
        const char* h;
    } typed[] = {{"0", "10"}, {"10", "-3"}, {"40000", "10"}, {"", "10"}, {"-", "."}};
    for (const auto& t : typed) {
        // The whole message list is compared below, so the previous round's message must be gone.
        QuestionService::instance().clear();
        window->cboScale->setCurrentText("Pixels");
        window->lblNewWidth->setText(t.w);
        window->lblNewHeight->setText(t.h);
        window->btnUpdate_Click();
        EXPECT_EQ(Messages(), std::vector<QString>{ResizeRules::SizeRangeMessage()}) << t.w << "x" << t.h;
        EXPECT_EQ(CanvasSize(), before);
        EXPECT_EQ(Rgb(window->Canvas->DIB), pixels);
        EXPECT_EQ(window->UndoStep(), step);
    }
    // A preset whose size cannot be made is refused the same way.
    settings::SaveSetting(settings::kAppName, "Custom Sizes", "Huge", "Huge;Pixels;50000;50000");
    // Reads the sizes into the list again, so that the entry just saved becomes a row that can be
    // picked.
    window->AddSizes(window->cboQuickSize);
    QuestionService::instance().clear();
    Pick("Huge");
    EXPECT_EQ(Messages(), std::vector<QString>{ResizeRules::SizeRangeMessage()});
    EXPECT_EQ(CanvasSize(), before);
    EXPECT_EQ(window->UndoStep(), step);
}

TEST_F(MainWindowTest, TheKeyFilterTakesDigitsPointMinusAndBackspace) {
    OpenPattern(80, 60);
    window->chkSmartSize->setChecked(false);
    window->SelectQuickSize("Custom");
    window->lblNewWidth->clear();
    // Reset after the field is cleared, so that the true expected below comes from the typed keys.
    window->chgManual1 = false;
    // The slash sits between the point and 0 in character order, so a filter that tested too wide
    // a range would let it in.
    TypeKeys(window->lblNewWidth, "12a/3");
    EXPECT_EQ(window->lblNewWidth->text(), "123");
    EXPECT_EQ(window->SelectedQuickSize(), "Original Size");
    EXPECT_TRUE(window->chgManual1);
    EXPECT_TRUE(window->chgManual);
    // The filter judges single characters, not the number they form: "123-.5" stays in the field.
    // Whether a size is usable is decided when it is applied.
    TypeKeys(window->lblNewWidth, "-.5");
    EXPECT_EQ(window->lblNewWidth->text(), "123-.5");
}

// The other side follows the opened picture's ratio: 300 x 800 / 600 = 400, and 200 x 600 / 800 =
// 150. A height of 0 still gives a width of 1, the least a side computed here becomes.
TEST_F(MainWindowTest, SmartSizeKeepsTheAspectWhileTyping) {
    OpenPattern(800, 600);
    ASSERT_TRUE(window->chkSmartSize->isChecked());
    window->lblNewHeight->setText("300");
    EXPECT_EQ(window->lblNewWidth->text(), "400");
    window->lblNewHeight->setText("0");
    EXPECT_EQ(window->lblNewWidth->text(), "1");
    window->lblNewWidth->setText("200");
    EXPECT_EQ(window->lblNewHeight->text(), "150");
    // Other units keep two decimals.
    window->cboScale->setCurrentText("Inches");
    window->txtWidth->setText("8.33");
    window->txtHeight->setText("6.25");
    // 4 x 6.25 / 8.33 = 3.001, shown as "3" without trailing zeros; 3.5 gives 2.626, shown as
    // "2.63".
    window->lblNewWidth->setText("4");
    EXPECT_EQ(window->lblNewHeight->text(), "3");
    window->lblNewWidth->setText("3.5");
    EXPECT_EQ(window->lblNewHeight->text(), "2.63");
}

// Image9_Click resizes as btnUpdate_Click does, but adds no undo step and leaves chgManual1 set,
// where btnUpdate_Click clears it.
TEST_F(MainWindowTest, ImageNineAppliesWithoutRecordingAndKeepsTheWarningFlag) {
    OpenPattern(100, 100);
    window->chkSmartSize->setChecked(false);
    window->lblNewWidth->setText("50");
    window->lblNewHeight->setText("40");
    window->chgManual1 = true;
    const int step = window->UndoStep();
    window->Image9_Click();
    EXPECT_EQ(CanvasSize(), QSize(50, 40));
    EXPECT_EQ(window->UndoStep(), step);
    EXPECT_TRUE(window->chgManual1);
    EXPECT_EQ(window->SelectedQuickSize(), "Custom");
}

TEST_F(MainWindowTest, UnitChoiceReexpressesTheSizes) {
    OpenPattern(192, 96);
    window->cboScale->setCurrentText("Inches");
    // Qt sends activated only for a user's choice, not for setCurrentText, so the test sends it
    // itself. 192 pixels / 96 then read "2.", with the point kept.
    emit window->cboScale->activated(0);
    EXPECT_EQ(window->txtWidth->text(), "2.");
    EXPECT_EQ(window->txtHeight->text(), "1.");
    EXPECT_EQ(window->QuickSizeRow("Custom")->text(3), "Inches");
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Options", "Scale"), "Inches");
}

TEST_F(MainWindowTest, AResizeAskedForWhileOneRunsDoesNotStart) {
    OpenPattern(60, 40);
    // A preset click arriving while the resize lets events run is dropped, not nested.
    int nested = 0;
    QMetaObject::Connection c = QObject::connect(window->lblNewHeight, &QLineEdit::textChanged, window, [&] {
        // The height field also changes outside a resize; only changes made while one runs are of
        // interest here.
        if (window->Resizing()) {
            ++nested;
            const int step = window->UndoStep();
            window->cboQuickSize_Click();
            window->btnUpdate_Click();
            EXPECT_EQ(window->UndoStep(), step);
        }
    });
    window->chkForceSize->setChecked(true);
    Pick("Banner 88x31");
    QObject::disconnect(c);
    // Without this the test would pass even if no call had ever arrived during the resize.
    EXPECT_GT(nested, 0);
    // Height 31 is kept: 31 x 60 / 40 = 46.5, which goes to the even 46.
    EXPECT_EQ(CanvasSize(), QSize(46, 31));
    EXPECT_EQ(gUndoTable[window->UndoStep()][0], "Quick Size");
}
