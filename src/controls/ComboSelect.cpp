/*
 * Wraps an editable combo box in a control that completes typed text from its own list. Key events
 * of the combo and its field pass through eventFilter to handleKeyPress, which lets the host see
 * and change each key, then hands it to the handler for the lock level. Those handlers look the
 * resulting text up with FindItem and choose an entry through select, which reports Clicked by way
 * of cbo_Click. Changed comes later: changePending_ marks it as owed, and the timer, Enter or loss
 * of focus settles it once. While the combo has the focus, a shared hook blocks cut, paste and the
 * context menu.
 */
#include "controls/ComboSelect.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "controls/VbColor.h"
#include "controls/VbInput.h"

namespace {

// The character a key press types, as KeyPress reports it: printable characters, Backspace (8)
// and Enter (13); 0 for keys that type nothing the control completes.
int vbKeyAscii(const QKeyEvent* e) {
    if (e->key() == Qt::Key_Backspace) return 8;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return 13;
    const QString t = e->text();
    // Text of more than one UTF-16 unit, such as a character stored as a surrogate pair, counts as
    // typing nothing.
    if (t.size() != 1) return 0;
    const char16_t c = t.at(0).unicode();
    // Control characters below 32 give 0, and so does 127, so a Delete key whose text is 127 is
    // not taken for a typed character.
    return c >= 32 && c != 127 ? c : 0;
}

bool isCutOrPaste(const QKeyEvent* e) {
    // Shift+Insert and Shift+Delete are tested by hand because they are not among the standard cut
    // and paste sequences on every platform. Copy is not matched and still works.
    return e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste) ||
           (e->key() == Qt::Key_Insert && (e->modifiers() & Qt::ShiftModifier)) ||
           (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ShiftModifier));
}

// Drops the context menu, the cut and paste keys and the middle-button paste of the selection.
class EditFilter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::ContextMenu:
                return true;
            case QEvent::ShortcutOverride:
                // Claimed, so that no window shortcut pastes in the field's stead.
                if (!isCutOrPaste(static_cast<QKeyEvent*>(e))) return false;
                e->accept();
                return true;
            case QEvent::KeyPress:
                return isCutOrPaste(static_cast<QKeyEvent*>(e));
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                return static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton;
            default:
                return false;
        }
    }
};

// There is one hook for the whole process. The QPointers turn null when a widget is destroyed, so
// a combo that dies while hooked neither blocks the next HookCombo nor leaves a dangling pointer
// for UnhookCombo.
struct HookState {
    QPointer<QComboBox> combo;
    QList<QPointer<QObject>> filtered;
    EditFilter filter;
};
HookState& hookState() {
    static HookState s;
    return s;
}

}  // namespace

namespace modHook {

void HookCombo(QComboBox* combo) {
    HookState& s = hookState();
    // The first combo hooked keeps the hook until UnhookCombo; a call for another one meanwhile
    // does nothing. A combo without an edit field is not hooked.
    if (s.combo || !combo || !combo->lineEdit()) return;
    s.combo = combo;
    QAbstractItemView* list = combo->view();
    for (QObject* o : {static_cast<QObject*>(combo), static_cast<QObject*>(combo->lineEdit()),
                       static_cast<QObject*>(list), static_cast<QObject*>(list->viewport())}) {
        // Qt runs the filter installed last first, so once hooked, this one sees an event before
        // the control's own eventFilter does.
        o->installEventFilter(&s.filter);
        s.filtered.append(o);
    }
}

void UnhookCombo() {
    HookState& s = hookState();
    for (const QPointer<QObject>& o : s.filtered)
        if (o) o->removeEventFilter(&s.filter);
    s.filtered.clear();
    s.combo = nullptr;
}

QComboBox* HookedCombo() {
    return hookState().combo;
}

}  // namespace modHook

