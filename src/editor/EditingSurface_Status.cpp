// The status bar's three panels: the help text for the active tool or the palette, the
// pointer's position and the size of the shape being dragged.
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <charconv>

#include "editor/EditingSurface.h"
#include "editor/PaintArea.h"
#include "editor/SurfaceWidgets.h"

namespace {

// The shortest decimal form that reads back as the same single-precision value.
QString Shortest(float v) {
    // With no format given, to_chars picks the shortest text that still reads back exactly, so 32
    // characters are ample for a float. It writes no terminating zero, which is why the length
    // comes from r.ptr: 12.5 fills four characters and 3.0 only one, "3".
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
}

}  // namespace

// Qt reports moves without a held button only to widgets that track the mouse, so tracking is
// switched on for the paint area and the swatches. The swatches also send their events through
// eventFilter, so they must exist before this runs.
void EditingSurface::buildStatusTracking() {
    picPaint->setMouseTracking(true);
    for (QWidget* w : lblColor) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    for (QWidget* w : {static_cast<QWidget*>(lblForeColor), static_cast<QWidget*>(lblFillColor)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

// The palette's swatches show their help while the pointer moves over them.
bool EditingSurface::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseMove) {
        // The two current-colour labels are told apart by pointer; whatever else is watched counts
        // as a palette swatch.
        if (watched == lblForeColor)
            ShowToolHelp(2, 0, 0, 0, false);
        else if (watched == lblFillColor)
            ShowToolHelp(3, 0, 0, 0, false);
        else
            ShowToolHelp(1, 0, 0, 0, false);
    }
    // The event is only observed: returning true here would keep it from the swatch itself.
    return QWidget::eventFilter(watched, e);
}

// Picks the text from the active tool and, for some tools, from the work in progress. ShowToolHelp
// asks afresh on each call of kind 0, so the text follows a press or a finished shape without
// being stored.
QString EditingSurface::ToolHelpText() const {
    const bool held = mMouseDown;
    switch (mActiveTool) {
        case SelectArea:
            // Tested before the held button, so the copy hint also shows during a press. A Ctrl
            // press leaves this flag set in picSelect_MouseDown, and the release clears it.
            if (mSelectionUnmoved) return "Press and hold down CTRL before moving the selection to copy it";
            if (held) return "Press and hold down SHIFT to select a square part";
            return "Selects a rectangular part of the picture to move or delete";
        case PickColor:
            return "Picks up a foreground color (click) or background color (right-click) "
                   "from the picture for drawing";
        case Eraser:
            return "Erases a partion of the picture using the selected eraser width";
        case Fill:
            return "Fills an area";
        case Pencil:
            return "Draws using a pencil with the selected dot size";
        case Line:
            if (held)
                return "Press and hold down CTRL to draw a horizontal or vertical line; "
                       "SHIFT to draw a 45-degree line";
            return "Draws a straight line with the selected line width";
        case Rectangle:
            if (held) return "Press and hold down SHIFT to draw a square";
            return "Draws a rectangle with the selected outline width and fill style";
        case Ellipse:
            if (held) return "Press and hold down SHIFT to draw a circle";
            return "Draws an ellips with the selected outline width and fill style";
        case Text:
            // isHidden tells whether the box itself was hidden, whereas isVisible would also be
            // false while the window around it is not shown.
            if (txtText && !txtText->isHidden())
                return "Press ENTER or double-click to finish inserting the text";
            return "Insert text into the picture";
        case Arrow:
            if (held)
                return "Press and hold down CTRL to draw a horizontal or vertical arrow; "
                       "SHIFT to draw a 45-degree arrow";
            return "Draws an arrow with the selected arrow width";
        case AirBrush:
            return "Draws using an airbrush with the selected airbrush size";
        case RoundedRectangle:
            if (held) return "Press and hold down SHIFT to draw a rounded-square";
            return "Draws a rounded rectangle with the selected outline width and fill style";
        case Polygon:
            // A polygon stays open between presses, so its own flag decides here and not the mouse
            // button.
            if (mPolygonActive) return "Press ENTER or double-click to finish drawing the polygon";
            return "Draws a polygon with the selected outline width and fill area";
        case Curve:
            if (!curveOpen()) return "Draws a bezier curve with the selected curve width";
            return "Press ENTER or double-click to finish drawing the curve";
        case FilterBrush:
            return "Apply the selected filter to the image";
        case Zoom:
            return "Zoom in or zoom out the image 1.25x (press and hold down CTRL to zoom out)";
        case Brush:
            return "Draws using a brush with the selected shape";
        case Hand:
            return "Pan to see other part of the picture";
        default:
            return QString();
    }
}

// Kind 0 describes the active tool and is the only one to use X and Y; 1 to 3 are the palette's
// hints, and 4 and 5 are progress texts that use Percent. Clear empties the panels and ignores the
// rest.
void EditingSurface::ShowToolHelp(int Kind, float X, float Y, int Percent, bool Clear) {
    if (Clear) {
        for (QLabel* panel : staPanels) panel->clear();
        return;
    }
    switch (Kind) {
        case 0:
            // A tool number outside the range leaves the former text standing.
            if (mActiveTool >= 0 && mActiveTool < kToolCount) staPanels[0]->setText(ToolHelpText());
            break;
        case 1:
            staPanels[0]->setText(
                "Click to set the foreground color; Right-click to set the background color");
            break;
        case 2:
            staPanels[0]->setText("Double-click to set the foreground color with custom color");
            break;
        case 3:
            staPanels[0]->setText("Double-click to set the background color with custom color");
            break;
        case 4:
            // Only a percent sign followed by a place number is replaced, so the second one stays:
            // 40 gives "Filtering... (40% complete)".
            staPanels[0]->setText(QString("Filtering... (%1% complete)").arg(Percent));
            break;
        case 5:
            staPanels[0]->setText(QString("Retrieving color information... (%1% complete)").arg(Percent));
            break;
        default:
            staPanels[0]->clear();
            break;
    }
    // Palette hints and progress have no picture point, so position and size go blank.
    if (Kind != 0) {
        staPanels[1]->clear();
        staPanels[2]->clear();
        return;
    }
    const int t = mActiveTool;
    // Only shapes spanned by a single drag have a size to show; the position panel keeps its last
    // text meanwhile. Polygon and Curve fall through to the position.
    if (mMouseDown && (t == SelectArea || t == Line || t == Rectangle || t == Ellipse || t == Arrow ||
                       t == RoundedRectangle)) {
        // The difference is signed: a drag from (10, 10) to (4, 25) shows "-6x15".
        staPanels[2]->setText(QString("%1x%2").arg(mEndX - mStartX).arg(mEndY - mStartY));
    } else {
        staPanels[1]->setText(Shortest(X) + "," + Shortest(Y));
        staPanels[2]->clear();
    }
}
