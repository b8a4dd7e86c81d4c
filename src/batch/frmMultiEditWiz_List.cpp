// The picture list's commands: moving, removing, captions and the order index; and the small
// commands of the window: help, the file filter, the numbering tip and the slide-show preview.
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QWindow>

#include "batch/BatchProgressBar.h"
#include "batch/DragDropList.h"
#include "batch/FrmNumberingNote.h"
#include "batch/frmMultiEditWiz.h"
#include "browsers/frmFileFilter.h"
#include "controls/CandyButton.h"
#include "platform/Globals.h"
#include "platform/PictureFormats.h"
#include "platform/Settings.h"
#include "platform/qt/QuestionService.h"
#include "shell/HTMHelp.h"

namespace {

// Callers use the result without a null check, so lvDragDrop has to be a DragDropList before
// wireList or one of the commands below runs.
DragDropList* Rows(const frmMultiEditWiz& w) {
    return qobject_cast<DragDropList*>(w.lvDragDrop);
}

CandyButton* ListButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new CandyButton(parent, name);
    b->setCaption(caption);
    b->setFixedSize(90, 28);
    return b;
}

// The box layout inside `layout` (or `layout` itself) that holds `widget`.
QBoxLayout* BoxHolding(QLayout* layout, QWidget* widget) {
    // An item that is a widget or a spacer has no layout of its own, so the recursion below passes
    // null here and simply moves on.
    if (!layout) return nullptr;
    // indexOf finds direct members only, so the box returned is the one in which a neighbour can
    // be inserted beside the widget.
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(widget) >= 0) return box;
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout* inner = BoxHolding(layout->itemAt(i)->layout(), widget)) return inner;
    return nullptr;
}

const char* const kRemoveAllQuestion =
    "This action will remove all the pictures from the list. \nAre you sure you want to remove them?";

// An answer other than Yes counts as a refusal.
bool AskRemoveAll(QWidget* wizard) {
    return QuestionService::instance().msgBox(kRemoveAllQuestion, vb::vbYesNo | vb::vbQuestion, QString(),
                                              wizard) == vb::vbYes;
}

}  // namespace

// Expects the pages to be built already: it takes lvDragDrop out of its page's layout and connects
// controls, such as btnFileFltrAdv and btnAddCaption, that it does not create.
void frmMultiEditWiz::wireList() {
    DragDropList* list = Rows(*this);
    // The list's buttons stand below it, in the list's place on the page.
    QWidget* page = lvDragDrop->parentWidget();
    auto* listBox = new QWidget(page);
    listBox->setObjectName("frmListBox");
    // replaceWidget hands back the layout item that held the list, and the caller owns it.
    // Deleting it frees that item only; the list itself lives on and moves into listBox below.
    delete page->layout()->replaceWidget(lvDragDrop, listBox);
    auto* v = new QVBoxLayout(listBox);
    v->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives spare height to the list, while the button row keeps its own.
    v->addWidget(lvDragDrop, 1);
    auto* buttons = new QHBoxLayout();
    btnMoveUp = ListButton(listBox, "btnMoveUp", "Move Up");
    btnMoveDown = ListButton(listBox, "btnMoveDown", "Move Down");
    btnRemove = ListButton(listBox, "btnRemove", "Remove");
    btnRemoveAll = ListButton(listBox, "btnRemoveAll", "Remove All");
    for (CandyButton* b : {btnMoveUp, btnMoveDown, btnRemove, btnRemoveAll}) buttons->addWidget(b);
    buttons->addStretch(1);
    v->addLayout(buttons);

    // Help serves every page, so it sits in the row of the navigation buttons.
    btnHelp = ListButton(this, "btnHelp", "Help");
    if (QBoxLayout* nav = BoxHolding(layout(), btnSkip)) nav->insertWidget(0, btnHelp);
    // The tip explains the numbers that follow the new name.
    Tip = ListButton(frmRename, "Tip", "Tip");
    if (auto* grid = qobject_cast<QGridLayout*>(frmRename->layout())) grid->addWidget(Tip, 1, 3);

    connect(btnMoveUp, &CandyButton::Click, this, &frmMultiEditWiz::btnMoveUp_Click);
    connect(btnMoveDown, &CandyButton::Click, this, &frmMultiEditWiz::btnMoveDown_Click);
    connect(btnRemove, &CandyButton::Click, this, &frmMultiEditWiz::btnRemove_Click);
    connect(btnRemoveAll, &CandyButton::Click, this, &frmMultiEditWiz::btnRemoveAll_Click);
    connect(btnHelp, &CandyButton::Click, this, &frmMultiEditWiz::btnHelp_Click);
    connect(Tip, &CandyButton::Click, this, &frmMultiEditWiz::Tip_Click);
    connect(btnFileFltrAdv, &QPushButton::clicked, this, &frmMultiEditWiz::btnFileFltrAdv_Click);
    connect(btnAddCaption, &QPushButton::clicked, this, &frmMultiEditWiz::SaveCaption);
    // textChanged also fires when code sets the text, not just when the user types, which
    // ShowCaption has to allow for.
    connect(txtCaption, &QLineEdit::textChanged, btnAddCaption, [this] { btnAddCaption->setEnabled(true); });
    connect(list, &DragDropList::orderChanged, this, &frmMultiEditWiz::vsOrder_Change);
    connect(list, &DragDropList::droppedBelowRows, list, &DragDropList::SetOrder);
}

