// Copy and Paste through the real Qt clipboard, and the image properties dialog, on the real
// main window.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "MainWindowFixture.h"
#include "controls/CandyButton.h"
#include "mainwindow/fProperties.h"
#include "platform/qt/QtClipboard.h"

using namespace mwtest;

namespace {

// Drives copy, paste and the image properties dialog through the real main window and the
// process-wide Qt clipboard. The paste tests check the result in three places that must agree: the
// untouched copy on disk, the undo history and the size fields. The properties tests first pin the
// size arithmetic, then read the dialog both ways: from a queued callback while it is modal, and
// through fProperties::Instance() while it is modeless. Pixel checks allow for picture memory
// being bottom row first, in blue, green, red order.
class ClipboardTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        InstallQtClipboard();
    }
    // A clipboard picture whose pixels differ, with one half-transparent pixel at (0, 0).
    static QImage ClipPicture(int w, int h) {
        QImage image(w, h, QImage::Format_ARGB32);
        // The masks wrap values past 255, so x = 32 gives red 288 & 0xFF = 32.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, qRgba(x * 9 & 0xFF, y * 13 & 0xFF, (x + y) & 0xFF, 255));
        image.setPixel(0, 0, qRgba(200, 100, 50, 128));
        return image;
    }
    std::string UntouchedBytes() const { return testsupport::readFile(frmVesk::UntouchedCopyPath()); }
};

}  // namespace

TEST_F(ClipboardTest, CopyPutsTheShownSizeOnTheClipboard) {
    OpenPattern(600, 400);
    Pick("Email Medium");  // 450 x 450 at most: shown at 450 x 300
    ASSERT_EQ(CanvasSize(), QSize(450, 300));
    QTest::mouseClick(window->CandyButton1, Qt::LeftButton);
    // RGB32 forces alpha to 255, which the comparison with qRgb() needs.
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), QSize(450, 300));
    const cDib& dib = window->Canvas->DIB;
    // Corners and an inner point catch a flipped or shifted copy. For (17, 123) the pixel index is
    // (299 - 123) * 450 + 17 = 79217, so its bytes start at 316868.
    for (QPoint p : {QPoint(0, 0), QPoint(449, 0), QPoint(17, 123), QPoint(449, 299)}) {
        // The working image is stored bottom row first.
        const uint8_t* px = dib.lpBits() + (size_t(299 - p.y()) * 450 + p.x()) * 4;
        EXPECT_EQ(copied.pixel(p), qRgb(px[2], px[1], px[0])) << p.x() << "," << p.y();
    }
    EXPECT_EQ(window->UndoMax(), 2);  // copying changes nothing in the window
}

