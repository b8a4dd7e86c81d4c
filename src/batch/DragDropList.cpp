/*
 * Reorders the rows of a flat list by drag and drop or by direct calls. Each move copies the rows
 * into a vector, changes their order there and gives it to arrange, which refills the list. A drag
 * carries only text naming the process, the list and a row, and ownDragSource checks it at enter,
 * move and drop. The press time and the marker position are what the mouse, drag and paint
 * handlers share.
 */
#include "batch/DragDropList.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

const char* const DragDropList::kRowsFormat = "application/x-lumarind-picture-rows";

namespace {

constexpr int kTwipsPerPixel = 15;
// A drag this close to the top or bottom edge of the rows scrolls one line.
constexpr int kScrollMarginTwips = 100;
constexpr int kSecondsPerDay = 86400;
// A drop sooner than this after the press is taken for a slipped click.
constexpr double kDropGuardSeconds = 1.5;
constexpr int kMaxOrder = 32767;

// Names this list in this process, so that another program's or another list's rows are
// told apart from ours.
QByteArray Owner(const DragDropList* list) {
    // The process id and the list's address, with one space between. The row number follows after
    // another space, which gives the three parts that ownDragSource expects.
    return QByteArray::number(static_cast<qlonglong>(::getpid())) + ' ' +
           QByteArray::number(reinterpret_cast<quintptr>(list));
}

bool Contains(const std::vector<QTreeWidgetItem*>& rows, const QTreeWidgetItem* row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

}  // namespace

DragDropList::DragDropList(QWidget* parent)
    : QTreeWidget(parent), clock_([] { return QTime::currentTime(); }) {
    setObjectName("lvDragDrop");
    setRootIsDecorated(false);
    setHeaderLabels({"Images added:", "Rotation:", "Effect:"});
    // 2000, 600 and 1000 twips, widened where the font needs more for the longest rotation
    // and effect names.
    const auto fits = [this](const char* text) { return fontMetrics().horizontalAdvance(text) + 16; };
    // Whole-number division gives 133, 40 and 66 pixels before any widening.
    header()->resizeSection(0, 2000 / kTwipsPerPixel);
    header()->resizeSection(1, std::max(600 / kTwipsPerPixel, fits("Rotate Right")));
    header()->resizeSection(2, std::max(1000 / kTwipsPerPixel, fits("Despeckle More")));
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The list draws its own marker and scrolls from dragMoveEvent, so the view's indicator and
    // timed scrolling would come on top of them.
    setDropIndicatorShown(false);
    setAutoScroll(false);
}

void DragDropList::SetClock(Clock clock) {
    // An empty function would throw when the next press calls it, so it stands for the system
    // clock.
    clock_ = clock ? std::move(clock) : Clock([] { return QTime::currentTime(); });
}

int DragDropList::TimeDiff(const QTime& start, const QTime& end) {
    int seconds = end.hour() * 3600 + end.minute() * 60 + end.second() -
                  (start.hour() * 3600 + start.minute() * 60 + start.second());
    // From 23:59:59 to 00:00:01 the difference is 1 - 86399 = -86398, and the added day makes it
    // 2.
    if (seconds < 0) seconds += kSecondsPerDay;
    return seconds;
}

void DragDropList::SetOrder(int value) {
    // Clamping comes before the comparison, so 40000 emits nothing when the index is already
    // 32767. No row moves in this method; it only sends the signal.
    value = std::clamp(value, 0, kMaxOrder);
    if (value == order_) return;
    order_ = value;
    emit orderChanged(value);
}

void DragDropList::KeepOrder(int value) {
    // No signal goes out, so a listener that moves rows on orderChanged is not set off.
    order_ = std::clamp(value, 0, kMaxOrder);
}

std::vector<QTreeWidgetItem*> DragDropList::rows() const {
    std::vector<QTreeWidgetItem*> out;
    out.reserve(static_cast<size_t>(topLevelItemCount()));
    for (int i = 0; i < topLevelItemCount(); ++i) out.push_back(topLevelItem(i));
    return out;
}

std::vector<QTreeWidgetItem*> DragDropList::SelectedRows() const {
    std::vector<QTreeWidgetItem*> out;
    for (QTreeWidgetItem* row : rows())
        if (row->isSelected()) out.push_back(row);
    return out;
}

void DragDropList::arrange(const std::vector<QTreeWidgetItem*>& order) {
    // Emptying the list loses the current row, the selection and the scroll position, so all three
    // are read first.
    QTreeWidgetItem* current = currentItem();
    const std::vector<QTreeWidgetItem*> selected = SelectedRows();
    const int scroll = verticalScrollBar()->value();
    {
        // The rows only change places: no row is newly current or clicked.
        const QSignalBlocker block(this);
        // The items now belong to no list. The order must hold each of them exactly once, or a row
        // left out would vanish and never be freed.
        invisibleRootItem()->takeChildren();
        addTopLevelItems(QList<QTreeWidgetItem*>(order.begin(), order.end()));
        // NoUpdate keeps the selection from changing along with the current row.
        if (current) setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        for (QTreeWidgetItem* row : selected) row->setSelected(true);
    }
    verticalScrollBar()->setValue(scroll);
    viewport()->update();
}

void DragDropList::MoveSelectedUp() {
    std::vector<QTreeWidgetItem*> order = rows();
    // Going downwards lets a run move as one: with B and C selected, A B C becomes B A C, then B C
    // A.
    for (size_t i = 1; i < order.size(); ++i)
        if (order[i]->isSelected() && !order[i - 1]->isSelected()) std::swap(order[i], order[i - 1]);
    arrange(order);
}

void DragDropList::MoveSelectedDown() {
    std::vector<QTreeWidgetItem*> order = rows();
    // Works from the end for the same reason. With three rows i is 2, then 1; with one row or none
    // the body never runs.
    for (size_t i = order.size(); i-- > 1;)
        if (order[i - 1]->isSelected() && !order[i]->isSelected()) std::swap(order[i], order[i - 1]);
    arrange(order);
}

void DragDropList::MoveRowTo(QTreeWidgetItem* row, int number) {
    std::vector<QTreeWidgetItem*> order = rows();
    const auto at = std::find(order.begin(), order.end(), row);
    if (at == order.end() || number < 1) return;
    order.erase(at);
    // Counted after the row is taken out, so it ends at the wanted number: with five rows, 3 gives
    // index 2, and 9 is cut to index 4, the end.
    const size_t to = std::min(static_cast<size_t>(number - 1), order.size());
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), row);
    arrange(order);
    setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    row->setSelected(true);
}