void frmMultiEditWiz::btnMoveUp_Click() {
    DragDropList* list = Rows(*this);
    QTreeWidgetItem* current = list->currentItem();
    // The top row has nowhere to go; without a current row there is nothing to move.
    if (!current || list->indexOfTopLevelItem(current) == 0) return;
    list->MoveSelectedUp();
    ShowCaption();
}

void frmMultiEditWiz::btnMoveDown_Click() {
    DragDropList* list = Rows(*this);
    QTreeWidgetItem* current = list->currentItem();
    if (!current || list->indexOfTopLevelItem(current) == list->topLevelItemCount() - 1) return;
    list->MoveSelectedDown();
    // The box shows the current row's caption, so that its button stores into that row.
    ShowCaption();
}

void frmMultiEditWiz::MoveDownRotationOnly() {
    // The effect goes with its row too: a move never loses a row's field.
    btnMoveDown_Click();
}

void frmMultiEditWiz::MoveUpRotationOnly() {
    btnMoveUp_Click();
}

// Moves the current row to the place the order index names. Order counts from 1 and tree rows from
// 0: with Order at 3, the row at index 2 is already in place and nothing happens, while the row at
// index 4 is sent to place 3.
void frmMultiEditWiz::vsOrder_Change() {
    DragDropList* list = Rows(*this);
    QTreeWidgetItem* current = list->currentItem();
    if (!current || list->Order() < 1) return;
    if (list->indexOfTopLevelItem(current) + 1 == list->Order()) return;
    list->MoveRowTo(current, list->Order());
}

// Index counts from 1. Deleting a tree item also takes it out of the tree, and an Index outside
// the list yields a null item, whose deletion does nothing.
void frmMultiEditWiz::listrmv(int Index) {
    delete lvDragDrop->topLevelItem(Index - 1);
    lvDragDrop->viewport()->repaint();
}

// Removes without asking; RemovePicturesAsking puts its question first and then comes here.
void frmMultiEditWiz::btnRemove_Click() {
    DragDropList* list = Rows(*this);
    if (list->topLevelItemCount() == 0) return;
    const std::vector<QTreeWidgetItem*> selected = list->SelectedRows();
    // The index follows the rows out without moving the others: the order is the user's.
    for (QTreeWidgetItem* row : selected) {
        // The position is looked up afresh for each row because every deletion shifts those below:
        // with indexes 1 and 3 selected, the second row stands at 2 once the first is gone.
        listrmv(list->indexOfTopLevelItem(row) + 1);
        // The index drops by one per removed row but not below 1, so an index of 3 ends at 1 after
        // three removals.
        if (list->Order() >= 2) list->KeepOrder(list->Order() - 1);
    }
    if (!selected.empty()) cmdAdd->show();
    QTreeWidgetItem* current = list->currentItem();
    if (!current) return;
    ShowCaption();
    if (list->Order() == 0) list->KeepOrder(1);
    // The two texts are joined as they are, so the separator must already be in one of them.
    LoadImage(txtSrcFolder->text() + current->text(0));
}

void frmMultiEditWiz::btnRemoveAll_Click() {
    // The empty test comes first, so an empty list raises no question.
    if (lvDragDrop->topLevelItemCount() == 0 || !AskRemoveAll(this)) return;
    lvDragDrop->clear();
    cmdAdd->show();
}

