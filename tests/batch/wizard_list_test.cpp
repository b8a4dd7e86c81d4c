// The wizard's picture list as a user works it: rows moved by the buttons and by dragging them
// with real drag events on the list, removed, captioned; and the page's small commands.
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QUrl>

#include "WizardDriver.h"
#include "batch/BatchProgressBar.h"
#include "batch/DragDropList.h"
#include "batch/frmMultiEditWiz.h"
#include "browsers/frmFileFilter.h"
#include "controls/CandyButton.h"
#include "platform/Globals.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/OpenUrl.h"
#include "support/QuestionHistory.h"
#include "support/TestSupport.h"

using testsupport::Messages;
using wizardtest::LeftClick;
using wizardtest::Page;

namespace {

// Every row carries fields of its own, so that a row that lost or swapped one shows.
const char* RotationOf(QChar name) {
    // Letters map to entries by their distance from 'A', modulo five: 'C' gives index 2, "Rotate
    // Right", while 'F' would wrap round to "None". Rows A to E therefore all differ in rotation.
    static const char* const r[] = {"None", "Rotate Left", "Rotate Right", "Flip", "Horizontal"};
    return r[(name.unicode() - 'A') % 5];
}
const char* EffectOf(QChar name) {
    // Uses the same index as RotationOf but another order of values, so "None" falls on 'C' here
    // and on 'A' there. A row whose two columns were swapped or reset cannot pass for a correct
    // one.
    static const char* const e[] = {"Blur", "Pixalate", "None", "Despeckle More", "Sharpen"};
    return e[(name.unicode() - 'A') % 5];
}

// Fixture that opens a real wizard and drives its picture list by row letters. Open has to run
// before the other helpers, because it sets `list`. Order and Selected turn the list's state into
// short strings such as "BCADE", which the tests compare after each action.
class WizardList : public ::testing::Test {
protected:
    void SetUp() override {
        auto& qs = QuestionService::instance();
        qs.clear();
        qs.setScripted(true);
        // Both folder globals are saved here, although only the data folder is replaced now. One
        // test sets the target folder itself and relies on TearDown to put it back.
        oldData = gDataFolder;
        oldTarget = gTargetFolder;
        gDataFolder = data.folder();
        // Paths the program asks the desktop to open are recorded instead of opened. The lambda
        // captures this fixture, so TearDown has to unset it before the fixture is destroyed.
        desktop::SetOpenerForTests([this](const QUrl& url) {
            opened.push_back(url.toLocalFile().toStdString());
            return true;
        });
        // The finder reads `browser` at the time of the call, so a test can flip the field halfway
        // and have the browser vanish.
        weblaunch::SetBrowserFinderForTests([this] { return browser; });
    }
    void TearDown() override {
        // The wizard is closed first, while the replaced openers, the scripted answers and the
        // test's folders are still in force.
        wizardtest::Close();
        desktop::SetOpenerForTests(nullptr);
        weblaunch::SetBrowserFinderForTests({});
        QuestionService::instance().clear();
        gDataFolder = oldData;
        gTargetFolder = oldTarget;
    }

