#pragma once
// The editing surface that the paint editor, the crop window and the zoom window share: the
// paint area over one picture, the eighteen tools with their option panels, the palette with
// the fore and fill colours, the border and fill styles, the undo ring and the status bar.
// Each window places these controls and adds what is its own; the surface reaches its window
// only through EditingSurfaceHost.
//
// The operations are split by area over EditingSurface*.cpp: the controls and the tool
// switch, the mouse handling of the paint area, the drawing routines, the panels and colours,
// and the undo ring.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editor/UndoRing.h"
#include "effects/EffectTarget.h"

class EditingSurfaceHost;
class PaintArea;
class QAction;
class QLineEdit;
class QPrinter;
class QBrush;
class QPen;
class QLabel;
class QMenu;
class QPainter;
class QScrollArea;
class QScrollBar;
class QStatusBar;
class QToolButton;
class Swatch;
class OptionPanel;
namespace pictureformats {
struct PictureFormat;
}

class EditingSurface : public QWidget, public EffectTarget {
    Q_OBJECT
    friend class PaintArea;
    friend class SurfaceEffectWindow;

public:
    enum Tool {
        SelectArea = 0,
        PickColor = 1,
        Eraser = 2,
        Fill = 3,
        Pencil = 4,
        Line = 5,
        Rectangle = 6,
        Ellipse = 7,
        Text = 8,
        Arrow = 9,
        AirBrush = 10,
        RoundedRectangle = 11,
        Polygon = 12,
        Curve = 13,
        FilterBrush = 14,
        Zoom = 15,
        Brush = 16,
        Hand = 17,
    };
    static constexpr int kToolCount = 18;
    static constexpr int kPaletteCount = 26;

    explicit EditingSurface(QWidget* parent = nullptr);
    ~EditingSurface() override;

    void setHost(EditingSurfaceHost* host) { host_ = host; }
    // The flag that snapshots set: the surface's own unless a window binds another (the paint
    // editor binds gEditorChanged).
    void bindChangedFlag(bool* flag) { changed_ = flag ? flag : &ownChanged_; }
    bool Changed() const { return *changed_; }
    void setChanged(bool value) { *changed_ = value; }

    // The picture being edited, at full resolution.
    const QImage& Picture() const;
    // Puts a picture into the paint area (RGB32); takes no snapshot.
    void setPicture(const QImage& picture);

    // Controls, for the windows that place them and for tests.
    PaintArea* picPaint = nullptr;
    QScrollArea* paintScroll = nullptr;
    QScrollBar* hscPaint = nullptr;
    QScrollBar* vscPaint = nullptr;
    QWidget* fraTools = nullptr;
    std::array<QToolButton*, kToolCount> optTools{};
    OptionPanel* fraOptDot = nullptr;
    OptionPanel* fraOptFill = nullptr;
    OptionPanel* fraBrush = nullptr;
    QWidget* fraColor = nullptr;
    std::array<Swatch*, kPaletteCount> lblColor{};
    Swatch* lblForeColor = nullptr;
    Swatch* lblFillColor = nullptr;
    QStatusBar* sta = nullptr;
    std::array<QLabel*, 3> staPanels{};
    std::array<QWidget*, 4> imgBezier{};
    QMenu* mnuFormat = nullptr;
    QMenu* mnuBorderStyle = nullptr;
    QMenu* mnuFillStyle = nullptr;
    std::array<QAction*, 5> mnuBS{};
    std::array<QAction*, 8> mnuFS{};
    QAction* mnuForegroundColor = nullptr;
    QAction* mnuFillColor = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;

    // Tools.
    void optTools_MouseDown(int Index, int Button);
    void optTools_Click(int Index);
    void cleanup();
    void setintactivetool();
    // Paint area events; X and Y in picture pixels, Button and Shift as masks (left 1,
    // right 2; Shift 1, Ctrl 2).
    void picPaint_MouseDown(int Button, int Shift, float X, float Y);
    void picPaint_MouseMove(int Button, int Shift, float X, float Y);
    void picPaint_MouseUp(int Button, int Shift, float X, float Y);
    void picPaint_KeyUp(int KeyCode, int Shift);

