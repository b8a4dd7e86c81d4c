/*
 * Lets the user edit the presets of the Quick Size list in a window of which one instance is kept.
 * LoadPresets fills the rows from the settings; adding, deleting and moving then change only those
 * rows. ApplyPresets writes the rows back and refreshes the main window's list, for Apply and for
 * OK, while Cancel drops the changes not yet applied. A row holds name, width, height and scale,
 * but a stored record holds name, scale, width and height, so both directions reorder the fields.
 */
#include "mainwindow/frmCustomAdd.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>
#include <algorithm>

#include "controls/CandyButton.h"
#include "controls/SkinsAndColors.h"
#include "mainwindow/ResizeRules.h"
#include "mainwindow/frmVesk.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/QuickSizes.h"

namespace {

QPointer<frmCustomAdd> gWindow;

using desktop::DoEvents;

void Message(const QString& text) {
    MsgBox(text, vb::vbOKOnly, QCoreApplication::applicationName());
}

CandyButton* Button(QWidget* parent, const char* name, const QString& caption, int x, int y, int w) {
    auto* b = new CandyButton(parent, QString::fromLatin1(name));
    b->setCaption(caption);
    b->setGeometry(x, y, w, 26);
    return b;
}

QLabel* Caption(QWidget* parent, const char* name, const QString& text, int x, int y, int w) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, 20);
    return l;
}

// Copies the four texts and nothing else of the row. The new item belongs to no list until the
// caller inserts it.
QTreeWidgetItem* CopyRow(const QTreeWidgetItem* row) {
    return new QTreeWidgetItem(QStringList{row->text(0), row->text(1), row->text(2), row->text(3)});
}

}  // namespace

frmCustomAdd& frmCustomAdd::Show() {
    if (!gWindow) {
        // gWindow is set before Form_Load because loading the presets lets events run: a call of
        // Show during them finds this window and makes no second one.
        gWindow = new frmCustomAdd;
        gWindow->Form_Load();
    }
    gWindow->show();
    gWindow->raise();
    return *gWindow;
}

frmCustomAdd* frmCustomAdd::Instance() {
    return gWindow.data();
}

frmCustomAdd::frmCustomAdd(QWidget* parent) : QDialog(parent) {
    setObjectName("frmCustomAdd");
    setWindowTitle(QString());
    // Closing by the title bar deletes the window as well, and gWindow becomes null with it; rows
    // not applied are lost.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    resize(520, 360);
    Label5 = Caption(this, "Label5", "Create your own preset for Quick Size", 10, 8, 400);
    Label1 = Caption(this, "Label1", "Name:", 10, 34, 60);
    txtAdd = new QLineEdit(this);
    txtAdd->setObjectName("txtAdd");
    txtAdd->setGeometry(70, 32, 180, 22);
    Label2 = Caption(this, "Label2", "Width", 10, 60, 60);
    txtWidth = new QLineEdit(this);
    txtWidth->setObjectName("txtWidth");
    txtWidth->setGeometry(70, 58, 70, 22);
    Label3 = Caption(this, "Label3", "Height", 150, 60, 50);
    txtHeight = new QLineEdit(this);
    txtHeight->setObjectName("txtHeight");
    txtHeight->setGeometry(200, 58, 70, 22);
    Label4 = Caption(this, "Label4", "Scale", 280, 60, 40);
    cboScale = new QComboBox(this);
    cboScale->setObjectName("cboScale");
    cboScale->setEditable(true);
    // The unit can be typed freely, but what is typed does not become an entry of the list.
    cboScale->setInsertPolicy(QComboBox::NoInsert);
    cboScale->setGeometry(320, 58, 110, 22);
    CandyButton3 = Button(this, "CandyButton3", "Add", 440, 56, 70);
    lsvSettings = new QTreeWidget(this);
    lsvSettings->setObjectName("lsvSettings");
    lsvSettings->setColumnCount(4);
    lsvSettings->setHeaderLabels({"Name", "Width", "Height", "Scale"});
    lsvSettings->setRootIsDecorated(false);
    lsvSettings->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvSettings->setGeometry(10, 90, 400, 260);
    btnDelete = Button(this, "btnDelete", "Delete", 420, 90, 90);
    btnMoveUp = Button(this, "btnMoveUp", "Move Up", 420, 120, 90);
    btnMoveDown = Button(this, "btnMoveDown", "Move Down", 420, 150, 90);
    btnReload = Button(this, "btnReload", "Reload Sizes", 420, 180, 90);
    btnReset = Button(this, "btnReset", "Reset to original", 420, 210, 90);
    btnApply = Button(this, "btnApply", "Apply", 420, 260, 90);
    btnClose = Button(this, "btnClose", "OK", 420, 290, 90);
    btnCancel = Button(this, "btnCancel", "Cancel", 420, 320, 90);
    btnCancel->setCancel(true);
    // The list's columns fit their texts; the buttons beside it are as wide as their longest
    // caption, and the window wide enough for both.
    lsvSettings->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    const std::initializer_list<CandyButton*> column = {btnDelete, btnMoveUp, btnMoveDown, btnReload,
                                                        btnReset,  btnApply,  btnClose,    btnCancel};
    // 90 is the least width. If the longest caption takes 120 pixels, the column becomes 136 wide
    // and the window 420 + 136 + 10 = 566 instead of 520.
    int columnW = 90;
    for (CandyButton* b : column)
        columnW = std::max(columnW, b->fontMetrics().horizontalAdvance(b->Caption()) + 16);
    for (CandyButton* b : column) b->setGeometry(420, b->y(), columnW, b->height());
    // Starts 20 pixels further right than the column and is 20 narrower, so that both end at the
    // same right edge.
    CandyButton3->setGeometry(440, 56, std::max(70, columnW - 20), 26);
    resize(std::max(width(), 420 + columnW + 10), height());

    const auto on = [this](CandyButton* b, void (frmCustomAdd::*handler)()) {
        connect(b, &CandyButton::Click, this, [this, handler] { (this->*handler)(); });
    };
    on(CandyButton3, &frmCustomAdd::CandyButton3_Click);
    on(btnDelete, &frmCustomAdd::btnDelete_Click);
    on(btnMoveUp, &frmCustomAdd::btnMoveUp_Click);
    on(btnMoveDown, &frmCustomAdd::btnMoveDown_Click);
    on(btnReload, &frmCustomAdd::btnReload_Click);
    on(btnReset, &frmCustomAdd::btnReset_Click);
    on(btnApply, &frmCustomAdd::btnApply_Click);
    on(btnClose, &frmCustomAdd::btnClose_Click);
    on(btnCancel, &frmCustomAdd::btnCancel_Click);
}