ComboSelect::ComboSelect(QWidget* parent) : QWidget(parent) {
    cbo_ = new QComboBox(this);
    cbo_->setObjectName("cbo");
    // Has to come before the lines below: until the combo is editable it has no line edit, so
    // edit() would return null and no completer could be set.
    cbo_->setEditable(true);
    // Completion is the control's own; the combo neither completes nor adds typed entries.
    cbo_->setCompleter(nullptr);
    cbo_->setInsertPolicy(QComboBox::NoInsert);
    cbo_->setFont(QWidget::font());
    setFocusProxy(cbo_);
    cbo_->installEventFilter(this);
    edit()->installEventFilter(this);
    tmr_ = new QTimer(this);
    tmr_->setObjectName("tmr");
    connect(tmr_, &QTimer::timeout, this, &ComboSelect::tmr_Timer);
    // activated reports only the user's choices. Choices made in code go through select, which
    // calls cbo_Click itself.
    connect(cbo_, &QComboBox::activated, this, [this](int) { cbo_Click(); });
    connect(edit(), &QLineEdit::textChanged, this, [this] { emit Change(); });
    layoutCombo();
}

ComboSelect::~ComboSelect() {
    // The hook is shared by all controls, so it is released only if this control's combo holds it.
    if (modHook::HookedCombo() == cbo_) modHook::UnhookCombo();
}

QLineEdit* ComboSelect::edit() const {
    return cbo_->lineEdit();
}

// ---- members ----

void ComboSelect::AddItem(const QString& Item, long ItemData) {
    const bool first = cbo_->count() == 0;
    const QString text = edit()->text();
    {
        // The combo chooses the first entry added to an empty list; the text stays as it was.
        const QSignalBlocker blockCombo(cbo_);
        const QSignalBlocker blockEdit(edit());
        cbo_->addItem(Item);
        if (first) {
            cbo_->setCurrentIndex(-1);
            edit()->setText(text);
        }
    }
    // With ItemData -1 no data is stored, and Value then reads 0 for that entry.
    if (ItemData != -1) cbo_->setItemData(cbo_->count() - 1, QVariant::fromValue<qlonglong>(ItemData));
}

void ComboSelect::setBackColor(long color) {
    // The colour is kept as given, since that is the form WriteProperties saves; the palette gets
    // the converted colour.
    backColor_ = color;
    QPalette p = cbo_->palette();
    p.setColor(QPalette::Base, vbcolor::ToQColor(color));
    cbo_->setPalette(p);
    emit PropertyChanged("BackColor");
}

void ComboSelect::setForeColor(long color) {
    foreColor_ = color;
    QPalette p = cbo_->palette();
    p.setColor(QPalette::Text, vbcolor::ToQColor(color));
    cbo_->setPalette(p);
    emit PropertyChanged("ForeColor");
}

long ComboSelect::ChangedInterval() const {
    return tmr_->interval();
}

void ComboSelect::setChangedInterval(long interval) {
    // An interval of 0 or less turns the timer off: cbo_Click then raises Clicked but leaves no
    // Changed owed. The upper bound keeps the value within the int that QTimer takes.
    if (interval < 0) interval = 0;
    timerOn_ = interval > 0;
    tmr_->setInterval(static_cast<int>(std::min<long>(interval, 0x7FFFFFFF)));
}

void ComboSelect::Clear() {
    cbo_->clear();
}

bool ComboSelect::DropDown() const {
    return cbo_->view()->isVisible();
}

void ComboSelect::setDropDown(bool show) {
    const QCursor pointer = cursor();
    if (show)
        cbo_->showPopup();
    else
        cbo_->hidePopup();
    setCursor(pointer);
}

int ComboSelect::DropDownWidth() const {
    return std::max(cbo_->view()->minimumWidth(), cbo_->width());
}

void ComboSelect::setDropDownWidth(int width) {
    if (width <= 0) return;
    // The list is never set narrower than the combo: with a combo 120 wide, asking for 80 gives
    // 120 and asking for 200 gives 200.
    cbo_->view()->setMinimumWidth(std::max(width, cbo_->width()));
}

void ComboSelect::setEnabled(bool on) {
    QWidget::setEnabled(on);
    cbo_->setEnabled(on);
}

QFont ComboSelect::Font() {
    layoutCombo();
    return cbo_->font();
}

void ComboSelect::setFont(const QFont& font) {
    cbo_->setFont(font);
    emit PropertyChanged("Font");
}

int ComboSelect::ListCount() const {
    return cbo_->count();
}

void ComboSelect::setLockLevel(long level) {
    // Values outside 0 to 3 are pulled to the nearer end, so 7 becomes 3. handleKeyPress completes
    // text only at levels 1 and 2.
    lockLevel_ = std::clamp(level, 0L, 3L);
}

