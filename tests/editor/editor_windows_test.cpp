// The editor windows on their own, without the main window: the zoom window's magnifying glass,
// the paint editor's canvas resize handles and the window its messages open over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <filesystem>
#include <functional>

#include "EditorTestUtil.h"
#include "controls/CandyButton.h"
#include "controls/ucCanvas.h"
#include "editor/ResizeHandles.h"
#include "editor/frmPaint.h"
#include "editor/frmZoom.h"
#include "platform/Globals.h"
#include "platform/qt/QuestionService.h"
#include "support/Clicks.h"
#include "support/ShownColour.h"
#include "support/TestSupport.h"

using namespace editortest;
namespace fs = std::filesystem;
using testsupport::Covers;
using testsupport::ExpectShown;
using testsupport::FindColour;
using testsupport::kThin;
using testsupport::kVivid;
using testsupport::SizeText;

namespace {

// Pixel (x, y) has red x % 256, green y % 256 and blue 7 + x / 256, so every pixel tells
// where it came from.
QImage Coordinates(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x % 256, y % 256, 7 + x / 256));
    return img;
}

QRgb Source(int x, int y) {
    return qRgb(x % 256, y % 256, 7 + x / 256);
}

void DeleteLater() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ZoomWindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        delete frmZoom::IfLoaded();
        DeleteLater();
    }
    frmZoom* Open(int w, int h) {
        frmZoom* z = frmZoom::Get();
        z->LoadPicture(Coordinates(w, h));
        z->show();
        return z;
    }
    QImage View(frmZoom* z) { return z->Picture2->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }
};

}  // namespace

TEST_F(ZoomWindowTest, TheGlassShowsTheSquareAroundThePointerInsideThePaintArea) {
    struct Case {
        int w, h;    // paint area
        int x, y;    // pointer
        int sx, sy;  // first pixel of the square
        int vx, vy;  // place of the view
    };
    const Case cases[] = {
        {300, 200, 5, 5, 1, 1, 0, 0},              // top left corner
        {300, 200, 150, 100, 139, 89, 100, 50},    // middle
        {300, 200, 299, 199, 276, 176, 200, 100},  // bottom right corner: W - 24, H - 24
        {300, 200, 299, 50, 276, 39, 200, 0},      // right edge
        {20, 20, 10, 10, 1, 1, 0, 0},              // narrower and lower than the square
        {60, 300, 30, 150, 19, 139, 0, 100},       // narrower than the view
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.x << "," << c.y);
        frmZoom* z = Open(c.w, c.h);
        if (!z->mMagnifierOn) z->btnMag_Click();
        Driver d(*z->surface);
        d.press(QPoint(c.x, c.y));
        ASSERT_TRUE(z->Picture2->isVisible());
        EXPECT_EQ(z->Picture2->pos(), QPoint(c.vx, c.vy));
        const QImage view = View(z);
        ASSERT_EQ(view.size(), QSize(100, 100));
        EXPECT_EQ(view.pixel(0, 0) & 0xFFFFFF, Source(c.sx, c.sy) & 0xFFFFFF);
        EXPECT_EQ(view.pixel(3, 3), view.pixel(0, 0)) << "no smoothing: one source pixel is 4 x 4";
        EXPECT_EQ(view.pixel(4, 0) & 0xFFFFFF, Source(c.sx + 1, c.sy) & 0xFFFFFF);
        // The last column of the square: past the paint area it shows white.
        const int lastX = c.sx + 24, lastY = c.sy + 24;
        const QRgb expected = lastX < c.w && lastY < c.h ? Source(lastX, lastY) : qRgb(255, 255, 255);
        EXPECT_EQ(view.pixel(99, 99) & 0xFFFFFF, expected & 0xFFFFFF);
        d.release(QPoint(c.x, c.y));
        EXPECT_FALSE(z->Picture2->isVisible());
        EXPECT_EQ(z->surface->Picture(), Coordinates(c.w, c.h)) << "no tool acted";
    }
}

