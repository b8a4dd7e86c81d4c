// The paint editor and the crop window driven from the real main window: opening on the picture
// on screen, the hand-back into what gets saved, the save question after No, and the crop
// window's crop, Reset, zoom and Apply into the untouched copy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <utility>

#include "../controls/ControlsTestUtil.h"
#include "MainWindowFixture.h"
#include "controls/CandyButton.h"
#include "controls/DibImage.h"
#include "controls/ucCanvas.h"
#include "editor/EditingSurface.h"
#include "editor/PaintArea.h"
#include "editor/frmCrop.h"
#include "editor/frmPaint.h"
#include "editor/frmZoom.h"
#include "mainwindow/clsMainCommands.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QuestionService.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using controlstest::sendMouse;

namespace {

const QColor kRed(255, 0, 0);

bool IsRed(const QImage& img, int x, int y) {
    return (img.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
}

QImage Shown(const cDib& dib) {
    return DibToQImage(dib);
}

// The picture in the file at `path` as the working image holds it; false when it cannot be read.
bool FileImage(const std::string& path, QImage& out) {
    Picture p;
    if (codec::LoadPicture(path, p) != GpStatus::Ok) return false;
    cDib dib;
    cDIBPal pal;
    cDIBDither dither;
    dib.CreateFromStdPicture(p, pal, dither);
    out = DibToQImage(dib);
    return true;
}

QImage Untouched() {
    QImage image;
    EXPECT_TRUE(FileImage(frmVesk::UntouchedCopyPath(), image));
    return image;
}

void Flush() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class EditorWindows : public mwtest::MainWindowTest {
protected:
    void SetUp() override {
        mwtest::MainWindowTest::SetUp();
        gEditorChanged = false;
        fs::create_directories(pics());
    }
    void TearDown() override {
        Flush();
        mwtest::MainWindowTest::TearDown();
        Flush();
        EXPECT_EQ(frmPaint::IfLoaded(), nullptr);
        EXPECT_EQ(frmCrop::IfLoaded(), nullptr);
    }

    std::string pics() const { return home.folder() + "pics/"; }

    std::string OpenJpeg(int w, int h) {
        const std::string path = WritePicture("photo.jpg", mwtest::Pattern(w, h));
        gCurrentFile = path;
        window->OpenImage(QString::fromStdString(path));
        return path;
    }

    void DoubleClick(QWidget* w) {
        sendMouse(w, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
        sendMouse(w, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::LeftButton, Qt::NoButton);
        sendMouse(w, QEvent::MouseButtonDblClick, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
        sendMouse(w, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::LeftButton, Qt::NoButton);
    }

    void Click(QWidget* w) {
        sendMouse(w, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
        sendMouse(w, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::LeftButton, Qt::NoButton);
    }

    // A red line dragged with Shift from (10, 10) toward (200, 150): a 45-degree diagonal.
    void DrawRedDiagonal(frmPaint* editor) {
        EditingSurface* s = editor->surface;
        s->lblColor_MouseDown(5, 1);
        Click(s->optTools[EditingSurface::Line]);
        QWidget* area = s->picPaint;
        sendMouse(area, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton,
                  Qt::ShiftModifier);
        sendMouse(area, QEvent::MouseMove, QPoint(200, 150), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
        sendMouse(area, QEvent::MouseButtonRelease, QPoint(200, 150), Qt::LeftButton, Qt::NoButton,
                  Qt::ShiftModifier);
    }

    // The editor opened on a 60 x 40 picture, a red diagonal drawn on it and not saved; nullptr
    // when it did not open.
    frmPaint* EditorWithDrawing() {
        OpenPattern(60, 40);
        window->Image2_DblClick();
        frmPaint* editor = frmPaint::IfLoaded();
        if (editor) DrawRedDiagonal(editor);
        return editor;
    }

    int QuickSizeSteps() const {
        int n = 0;
        for (int i = 0; i <= window->UndoMax(); ++i) n += gUndoTable[i][0] == "Quick Size";
        return n;
    }

    std::vector<QString> Asked() const { return mwtest::Messages(); }

    bool SaveAs(int type, const std::string& file) {
        QuestionService::instance().queueDialog([file, type](QDialog& d) {
            auto* types = d.findChild<QComboBox*>("fileTypeCombo");
            types->setCurrentIndex(type);
            emit types->activated(type);
            emit types->textActivated(types->itemText(type));
            d.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file));
            d.accept();
            return d.result();
        });
        return window->Export(QString());
    }
};

}  // namespace

TEST_F(EditorWindows, TheEditedPictureGoesBackIntoTheCopyTheCanvasAndTheSavedFile) {
    OpenJpeg(640, 480);
    DoubleClick(window->Image2);
    frmPaint* editor = frmPaint::IfLoaded();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), "Lumarind Editor");
    EXPECT_EQ(editor->surface->Picture().size(), QSize(640, 480));
    EXPECT_FALSE(gEditorChanged);

    DrawRedDiagonal(editor);
    ASSERT_TRUE(IsRed(editor->surface->Picture(), 80, 80));
    EXPECT_TRUE(gEditorChanged);
    const int quickSizes = QuickSizeSteps();
    gPictureChanged = false;
    QuestionService::instance().clear();
    QuestionService::instance().queueAnswer(vb::vbYes);
    Click(editor->lblSave);
    Flush();

    ASSERT_EQ(Asked(), std::vector<QString>{"Open this picture in Lumarind?"});
    EXPECT_EQ(QuestionService::instance().history()[0].title, "A question ...");
    EXPECT_EQ(QuestionService::instance().history()[0].buttons,
              vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2);
    EXPECT_EQ(frmPaint::IfLoaded(), nullptr) << "OK unloads the editor";
    EXPECT_TRUE(IsRed(Shown(window->Canvas->DIB), 80, 80));
    EXPECT_TRUE(IsRed(Shown(window->Canvas->DIB), 150, 150));
    EXPECT_FALSE(IsRed(Shown(window->Canvas->DIB), 160, 160));
    EXPECT_TRUE(IsRed(Untouched(), 80, 80));
    EXPECT_EQ(QuickSizeSteps(), quickSizes + 1);
    EXPECT_EQ(gUndoTable[window->UndoStep()][0], "Quick Size");
    EXPECT_TRUE(gPictureChanged);

    const std::string saved = pics() + "edited.png";
    ASSERT_TRUE(SaveAs(3, saved));
    QImage file;
    ASSERT_TRUE(FileImage(saved, file));
    EXPECT_EQ(file.size(), QSize(640, 480));
    EXPECT_TRUE(IsRed(file, 80, 80));
}

// At a preset the canvas is small, but the editor works on the untouched picture at full size,
// and its hand-back becomes the untouched copy at that size, shown at the chosen preset.
TEST_F(EditorWindows, AtAPresetTheEditorWorksOnTheFullSizePictureAndTheHandBackKeepsIt) {
    OpenJpeg(1600, 1200);
    Pick("Email Small");
    const QSize small = CanvasSize();
    ASSERT_LT(small.width(), 400);
    DoubleClick(window->Image2);
    frmPaint* editor = frmPaint::IfLoaded();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->surface->Picture().size(), QSize(1600, 1200));
    DrawRedDiagonal(editor);
    QuestionService::instance().clear();
    QuestionService::instance().queueAnswer(vb::vbYes);
    Click(editor->lblSave);
    Flush();

