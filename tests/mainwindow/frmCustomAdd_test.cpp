// The size presets over the real settings store: the built-in rows, the quick-size list, and
// the Preset Size Manager's Add, Delete, Move, Reload, Reset, Apply, OK and Cancel.
#include "mainwindow/frmCustomAdd.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "MainWindowFixture.h"
#include "platform/Settings.h"
#include "shell/QuickSizes.h"
#include "support/Joined.h"

using namespace mwtest;

namespace {

// Keys come back in the order the store returns them, which the tests below use to check the order
// of the presets.
std::vector<std::string> StoredNames() {
    std::vector<std::string> names;
    for (const auto& [key, value] : settings::GetAllSettings(settings::kAppName, "Custom Sizes"))
        names.push_back(key);
    return names;
}

QStringList Rows(const QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
    return out;
}

// The manager is driven through its own fields and button handlers, with no mouse events. A test
// must call frmCustomAdd::Show() before using Add() or manager().
class PresetManager : public MainWindowTest {
protected:
    void TearDown() override {
        // A test may end with the manager still open, so it is deleted before the base fixture
        // takes the main window down. Instance() is null when the test has closed it already.
        if (frmCustomAdd* m = frmCustomAdd::Instance()) delete m;
        MainWindowTest::TearDown();
    }
    void Add(const QString& name, const QString& width, const QString& height,
             const QString& unit = "Pixels") {
        // The fields are replaced on every call, so nothing typed for an earlier preset is left
        // over. Refused input is reported by the click handler, not by this helper.
        manager().txtAdd->setText(name);
        manager().txtWidth->setText(width);
        manager().txtHeight->setText(height);
        manager().cboScale->setCurrentText(unit);
        manager().CandyButton3_Click();
    }
    // The instance is looked up each time because tests close the manager. Calling this while none
    // is open would dereference null.
    frmCustomAdd& manager() { return *frmCustomAdd::Instance(); }
};

class FreshStore : public MainWindowTest {
protected:
    // With seeding off, the presets found in the store are those that the main window's own first
    // load has written.
    bool SeedPresets() const override { return false; }
};

}  // namespace

TEST_F(FreshStore, TheFirstLoadWritesTheBuiltInPresetsInOrder) {
    const auto stored = settings::GetAllSettings(settings::kAppName, "Custom Sizes");
    ASSERT_EQ(stored.size(), 38u);
    EXPECT_EQ(stored[3].first, "Email Large");
    // A record is "name;unit;width;height", stored under its name as the key.
    EXPECT_EQ(stored[3].second, "Email Large;Pixels;640;480");
    EXPECT_EQ(stored[29].second, "Photo 3.5x5 inches;inches;3.5;5");
    EXPECT_EQ(stored[37].second, "Wall paper 1280x1024;Pixels;1280;1024");

    const QStringList rows = Rows(window->cboQuickSize);
    // The list has one row fewer than the store has records: one of the first three gets no row.
    // From there on the two run in step, so stored[3] is rows[2] and stored[37] is rows[36].
    ASSERT_EQ(rows.size(), 37);
    EXPECT_EQ(rows[0], "Custom");
    EXPECT_EQ(rows[1], "Original Size");
    for (int i = 3; i < 38; ++i) EXPECT_EQ(rows[i - 1].toStdString(), stored[i].first);
    QTreeWidgetItem* web = window->QuickSizeRow("Web 640x480");
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->text(1), "640");
    EXPECT_EQ(web->text(2), "480");
    EXPECT_EQ(web->text(3), "Pixels");
    EXPECT_EQ(window->SelectedQuickSize(), "Original Size");
}

TEST_F(MainWindowTest, TheListFillStopsAtASecondPresetOfOneName) {
    // The seeded presets are removed so that the four records below are the whole store.
    settings::DeleteSetting(settings::kAppName, "Custom Sizes");
    // The store keeps one value per name; a record whose name field repeats another's clashes.
    int n = 0;
    // The keys k0 to k3 differ, so all four records are kept, but k0 and k2 both carry the name
    // "A". The fill lists A and B, meets the second A and stops, so C is never reached.
    for (const char* v : {"A;Pixels;1;1", "B;Pixels;2;2", "A;Pixels;3;3", "C;Pixels;4;4"})
        settings::SaveSetting(settings::kAppName, "Custom Sizes", testsupport::Joined("k", n++), v);
    QuickSizes::AddSizes(window->cboQuickSize);
    EXPECT_EQ(Rows(window->cboQuickSize), QStringList({"Custom", "Original Size", "A", "B"}));
}

