#pragma once
// Small controls of the editing surface: the colour swatches, the option panels (drawn and
// hit-tested in twips, as the panels are laid out) and the curve handles.
#include <QColor>
#include <QWidget>
#include <functional>

// A bordered colour square. Its colour is the fore or fill colour for the two big swatches.
class Swatch : public QWidget {
public:
    explicit Swatch(const QColor& color, QWidget* parent = nullptr);
    QColor color() const { return color_; }
    void setColor(const QColor& c);
    std::function<void(int button)> onPress;
    std::function<void()> onDoubleClick;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QColor color_;
};

// A panel of the tool column whose drawing and presses are the surface's, in twips.
class OptionPanel : public QWidget {
public:
    OptionPanel(int widthTwips, int heightTwips, QWidget* parent = nullptr);
    std::function<void(QPainter& p)> onPaint;               // painter scaled to twips
    std::function<void(int button, int x, int y)> onPress;  // x, y in twips

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
};

// One of the curve's four handles: a small bordered square in the paint area.
class BezierHandle : public QWidget {
public:
    explicit BezierHandle(QWidget* parent);
    std::function<void(QPoint global)> onPress, onMove;
    std::function<void()> onRelease;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// Twips per screen pixel.
inline constexpr int kTwipsPerPixel = 15;