    // The wizard on its pictures page with the rows named by `names`, each with its fields.
    frmMultiEditWiz& Open(const QString& names = "ABCDE", const std::string& mode = "CD") {
        frmMultiEditWiz& w = wizardtest::Open(mode);
        w.showPage(Page::Pictures);
        // The fourth argument is the caption, which ExpectFieldsRideAlong later reads back from
        // Qt::UserRole of column 0. The name in column 0 is what Row searches for.
        for (QChar n : names) w.AddPictureRow(n, RotationOf(n), EffectOf(n), QString("caption ") + n);
        list = qobject_cast<DragDropList*>(w.lvDragDrop);
        // This cannot be an ASSERT_ check, because those return without a value and Open has to
        // return the wizard.
        EXPECT_NE(list, nullptr);
        return w;
    }
    // Selects the rows named in `names` and makes `current` the current row.
    void Select(const QString& names, QChar current) {
        list->clearSelection();
        // NoUpdate makes the row current without selecting it. A plain setCurrentItem would change
        // the selection too, and cases such as "C" selected with 'A' current could not be set up.
        list->setCurrentItem(Row(current), 0, QItemSelectionModel::NoUpdate);
        for (QChar n : names) Row(n)->setSelected(true);
    }
    // Returns the first row of that name, or null if there is none. Where names repeat, as in the
    // scrolling test, this is the topmost one.
    QTreeWidgetItem* Row(QChar name) const { return list->findItems(name, Qt::MatchExactly).value(0); }
    QString Order() const {
        QString s;
        for (int i = 0; i < list->topLevelItemCount(); ++i) s += list->topLevelItem(i)->text(0);
        return s;
    }
    QString Selected() const {
        QString s;
        for (QTreeWidgetItem* r : list->SelectedRows()) s += r->text(0);
        return s;
    }
    // Whether every row still holds its own rotation, effect and caption.
    void ExpectFieldsRideAlong() const {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* r = list->topLevelItem(i);
            const QChar n = r->text(0).at(0);
            EXPECT_EQ(r->text(1), RotationOf(n)) << r->text(0).toStdString();
            EXPECT_EQ(r->text(2), EffectOf(n)) << r->text(0).toStdString();
            EXPECT_EQ(r->data(0, Qt::UserRole).toString(), QString("caption ") + n);
        }
    }
    // Viewport coordinates, so the point is valid only for the current scroll position and row
    // order and has to be computed anew after either changes.
    QPoint Middle(QChar name) const { return list->visualItemRect(Row(name)).center(); }
    // A point 12 pixels under the last row, in the empty part of the viewport. It needs at least
    // one row, and a viewport tall enough to hold the point.
    QPoint BelowRows() const {
        const QRect last = list->visualItemRect(list->topLevelItem(list->topLevelItemCount() - 1));
        return {last.left() + 5, last.bottom() + 12};
    }

    // Sends the press alone, with no mouse move or release. Qt's own blocking drag loop is
    // therefore not entered, and the tests deliver each drag event themselves.
    void Press(QChar name) {
        const QPoint at = Middle(name);
        QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &press);
    }
    // The drag's data as the list hands it out when the drag starts.
    QMimeData* DragData() const { return list->model()->mimeData(list->selectionModel()->selectedIndexes()); }
    // Events go to the viewport, not to the list, because an item view receives its mouse and drag
    // events there. The result tells whether the list accepted the data at this point.
    bool Enter(const QMimeData* data, QPoint at) {
        QDragEnterEvent e(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &e);
        return e.isAccepted();
    }
    bool Move(const QMimeData* data, QPoint at) {
        QDragMoveEvent e(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &e);
        return e.isAccepted();
    }
    void Drop(const QMimeData* data, QPoint at) {
        QDropEvent e(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &e);
    }
    // Press on `source` at `pressed`, drag over to `at` and drop there at `dropped`.
    void Drag(QChar source, QPoint at, QTime pressed, QTime dropped) {
        QTime now = pressed;
        // The clock reads `now` by reference, so assigning `dropped` further down lets time pass
        // for the list between press and drop without any waiting.
        list->SetClock([&now] { return now; });
        Press(source);
        // The model hands over ownership of the data it creates, so it is kept here until the drop
        // has been handled.
        std::unique_ptr<QMimeData> data(DragData());
        ASSERT_TRUE(Enter(data.get(), Middle(source)));
        ASSERT_TRUE(Move(data.get(), at));
        now = dropped;
        Drop(data.get(), at);
        list->SetClock(nullptr);
    }

    wizardtest::PrivateSettings privateSettings;
    testsupport::TempDir data;
    std::string oldData;
    std::string oldTarget;
    std::vector<std::string> opened;
    // What the browser finder reports; true unless a test says otherwise.
    bool browser = true;
    // Borrowed from the wizard and null until Open. Each Open sets it again, since the pointer is
    // of no use once that wizard is closed.
    DragDropList* list = nullptr;
};

enum class Act { Up, Down, DropOn, DropBelow };

struct MoveCase {
    const char* what;
    const char* selected;
    char current;  // the current row, or the dragged row of a drop
    Act act;
    char target;
    // Offsets in seconds from one fixed time, used only by the two drop actions. Their difference
    // decides whether the drop counts: 1 is refused, 2 is enough.
    int pressSecond, dropSecond;
    const char* order;
    const char* selectedAfter;
};

