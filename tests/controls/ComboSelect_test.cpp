#include "controls/ComboSelect.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "ControlsTestUtil.h"

using controlstest::Spy;

namespace {

// The window hosting the control, shown and focused as a user would have it.
class ComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(300, 100);
        other = new QLineEdit(&host);
        other->move(0, 60);
        combo = new ComboSelect(&host);
        combo->resize(200, 20);
        host.show();
        host.activateWindow();
        combo->cbo()->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override { modHook::UnhookCombo(); }

    QWidget* target() const {
        QWidget* f = QApplication::focusWidget();
        return f ? f : combo->cbo();
    }
    void key(int k, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(target(), &down);
        QKeyEvent up(QEvent::KeyRelease, k, mods, text);
        QApplication::sendEvent(target(), &up);
    }
    void type(const QString& chars) {
        for (QChar c : chars) {
            const int k = c.isLetter()  ? Qt::Key_A + (c.toUpper().unicode() - 'A')
                          : c.isDigit() ? Qt::Key_0 + (c.unicode() - '0')
                          : c == '/'    ? Qt::Key_Slash
                                        : Qt::Key_Space;
            key(k, QString(c));
        }
    }
    QLineEdit* edit() const { return combo->cbo()->lineEdit(); }
    int selStart() const {
        return edit()->hasSelectedText() ? edit()->selectionStart() : edit()->cursorPosition();
    }
    QString selText() const { return edit()->selectedText(); }
    void fruit() {
        combo->AddItem("Apple", 10);
        combo->AddItem("Apricot", 20);
    }

    QWidget host;
    QLineEdit* other = nullptr;
    ComboSelect* combo = nullptr;
};

}  // namespace

TEST_F(ComboTest, TypingCompletesFromTheListAtEachLevel) {
    // What the user types, and the text, caret and selection the field then shows.
    struct Case {
        long level;
        const char* typed;
        const char* text;
        int caret;
        const char* selected;
    };
    const Case cases[] = {
        {1, "a", "Apple", 1, "pple"},
        {1, "apr", "Apricot", 3, "icot"},
        {1, "aprx", "Aprx", 4, ""},
        {1, "APR", "Apricot", 3, "icot"},
        {1, " ", "", 0, ""},
        {1, "b", "b", 1, ""},
        {2, "x", "", 0, ""},
        {2, "a", "Apple", 1, "pple"},
        {2, "aprx", "Apricot", 3, "icot"},
        {2, "Ap", "Apple", 2, "ple"},
        {0, "ap", "ap", 2, ""},
        {3, "ap", "ap", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.typed);
        combo->Clear();
        edit()->clear();
        fruit();
        combo->setLockLevel(c.level);
        type(c.typed);
        EXPECT_EQ(combo->Text(), c.text);
        EXPECT_EQ(selStart(), c.caret);
        EXPECT_EQ(selText(), c.selected);
    }
}

TEST_F(ComboTest, BackspaceAndDeleteAtLevelTwoStayInTheList) {
    fruit();
    combo->AddItem("Ap");
    combo->setLockLevel(2);
    type("apr");  // Apricot, "icot" selected
    // "Apr" is neither an entry nor one's whole text: completes from "Apr" less one letter.
    key(Qt::Key_Backspace, "\b");
    EXPECT_EQ(combo->Text(), "Apricot");
    EXPECT_EQ(selStart(), 2);
    EXPECT_EQ(selText(), "ricot");
    // "Ap" is an entry: it is chosen whole.
    key(Qt::Key_Backspace, "\b");
    EXPECT_EQ(combo->Text(), "Ap");
    EXPECT_EQ(selStart(), 2);
    EXPECT_EQ(selText(), "");

    combo->Clear();
    fruit();
    edit()->clear();
    type("a");  // Apple with "pple" selected: no entry is just "A", so it re-completes from "A"
    key(Qt::Key_Backspace, "\b");
    EXPECT_EQ(combo->Text(), "Apple");
    EXPECT_EQ(selStart(), 0);
    EXPECT_EQ(selText(), "Apple");
    // A second Backspace with everything selected clears the field.
    key(Qt::Key_Backspace, "\b");
    EXPECT_EQ(combo->Text(), "");

    type("a");
    edit()->setCursorPosition(5);
    key(Qt::Key_Delete);  // at the end: nothing to delete
    EXPECT_EQ(combo->Text(), "Apple");
    edit()->setCursorPosition(0);
    key(Qt::Key_Delete);  // "pple" is no entry and the empty prefix empties the field
    EXPECT_EQ(combo->Text(), "");
    type("apr");
    edit()->setCursorPosition(2);
    key(Qt::Key_Delete);  // "Apicot" is no entry: completes from "Ap" again
    EXPECT_EQ(combo->Text(), "Apple");
    EXPECT_EQ(selStart(), 2);
    EXPECT_EQ(selText(), "ple");
}

