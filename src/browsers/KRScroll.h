#pragma once
// The picture-open browser's scroll bar: a plain scroll bar with the contract the window relies
// on. Position, largest position, enabled flag, small and large step and the overlap (twips at
// the bar's far end left free for the crossing bar) can be set and read back; MoveBy keeps the
// position within 0 and the largest position. A position change raises Change, or Scroll while
// the user drags the thumb. A key pressed on the bar is reported through KeyDown first; a key
// code set to 0 there is not acted on by the bar. A wheel turn raises MouseWheel with the
// signed count of steps (down is positive) and does not move the bar by itself.
#include <QWidget>

class QScrollBar;

class KRScroll : public QWidget {
    Q_OBJECT
public:
    KRScroll(Qt::Orientation orientation, QWidget* parent, const QString& name);

    long Value() const;
    void SetValue(long value);
    long Max() const;
    void SetMax(long max);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool on) { setEnabled(on); }
    long SmallChange() const;
    void SetSmallChange(long step);
    long LargeChange() const;
    void SetLargeChange(long step);
    long Overlap() const { return overlap_; }
    void SetOverlap(long twips);
    void MoveBy(long amount);

    // The bar itself, which takes the focus and the keys.
    QScrollBar* Bar() const { return bar_; }

signals:
    void Change();
    void Scroll();
    void KeyDown(int& KeyCode, int Shift);
    void MouseWheel(int Buttons, int Steps, int Shift);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void placeBar();

    QScrollBar* bar_;
    long overlap_ = 0;
};