TEST_F(WizardList, MovesAndDropsKeepTheSelectedRowsTogetherWithTheirFields) {
    // The current row decides whether a button acts, and the selection decides what moves: with
    // 'C' selected but 'A' current, Up changes nothing. Rows apart move separately, so "BD" up
    // turns ABCDE into BACDE and then BADCE. A drop on a row lands after it when coming from above
    // and before it when coming from below: A and B on D give CDABE, D and E on B give ADEBC.
    const MoveCase cases[] = {
        {"two rows up", "BC", 'B', Act::Up, 0, 0, 0, "BCADE", "BC"},
        {"two rows down as one block", "BC", 'B', Act::Down, 0, 0, 0, "ADBCE", "BC"},
        {"rows apart each one up", "BD", 'D', Act::Up, 0, 0, 0, "BADCE", "BD"},
        {"a block at the top stays", "AB", 'B', Act::Up, 0, 0, 0, "ABCDE", "AB"},
        {"current row first: up does nothing", "C", 'A', Act::Up, 0, 0, 0, "ABCDE", "C"},
        {"current row last: down does nothing", "B", 'E', Act::Down, 0, 0, 0, "ABCDE", "B"},
        {"the selected last row stays last", "E", 'C', Act::Down, 0, 0, 0, "ABCDE", "E"},
        {"A and B dropped on D land after it", "AB", 'A', Act::DropOn, 'D', 0, 5, "CDABE", "AB"},
        {"D and E dropped on B land before it", "DE", 'E', Act::DropOn, 'B', 0, 5, "ADEBC", "DE"},
        {"a row dropped on the row below it", "B", 'B', Act::DropOn, 'C', 0, 2, "ACBDE", "B"},
        {"A and B dropped below the rows", "AB", 'A', Act::DropBelow, 0, 0, 5, "CDEAB", "AB"},
        {"a drop within one second", "AB", 'A', Act::DropOn, 'D', 0, 1, "ABCDE", "AB"},
        {"a drop on a dragged row", "AB", 'A', Act::DropOn, 'B', 0, 5, "ABCDE", "AB"},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new wizard, closed at the end of the loop, so no order, selection or
        // clock carries over.
        frmMultiEditWiz& w = Open();
        Select(c.selected, c.current);
        if (c.act == Act::Up) LeftClick(w.btnMoveUp);
        if (c.act == Act::Down) LeftClick(w.btnMoveDown);
        const QTime t0(10, 0, 0);
        if (c.act == Act::DropOn)
            Drag(c.current, Middle(c.target), t0.addSecs(c.pressSecond), t0.addSecs(c.dropSecond));
        if (c.act == Act::DropBelow) {
            // In a viewport too short for the five rows the point would lie outside it, and the
            // case would no longer test a drop on the empty area.
            ASSERT_LT(BelowRows().y(), list->viewport()->height());
            Drag(c.current, BelowRows(), t0.addSecs(c.pressSecond), t0.addSecs(c.dropSecond));
        }
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(Selected(), c.selectedAfter);
        ExpectFieldsRideAlong();
        // -1 means that no marker is shown. This has to hold after refused drops as well as after
        // successful ones.
        EXPECT_EQ(list->MarkerTop(), -1);
        wizardtest::Close();
    }
}

TEST_F(WizardList, DropBelowTheRowsSetsTheOrderIndexToTheDraggedRowsNewNumber) {
    Open();
    Select("B", 'B');
    Drag('B', BelowRows(), QTime(23, 59, 59), QTime(0, 0, 2));  // across midnight: 3 seconds
    EXPECT_EQ(Order(), "ACDEB");
    EXPECT_EQ(list->currentItem(), Row('B'));
    // The index counts from one, so the last of five rows is 5.
    EXPECT_EQ(list->Order(), 5);
}