    // Drawing routines.
    void DrawAirBrush(int X, int Y, int Size);
    void DrawArrow(QPainter& p, int X1, int Y1, int X2, int Y2) const;
    void DrawBrush(int Shape, float X, float Y);
    void DrawBezier(bool PlaceHandles, bool Final, float X, float Y);
    void DrawPolygon(bool Final);
    void FinishShape();
    // Seeds the air brush's generator once instead of from the clock (for tests).
    void SeedAirBrush(unsigned seed) { airBrushSeed_ = seed; }

    // Panels, with positions in twips relative to the panel.
    void fraOptDot_MouseDown(int Button, int X, int Y);
    void fraOptFill_MouseDown(int Button, int X, int Y);
    void imgBrush_MouseDown(int Index);

    // Colours and styles.
    QColor ForeColor() const;
    QColor FillColor() const;
    QColor BackColor() const { return Qt::white; }
    void lblColor_MouseDown(int Index, int Button);
    void lblForeColor_DblClick();
    void lblFillColor_DblClick();
    void mnuBS_Click(int Index);
    void mnuFS_Click(int Index);
    static QColor PaletteColor(int Index);

    // Undo ring.
    void SetImageBuffer();
    void ClearImageBuffers();
    void mnuUndo_Click();
    void mnuRedo_Click();
    const UndoRing& Ring() const { return ring_; }

    // View zoom (the picture itself is never scaled): the step shows the picture at
    // mZoomFactor with the picture point (X, Y) as near the middle of the view as the scroll
    // range allows; the reset returns to 1:1.
    void ImageZoom(float X, float Y, bool Reset);

    // Effects and filters (EditingSurface_Effects.cpp, EditingSurface_Filters.cpp).
    QMenu* mnuEffects = nullptr;
    QMenu* mnuResize = nullptr;
    QMenu* mnuFlip = nullptr;
    QMenu* mnuRotate = nullptr;
    QMenu* mnuFilter = nullptr;
    QMenu* mnuTFilter = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuWarp = nullptr;
    // 25 %, 50 %, 75 %, 125 %, 150 %, 175 %, 200 %.
    std::array<QAction*, 7> mnuResizeBy{};
    QAction* mnuResizeBoth = nullptr;
    QAction* mnuResizeWidth = nullptr;
    QAction* mnuResizeHeight = nullptr;
    QAction* mnuFlipHorizontal = nullptr;
    QAction* mnuFlipVertical = nullptr;
    // By 45, 90, 135, 180, 225, 270 and 315 degrees.
    std::array<QAction*, 7> mnuRotateBy{};
    QAction* mnuRotateClockwise = nullptr;
    QAction* mnuRotateAntiClockwise = nullptr;
    // The Filter menu's item of each filter number (none for 2; 9 is "&Invert Colors").
    std::array<QAction*, 14> mnuFilterItem{};
    QAction* mnuBrightness = nullptr;
    QAction* mnuInvertColors = nullptr;
    // The Filter Brush's pop-up list, one item a filter number.
    std::array<QAction*, 14> mnuFilterTools{};
    QAction* mnuAbout = nullptr;

    // Flips (0, 1), resizes by `factor` (2), turns by `angle` degrees (3) or inverts (4) the
    // target; one undo step unless a selection floats.
    void ImageEffect(int kind, float factor, float angle);
    void mnuFilterTools_Click(int Index);
    void mnuRotate90_Click();
    void mnuRotate180_Click();
    void mnuRotate270_Click();
    // The warp and contrast dialogs on this surface; the fisheye dialog (nothing but tests
    // opens it).
    void mnuWarp_Click();
    void mnuBrightness_Click();
    void OpenFishEye();
    void mnuAbout_Click();

    // The effect dialogs' target: the picture, or the floating selection while one shows.
    ::Picture EffectPicture() const override;
    bool ApplyEffect(const QString& stepName, const EffectOperation& operation) override;
    void ShowTargetWindow() override;
    QImage EffectImage() const override;
    bool TakeEffectImage(const QString& stepName, QImage result) override;
    void EffectRunning(bool running) override;

    // The target of effects and filters (EditingSurface_Target.cpp): while a floating
    // selection shows, its pixels alone; otherwise the picture.
    bool SelectionShows() const;
    QImage& TargetPixels();
    const QImage& TargetPixels() const;
    // Shows the target again after its pixels changed; a new size also lays the paint area
    // and the window out again.
    void TargetPixelsChanged(bool sizeChanged);