TEST_F(ZoomWindowTest, TheGlassButtonTogglesAndOnlyTheLeftButtonMovesTheView) {
    frmZoom* z = Open(300, 200);
    z->btnMag_Click();
    EXPECT_EQ(z->btnMag->Caption(), "Turn Off");
    EXPECT_FALSE(z->Canvas->isVisible());
    EXPECT_FALSE(z->fraZoom->isVisible());

    Driver d(*z->surface);
    // A right press shows nothing and draws nothing.
    d.press(QPoint(150, 100), Qt::NoModifier, Qt::RightButton);
    EXPECT_FALSE(z->Picture2->isVisible());
    d.release(QPoint(150, 100), Qt::NoModifier, Qt::RightButton);

    d.press(QPoint(150, 100));
    d.move(QPoint(60, 60));
    EXPECT_EQ(z->Picture2->pos(), QPoint(10, 10));
    // With both buttons held the view stays.
    controlstest::sendMouse(z->surface->picPaint, QEvent::MouseMove, QPoint(200, 150), Qt::NoButton,
                            Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(z->Picture2->pos(), QPoint(10, 10));
    d.release(QPoint(200, 150));
    EXPECT_FALSE(z->Picture2->isVisible());
    EXPECT_EQ(z->surface->Picture(), Coordinates(300, 200));

    z->btnMag_Click();
    EXPECT_EQ(z->btnMag->Caption(), "Turn On");
    EXPECT_TRUE(z->Canvas->isVisible());
    EXPECT_TRUE(z->fraZoom->isVisible());
    // With the glass off the Pencil draws again, and a release still hides the view.
    z->Picture2->show();
    d.drag(QPoint(20, 20), QPoint(40, 20));
    EXPECT_FALSE(z->Picture2->isVisible());
    EXPECT_TRUE(IsColor(z->surface->Picture(), 30, 20, Qt::black));
}

TEST_F(ZoomWindowTest, OnlyTheDraggedHandleMovesAndZoomingOutAtOneKeepsTheDrawing) {
    frmZoom* z = Open(100, 80);
    z->btnMag_Click();
    QWidget* right = z->handles->picPaintResize[0];
    QWidget* bottom = z->handles->picPaintResize[1];
    const QPoint bottomAt = bottom->pos();
    controlstest::press(right, QPoint(2, 2));
    controlstest::move(right, QPoint(32, 2));
    controlstest::release(right, QPoint(32, 2));
    EXPECT_EQ(z->surface->Picture().size(), QSize(130, 80));
    EXPECT_EQ(bottom->pos(), bottomAt);

    Driver d(*z->surface);
    z->btnMag_Click();
    z->btnMag_Click();
    d.tool(EditingSurface::Zoom);
    d.click(QPoint(10, 10), Qt::NoModifier, Qt::RightButton);
    EXPECT_LT(z->surface->mZoomFactor, 1.0f);
    EXPECT_EQ(z->surface->Picture().size(), QSize(130, 80)) << "zoom is only a view of the picture";
    EXPECT_EQ(z->surface->Picture().pixel(50, 40), Source(50, 40));
}

// The zoom window's view shows them fitted and at every zoom its buttons offer (1 to 25).
TEST_F(ZoomWindowTest, ThinPicturesShowFittedAndAtEveryZoom) {
    for (const testsupport::Thin& t : kThin) {
        const QSize size = t.size();
        SCOPED_TRACE(SizeText(size));
        frmZoom* z = frmZoom::Get();
        z->LoadPicture(Blank(size.width(), size.height(), QColor::fromRgb(kVivid)));
        z->show();
        ucCanvas* view = z->Canvas;
        ASSERT_TRUE(view->FitMode());
        ExpectShown(view, size, 1);
        testsupport::LeftClick(z->btnZoomIn);  // the first click only leaves the fit
        ASSERT_FALSE(view->FitMode());
        ExpectShown(view, size, 1);
        while (view->Zoom() < 25) {
            testsupport::LeftClick(z->btnZoomIn);
            ExpectShown(view, size, view->Zoom());
        }
        delete z;
        DeleteLater();
    }
}

namespace {

class PaintHandlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        gEditorChanged = false;
        editor = frmPaint::Get();
        editor->TakePicture(Blank(120, 90, Qt::blue));
        editor->show();
        editor->AdjustPaintResizeBox();
    }
    void TearDown() override {
        delete frmPaint::IfLoaded();
        DeleteLater();
    }
    frmPaint* editor = nullptr;
};

}  // namespace

