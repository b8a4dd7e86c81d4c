#pragma once
// The wizard's picture list: a report list of pictures ("Images added:", "Rotation:",
// "Effect:", the caption in the first column's user data) whose rows move as items, so that
// every field of a row goes with it. The user reorders it by dragging rows inside it; drags
// from anywhere else are refused. A drop less than 1.5 seconds after the press does nothing,
// a drag near the top or bottom edge scrolls one line, and an arrow beside the row under the
// pointer marks where the rows will go. Every move keeps the moved rows selected and in their
// order, as one block.
#include <QImage>
#include <QTime>
#include <QTreeWidget>
#include <functional>
#include <vector>

class DragDropList : public QTreeWidget {
    Q_OBJECT
public:
    explicit DragDropList(QWidget* parent = nullptr);

    // The time of day; tests set their own clock.
    using Clock = std::function<QTime()>;
    void SetClock(Clock clock);
    // Whole seconds from `start` to `end` (the second boundaries between them), with a day
    // added when that is negative, so that a press before midnight and a drop after it count.
    static int TimeDiff(const QTime& start, const QTime& end);

    // The order index: a row number kept with the list, 0 to 32767. A new value moves the
    // current row to that number (the last row at most) and selects it.
    int Order() const { return order_; }
    void SetOrder(int value);
    // Sets the index without moving any row.
    void KeepOrder(int value);

    // The selected rows in list order.
    std::vector<QTreeWidgetItem*> SelectedRows() const;
    // Each run of selected rows moves one row up (down) when a row not selected lies above
    // (below) it; a run at the top (bottom) stays.
    void MoveSelectedUp();
    void MoveSelectedDown();
    // Moves `row` to `number` (1-based, the last row at most); it becomes current and selected.
    void MoveRowTo(QTreeWidgetItem* row, int number);

    // Where the drop marker stands (viewport y of its top), or -1 when none is shown.
    int MarkerTop() const { return markerTop_; }
    // The marker: a right-pointing blue arrowhead, 16 x 16, transparent around it.
    static const QImage& Marker();
    // The drag's data format; only drags carrying this list's own rows are taken.
    static const char* const kRowsFormat;

signals:
    // The order index took a new value.
    void orderChanged(int value);
    // Rows dropped below the last row; `number` is the dragged row's new number.
    void droppedBelowRows(int number);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The dragged row's number (0-based) when the drag carries this list's rows, else -1.
    int ownDragSource(const QMimeData* data) const;
    QTreeWidgetItem* rowAt(const QPoint& viewportPos) const;
    void autoScroll(int viewportY);
    void placeMarker(int top);
    // Puts the rows in `order` (a reordering of all rows), keeping selection, current row and
    // scroll position.
    void arrange(const std::vector<QTreeWidgetItem*>& order);
    std::vector<QTreeWidgetItem*> rows() const;

    Clock clock_;
    QTime pressTime_;
    int order_ = 0;
    int markerTop_ = -1;
};
