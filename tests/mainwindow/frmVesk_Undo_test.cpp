// The undo history of the real main window: 25 steps kept, the oldest dropped, going back and
// forward through them, and no going back below the first step.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <deque>

#include "MainWindowFixture.h"

using namespace mwtest;

namespace {

// Presets that give a 64 x 48 picture distinct sizes with Force resize on.
const char* const kCycle[] = {"Banner 88x31",  "Banner 120x90",      "Banner 125x125", "Messenger Icon",
                              "Banner 234x60", "AOL Messenger Icon", "Web 250x250"};

// The test's own record of a history step, held against the window's undo table and canvas while
// walking back and forth.
struct Step {
    QString preset;
    QSize size;
};

}  // namespace

TEST_F(MainWindowTest, TwentyFiveStepsAreKeptAndWalkedBackAndForth) {
    OpenPattern(64, 48);
    ASSERT_TRUE(window->chkForceSize->isChecked());
    // Opening the picture is itself the first step, so the 29 picks make 30 and the first five
    // drop out. The oldest one kept is then the fifth pick, "Banner 234x60", and "Original Size"
    // is gone.
    std::deque<Step> history{{"Original Size", QSize(64, 48)}};
    for (int i = 0; i < 29; ++i) {
        Pick(kCycle[i % 7]);
        // The size is read from the canvas after the pick, so the walk below checks that steps
        // come back as they were, not the resize arithmetic.
        history.push_back({kCycle[i % 7], CanvasSize()});
        if (history.size() > 25) history.pop_front();
    }
    ASSERT_EQ(window->UndoStep(), 25);
    EXPECT_EQ(window->UndoMax(), 25);
    // Step files count from 0 and table rows from 1: step n has row n and file n - 1, so 25 steps
    // fill files 0 to 24.
    for (int k = 0; k < 25; ++k) EXPECT_TRUE(std::filesystem::exists(window->UndoStepPath(k))) << k;
    EXPECT_FALSE(std::filesystem::exists(window->UndoStepPath(25)));
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(gUndoTable[row][0], "Quick Size") << row;
        EXPECT_EQ(QString::fromStdString(gUndoTable[row][1]), history[row - 1].preset) << row;
    }
    EXPECT_TRUE(window->mnuUndo->isEnabled());
    EXPECT_FALSE(window->RedoAvailable());

    // Back to the oldest kept step.
    for (int step = 24; step >= 1; --step) {
        // Goes through the menu action, so Undo must also stay enabled until the first step is
        // reached.
        window->mnuUndo->trigger();
        ASSERT_EQ(window->UndoStep(), step);
        EXPECT_EQ(CanvasSize(), history[step - 1].size) << step;
        EXPECT_EQ(window->SelectedQuickSize(), history[step - 1].preset) << step;
        EXPECT_EQ(window->UndoMax(), 25);
    }
    EXPECT_FALSE(window->mnuUndo->isEnabled());
    EXPECT_TRUE(window->RedoAvailable());

    // Nothing is earlier than the first step, whichever way Undo is asked for.
    const std::string first = testsupport::readFile(window->UndoStepPath(0));
    const QString width = window->txtWidth->text();
    // The menu item is disabled by now, so both calls go past it and rely on Undo's own stop at
    // step 1.
    window->Undo();
    window->CandyButton2_Click();
    EXPECT_EQ(window->UndoStep(), 1);
    EXPECT_EQ(window->txtWidth->text(), width);
    // Rules out that the two widths matched only because both were blank.
    EXPECT_FALSE(width.isEmpty());
    EXPECT_EQ(testsupport::readFile(window->UndoStepPath(0)), first);
    EXPECT_EQ(CanvasSize(), history[0].size);

    // Forward to the newest again.
    for (int step = 2; step <= 25; ++step) {
        window->Redo();
        ASSERT_EQ(window->UndoStep(), step);
        EXPECT_EQ(CanvasSize(), history[step - 1].size) << step;
    }
    EXPECT_FALSE(window->RedoAvailable());
}

// Opening and three picks make four steps, and two undos lead back to step 2. The new pick becomes
// step 3, whose file is number 2, so file 3, which held the old step 4, must go.
TEST_F(MainWindowTest, ANewStepAfterUndoDropsTheStepsThatCouldBeRedone) {
    OpenPattern(64, 48);
    Pick("Banner 88x31");
    Pick("Banner 120x90");
    Pick("Banner 125x125");
    window->Undo();
    window->Undo();
    ASSERT_EQ(window->UndoStep(), 2);
    ASSERT_TRUE(std::filesystem::exists(window->UndoStepPath(3)));
    Pick("Messenger Icon");
    EXPECT_EQ(window->UndoStep(), 3);
    EXPECT_EQ(window->UndoMax(), 3);
    EXPECT_FALSE(std::filesystem::exists(window->UndoStepPath(3)));
    EXPECT_FALSE(window->RedoAvailable());
    const QSize now = CanvasSize();
    // With nothing left to redo, Redo must change neither the step nor the canvas.
    window->Redo();
    EXPECT_EQ(window->UndoStep(), 3);
    EXPECT_EQ(CanvasSize(), now);
}

TEST_F(MainWindowTest, UndoBringsBackATypedResizeStep) {
    OpenPattern(90, 60);
    window->chkSmartSize->setChecked(false);
    Pick("Banner 88x31");
    const QSize presetSize = CanvasSize();
    window->cboScale->setCurrentText("Pixels");
    window->lblNewWidth->setText("30");
    window->lblNewHeight->setText("20");
    window->btnUpdate_Click();
    ASSERT_EQ(CanvasSize(), QSize(30, 20));
    window->Undo();
    EXPECT_EQ(CanvasSize(), presetSize);
    // The typed size had moved the selection off the preset; undoing it restores the selected row
    // along with the picture.
    EXPECT_EQ(window->SelectedQuickSize(), "Banner 88x31");
}

TEST_F(MainWindowTest, ClearingDeletesOnlyThisProcessesWorkFiles) {
    OpenPattern(20, 20);
    Pick("Banner 88x31");
    // Lies in a neighbouring work folder under the same data folder, so clearing by the data
    // folder as a whole would delete it.
    const std::string other = gDataFolder + "work-1/b1000.dat";
    std::filesystem::create_directories(gDataFolder + "work-1");
    testsupport::writeFile(other, "another instance's step");
    const std::string shared = gDataFolder + "keep.tmp";
    testsupport::writeFile(shared, "shared");
    window->pvClearAllDIB();
    // The count falls to 0, below the 1 at which Undo stops: no picture's history is left.
    EXPECT_EQ(window->UndoStep(), 0);
    EXPECT_FALSE(std::filesystem::exists(window->UndoStepPath(0)));
    EXPECT_FALSE(std::filesystem::exists(frmVesk::UntouchedCopyPath()));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(shared));
}
