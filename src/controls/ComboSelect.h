#pragma once
// A combo box that completes typed text from its list (the completed tail selected), can keep
// the text to the list's entries (LockLevel), and reports a choice once the user has stopped
// choosing for ChangedInterval milliseconds (Changed). For lists of dates it steps over the
// "/" separators (DateComplete). While it has the focus, cut, paste and the context menu do
// nothing in its edit field or its list.
#include <QVariant>
#include <QWidget>
#include <optional>

#include "controls/PropertyBag.h"

class QComboBox;
class QLineEdit;
class QTimer;

class ComboSelect : public QWidget {
    Q_OBJECT
public:
    explicit ComboSelect(QWidget* parent = nullptr);
    ~ComboSelect() override;

    // Adds Item at the end; an ItemData other than -1 becomes the entry's item data.
    void AddItem(const QString& Item, long ItemData = -1);
    long BackColor() const { return backColor_; }
    void setBackColor(long color);
    // A negative interval is taken as 0, which turns the delayed Changed off.
    long ChangedInterval() const;
    void setChangedInterval(long interval);
    void Clear();
    bool DateComplete() const { return dateComplete_; }
    void setDateComplete(bool on) { dateComplete_ = on; }
    bool DropDown() const;
    void setDropDown(bool show);
    // The drop-down list's width in pixels; never narrower than the combo.
    int DropDownWidth() const;
    void setDropDownWidth(int width);
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool on);
    QFont Font();
    void setFont(const QFont& font);
    long ForeColor() const { return foreColor_; }
    void setForeColor(long color);
    int ListCount() const;
    // 0 and 3: no completion; 1: completion, free text trimmed when the focus leaves;
    // 2: completion, typed text kept to the beginnings of entries. Clamped to 0..3.
    long LockLevel() const { return lockLevel_; }
    void setLockLevel(long level);
    // Removes the selected entry; nothing when none is selected.
    void RemoveItem();
    // Selects the entry whose text equals the current text, ignoring case.
    void SelectCurrent();
    // An integer selects that index when it is in range; a text selects the entry equal to it.
    void SelectItem(const QVariant& Item);
    // Selects the first entry whose item data equals Value.
    void SelectValue(long Value);
    QString Text() const;
    // Empties the text, then raises KeyUp(0, 0), KeyDown(0, 0) and KeyPress(0).
    void TextClear();
    // The selected entry's item data; nullopt (Null) when no entry is selected.
    std::optional<long> Value() const;
    // nullopt empties the text and the selection without a Clicked; a number selects the first
    // entry with that item data, or none.
    void setValue(std::optional<long> value);

    bool TimerOn() const { return timerOn_; }
    bool ChangePending() const { return changePending_; }
    // The index of the entry the text shows, or -1 when the text is not the selected entry's.
    int ListIndex() const;
    QComboBox* cbo() const { return cbo_; }
    QTimer* tmr() const { return tmr_; }
    // The timer's tick: settles a pending choice.
    void tmr_Timer();

    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

signals:
    void Change();
    void Changed();
    void Clicked();
    void Accepted();
    // The host may change the key code or the character before the control acts on it.
    void KeyDown(int& KeyCode, int& Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int& Shift);
    // A persisted property changed ("BackColor", "ForeColor", "Font").
    void PropertyChanged(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QLineEdit* edit() const;
    // The search of the combo's list: exact (whole text) or prefix, ignoring case; -1 for none.
    int FindItem(const QString& text, bool exact) const;
    // Makes entry i the selected one, its text the combo's text, and reports the click.
    void select(int i);
    // Caret at `start` with the next `length` characters selected.
    void setSel(int start, int length);
    void selectTail(int i, int caret);
    int caretAfter(int i, int s) const;
    // The caret (the selection's start) and the length of the selection in the edit field.
    int selStart() const;
    int selLength() const;
    // Selects the entry whose whole text is `text`, caret at `caret`, nothing selected.
    bool chooseWhole(const QString& text, int caret);
    // Selects the first entry beginning with `prefix`, the text after `caret` selected.
    bool completeFrom(const QString& prefix, int caret);
    // The level rules for one character; true when the combo is to handle it.
    bool keyPressLevel1(int c);
    bool keyPressLevel2(int c);
    bool keyDownLevel2Delete();
    void enterKey();
    bool handleKeyPress(QKeyEvent* e);
    void cbo_Click();
    void focusLeft();
    void layoutCombo();

    QComboBox* cbo_ = nullptr;
    QTimer* tmr_ = nullptr;
    long lockLevel_ = 2;
    bool dateComplete_ = false;
    bool timerOn_ = false;
    bool changePending_ = false;
    bool suppressClick_ = false;
    long backColor_ = static_cast<long>(0x80000005u);
    long foreColor_ = static_cast<long>(0x80000008u);
};

namespace modHook {
// Filters the combo's edit field and list so that cut, paste and the context menu do nothing;
// only one combo is filtered at a time, and a second call while one is filtered does nothing.
void HookCombo(QComboBox* combo);
void UnhookCombo();
// The filtered combo, or nullptr.
QComboBox* HookedCombo();
}  // namespace modHook
