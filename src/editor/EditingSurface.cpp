// The surface's controls, their layout and the tool switch.
#include "editor/EditingSurface.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/VbInput.h"
#include "editor/PaintArea.h"
#include "editor/SurfaceWidgets.h"

namespace {

// Indexed by EditingSurface::Tool, as is kToolCaptions below, so both lists must keep the enum's
// order: entry 14 is FilterBrush, entry 16 Brush. A list that is too short still compiles and
// leaves null pointers at its end.
const char* const kToolNames[EditingSurface::kToolCount] = {
    "Select Area", "Pick Color", "Eraser",       "Fill",  "Pencil",    "Line",
    "Rectangle",   "Ellipse",    "Text",         "Arrow", "Air Brush", "Rounded Rectangle",
    "Polygon",     "Curve",      "Filter Brush", "Zoom",  "Brush",     "Hand"};

// Short captions on the buttons, in place of the design's pictures.
const char* const kToolCaptions[EditingSurface::kToolCount] = {
    "Sel", "Pick", "Eras", "Fill", "Pen", "Line", "Rect", "Ell",  "Txt",
    "Arr", "Air",  "RRct", "Poly", "Crv", "FBr",  "Zoom", "Brsh", "Hand"};

// Rows of the tool column, left and right button of each.
const int kToolGrid[9][2] = {{0, 15}, {1, 3}, {4, 2}, {10, 14}, {5, 9}, {6, 11}, {7, 12}, {8, 13}, {16, 17}};

// A tool button that reports its press before it is checked.
class ToolButton : public QToolButton {
public:
    // Made without a parent; the button gets one when its grid joins the tool frame's layout.
    ToolButton(EditingSurface* s, int index) : surface_(s), index_(index) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // The tool changes on the press, while optTools_Click is bound to clicked, which Qt sends
        // on release. By then mActiveTool already holds the new tool, and optTools_Click relies on
        // that.
        surface_->optTools_MouseDown(index_, vbinput::vbButton(e->button()));
        QToolButton::mousePressEvent(e);
    }

private:
    EditingSurface* surface_;
    int index_;
};

}  // namespace

// The order matters: setPicture, called within buildControls, needs picPaint, and optTools_Click
// comes last because it touches the tool buttons, the option panels and picPaint. With the default
// Pencil it shows the dot sizes and hides the fill panel and the brush picker. host_ is still null
// throughout, since a window can call setHost only afterwards, so whatever runs from here must
// cope without a host.
EditingSurface::EditingSurface(QWidget* parent) : QWidget(parent) {
    buildMenus();
    buildControls();
    buildCommands();
    ClearImageBuffers();
    optTools_Click(mActiveTool);
}

// Defined here and not in the header because printer_ is a unique_ptr to QPrinter, which the
// header only forward-declares; deleting it needs the full type.
EditingSurface::~EditingSurface() = default;

// Refers to the live image, so the contents change with later edits; copy the QImage to keep a
// state.
const QImage& EditingSurface::Picture() const {
    return picPaint->image;
}

// Writing through this reference neither repaints nor takes a snapshot; the caller has to see to
// both.
QImage& EditingSurface::Image() {
    return picPaint->image;
}

void EditingSurface::setPicture(const QImage& picture) {
    // The conversion drops any alpha channel, so the drawing code meets one pixel format whatever
    // was loaded.
    picPaint->image = picture.convertToFormat(QImage::Format_RGB32);
    picPaint->fitToImage();
    picPaint->update();
}