    // The floating selection (EditingSurface_Selection.cpp): a layer over the picture with
    // its own position, size and pixels, never part of the picture or a snapshot until it is
    // placed. X and Y of its mouse handlers are in the selection's own pixels.
    void PlaceSelection();
    void DrawSelectionRect();
    // Left, Top, Width and Height of the selection in picture pixels.
    QRect SelectionRect() const { return QRect(selPos_, selImage_.size()); }
    const QImage& SelectionImage() const { return selImage_; }
    void picSelect_MouseDown(int Button, int Shift, float X, float Y);
    void picSelect_MouseMove(int Button, int Shift, float X, float Y);
    void picSelect_MouseUp(int Button, int Shift, float X, float Y);
    bool mSelectionPasted = false;
    bool mSelectionDragging = false;

    // The Edit menu's selection and clipboard commands and Effects > Clear
    // (EditingSurface_Clipboard.cpp). The window puts mnuEdit into its menu bar, mnuClear
    // into its Effects menu and these actions on its toolbar, so the buttons follow the items.
    QMenu* mnuEdit = nullptr;
    QAction* mnuCut = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuPaste = nullptr;
    QAction* mnuPasteIntoSelection = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* mnuCrop = nullptr;
    QAction* mnuClear = nullptr;
    void mnuCut_Click();
    void mnuCopy_Click();
    void mnuPaste_Click();
    void mnuPasteIntoSelection_Click();
    void mnuDelete_Click();
    void mnuCrop_Click();
    void mnuClear_Click();
    // Paste is enabled exactly while the clipboard holds an image.
    void UpdatePasteEnabled();
    // The toolbar's keys ("New", "Open", "Save", "Print", "Cut", "Copy", "Paste", "Crop"): the
    // menu item of that key runs when it is enabled; any other key does nothing.
    void ToolBar_ButtonClick(const QString& Key);

    // The text tool's box and its measuring label, and Format > Font
    // (EditingSurface_Text.cpp).
    QLineEdit* txtText = nullptr;
    QLabel* lblTextSize = nullptr;
    QAction* mnuFont = nullptr;
    void txtText_KeyDown(int KeyCode);
    void txtText_KeyUp(int KeyCode);
    void txtText_LostFocus();
    void txtText_DblClick();
    void mnuFont_Click();
    // Draws an open text box onto the picture (one snapshot) and hides it.
    void CommitTextBox();

    // The status bar's help, position and size panels (EditingSurface_Status.cpp). Kind 0 is
    // the active tool's help, 1 to 3 the palette's, 4 and 5 progress; Clear empties all three.
    void ShowToolHelp(int Kind, float X, float Y, int Percent, bool Clear);
    QString ToolHelpText() const;

    // The File menu (EditingSurface_Files.cpp). The window adds its Exit item to mnuFile.
    QMenu* mnuFile = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveAs = nullptr;
    QAction* mnuPrint = nullptr;
    QString mFileName;
    // The folder of the picture handed in from the main window: Save As starts there while the
    // picture has no file name of its own.
    QString mPictureFolder;
    void mnuNew_Click();
    void OpenImage(bool showDialog, const QString& fileName);
    // Both give whether the picture was written.
    bool mnuSave_Click();
    bool mnuSaveAs_Click();
    void mnuPrint_Click();
    // The printer of the last Print, for the window's own use and for tests.
    QPrinter* Printer() const { return printer_.get(); }
    // Finishes what is still open before the picture is written or printed: a floating
    // selection is placed, an open shape finished and an open text box drawn.
    void FinishPendingWork();
    // The save question, asked only while the picture has unsaved changes: true to go on
    // (No, or Yes and the picture was written), false to stop (Cancel, or no save happened).
    bool AskSaveChanges();

    // The carrying window's hooks. HandIn: a picture from the main window, with open shapes and
    // the selection dropped and the picture as the undo ring's only state. ResetForLoad: a
    // blank canvas at the current size, zoom 1, one undo state, the changed flag cleared,
    // without a question. ResizeCanvas: `from` at the top left of a white canvas of the new
    // size, without a snapshot.
    void HandIn(const QImage& picture);
    void ResetForLoad();
    void ResizeCanvas(const QImage& from, int width, int height);