TEST_F(ClipboardTest, PasteMakesTheClipboardPictureTheUntouchedCopy) {
    OpenPattern(80, 60);
    // The turn adds a second undo step, so the single step expected after the paste shows that the
    // old history was dropped.
    window->btnRotateLeft_Click();
    ASSERT_GE(window->UndoMax(), 2);
    window->cboScale->setCurrentText("Inches");
    // The turn set this flag. Clearing it keeps the save question away and lets the later check
    // show that the paste sets it again.
    gPictureChanged = false;
    QGuiApplication::clipboard()->setImage(ClipPicture(33, 21));
    QuestionService::instance().clear();

    window->mnuPaste_Click();

    Picture untouched;
    ASSERT_EQ(codec::LoadPicture(frmVesk::UntouchedCopyPath(), untouched), GpStatus::Ok);
    ASSERT_EQ(untouched.width, 33);
    ASSERT_EQ(untouched.height, 21);
    const QImage clip = ClipPicture(33, 21);
    for (QPoint p : {QPoint(5, 3), QPoint(32, 20), QPoint(12, 0)}) {
        // For (5, 3) the index is (20 - 3) * 33 + 5 = 566, so its bytes start at 2264.
        const uint8_t* px = untouched.bits.data() + (size_t(20 - p.y()) * 33 + p.x()) * 4;
        EXPECT_EQ(qRgb(px[2], px[1], px[0]), clip.pixel(p) | 0xFF000000u);
    }
    // Half transparency is laid over black, as loading a PNG does.
    const uint8_t* corner = untouched.bits.data() + size_t(20) * 33 * 4;
    // Each channel is scaled by 128/255: 200 becomes 100, 100 becomes 50 and 50 becomes 25.
    EXPECT_EQ(qRgb(corner[2], corner[1], corner[0]), qRgb(100, 50, 25));
    EXPECT_EQ(window->UndoMax(), 1);
    // Steps are numbered from 1, so entry 1 is the only one left and there is nothing to undo to.
    EXPECT_EQ(QString::fromStdString(gUndoTable[1][0]), "Paste");
    EXPECT_FALSE(window->mnuUndo->isEnabled());
    EXPECT_EQ(window->txtWidth->text(), "33");
    EXPECT_EQ(window->txtHeight->text(), "21");
    EXPECT_EQ(window->lblNewWidth->text(), "33");
    EXPECT_EQ(window->cboScale->currentText(), "Inches");
    EXPECT_EQ(window->QuickSizeRow("Original Size")->text(1), "33");
    EXPECT_EQ(window->QuickSizeRow("Custom")->text(2), "21");
    EXPECT_EQ(CanvasSize(), QSize(33, 21));
    EXPECT_TRUE(gPictureChanged);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ClipboardTest, PasteWithoutAUsablePictureChangesNothing) {
    OpenPattern(80, 60);
    window->btnRotateLeft_Click();
    const std::string before = UntouchedBytes();
    const int steps = window->UndoMax();
    // An empty clipboard, a picture past the size limits, and a Yes whose save was cancelled.
    const std::vector<std::pair<const char*, std::function<void()>>> cases{
        {"empty", [] { QGuiApplication::clipboard()->clear(); }},
        {"too wide", [] { QGuiApplication::clipboard()->setImage(QImage(32768, 1, QImage::Format_RGB32)); }},
        {"save cancelled",
         [] {
             QGuiApplication::clipboard()->setImage(ClipPicture(10, 10));
             // The set flag makes the paste ask to save. Only the Yes is queued, so the Save
             // dialog that follows has no answer and counts as cancelled.
             gPictureChanged = true;
             QuestionService::instance().queueAnswer(vb::vbYes);
         }},
    };
    for (const auto& [name, prepare] : cases) {
        SCOPED_TRACE(name);
        // Must come before prepare(), which queues the answer the last case depends on.
        QuestionService::instance().clear();
        prepare();
        // Read after prepare(), because the last case sets the flag itself.
        const bool changed = gPictureChanged;
        window->mnuPaste_Click();
        EXPECT_EQ(UntouchedBytes(), before);
        EXPECT_EQ(window->UndoMax(), steps);
        EXPECT_EQ(CanvasSize(), QSize(60, 80));
        EXPECT_EQ(gPictureChanged, changed);
    }
}

// ---- Properties ----

TEST(PropertiesFigures, BmpSizeAndPaletteKind) {
    struct Case {
        int bpp, w, h;
        // 64 bits are needed: the largest case, 3221127222 bytes, is past the signed 32-bit limit.
        int64_t bytes;
        const char* kb;
    };
    // The size is 54 header bytes, 4 bytes per palette entry up to 8 bpp, and rows padded to 4
    // bytes. At 8 bpp, 100 x 100 gives 54 + 1024 + 10000 = 11078; at 1 bpp, a 10-pixel row takes 2
    // bytes padded to 4, so 54 + 8 + 40 = 102.
    for (const Case& c : {Case{24, 1, 1, 58, "0.1 Kb"}, Case{8, 100, 100, 11078, "10.8 Kb"},
                          Case{1, 10, 10, 102, "0.1 Kb"}, Case{4, 3, 2, 54 + 64 + 8, "0.1 Kb"},
                          Case{24, 32767, 32767, int64_t{3221127222}, "3145632.1 Kb"}}) {
        EXPECT_EQ(fProperties::ComputeImageFigures(c.bpp, c.w, c.h), c.bytes) << c.bpp << " " << c.w;
        EXPECT_EQ(fProperties::KbText(c.bytes), c.kb);
    }
    EXPECT_EQ(fProperties::PaletteKind(1, true), "Black and White");
    EXPECT_EQ(fProperties::PaletteKind(1, false), "2 colors");
    EXPECT_EQ(fProperties::PaletteKind(4, true), "16 greys");
    EXPECT_EQ(fProperties::PaletteKind(8, false), "256 colors");
    EXPECT_EQ(fProperties::PaletteKind(24, true), "None");
    EXPECT_EQ(fProperties::PaletteKind(32, false), "");
}