    const QImage untouched = Untouched();
    EXPECT_EQ(untouched.size(), QSize(1600, 1200));
    EXPECT_TRUE(IsRed(untouched, 80, 80));
    EXPECT_FALSE(IsRed(untouched, 300, 300));
    QTreeWidgetItem* original = window->QuickSizeRow("Original Size");
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->text(1), "1600");
    EXPECT_EQ(original->text(2), "1200");
    EXPECT_EQ(CanvasSize(), small) << "shown at the chosen preset";
    Pick("Original Size");
    EXPECT_EQ(CanvasSize(), QSize(1600, 1200));
}

// With unsaved drawing in the open editor, each way of opening it again asks the editor's save
// question first: Cancel keeps the drawing, its undo and the window in front; No lets the new
// picture in.
TEST_F(EditorWindows, ASecondOpeningAsksBeforeItReplacesUnsavedDrawing) {
    frmPaint* editor = EditorWithDrawing();
    ASSERT_NE(editor, nullptr);
    const QImage drawn = editor->surface->Picture();
    ASSERT_TRUE(gEditorChanged);
    ASSERT_TRUE(IsRed(drawn, 20, 20));
    ASSERT_FALSE(window->optThumb.empty());
    auto& qs = QuestionService::instance();
    const std::vector<std::pair<const char*, std::function<void()>>> openers = {
        {"picture double-click", [&] { DoubleClick(window->Image2); }},
        {"Edit key", [&] { window->ToolBar_ButtonClick("Edit"); }},
        {"thumbnail double-click", [&] { DoubleClick(window->optThumb[0]); }}};
    for (const auto& [how, open] : openers) {
        qs.clear();
        qs.queueAnswer(vb::vbCancel);
        open();
        EXPECT_EQ(Asked(), std::vector<QString>{"Do you want to save the changes?"}) << how;
        ASSERT_EQ(frmPaint::IfLoaded(), editor) << how;
        EXPECT_TRUE(editor->isVisible()) << how;
        EXPECT_EQ(editor->surface->Picture(), drawn) << how;
        EXPECT_TRUE(gEditorChanged) << how;
        EXPECT_TRUE(editor->surface->Ring().CanUndo()) << how;
    }
    qs.clear();
    qs.queueAnswer(vb::vbNo);
    DoubleClick(window->Image2);
    EXPECT_EQ(Asked().size(), 1u);
    EXPECT_EQ(editor->surface->Picture().size(), QSize(60, 40));
    EXPECT_FALSE(IsRed(editor->surface->Picture(), 20, 20));
    EXPECT_FALSE(gEditorChanged);
    EXPECT_FALSE(editor->surface->Ring().CanUndo());
}

TEST_F(EditorWindows, UndoAfterAHandInShowsThatPictureEvenInAReusedEditor) {
    OpenPattern(60, 40, 1);
    window->Image2_DblClick();
    frmPaint* editor = frmPaint::IfLoaded();
    ASSERT_NE(editor, nullptr);
    const QImage first = editor->surface->Picture();
    DrawRedDiagonal(editor);
    editor->surface->mnuUndo_Click();
    EXPECT_EQ(editor->surface->Picture(), first);

    // Cancel only hides; the next opening hands in the new picture, and Undo comes back to it.
    Click(editor->lblExit);
    EXPECT_FALSE(editor->isVisible());
    OpenPattern(70, 50, 2);
    window->picBaseSize_DblClick();
    ASSERT_EQ(frmPaint::IfLoaded(), editor);
    const QImage second = editor->surface->Picture();
    ASSERT_EQ(second.size(), QSize(70, 50));
    EXPECT_FALSE(editor->surface->Ring().CanUndo());
    DrawRedDiagonal(editor);
    editor->surface->mnuUndo_Click();
    EXPECT_EQ(editor->surface->Picture(), second);
}

