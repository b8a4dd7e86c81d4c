// The main window's menu bar as designed, and its shortcut keys pressed on the shown window.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include "MainWindowFixture.h"
#include "batch/MailStandIn.h"
#include "editor/frmCrop.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QtClipboard.h"

using namespace mwtest;

namespace {

// One menu entry as the tests compare it. The defaulted comparison covers all six fields, so a
// changed caption, shortcut or state is enough to make two rows differ.
struct Row {
    QString name, caption, shortcut;
    bool visible, enabled, checked;
    bool operator==(const Row&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and uses it when a comparison of rows fails.
// The Undo row, for example, reads: mnuUndo '&Undo' Ctrl+U v1 e0 c0.
void PrintTo(const Row& r, std::ostream* os) {
    *os << r.name.toStdString() << " '" << r.caption.toStdString() << "' " << r.shortcut.toStdString() << " v"
        << r.visible << " e" << r.enabled << " c" << r.checked;
}

// Walks the menus depth first and appends to out, so each menu's own row comes directly before the
// rows of its items.
void Collect(const QList<QAction*>& actions, std::vector<Row>& out) {
    for (QAction* a : actions) {
        // A separator is recorded as "-" whatever its text. The flags are the action's own:
        // mnuBrightness counts as visible and enabled although the mnuAdjust menu that holds it is
        // hidden.
        out.push_back({a->objectName(), a->isSeparator() ? "-" : a->text(), a->shortcut().toString(),
                       a->isVisible(), a->isEnabled(), a->isChecked()});
        // Hidden menus are entered too, so their items have to match the design as well.
        if (a->menu()) Collect(a->menu()->actions(), out);
    }
}

class MenuBarTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        InstallQtClipboard();
        // Accepts every URL and does nothing with it, so an item that opens a page through this
        // opener sees success.
        desktop::SetOpenerForTests([](const QUrl&) { return true; });
    }
    void TearDown() override {
        // The opener is set through a free function, not on the window, so it would otherwise stay
        // in force for later tests.
        desktop::SetOpenerForTests(nullptr);
        MainWindowTest::TearDown();
    }
    // The user's mail program: a recording stand-in, so that a key that would hand the picture
    // to it shows.
    mailtest::MailStandIn mail;
};

}  // namespace