TEST_F(ComboTest, DatesStepOverTheSlash) {
    combo->AddItem("12/25/2007");
    combo->setDateComplete(true);
    for (long level : {1L, 2L}) {
        SCOPED_TRACE(level);
        edit()->clear();
        combo->setLockLevel(level);
        type("1");
        EXPECT_EQ(selStart(), 1);
        type("2");
        EXPECT_EQ(selStart(), 3);
        EXPECT_EQ(selText(), "25/2007");
        type("/");
        EXPECT_EQ(combo->Text(), "12/25/2007");
        EXPECT_EQ(selStart(), 3);
    }
}

TEST_F(ComboTest, HostMayChangeKeysAndEventsComeInOrder) {
    fruit();
    combo->setLockLevel(2);
    std::vector<std::string> order;
    QObject::connect(combo, &ComboSelect::KeyDown,
                     [&](int& code, int&) { order.push_back("KeyDown " + std::to_string(code)); });
    QObject::connect(combo, &ComboSelect::KeyPress, [&](int& ascii) {
        order.push_back("KeyPress " + std::to_string(ascii));
        if (ascii == 'z') ascii = 'a';  // the host types "a" for "z"
    });
    QObject::connect(combo, &ComboSelect::KeyUp,
                     [&](int& code, int&) { order.push_back("KeyUp " + std::to_string(code)); });
    type("z");
    EXPECT_EQ(combo->Text(), "Apple");
    EXPECT_EQ((std::vector<std::string>{"KeyDown 90", "KeyPress 122", "KeyUp 90"}), order);

    // A host that turns Delete into another key keeps the control from acting on it.
    QObject::connect(combo, &ComboSelect::KeyDown, [&](int& code, int&) {
        if (code == 46) code = 0;
    });
    edit()->setCursorPosition(0);
    key(Qt::Key_Delete);
    EXPECT_EQ(combo->Text(), "Apple");

    order.clear();
    combo->TextClear();
    EXPECT_EQ(combo->Text(), "");
    EXPECT_EQ((std::vector<std::string>{"KeyUp 0", "KeyDown 0", "KeyPress 0"}), order);
}

TEST_F(ComboTest, EnterAcceptsTheCompletionAndSettlesAPendingChoice) {
    fruit();
    combo->setChangedInterval(500);
    Spy changed(combo, &ComboSelect::Changed);
    Spy accepted(combo, &ComboSelect::Accepted);
    std::vector<int> sequence;  // 1 Changed, 2 Accepted
    QObject::connect(combo, &ComboSelect::Changed, [&] { sequence.push_back(1); });
    QObject::connect(combo, &ComboSelect::Accepted, [&] { sequence.push_back(2); });
    for (long level : {1L, 2L}) {
        SCOPED_TRACE(level);
        sequence.clear();
        edit()->clear();
        combo->setLockLevel(level);
        type("a");  // completion is a choice: Changed is pending
        ASSERT_TRUE(combo->ChangePending());
        key(Qt::Key_Return, "\r");
        EXPECT_EQ(combo->Text(), "Apple");
        EXPECT_EQ(edit()->cursorPosition(), 5);
        EXPECT_FALSE(edit()->hasSelectedText());
        EXPECT_EQ(sequence, (std::vector<int>{1, 2}));
        // Nothing pending: Enter accepts without Changed.
        sequence.clear();
        key(Qt::Key_Return, "\r");
        EXPECT_EQ(sequence, (std::vector<int>{2}));
    }
    EXPECT_EQ(combo->cbo()->count(), 2);  // Enter never adds the text to the list
}

TEST_F(ComboTest, ChangedComesOnceAfterTheLastChoice) {
    fruit();
    combo->setChangedInterval(500);
    Spy changed(combo, &ComboSelect::Changed);
    Spy clicked(combo, &ComboSelect::Clicked);
    combo->SelectItem(0);
    ASSERT_TRUE(combo->tmr()->isActive());
    combo->tmr()->stop();  // stands for 300 ms passing: the second choice restarts the count
    combo->SelectItem(1);
    EXPECT_TRUE(combo->tmr()->isActive());
    EXPECT_EQ(combo->tmr()->interval(), 500);
    EXPECT_EQ(changed.count(), 0);
    combo->tmr_Timer();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(combo->tmr()->isActive());
    combo->tmr_Timer();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(clicked.count(), 2);

    // Leaving the control settles a pending choice too.
    combo->SelectItem(0);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(changed.count(), 2);

    // With no interval nothing becomes pending.
    combo->setChangedInterval(-5);
    EXPECT_EQ(combo->ChangedInterval(), 0);
    EXPECT_FALSE(combo->TimerOn());
    combo->SelectItem(1);
    EXPECT_FALSE(combo->ChangePending());
    combo->setLockLevel(7);
    EXPECT_EQ(combo->LockLevel(), 3);
    combo->setLockLevel(-1);
    EXPECT_EQ(combo->LockLevel(), 0);
}