TEST_F(PresetManager, AddChecksItsFieldsInOrderAndStoresNothingBeforeApply) {
    // The selection is made before the manager opens, because the manager takes its starting row
    // from it.
    window->SelectQuickSize("Email Small");
    frmCustomAdd::Show();
    // The main list's 37 rows less the fixed "Custom" and "Original Size" leave 35 that can be
    // edited.
    ASSERT_EQ(manager().lsvSettings->topLevelItemCount(), 35);
    EXPECT_EQ(manager().SelectedPreset(), "Email Small");
    const auto before = settings::GetAllSettings(settings::kAppName, "Custom Sizes");

    // The cases show which check comes first. With both sizes wrong the height is reported, and
    // the width only once the height is valid. "EMAIL large" clashes with "Email Large", so case
    // is ignored, and 26 characters, 0 and 32768 each lie just outside a limit.
    const struct {
        QString name, width, height;
        const char* message;
    } refused[] = {
        {QString(26, 'x'), "1", "1",
         "Name too long, it can only be 25 characters. Rename and please try again."},
        {"", "a", "b", "Please add a valid name."},
        {"Ok", "a", "b", "Please add a valid height."},
        {"Ok", "a", "5", "Please add a valid width"},
        {"Semi;colon", "5", "5", "A preset cannot contain the character \";\". Rename and please try again."},
        {"EMAIL large", "5", "5", "A preset of this name exists already. Rename and please try again."},
        // A size the main window cannot make would be refused each time it is applied.
        {"Zero", "0", "0", "The new size must be between 1 and 32767 pixels for both width and height."},
        {"Huge", "32768", "10", "The new size must be between 1 and 32767 pixels for both width and height."},
    };
    for (const auto& r : refused) {
        // Earlier messages are cleared so that the comparison proves exactly one message for each
        // refusal, even when several fields are wrong.
        QuestionService::instance().clear();
        Add(r.name, r.width, r.height);
        EXPECT_EQ(Messages(), std::vector<QString>{r.message}) << r.name.toStdString();
        EXPECT_EQ(manager().lsvSettings->topLevelItemCount(), 35);
    }

    QuestionService::instance().clear();
    // A name of exactly 25 characters is still accepted, and so is a fractional size in inches.
    Add(QString(25, 'n'), "3.5", "2", "Inches");
    Add("Thumb", "100", "75");
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(manager().lsvSettings->topLevelItemCount(), 37);
    // New presets go in at the top, so the last one added is the first row. The fields keep their
    // text after a successful Add.
    const QTreeWidgetItem* top = manager().lsvSettings->topLevelItem(0);
    EXPECT_EQ(top->text(0), "Thumb");
    EXPECT_EQ(top->text(1), "100");
    EXPECT_EQ(top->text(2), "75");
    EXPECT_EQ(top->text(3), "Pixels");
    EXPECT_EQ(manager().txtAdd->text(), "Thumb");
    EXPECT_EQ(settings::GetAllSettings(settings::kAppName, "Custom Sizes"), before);

    // Cancel drops the edits.
    manager().btnCancel_Click();
    // Pending events are run so that the closing is complete before the instance is looked at.
    QCoreApplication::processEvents();
    EXPECT_EQ(frmCustomAdd::Instance(), nullptr);
    EXPECT_EQ(settings::GetAllSettings(settings::kAppName, "Custom Sizes"), before);
}

TEST_F(PresetManager, MoveDeleteAndApplyWriteTheListInOrder) {
    window->SelectQuickSize("Email Small");
    frmCustomAdd::Show();
    QTreeWidget* list = manager().lsvSettings;
    Add("Thumb", "100", "75");

    // Move Up on the first row and Move Down on the last change nothing.
    list->setCurrentItem(list->topLevelItem(0));
    manager().btnMoveUp_Click();
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Thumb");
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
    manager().btnMoveDown_Click();
    EXPECT_EQ(list->topLevelItem(list->topLevelItemCount() - 1)->text(0), "Wall paper 1280x1024");
    EXPECT_TRUE(list->topLevelItem(list->topLevelItemCount() - 1)->isSelected());

    list->setCurrentItem(list->topLevelItem(0));
    // The selection moves with the row, so the Move Up that follows acts on "Thumb" again without
    // selecting it anew.
    manager().btnMoveDown_Click();
    EXPECT_EQ(Rows(list).mid(0, 2), QStringList({"Email Large", "Thumb"}));
    EXPECT_TRUE(list->topLevelItem(1)->isSelected());
    manager().btnMoveUp_Click();
    EXPECT_EQ(Rows(list).mid(0, 2), QStringList({"Thumb", "Email Large"}));

    // Delete "Email Small", the preset selected in the main window.
    const int small = Rows(list).indexOf("Email Small");
    // The row is found by name, since the added preset and the moves have shifted the positions.
    list->setCurrentItem(list->topLevelItem(small));
    manager().btnDelete_Click();
    EXPECT_FALSE(Rows(list).contains("Email Small"));

    manager().btnApply_Click();
    const std::vector<std::string> names = StoredNames();
    // Apply writes the two fixed records ahead of the listed ones although the manager does not
    // show them, hence the 2 added to the row count.
    ASSERT_EQ(names.size(), 2u + list->topLevelItemCount());
    EXPECT_EQ(names[0], "Custom");
    EXPECT_EQ(names[1], "Original Size");
    EXPECT_EQ(names[2], "Thumb");
    EXPECT_EQ(names[3], "Email Large");
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Custom Sizes", "Thumb"), "Thumb;Pixels;100;75");
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Custom Sizes", "Custom"), "Custom;Pixels;1;1");
    // The main window's list shows it right after the two fixed rows; the deleted preset's
    // place is taken by "Custom".
    EXPECT_EQ(Rows(window->cboQuickSize).mid(0, 4),
              QStringList({"Custom", "Original Size", "Thumb", "Email Large"}));
    EXPECT_EQ(window->SelectedQuickSize(), "Custom");

    // The new preset resizes like any other.
    OpenPattern(200, 150);
    Pick("Thumb");
    // 200 by 150 and 100 by 75 have the same 4:3 shape, so the expected size is the same whether
    // or not proportions are kept.
    EXPECT_EQ(CanvasSize(), QSize(100, 75));
}

