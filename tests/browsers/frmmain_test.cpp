// The picture-open browser shown: a chosen folder's pictures in tab 1 with their size, the
// preview panned with the keys and the bars, each tab's pan kept, the bars' limits, the frame
// hidden when there is no room, and Open handing the chosen path back.
#include "browsers/frmMain.h"

#include <QAction>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include "BrowserFixture.h"
#include "PictureFiles.h"
#include "browsers/KRScroll.h"
#include "browsers/TabStrip.h"
#include "controls/FileListBox.h"

namespace {

class PictureBrowser : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        dir = (place.path() / "photos").string();
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(picturefiles::Write(dir + "/a.png", 300, 200));
        ASSERT_TRUE(picturefiles::Write(dir + "/big.jpg", 1200, 900));
        ASSERT_TRUE(picturefiles::Write(dir + "/c.bmp", 40, 30));
    }
    void TearDown() override {
        frmMain::instance().Unload();
        BrowserTest::TearDown();
    }

    // Shows the window and lists the test folder through Select Folder.
    PictureBrowserWindow& Open(QSize size = {800, 600}) {
        PictureBrowserWindow& w = frmMain::instance().Window();
        w.show();
        w.resize(size);
        QCoreApplication::processEvents();
        AnswerFolder(dir);
        w.mnuFile_Select_Click();
        return w;
    }
    static void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &e);
    }
    static QTreeWidgetItem* Row(PictureBrowserWindow& w, const QString& name) {
        for (int i = 0; i < w.lvwFiles->topLevelItemCount(); ++i)
            if (w.lvwFiles->topLevelItem(i)->text(0) == name) return w.lvwFiles->topLevelItem(i);
        return nullptr;
    }
    static void Click(PictureBrowserWindow& w, const QString& name) {
        QTreeWidgetItem* item = Row(w, name);
        ASSERT_NE(item, nullptr);
        w.lvwFiles->setCurrentItem(item);
        w.lvwFiles_ItemClick(item);
    }
    static BrowserFields& fields() { return frmMain::instance().fields; }

    std::string dir;
};

TEST_F(PictureBrowser, LoadsInTheDataFolderThenShowsAChosenFolderspictures) {
    PictureBrowserWindow& w = frmMain::instance().Window();
    EXPECT_EQ(w.windowTitle(), "Select a picture to open");
    EXPECT_EQ(w.btnOpen->text(), "Open");
    EXPECT_EQ(w.CurrentFolder().toStdString(), gDataFolder);
    w.show();
    w.resize(800, 600);
    AnswerFolder(dir);
    w.mnuFile_Select_Click();
    EXPECT_TRUE(frmMain::instance().IsLoaded());  // the window stays open
    EXPECT_EQ(w.sbrPanels[1]->text().toStdString(), dir + "/");
    EXPECT_TRUE(gImageFolder.empty());  // only Open hands a path back

    Click(w, "a.png");
    EXPECT_EQ(fields().mTabs[1].Path.toStdString(), dir + "/a.png");
    EXPECT_EQ(w.sbrPanels[2]->text(), "Size: 300 x 200 pixels");
    EXPECT_EQ(w.picView->size(), QSize(300, 200));
    // Tab 1 was already selected: the next file is shown all the same.
    Click(w, "c.bmp");
    EXPECT_EQ(w.sbrPanels[2]->text(), "Size: 40 x 30 pixels");

    // Icons and cursors are told by the extension; a folder name holding ".ico" does not count.
    const std::string odd = (place.path() / "mexico.icons").string();
    std::filesystem::create_directories(odd);
    ASSERT_TRUE(picturefiles::Write(odd + "/a.jpg", 70, 50));
    testsupport::writeFile(odd + "/broken.png", "not a picture");
    w.AddTab(QString::fromStdString(odd + "/a.jpg"));
    EXPECT_EQ(w.sbrPanels[2]->text(), "Size: 70 x 50 pixels");
    // An icon shows at the desktop's icon size; a pointer file of the same layout shows the icon
    // the desktop gives it, not its picture.
    QImage icon(48, 48, QImage::Format_RGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(icon.save(QString::fromStdString(odd + "/b.ICO"), "ICO"));
    std::filesystem::copy_file(odd + "/b.ICO", odd + "/b.cur");
    w.AddTab(QString::fromStdString(odd + "/b.ICO"));
    EXPECT_EQ(w.sbrPanels[2]->text(), "Size: 32 x 32 pixels");
    w.AddTab(QString::fromStdString(odd + "/b.cur"));
    EXPECT_EQ(w.sbrPanels[2]->text(), "Size: 34 x 34 pixels");
    // A file that cannot be read leaves the view empty and the size cleared.
    w.AddTab(QString::fromStdString(odd + "/broken.png"));
    EXPECT_EQ(w.sbrPanels[2]->text(), "");
    EXPECT_TRUE(w.picView->pixmap().isNull());
}

TEST_F(PictureBrowser, KeysAndBarsPanAndEachTabKeepsItsPan) {
    PictureBrowserWindow& w = Open();
    Click(w, "big.jpg");
    KRScroll* h = w.krsHorz;
    KRScroll* v = w.krsVert;
    ASSERT_TRUE(h->Enabled());
    ASSERT_TRUE(v->Enabled());
    EXPECT_EQ(h->SmallChange(), 5);
    const int visibleH = w.picFrame->height() - h->height();
    EXPECT_EQ(v->LargeChange(), std::lround(std::nearbyint(visibleH / 2.0)));
    EXPECT_EQ(v->Max(), 900 - visibleH);

    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        QPoint pan;
    };
    const long page = v->LargeChange();
    const Step steps[] = {{Qt::Key_Right, Qt::NoModifier, {5, 0}},
                          {Qt::Key_Right, Qt::ShiftModifier, {10, 0}},  // Shift changes nothing
                          {Qt::Key_Down, Qt::ControlModifier, {10, 5}},
                          {Qt::Key_PageDown, Qt::NoModifier, {10, int(5 + page)}},
                          {Qt::Key_PageUp, Qt::NoModifier, {10, 5}},
                          {Qt::Key_Home, Qt::NoModifier, {10, 5}},  // not a pan key
                          {Qt::Key_Left, Qt::NoModifier, {5, 5}},
                          {Qt::Key_Up, Qt::NoModifier, {5, 0}},
                          {Qt::Key_Up, Qt::NoModifier, {5, 0}}};  // stays within 0
    for (const Step& s : steps) {
        Key(w.picView, s.key, s.mods);
        EXPECT_EQ(QPoint(int(h->Value()), int(v->Value())), s.pan) << s.key;
        EXPECT_EQ(w.picView->pos(), -s.pan);
        EXPECT_EQ(QPoint(int(fields().mTabs[1].ScrollX), int(fields().mTabs[1].ScrollY)), s.pan);
    }
    // A key on a bar pans as on the view, and the focus goes to the view.
    w.activateWindow();
    Key(h->Bar(), Qt::Key_Right);
    EXPECT_EQ(h->Value(), 10);
    // A wheel turn on a bar moves it by twice its small step a notch.
    const long down = v->Value();
    QWheelEvent wheel(QPointF(2, 2), v->Bar()->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v->Bar(), &wheel);
    EXPECT_EQ(v->Value(), down + 2 * 2 * 5);
    EXPECT_EQ(w.picView->y(), -int(v->Value()));
    // The bar itself pans the view.
    h->SetValue(40);
    EXPECT_EQ(w.picView->x(), -40);
    h->MoveBy(100000);
    EXPECT_EQ(h->Value(), h->Max());

    // Two pinned tabs: pan one, switch away and back, and its pan is back.
    w.AddTab(QString::fromStdString(dir + "/big.jpg"));
    w.AddTab(QString::fromStdString(dir + "/a.png"));
    ASSERT_EQ(w.tbsMain->Count(), 3);
    w.tbsMain->SetSelected(2);
    EXPECT_EQ(w.picView->pos(), QPoint(0, 0));  // a new tab starts at the corner
    h->SetValue(30);
    v->SetValue(20);
    w.tbsMain->SetSelected(3);
    EXPECT_EQ(w.picView->pos(), QPoint(0, 0));
    EXPECT_FALSE(h->Enabled());  // 300 x 200 fits
    w.tbsMain->SetSelected(2);
    EXPECT_EQ(w.picView->pos(), QPoint(-30, -20));
    EXPECT_EQ(QPoint(int(h->Value()), int(v->Value())), QPoint(30, 20));

    // Panned fully right, then the window widens: the picture's right edge follows.
    h->SetValue(h->Max());
    w.resize(w.width() + 60, w.height());
    QCoreApplication::processEvents();
    const int visibleW = w.picFrame->width() - v->width();
    EXPECT_EQ(w.picView->x() + w.picView->width(), visibleW);
    EXPECT_EQ(h->Value(), h->Max());
}