TEST_F(WizardList, TimeDiffCountsSecondBoundariesAndWrapsAtMidnight) {
    // Fractions are cut off before subtracting: 0.900 to 1.100 is only 200 ms but counts as 1,
    // while the 999 ms in the next line stay within one second and count as 0.
    EXPECT_EQ(DragDropList::TimeDiff(QTime(10, 0, 0, 900), QTime(10, 0, 1, 100)), 1);
    EXPECT_EQ(DragDropList::TimeDiff(QTime(10, 0, 0, 0), QTime(10, 0, 0, 999)), 0);
    EXPECT_EQ(DragDropList::TimeDiff(QTime(23, 59, 59), QTime(0, 0, 2)), 3);
    // An end later on the clock is taken as the same day, so the largest result is one second
    // short of a day.
    EXPECT_EQ(DragDropList::TimeDiff(QTime(0, 0, 0), QTime(23, 59, 59)), 86399);
}

TEST_F(WizardList, DropsFromOutsideTheListAreRefused) {
    Open();
    Select("A", 'A');
    list->SetClock([] { return QTime(12, 0, 0); });
    Press('A');
    // Nine seconds after the press, the rule against quick drops cannot be what refuses these
    // drops; only the data can.
    list->SetClock([] { return QTime(12, 0, 9); });
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/x.jpg")});
    EXPECT_FALSE(Enter(&files, Middle('C')));
    EXPECT_FALSE(Move(&files, Middle('C')));
    // The drop is sent although entering was refused, to check that the drop handler refuses by
    // itself. Accepting it would move the pressed row and give "BCADE".
    Drop(&files, Middle('C'));
    // Rows of another list (another window or program) carry another owner.
    QMimeData foreign;
    foreign.setData(DragDropList::kRowsFormat, "1 2 0");
    EXPECT_FALSE(Enter(&foreign, Middle('C')));
    Drop(&foreign, Middle('C'));
    EXPECT_EQ(Order(), "ABCDE");
    EXPECT_EQ(list->MarkerTop(), -1);
}

TEST_F(WizardList, TheMarkerIsPaintedInTheListBesideTheRowUnderThePointer) {
    Open();
    Select("A", 'A');
    Press('A');
    std::unique_ptr<QMimeData> data(DragData());
    ASSERT_TRUE(Enter(data.get(), Middle('A')));
    ASSERT_TRUE(Move(data.get(), Middle('C')));
    const int top = list->MarkerTop();
    // The marker's top lies 8 pixels above the row's middle, so the pixel sampled below, at top +
    // 7, is just above that middle.
    EXPECT_EQ(top, Middle('C').y() - 8);
    const int x = std::max(0, list->columnViewportPosition(0));
    QImage shown = list->viewport()->grab().toImage();
    // The grabbed image is in device pixels while the list's positions are logical ones. With a
    // ratio of 2, logical y 20 is image row 40.
    const qreal dpr = shown.devicePixelRatio();
    EXPECT_EQ(shown.pixel(int(x * dpr), int((top + 7) * dpr)) & 0xFFFFFF, 0x086BDEu);
    // Below the rows it marks the end; leaving the list wipes it.
    ASSERT_TRUE(Move(data.get(), BelowRows()));
    // The same offset of 8 pixels, now taken from the bottom edge of the last row instead of a
    // row's middle.
    EXPECT_EQ(list->MarkerTop(), list->visualItemRect(Row('E')).bottom() - 8);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(list->viewport(), &leave);
    EXPECT_EQ(list->MarkerTop(), -1);
    // The same pixel is read again, which shows that the marker is gone from the screen and not
    // only from MarkerTop.
    shown = list->viewport()->grab().toImage();
    EXPECT_NE(shown.pixel(int(x * dpr), int((top + 7) * dpr)) & 0xFFFFFF, 0x086BDEu);
}

TEST_F(WizardList, DraggingNearAnEdgeScrollsOneLinePerMove) {
    QString many;
    for (int i = 0; i < 40; ++i) many += QChar('A' + i % 5);
    Open(many);
    // Without a selection command this also selects the row, which gives DragData something to
    // carry.
    list->setCurrentItem(list->topLevelItem(0));
    Press('A');
    std::unique_ptr<QMimeData> data(DragData());
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 12);
    // A start at 10, with a maximum above 12, leaves room to scroll both ways, so the end of the
    // range cannot hide a step.
    bar->setValue(10);
    ASSERT_TRUE(Enter(data.get(), QPoint(5, 40)));
    Move(data.get(), QPoint(5, 40));
    EXPECT_EQ(bar->value(), 10);
    // Three pixels from the top edge, each move event scrolls one line even if the pointer stays
    // put: 10, 9, 8. The move near the bottom edge then gives 9.
    Move(data.get(), QPoint(5, 3));
    Move(data.get(), QPoint(5, 3));
    EXPECT_EQ(bar->value(), 8);
    Move(data.get(), QPoint(5, list->viewport()->height() - 3));
    EXPECT_EQ(bar->value(), 9);
}

