// The three right-click menus of the real main window, opened by real presses and read by a
// timer as a user would see them, and the wizard launchers.
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

#include "MainWindowFixture.h"
#include "batch/MailStandIn.h"
#include "controls/CandyButton.h"
#include "editor/frmCrop.h"
#include "mainwindow/frmCustomAdd.h"
#include "mainwindow/frmmenus.h"
#include "platform/qt/QtClipboard.h"
#include "support/Joined.h"

using namespace mwtest;

namespace {

// Opens the main window's right-click menus with real mouse presses and checks which menu opens,
// what it lists and what choosing an item does. Press() queues a timer before it presses; the
// timer finds the open popup, copies its actions into the shared `seen` vector, closes it and
// triggers the wanted action. The tests then read `seen`, the window, the question history or the
// recorded run of the mail program. That state outlives a single press, so the command test resets
// it before each case. The last test starts the wizards from buttons and menu items and checks
// that three buttons fit in the window.
struct Seen {
    QString name;
    QString caption;
    bool visible;
    bool checked;
    bool enabled;
    bool operator==(const Seen&) const = default;
};

class PopupMenuTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        InstallQtClipboard();
    }
    void TearDown() override {
        // The code relies on the manager's destructor leaving Instance() null, since the pointer
        // is asked for again later. Deleting it here, before the base class tears down, keeps a
        // manager opened by one test from being found by the next.
        if (frmCustomAdd* manager = frmCustomAdd::Instance()) delete manager;
        MainWindowTest::TearDown();
    }

    // Presses `button` on `target`; a menu that opens is read and `item` chosen in it (or it is
    // closed when `item` is empty). Returns the menu's object name ("" when none opened).
    QString Press(QWidget* target, Qt::MouseButton button, const QString& item = QString()) {
        QString opened;
        // The timer has to be queued before the press: a menu that runs its own event loop would
        // hold up mousePress() until something closes it, and this timer is what closes it.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // With no popup open, `opened` stays empty and `seen` keeps the entries of the
            // previous menu, so callers check the returned name before they trust `seen`.
            if (!menu) return;
            opened = menu->objectName();
            seen.clear();
            QAction* chosen = nullptr;
            for (QAction* a : menu->actions()) {
                seen.push_back({a->objectName(), a->text(), a->isVisible(), a->isChecked(), a->isEnabled()});
                if (a->objectName() == item) chosen = a;
            }
            // The menu is closed before the action is triggered, so that a command which opens a
            // dialog or window does not run behind an active popup. The action is triggered by
            // hand because no item was clicked.
            menu->close();
            if (chosen) chosen->trigger();
        });
        QTest::mousePress(target, button, {}, QPoint(5, 5));
        QTest::mouseRelease(target, button, {}, QPoint(5, 5));
        // Lets the timer fire when the press opened nothing. Without this it would still be
        // pending after the return and would then write to `opened`, a local captured by
        // reference.
        QCoreApplication::processEvents();
        return opened;
    }

    QWidget* CanvasView() const { return window->Canvas->iCanvas(); }

    // True once the mail program was started since the last Forget().
    bool Mailed() const { return mail.ran(); }
    void ForgetMail() { std::filesystem::remove(mail.bin.file("args")); }

    std::vector<Seen> seen;
    // The user's mail program: a recording stand-in.
    mailtest::MailStandIn mail;
};

}  // namespace

TEST_F(PopupMenuTest, OnlyTheRightButtonOpensEachMenu) {
    OpenPattern(60, 40);
    // The quick size list is pressed on its viewport, because a scrolling view receives its mouse
    // events there and not on the outer widget.
    const std::vector<std::pair<QWidget*, QString>> targets{
        {CanvasView(), "mnuCanvas"},
        {window->frmimagesnext, "mnuNavigator"},
        {window->cboQuickSize->viewport(), "mnuQuickSize"}};
    for (const auto& [target, menu] : targets) {
        EXPECT_EQ(Press(target, Qt::LeftButton), "") << menu.toStdString();
        EXPECT_EQ(Press(target, Qt::MiddleButton), "") << menu.toStdString();
        // Comparing the name, not just testing for a popup, also catches a widget that opens one
        // of the other two menus.
        EXPECT_EQ(Press(target, Qt::RightButton), menu);
    }
}