TEST_F(PictureBrowser, ABarIsEnabledOnlyForAPictureWiderThanTheVisiblePart) {
    PictureBrowserWindow& w = Open();
    const int visible = w.picFrame->width() - w.krsVert->width();
    for (int extra : {0, 1}) {
        const std::string path = dir + "/wide" + std::to_string(extra) + ".png";
        ASSERT_TRUE(picturefiles::Write(path, visible + extra, 20));
        w.AddTab(QString::fromStdString(path));
        EXPECT_EQ(w.picView->x(), 0);
        EXPECT_EQ(w.krsHorz->Enabled(), extra == 1);
        if (extra == 1) {
            EXPECT_EQ(w.krsHorz->Max(), 1);
        }
    }
}

TEST_F(PictureBrowser, TheFrameHidesWhenTheTabStripHasNoRoom) {
    PictureBrowserWindow& w = Open({700, 220});
    EXPECT_TRUE(w.picFrame->isVisible());
    // Many tabs on several rows leave the strip's client area too low for the frame.
    w.mnuTabs_Sub_Click(3);
    ASSERT_TRUE(w.tbsMain->MultiRow());
    for (int i = 0; i < 60 && w.picFrame->isVisible(); ++i) {
        w.AddTab(QString::fromStdString(dir + "/tab-with-a-long-name-" + std::to_string(i) + ".png"));
        w.Form_Resize();
    }
    EXPECT_LE(w.tbsMain->ClientRect().height(), w.krsHorz->height() + 12);
    EXPECT_FALSE(w.picFrame->isVisible());
    // One row again: room enough, and the frame is back.
    w.mnuTabs_Sub_Click(3);
    EXPECT_TRUE(w.picFrame->isVisible());
}

TEST_F(PictureBrowser, OpenHandsBackTheChosenPathOrNothing) {
    PictureBrowserWindow& w = Open();
    Click(w, "c.bmp");
    w.btnOpen->click();
    EXPECT_EQ(gImageFolder, dir + "/c.bmp");
    EXPECT_FALSE(frmMain::instance().IsLoaded());
    Flush();

    // Loaded on an empty folder: Open hands back "".
    SetIni("Recent Files", "File 1", EmptyFolder());
    gImageFolder = "before";
    PictureBrowserWindow& again = frmMain::instance().Window();
    EXPECT_EQ(again.lvwFiles->topLevelItemCount(), 0);
    again.mnuFile_Edit_Click();
    EXPECT_EQ(gImageFolder, "");
    EXPECT_FALSE(frmMain::instance().IsLoaded());
}

}  // namespace
