#pragma once
// A flat progress bar: the filled part from the left in the bar colour, the rest in the
// background colour. No text, no segments. Colours are 0x00BBGGRR or system colour values.
#include <QColor>
#include <QFrame>
#include <optional>

#include "controls/PropertyBag.h"

class ucProgress : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE setValue)
public:
    // A new bar carries the stored defaults and its brushes, as a bar placed on a window does.
    explicit ucProgress(QWidget* parent = nullptr);

    int BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int value);
    long BackColor() const { return backColor_; }
    void setBackColor(long value);
    long ForeColor() const { return foreColor_; }
    void setForeColor(long value);
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool value) { QFrame::setEnabled(value); }
    int Max() const { return max_; }
    void setMax(int value) { max_ = value < 1 ? 1 : value; }
    int Value() const { return value_; }
    void setValue(int value);

    long long BarWidth() const { return barWidth_; }
    // How often the bar has been painted, so callers can see that an unchanged width skips it.
    int PaintCount() const { return paintCount_; }

    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

signals:
    void Click();
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void UpdateBarBrush();
    void UpdateBackBrush();
    void CalcBarWidth();
    void CalcRects();
    void ApplyBorderStyle();
    void paint();

    int borderStyle_ = 2;
    long backColor_ = static_cast<long>(0x8000000Fu);
    long foreColor_ = static_cast<long>(0x8000000Du);
    int max_ = 100;
    int value_ = 0;
    QRect barRect_, restRect_;
    long long barWidth_ = 0;
    long long paintedWidth_ = 0;
    std::optional<QColor> barBrush_, backBrush_;
    bool pressed_ = false;
    int paintCount_ = 0;
};