TEST_F(PopupMenuTest, MenusShowTheirItemsInOrderWithTheirStates) {
    OpenPattern(60, 40);
    // Two steps in the history: Undo stays enabled and Redo hidden whatever the history holds.
    window->btnRotateLeft_Click();
    ASSERT_EQ(Press(CanvasView(), Qt::RightButton), "mnuCanvas");
    // The whole vector is compared, so an added, missing or moved item fails as well as a changed
    // caption. The values in each row are name, caption, visible, checked and enabled.
    const std::vector<Seen> canvas{
        {"mnuFit", "Fit mode", true, true, true},
        {"mnuEmail", "Email Image...", true, false, true},
        {"mnuRotateLeft", "Rotate Left", true, false, true},
        {"mnuRotateRight", "Rotate Right", true, false, true},
        {"mnuZoomIn", "Zoom in", true, false, true},
        {"mnuZoomOut", "Zoom out", true, false, true},
        {"ZoomNormal", "Zoom normal", true, false, true},
        {"mnuUndo", "Undo", true, false, true},
        {"mnuRedo", "Redo", false, false, false},  // Qt reports a hidden item as disabled
        {"mnuCopy", "Copy to clipboard", true, false, true},
        {"mnuCrop", "Crop...", true, false, true},
        {"mnuMoveNext", "Move to next image", true, false, true},
        {"mnuMovePrevious", "Move to previous image", true, false, true},
        {"mnuProperties", "Properties...", true, false, true},
        {"mnuSaveAs", "Save As...", true, false, true},
    };
    EXPECT_EQ(seen, canvas);

    // The fit button moves both ticks.
    window->btnFit_Click();
    Press(CanvasView(), Qt::RightButton);
    ASSERT_FALSE(seen.empty());
    // Entry 0 is mnuFit, the first row of the list above. The next check reads the window's own
    // mnuFit action, so the two ticks cannot drift apart.
    EXPECT_FALSE(seen[0].checked);
    EXPECT_FALSE(window->mnuFit->isChecked());

    ASSERT_EQ(Press(window->frmimagesnext, Qt::RightButton), "mnuNavigator");
    EXPECT_EQ(seen, (std::vector<Seen>{{"mnuNext", "Next Image", true, false, true},
                                       {"mnuPrevious", "Previous Image", true, false, true},
                                       {"MnuHide", "Hide", true, false, true}}));
    ASSERT_EQ(Press(window->cboQuickSize->viewport(), Qt::RightButton), "mnuQuickSize");
    EXPECT_EQ(seen, (std::vector<Seen>{{"mnuAdd", "Add as Preset Size", true, false, true},
                                       {"mnuOpen", "Open Preset Size Manager", true, false, true}}));
}