TEST_F(WizardList, TheOrderIndexMovesTheCurrentRowAndNeverLosesOne) {
    Open();
    Select("C", 'C');
    // Positions count from one and refer to the list after the move: 1 puts C first, and 4 then
    // takes it from "CABDE" to "ABDCE".
    list->SetOrder(1);
    EXPECT_EQ(Order(), "CABDE");
    list->SetOrder(4);
    EXPECT_EQ(Order(), "ABDCE");
    // An index past the end (left from a longer list) puts the row last.
    list->SetOrder(99);
    EXPECT_EQ(Order(), "ABDEC");
    EXPECT_EQ(Selected(), "C");
    ExpectFieldsRideAlong();
}

TEST_F(WizardList, RemoveTakesTheSelectedRowsAndLeavesTheOthersInOrder) {
    frmMultiEditWiz& w = Open();
    list->KeepOrder(4);
    Select("BD", 'D');
    // Text typed but not saved, which the removal has to replace with the caption of whichever row
    // becomes current.
    w.txtCaption->setText("typed");
    LeftClick(w.btnRemove);
    EXPECT_EQ(Order(), "ACE");
    EXPECT_EQ(list->Order(), 2);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(w.txtCaption->text(), list->currentItem()->data(0, Qt::UserRole).toString());
    // isVisibleTo asks whether the button would show if the wizard did, so the check does not
    // depend on the window being on screen.
    EXPECT_TRUE(w.cmdAdd->isVisibleTo(&w));
    ExpectFieldsRideAlong();

    // Nothing selected: nothing goes.
    list->clearSelection();
    LeftClick(w.btnRemove);
    EXPECT_EQ(Order(), "ACE");
    // The last rows: the list is empty and pictures can be added again.
    w.cmdAdd->hide();
    Select("ACE", 'A');
    LeftClick(w.btnRemove);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(w.cmdAdd->isVisibleTo(&w));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(WizardList, RemoveAllAsksFirstAndEmptiesOnlyOnYes) {
    frmMultiEditWiz& w = Open();
    QuestionService::instance().queueAnswer(vb::vbNo);
    LeftClick(w.btnRemoveAll);
    EXPECT_EQ(Order(), "ABCDE");
    EXPECT_FALSE(w.cmdAdd->isVisibleTo(&w));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(
        Messages()[0],
        "This action will remove all the pictures from the list. \nAre you sure you want to remove them?");
    EXPECT_EQ(QuestionService::instance().history()[0].buttons, vb::vbYesNo | vb::vbQuestion);

    QuestionService::instance().queueAnswer(vb::vbYes);
    LeftClick(w.btnRemoveAll);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(w.cmdAdd->isVisibleTo(&w));
    // An empty list asks nothing; the uncalled twin asks the same and leaves Add alone.
    LeftClick(w.btnRemoveAll);
    // Still the two questions from before: the click on the empty list added none.
    EXPECT_EQ(Messages().size(), 2u);
    w.AddPictureRow("A");
    w.cmdAdd->hide();
    QuestionService::instance().queueAnswer(vb::vbYes);
    w.ClearList();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_FALSE(w.cmdAdd->isVisibleTo(&w));
    EXPECT_EQ(Messages().size(), 3u);
}

TEST_F(WizardList, TheCaptionButtonShowsWhetherTheBoxHoldsAnUnsavedCaption) {
    frmMultiEditWiz& w = Open("AB");
    Row('A')->setData(0, Qt::UserRole, QString());
    list->setCurrentItem(Row('A'));
    // The row was made current from code and not by a click, so the test calls for the caption
    // itself.
    w.ShowCaption();
    EXPECT_EQ(w.btnAddCaption->text(), "Add Caption");
    EXPECT_FALSE(w.btnAddCaption->isEnabled());
    w.txtCaption->setText("Beach at noon");
    EXPECT_TRUE(w.btnAddCaption->isEnabled());
    w.btnAddCaption->click();
    EXPECT_EQ(w.RowCaption(Row('A')), "Beach at noon");
    EXPECT_EQ(w.btnAddCaption->text(), "Update Caption");
    EXPECT_FALSE(w.btnAddCaption->isEnabled());
    list->setCurrentItem(Row('B'));
    w.ShowCaption();
    EXPECT_EQ(w.txtCaption->text(), "caption B");
    EXPECT_EQ(w.btnAddCaption->text(), "Update Caption");
    EXPECT_FALSE(w.btnAddCaption->isEnabled());
    // After a move the box shows the current row's caption, so its button writes to that row.
    Select("AB", 'A');
    // Select does not refresh the box, which still holds "caption B". The text expected next can
    // therefore only come from the button's handler.
    LeftClick(w.btnMoveDown);
    EXPECT_EQ(w.txtCaption->text(), "Beach at noon");
}

TEST_F(WizardList, HelpOpensThePageOfTheModeAndNothingForAnotherMode) {
    const std::pair<std::string, std::string> modes[] = {
        {"Resize", "Tutorial Resizing Pictures.htm"},
        {"Web", "Web Slide Show Wizard Folder.htm"},
        {"Email", "Tutorial Multi Email Wizard.htm"},
        {"CD", "CD Slide Show Wizard.htm"},
    };
    frmMultiEditWiz& w = Open("A");
    for (const auto& [mode, page] : modes) {
        // The page follows the setting as it is at the click, not the mode the wizard was opened
        // with, so one wizard serves all four modes.
        settings::SaveSetting(settings::kAppName, "MultiEdit", "Type", mode);
        LeftClick(w.btnHelp);
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), data.folder() + "Corvel5/" + page);
    }
    settings::SaveSetting(settings::kAppName, "MultiEdit", "Type", "Slides");
    LeftClick(w.btnHelp);
    EXPECT_EQ(opened.size(), 4u);
    // The mode is taken over from the settings even when it has no help page.
    EXPECT_EQ(gMultiEditType, "Slides");
}

