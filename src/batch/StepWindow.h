#pragma once
// The per-picture step window: a small borderless skinned window that stops a slide-show or
// e-mail run at each picture. It shows the picture, lets the user give it a new size with a
// handle, type a JPEG quality and a caption, and answer Add, Skip or Cancel. One class serves
// the three windows of the runs: Form1 (the web and CD slide shows, whose Add is the batch
// save step), frmMultiEmail (the multi-picture e-mail) and frmSlideViewer (the slide viewer).
#include <QImage>
#include <QLabel>
#include <functional>
#include <memory>

#include "controls/SkinnedWindow.h"
#include "platform/Picture.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class cDIBSection;

// The tool names that stand in the step windows', welcome dialogs' and end window's texts.
inline constexpr const char* kWebSlideShowTool = "Lumarind Web Slide Show";
inline constexpr const char* kSlideViewerTool = "Lumarind Slide Viewer";
inline constexpr const char* kMultiEmailTool = "Lumarind Multi Email";

// A top-down copy of a picture value for display; a null image for an empty picture.
QImage StepPictureImage(const Picture& picture);

// A picture control that keeps its picture as a value and shows it at its own size or
// stretched to the control.
class StepPicture : public QLabel {
public:
    StepPicture(QWidget* parent, const QString& name);
    void SetPicture(const Picture& picture);
    const Picture& GetPicture() const { return picture_; }
    bool HasPicture() const { return !picture_.isNull(); }
    void SetStretch(bool stretch);
    bool Stretch() const { return stretch_; }

private:
    Picture picture_;
    bool stretch_ = false;
};

class StepWindow : public SkinnedWindow {
public:
    enum class Kind { Form1, MultiEmail, SlideViewer };

    // The window of that kind, created and loaded (hidden) on first use.
    static StepWindow& Get(Kind kind);
    static StepWindow* IfLoaded(Kind kind);
    // Closes the window and forgets it; the next Get loads a fresh one.
    static void Unload(StepWindow* window);
    ~StepWindow() override;

    Kind WindowKind() const { return kind_; }

    // ---- Controls (member name = objectName); absent ones stay nullptr ----
    StepPicture* Image2 = nullptr;
    QFrame* Shape1 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Picture1 = nullptr;
    QLineEdit* txtQuality = nullptr;
    QLabel* lblQuality = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* txtCaption = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label5 = nullptr;
    QCheckBox* chkauto = nullptr;
    QLineEdit* txtWidth = nullptr;
    QLineEdit* txtHeight = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    SkinImage* Image4 = nullptr;
    QLabel* Label11 = nullptr;
    SkinImage* Image1 = nullptr;
    QLabel* Label10 = nullptr;
    SkinImage* imgApply = nullptr;
    QLabel* lblApply = nullptr;
    QLabel* picSkin = nullptr;
    QFrame* Frame2 = nullptr;
    QFrame* Frame1 = nullptr;   // the copies only, without behaviour
    QLabel* Image2x = nullptr;  // the copies' "Image2y" / "Image2d", without behaviour

    // What Add saves; the run that shows the window sets it. Add then hides the window.
    std::function<void(StepWindow&)> AddStep;
    // Form1's quality when its box holds no number (the wizard's quality list).
    std::function<int()> FallbackQuality;

    // Add, Skip and Cancel.
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    // The JPEG routines of the window, which no run calls.
    void OpenSlideShowPage();
    bool OpenJpeg();
    bool LoadJpegBytes();
    void PaintJpeg();
    int QualityFromBox();
    bool SaveJpegAs();
    bool JpegBufferRoundTrip();
    bool SavePictureAsJpeg();
    void FitPicture();
    cDIBSection& Dib();

protected:
    void imgClose_Click() override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    explicit StepWindow(Kind kind);
    void Form_Load();
    void buildControls();
    bool pictureMouse(QEvent* e);
    bool handleMouse(QEvent* e);

    Kind kind_;
    QPoint start_;
    bool dragging_ = false;
    bool placeClose_ = false;
    std::unique_ptr<cDIBSection> dib_;
    // What PaintJpeg drew on the window's background.
    QImage painted_;
};