TEST_F(ClipboardTest, PropertiesFromTheMenuAreModalWithoutPreview) {
    OpenPattern(1, 1);
    std::map<QString, QString> shown;
    bool modal = false, previewEmpty = false, coloursUsedHidden = false, bold = false;
    // Runs while the dialog is open and copies everything out, since the dialog no longer exists
    // once the menu call returns.
    const auto read = [&](QDialog& d) {
        modal = d.isModal();
        auto& p = static_cast<fProperties&>(d);
        for (QLabel* l : {p.lblWidthV, p.lblHeightV, p.lblColorDepthV, p.lblPaletteV, p.lblBitmapSizeV})
            shown[l->objectName()] = l->text();
        previewEmpty = p.iPreview->DIB.Width() == 0;
        // isVisibleTo() asks whether the labels themselves are hidden, whatever the state of the
        // dialog around them.
        coloursUsedHidden = !p.lblColorsUsed->isVisibleTo(&p) && !p.lblColorsUsedV->isVisibleTo(&p);
        bold = p.lblWidthV->font().bold();
        return 0;
    };
    // Queued before the trigger, because the modal dialog opens and closes within that call.
    QuestionService::instance().queueDialog(read);
    window->mnuProp->trigger();
    EXPECT_TRUE(modal);
    EXPECT_TRUE(previewEmpty);
    EXPECT_TRUE(coloursUsedHidden);
    EXPECT_TRUE(bold);
    EXPECT_EQ(shown, (std::map<QString, QString>{{"lblWidthV", "1 pixels"},
                                                 {"lblHeightV", "1 pixels"},
                                                 {"lblColorDepthV", "24 bpp"},
                                                 {"lblPaletteV", "None"},
                                                 {"lblBitmapSizeV", "0.1 Kb"}}));

    // An 8-bit grey picture on screen.
    OpenPattern(100, 100);
    // Depth and palette are set directly on the window; the dialog must take its figures from
    // them, giving the 11078 bytes worked out above.
    window->DIBbpp = 8;
    window->DIBPal.CreateGreys_256();
    QuestionService::instance().queueDialog(read);
    window->mnuProp_Click();
    EXPECT_EQ(shown["lblPaletteV"], "256 greys");
    EXPECT_EQ(shown["lblBitmapSizeV"], "10.8 Kb");
    EXPECT_EQ(fProperties::Instance(), nullptr);  // unloaded when closed
}

TEST_F(ClipboardTest, PropertiesFromTheButtonAreModelessWithThePreview) {
    OpenPattern(40, 30);
    Pick("Email Medium");
    QTest::mouseClick(window->btnProperties, Qt::LeftButton);
    fProperties* dialog = fProperties::Instance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Properties");
    EXPECT_EQ(dialog->iPreview->DIB.Width(), 40);
    EXPECT_EQ(dialog->iPreview->DIB.Height(), 30);
    // The menu while it is open brings it forward instead of a second, modal one.
    QuestionService::instance().clear();
    // A second, modal dialog would be recorded in the history, so an empty history and the same
    // instance show that the open one was reused.
    window->mnuProp_Click();
    EXPECT_TRUE(QuestionService::instance().history().empty());
    EXPECT_EQ(fProperties::Instance(), dialog);
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    QCoreApplication::processEvents();
    // Deferred deletes wait for an event loop to regain control and processEvents() alone may
    // leave them pending, so they are delivered explicitly before Instance() is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fProperties::Instance(), nullptr);
}