TEST_F(EditorWindows, NoThenCancelKeepsTheEditorOpenAndEveryLeavingAsksOnce) {
    OpenPattern(60, 40);
    window->MnuCorvelEditor_Click();
    frmPaint* editor = frmPaint::IfLoaded();
    ASSERT_NE(editor, nullptr);
    const std::vector<uint8_t> before = mwtest::Rgb(window->Canvas->DIB);
    DrawRedDiagonal(editor);
    auto& qs = QuestionService::instance();

    // OK, the close box and File > Exit: No, then Cancel at the save question keeps it open.
    const std::vector<std::function<void()>> leaving = {
        [&] { Click(editor->imgSave); }, [&] { editor->close(); }, [&] { editor->mnuExit->trigger(); }};
    for (const auto& leave : leaving) {
        qs.clear();
        qs.queueAnswer(vb::vbNo);
        qs.queueAnswer(vb::vbCancel);
        leave();
        Flush();
        ASSERT_EQ(frmPaint::IfLoaded(), editor);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(Asked(), (std::vector<QString>{"Open this picture in Lumarind?",
                                                 "Do you want to save the changes?"}));
        EXPECT_TRUE(gEditorChanged);
    }
    // No, No: the edits are dropped, the main window keeps its picture.
    qs.clear();
    qs.queueAnswer(vb::vbNo);
    qs.queueAnswer(vb::vbNo);
    editor->close();
    Flush();
    EXPECT_EQ(frmPaint::IfLoaded(), nullptr);
    EXPECT_EQ(Asked().size(), 2u);
    EXPECT_EQ(mwtest::Rgb(window->Canvas->DIB), before);
}

// The program's own close (the close box, which Alt+F4 also sends, and File > Exit) asks the
// shown editor's save question first, over the editor: Cancel keeps the program with every window
// as it was; No lets the drawing go and the program ends.
TEST_F(EditorWindows, TheProgramsCloseAsksTheEditorsSaveQuestionAndCancelKeepsEverything) {
    frmPaint* editor = EditorWithDrawing();
    ASSERT_NE(editor, nullptr);
    const QImage drawn = editor->surface->Picture();
    const std::vector<uint8_t> shown = mwtest::Rgb(window->Canvas->DIB);
    const std::string current = gCurrentFile;
    auto& qs = QuestionService::instance();
    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"the close box", [&] { window->close(); }}, {"File > Exit", [&] { window->mnuExit->trigger(); }}};
    for (const auto& [road, end] : roads) {
        SCOPED_TRACE(road);
        qs.clear();
        qs.queueAnswer(vb::vbCancel);
        end();
        Flush();
        EXPECT_EQ(Asked(), std::vector<QString>{"Do you want to save the changes?"});
        ASSERT_FALSE(qs.history().empty());
        EXPECT_EQ(qs.history()[0].owner, "frmPaint");
        EXPECT_EQ(ends, 0);
        EXPECT_TRUE(window->isVisible());
        ASSERT_EQ(frmPaint::IfLoaded(), editor);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->surface->Picture(), drawn);
        EXPECT_TRUE(editor->surface->Ring().CanUndo());
        EXPECT_TRUE(gEditorChanged);
        EXPECT_EQ(mwtest::Rgb(window->Canvas->DIB), shown);
        EXPECT_EQ(gCurrentFile, current);
    }
    qs.clear();
    qs.queueAnswer(vb::vbNo);
    window->close();
    Flush();
    EXPECT_EQ(Asked(), std::vector<QString>{"Do you want to save the changes?"});
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(window->isVisible());
}

// Yes at the editor's question saves the drawing before the end; the main window's question about
// its own changed picture comes after it, as it always has, and its Cancel keeps the program.
TEST_F(EditorWindows, YesAtTheEditorsQuestionSavesTheDrawingThenTheMainWindowAsks) {
    frmPaint* editor = EditorWithDrawing();
    ASSERT_NE(editor, nullptr);
    gPictureChanged = true;
    auto& qs = QuestionService::instance();
    const std::string drawing = pics() + "drawing.png";
    qs.clear();
    qs.queueAnswer(vb::vbYes);
    const QWidget* savedOver = nullptr;
    qs.queueDialog([drawing, &savedOver](QDialog& d) {
        savedOver = d.parentWidget() ? d.parentWidget()->window() : nullptr;
        d.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(drawing));
        d.accept();
        return d.result();
    });
    qs.queueAnswer(vb::vbCancel);
    window->mnuExit_Click();
    Flush();
    EXPECT_EQ(savedOver, editor) << "the Save As dialog opens over the editor whose drawing it saves";
    ASSERT_EQ(Asked().size(), 2u);
    EXPECT_EQ(Asked()[0], "Do you want to save the changes?");
    EXPECT_TRUE(Asked()[1].startsWith("The picture appears to have changed.")) << Asked()[1].toStdString();
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(window->isVisible());
    QImage file;
    ASSERT_TRUE(FileImage(drawing, file));
    EXPECT_TRUE(IsRed(file, 20, 20));
    EXPECT_FALSE(gEditorChanged);

    // Saved, the editor asks nothing more: the main window's No ends the program.
    qs.clear();
    qs.queueAnswer(vb::vbNo);
    window->close();
    EXPECT_EQ(Asked().size(), 1u);
    EXPECT_EQ(ends, 1);
}