TEST_F(PopupMenuTest, EachItemRunsItsCommand) {
    std::filesystem::create_directories(home.path() / "pics");
    std::vector<std::string> pics;
    for (int i = 0; i < 3; ++i) {
        // The widths differ by picture: p0 is 40x30, p1 is 41x30 and p2 is 42x30. They are moved
        // into a folder of their own, so next and previous from p1 can only lead to p2 and p0.
        const std::string written =
            WritePicture(testsupport::Joined("p", i, ".png"), Pattern(40 + i, 30, i + 1));
        pics.push_back((home.path() / "pics" / testsupport::Joined("p", i, ".png")).string());
        std::filesystem::rename(written, pics.back());
    }
    struct Case {
        const char* menu;  // which widget is pressed: "canvas", "navigator" or "quick"
        const char* item;
        std::function<void()> before;
        std::function<void()> check;
    };
    // The inner lambda copies `i`, because the parameter is gone by the time a case runs. `pics`
    // can stay a reference since it lives as long as the test.
    const auto open = [&](int i) { return [&, i] { window->OpenImage(QString::fromStdString(pics[i])); }; };
    const auto opened = [&](int i) { return [&, i] { EXPECT_EQ(gCurrentFile, pics[i]); }; };
    int stepsBefore = 0;
    // Most cases start from p1, the middle picture, which has a neighbour on both sides. Its 41x30
    // size makes a quarter turn visible as 30x41. The zoom cases first go to one-to-one: zooming
    // in from 1 must give 2, and one quick zoom followed by Zoom out must end at 1 again.
    const std::vector<Case> cases{
        {"canvas", "mnuFit", open(1), [&] { EXPECT_FALSE(window->Canvas->FitMode()); }},
        // "Email Image..." hands the picture to the mail program.
        {"canvas", "mnuEmail", open(1), [&] { EXPECT_TRUE(Mailed()); }},
        {"canvas", "mnuRotateLeft", open(1), [&] { EXPECT_EQ(CanvasSize(), QSize(30, 41)); }},
        {"canvas", "mnuRotateRight", open(1), [&] { EXPECT_EQ(CanvasSize(), QSize(30, 41)); }},
        {"canvas", "ZoomNormal", open(1),
         [&] {
             EXPECT_FALSE(window->Canvas->FitMode());
             EXPECT_EQ(window->Canvas->Zoom(), 1);
         }},
        {"canvas", "mnuZoomIn", [&] { open(1)(), window->btnonetoone_Click(); },
         [&] { EXPECT_EQ(window->Canvas->Zoom(), 2); }},
        {"canvas", "mnuZoomOut",
         [&] { open(1)(), window->btnonetoone_Click(), window->btnZoomQuick_Click(); },
         [&] { EXPECT_EQ(window->Canvas->Zoom(), 1); }},
        {"canvas", "mnuUndo",
         [&] { open(1)(), window->btnRotateLeft_Click(), stepsBefore = window->UndoStep(); },
         [&] { EXPECT_EQ(window->UndoStep(), stepsBefore - 1); }},
        {"canvas", "mnuCopy", open(1),
         [&] { EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(41, 30)); }},
        {"canvas", "mnuCrop", open(1),
         [&] {
             // A failed ASSERT leaves just this lambda, which is enough to keep the next line from
             // using a null pointer.
             ASSERT_NE(frmCrop::IfLoaded(), nullptr);
             EXPECT_TRUE(frmCrop::IfLoaded()->isVisible());
         }},
        {"canvas", "mnuMoveNext", open(1), opened(2)},
        {"canvas", "mnuMovePrevious", open(1), opened(0)},
        {"canvas", "mnuProperties", open(1),
         [&] { EXPECT_EQ(QuestionService::instance().history().back().kind, "fProperties"); }},
        {"canvas", "mnuSaveAs", open(1),
         [&] { EXPECT_FALSE(QuestionService::instance().history().empty()); }},
        {"navigator", "mnuNext", open(1), opened(2)},
        {"navigator", "mnuPrevious", open(1), opened(0)},
        {"navigator", "MnuHide", open(1),
         [&] {
             EXPECT_FALSE(window->frmimagesnext->isVisible());
             EXPECT_FALSE(window->mnuNavigator->isChecked());
         }},
        {"quick", "mnuAdd", open(1),
         [&] {
             ASSERT_NE(frmCustomAdd::Instance(), nullptr);
             EXPECT_TRUE(frmCustomAdd::Instance()->isVisible());
         }},
        {"quick", "mnuOpen", open(1),
         [&] {
             ASSERT_NE(frmCustomAdd::Instance(), nullptr);
             EXPECT_TRUE(frmCustomAdd::Instance()->isVisible());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The preparation runs before the resets below, so questions or dialogs raised while
        // opening the picture are wiped and cannot pass for the result of the menu item.
        c.before();
        window->frmimagesnext->show();
        // The Hide case expects a hidden navigator and an unticked menu item, which proves
        // something only if both were on beforehand. It also leaves them off for the cases after
        // it.
        window->mnuNavigator->setChecked(true);
        // Both quick size items must open the manager themselves; one left from the "mnuAdd" case
        // would satisfy the check of "mnuOpen".
        if (frmCustomAdd* manager = frmCustomAdd::Instance()) delete manager;
        ForgetMail();
        QuestionService::instance().clear();
        // The names are compared as std::string because == on two char pointers compares
        // addresses. A name other than "canvas" or "navigator" falls through to the quick size
        // list.
        QWidget* target = std::string(c.menu) == "canvas"      ? CanvasView()
                          : std::string(c.menu) == "navigator" ? static_cast<QWidget*>(window->frmimagesnext)
                                                               : window->cboQuickSize->viewport();
        // This proves that a menu opened, not that the item was in it; a name that matches nothing
        // triggers nothing and is left for check() to notice.
        ASSERT_FALSE(Press(target, Qt::RightButton, c.item).isEmpty());
        c.check();
        if (std::string(c.item) != "mnuEmail") {
            EXPECT_FALSE(Mailed());
        }
    }
}

TEST_F(PopupMenuTest, LaunchersOpenTheWizardInTheirModes) {
    const std::vector<std::pair<std::function<void()>, std::string>> cases{
        {[&] { emit window->btnCDSlideShow->Click(); }, "CD"},
        {[&] { window->mnuDiscslideshow->trigger(); }, "CD"},
        {[&] { emit window->btnMultiEmail->Click(); }, "Email"},
        {[&] { window->mnuMultiplePictures->trigger(); }, "Email"},
    };
    for (const auto& [launch, expected] : cases) {
        launch();
        // Opening the wizard, even in its Email mode, must not start the mail program yet.
        EXPECT_FALSE(Mailed());
        mwtest::ExpectWizardOpened(expected, window);
    }
    // The three buttons without a designed place stay inside the window at its smallest size.
    for (QSize size : {QSize(1016, 625), QSize(200, 200)}) {
        // Qt limits resize() to the window's minimum size, so asking for 200x200 yields the
        // smallest size allowed. The failure text prints the requested width, not the resulting
        // one.
        window->resize(size);
        QCoreApplication::processEvents();
        for (CandyButton* b : {window->CandyButton1, window->btnCDSlideShow, window->btnMultiEmail}) {
            // mapTo() gives the position in window coordinates even when the button sits inside a
            // nested parent, so it can be compared with the window's own rectangle.
            const QRect r(b->mapTo(window, QPoint(0, 0)), b->size());
            EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
            EXPECT_TRUE(window->rect().contains(r))
                << b->objectName().toStdString() << " at " << size.width();
        }
    }
}