TEST_F(WizardList, ThePreviewButtonsOpenTheWrittenSlideShowAndLabel8Nothing) {
    frmMultiEditWiz& w = Open("A", "Web");
    gTargetFolder = data.folder() + "show/";
    w.btnPreviewSlideShow->click();
    w.btnPreview21->click();
    w.PreviewPage();
    // Three different ways in, one file: each adds the same path to `opened`.
    EXPECT_EQ(opened, std::vector<std::string>(3, gTargetFolder + "slideshow.htm"));
    // "Rotate All Images" is a caption, not a link, in every mode.
    LeftClick(w.Label8);
    EXPECT_EQ(opened.size(), 3u);
    // From here the finder reports no browser, so the click must give a message and leave `opened`
    // at three entries.
    browser = false;
    w.btnPreviewSlideShow->click();
    EXPECT_EQ(opened.size(), 3u);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Could not find associated Browser");
}

TEST_F(WizardList, AdvancedFileFilterShowsTheFilterDialogModally) {
    frmMultiEditWiz& w = Open("A");
    // Starts as false and is set only inside the dialog's handler, so the check also fails if the
    // dialog never came up.
    bool modal = false;
    QuestionService::instance().queueDialog([&](QDialog& d) {
        modal = d.isModal();
        return 0;
    });
    w.btnFileFltrAdv->click();
    ASSERT_EQ(QuestionService::instance().history().size(), 1u);
    EXPECT_EQ(QuestionService::instance().history()[0].kind, "frmFileFilter");
    EXPECT_TRUE(modal);
    frmFileFilter::Unload();
}

TEST_F(WizardList, StepProgressAdvancesByTenAndStartsAgainAfterAHundred) {
    frmMultiEditWiz& w = Open("A");
    // Ten steps of ten fill the bar exactly. The eleventh starts over below 10 instead of going
    // past 100.
    for (int i = 0; i < 10; ++i) w.StepProgress();
    EXPECT_EQ(w.picProgress->percent(), 100);
    w.StepProgress();
    EXPECT_LT(w.picProgress->percent(), 10);
}

}  // namespace