// An editor that is hidden (its Cancel) or that holds no unsaved drawing asks nothing at the end.
TEST_F(EditorWindows, AnEditorWithNothingToLoseAsksNothingAtTheEnd) {
    frmPaint* editor = EditorWithDrawing();
    ASSERT_NE(editor, nullptr);
    Click(editor->lblExit);
    ASSERT_FALSE(editor->isVisible());
    QuestionService::instance().clear();
    window->close();
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(ends, 1);
}

// Every dialog and question of the editor's save after Yes at its question on the program's close
// opens over the editor, whatever the main window's File > Exit left active: the Save As dialog
// (owned by the editor), the question before replacing the file the name with the added extension
// names, the question before writing into a read-only file, and the message of a failed save. The
// drawing is not saved in any of these, so the program stays with the drawing unsaved.
TEST_F(EditorWindows, TheEditorsSaveOnTheProgramsCloseAsksEverythingOverTheEditor) {
    frmPaint* editor = EditorWithDrawing();
    ASSERT_NE(editor, nullptr);
    const QImage drawn = editor->surface->Picture();
    testsupport::writeFile(pics() + "taken.webp.bmp", "");
    testsupport::writeFile(pics() + "locked.bmp", "");
    fs::permissions(pics() + "locked.bmp", fs::perms::owner_read);
    struct Road {
        const char* what;
        std::string name;          // typed into the Save As dialog
        std::vector<int> answers;  // to the questions after the dialog
        const char* lastQuestion;  // the start of the last one asked
    };
    const Road roads[] = {
        {"the replace question", pics() + "taken.webp", {vb::vbNo}, "taken.webp.bmp already exists."},
        {"the read-only question", pics() + "locked.bmp", {vb::vbYes, vb::vbNo}, "The file is read-only"},
        {"a failed save", pics() + "missing/drawing.bmp", {vb::vbOK}, "Failed to save the picture"},
    };
    auto& qs = QuestionService::instance();
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        qs.clear();
        qs.queueAnswer(vb::vbYes);
        const QWidget* dialogOver = nullptr;
        qs.queueDialog([&road, &dialogOver](QDialog& d) {
            dialogOver = d.parentWidget() ? d.parentWidget()->window() : nullptr;
            d.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(road.name));
            d.accept();
            return d.result();
        });
        for (int answer : road.answers) qs.queueAnswer(answer);
        window->mnuExit->trigger();
        Flush();
        EXPECT_EQ(dialogOver, editor) << (dialogOver ? dialogOver->objectName().toStdString() : "no owner");
        const auto& asked = qs.history();
        ASSERT_GE(asked.size(), 2u);
        EXPECT_EQ(asked.front().text, "Do you want to save the changes?");
        EXPECT_TRUE(asked.back().text.startsWith(road.lastQuestion)) << asked.back().text.toStdString();
        // The questions inside the dialog open over the dialog, which stands over the editor.
        for (const QuestionService::Record& r : asked) {
            if (r.kind == "MsgBox") {
                EXPECT_TRUE(r.owner == "frmPaint" || r.owner == "mCommonDialog") << r.owner.toStdString();
            }
        }
        EXPECT_EQ(ends, 0);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->surface->Picture(), drawn);
        EXPECT_TRUE(gEditorChanged);
    }
    qs.clear();
    editor->hide();
}

// A command of the main window, or of the crop and zoom windows, changes their pictures, never the
// editor's: the editor's unsaved drawing stays unsaved, with its undo, through each of them.
TEST_F(EditorWindows, NoCommandOfAnotherWindowDropsTheEditorsUnsavedDrawing) {
    const std::string other = WritePicture("pic50x30_2.png", mwtest::Pattern(50, 30, 2));
    frmPaint* editor = EditorWithDrawing();
    ASSERT_NE(editor, nullptr);
    InstallQtClipboard();
    auto& qs = QuestionService::instance();
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"Left on the side panel", [&] { Click(window->btnRotateLeft); }},
        {"Right on the side panel", [&] { Click(window->btnRotateRight); }},
        {"the tool bar's Rotate Left", [&] { window->ToolBar_ButtonClick("RotateLeft"); }},
        {"Quick Sharpen", [&] { window->btnSharpenQuick_Click(); }},
        {"Undo", [&] { window->mnuUndo_Click(); }},
        {"Previous", [&] { window->btnPrevious_Click(); }},
        {"Next", [&] { window->btnNext_Click(); }},
        {"Open", [&] { window->OpenImage(QString::fromStdString(other)); }},
        {"Paste",
         [&] {
             QGuiApplication::clipboard()->setImage(QImage(30, 20, QImage::Format_RGB32));
             window->mnuPaste_Click();
         }},
        {"the crop window and its Apply",
         [&] {
             window->btnCropQuick_Click();
             ASSERT_NE(frmCrop::IfLoaded(), nullptr);
             frmCrop::IfLoaded()->btnOK_Click();
         }},
        {"the crop window's preview", [&] { window->Image5_Click(); }},
        {"the zoom window",
         [&] {
             frmZoom* zoom = frmZoom::Get();
             zoom->LoadPicture(QImage(30, 20, QImage::Format_RGB32));
             zoom->show();
             zoom->btnClose_Click();
         }},
    };
    for (const auto& [command, run] : commands) {
        SCOPED_TRACE(command);
        // A command before that failed here leaves a fresh stroke for this one.
        if (!gEditorChanged) DrawRedDiagonal(editor);
        const QImage drawn = editor->surface->Picture();
        qs.clear();
        // The main window's own question about its changed picture lets that picture go.
        qs.queueAnswer(vb::vbNo);
        run();
        Flush();
        for (const QString& asked : Asked()) EXPECT_NE(asked, "Do you want to save the changes?");
        EXPECT_TRUE(gEditorChanged);
        ASSERT_EQ(frmPaint::IfLoaded(), editor);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->surface->Picture(), drawn);
        EXPECT_TRUE(editor->surface->Ring().CanUndo());
    }
    qs.clear();
    editor->hide();
}