TEST_F(PaintHandlesTest, EachHandleMovesItsOwnEdgesAndNeverBelowOnePixel) {
    struct Case {
        int handle;
        std::vector<QPoint> steps;
        QSize size;
    };
    const Case cases[] = {
        {0, {{30, 17}}, {150, 90}},           {1, {{30, 17}}, {120, 107}}, {2, {{30, 17}}, {150, 107}},
        {0, {{-100, 0}, {-40, 0}}, {20, 90}},  // past the left edge: stays at 20
        {2, {{-119, -89}, {-5, -5}}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        editor->TakePicture(Blank(120, 90, Qt::blue));
        QWidget* h = editor->handles->picPaintResize[c.handle];
        controlstest::press(h, QPoint(2, 2));
        for (QPoint step : c.steps) controlstest::move(h, QPoint(2, 2) + step);
        controlstest::release(h, QPoint(2, 2));
        const QImage& pic = editor->surface->Picture();
        ASSERT_EQ(pic.size(), c.size);
        EXPECT_TRUE(IsColor(pic, 0, 0, Qt::blue));
        if (c.size.width() > 120) {
            EXPECT_TRUE(IsColor(pic, c.size.width() - 1, 0, Qt::white)) << "the canvas grows white";
        }
        EXPECT_FALSE(editor->surface->Ring().CanUndo()) << "no snapshot";
        EXPECT_FALSE(gEditorChanged);
    }
}

// The option panels of every tool have their room in the tool column from the start: choosing
// a tool changes neither the window's size nor the palette's place under the pointer.
TEST_F(PaintHandlesTest, ChoosingAToolMovesNeitherTheWindowNorThePalette) {
    // As small as the window lets itself be made: there the tool column sets its height.
    editor->resize(editor->width(), 1);
    QCoreApplication::processEvents();
    const QSize size = editor->size();
    QWidget* palette = editor->surface->fraColor;
    const QPoint at = palette->mapTo(editor, QPoint(0, 0));
    Driver d(*editor->surface);
    for (int tool : {EditingSurface::Rectangle, EditingSurface::Brush, EditingSurface::Hand,
                     EditingSurface::Polygon, EditingSurface::Pencil}) {
        d.tool(tool);
        QCoreApplication::processEvents();
        EXPECT_EQ(editor->size(), size) << tool;
        EXPECT_EQ(palette->mapTo(editor, QPoint(0, 0)), at) << tool;
    }
}

TEST_F(PaintHandlesTest, HandlesSitAtTheRightEdgeTheBottomEdgeAndTheCorner) {
    const QRect area = editor->surface->picPaint->geometry();
    const auto& h = editor->handles->picPaintResize;
    EXPECT_EQ(h[0]->x(), area.right() + 1);
    EXPECT_GT(h[1]->y(), area.bottom());
    EXPECT_GT(h[2]->x(), area.right());
    EXPECT_GT(h[2]->y(), h[1]->y());
}

TEST_F(PaintHandlesTest, AVeryWidePictureScrollsToItsEnd) {
    editor->TakePicture(Blank(30000, 20));
    QCoreApplication::processEvents();
    QScrollBar* bar = editor->surface->hscPaint;
    EXPECT_GE(bar->maximum(), 30000 - editor->surface->paintScroll->viewport()->width());
    bar->setValue(bar->maximum());
    EXPECT_EQ(editor->surface->picPaint->geometry().right(),
              editor->surface->paintScroll->viewport()->width() - 1);
}

// The paint editor shows them at 1:1 and, for the single pixel, as a solid square at every step
// of the Zoom tool (the thin ones are too long to zoom in and too thin to zoom out). A side of
// the picture covers its zoomed length to within a pixel, and never less than one pixel.
TEST_F(PaintHandlesTest, ThinPicturesShowAtEveryZoomStep) {
    Driver d(*editor->surface);
    for (const testsupport::Thin& t : kThin) {
        const QSize size = t.size();
        SCOPED_TRACE(SizeText(size));
        editor->TakePicture(Blank(size.width(), size.height(), QColor::fromRgb(kVivid)));
        d.tool(EditingSurface::Zoom);
        PaintArea* area = editor->surface->picPaint;
        float zoom = 0;
        while (area->zoom() != zoom) {
            zoom = area->zoom();
            const testsupport::ColourArea shown = FindColour(area->grab().toImage(), kVivid);
            EXPECT_TRUE(Covers(shown.box.width(), size.width() * double{zoom}) &&
                        Covers(shown.box.height(), size.height() * double{zoom}))
                << SizeText(shown.box.size()) << " at zoom " << zoom;
            EXPECT_TRUE(shown.solid()) << "zoom " << zoom;
            d.click(QPoint(0, 0));
        }
        EXPECT_EQ(zoom == 1.0f, size != QSize(1, 1)) << "only the single pixel zooms in";
        editor->surface->ImageZoom(0, 0, true);
    }
}

namespace {

using PaintMessagesTest = PaintHandlesTest;

}  // namespace

// The editor's messages and questions open over the editor, whichever window is active when they
// are asked: a picture that cannot be opened, a save the system refuses, the question before
// replacing the file a name with the added extension names and the question before writing into
// a read-only file.
TEST_F(PaintMessagesTest, TheyOpenOverTheEditor) {
    auto& questions = QuestionService::instance();
    questions.setScripted(true);
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("damaged.jpg"), std::string("\xFF\xD8\xFF\xE0 not really a jpeg", 22));
    testsupport::writeFile(dir.file("locked.bmp"), "");
    fs::permissions(dir.file("locked.bmp"), fs::perms::owner_read);
    testsupport::writeFile(dir.file("taken.webp.bmp"), "");
    EditingSurface* surface = editor->surface;
    struct Case {
        const char* what;
        std::function<void()> ask;
        const char* text;
    };
    const Case cases[] = {
        {"a damaged picture",
         [&] { surface->OpenImage(false, QString::fromStdString(dir.file("damaged.jpg"))); },
         "Cannot open the file."},
        {"a save into a missing folder",
         [&] {
             questions.queueDialog([&dir](QDialog& d) {
                 d.findChild<QLineEdit*>("fileNameEdit")
                     ->setText(QString::fromStdString(dir.file("missing/pic.bmp")));
                 d.accept();
                 return d.result();
             });
             surface->mnuSaveAs_Click();
         },
         "Failed to save the picture"},
        {"a name whose added extension names a file",
         [&] {
             questions.queueDialog([&dir](QDialog& d) {
                 d.findChild<QLineEdit*>("fileNameEdit")
                     ->setText(QString::fromStdString(dir.file("taken.webp")));
                 d.accept();
                 return d.result();
             });
             surface->mnuSaveAs_Click();
         },
         "taken.webp.bmp already exists."},
        {"a read-only file",
         [&] {
             surface->mFileName = QString::fromStdString(dir.file("locked.bmp"));
             surface->mnuSave_Click();
         },
         "The file is read-only"},
    };
    QWidget other;
    other.setObjectName("other");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        questions.clear();
        other.show();
        other.activateWindow();
        c.ask();
        const std::vector<QuestionService::Record>& asked = questions.history();
        ASSERT_FALSE(asked.empty());
        EXPECT_TRUE(asked.back().text.startsWith(c.text)) << asked.back().text.toStdString();
        EXPECT_EQ(asked.back().owner, "frmPaint");
    }
    questions.clear();
}