// Asks and clears as btnRemoveAll_Click does, but leaves cmdAdd as it is.
void frmMultiEditWiz::ClearList() {
    if (lvDragDrop->topLevelItemCount() == 0 || !AskRemoveAll(this)) return;
    lvDragDrop->clear();
}

void frmMultiEditWiz::SaveCaption() {
    // The caption is kept in the user role of column 0, apart from the file name that the column
    // shows as its text.
    if (QTreeWidgetItem* current = lvDragDrop->currentItem())
        current->setData(0, Qt::UserRole, txtCaption->text());
    btnAddCaption->setText("Update Caption");
    btnAddCaption->setEnabled(false);
}

void frmMultiEditWiz::ShowCaption() {
    // Showing a row is no change of its caption: the button stays off until the box is edited.
    txtCaption->setText(RowCaption(lvDragDrop->currentItem()));
    // This must follow setText, whose textChanged signal switches the button on when the text
    // differs.
    btnAddCaption->setEnabled(false);
    btnAddCaption->setText(txtCaption->text().isEmpty() ? "Add Caption" : "Update Caption");
}

void frmMultiEditWiz::btnHelp_Click() {
    // The mode is read from the settings at each click, with "Resize" as the default, and the
    // global gMultiEditType is overwritten with it.
    gMultiEditType = settings::GetSetting(settings::kAppName, "MultiEdit", "Type", "Resize");
    const QString mode = QString::fromStdString(gMultiEditType);
    QString topic;
    if (mode == "Resize")
        topic = "Tutorial Resizing Pictures.htm";
    else if (mode == "Web")
        topic = "Web Slide Show Wizard Folder.htm";
    else if (mode == "Email")
        topic = "Tutorial Multi Email Wizard.htm";
    else if (mode == "CD")
        topic = "CD Slide Show Wizard.htm";
    // A mode that matches none of the names above leaves the topic empty, and no help opens.
    if (!topic.isEmpty()) HTMHelp::ShowHelpTopic(1, topic, this);
}

void frmMultiEditWiz::btnFileFltrAdv_Click() {
    frmFileFilter::ShowModal(this);
    ShowFileFilterNotice();
}

// Compares the dialog's pattern with the formats that have a filter box. The result is empty when
// nothing is held back, which ShowFileFilterNotice uses to hide the label.
QString frmMultiEditWiz::FileFilterNotice() const {
    // Read without loading the dialog: an unloaded dialog lists every type.
    const frmFileFilter* filter = frmFileFilter::Loaded();
    if (!filter) return {};
    const QStringList pieces = filter->FilePattern().split(';', Qt::SkipEmptyParts);
    QStringList types;
    qsizetype offered = 0;
    for (const pictureformats::PictureFormat& format : pictureformats::All()) {
        // Formats without a box cannot be ticked, so counting them would keep the total below from
        // ever matching.
        if (!format.filterBox) continue;
        ++offered;
        // A whole piece such as "*.png" has to match, and only a format's main extension is tried.
        if (pieces.contains(QString::fromStdString("*." + pictureformats::MainExtension(format))))
            types << QString::fromUtf8(format.name);
    }
    if (types.size() == offered) return {};
    if (types.isEmpty()) return "Advanced File Filter: no picture type is ticked, so no picture is listed.";
    // At least one type is left here, so takeLast is valid. Types A, B and C read "A, B and C"; a
    // single type stands alone.
    const QString last = types.takeLast();
    const QString list = types.isEmpty() ? last : types.join(", ") + " and " + last;
    return "Advanced File Filter: only " + list + " pictures are listed.";
}

void frmMultiEditWiz::ShowFileFilterNotice() {
    const QString notice = FileFilterNotice();
    lblFileFilter->setText(notice);
    lblFileFilter->setVisible(!notice.isEmpty());
}

void frmMultiEditWiz::Tip_Click() {
    FrmNumberingNote::ShowNote();
}

void frmMultiEditWiz::PreviewPage() {
    btnPreviewSlideShow_Click();
}

// The bar runs round instead of stopping: after 100 the next step gives 110 and restarts at 1,
// then 11, 21 and so on to 91, after which 101 restarts it again.
void frmMultiEditWiz::StepProgress() {
    stepProgress_ += 10;
    if (stepProgress_ > 100) stepProgress_ = 1;
    picProgress->SetProgressBarValue(1, 100, stepProgress_, true);
}