// A stroke, a quarter turn, then the program's close (its close box, which Alt+F4 sends, and File
// > Exit): the editor's question comes first, over the editor, then the main window's about its
// turned picture; Cancel at either keeps everything. The editor's own close still asks too.
TEST_F(EditorWindows, AfterATurnBothClosesStillAskAboutTheEditorsDrawing) {
    frmPaint* editor = EditorWithDrawing();
    ASSERT_NE(editor, nullptr);
    Click(window->btnRotateLeft);
    Flush();
    const QImage drawn = editor->surface->Picture();
    const std::vector<uint8_t> turned = mwtest::Rgb(window->Canvas->DIB);
    ASSERT_EQ(CanvasSize(), QSize(40, 60));
    ASSERT_TRUE(gPictureChanged);
    auto& qs = QuestionService::instance();
    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"the close box", [&] { window->close(); }}, {"File > Exit", [&] { window->mnuExit->trigger(); }}};
    for (const auto& [road, end] : roads) {
        for (const bool atTheEditor : {true, false}) {
            SCOPED_TRACE(std::string(road) + (atTheEditor ? ", Cancel at the editor's question"
                                                          : ", No there and Cancel at the main window's"));
            qs.clear();
            if (!atTheEditor) qs.queueAnswer(vb::vbNo);
            qs.queueAnswer(vb::vbCancel);
            end();
            Flush();
            const std::vector<QString> asked = Asked();
            ASSERT_EQ(asked.size(), atTheEditor ? 1u : 2u);
            EXPECT_EQ(asked[0], "Do you want to save the changes?");
            EXPECT_EQ(qs.history()[0].owner, "frmPaint");
            if (!atTheEditor) {
                EXPECT_TRUE(asked[1].startsWith("The picture appears to have changed."))
                    << asked[1].toStdString();
            }
            EXPECT_EQ(ends, 0);
            EXPECT_TRUE(window->isVisible());
            ASSERT_EQ(frmPaint::IfLoaded(), editor);
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->surface->Picture(), drawn);
            EXPECT_TRUE(gEditorChanged);
            EXPECT_TRUE(gPictureChanged);
            EXPECT_EQ(mwtest::Rgb(window->Canvas->DIB), turned);
        }
    }
    // A turn again, then the editor's own close: No to the hand-back, then its save question.
    Click(window->btnRotateRight);
    Flush();
    qs.clear();
    qs.queueAnswer(vb::vbNo);
    qs.queueAnswer(vb::vbCancel);
    editor->close();
    Flush();
    EXPECT_EQ(Asked(),
              (std::vector<QString>{"Open this picture in Lumarind?", "Do you want to save the changes?"}));
    ASSERT_EQ(frmPaint::IfLoaded(), editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->surface->Picture(), drawn);
    EXPECT_TRUE(gEditorChanged);
    qs.clear();
    editor->hide();
}

TEST_F(EditorWindows, TheEditKeyAndAThumbnailOpenTheEditorWhichKeepsItsToolsAfterCancel) {
    const std::string opened = OpenPattern(50, 30);
    gEditorChanged = true;
    window->ToolBar_ButtonClick("Edit");
    frmPaint* editor = frmPaint::IfLoaded();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(Asked().empty()) << "the editor's load asks nothing";
    EXPECT_EQ(editor->surface->Picture().size(), QSize(50, 30));
    Click(editor->surface->optTools[EditingSurface::Rectangle]);
    editor->surface->lblColor_MouseDown(5, 1);
    Click(editor->lblExit);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(window->isVisible());

    ASSERT_FALSE(window->optThumb.empty());
    DoubleClick(window->optThumb[0]);
    ASSERT_EQ(frmPaint::IfLoaded(), editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->surface->mActiveTool, EditingSurface::Rectangle);
    EXPECT_EQ(editor->surface->ForeColor(), kRed);
    EXPECT_FALSE(gEditorChanged);
}

// The editor's Save As starts in the folder of the picture it edits, as handed over by the main
// window.
TEST_F(EditorWindows, TheEditorsSaveAsStartsInTheFolderOfThePictureItEdits) {
    const std::string path = WritePicture("pics/a.png", mwtest::Pattern(40, 30));
    window->OpenImage(QString::fromStdString(path));
    window->ToolBar_ButtonClick("Edit");
    frmPaint* editor = frmPaint::IfLoaded();
    ASSERT_NE(editor, nullptr);
    QString started;
    QuestionService::instance().queueDialog([&started](QDialog& d) {
        started = dynamic_cast<QFileDialog&>(d).directory().absolutePath();
        d.reject();
        return d.result();
    });
    EXPECT_FALSE(editor->surface->mnuSaveAs_Click());
    EXPECT_EQ(started.toStdString() + "/", pics());
}