void ComboSelect::RemoveItem() {
    const int i = ListIndex();
    // Nothing is removed when the text in the field is not the selected entry's, because ListIndex
    // is then -1.
    if (i < 0) return;
    const QString text = edit()->text();
    const QSignalBlocker blockCombo(cbo_);
    const QSignalBlocker blockEdit(edit());
    cbo_->removeItem(i);
    // No entry is selected afterwards; the combo would choose a neighbour.
    cbo_->setCurrentIndex(-1);
    edit()->setText(text);
}

void ComboSelect::SelectCurrent() {
    // The match ignores case, so a typed "apple" becomes the entry "Apple" and Clicked is raised.
    const int i = FindItem(Text(), true);
    if (i >= 0) select(i);
}

void ComboSelect::SelectItem(const QVariant& Item) {
    // The type decides the meaning: the number 2 chooses the third entry, while the string "2"
    // chooses the entry that reads "2". Numbers out of range, unknown texts and other types change
    // nothing.
    switch (Item.typeId()) {
        case QMetaType::Short:
        case QMetaType::Int: {
            const int i = Item.toInt();
            if (i >= 0 && i <= ListCount() - 1) select(i);
            break;
        }
        case QMetaType::QString: {
            const int i = FindItem(Item.toString(), true);
            if (i >= 0) select(i);
            break;
        }
        default:
            break;
    }
}

void ComboSelect::SelectValue(long Value) {
    for (int i = 0; i < cbo_->count(); ++i) {
        // The first entry with the value wins. Unlike setValue, a value that is not found leaves
        // the selection as it is.
        if (cbo_->itemData(i).toLongLong() == Value) {
            select(i);
            return;
        }
    }
}

QString ComboSelect::Text() const {
    return edit()->text();
}

void ComboSelect::TextClear() {
    edit()->setText(QString());
    int code = 0, shift = 0, ascii = 0;
    emit KeyUp(code, shift);
    // Set back to 0 in case a slot of KeyUp wrote to them.
    code = shift = 0;
    emit KeyDown(code, shift);
    emit KeyPress(ascii);
}

int ComboSelect::ListIndex() const {
    const int i = cbo_->currentIndex();
    // The combo keeps its index while the user edits the text, so the index counts only if the
    // text still equals the entry. With "Apple" selected and the field edited to "Appl", the
    // result is -1. This comparison respects case, unlike FindItem.
    return i >= 0 && cbo_->itemText(i) == edit()->text() ? i : -1;
}

std::optional<long> ComboSelect::Value() const {
    const int i = ListIndex();
    if (i < 0) return std::nullopt;
    return static_cast<long>(cbo_->itemData(i).toLongLong());
}

void ComboSelect::setValue(std::optional<long> value) {
    if (!value) {
        // Clearing must not count as a choice, so Clicked and the timer are held off. Change is
        // still raised if there was text, as the edit field's signals are not blocked.
        suppressClick_ = true;
        {
            const QSignalBlocker block(cbo_);
            cbo_->setCurrentIndex(-1);
        }
        edit()->setText(QString());
        suppressClick_ = false;
        return;
    }
    for (int i = 0; i < cbo_->count(); ++i) {
        if (cbo_->itemData(i).toLongLong() == *value) {
            select(i);
            return;
        }
    }
    // No entry has the value: the selection is dropped without Clicked, and Value then returns
    // nothing.
    const QSignalBlocker block(cbo_);
    cbo_->setCurrentIndex(-1);
}

// ---- searching and selecting ----