void EditingSurface::buildMenus() {
    mnuFormat = new QMenu("F&ormat", this);
    mnuBorderStyle = mnuFormat->addMenu("&Border Style");
    const char* bs[5] = {"&Solid", "&Dash", "D&ot", "D&ashDot", "Da&shDotDot"};
    for (int i = 0; i < 5; ++i) {
        // The position in the list is the style number handed to the handler, so reordering the
        // captions changes what each item selects.
        mnuBS[i] = mnuBorderStyle->addAction(bs[i], this, [this, i] { mnuBS_Click(i); });
        mnuBS[i]->setCheckable(true);
    }
    // Matches the initial mBorderStyle of 0, as the first fill style's check below matches
    // mFillStyle.
    mnuBS[0]->setChecked(true);
    mnuFillStyle = mnuFormat->addMenu("Fi&ll Style");
    const char* fs[8] = {"&Solid",         "&Transparent",       "&Horizontal Line",
                         "&Vertical Line", "&Downward Diagonal", "&Upward Diagonal",
                         "&Cross",         "Diagona&l Cross"};
    for (int i = 0; i < 8; ++i) {
        mnuFS[i] = mnuFillStyle->addAction(fs[i], this, [this, i] { mnuFS_Click(i); });
        mnuFS[i]->setCheckable(true);
    }
    mnuFS[0]->setChecked(true);
    // Hidden but not removed: the slot keeps the later styles at their numbers, so Horizontal Line
    // stays 2 and Diagonal Cross 7.
    mnuFS[1]->setVisible(false);
    mnuFormat->addSeparator();
    mnuForegroundColor =
        mnuFormat->addAction("F&oreground Color...", this, [this] { lblForeColor_DblClick(); });
    mnuFillColor = mnuFormat->addAction("Fi&ll Color...", this, [this] { lblFillColor_DblClick(); });

    mnuUndo = new QAction("&Undo", this);
    mnuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuRedo = new QAction("&Redo", this);
    mnuRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    for (QAction* a : {mnuUndo, mnuRedo}) {
        // The shortcut works only while the focus is on the surface or one of its children, so
        // surfaces in different windows do not answer each other's Ctrl+Z. This context goes by
        // the widgets an action was added to, which is why addAction below is needed even though
        // no menu is filled here.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setEnabled(false);
        addAction(a);
    }
    connect(mnuUndo, &QAction::triggered, this, [this] { mnuUndo_Click(); });
    connect(mnuRedo, &QAction::triggered, this, [this] { mnuRedo_Click(); });
    buildEffectMenus();
}