// A double-click on the picture in the view opens the paint editor on it, as the tool bar's Edit
// does; over an empty view it opens nothing.
TEST_F(EditorWindows, ADoubleClickOnThePictureOpensTheEditor) {
    QWidget* picture = window->Canvas->findChild<QWidget*>("iCanvas");
    ASSERT_NE(picture, nullptr);
    DoubleClick(picture);
    EXPECT_EQ(frmPaint::IfLoaded(), nullptr);
    OpenPattern(50, 30);
    DoubleClick(picture);
    frmPaint* editor = frmPaint::IfLoaded();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->surface->Picture().size(), QSize(50, 30));
    EXPECT_TRUE(Asked().empty());
}

TEST_F(EditorWindows, HandingBackWithoutAskingHidesTheEditorAndTheZoomWindowHandsNothingBack) {
    OpenPattern(60, 40);
    window->Image2_DblClick();
    frmPaint* editor = frmPaint::IfLoaded();
    DrawRedDiagonal(editor);
    editor->RtnToMainNoPrmpt();
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(frmPaint::IfLoaded(), editor);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(IsRed(Untouched(), 20, 20));
    EXPECT_TRUE(IsRed(Shown(window->Canvas->DIB), 20, 20));

    // The zoom window: drawing, then Close, File > Exit and its unload leave the main window alone.
    const std::vector<uint8_t> shown = mwtest::Rgb(window->Canvas->DIB);
    const std::string copy = testsupport::readFile(frmVesk::UntouchedCopyPath());
    frmZoom* zoom = frmZoom::Get();
    zoom->LoadPicture(QImage(30, 20, QImage::Format_RGB32));
    zoom->show();
    zoom->surface->HandIn(QImage(30, 20, QImage::Format_RGB32));
    zoom->mnuExit_Click();
    zoom->btnClose_Click();
    Flush();
    EXPECT_EQ(frmZoom::IfLoaded(), nullptr);
    EXPECT_EQ(mwtest::Rgb(window->Canvas->DIB), shown);
    EXPECT_EQ(testsupport::readFile(frmVesk::UntouchedCopyPath()), copy);
    EXPECT_TRUE(Asked().empty());
}

TEST_F(EditorWindows, CropFrameResetApplyAndReopen) {
    OpenPattern(800, 600);
    Pick("Original Size");
    ASSERT_EQ(CanvasSize(), QSize(800, 600));
    window->mnuCrop->trigger();
    frmCrop* crop = frmCrop::IfLoaded();
    ASSERT_NE(crop, nullptr);
    EXPECT_TRUE(crop->isVisible());
    EXPECT_EQ(crop->windowTitle(), "Crop Picture");
    EXPECT_EQ(crop->Label1->text(), "      Click and drag to select area, then right click to crop");
    EXPECT_EQ(crop->Frame3->title(), " Tip: ");
    EXPECT_EQ(crop->Canvas->WorkMode(), ucCanvas::ModeCropFrame);
    EXPECT_TRUE(crop->Canvas->FitMode());
    EXPECT_LE(crop->Canvas->geometry().right(), crop->width() - 1) << "the view stays inside the window";

    // Wide enough to show the picture at 1:1, so the frame is dragged in picture pixels.
    crop->resize(1000, 800);
    crop->Canvas->Resize();
    QWidget* view = crop->Canvas->iCanvas();
    ASSERT_EQ(view->size(), QSize(800, 600));
    sendMouse(view, QEvent::MouseButtonPress, QPoint(100, 50), Qt::LeftButton, Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, QPoint(200, 100), Qt::NoButton, Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, QPoint(300, 150), Qt::NoButton, Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, QPoint(300, 150), Qt::LeftButton, Qt::NoButton);
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            opened = true;
            m->actions().at(0)->trigger();
            m->close();
        }
    });
    sendMouse(view, QEvent::MouseButtonPress, QPoint(150, 80), Qt::RightButton, Qt::RightButton);
    sendMouse(view, QEvent::MouseButtonRelease, QPoint(150, 80), Qt::RightButton, Qt::NoButton);
    EXPECT_TRUE(opened);
    ASSERT_EQ(QSize(crop->Canvas->DIB.Width(), crop->Canvas->DIB.Height()), QSize(200, 100));

    Click(crop->btnCrop);
    EXPECT_EQ(QSize(crop->Canvas->DIB.Width(), crop->Canvas->DIB.Height()), QSize(800, 600));

    crop->Canvas->Frame().Init(0, 0, 800, 600);
    crop->Canvas->Frame().SetFrameRect(100, 50, 300, 150, false);
    crop->Canvas->mnuCrop_Click(0);
    const QImage cropped = DibToQImage(crop->Canvas->DIB);
    ASSERT_EQ(cropped.size(), QSize(200, 100));
    gPictureChanged = false;
    Click(crop->btnOK);
    EXPECT_FALSE(crop->isVisible());
    EXPECT_EQ(frmCrop::IfLoaded(), crop) << "Apply hides, the window stays loaded";
    QTreeWidgetItem* original = window->QuickSizeRow("Original Size");
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->text(1), "200");
    EXPECT_EQ(original->text(2), "100");
    EXPECT_EQ(window->txtWidth->text(), "200");
    EXPECT_EQ(window->txtHeight->text(), "100");
    Picture copy;
    ASSERT_EQ(codec::LoadPicture(frmVesk::UntouchedCopyPath(), copy), GpStatus::Ok);
    EXPECT_EQ(QSize(copy.width, copy.height), QSize(200, 100));
    EXPECT_EQ(copy.bitsPerPixel, 24);
    EXPECT_EQ(Untouched(), cropped);
    EXPECT_TRUE(gPictureChanged);

    const std::string saved = pics() + "cropped.jpg";
    ASSERT_TRUE(SaveAs(2, saved));
    Picture jpeg;
    ASSERT_EQ(codec::LoadPicture(saved, jpeg), GpStatus::Ok);
    EXPECT_EQ(QSize(jpeg.width, jpeg.height), QSize(200, 100));

    // Opened again: the applied picture, fitted, in crop-frame mode; the zoom stops at 25.
    window->btnCropQuick_Click();
    ASSERT_EQ(frmCrop::IfLoaded(), crop);
    EXPECT_TRUE(crop->isVisible());
    EXPECT_EQ(QSize(crop->Canvas->DIB.Width(), crop->Canvas->DIB.Height()), QSize(200, 100));
    EXPECT_TRUE(crop->Canvas->FitMode());
    EXPECT_EQ(crop->Canvas->WorkMode(), ucCanvas::ModeCropFrame);
    Click(crop->btnCropit);
    EXPECT_TRUE(crop->btnZoomIn->isVisible());
    EXPECT_FALSE(crop->btnCropit->isVisible());
    EXPECT_EQ(crop->Canvas->WorkMode(), ucCanvas::ModePan);
    for (int i = 0; i < 30; ++i) Click(crop->btnZoomIn);
    EXPECT_EQ(crop->Canvas->Zoom(), 25);
    EXPECT_FALSE(crop->chkBestFit->isChecked());
    for (int i = 0; i < 24; ++i) Click(crop->btnZoomOut);
    EXPECT_EQ(crop->Canvas->Zoom(), 1);
    EXPECT_FALSE(crop->Canvas->FitMode());
    Click(crop->btnZoomOut);
    EXPECT_TRUE(crop->Canvas->FitMode()) << "Zoom Out at 1 fits the picture";
    EXPECT_TRUE(crop->chkBestFit->isChecked());
    EXPECT_EQ(crop->btnCropit->Caption(), "Turn Crop On");
    Click(crop->btnZoomIt);
    EXPECT_EQ(crop->Canvas->WorkMode(), ucCanvas::ModeCropFrame);
    EXPECT_TRUE(crop->btnCropit->isVisible());

    Click(crop->btnCancel);
    Flush();
    EXPECT_EQ(frmCrop::IfLoaded(), nullptr) << "Close unloads";
}