void frmCustomAdd::Form_Load() {
    // Remembers the size chosen in the main window, so that ApplyPresets can choose it again after
    // refilling that list.
    if (frmVesk* main = frmVesk::Instance()) mSelectedPreset = main->SelectedQuickSize();
    cboScale->addItems({"Inches", "Pixels", "Points", "Characters", "Millimeters", "Centimeters"});
    cboScale->setCurrentText("Pixels");
    SkinsAndColors::SetColors(this);
    LoadPresets();
}

// Replaces whatever the list shows, including rows added or moved since the last apply.
void frmCustomAdd::LoadPresets() {
    lsvSettings->clear();
    const auto values = settings::GetAllSettings(settings::kAppName, QuickSizes::kSection);
    DoEvents(2);
    for (const auto& [key, value] : values) {
        const QStringList f = QString::fromStdString(value).split(';');
        // A value with fewer than four fields ends the fill with the rows added so far.
        if (f.size() < 4) return;
        // Fixed names get no row, so they can be neither moved nor deleted here.
        if (QuickSizes::IsFixedName(f[0])) continue;
        // The record "Web;Pixels;800;600" becomes the row Web, 800, 600, Pixels.
        lsvSettings->addTopLevelItem(new QTreeWidgetItem(QStringList{f[0], f[2], f[3], f[1]}));
        DoEvents();
    }
}

// Checks the input step by step; the first check that fails shows its message and leaves the list
// as it was. The new row is stored only by ApplyPresets.
void frmCustomAdd::CandyButton3_Click() {
    const QString name = txtAdd->text();
    // A name of 25 characters passes, one of 26 is refused.
    if (name.size() > 25) {
        Message("Name too long, it can only be 25 characters. Rename and please try again.");
        return;
    }
    if (name.isEmpty()) {
        Message("Please add a valid name.");
        return;
    }
    if (!ResizeRules::ParseNumber(txtHeight->text())) {
        Message("Please add a valid height.");
        return;
    }
    if (!ResizeRules::ParseNumber(txtWidth->text())) {
        Message("Please add a valid width");
        return;
    }
    // A preset must be a size the main window can make.
    const auto pixels = [this](const QString& text) {
        // Width and height are converted from the chosen unit before the range check; a text that
        // cannot be converted counts as 0 pixels.
        const std::optional<double> px = ResizeRules::UnitToPixels(text, cboScale->currentText());
        return px ? ResizeRules::RoundHalfEven(*px) : 0;
    };
    if (!ResizeRules::SizeInRange(pixels(txtWidth->text()), pixels(txtHeight->text()))) {
        Message(ResizeRules::SizeRangeMessage());
        return;
    }
    // A ";" would split the stored record into other fields.
    if (name.contains(';') || txtWidth->text().contains(';') || txtHeight->text().contains(';') ||
        cboScale->currentText().contains(';')) {
        Message("A preset cannot contain the character \";\". Rename and please try again.");
        return;
    }
    // The store keeps one value per name (names compared without regard to case).
    for (int i = 0; i < lsvSettings->topLevelItemCount(); ++i) {
        if (lsvSettings->topLevelItem(i)->text(0).compare(name, Qt::CaseInsensitive) == 0) {
            Message("A preset of this name exists already. Rename and please try again.");
            return;
        }
    }
    // The new preset goes to the top. It keeps the numbers and the unit as typed, not the pixels
    // computed for the check.
    lsvSettings->insertTopLevelItem(
        0,
        new QTreeWidgetItem(QStringList{name, txtWidth->text(), txtHeight->text(), cboScale->currentText()}));
}

