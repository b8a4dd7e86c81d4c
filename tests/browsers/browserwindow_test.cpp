// The browser window itself: loading from the INI file, unloading, and the window shown with
// its splitter, list, tabs, views, toolbar, drops and commands.
#include <QAction>
#include <QCursor>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <functional>

#include "BrowserFixture.h"
#include "browsers/TabStrip.h"
#include "controls/FileListBox.h"
#include "shell/MainWindowStandIn.h"

namespace {

using BrowserWindowTest = BrowserTest;

// Delivers the event straight to the widget through sendEvent, so the handler has finished by the
// time the call returns. Qt reports a move with no causing button, so moves pass Qt::NoButton as
// button and put the pressed ones in held.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// Events go to the viewport, because an item view receives its mouse input there and
// visualItemRect is in viewport coordinates. A double click is sent as Qt delivers a real one:
// press, release, double-click, release. The single-click handling therefore runs first, which the
// preview test relies on.
void ClickItem(QTreeWidget* list, QTreeWidgetItem* item, bool twice = false) {
    // On the name, which is in view whatever the width of the other columns.
    const QPoint at(8, list->visualItemRect(item).center().y());
    SendMouse(list->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(list->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    if (twice) {
        SendMouse(list->viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(list->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
}

// Qt turns Shift+Tab into Key_Backtab with the Shift modifier still set, so the backward case has
// to send that key and not Key_Tab.
void CtrlTab(QWidget* target, bool shift) {
    QKeyEvent e(QEvent::KeyPress, shift ? Qt::Key_Backtab : Qt::Key_Tab,
                shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    QApplication::sendEvent(target, &e);
}

// The INI file keeps window places in twips, and these tests count 15 twips to a pixel. A screen
// 1920 pixels wide gives 28800.
QSize ScreenTwips() {
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    return {s.width() * 15, s.height() * 15};
}

// What the load made of the stored settings.
struct Loaded {
    // In twips, so that it compares directly with the Positions values in the INI file.
    QRect twips;
    bool toolbar, showText, alignBottom, alignRight, largeIcons, smallIcons, maximized, multiRow, logging;
    // The number of the chosen view, the same number that is stored as Last View and that indexes
    // mnuViews_View.
    int view;
};

// Fills Loaded by position, so the order here must match the order of its fields; two bools
// swapped would still compile. The toolbar is asked for isHidden because isVisible is false for
// every child of a window that has not been shown, as in the load test.
Loaded Read(BrowserWindow& w) {
    return {QRect(w.x() * 15, w.y() * 15, w.width() * 15, w.height() * 15),
            !w.tbrMain->isHidden(),
            w.mnuToolView_Sub[2]->isChecked(),
            w.mnuToolView_Sub[3]->isChecked(),
            w.mnuToolView_Sub[4]->isChecked(),
            w.mnuToolView_Sub[6]->isChecked(),
            w.mnuToolView_Sub[7]->isChecked(),
            w.isMaximized(),
            w.tbsMain->MultiRow(),
            w.mnuRecent_Logging->isChecked(),
            w.ListViewMode()};
}

// Each case writes its own INI entries, loads the window from them and checks the result. Values
// are strings, so the cases cover numbers out of range, fractions, stray text and surrounding
// spaces as well as ordinary settings.
TEST_F(BrowserWindowTest, LoadReadsTheIniFileAndConvertsLikeTheRunTime) {
    const QSize screen = ScreenTwips();
    struct Case {
        const char* name;
        std::vector<std::array<const char*, 3>> ini;
        std::function<void(const Loaded&)> check;
    };
    const Case cases[] = {
        {"no INI file",
         {},
         [](const Loaded& l) {
             // The height is compared with itself, so only left, top and width are pinned: 4, 42
             // and 659 pixels at 15 twips each.
             EXPECT_EQ(l.twips, QRect(60, 630, 9885, l.twips.height()));  // the design place
             EXPECT_TRUE(l.toolbar);
             EXPECT_FALSE(l.showText);
             EXPECT_TRUE(l.largeIcons && !l.smallIcons);
             EXPECT_FALSE(l.alignBottom || l.alignRight);  // disabled without text
             EXPECT_TRUE(l.logging);
             EXPECT_FALSE(l.multiRow || l.maximized);
             EXPECT_EQ(l.view, 3);
             EXPECT_TRUE(gImageFolder.empty());
         }},
        {"oversize and negative positions",
         {{"Positions", "Left", "-50"},
          {"Positions", "Top", "-7"},
          {"Positions", "Width", "99999999"},
          {"Positions", "Height", "4500.5"}},
         [screen](const Loaded& l) {
             // The stored -50 and -7 are raised to 0, and the width of 99999999 is cut to that of
             // the screen.
             EXPECT_EQ(l.twips.left(), 0);
             EXPECT_EQ(l.twips.top(), 0);
             EXPECT_EQ(l.twips.width(), screen.width());
             // 4500.5 / 15 is a little over 300; the window takes whole pixels, and 300 * 15 reads
             // back as 4500.
             EXPECT_EQ(l.twips.height(), 4500);  // 300 pixels
         }},
        {"wide window pushed back onto the screen",
         {{"Positions", "Left", "90000"}, {"Positions", "Width", "6000"}, {"Positions", "Top", "30"}},
         [screen](const Loaded& l) {
             // The width of 6000 twips (400 pixels) is kept and the left edge gives way, until the
             // right edge meets that of the screen. The top of 30 is in range and stays as stored.
             EXPECT_EQ(l.twips.left(), screen.width() - 6000);
             EXPECT_EQ(l.twips.top(), 30);
         }},
        {"unreadable choices",
         {{"Toolbar", "Visible", "maybe"},
          {"Toolbar", "Show Text", "TRUE"},
          {"Toolbar", "Text Align", "left"},
          {"Toolbar", "Icon Size", "1x"},
          {"Positions", "Maximized", "sometimes"},
          {"Main", "MultiRow Tabs", "-1"},
          {"Main", "Logging", "on"},
          {"Main", "Last View", "1 (small)"}},
         [](const Loaded& l) {
             EXPECT_TRUE(l.toolbar);                       // a failing test shows it
             EXPECT_TRUE(l.showText);                      // any letter case
             EXPECT_TRUE(!l.alignBottom && l.alignRight);  // unreadable: Align Right
             EXPECT_TRUE(!l.largeIcons && l.smallIcons);   // unreadable: Small Icons
             EXPECT_TRUE(l.maximized);                     // a failing test maximizes
             EXPECT_TRUE(l.multiRow);                      // a number: non-zero is true
             EXPECT_FALSE(l.logging);                      // only "On" exactly
             EXPECT_EQ(l.view, 1);                         // the leading number
         }},
        {"hidden toolbar, text right of small icons",
         {{"Toolbar", "Visible", "False"},
          {"Toolbar", "Show Text", "1"},
          {"Toolbar", "Text Align", "1"},
          {"Toolbar", "Icon Size", " 1 "}},
         [](const Loaded& l) {
             EXPECT_FALSE(l.toolbar);
             // Show Text holds the number 1 here, not a word, and still counts as true. The spaces
             // around the icon size do not stop it from selecting small icons.
             EXPECT_TRUE(l.showText && l.alignRight && !l.alignBottom && l.smallIcons);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window reads its settings when it loads, so the previous one must be gone before the
        // INI file is replaced. Removing the file also keeps the entries of one case out of the
        // next.
        browser().Unload();
        Flush();
        std::filesystem::remove(gIniPath);
        for (const auto& [section, key, value] : c.ini) SetIni(section, key, value);
        // The call to Window() loads the browser, so it has to come before the INI checks below.
        c.check(Read(browser().Window()));
        // The load also writes back what it understood, in the standard form: TRUE and 1 both
        // become True, and with no INI file the entry is there as False.
        EXPECT_EQ(Ini("Toolbar", "Show Text"), Read(browser().Window()).showText ? "True" : "False");
        // Stored as the plain number, so "1 (small)" has become "1".
        EXPECT_EQ(Ini("Main", "Last View"), std::to_string(Read(browser().Window()).view));
    }
}

TEST_F(BrowserWindowTest, UnloadStoresThePlaceAndTheNextLoadRestoresIt) {
    BrowserWindow& w = browser().Window();
    w.move(20, 30);
    w.resize(500, 400);
    // Called by hand because Qt holds back the resize event of a window that is not visible until
    // it is shown.
    w.Form_Resize();
    browser().Unload();
    // 20 pixels * 15 = 300 twips, and the width below is 500 * 15 = 7500.
    EXPECT_EQ(Ini("Positions", "Left"), "300");
    EXPECT_EQ(Ini("Positions", "Width"), "7500");
    EXPECT_EQ(Ini("Positions", "Maximized"), "False");
    Flush();

    // A new reference is taken, since w belonged to the window that was unloaded.
    BrowserWindow& again = browser().Window();
    EXPECT_EQ(again.geometry(), QRect(20, 30, 500, 400));
    // Split is compared with the width as it stands: unlike the other positions it is kept in
    // pixels, not twips.
    EXPECT_EQ(again.lvwFiles->width(), std::stoi(Ini("Positions", "Split")));

    // Maximized: the normal place is kept.
    again.setWindowState(Qt::WindowMaximized);
    browser().Unload();
    EXPECT_EQ(Ini("Positions", "Maximized"), "True");
    EXPECT_EQ(Ini("Positions", "Width"), "7500");
}

// Shows the window at 600 x 400 with a listed picture folder. Of the six files written, the five
// pictures are listed as rows 0 to 4, and f.txt is left out. Tabs count from 1, and tab 1 is the
// preview that is there from the start.
class ShownBrowser : public BrowserTest {
protected:
    void SetUp() override {
        // The base must go first: it sets up the INI file and clears gImageFolder, which is then
        // filled in below.
        BrowserTest::SetUp();
        dir = PictureFolder();
        gImageFolder = dir + "/";
        ASSERT_TRUE(browser().FillList());
        w = &browser().Window();
        w->show();
        w->resize(600, 400);
        // Lets the pending show and resize events arrive before the controls are laid out for the
        // final size.
        QCoreApplication::processEvents();
        w->Form_Resize();
    }
    // Rows count from 0 in listing order, so Row(2) is c.tif. An index outside the list gives
    // nullptr.
    QTreeWidgetItem* Row(int i) { return w->lvwFiles->topLevelItem(i); }
    QString File(const char* name) { return QString::fromStdString(dir + "/" + name); }

    std::string dir;
    BrowserWindow* w = nullptr;
};

TEST_F(ShownBrowser, SplitterStopsAtTheLimitsAndSnapsOnRelease) {
    QLabel* split = w->imgSplit;
    const QPoint grip(2, 10);
    // Both drags aim far outside the window, so the result is the limit itself: the list keeps at
    // least 100 pixels and leaves at least 100 to its right.
    for (const auto& [far, expected] : {std::pair{-2000, 100}, std::pair{4000, w->width() - 100}}) {
        SendMouse(split, QEvent::MouseButtonPress, grip, Qt::RightButton, Qt::RightButton);  // any button
        SendMouse(split, QEvent::MouseMove, grip + QPoint(far, 0), Qt::NoButton, Qt::RightButton);
        EXPECT_EQ(w->lvwFiles->width(), expected);
        EXPECT_EQ(w->tbsMain->x(), expected + 5);
        SendMouse(split, QEvent::MouseButtonRelease, grip, Qt::RightButton, Qt::NoButton);
        // During the drag the tabs start 5 pixels past the list; the release then puts the grip 1
        // pixel inside the list's right edge and ends the drag by setting mSplitDragX to 0.
        EXPECT_EQ(split->x(), expected - 1);
        EXPECT_EQ(browser().fields.mSplitDragX, 0);
    }
    // A move without a press does nothing.
    SendMouse(split, QEvent::MouseMove, grip + QPoint(-300, 0), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w->lvwFiles->width(), w->width() - 100);
}

TEST_F(ShownBrowser, ClickPreviewsAFileOnceAndDoubleClickPinsIt) {
    BrowserFields& f = browser().fields;
    EXPECT_EQ(f.mTabs[1].Path, File("a.JPG"));  // the listing shows its first row
    ClickItem(w->lvwFiles, Row(2));
    EXPECT_EQ(f.mTabs[1].Path, File("c.tif"));
    EXPECT_EQ(f.mLastItem, 2);

    // The first click of the pair also previews d.tiff in tab 1, which is why the last check of
    // this test finds that path there.
    ClickItem(w->lvwFiles, Row(3), true);
    ASSERT_EQ(w->tbsMain->Count(), 2);
    EXPECT_EQ(w->tbsMain->Caption(2), "d.tiff");
    EXPECT_EQ(f.mTabs[2].Path, File("d.tiff"));
    EXPECT_EQ(w->tbsMain->Selected(), 2);
    EXPECT_EQ(w->tbsMain->Image(2), "On");
    EXPECT_TRUE(w->mnuTabs_Sub[1]->isEnabled());

    // A file that has gone since the listing is not handed over.
    std::filesystem::remove(dir + "/e.png");
    ClickItem(w->lvwFiles, Row(4));
    EXPECT_EQ(f.mTabs[1].Path, File("d.tiff"));
}

TEST_F(ShownBrowser, TabsAddFindRemoveAndCycle) {
    TabStrip* tabs = w->tbsMain;
    w->AddTab(File("a.JPG"));
    w->AddTab(File("b.jpeg"));
    w->AddTab(File("c.tif"));
    ASSERT_EQ(tabs->Count(), 4);
    // The search ignores case, so the existing b.jpeg tab is selected and no fifth one appears.
    // The order is now preview, a.JPG, b.jpeg, c.tif.
    w->AddTab(File("B.JPEG"));  // found again in other letter case
    EXPECT_EQ(tabs->Count(), 4);
    EXPECT_EQ(tabs->Selected(), 3);
    EXPECT_EQ(tabs->Image(4), "Off");

    // From tab 3 the steps go to 4, then wrap to 1; with Shift, 1 wraps back to 4.
    CtrlTab(tabs, false);
    EXPECT_EQ(tabs->Selected(), 4);
    CtrlTab(tabs, false);
    EXPECT_EQ(tabs->Selected(), 1);
    CtrlTab(tabs, true);
    EXPECT_EQ(tabs->Selected(), 4);

    w->mnuTabs->popup(QPoint(0, 0));  // opening the menu retitles its second item
    EXPECT_EQ(w->mnuTabs_Sub[1]->text(), "&Remove 'c.tif' Tab");
    w->mnuTabs->hide();
    w->mnuTabs_Sub[1]->trigger();  // the last tab: the one before it is selected
    EXPECT_EQ(tabs->Count(), 3);
    EXPECT_EQ(tabs->Selected(), 3);
    // Tab 2 is a.JPG. Once it is removed, b.jpeg moves from 3 to 2, and its entry in mTabs has to
    // move with it.
    tabs->SetSelected(2);
    w->RemoveSelectedTab();  // a middle tab: the next one moves up and is selected
    EXPECT_EQ(tabs->Count(), 2);
    EXPECT_EQ(tabs->Selected(), 2);
    EXPECT_EQ(browser().fields.mTabs[2].Path, File("b.jpeg"));
    tabs->SetSelected(1);
    w->RemoveSelectedTab();  // tab 1 stays
    EXPECT_EQ(tabs->Count(), 2);
    EXPECT_FALSE(w->mnuTabs_Sub[1]->isEnabled());

    // A right click selects the tab under the pointer.
    const QPoint onTab2 = tabs->TabRect(2).center();
    SendMouse(tabs, QEvent::MouseButtonPress, onTab2, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(tabs->Selected(), 2);
    // The press selects the tab and the release opens the menu, so the menu acts on the tab that
    // was clicked.
    SendMouse(tabs, QEvent::MouseButtonRelease, onTab2, Qt::RightButton, Qt::NoButton);
    EXPECT_TRUE(w->mnuTabs->isVisible());
    w->mnuTabs->hide();
}

TEST_F(ShownBrowser, AddTabsStopsPastTwoHundred) {
    TabStrip* tabs = w->tbsMain;
    // The preview tab counts, so 198 are added. These paths do not exist, which shows that AddTab
    // itself does not need the file.
    for (int i = 0; tabs->Count() < 199; ++i) w->AddTab(QString("/pinned/%1.png").arg(i));
    w->lvwFiles->selectAll();  // five rows selected
    w->mnuTabs_Sub[0]->trigger();
    // Only two of the five selected rows get a tab: adding goes on at 200 and stops once the count
    // is past it, at 201.
    EXPECT_EQ(tabs->Count(), 201);
    EXPECT_FALSE(w->mnuTabs_Sub[0]->isEnabled());
    EXPECT_FALSE(w->ToolButton("AddTabs")->isEnabled());

    // The tabs are then cut back to two, so that the number of tabs can no longer be what disables
    // the command. That loop needs a tab other than 1 selected, because tab 1 is never removed and
    // the count would stop falling.
    browser().Rows().Clear();  // an empty list disables it too
    while (tabs->Count() > 2) w->RemoveSelectedTab();
    w->UpdateControls();
    EXPECT_FALSE(w->mnuTabs_Sub[0]->isEnabled());
}

TEST_F(ShownBrowser, ViewsAndToolbarChoicesAreWrittenAndRestored) {
    w->mnuViews_View[3]->trigger();  // already chosen: nothing happens
    EXPECT_EQ(w->ListViewMode(), 3);
    w->mnuViews_View[0]->trigger();
    EXPECT_EQ(w->ListViewMode(), 0);
    EXPECT_TRUE(w->lvwIcons->isVisible());
    EXPECT_EQ(w->lvwIcons->model()->rowCount(), 5);  // the same rows in every view
    EXPECT_EQ(Ini("Main", "Last View"), "0");

    w->mnuToolView_Sub[2]->trigger();  // Show Text
    EXPECT_EQ(Ini("Toolbar", "Show Text"), "True");
    EXPECT_EQ(w->ToolButton("Folder")->text(), "Folder");
    // Turning the text on enables the alignment choices, and bottom is the one in force until
    // another is picked.
    EXPECT_TRUE(w->mnuToolView_Sub[3]->isChecked() && w->mnuToolView_Sub[3]->isEnabled());
    w->mnuToolView_Sub[4]->trigger();
    EXPECT_EQ(Ini("Toolbar", "Text Align"), "1");
    EXPECT_EQ(w->tbrMain->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    w->mnuToolView_Sub[7]->trigger();
    EXPECT_EQ(Ini("Toolbar", "Icon Size"), "1");
    EXPECT_EQ(w->tbrMain->iconSize(), QSize(16, 16));
    w->mnuTabs_Sub[3]->trigger();
    EXPECT_EQ(Ini("Main", "MultiRow Tabs"), "True");
    w->mnuToolView_Sub[0]->trigger();
    EXPECT_EQ(Ini("Toolbar", "Visible"), "False");
    EXPECT_EQ(w->mnuToolView_Sub[0]->text(), "&Show");
    // With the toolbar hidden the list moves up to the top margin of 4 pixels.
    EXPECT_EQ(w->lvwFiles->y(), 4);

    browser().Unload();
    Flush();
    // Read from the newly loaded window; w still points to the unloaded one and must not be used
    // from here on.
    const Loaded l = Read(browser().Window());
    EXPECT_EQ(l.view, 0);
    EXPECT_TRUE(l.showText && l.alignRight && l.smallIcons && l.multiRow && !l.toolbar);
}

TEST_F(ShownBrowser, DroppedPicturesOpenInTabsWhateverTheirCapitals) {
    // Written after the folder was listed, so DSC0001.JPG has no row and opens by its path alone.
    for (const char* name : {"DSC0001.JPG", "notes.txt"}) testsupport::writeFile(dir + "/" + name, "x");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(File("DSC0001.JPG")), QUrl::fromLocalFile(File("b.jpeg")),
                  QUrl::fromLocalFile(File("notes.txt"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->picFrame, &enter);
    // One picture among the files is enough to accept the drag; the text file is skipped at the
    // drop, which leaves the preview and two new tabs.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->picView, &drop);
    // Reporting no action tells the source of the drag that nothing was moved, so it has no reason
    // to remove its files.
    EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction);
    ASSERT_EQ(w->tbsMain->Count(), 3);
    EXPECT_EQ(w->tbsMain->Caption(2), "DSC0001.JPG");
    EXPECT_EQ(w->tbsMain->Caption(3), "b.jpeg");

    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(File("notes.txt"))});
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->picFrame, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(ShownBrowser, MousePositionShowsOverThePreview) {
    w->AddTab(File("a.JPG"));
    w->picView->show();
    // The fixture's files hold only the letter x and cannot be decoded, so the view is shown and
    // given a known size by hand.
    w->picView->resize(80, 60);
    SendMouse(w->picView, QEvent::MouseMove, QPoint(12, 7), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w->sbrPanels[3]->text(), "Mouse: 12, 7");
    EXPECT_TRUE(w->tmrPos->isActive());
    QCursor::setPos(w->picView->mapToGlobal(QPoint(500, 500)));
    // Runs the timer's handler directly instead of waiting for it. The pointer is now far outside
    // the 80 x 60 view, so the handler clears the text and stops the timer.
    w->tmrPos_Timer();
    EXPECT_EQ(w->sbrPanels[3]->text(), "");
    EXPECT_FALSE(w->tmrPos->isActive());
}

TEST_F(ShownBrowser, RecentFolderCommandsAndOpenCurrentImage) {
    const std::string other = PictureFolder("other");
    gImageFolder = other + "/";
    ASSERT_TRUE(browser().FillList());
    // UBound is the highest index, so there are two entries, newest first: other at 0 and dir at
    // 1.
    ASSERT_EQ(w->mnuRecent_Folders->UBound(), 1);

    // Opening the second logged folder lists it and moves it to the top.
    w->mnuRecent_Folders->Item(1)->trigger();
    EXPECT_EQ(w->filFiles->Path().toStdString(), dir);
    EXPECT_EQ(Ini("Recent Files", "File 1"), dir + "/");
    EXPECT_EQ(gImageFolder, dir + "/");

    // Answers are queued before the command that asks, because the scripted question is answered
    // during trigger().
    QuestionService::instance().queueAnswer(vb::vbNo);
    w->mnuRecent_Clear->trigger();
    EXPECT_EQ(Ini("Recent Files", "File 1"), dir + "/");
    QuestionService::instance().queueAnswer(vb::vbYes);
    w->mnuRecent_Clear->trigger();
    const auto& asked = QuestionService::instance().history().back();
    EXPECT_EQ(asked.text, "Are you sure you want to completely remove the Recent Files Log?");
    EXPECT_EQ(asked.title, "Confirm Delete");
    // The low three bits of a MsgBox style hold the set of buttons; the mask drops the icon and
    // default-button flags.
    EXPECT_EQ(asked.buttons & 7, vb::vbYesNo);
    EXPECT_EQ(Ini("Recent Files", "File 1"), "<missing>");
    EXPECT_EQ(w->mnuRecent_Folders->Item(0)->text(), "(Empty)");
    EXPECT_FALSE(w->mnuRecent_Clear->isEnabled());

    // A different folder is set first, so the check below can only pass if the command writes the
    // listed folder back.
    gImageFolder = "/somewhere/else/";
    w->mnuFile_Edit->trigger();  // Open Current Image hands the folder back and unloads
    EXPECT_EQ(gImageFolder, dir + "/");
    EXPECT_FALSE(browser().IsLoaded());
}

// A main window whose close the user can refuse, as its save question does.
class RefusingMainWindow : public QWidget {
public:
    int closes = 0;
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent* e) override {
        ++closes;
        // An ignored close event leaves the window open, which is how Qt lets a window refuse.
        if (refuse) e->ignore();
    }
};

// The shell's main window stand-in, with a window that can refuse to close.
class MainWindowStub : public MainWindowStandIn {
public:
    QWidget* window() override { return &refusing; }
    RefusingMainWindow refusing;
};

// Leaving by the menu unloads the browser and asks the main window to close, and a refusal there
// does not bring the browser back.
TEST_F(ShownBrowser, ExitGoesThroughTheMainWindowsClose) {
    MainWindowStub main;
    mainwindow_services::SetFactory([&main] { return &main; });
    mainwindow_services::Get();
    main.refusing.show();

    w->ToolButton("Exit")->trigger();  // the toolbar's Exit only hides
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(browser().IsLoaded());

    w->mnuFile_Exit->trigger();
    EXPECT_FALSE(browser().IsLoaded());
    // A count of one also shows that the toolbar's Exit did not try to close the main window.
    EXPECT_EQ(main.refusing.closes, 1);
    EXPECT_TRUE(main.refusing.isVisible());  // the main window said no
    Flush();
    // The factory hands out a pointer to the local main, so it has to be dropped before this
    // function returns.
    mainwindow_services::Reset();
}

}  // namespace