    // Form-level state.
    int mActiveTool = Pencil;
    bool mMouseDown = false;
    bool mPolygonActive = false;
    bool mSelectionUnmoved = false;
    bool mResizeDragging = false;
    int mStartX = 0, mStartY = 0, mEndX = 0, mEndY = 0;
    int mResizeStartX = 0, mResizeStartY = 0;
    std::vector<QPoint> mPolygonPoints;
    std::array<QPoint, 4> mBezierPoints{};
    int mFilterBrushFilter = 2;
    int mBrushShape = 0;
    int mDotSize = 0;
    int mBorderStyle = 0;
    int mFillOption = 0;
    int mFillStyle = 0;
    float mZoomFactor = 1.0f;

protected:
    void ConstrainEndPoint(float X, float Y, int Shift, bool AllowCtrl);
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    void buildMenus();
    QWidget* buildToolFrame();
    QWidget* buildPalette();
    void bezierHandle_MouseDown(int Index, QPoint global);
    void bezierHandle_MouseMove(int Index, QPoint global);
    void bezierHandle_MouseUp();
    void placeBezierHandles();
    bool curveOpen() const;

    // Drawing helpers.
    QPen ToolPen(const QColor& color) const;
    QBrush StyleBrush(const QColor& color, int style) const;
    void SetShapePenAndBrush(QPainter& p, int tool) const;
    void DrawToolShape(QPainter& p, int tool, QPoint a, QPoint b) const;
    void DrawOverlay(QPainter& p);
    QRect OverlayBounds() const;
    void RefreshOverlay();
    void Painted(const QRect& imageRect);
    QImage& Image();

    // The tools whose drag shows a shape from the anchor to the pointer.
    static bool IsDragShape(int tool);
    bool PaintAtPointer(float X, float Y);
    void StampAlong(float X, float Y, int spacing, const std::function<void(float, float)>& stamp);
    void EraseAt(int x, int y);
    void HandPress(float X, float Y);
    void HandMove(float X, float Y);
    void HandRelease();
    void SetHandCursor(const char* file, Qt::CursorShape fallback);

    void ZoomStep(bool in, float X, float Y);
    void buildEffectMenus();
    // Refuses a resize whose result would pass 50,000 twips a side, with a message.
    bool ResizeFits(const QImage& target) const;
    void ApplyFilter(int Filter, int X, int Y);
    void PlaceTextBox(int X, int Y);
    void LiftSelection(const QRect& frame);
    void CancelSelection();
    void dropOpenWork();
    void enableUndoItems();

    // Commands of part three: menus, text box, status tracking.
    void buildCommands();
    void buildEditMenu();
    void buildFileMenu();
    void buildTextBox();
    void buildStatusTracking();
    static std::optional<QColor> AskColor(QWidget* parent, const QColor& current);
    // Routes the paint area's mouse to the floating selection while it is pressed on it.
    bool RouteToSelection(int event, int Button, int Shift, float X, float Y);
    void DrawFloatingSelection(QPainter& p) const;
    QRect SelectionFrameBounds() const;
    void SetSelectionItems(bool enabled);
    void DropSelection();
    void ShowFloating(const QImage& pixels, QPoint at, bool pasted);
    void MeasureTextBox(const QString& letter);
    bool WritePicture(const QString& path, const pictureformats::PictureFormat& format);
    void ResetForNewPicture(const QImage& picture);
    void RelayoutHost();

    EditingSurfaceHost* host_ = nullptr;
    bool ownChanged_ = false;
    bool* changed_ = &ownChanged_;
    UndoRing ring_;
    std::optional<unsigned> airBrushSeed_;
    QRect overlayShown_;
    // Where the Eraser or the Brush stamped last in the stroke under way, in picture pixels.
    QPointF strokeLast_;
    QImage selImage_;
    QPoint selPos_;
    QRect liftedFrom_;
    bool selShowing_ = false;
    bool selGrabbed_ = false;
    QString textTag_;
    std::unique_ptr<QPrinter> printer_;
    QPoint handScrollStart_;
    QPoint handGrab_;
    int bezierGrab_ = -1;
    QPoint bezierGrabGlobal_;
    QPoint bezierGrabPoint_;
    // True while an effect, a filter or a zoom step runs: a second one does not start.
    bool effectBusy_ = false;
};