// Compares the whole menu tree of a window in which the test has opened no picture, which is why
// Undo is visible but disabled here.
TEST_F(MenuBarTest, EveryItemAsDesigned) {
    std::vector<Row> rows;
    Collect(window->menuBar()->actions(), rows);
    // Hidden items and menus (Qt reports a hidden item as disabled too).
    const std::vector<Row> expected{
        {"mnuFile", "&File", "", true, true, false},
        {"mnuNewPic", "New Picture", "", false, false, false},
        {"mnuOpenFile2", "&Open Picture", "Ctrl+O", true, true, false},
        {"mnuOpenFolder", "Open &Folder...", "", true, true, false},
        {"mnuexport", "&Save...", "Ctrl+S", true, true, false},
        {"mnuConvertJPEG", "Convert to JPEG", "", false, false, false},
        {"mnuConvertGif", "Convert to GIF", "", false, false, false},
        {"mnuConvertTiff", "Convert to TIFF", "", false, false, false},
        {"ConvertBMP", "Convert to BMP", "", false, false, false},
        {"ConvertPNG", "Convert to PNG", "", false, false, false},
        {"mnuClose", "&Close", "", false, false, false},
        {"mnuExit", "E&xit", "", true, true, false},
        {"mnuEdit", "&Edit", "", true, true, false},
        {"mnuUndo", "&Undo", "Ctrl+U", true, false, false},
        {"mnuRedo", "&Redo", "Ctrl+Z", false, false, false},
        {"MnuCorvelEditor", "Edit in Lumarind Editor", "", false, false, false},
        {"mnuCopy", "&Copy to clipboard", "Ctrl+C", true, true, false},
        {"mnuPaste", "&Paste", "", false, false, false},
        {"mnuCrop", "C&rop", "F2", true, true, false},
        {"mnuView", "&View", "", true, true, false},
        {"mnuZoomIn", "Zoom &in", "F3", true, true, false},
        {"mnuZoomOut", "Zoom &out", "F4", true, true, false},
        {"mnuNext", "Next Image", "F11", true, true, false},
        {"mnuPrevious", "Previous Image", "F12", true, true, false},
        {"mnuFit", "Fit mode", "", true, true, true},
        {"mnuFilterSidebar", "Filter && Effects Sidebar", "", true, true, true},
        {"mnuNavigator", "Navigator Bar", "", true, true, true},
        {"mnuProp", "Image &Properites...", "F5", true, true, false},
        {"mnuemailmain", "&Share images", "", true, true, false},
        {"mnuEmail", "&Email  Picture", "F6", true, true, false},
        {"mnuMultiplePictures", "Emaii &Multiple Pictures", "F7", false, false, false},
        {"mnuWebSlideShow", "Create &Web Slideshow", "", false, false, false},
        {"mnuDiscslideshow", "Create &Disc Slideshow", "", false, false, false},
        {"mnuAdjust", "&Adjust", "", false, false, false},
        {"mnuBrightness", "&Brightness...", "Ctrl+B", true, true, false},
        {"mnuContrast", "&Contrast...", "Ctrl+R", true, true, false},
        {"mnuSaturation", "&Saturation...", "Ctrl+K", true, true, false},
        {"mnu4", "-", "", true, true, false},
        {"mnuFilterBrowser", "&Filter Browser...", "F8", true, true, false},
        {"mnuFilter", "&Optimize", "", false, false, false},
        {"mnuColor", "&Color", "", true, true, false},
        {"mnuGreys", "&Greys", "", true, true, false},
        {"mnuNegative", "&Negative", "", true, true, false},
        {"mnuSepia", "&Sepia", "", true, true, false},
        {"mnuS", "-", "", true, true, false},
        {"mnuColorize", "&Colorize...", "", true, true, false},
        {"mnuReplaceHS", "Replace &HS...", "", true, true, false},
        {"mnuReplaceL", "Replace &L...", "", true, true, false},
        {"mnuReplace", "&Shift...", "", true, true, false},
        {"mnuDefinition", "&Definition", "", true, true, false},
        {"mnuBlur", "&Blur", "", true, true, false},
        {"mnuSoften", "S&often", "", true, true, false},
        {"mnuSharpen", "S&harpen", "", true, true, false},
        {"mnu2", "-", "", true, true, false},
        {"mnuDiffuse", "D&iffuse", "", true, true, false},
        {"mnu3", "-", "", true, true, false},
        {"mnuDespeckle", "Des&peckle", "", true, true, false},
        {"mnuDespeckleMore", "Despeckle &more", "", true, true, false},
        {"mnuEdges", "&Edges", "", true, true, false},
        {"mnuContour", "&Contour", "", true, true, false},
        {"mnuOutline", "&Outline", "", true, true, false},
        {"mnuRelieve", "&Relieve", "", true, true, false},
        {"mnuSpecial", "&Special", "", true, true, false},
        {"mnuNoise", "&Noise", "", true, true, false},
        {"MnuScan", "&Scan Lines", "", true, true, false},
        {"mnuDilate", "&Dilate", "", true, true, false},
        {"mnuErode", "&Erode", "", true, true, false},
        {"mnutools", "&Tools", "", true, true, false},
        {"mnuPicEdit", "&Lumarind Image Editor", "", false, false, false},
        {"mnuquickopt", "&Batch optimize images - Convert - Resize - Optimize.", "F9", true, true, false},
        {"mnucsmgr", "&Preset Size Manager...", "", false, false, false},
        {"mnuHelp", "&Help", "", true, true, false},
        {"mnuhelpshow", "Show &Help", "Ctrl+H", true, true, false},
        {"mnuGettingStarted", "&Getting Started", "", false, false, false},
        {"mnuTechSupp", "Free Technical Support", "", false, false, false},
        {"mnuWeb", "Lumarind 5 Online...", "", true, true, false},
        {"mnuHalvicksvcs", "Halvick Dare Online...", "", true, true, false},
        {"mnuAbout", "&About", "Ctrl+A", true, true, false},
    };
    // Rows are compared in order and their number counts too, so a moved, added or dropped item
    // fails as surely as a changed one.
    EXPECT_EQ(rows, expected);
}