const QImage& DragDropList::Marker() {
    static const QImage marker = [] {
        QImage m(16, 16, QImage::Format_ARGB32);
        m.fill(Qt::transparent);
        // The arrowhead is 15 rows high with its point on the middle row; its columns go
        // through the six shades of blue from the base to the point.
        const QRgb shades[] = {0xFF086BDE, 0xFF086BD6, 0xFF0873DE, 0xFF087BDE, 0xFF088CE7, 0xFF0884DE};
        for (int y = 0; y < 15; ++y) {
            // The width is 1 at y 0, 8 at y 7 and 1 again at y 14. Columns 6 and 7 repeat the last
            // shade.
            const int width = 8 - std::abs(y - 7);
            for (int x = 0; x < width; ++x) m.setPixel(x, y, shades[std::min(x, 5)]);
        }
        return m;
    }();
    return marker;
}

int DragDropList::ownDragSource(const QMimeData* data) const {
    if (!data || !data->hasFormat(kRowsFormat)) return -1;
    const QList<QByteArray> parts = data->data(kRowsFormat).split(' ');
    if (parts.size() != 3 || parts[0] + ' ' + parts[1] != Owner(this)) return -1;
    bool ok = false;
    const int row = parts[2].toInt(&ok);
    // The count is checked now because the list may have changed since the drag began.
    return ok && row >= 0 && row < topLevelItemCount() ? row : -1;
}

QStringList DragDropList::mimeTypes() const {
    return {kRowsFormat};
}

QMimeData* DragDropList::mimeData(const QList<QTreeWidgetItem*>& items) const {
    // The rows themselves stay in the list; the drag carries only which list it began in and
    // the row that was current then.
    if (items.isEmpty() && !currentItem()) return nullptr;
    QTreeWidgetItem* source = currentItem() ? currentItem() : items.first();
    auto* data = new QMimeData;
    data->setData(kRowsFormat, Owner(this) + ' ' + QByteArray::number(indexOfTopLevelItem(source)));
    return data;
}

void DragDropList::mousePressEvent(QMouseEvent* event) {
    // Taken at the press and not at the start of the drag, so dropEvent's guard counts from the
    // button going down.
    pressTime_ = clock_();
    QTreeWidget::mousePressEvent(event);
}

void DragDropList::startDrag(Qt::DropActions supportedActions) {
    (void)supportedActions;
    QList<QTreeWidgetItem*> items = selectedItems();
    if (items.isEmpty() && currentItem()) items.append(currentItem());
    QMimeData* data = mimeData(items);
    if (!data) return;
    // The drop rearranges the rows itself, so nothing is removed when the drag ends.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    // exec returns when the drag is over, so this also clears the marker after a drag that ended
    // without a drop here.
    placeMarker(-1);
}