TEST_F(ComboTest, LeavingAtLevelOneTrimsAndSelects) {
    fruit();
    combo->setLockLevel(1);
    type("aprx");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(combo->Text(), "Aprx");
    EXPECT_EQ(combo->Value(), std::nullopt);

    edit()->setText("  apple ");
    combo->cbo()->setFocus();
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(combo->Text(), "Apple");
    EXPECT_EQ(combo->Value(), 10);
}

TEST_F(ComboTest, ValueAndSelectionMembers) {
    fruit();
    combo->AddItem("Cherry");  // no item data
    Spy clicked(combo, &ComboSelect::Clicked);
    combo->setValue(20);
    EXPECT_EQ(combo->Text(), "Apricot");
    EXPECT_EQ(combo->Value(), 20);
    combo->setValue(std::nullopt);
    EXPECT_EQ(combo->Text(), "");
    EXPECT_EQ(combo->Value(), std::nullopt);
    EXPECT_EQ(clicked.count(), 1);  // clearing raises no Clicked
    combo->setValue(99);
    EXPECT_EQ(combo->ListIndex(), -1);

    combo->SelectItem(2);  // the last entry
    EXPECT_EQ(combo->Text(), "Cherry");
    for (const QVariant& v : {QVariant(-1), QVariant(3), QVariant(2.0), QVariant("Kiwi")}) {
        combo->SelectItem(v);
        EXPECT_EQ(combo->Text(), "Cherry") << v.toString().toStdString();
    }
    combo->SelectItem(QString("apple"));
    EXPECT_EQ(combo->Text(), "Apple");  // the entry's own text
    combo->SelectValue(20);
    EXPECT_EQ(combo->Text(), "Apricot");
    edit()->setText("CHERRY");
    combo->SelectCurrent();
    EXPECT_EQ(combo->Text(), "Cherry");
    combo->RemoveItem();
    EXPECT_EQ(combo->ListCount(), 2);
    combo->RemoveItem();  // nothing selected now
    EXPECT_EQ(combo->ListCount(), 2);
}

TEST_F(ComboTest, StoredPropertiesKeepTheirDefaultsOut) {
    PropertyBag bag;
    combo->WriteProperties(bag);
    EXPECT_TRUE(bag.Values().isEmpty());
    combo->setLockLevel(1);
    combo->setChangedInterval(250);
    combo->setDateComplete(true);
    combo->WriteProperties(bag);
    ComboSelect copy;
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.LockLevel(), 1);
    EXPECT_EQ(copy.ChangedInterval(), 250);
    EXPECT_TRUE(copy.TimerOn());
    EXPECT_TRUE(copy.DateComplete());
}

namespace {
// Counts the context menus and middle-button presses that get past the control's filter, and
// stops them there, so that a menu never opens in the test.
class LeakCounter : public QObject {
public:
    int leaked = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        const bool middle =
            (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) &&
            static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton;
        if (e->type() != QEvent::ContextMenu && !middle) return false;
        ++leaked;
        return true;
    }
};
}  // namespace

TEST_F(ComboTest, CutPasteAndTheContextMenuDoNothingWhileFocused) {
    fruit();
    LeakCounter counter;
    QWidget* list = combo->cbo()->view()->viewport();
    // Installed before the control filters the field, so it sees only what the filter lets by.
    other->setFocus();
    edit()->installEventFilter(&counter);
    list->installEventFilter(&counter);
    combo->cbo()->setFocus();
    QApplication::processEvents();
    QApplication::clipboard()->setText("Apricot");
    for (long level : {0L, 1L, 2L, 3L}) {
        SCOPED_TRACE(level);
        combo->setLockLevel(level);
        combo->SelectItem(0);
        edit()->selectAll();
        ASSERT_EQ(modHook::HookedCombo(), combo->cbo());
        key(Qt::Key_V, "\x16", Qt::ControlModifier);
        key(Qt::Key_Insert, QString(), Qt::ShiftModifier);
        key(Qt::Key_X, "\x18", Qt::ControlModifier);
        key(Qt::Key_Delete, QString(), Qt::ShiftModifier);
        EXPECT_EQ(combo->Text(), "Apple");
        EXPECT_EQ(edit()->selectedText(), "Apple");
        for (QWidget* w : {static_cast<QWidget*>(edit()), list}) {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
            QApplication::sendEvent(w, &menu);
            controlstest::press(w, QPoint(3, 3), Qt::MiddleButton);
            controlstest::release(w, QPoint(3, 3), Qt::MiddleButton);
        }
        EXPECT_EQ(counter.leaked, 0);
        EXPECT_EQ(combo->Text(), "Apple");
    }
    EXPECT_EQ(QApplication::clipboard()->text(), "Apricot");
    // Once the focus has left, the field is an ordinary one again.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(modHook::HookedCombo(), nullptr);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
    QApplication::sendEvent(edit(), &menu);
    EXPECT_EQ(counter.leaked, 1);
}
