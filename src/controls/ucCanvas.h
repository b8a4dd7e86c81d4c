#pragma once
// The image view: shows one working image at a whole-number zoom, scrolled by dragging with
// a hand pointer, or shrunk to fit; lets the user drag a crop frame and crop or copy it; or
// shows a pick pointer and reports positions. Every mouse position it reports is already in
// picture pixels.
#include <QWidget>
#include <array>
#include <memory>

#include "controls/cFrame.h"
#include "imaging/cDib.h"

class QMenu;
class QAction;
class QImage;

class ucCanvas : public QWidget {
    Q_OBJECT
public:
    enum WorkModes { ModePan = 0, ModeCropFrame = 1, ModePickColor = 2 };

    explicit ucCanvas(QWidget* parent = nullptr);
    ~ucCanvas() override;

    // The picture shown. Hosts load pictures into it, then call Resize and Repaint.
    cDib DIB;

    void Repaint();
    void Resize();
    // Shows a copy of `picture` in fit mode, drawn at once when the view is on the screen.
    void ShowCopy(const PixelView& picture);
    void GetScrollInfo(int& HMax, int& VMax, int& HPos, int& VPos) const;
    void SetScrollInfo(int HPos, int VPos);
    void GetVisibleRect(int& Left, int& Top, int& Right, int& Bottom) const;
    void RemoveCropRectangle();

    int Zoom() const { return zoom_; }
    void setZoom(int value) { zoom_ = value < 1 ? 1 : value; }
    int WorkMode() const { return workMode_; }
    void setWorkMode(int value);
    bool FitMode() const { return fitMode_; }
    void setFitMode(bool value) { fitMode_ = value; }
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool value) { QWidget::setEnabled(value); }

    // The crop frame, made on first use.
    cFrame& Frame();
    // The child that shows the picture, positioned by the layout.
    QWidget* iCanvas() const { return iCanvas_; }
    QMenu* mnuCropTop() const { return mnuCropTop_; }
    // Runs a pop-up menu item: 0 Crop, 1 Copy, 3 Remove frame, 4 Cancel.
    void mnuCrop_Click(int Index);
    // Whether panning moves the picture (not in fit mode, and larger than the view).
    bool CanScroll() const { return !fitMode_ && (scrollMaxX_ != 0 || scrollMaxY_ != 0); }
    // The file name of the pointer shown on the picture ("" for the system default).
    QString PointerFile() const { return pointerFile_; }
    // The picture's area as the view draws it now (size of iCanvas).
    QImage RenderView();

signals:
    void DIBProgress(int Value);
    void DIBProgressEnd();
    void MouseDown(int Button, int Shift, int X, int Y);
    void MouseMove(int Button, int Shift, int X, int Y);
    void MouseUp(int Button, int Shift, int X, int Y);
    void KeyDown(int KeyCode, int Shift);
    void Scroll();
    void Resized();
    void Crop();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class Surface;
    void paintSurface(QPainter& p);
    void handleMouseDown(int button, int shift, int x, int y);
    void handleMouseMove(int button, int shift, int x, int y);
    void handleMouseUp(int button, int shift, int x, int y);
    void viewToPicture(long vx, long vy, long& px, long& py);
    void pictureRectToView(RectL& r);
    void setPointer(const char* relativeName);
    bool copyFramedArea(cDib& target);
    void drawFocusRect(QImage& img) const;

    QWidget* iCanvas_ = nullptr;
    QMenu* mnuCropTop_ = nullptr;
    std::array<QAction*, 5> mnuCrop_{};
    std::unique_ptr<cFrame> frame_;
    int zoom_ = 1;
    int workMode_ = 0;
    bool fitMode_ = false;
    int scrollX_ = 0, scrollY_ = 0;
    int scrollMaxX_ = 0, scrollMaxY_ = 0;
    float lastScrollX_ = 0, lastScrollY_ = 0, lastScrollMaxX_ = 0, lastScrollMaxY_ = 0;
    bool buttonDown_ = false;
    bool captured_ = false;
    int lastX_ = 0, lastY_ = 0;
    RectL focusRect_{-1, -1, -1, -1};
    QString pointerFile_;
};