void frmCustomAdd::btnDelete_Click() {
    QTreeWidgetItem* row = lsvSettings->currentItem();
    if (!row) return;
    // Deleting a QTreeWidgetItem also takes it out of its list.
    delete row;
}

// Moves the selected row by `delta` places, by putting a copy at the new place and deleting the
// row itself. Without a selection, or when the row would leave the list at either end, nothing
// changes.
void frmCustomAdd::moveSelected(int delta) {
    const QList<QTreeWidgetItem*> selected = lsvSettings->selectedItems();
    if (lsvSettings->topLevelItemCount() == 0 || selected.isEmpty()) return;
    const int p = lsvSettings->indexOfTopLevelItem(selected.first());
    const int target = p + delta;
    if (target < 0 || target >= lsvSettings->topLevelItemCount()) return;
    selected.first()->setSelected(false);
    // The copy has to be made before the row is deleted, since `selected` still points to the old
    // item.
    QTreeWidgetItem* copy = CopyRow(selected.first());
    delete lsvSettings->takeTopLevelItem(p);
    // The index needs no correction for the removed row: with A, B, C and B moving down, removal
    // leaves A, C, and inserting at 2 gives A, C, B.
    lsvSettings->insertTopLevelItem(target, copy);
    // Selecting the copy lets repeated clicks move the same preset further.
    lsvSettings->setCurrentItem(copy);
    copy->setSelected(true);
}

void frmCustomAdd::btnMoveUp_Click() {
    moveSelected(-1);
}
void frmCustomAdd::btnMoveDown_Click() {
    moveSelected(+1);
}
void frmCustomAdd::btnReload_Click() {
    LoadPresets();
}

void frmCustomAdd::btnReset_Click() {
    const int answer = MsgBox(
        "Resetting the sizes back to original will remove all your custom settings \r\n"
        "Are you sure you want to continue?",
        vb::vbYesNo | vb::vbExclamation, QCoreApplication::applicationName());
    // Any answer other than Yes leaves the sizes and the list alone.
    if (answer != vb::vbYes) return;
    QuickSizes::FillSizes();
    // Reads the settings again so that the rows match them after the reset.
    LoadPresets();
}

// Rewrites the whole section from the rows, then refills the main window's list and restores its
// choice.
void frmCustomAdd::ApplyPresets() {
    const std::string app = settings::kAppName;
    bool survived = false;
    {
        // Covers the delete and all the saves; the block ends its life before the main window's
        // list is refilled.
        const settings::Transaction presets;
        // Saving alone would leave the records of deleted rows behind, so the section is emptied
        // first.
        settings::DeleteSetting(app, QuickSizes::kSection);
        // The two fixed entries have no rows in the list, so they are written here, ahead of the
        // user's presets.
        settings::SaveSetting(app, QuickSizes::kSection, "Custom", "Custom;Pixels;1;1");
        settings::SaveSetting(app, QuickSizes::kSection, "Original Size", "Original Size;Pixels;1;1");
        for (int i = 0; i < lsvSettings->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = lsvSettings->topLevelItem(i);
            if (row->text(0).isEmpty()) continue;
            // Notes that the size chosen in the main window still has a row under exactly that
            // name.
            if (row->text(0) == mSelectedPreset) survived = true;
            const QuickSizes::Preset p{row->text(0), row->text(3), row->text(1), row->text(2)};
            settings::SaveSetting(app, QuickSizes::kSection, p.name.toStdString(),
                                  QuickSizes::Record(p).toStdString());
        }
    }
    if (frmVesk* main = frmVesk::Instance()) {
        QuickSizes::AddSizes(main->cboQuickSize);
        // The fixed names never come from the rows, so they are chosen without asking `survived`.
        // Another preset is chosen again only if its row was kept and the main window accepts it;
        // after its deletion the choice falls to "Custom".
        if (mSelectedPreset == "Custom" || mSelectedPreset == "Original Size")
            main->SelectQuickSize(mSelectedPreset);
        else if (!(survived && main->SelectQuickSize(mSelectedPreset)))
            main->SelectQuickSize("Custom");
    }
    DoEvents(2);
}

void frmCustomAdd::btnApply_Click() {
    ApplyPresets();
}

void frmCustomAdd::btnClose_Click() {
    ApplyPresets();
    DoEvents(2);
    Unload();
}

void frmCustomAdd::btnCancel_Click() {
    Unload();
}

void frmCustomAdd::Unload() {
    hide();
    // deleteLater acts only once control is back in the event loop. Clearing gWindow now makes a
    // Show before then open a new window instead of bringing back this one.
    if (gWindow == this) gWindow = nullptr;
    deleteLater();
}