TEST_F(EditorWindows, CropOpensWithoutAQuestionAndAFailedApplyKeepsTheWindowAndTheCopy) {
    OpenPattern(300, 200);
    window->Image2_DblClick();
    frmPaint* editor = frmPaint::IfLoaded();
    DrawRedDiagonal(editor);
    ASSERT_TRUE(gEditorChanged);
    QuestionService::instance().clear();

    window->btnCropQuick_Click();
    frmCrop* crop = frmCrop::IfLoaded();
    ASSERT_NE(crop, nullptr);
    EXPECT_TRUE(Asked().empty()) << "the crop window's load asks nothing";
    EXPECT_TRUE(gEditorChanged) << "nor clears the editor's flag";

    crop->Canvas->Frame().Init(0, 0, 300, 200);
    crop->Canvas->Frame().SetFrameRect(10, 10, 110, 60, false);
    crop->Canvas->mnuCrop_Click(0);
    const std::string copy = testsupport::readFile(frmVesk::UntouchedCopyPath());
    const QSize shown = CanvasSize();
    {
        testsupport::FileSizeLimit full(1024);
        EXPECT_FALSE(crop->btnOK_Click());
    }
    EXPECT_TRUE(crop->isVisible());
    EXPECT_EQ(QSize(crop->Canvas->DIB.Width(), crop->Canvas->DIB.Height()), QSize(100, 50))
        << "the crop stays";
    EXPECT_EQ(testsupport::readFile(frmVesk::UntouchedCopyPath()), copy);
    EXPECT_EQ(CanvasSize(), shown);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_TRUE(Asked()[0].contains("could not be written"));

    // The editor's flag is untouched: leaving it with No still asks to save.
    QuestionService::instance().clear();
    QuestionService::instance().queueAnswer(vb::vbNo);
    QuestionService::instance().queueAnswer(vb::vbNo);
    editor->close();
    Flush();
    EXPECT_EQ(Asked(),
              (std::vector<QString>{"Open this picture in Lumarind?", "Do you want to save the changes?"}));
}

TEST_F(EditorWindows, TheHiddenEditorItemHidesTheMainWindowAndCancelBringsItBack) {
    OpenPattern(40, 30);
    window->mnuPicEdit_Click();
    frmPaint* editor = frmPaint::IfLoaded();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(window->isVisible());
    Click(editor->lblExit);
    EXPECT_TRUE(window->isVisible()) << "the program is never left without a window";
}