// The editor's Open and Save As dialogs open over the editor, owned by it, whichever window is
// active when they are asked for: so does the Save As of a Save while the picture has no name,
// which the save question's Yes runs, at the program's close as well.
TEST_F(PaintMessagesTest, TheFileDialogsOpenOverTheEditor) {
    auto& questions = QuestionService::instance();
    questions.setScripted(true);
    EditingSurface* surface = editor->surface;
    surface->mFileName.clear();
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"File > Open", [&] { surface->mnuOpen->trigger(); }},
        {"File > Save As", [&] { surface->mnuSaveAs->trigger(); }},
        {"File > Save without a name", [&] { surface->mnuSave->trigger(); }},
    };
    QWidget other;
    other.setObjectName("other");
    for (const auto& [road, open] : roads) {
        SCOPED_TRACE(road);
        questions.clear();
        other.show();
        other.activateWindow();
        QString title;
        const QWidget* owner = &other;
        questions.queueDialog([&](QDialog& d) {
            title = d.windowTitle();
            owner = d.parentWidget() ? d.parentWidget()->window() : nullptr;
            d.reject();
            return d.result();
        });
        open();
        EXPECT_FALSE(title.isEmpty()) << "no dialog opened";
        EXPECT_EQ(owner, editor) << (owner ? owner->objectName().toStdString() : "no owner");
    }
    questions.clear();
}
