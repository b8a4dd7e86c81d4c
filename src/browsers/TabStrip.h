#pragma once
// The browsers' tab strip: tabs numbered from 1, each with a caption and an image key ("On"
// or "Off"), laid out in one row or, with MultiRow, wrapped into as many rows as the width
// needs (Qt's tab bar draws one row only). Below the rows lies the client area that the
// window covers with its preview.
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <vector>

class TabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr, const QString& name = QString());

    int Count() const { return int(tabs_.size()); }
    QString Caption(int index) const;
    void SetCaption(int index, const QString& caption);
    QString Image(int index) const;
    void SetImage(int index, const QString& key);
    // Adds a tab at the end.
    void Add(const QString& caption);
    // Removes a tab; when it was the selected one, no tab is selected afterwards.
    void Remove(int index);

    // The selected tab, 0 when none.
    int Selected() const { return selected_; }
    // Selects a tab: BeforeClick, then Click, only when the selection really changes.
    void SetSelected(int index);

    bool MultiRow() const { return multiRow_; }
    void SetMultiRow(bool on);
    int Rows() const;

    // A tab's rectangle in the strip, and the area below the tab rows.
    QRect TabRect(int index) const;
    QRect ClientRect() const;
    // The tab at a point of the strip, 0 when none.
    int TabAt(const QPoint& point) const;

    // The images of the tab keys "On" and "Off".
    static QPixmap KeyImage(const QString& key);

signals:
    void BeforeClick();
    void Click();
    // Key code and shift state (Shift 1, Ctrl 2, Alt 4), for Ctrl+Tab.
    void KeyDown(int KeyCode, int Shift);
    // Button (left 1, right 2, middle 4), shift state and position in pixels.
    void MouseDown(int Button, int Shift, int X, int Y);
    void MouseUp(int Button, int Shift, int X, int Y);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Tab {
        QString caption;
        QString image;
        QRect rect;
    };
    void layoutTabs();
    int tabHeight() const;
    bool valid(int index) const { return index >= 1 && index <= Count(); }

    std::vector<Tab> tabs_;
    int selected_ = 0;
    bool multiRow_ = false;
};