// Presses the keys one after another on the same window, so each key meets the state the earlier
// ones left. An item counts as hidden when its menu is: Ctrl+B must do nothing because mnuAdjust
// is hidden, though mnuBrightness itself reports visible.
TEST_F(MenuBarTest, ShortcutsRunVisibleItemsOnly) {
    OpenPattern(60, 40);
    // The rotation gives Ctrl+U a step to take back; without one, Undo would be disabled and its
    // key dead.
    window->btnRotateLeft_Click();
    window->activateWindow();
    // Qt matches shortcuts only for the active window, so keys sent earlier could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // With the focus in a text field, Ctrl+C and Ctrl+A would go to that field instead of the
    // menu.
    window->Canvas->setFocus();

    // A key, the item it belongs to, and whether pressing it must trigger that item.
    struct Key {
        const char* keys;
        QAction* item;
        bool runs;
    };
    // The order matters for Undo and Redo: Ctrl+Z follows Ctrl+U, so there is an undone step at
    // hand and its silence comes from the hidden item.
    const std::vector<Key> keys{
        {"Ctrl+O", window->mnuOpenFile2, true},
        {"Ctrl+S", window->mnuexport, true},
        {"Ctrl+C", window->mnuCopy, true},
        {"F2", window->mnuCrop, true},
        {"F3", window->mnuZoomIn, true},
        {"F4", window->mnuZoomOut, true},
        {"F11", window->mnuNext, true},
        {"F12", window->mnuPrevious, true},
        {"F5", window->mnuProp, true},
        {"F6", window->mnuEmail, true},
        {"F9", window->mnuquickopt, true},
        {"Ctrl+H", window->mnuhelpshow, true},
        {"Ctrl+A", window->mnuAbout, true},
        {"Ctrl+U", window->mnuUndo, true},
        {"Ctrl+Z", window->mnuRedo, false},
        {"F7", window->mnuMultiplePictures, false},
        {"Ctrl+B", window->mnuBrightness, false},
        {"Ctrl+R", window->mnuContrast, false},
        {"Ctrl+K", window->mnuSaturation, false},
        {"F8", window->mnuFilterBrowser, false},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.keys);
        // A new spy for each key, so its count starts at zero and covers this press alone.
        QSignalSpy spy(k.item, &QAction::triggered);
        std::filesystem::remove(mail.bin.file("args"));
        QuestionService::instance().clear();
        // Taken before the press, as the Undo and Redo checks compare against it.
        const int step = window->UndoStep();
        QTest::keySequence(window, QKeySequence(QString::fromLatin1(k.keys)));
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), k.runs ? 1 : 0);
        const QString key = QString::fromLatin1(k.keys);
        // The properties dialog is recorded by the question service under its kind, so the last
        // entry tells that it was asked for.
        if (key == "F5") {
            ASSERT_FALSE(QuestionService::instance().history().empty());
            EXPECT_EQ(QuestionService::instance().history().back().kind, "fProperties");
        }
        if (key == "F2") {
            ASSERT_NE(frmCrop::IfLoaded(), nullptr);
            EXPECT_TRUE(frmCrop::IfLoaded()->isVisible());
        }
        if (key == "F6") {
            EXPECT_TRUE(mail.ran());
        }
        if (key == "F9") {
            EXPECT_FALSE(mail.ran());
            mwtest::ExpectWizardOpened("Resize", window);
        }
        if (key == "Ctrl+U") {
            EXPECT_EQ(window->UndoStep(), step - 1);
        }
        // For these keys an untriggered item is not enough: the undo position, the mail program
        // and the question history must all be untouched too.
        if (key == "Ctrl+Z" || key == "Ctrl+B" || key == "F8") {
            EXPECT_EQ(window->UndoStep(), step);
            EXPECT_FALSE(mail.ran());
            EXPECT_TRUE(QuestionService::instance().history().empty());
        }
        // F2 and F9, for instance, open windows that can take the activation, so the main window
        // has to get it back before the next key.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
}

// Ctrl+A and Ctrl+C are also the shortcuts of About and Copy to clipboard. A focused line edit
// claims both keys for itself before the menu's shortcuts are matched, so neither action may fire.
TEST_F(MenuBarTest, ATextFieldKeepsItsOwnCopyAndSelectAll) {
    OpenPattern(60, 40);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Starts with an empty clipboard, so the "60" found at the end can only come from this test's
    // copy.
    QGuiApplication::clipboard()->clear();
    window->lblNewWidth->setText("60");
    window->lblNewWidth->setFocus();
    // With nothing selected at first, the selection checked below must be the work of Ctrl+A, and
    // Ctrl+C has text to copy only after it.
    window->lblNewWidth->deselect();
    QSignalSpy about(window->mnuAbout, &QAction::triggered);
    QSignalSpy copy(window->mnuCopy, &QAction::triggered);
    QTest::keySequence(window->lblNewWidth, QKeySequence("Ctrl+A"));
    QTest::keySequence(window->lblNewWidth, QKeySequence("Ctrl+C"));
    EXPECT_EQ(about.count(), 0);
    EXPECT_EQ(copy.count(), 0);
    EXPECT_EQ(window->lblNewWidth->selectedText(), "60");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "60");
    // A picture here would mean that the menu's copy had run instead of the field's.
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
}