// Apply stores the whole list, however long, in one write.
TEST_F(PresetManager, ApplyStoresTheWholeListInOneWrite) {
    frmCustomAdd::Show();
    Add("Thumb", "100", "75");
    // The counters are running totals, so they are noted after Add and only Apply's share is
    // measured. One lock and one replacement cover all 38 records: 35 presets, the new one and the
    // two fixed ones.
    const settings::StoreCounts before = settings::Counts();
    manager().btnApply_Click();
    EXPECT_EQ(settings::Counts().locks - before.locks, 1);
    EXPECT_EQ(settings::Counts().replacements - before.replacements, 1);
    const std::vector<std::string> names = StoredNames();
    ASSERT_EQ(names.size(), 2u + manager().lsvSettings->topLevelItemCount());
    EXPECT_EQ(names[2], "Thumb");
}

TEST_F(PresetManager, OkKeepsTheSelectedPresetWhenItSurvives) {
    window->SelectQuickSize("Banner 88x31");
    frmCustomAdd::Show();
    // The new preset goes in at the top and moves every other row down by one, so the selection
    // only survives if it is restored by name and not by position.
    Add("Zed", "10", "10");
    manager().btnClose_Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(frmCustomAdd::Instance(), nullptr);
    EXPECT_EQ(window->SelectedQuickSize(), "Banner 88x31");
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Custom Sizes", "Zed"), "Zed;Pixels;10;10");
}

TEST_F(PresetManager, ResetAndReloadGoBackToTheStore) {
    frmCustomAdd::Show();
    QTreeWidget* list = manager().lsvSettings;
    Add("Thumb", "100", "75");
    manager().btnApply_Click();
    Add("Unsaved", "1", "1");
    manager().btnReload_Click();
    // Applying "Thumb" made 36 stored presets, and "Unsaved" was a 37th in the list alone. Reload
    // drops it and keeps "Thumb".
    EXPECT_EQ(list->topLevelItemCount(), 36);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Thumb");

    // No to the question keeps everything.
    QuestionService::instance().queueAnswer(vb::vbNo);
    manager().btnReset_Click();
    EXPECT_EQ(list->topLevelItemCount(), 36);
    // Clearing removes the question answered with No, so the history checked below holds only the
    // one answered with Yes.
    QuestionService::instance().clear();
    QuestionService::instance().queueAnswer(vb::vbYes);
    manager().btnReset_Click();
    ASSERT_EQ(QuestionService::instance().history().size(), 1u);
    EXPECT_EQ(QuestionService::instance().history()[0].text,
              "Resetting the sizes back to original will remove all your custom settings \r\n"
              "Are you sure you want to continue?");
    // Reset acts on the store at once, without Apply: the list is back to 35 rows and the store to
    // the 38 records of a first load.
    EXPECT_EQ(list->topLevelItemCount(), 35);
    EXPECT_EQ(StoredNames().size(), 38u);
    // The default "gone" comes back only when the key is missing, which tells a removed preset
    // from a stored one.
    EXPECT_EQ(settings::GetSetting(settings::kAppName, "Custom Sizes", "Thumb", "gone"), "gone");
}

TEST_F(PresetManager, QuickAddFillsTheManagerFromTheSelectedRow) {
    window->SelectQuickSize("Banner 468X60");
    window->btnQuickAdd_Click();
    // This has to be an assertion that ends the test, because manager() below dereferences the
    // instance.
    ASSERT_NE(frmCustomAdd::Instance(), nullptr);
    EXPECT_EQ(manager().txtWidth->text(), "468");
    EXPECT_EQ(manager().txtHeight->text(), "60");
    EXPECT_EQ(manager().cboScale->currentText(), "Pixels");
}