QTreeWidgetItem* DragDropList::rowAt(const QPoint& viewportPos) const {
    if (QTreeWidgetItem* row = itemAt(viewportPos)) return row;
    // Beside the last column is still the row.
    return itemAt(QPoint(std::max(0, columnViewportPosition(0)) + 1, viewportPos.y()));
}

void DragDropList::autoScroll(int viewportY) {
    // At the top, pixel 6 is 90 twips and scrolls, while pixel 7 is 105 and does not. In a view
    // 200 pixels high the lower zone begins at pixel 194.
    const int twips = viewportY * kTwipsPerPixel;
    if (twips <= kScrollMarginTwips)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (twips >= viewport()->height() * kTwipsPerPixel - kScrollMarginTwips)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void DragDropList::placeMarker(int top) {
    if (top == markerTop_) return;
    markerTop_ = top;
    viewport()->update();
}

void DragDropList::dragEnterEvent(QDragEnterEvent* event) {
    if (ownDragSource(event->mimeData()) < 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void DragDropList::dragMoveEvent(QDragMoveEvent* event) {
    if (ownDragSource(event->mimeData()) < 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    const QPoint at = event->position().toPoint();
    // Scrolling can change which row lies under the pointer, so it comes before the row is looked
    // up.
    autoScroll(at.y());
    const int half = Marker().height() / 2;
    if (QTreeWidgetItem* row = rowAt(at)) {
        // Half the marker is 8 pixels, so a row centred at y 50 puts its top at 42.
        placeMarker(visualItemRect(row).center().y() - half);
    } else if (topLevelItemCount() > 0) {
        const QRect last = visualItemRect(topLevelItem(topLevelItemCount() - 1));
        if (last.top() < at.y()) placeMarker(last.bottom() - half);
    }
}

void DragDropList::dragLeaveEvent(QDragLeaveEvent* event) {
    placeMarker(-1);
    event->accept();
}

void DragDropList::dropEvent(QDropEvent* event) {
    // Cleared before the checks, so a refused drop leaves no marker behind either.
    placeMarker(-1);
    const int source = ownDragSource(event->mimeData());
    if (source < 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // TimeDiff gives whole seconds: 0 and 1 are refused, and 2 is the first to pass. The drop is
    // already accepted, so the drag simply ends with the rows unchanged.
    if (!pressTime_.isValid() || TimeDiff(pressTime_, clock_()) < kDropGuardSeconds) return;

    std::vector<QTreeWidgetItem*> order = rows();
    QTreeWidgetItem* dragged = order[static_cast<size_t>(source)];
    // The selected rows go together, the dragged row among them.
    std::vector<QTreeWidgetItem*> block;
    for (QTreeWidgetItem* row : order)
        if (row->isSelected() || row == dragged) block.push_back(row);

    const QPoint at = event->position().toPoint();
    QTreeWidgetItem* target = rowAt(at);
    bool toEnd = false;
    if (!target) {
        // A valid source row means the list is not empty, so there is a last row.
        const QRect last = visualItemRect(order.back());
        if (last.top() >= at.y()) return;
        toEnd = true;
    } else if (Contains(block, target)) {
        return;
    }
    // Measured from the block's first row. With B and D selected in A B C D E, a drop on C lands
    // after it (A C B D E), and one on A lands before it (B D A C E).
    const bool below = toEnd || indexOfTopLevelItem(target) > indexOfTopLevelItem(block.front());
    order.erase(
        std::remove_if(order.begin(), order.end(), [&](QTreeWidgetItem* r) { return Contains(block, r); }),
        order.end());
    // Looked up only after the erase, which invalidates iterators. The target is not in the block,
    // so it is still found and the step past it stays in range.
    const auto insertAt =
        toEnd ? order.end() : std::find(order.begin(), order.end(), target) + (below ? 1 : 0);
    order.insert(insertAt, block.begin(), block.end());
    arrange(order);
    setCurrentItem(dragged, 0, QItemSelectionModel::NoUpdate);
    // arrange restores only the old selection, which may not have held the dragged row.
    for (QTreeWidgetItem* row : block) row->setSelected(true);
    if (toEnd) emit droppedBelowRows(indexOfTopLevelItem(dragged) + 1);
}

void DragDropList::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    // Drawn after the base class has painted, so the arrow lies over the rows.
    if (markerTop_ < 0) return;
    QPainter painter(viewport());
    painter.drawImage(QPoint(std::max(0, columnViewportPosition(0)), markerTop_), Marker());
}