TEST_F(EditorWindows, Image5PutsThePreviewIntoTheCropWindowsPaintArea) {
    window->Image2->resize(30, 20);
    window->Image2->SetPicture(mwtest::Pattern(60, 40));
    window->Image5_Click();
    frmCrop* crop = frmCrop::IfLoaded();
    ASSERT_NE(crop, nullptr);
    EXPECT_TRUE(crop->isVisible());
    EXPECT_EQ(crop->surface->Picture().size(), QSize(30, 20));
    EXPECT_FALSE(crop->surface->isVisible()) << "the surface stays hidden inside";
}

// After a quick fix the thumbnail of the picture on screen opens the editor as the picture does:
// on the changed picture, without a question, however often; the button stays selected.
TEST_F(EditorWindows, TheThumbnailOfThePictureOnScreenOpensTheEditorAsThePictureDoes) {
    OpenPattern(60, 40);
    window->btnSharpenQuick_Click();
    ASSERT_TRUE(gPictureChanged);
    const QImage sharpened = Shown(window->Canvas->DIB);
    ASSERT_EQ(window->optThumb.size(), 1u);
    QToolButton* thumb = window->optThumb[0];
    QWidget* picture = window->Canvas->findChild<QWidget*>("iCanvas");
    ASSERT_NE(picture, nullptr);
    auto& qs = QuestionService::instance();
    const std::vector<std::pair<const char*, QWidget*>> routes = {{"thumbnail", thumb},
                                                                  {"picture", picture},
                                                                  {"thumbnail again", thumb},
                                                                  {"thumbnail once more", thumb}};
    for (const auto& [how, target] : routes) {
        qs.clear();
        // An answer in waiting, which no question may take.
        qs.queueAnswer(vb::vbNo);
        if (frmPaint* open = frmPaint::IfLoaded()) open->hide();
        DoubleClick(target);
        Flush();
        EXPECT_TRUE(Asked().empty()) << how;
        frmPaint* editor = frmPaint::IfLoaded();
        ASSERT_NE(editor, nullptr) << how;
        EXPECT_TRUE(editor->isVisible()) << how;
        EXPECT_EQ(editor->surface->Picture(), sharpened) << how;
        EXPECT_TRUE(thumb->isChecked()) << how;
        EXPECT_TRUE(gPictureChanged) << how;
        EXPECT_EQ(Shown(window->Canvas->DIB), sharpened) << how;
    }
    qs.clear();
}

// A double-click on another picture's thumbnail while the picture on screen has changed: its
// click asks the save question first. Cancel changes nothing and opens no editor; No lets the
// change go and opens the editor on the other picture; Yes saves first and then does the same.
TEST_F(EditorWindows, AnotherThumbnailOpensTheEditorOnlyOnceItsPictureIsOnScreen) {
    const std::string first = WritePicture("pics/a.png", mwtest::Pattern(60, 40, 1));
    WritePicture("pics/b.png", mwtest::Pattern(50, 30, 2));
    const std::string firstBytes = testsupport::readFile(first);
    window->cboFileType->setCurrentText("PNG .png");
    auto& qs = QuestionService::instance();
    qs.queueDialog([this](QDialog& d) {
        dynamic_cast<QFileDialog&>(d).setDirectory(QString::fromStdString(pics()));
        d.accept();
        return d.result();
    });
    window->Browse();
    ASSERT_EQ(window->optThumb.size(), 2u);
    const std::string saved = home.file("saved.png");

    struct Row {
        const char* name;
        int answer;
        bool opens;
    };
    for (const Row& row :
         {Row{"Cancel", vb::vbCancel, false}, Row{"No", vb::vbNo, true}, Row{"Yes", vb::vbYes, true}}) {
        SCOPED_TRACE(row.name);
        if (frmPaint* open = frmPaint::IfLoaded()) open->hide();
        qs.clear();
        Click(window->optThumb[0]);
        ASSERT_EQ(CanvasSize(), QSize(60, 40));
        window->btnSharpenQuick_Click();
        ASSERT_TRUE(gPictureChanged);
        const QImage sharpened = Shown(window->Canvas->DIB);

        qs.clear();
        qs.queueAnswer(row.answer);
        if (row.answer == vb::vbYes) {
            qs.queueDialog([saved](QDialog& d) {
                mwtest::TypeName(d, QString::fromStdString(saved));
                d.accept();
                return d.result();
            });
        }
        DoubleClick(window->optThumb[1]);
        Flush();

        ASSERT_FALSE(Asked().empty());
        EXPECT_EQ(Asked().size(), 1u);
        EXPECT_TRUE(Asked()[0].startsWith("The picture appears to have changed.\r\n"));
        frmPaint* editor = frmPaint::IfLoaded();
        EXPECT_EQ(editor && editor->isVisible(), row.opens);
        EXPECT_EQ(window->optThumb[1]->isChecked(), row.opens);
        EXPECT_EQ(window->optThumb[0]->isChecked(), !row.opens);
        if (row.opens) {
            EXPECT_FALSE(gPictureChanged);
            EXPECT_EQ(CanvasSize(), QSize(50, 30));
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->surface->Picture(), Shown(window->Canvas->DIB));
        } else {
            EXPECT_TRUE(gPictureChanged);
            EXPECT_EQ(Shown(window->Canvas->DIB), sharpened);
        }
        if (row.answer == vb::vbYes) {
            QImage written;
            ASSERT_TRUE(FileImage(saved, written));
            EXPECT_EQ(written, sharpened);
        }
        EXPECT_EQ(testsupport::readFile(first), firstBytes);
    }
}