void EditingSurface::buildControls() {
    picPaint = new PaintArea(this);
    paintScroll = new QScrollArea(this);
    paintScroll->setWidget(picPaint);
    // Keeps the scroll area from stretching picPaint to the view, so the paint area's size stays
    // its own.
    paintScroll->setWidgetResizable(false);
    paintScroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    paintScroll->setBackgroundRole(QPalette::Mid);
    hscPaint = paintScroll->horizontalScrollBar();
    vscPaint = paintScroll->verticalScrollBar();
    for (int i = 0; i < 4; ++i) {
        auto* h = new BezierHandle(picPaint);
        h->onPress = [this, i](QPoint g) { bezierHandle_MouseDown(i, g); };
        h->onMove = [this, i](QPoint g) { bezierHandle_MouseMove(i, g); };
        h->onRelease = [this] { bezierHandle_MouseUp(); };
        imgBezier[i] = h;
    }

    // The design's paint area: 6400 x 6000 twips, white.
    QImage blank(6400 / kTwipsPerPixel, 6000 / kTwipsPerPixel, QImage::Format_RGB32);
    // A new QImage of a given size has undefined pixels until it is filled.
    blank.fill(Qt::white);
    setPicture(blank);

    sta = new QStatusBar(this);
    sta->setSizeGripEnabled(false);
    for (auto*& panel : staPanels) {
        panel = new QLabel(sta);
        sta->addWidget(panel, 1);
    }

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(buildToolFrame());
    middle->addWidget(paintScroll, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The stretch of 1 gives all spare height to the tools and the paint area; the palette and the
    // status bar get none of it.
    outer->addLayout(middle, 1);
    outer->addWidget(buildPalette());
    outer->addWidget(sta);
}

QWidget* EditingSurface::buildToolFrame() {
    fraTools = new QWidget(this);
    fraTools->setObjectName("fraTools");
    auto* column = new QVBoxLayout(fraTools);
    column->setContentsMargins(2, 2, 2, 2);
    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 2; ++col) {
            // Turns a grid cell into a tool number: row 1, column 1 gives 3, Fill. The grid must
            // name each tool once, because a missing number would leave a null pointer in optTools
            // for optTools_Click to follow.
            const int i = kToolGrid[row][col];
            auto* b = new ToolButton(this, i);
            b->setObjectName(QString("optTools%1").arg(i));
            b->setToolTip(kToolNames[i]);
            b->setText(kToolCaptions[i]);
            b->setCheckable(true);
            // Exclusive among buttons with the same parent, so all the tool buttons must end up in
            // the same widget.
            b->setAutoExclusive(true);
            b->setFixedSize(390 / kTwipsPerPixel, 375 / kTwipsPerPixel);
            QFont small = b->font();
            small.setPointSizeF(small.pointSizeF() * 0.7);
            b->setFont(small);
            connect(b, &QToolButton::clicked, this, [this, i] { optTools_Click(i); });
            optTools[i] = b;
            grid->addWidget(b, row, col);
        }
    optTools[Pencil]->setChecked(true);
    // Joining the column's layout makes fraTools the parent of the buttons, which until now had
    // none.
    column->addLayout(grid);

    // Every tool's panels have their room from the start, so that choosing a tool never changes
    // the column's height (which would grow the window and move the palette under the
    // pointer): the dot sizes keep theirs while hidden, and the fill panel and the brush
    // picker share one place as large as the larger of them.
    fraOptDot = new OptionPanel(660, 1215, fraTools);
    fraOptDot->setObjectName("fraOptDot");
    QSizePolicy keepRoom = fraOptDot->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    fraOptDot->setSizePolicy(keepRoom);
    fraOptDot->onPress = [this](int b, int x, int y) { fraOptDot_MouseDown(b, x, y); };
    // Has no layout, so both panels stay at its top left corner, one over the other. That works
    // because optTools_Click never shows them together.
    auto* sharedPlace = new QWidget(fraTools);
    sharedPlace->setObjectName("fraFillOrBrush");
    fraOptFill = new OptionPanel(705, 1110, sharedPlace);
    fraOptFill->setObjectName("fraOptFill");
    fraOptFill->onPress = [this](int b, int x, int y) { fraOptFill_MouseDown(b, x, y); };
    fraBrush = new OptionPanel(660, 1545, sharedPlace);
    fraBrush->setObjectName("fraBrush");
    fraBrush->onPress = [this](int, int x, int y) {
        // The ten stamps stand in two columns and five rows of cells 255 twips square.
        for (int i = 0; i < 10; ++i) {
            // Stamp i stands in column i % 2 and row i / 2, and its cell starts 60 twips left of
            // and above the picture. Stamp 3 covers x 345 to 599 and y 420 to 674, so a press at
            // (350, 430) picks it. The cells do not overlap, and a press in a gap between them
            // picks nothing. fraBrush->onPaint uses the same numbers for its highlight, so change
            // both together.
            const int left = (i % 2 == 0 ? 120 : 405) - 60, top = 210 + (i / 2) * 270 - 60;
            if (x >= left && x < left + 255 && y >= top && y < top + 255) imgBrush_MouseDown(i);
        }
    };
    fraOptDot->onPaint = [this](QPainter& p) {
        // Each row holds diameter, left and top in twips, indexed by mDotSize.
        static const int kDot[8][3] = {{30, 195, 270}, {45, 435, 255},  {60, 165, 495},  {75, 420, 495},
                                       {90, 150, 730}, {105, 405, 715}, {120, 140, 970}, {135, 390, 960}};
        // Drawn before the dots so that it lies beneath them. For mDotSize 5 the square starts at
        // (325, 650), around the dot at (405, 715).
        p.fillRect(QRect(75 + (mDotSize % 2) * 250, 150 + (mDotSize / 2) * 250, 255, 255),
                   palette().color(QPalette::Highlight));
        for (int i = 0; i < 8; ++i) {
            const QColor c = i == mDotSize ? Qt::white : Qt::black;
            p.setPen(c);
            p.setBrush(c);
            p.drawEllipse(QRect(kDot[i][1], kDot[i][2], kDot[i][0], kDot[i][0]));
        }
    };
    fraOptFill->onPaint = [this](QPainter& p) {
        static const int kTop[3] = {150, 465, 780};
        static const QPoint kRect[3] = {{140, 210}, {135, 525}, {140, 840}};
        // mFillOption indexes kTop unchecked, so it must stay within 0 to 2.
        p.fillRect(QRect(60, kTop[mFillOption], 570, 275), palette().color(QPalette::Highlight));
        for (int i = 0; i < 3; ++i) {
            const QRect r(kRect[i], QSize(420, 150));
            // Option 0 is outline only, 1 outline and filling, 2 filling only. Option 2 has no
            // outline to turn white, so the highlight bar alone marks it as chosen.
            if (i > 0) p.fillRect(r, QColor(0x80, 0x80, 0x80));
            if (i < 2) {
                p.setPen(QPen(i == mFillOption ? Qt::white : Qt::black, 15));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
        }
    };
    fraBrush->onPaint = [this](QPainter& p) {
        for (int i = 0; i < 10; ++i) {
            const int left = i % 2 == 0 ? 120 : 405, top = 210 + (i / 2) * 270;
            if (i == mBrushShape)
                p.fillRect(QRect(left - 60, top - 60, 255, 255), palette().color(QPalette::Highlight));
            // The stamp's own 9 x 9 picture: the stamp drawn at radius 4 around its centre.
            QImage stamp(9, 9, QImage::Format_ARGB32);
            // Clears the undefined pixels and lets the highlight show through around the shape.
            stamp.fill(Qt::transparent);
            QPainter s(&stamp);
            s.setPen(Qt::black);
            s.setBrush(i == 0 || i == 1 ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
            // Centre 4 and radius 4 reach from pixel 0 to pixel 8, the full nine.
            const int c = 4, r = 4;
            switch (i) {
                case 0:
                    s.fillRect(0, 0, 9, 9, Qt::black);
                    break;
                case 1:
                    s.drawEllipse(QPoint(c, c), r, r);
                    break;
                case 2:
                    // An outline drawn with a one-pixel pen covers one pixel more than the given
                    // size, so 8 fills the 9 x 9 picture where fillRect above needs 9.
                    s.drawRect(0, 0, 8, 8);
                    break;
                case 3:
                    s.setBrush(Qt::NoBrush);
                    s.drawEllipse(QPoint(c, c), r, r);
                    break;
                case 4:
                    s.drawLine(0, c, 8, c);
                    s.drawLine(c, 0, c, 8);
                    break;
                case 5:
                    s.drawLine(0, 8, 8, 0);
                    s.drawLine(0, 0, 8, 8);
                    break;
                case 6:
                    s.drawLine(0, 8, 8, 0);
                    break;
                case 7:
                    s.drawLine(0, 0, 8, 8);
                    break;
                case 8:
                    s.drawLine(0, c, 8, c);
                    break;
                default:
                    s.drawLine(c, 0, c, 8);
                    break;
            }
            // The painter must let go of the image before the image is drawn elsewhere.
            s.end();
            // The panel is painted in twips, so the nine pixels are scaled up to their size in
            // twips.
            p.drawImage(QRect(left, top, 9 * kTwipsPerPixel, 9 * kTwipsPerPixel), stamp);
        }
    };
    // Takes the larger of each side separately, as neither panel contains the other: fill is wider
    // (705 against 660), brush taller (1545 against 1110).
    sharedPlace->setFixedSize(fraOptFill->size().expandedTo(fraBrush->size()));
    column->addWidget(fraOptDot);
    column->addWidget(sharedPlace);
    column->addStretch(1);
    return fraTools;
}

QWidget* EditingSurface::buildPalette() {
    fraColor = new QWidget(this);
    fraColor->setObjectName("fraColor");
    fraColor->setFixedHeight(860 / kTwipsPerPixel);
    static const int kColumns[13] = {850,  1125, 1400, 1660, 1935, 2200, 2475,
                                     2745, 3015, 3285, 3555, 3825, 4080};
    // Swatches run down each column before moving right: colour 5 is in column 2 (1400 twips),
    // lower row. kColumns has room for exactly 26 colours, so a larger kPaletteCount needs more
    // columns.
    for (int i = 0; i < kPaletteCount; ++i) {
        auto* s = new Swatch(PaletteColor(i), fraColor);
        s->setObjectName(QString("lblColor%1").arg(i));
        s->move(kColumns[i / 2] / kTwipsPerPixel, (i % 2 == 0 ? 225 : 495) / kTwipsPerPixel);
        s->onPress = [this, i](int button) { lblColor_MouseDown(i, button); };
        lblColor[i] = s;
    }
    lblFillColor = new Swatch(Qt::white, fraColor);
    lblFillColor->setObjectName("lblFillColor");
    lblFillColor->move(375 / kTwipsPerPixel, 420 / kTwipsPerPixel);
    lblFillColor->onDoubleClick = [this] { lblFillColor_DblClick(); };
    // Created after lblFillColor so that it is stacked above it where the two overlap; it sits 120
    // twips further left and higher.
    lblForeColor = new Swatch(Qt::black, fraColor);
    lblForeColor->setObjectName("lblForeColor");
    lblForeColor->move(255 / kTwipsPerPixel, 300 / kTwipsPerPixel);
    lblForeColor->onDoubleClick = [this] { lblForeColor_DblClick(); };
    return fraColor;
}

void EditingSurface::optTools_MouseDown(int Index, int Button) {
    // Only the left button (mask 1) chooses a tool; any other press leaves the tool and the open
    // work alone.
    if (Button != 1) return;
    // The tool button takes the focus from an open text box, which draws it.
    CommitTextBox();
    // Runs before mActiveTool changes, as does the text box commit, so both still see the tool
    // being left.
    cleanup();
    mActiveTool = Index;
    // The Filter Brush offers its filters at once.
    if (Index == FilterBrush) mnuTFilter->popup(QCursor::pos());
}

// Shows the option panels the active tool needs; Index is not used, as the buttons' press
// has already chosen the tool.
void EditingSurface::optTools_Click(int /*Index*/) {
    const int t = mActiveTool;
    const bool dot = t == Eraser || t == Pencil || t == Line || t == Arrow || t == AirBrush || t == Curve ||
                     t == FilterBrush || t == Rectangle || t == Ellipse || t == RoundedRectangle ||
                     t == Polygon || t == Brush;
    // Brush is not among these, which keeps the two panels that share one place from showing at
    // once.
    const bool fill = t == Rectangle || t == Ellipse || t == RoundedRectangle || t == Polygon;
    fraOptDot->setVisible(dot);
    fraOptFill->setVisible(fill);
    fraBrush->setVisible(t == Brush);
    // Pressing Space on a focused button clicks it without a mouse press, so mActiveTool is
    // unchanged; this moves the check back to the active tool's button. It also brings the buttons
    // in line after code has set mActiveTool directly.
    if (t >= 0 && t < kToolCount && !optTools[t]->isChecked()) optTools[t]->setChecked(true);
    // Choosing any other tool ends a floating selection; clicking Select Area again leaves it
    // floating.
    if (t != SelectArea) PlaceSelection();
    // The hand pointer belongs to the Hand tool alone.
    if (t != Hand) picPaint->unsetCursor();
    // Takes the focus from the clicked button so that keys reach the paint area.
    picPaint->setFocus();
    ShowToolHelp(0, 0, 0, 0, false);
}

// The commands of the File and Edit menus, the text box and the status help.
void EditingSurface::buildCommands() {
    buildFileMenu();
    buildEditMenu();
    buildTextBox();
    buildStatusTracking();
}

// Takes the snapshot first, then changes only the field: the checked button and the option panels
// still show the previous tool until optTools_Click runs.
void EditingSurface::setintactivetool() {
    SetImageBuffer();
    mActiveTool = SelectArea;
}