int ComboSelect::FindItem(const QString& text, bool exact) const {
    // The first match in list order wins, so the order of entries decides which one a prefix
    // completes to. An empty prefix matches the first entry, which is why callers that delete a
    // single character test for an empty prefix themselves.
    for (int i = 0; i < cbo_->count(); ++i) {
        const QString item = cbo_->itemText(i);
        if (exact ? item.compare(text, Qt::CaseInsensitive) == 0 : item.startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

void ComboSelect::select(int i) {
    {
        // The combo's own signals are held back, and cbo_Click is called once the text is in
        // place, so slots of Clicked read the new entry.
        const QSignalBlocker block(cbo_);
        cbo_->setCurrentIndex(i);
    }
    if (edit()->text() != cbo_->itemText(i)) edit()->setText(cbo_->itemText(i));
    cbo_Click();
}

void ComboSelect::setSel(int start, int length) {
    // A caret that would stand before the text stands at its start.
    start = std::clamp(start, 0, static_cast<int>(edit()->text().size()));
    length = std::clamp(length, 0, static_cast<int>(edit()->text().size()) - start);
    if (length == 0)
        edit()->setCursorPosition(start);
    else
        edit()->setSelection(start + length, -length);
}

void ComboSelect::selectTail(int i, int caret) {
    select(i);
    // completeFrom can pass -1 here when a backspace has reached the start of the text.
    caret = std::max(caret, 0);
    setSel(caret, static_cast<int>(edit()->text().size()) - caret);
}

int ComboSelect::caretAfter(int i, int s) const {
    const QString t = cbo_->itemText(i);
    // The slash rule: a "/" right after the typed character is stepped over.
    return dateComplete_ && s + 1 < t.size() && t.at(s + 1) == '/' ? s + 2 : s + 1;
}

// ---- key handling ----

int ComboSelect::selStart() const {
    // selectionStart is -1 when nothing is selected, hence the cursor position in that case.
    return edit()->hasSelectedText() ? edit()->selectionStart() : edit()->cursorPosition();
}

int ComboSelect::selLength() const {
    return static_cast<int>(edit()->selectedText().size());
}

bool ComboSelect::chooseWhole(const QString& text, int caret) {
    // Succeeds only if the text is a complete entry, and leaves the caret without a selection. On
    // failure the field is untouched, so callers can try the next candidate.
    const int i = FindItem(text, true);
    if (i < 0) return false;
    select(i);
    setSel(caret, 0);
    return true;
}

bool ComboSelect::completeFrom(const QString& prefix, int caret) {
    const int i = FindItem(prefix, false);
    if (i < 0) return false;
    selectTail(i, caret);
    return true;
}

// Level 1 completes but still allows free text: true lets the combo type the key itself, false
// means the key is used up. With "Apple" and "Apricot" listed, typing "p" after "A" gives "Apple"
// with "ple" selected; "r" then replaces that tail, making "Apr", and gives "Apricot".
bool ComboSelect::keyPressLevel1(int c) {
    const QString T = Text();
    const int s = selStart();
    const int l = selLength();
    if (c == 8) return true;
    if (c == 13) {
        enterKey();
        return true;
    }
    if (c == 32 && T.isEmpty()) return false;
    // caretAfter may already have stepped over the slash, so one typed out of habit is swallowed
    // instead of being doubled.
    if (c == '/' && dateComplete_ && s > 0 && T.at(s - 1) == '/') return false;
    const QString typed = T.left(s) + QChar(static_cast<char16_t>(c));
    // The text as it would stand after the key, with the selection replaced, is tried as a whole
    // entry before the part up to the caret is tried as a prefix.
    int i = FindItem(typed + T.mid(s + l), true);
    if (i >= 0) {
        select(i);
        setSel(caretAfter(i, s), 0);
        return false;
    }
    i = FindItem(typed, false);
    if (i >= 0) {
        selectTail(i, caretAfter(i, s));
        return false;
    }
    return true;
}

// Level 2 accepts a character only if it leads to an entry; otherwise the key is dropped and the
// text stays. True is returned just for Enter and for a backspace over a fully selected text,
// which the combo then deletes.
bool ComboSelect::keyPressLevel2(int c) {
    const QString T = Text();
    const int len = static_cast<int>(T.size());
    const int s = selStart();
    const int l = selLength();
    if (c == 8) {
        if (l > 0) {
            if (l == len) return true;
            const QString p = T.left(s);
            // Since the text must stay an entry, a backspace that finds no shorter one widens the
            // selection to the left. If "Apple" is the first match and "ple" is selected, the next
            // backspace selects "pple", another selects it all, and one more empties the field.
            if (!chooseWhole(p + T.mid(s + l), s) && !chooseWhole(p, s)) completeFrom(p, s - 1);
            return false;
        }
        if (s == 0) return false;
        const QString p = T.left(s - 1);
        if (chooseWhole(p + T.mid(s), s - 1)) return false;
        // An empty prefix would complete to the first entry, so the field is emptied instead.
        if (p.isEmpty())
            edit()->setText(QString());
        else if (!chooseWhole(p, s - 1))
            completeFrom(p, s - 1);
        return false;
    }
    if (c == 13) {
        enterKey();
        return true;
    }
    if (c == '/' && dateComplete_ && s > 0 && T.at(s - 1) == '/') return false;
    const QString typed = T.left(s) + QChar(static_cast<char16_t>(c));
    int i = FindItem(typed + T.mid(s + l), true);
    if (i < 0) i = FindItem(typed, false);
    // Even a whole match keeps the text after the caret selected, so the next character typed
    // replaces it.
    if (i >= 0) selectTail(i, caretAfter(i, s));
    return false;
}

// Delete at level 2 follows the same rule as backspace but keeps the caret in place: the text
// without the deleted part must be an entry, or the part before the caret is completed again. True
// lets the combo delete a fully selected text.
bool ComboSelect::keyDownLevel2Delete() {
    const QString T = Text();
    const int len = static_cast<int>(T.size());
    const int s = selStart();
    const int l = selLength();
    const QString p = T.left(s);
    if (l >= 1) {
        if (l == len) return true;
        if (!chooseWhole(p + T.mid(s + l), s)) completeFrom(p, s);
        return false;
    }
    if (s == len || chooseWhole(p + T.mid(s + 1), s)) return false;
    if (p.isEmpty())
        edit()->setText(QString());
    else
        completeFrom(p, s);
    return false;
}

void ComboSelect::enterKey() {
    if (edit()->hasSelectedText()) edit()->setCursorPosition(static_cast<int>(Text().size()));
    if (changePending_) {
        // Cleared before the signal, so that a slot leading back here, or the timer still running,
        // does not raise Changed a second time. Changed precedes Accepted.
        changePending_ = false;
        emit Changed();
    }
    emit Accepted();
}

// Returns true when the key is dropped.
bool ComboSelect::handleKeyPress(QKeyEvent* e) {
    if (modHook::HookedCombo() == cbo_ && isCutOrPaste(e)) return true;
    // The original code is kept because slots of KeyDown may alter code; the comparisons below
    // tell a real key from one the host put in its place.
    const int originalCode = vbinput::vbKeyCode(e->key());
    int code = originalCode;
    int shift = vbinput::vbShift(e->modifiers());
    emit KeyDown(code, shift);
    // A key the host cleared that types nothing is dropped; a character still reaches KeyPress.
    if (code == 0 && originalCode != 0 && vbKeyAscii(e) == 0) return true;
    if (lockLevel_ == 2 && code == 46 && !keyDownLevel2Delete()) return true;
    // The host turned another key into Delete (46), so the deletion is done here, as the combo
    // would act on the original key.
    if (code == 46 && originalCode != 46) {
        edit()->del();
        return true;
    }
    const int originalAscii = vbKeyAscii(e);
    if (originalAscii == 0) return false;
    // Control keys (Ctrl+C and the like) type nothing the control completes.
    if ((e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && originalAscii != 8 &&
        originalAscii != 13)
        return false;
    int ascii = originalAscii;
    emit KeyPress(ascii);
    // A slot that sets the character to 0 cancels the key.
    if (ascii == 0) return true;
    bool pass = true;
    if (lockLevel_ == 1)
        pass = keyPressLevel1(ascii);
    else if (lockLevel_ == 2)
        pass = keyPressLevel2(ascii);
    if (!pass) return true;
    if (ascii == originalAscii) return false;
    // The host changed the character: the combo gets the changed one.
    if (ascii == 8)
        edit()->backspace();
    else if (ascii != 13)
        edit()->insert(QString(QChar(static_cast<char16_t>(ascii))));
    return true;
}

bool ComboSelect::eventFilter(QObject* watched, QEvent* e) {
    if (watched != cbo_ && watched != edit()) return QWidget::eventFilter(watched, e);
    switch (e->type()) {
        case QEvent::KeyPress:
            // Keys reach the combo or its edit field, whichever has the focus; the combo hands
            // its keys on to the field directly, so each key is handled once.
            return handleKeyPress(static_cast<QKeyEvent*>(e));
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            // Qt also sends releases while a key is held down; skipping them gives one KeyUp per
            // key.
            if (k->isAutoRepeat()) return false;
            int code = vbinput::vbKeyCode(k->key());
            int shift = vbinput::vbShift(k->modifiers());
            emit KeyUp(code, shift);
            return false;
        }
        case QEvent::FocusIn:
            // The hook is taken on gaining the focus and given back in focusLeft, so it follows
            // the control in use.
            if (watched == cbo_) modHook::HookCombo(cbo_);
            return false;
        case QEvent::FocusOut: {
            auto* f = static_cast<QFocusEvent*>(e);
            // The list dropping down takes the focus within the control.
            if (watched == cbo_ && f->reason() != Qt::PopupFocusReason) focusLeft();
            return false;
        }
        default:
            return false;
    }
}

void ComboSelect::cbo_Click() {
    if (suppressClick_) return;
    if (timerOn_) {
        // Each choice restarts the wait, so quick choices share one Changed: with an interval of
        // 300 ms and choices at 0, 100 and 200 ms, it comes at about 500 ms.
        tmr_->stop();
        tmr_->start();
        changePending_ = true;
    }
    emit Clicked();
}

void ComboSelect::tmr_Timer() {
    // QTimer repeats by default; stopping it makes each start fire once.
    tmr_->stop();
    if (changePending_) {
        changePending_ = false;
        emit Changed();
    }
}

void ComboSelect::focusLeft() {
    if (lockLevel_ == 1) {
        const QString trimmed = Text().trimmed();
        if (trimmed != Text()) edit()->setText(trimmed);
        // Leaving the field at level 1 turns text that matches an entry into that entry. select
        // may mark a change as owed, so this runs before the check below, which reports it at once
        // without waiting for the timer.
        const int i = FindItem(trimmed, true);
        if (i >= 0) select(i);
    }
    if (changePending_) {
        changePending_ = false;
        emit Changed();
    }
    if (modHook::HookedCombo() == cbo_) modHook::UnhookCombo();
    QCoreApplication::processEvents();
}

// ---- layout and stored properties ----

void ComboSelect::layoutCombo() {
    cbo_->setGeometry(0, 0, width(), cbo_->sizeHint().height());
    // The control takes the combo's natural height. The resize leads back here through resizeEvent
    // and ends there, because the heights then agree.
    if (height() != cbo_->height()) resize(width(), cbo_->height());
}

void ComboSelect::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutCombo();
}

void ComboSelect::ReadProperties(const PropertyBag& bag) {
    setLockLevel(bag.ReadProperty("LockLevel", 2).toLongLong());
    setChangedInterval(bag.ReadProperty("ChangedInterval", 0).toLongLong());
    setDateComplete(bag.ReadProperty("DateComplete", false).toBool());
    const QVariant font = bag.ReadProperty("Font");
    // Font and colours are set directly, not through their setters, so loading does not raise
    // PropertyChanged for them.
    cbo_->setFont(font.isValid() ? font.value<QFont>() : QWidget::font());
    backColor_ = static_cast<long>(bag.ReadProperty("BackColor", qlonglong(0x80000005u)).toLongLong());
    foreColor_ = static_cast<long>(bag.ReadProperty("ForeColor", qlonglong(0x80000008u)).toLongLong());
    QPalette p = cbo_->palette();
    p.setColor(QPalette::Base, vbcolor::ToQColor(backColor_));
    p.setColor(QPalette::Text, vbcolor::ToQColor(foreColor_));
    cbo_->setPalette(p);
}

void ComboSelect::WriteProperties(PropertyBag& bag) const {
    // The last argument of each call repeats the default used in ReadProperties; the two must be
    // changed together.
    bag.WriteProperty("LockLevel", qlonglong(lockLevel_), qlonglong(2));
    bag.WriteProperty("ChangedInterval", qlonglong(tmr_->interval()), qlonglong(0));
    bag.WriteProperty("DateComplete", dateComplete_, false);
    bag.WriteProperty("Font", cbo_->font(), QWidget::font());
    bag.WriteProperty("BackColor", qlonglong(backColor_), qlonglong(0x80000005u));
    bag.WriteProperty("ForeColor", qlonglong(foreColor_), qlonglong(0x80000008u));
}
