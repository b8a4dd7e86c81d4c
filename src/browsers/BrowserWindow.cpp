/*
 * Builds and runs the picture browser window: a file list in two interchangeable views, a preview
 * area with tabs, a splitter, a toolbar and menus whose choices persist as settings. The
 * constructor makes the widgets and connects them; Form_Load then restores the stored state and
 * must run before clicks in the list have any effect. A folder change goes through the hidden file
 * list and ListFiles into the rows both views share, and from there lvwFiles_ItemClick puts the
 * selected file into tab 1. Closing, exiting and choosing a folder are handed to the host. Tab
 * data in f_.mTabs runs parallel to the tab strip, counted from 1, so both must be changed
 * together. Stored window positions are in twips, widget geometry is in pixels.
 */
#include "browsers/BrowserWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <cmath>
#include <utility>

#include "browsers/BrowserThumbs.h"
#include "browsers/IniValues.h"
#include "browsers/TabStrip.h"
#include "controls/FileListBox.h"
#include "controls/VbInput.h"
#include "platform/PictureFormats.h"
#include "platform/Rounding.h"
#include "platform/qt/QuestionService.h"
#include "shell/MainWindowServices.h"
#include "shell/basImageView.h"
#include "shell/basInitEntry.h"
#include "shell/basThumbsMain.h"

namespace {

// Integer division by this drops the remainder, which is harmless for the design constants below;
// values that come from settings go through ToPixels, which rounds.
constexpr int kTpp = BrowserWindow::kTwipsPerPixel;
constexpr int kSplitterWidth = 75 / kTpp;
constexpr int kStatusHeight = 375 / kTpp;
constexpr int kMaxTabs = 200;

// The hidden list's first pattern: every picture type the program's Open dialog offers, the
// designed ones first.
QString InitialPattern() {
    return QString::fromStdString(pictureformats::WithEveryExtension(
        "*.tif;*.tiff;*.png;*.bmp;*.gif;*.jpg;*.jpeg",
        pictureformats::OfferedIn(&pictureformats::PictureFormat::openFilter)));
}

std::string Read(const char* section, const char* key, const std::string& def) {
    return basInitEntry::ReadIniEntry(section, key, def);
}

void Write(const char* section, const char* key, const std::string& value) {
    basInitEntry::WriteIniEntry(section, key, value);
}

// The words written here are the ones Form_Load reads back through TextToBool, so the two must
// stay in step.
const char* TrueFalse(bool on) {
    return on ? "True" : "False";
}

// Exact halves go to the even neighbour: 2.5 pixels become 2 and 3.5 become 4.
int ToPixels(long twips) {
    return rounding::RoundHalfEvenTo<int>(double(twips) / kTpp);
}

// Fits one side of the window to the screen: the size first, then the start.
void FitToScreen(long& start, long& size, long screen) {
    // The size is limited first because the start depends on it. On a screen of 1000, start 900
    // with size 400 moves to 600; start 50 with size 1200 becomes size 1000, which leaves only
    // start 0.
    if (size < 0)
        size = 0;
    else if (size > screen)
        size = screen;
    // The size now lies between 0 and screen, so screen - size cannot be negative and the start
    // stays on the screen.
    if (start < 0)
        start = 0;
    else if (start > screen - size)
        start = screen - size;
}

// Restores a checkable item's mark before its handler runs, so that the handler decides
// the mark itself, as the menu commands do.
template <typename Fn>
void OnClick(QObject* context, QAction* action, Fn fn) {
    // Qt flips a checkable action before it emits triggered; the flip is undone here, so a handler
    // that tests isChecked() sees the mark as it was before the click. setChecked does not emit
    // triggered, so this cannot call itself.
    QObject::connect(action, &QAction::triggered, context, [action, fn] {
        if (action->isCheckable()) action->setChecked(!action->isChecked());
        fn();
    });
}

// A toolbar image from the desktop's icon theme, else Qt's own.
QIcon ToolIcon(QStyle* style, const char* themeName, QStyle::StandardPixmap fallback) {
    // The second argument is used when the theme has no icon of that name, so a desktop without an
    // icon theme still shows an image.
    return QIcon::fromTheme(themeName, style->standardIcon(fallback));
}

}  // namespace

// The order of the three build steps matters: buildMenus hangs menus on toolbar buttons that
// buildControls made, and connectEvents uses the widgets of both. Settings are not read here but
// in Form_Load.
BrowserWindow::BrowserWindow(BrowserHost& host, BrowserFields& fields) : f_(fields), host_(host) {
    setObjectName("frmMainFolders");
    setWindowTitle("Select a folder to open:");
    buildControls();
    buildMenus();
    connectEvents();
    // The design size of the client area; the menu bar sits above it.
    resize(9885 / kTpp, 6435 / kTpp + menuBar->sizeHint().height());
    move(60 / kTpp, 630 / kTpp);
}

// Qt deletes the child widgets only after this body has run, so what has to go earlier is deleted
// by hand and its pointer cleared.
BrowserWindow::~BrowserWindow() {
    // The thumbnail workers stop before the rows they fill go.
    delete thumbs;
    thumbs = nullptr;
    // The icon views share the details list's rows: they go first.
    delete lvwIcons;
    lvwIcons = nullptr;
}

// Creates the widgets with their design sizes. Everything but the menu bar, the timer and Label1
// lives in the client widget, so its coordinates start below the menu bar.
void BrowserWindow::buildControls() {
    QStyle* st = style();
    setWindowIcon(ToolIcon(st, "folder-pictures", QStyle::SP_DirIcon));
    menuBar = new QMenuBar(this);
    // The bar stays inside the window on every desktop, since the layout subtracts its height from
    // the window's.
    menuBar->setNativeMenuBar(false);
    client = new QWidget(this);
    client->setObjectName("client");
    // The filter lets eventFilter paint the toolbar's border lines on the client widget through
    // Form_Paint.
    client->installEventFilter(this);

    tbrMain = new QToolBar(client);
    tbrMain->setObjectName("tbrMain");
    tbrMain->setMovable(false);
    tbrMain->installEventFilter(this);
    struct Button {
        const char* key;
        const char* tip;
        const char* theme;
        QStyle::StandardPixmap fallback;
    };
    const Button buttons[] = {
        {"Folder", "Select Folder", "folder-open", QStyle::SP_DirOpenIcon},
        {"Views", "Change View", "view-list-details", QStyle::SP_FileDialogDetailedView},
        {"AddTabs", "Add Tab(s) from selected Image(s)", "tab-new", QStyle::SP_FileDialogNewFolder},
        {"DelTab", "Delete Selected Tab", "tab-close", QStyle::SP_DialogDiscardButton},
        {"Exit", "Exit Program", "application-exit", QStyle::SP_DialogCloseButton}};
    for (const Button& b : buttons) {
        QAction* a = tbrMain->addAction(ToolIcon(st, b.theme, b.fallback), b.key);
        a->setObjectName(QString("tbrMain_") + b.key);
        // The key is kept as the action's data because ApplyToolbarSettings may blank the visible
        // text; ToolButton searches by this data.
        a->setData(QString(b.key));
        a->setToolTip(b.tip);
        connect(a, &QAction::triggered, this, [this, key = QString(b.key)] { tbrMain_ButtonClick(key); });
    }

    lvwFiles = new QTreeWidget(client);
    lvwFiles->setObjectName("lvwFiles");
    lvwFiles->setColumnCount(5);
    lvwFiles->setHeaderLabels({"Filename", "Size", "Type", "Modified", "Attributes"});
    lvwFiles->setRootIsDecorated(false);
    lvwFiles->setUniformRowHeights(true);
    lvwFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Columns are sized from the rows in view, not from every row of a large folder.
    lvwFiles->header()->setResizeContentsPrecision(64);
    lvwIcons = new QListView(client);
    lvwIcons->setObjectName("lvwFilesIcons");
    // Both views show one model, so row i of the icon view is top-level item i of the tree, and an
    // icon set on an item appears in either view.
    lvwIcons->setModel(lvwFiles->model());
    // setModel gave the icon view a selection model of its own. It is replaced by the tree's, so
    // that a selection survives a change of view, and then deleted, because the view does not
    // delete the one it gives up.
    QItemSelectionModel* own = lvwIcons->selectionModel();
    lvwIcons->setSelectionModel(lvwFiles->selectionModel());
    delete own;
    lvwIcons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwIcons->setResizeMode(QListView::Adjust);
    lvwIcons->setUniformItemSizes(true);
    lvwIcons->setMovement(QListView::Static);
    lvwIcons->installEventFilter(this);
    lvwIcons->hide();
    thumbs = new BrowserThumbs(lvwFiles, lvwIcons, this);
    // A scroll puts the rows that came into view first.
    for (QScrollBar* bar : {lvwIcons->verticalScrollBar(), lvwIcons->horizontalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, thumbs, [this] { thumbs->Reorder(); });
        connect(bar, &QScrollBar::rangeChanged, thumbs, [this] { thumbs->Reorder(); });
    }
    // This width is also the splitter's default when Form_Load finds no stored one.
    setListGeometry(0, 0, 2595 / kTpp, 100);

    imgSplit = new QLabel(client);
    imgSplit->setObjectName("imgSplit");
    imgSplit->setCursor(Qt::SplitHCursor);
    imgSplit->resize(kSplitterWidth, 100);
    imgSplit->installEventFilter(this);

    tbsMain = new TabStrip(client, "tbsMain");
    // Preview is tab 1 and stays for the window's life: RemoveSelectedTab refuses tabs below 2.
    tbsMain->Add("Preview");
    tbsMain->SetSelected(1);
    picFrame = new QWidget(client);
    picFrame->setObjectName("picFrame");
    picFrame->setAcceptDrops(true);
    picFrame->installEventFilter(this);
    picView = new QLabel(picFrame);
    picView->setObjectName("picView");
    picView->setAcceptDrops(true);
    // Without tracking the label would report moves only while a button is held, and the mouse
    // position panel would stay empty.
    picView->setMouseTracking(true);
    picView->installEventFilter(this);

    sbrMain = new QWidget(client);
    sbrMain->setObjectName("sbrMain");
    auto* bar = new QHBoxLayout(sbrMain);
    bar->setContentsMargins(2, 0, 2, 0);
    // The panels are counted from 1, so slot 0 of the array is not set here. Panel 1 takes the
    // spare width.
    for (int i = 1; i <= 3; ++i) {
        sbrPanels[size_t(i)] = new QLabel(sbrMain);
        sbrPanels[size_t(i)]->setObjectName("sbrMain_Panel" + QString::number(i));
        sbrPanels[size_t(i)]->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(sbrPanels[size_t(i)], i == 1 ? 1 : 0);
    }
    sbrPanels[3]->setMinimumWidth(110);

    filFiles = new FileListBox(client, "filFiles");
    filFiles->setPattern(InitialPattern());
    // The folder the hidden list starts in, as the platform's file list does.
    filFiles->setPath(QDir::currentPath());
    btnOpen = new QPushButton("OK", client);
    btnOpen->setObjectName("btnOpen");
    btnOpen->resize(1335 / kTpp, 375 / kTpp);
    tmrPos = new QTimer(this);
    tmrPos->setObjectName("tmrPos");
    tmrPos->setInterval(200);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->hide();
}

// Builds the three menus. The position of an item in its array is the index its click handler
// receives, so the order of the captions below is part of the behaviour.
void BrowserWindow::buildMenus() {
    auto item = [](QMenu* menu, const char* caption, const char* name) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    mnuFile = menuBar->addMenu("&File");
    mnuFile->setObjectName("mnuFile");
    mnuFile_Select = item(mnuFile, "&Select Folder", "mnuFile_Select");
    mnuRecent = mnuFile->addMenu("&Recent Folders");
    mnuRecent->setObjectName("mnuRecent");
    mnuRecent_Logging = item(mnuRecent, "&Log Recent Folders", "mnuRecent_Logging");
    mnuRecent_Logging->setCheckable(true);
    mnuRecent_Clear = item(mnuRecent, "&Clear Recent Folders Log", "mnuRecent_Clear");
    mnuRecent->addSeparator();
    // The disabled placeholder becomes item 0 of the recent list. Whether item 0 is enabled later
    // tells an empty log from a filled one, in Form_Load and in UpdateControls.
    QAction* first = item(mnuRecent, "(Empty)", "mnuRecent_Folders");
    first->setEnabled(false);
    mnuRecent_Folders = std::make_unique<basInitEntry::RecentMenu>(mnuRecent, first);
    mnuFile->addSeparator();
    mnuFile_Edit = item(mnuFile, "&Open Current Image", "mnuFile_Edit");
    mnuFile->addSeparator();
    mnuFile_Exit = item(mnuFile, "E&xit", "mnuFile_Exit");

    mnuViews = menuBar->addMenu("&View");
    mnuViews->setObjectName("mnuViews");
    mnuViews_FileList = mnuViews->addMenu("&File List");
    mnuViews_FileList->setObjectName("mnuViews_FileList");
    // The position is the view mode as well: 0 large icons, 1 small icons, 2 list, 3 details, as
    // setListViewMode and the stored "Last View" use it.
    const char* views[] = {"Lar&ge Icons", "S&mall Icons", "&List", "&Details"};
    for (size_t i = 0; i < 4; ++i) {
        mnuViews_View[i] = item(mnuViews_FileList, views[i], "mnuViews_View");
        mnuViews_View[i]->setCheckable(true);
    }
    mnuViews_ToolView = mnuViews->addMenu("&Toolbar");
    mnuViews_ToolView->setObjectName("mnuViews_ToolView");
    const char* tools[] = {"&Hide",        "-", "Show &Text",   "Align &Bottom",
                           "Align &Right", "-", "&Large Icons", "&Small Icons"};
    // Positions 1 and 5 are separators and 0 is the Hide/Show command, which shows its state by
    // its caption; that leaves 2, 3, 4, 6 and 7 with a check mark.
    for (size_t i = 0; i < 8; ++i) {
        mnuToolView_Sub[i] = item(mnuViews_ToolView, tools[i], "mnuToolView_Sub");
        if (QString(tools[i]) == "-") mnuToolView_Sub[i]->setSeparator(true);
        mnuToolView_Sub[i]->setCheckable(i >= 2 && i != 5);
    }
    mnuTabs = menuBar->addMenu("&Tabs");
    mnuTabs->setObjectName("mnuTabs");
    const char* tabs[] = {"&Add Tab(s)", "&Remove Tab", "-", "&Multiple Rows"};
    for (size_t i = 0; i < 4; ++i) {
        mnuTabs_Sub[i] = item(mnuTabs, tabs[i], "mnuTabs_Sub");
        if (i == 2) mnuTabs_Sub[i]->setSeparator(true);
    }
    mnuTabs_Sub[3]->setCheckable(true);

    // The "Folder" and "Views" buttons drop down the Recent Folders and View menus.
    for (const auto& [key, menu] : {std::pair{"Folder", mnuRecent}, std::pair{"Views", mnuViews}}) {
        if (auto* button = qobject_cast<QToolButton*>(tbrMain->widgetForAction(ToolButton(key)))) {
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
}

void BrowserWindow::connectEvents() {
    OnClick(this, mnuFile_Select, [this] { mnuFile_Select_Click(); });
    OnClick(this, mnuRecent_Logging, [this] { mnuRecent_Logging_Click(); });
    OnClick(this, mnuRecent_Clear, [this] { mnuRecent_Clear_Click(); });
    // The menu's own signal is used and the action looked up at the moment of the click, so folder
    // entries need no connection of their own. "Log" and "Clear" arrive here too, match no folder
    // entry and are left to their own handlers.
    connect(mnuRecent, &QMenu::triggered, this, [this](QAction* a) {
        for (int i = 0; i <= mnuRecent_Folders->UBound(); ++i)
            if (mnuRecent_Folders->Item(i) == a) return mnuRecent_Folders_Click(i);
    });
    OnClick(this, mnuFile_Edit, [this] { mnuFile_Edit_Click(); });
    OnClick(this, mnuFile_Exit, [this] { mnuFile_Exit_Click(); });
    for (int i = 0; i < 4; ++i)
        OnClick(this, mnuViews_View[size_t(i)], [this, i] { mnuViews_View_Click(i); });
    for (int i = 0; i < 8; ++i)
        OnClick(this, mnuToolView_Sub[size_t(i)], [this, i] { mnuToolView_Sub_Click(i); });
    connect(mnuTabs, &QMenu::aboutToShow, this, [this] { mnuTabs_Click(); });
    for (int i = 0; i < 4; ++i) OnClick(this, mnuTabs_Sub[size_t(i)], [this, i] { mnuTabs_Sub_Click(i); });

    connect(btnOpen, &QPushButton::clicked, this, [this] { host_.CloseBrowser(); });
    connect(filFiles, &FileListBox::PathChange, this, [this] { host_.PathChange(); });
    connect(tmrPos, &QTimer::timeout, this, [this] { tmrPos_Timer(); });

    // tbsMain_BeforeClick has to see the tab that is being left, tbsMain_Click the one that was
    // chosen.
    connect(tbsMain, &TabStrip::BeforeClick, this, [this] { tbsMain_BeforeClick(); });
    connect(tbsMain, &TabStrip::Click, this, [this] { tbsMain_Click(); });
    connect(tbsMain, &TabStrip::KeyDown, this, [this](int k, int s) { tbsMain_KeyDown(k, s); });
    connect(tbsMain, &TabStrip::MouseDown, this,
            [this](int b, int s, int x, int y) { tbsMain_MouseDown(b, s, x, y); });
    connect(tbsMain, &TabStrip::MouseUp, this,
            [this](int b, int s, int x, int y) { tbsMain_MouseUp(b, s, x, y); });

    connect(lvwFiles, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* it) { lvwFiles_ItemClick(it); });
    connect(lvwFiles, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* it) { lvwFiles_DblClick(it); });
    // The clicked row leads back to the tree's item, so both views share the same handlers.
    connect(lvwIcons, &QListView::clicked, this,
            [this](const QModelIndex& i) { lvwFiles_ItemClick(lvwFiles->topLevelItem(i.row())); });
    connect(lvwIcons, &QListView::doubleClicked, this,
            [this](const QModelIndex& i) { lvwFiles_DblClick(lvwFiles->topLevelItem(i.row())); });
    // Moving through the list with the keys shows each file as a click does.
    connect(lvwFiles, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
        // The focus test keeps changes made by the program from loading a picture. A mouse click
        // can arrive both here and through itemClicked; the second call ends at the path and row
        // test in lvwFiles_ItemClick.
        if (it && (lvwFiles->hasFocus() || lvwIcons->hasFocus())) lvwFiles_ItemClick(it);
    });
}

// Finds a toolbar action by its key, or returns null. UpdateControls uses the result untested for
// "AddTabs" and "DelTab", so buildControls must go on creating these two.
QAction* BrowserWindow::ToolButton(const QString& Key) const {
    for (QAction* a : tbrMain->actions())
        if (a->data().toString() == Key) return a;
    return nullptr;
}

// The size hint follows the present icon size and text style even before the toolbar has been laid
// out, which Form_Load and ApplyToolbarSettings rely on.
int BrowserWindow::toolbarHeight() const {
    return tbrMain->sizeHint().height();
}

int BrowserWindow::innerWidth() const {
    return width();
}

int BrowserWindow::innerHeight() const {
    return height() - menuBar->sizeHint().height();
}

// Both views get the same rectangle although one of them is hidden, so a change of view needs no
// layout. Negative sizes, as in a very low window, become 0.
void BrowserWindow::setListGeometry(int left, int top, int width, int height) {
    const QRect r(left, top, std::max(0, width), std::max(0, height));
    lvwFiles->setGeometry(r);
    lvwIcons->setGeometry(r);
}

void BrowserWindow::setListViewMode(int mode) {
    viewMode_ = mode;
    // Details are shown by the tree. No Drop is needed in this branch: hiding a visible icon view
    // sends a Hide event, which eventFilter answers with Drop.
    if (mode == 3) {
        lvwIcons->hide();
        lvwFiles->show();
        return;
    }
    lvwIcons->setViewMode(mode == 0 ? QListView::IconMode : QListView::ListMode);
    lvwIcons->setMovement(QListView::Static);
    // Large icons are thumbnail-sized: a picture's icon becomes its 128-pixel thumbnail.
    const int side = browserthumbs::kSide;
    // Only mode 0 has a fixed grid, 152 x 168 for a side of 128, which leaves room around the
    // picture for the file name. The empty QSize in the other modes turns the grid off, so items
    // take their own size.
    lvwIcons->setIconSize(mode == 0 ? QSize(side, side) : QSize(16, 16));
    lvwIcons->setFlow(mode == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    lvwIcons->setWrapping(true);
    lvwIcons->setGridSize(mode == 0 ? QSize(side + 24, side + 40) : QSize());
    lvwFiles->hide();
    lvwIcons->show();
    // What waits belongs to the former view.
    thumbs->Drop();
    // show() above may already have asked for thumbnails through the event filter; Drop cleared
    // those requests, so they are asked for again here.
    fillThumbnails();
}

// isVisible() is true only when the window itself is on screen, so calls made while Form_Load
// prepares a hidden window do nothing. The Show event of the icon view makes up for them.
void BrowserWindow::fillThumbnails() {
    if (viewMode_ == 0 && lvwIcons->isVisible()) thumbs->Request(CurrentFolder());
}

// Takes over the window and ends it in a fixed order: settings are saved while the widgets still
// hold them, then the window is hidden and its own signals are cut. After release() the event loop
// owns it.
void BrowserWindow::Discard(std::unique_ptr<BrowserWindow> window) {
    window->Form_Unload();
    window->hide();
    window->disconnect();
    // The unload may come from one of the window's own menu commands: it goes once that
    // command has returned.
    window.release()->deleteLater();
}

void BrowserWindow::EndProgram() {
    // The program ends through the main window's own close, whose save question may stop it.
    if (MainWindowServices* main = mainwindow_services::IfLoaded()) {
        // Once the main window has been asked to close, nothing more is done here, so a refused
        // close leaves the program running. End is reached only when there is no main window to
        // ask.
        if (QWidget* w = main->window()) {
            w->close();
            return;
        }
    }
    basThumbs::End();
}

// An empty or vanished folder leaves the hidden list where it was, at first the current directory
// set in buildControls.
void BrowserWindow::pointAtStartFolder() {
    // The hidden list starts in the newest logged folder when it still exists.
    filFiles->setExistingPath(QString::fromStdString(Read("Recent Files", "File 1", "")));
}

void BrowserWindow::placePreviewFrame() {
    // ClientRect is relative to the tab strip, while picFrame is the strip's sibling, so the
    // strip's position is added. With the strip at (180, 40) and a client rectangle of 400 x 300
    // at (4, 24), the frame is 396 x 294 at (186, 68).
    const QRect c = tbsMain->ClientRect().translated(tbsMain->pos());
    picFrame->setGeometry(c.left() + 2, c.top() + 4, std::max(0, c.width() - 4), std::max(0, c.height() - 6));
    // As siblings overlap by stacking order, the tab strip would cover the frame if it were not
    // raised.
    picFrame->raise();
}

// ---------------------------------------------------------------------------------------
// Loading, layout and unloading

void BrowserWindow::Form_Load() {
    f_.mLoading = true;
    // The two minimum sizes are in twips, as Form_Resize compares them with scaled sizes;
    // mSplitMin is in pixels, as the splitter's position is.
    f_.mMinWidth = 3000;
    f_.mMinHeight = 3000;
    f_.mSplitMin = 100;
    // -1 stands for no row shown yet, so the first click on any row loads its file.
    f_.mLastItem = -1;
    // Slot 0 is unused and slot 1 belongs to Preview. From here on the vector holds one element
    // more than there are tabs.
    f_.mTabs.assign(2, TabInfo{});

    // Stored position and size, fitted to the screen.
    long left = inivalues::LeadingWhole(Read("Positions", "Left", std::to_string(x() * kTpp)));
    long top = inivalues::LeadingWhole(Read("Positions", "Top", std::to_string(y() * kTpp)));
    long w = inivalues::LeadingWhole(Read("Positions", "Width", std::to_string(width() * kTpp)));
    long h = inivalues::LeadingWhole(Read("Positions", "Height", std::to_string(height() * kTpp)));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the window's own size serves as the limit, which leaves the size alone and
    // moves the start to 0.
    const long screenW = screen ? long(screen->geometry().width()) * kTpp : w;
    const long screenH = screen ? long(screen->geometry().height()) * kTpp : h;
    FitToScreen(left, w, screenW);
    FitToScreen(top, h, screenH);
    move(ToPixels(left), ToPixels(top));
    resize(ToPixels(w), ToPixels(h));

    // A stored choice that does not convert leaves its control as designed; a failing test
    // of a choice takes the choice's first branch.
    int T = 0;
    const auto visible = inivalues::TextToBool(Read("Toolbar", "Visible", "True"));
    if (visible.value_or(true)) {
        mnuToolView_Sub[0]->setText("&Hide");
        tbrMain->show();
        T = toolbarHeight();
    } else {
        mnuToolView_Sub[0]->setText("&Show");
        tbrMain->hide();
    }
    if (const auto showText = inivalues::TextToBool(Read("Toolbar", "Show Text", "False")))
        mnuToolView_Sub[2]->setChecked(*showText);
    if (const auto align = inivalues::StrictNumber(Read("Toolbar", "Text Align", "0")))
        mnuToolView_Sub[3]->setChecked(*align == 0);
    // Items 3 and 4 exclude each other, as do 6 and 7: the stored 0 ticks the first of a pair,
    // another number such as 1 ticks the second.
    mnuToolView_Sub[4]->setChecked(!mnuToolView_Sub[3]->isChecked());
    if (const auto size = inivalues::StrictNumber(Read("Toolbar", "Icon Size", "0")))
        mnuToolView_Sub[6]->setChecked(*size == 0);
    mnuToolView_Sub[7]->setChecked(!mnuToolView_Sub[6]->isChecked());

    // Unlike the window's position and size, "Split" is stored in pixels, since it is the list's
    // width as Form_Unload writes it.
    const int listWidth =
        int(inivalues::LeadingWhole(Read("Positions", "Split", std::to_string(lvwFiles->width()))));
    // The gap of 4 leaves room for the two lines that Form_Paint draws at T and T + 1.
    const int listTop = T + 4;
    setListGeometry(0, listTop, listWidth, innerHeight() - listTop - kStatusHeight);
    // The splitter overlaps the last pixel column of the list. imgSplit_MouseMove and Form_Resize
    // keep the same relation of list width minus 1.
    imgSplit->setGeometry(lvwFiles->width() - 1, listTop, kSplitterWidth, lvwFiles->height());

    if (inivalues::TextToBool(Read("Positions", "Maximized", "False")).value_or(true))
        setWindowState(windowState() | Qt::WindowMaximized);

    if (const auto multi = inivalues::TextToBool(Read("Main", "MultiRow Tabs", "False")))
        tbsMain->SetMultiRow(*multi);
    mnuTabs_Sub[3]->setChecked(tbsMain->MultiRow());

    // Each pair is a caption and the key of its button, stored from slot 1. ApplyToolbarSettings
    // takes captions back from here after it has blanked a button's text. "Edit" has no button in
    // buildControls, so a lookup of it yields null.
    const char* const buttons[][2] = {{"Folder", "Folder"},  {"View", "Views"}, {"Add Tab", "AddTabs"},
                                      {"Del Tab", "DelTab"}, {"Edit", "Edit"},  {"Exit", "Exit"}};
    for (size_t i = 0; i < 6; ++i) f_.mToolButtons[i + 1] = {buttons[i][0], buttons[i][1]};

    // Runs the Show Text handling once, which writes the setting back and lays the toolbar out.
    mnuToolView_Sub[2]->setChecked(!mnuToolView_Sub[2]->isChecked());
    mnuToolView_Sub_Click(2);

    basInitEntry::BuildRecentMenu(*mnuRecent_Folders, 8, 60);
    QAction* first = mnuRecent_Folders->Item(0);
    // Only a real entry is ticked; the disabled "(Empty)" item stays plain.
    first->setChecked(first->isEnabled());
    // Logging is on when nothing is stored; any text other than exactly "On" turns it off.
    mnuRecent_Logging->setChecked(Read("Main", "Logging", "On") == "On");

    // Loading hands no folder out: gImageFolder is the caller's.
    pointAtStartFolder();
    sbrPanels[1]->setText(CurrentFolder());

    // This sets up the icon view without ticking a menu item, so the click below is not turned
    // away as a repeat, not even for a stored 0. A stored number outside 0 to 3 leaves large icons
    // in place with no item ticked.
    setListViewMode(0);
    const long view = inivalues::LeadingWhole(Read("Main", "Last View", "3"));
    if (view >= 0 && view <= 3) mnuViews_View_Click(int(view));
    tbsMain->SetCaption(1, "Preview");
    f_.mLoading = false;
    // ListFiles blocks the list's signals, so its first row has to be shown by hand. With no row
    // selected this clears the preview instead.
    lvwFiles_ItemClick(SelectedItem());
}

// Lays out everything below the window from its present size: menu bar, client area, toolbar,
// status bar, list, splitter and tabs. It is called directly as well whenever the toolbar or the
// tab rows change height.
void BrowserWindow::Form_Resize() {
    if (isMinimized()) return;
    // A layout never starts inside another.
    if (layingOut_) return;
    // resize() below can send a resize event at once, which would enter this method again. The
    // guard's destructor clears the flag however the method is left.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(layingOut_);
    if (long(width()) * kTpp < f_.mMinWidth)
        resize(ToPixels(f_.mMinWidth), height());
    else if (long(height()) * kTpp < f_.mMinHeight)
        resize(width(), ToPixels(f_.mMinHeight));

    // Width and height are read only now, so a size corrected above is the one used for the
    // layout.
    const int W = innerWidth();
    const int H = innerHeight();
    const int menuHeight = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, W, menuHeight);
    client->setGeometry(0, menuHeight, W, std::max(0, H));
    // isHidden() tells only whether the toolbar was hidden on purpose. isVisible() would also be
    // false while the window is not yet shown, and the layout would lose the toolbar's height.
    const int T = tbrMain->isHidden() ? 0 : toolbarHeight();
    if (!tbrMain->isHidden()) tbrMain->setGeometry(0, 0, W, T);
    const int statusTop = H - kStatusHeight;
    sbrMain->setGeometry(0, statusTop, W, kStatusHeight);
    if (!picturePreview_) btnOpen->move(std::max(0, W - btnOpen->width() - 130), statusTop);
    sbrMain->raise();
    btnOpen->raise();

    f_.mSplitMax = W - 100;
    // The list keeps its width when the window changes and gives way only at the limit. For W =
    // 800 the limit is 700, so a list of 900 becomes 701 and the splitter, one pixel to the left,
    // stands exactly at 700.
    int listWidth = lvwFiles->width();
    if (listWidth > f_.mSplitMax) listWidth = int(f_.mSplitMax) + 1;
    client->update();
    const int listTop = T + 4;
    const int listHeight = H - listTop - kStatusHeight;
    setListGeometry(0, listTop, listWidth, listHeight);
    imgSplit->setGeometry(listWidth - 1, listTop, kSplitterWidth, std::max(0, listHeight));
    tbsMain->setGeometry(listWidth + 5, listTop, std::max(0, W - listWidth - kSplitterWidth),
                         std::max(0, listHeight));
    // The frame is no child of the tab strip and does not follow it, so it is placed again after
    // the strip has its new rectangle.
    placePreviewFrame();
}

// Draws the dark and light line below the toolbar. It may run only from the client's paint event,
// as Qt allows painting on a widget only then; the filter lets the event go on afterwards.
void BrowserWindow::Form_Paint() {
    if (f_.mPainting) return;
    f_.mPainting = true;
    const int T = tbrMain->isHidden() ? 0 : toolbarHeight();
    QPainter p(client);
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(0, T, client->width(), T);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, T + 1, client->width(), T + 1);
    f_.mPainting = false;
}

// Stops waiting thumbnails and saves the window's state. It reads live widgets, so it has to run
// before the window is destroyed.
void BrowserWindow::Form_Unload() {
    thumbs->Drop();
    Write("Positions", "Split", std::to_string(lvwFiles->width()));
    // A maximized or minimized window has no useful size of its own; skipping it keeps the last
    // normal position and size in the settings for the next start.
    if (!isMinimized() && !isMaximized()) {
        Write("Positions", "Left", std::to_string(x() * kTpp));
        Write("Positions", "Top", std::to_string(y() * kTpp));
        Write("Positions", "Width", std::to_string(width() * kTpp));
        Write("Positions", "Height", std::to_string(height() * kTpp));
    }
    Write("Positions", "Maximized", TrueFalse(isMaximized()));
}

void BrowserWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

// A close from the window frame is accepted without a question and passed to the host, as the OK
// button and the Exit command are.
void BrowserWindow::closeEvent(QCloseEvent* e) {
    e->accept();
    host_.Unload();
}

// Turns events of the child widgets into calls of the handlers. Drags and drops end here with
// true; the other events are handled and then still reach their widget.
bool BrowserWindow::eventFilter(QObject* watched, QEvent* e) {
    // The cast is valid for mouse events only. As a lambda it runs only where the event type has
    // been tested, so a paint event on the splitter is never read as a mouse event.
    const auto mouse = [e] { return static_cast<QMouseEvent*>(e); };
    if (watched == lvwIcons && e->type() == QEvent::Show) {
        fillThumbnails();
    } else if (watched == lvwIcons && e->type() == QEvent::Hide) {
        // A hidden window decodes nothing.
        thumbs->Drop();
    } else if (watched == picFrame && e->type() == QEvent::Resize) {
        picFrame_Resize();
    } else if (watched == client && e->type() == QEvent::Paint) {
        Form_Paint();
    } else if (watched == imgSplit) {
        // The splitter's handlers take twips, so pixel positions are multiplied here; those of the
        // toolbar and the picture are passed on as pixels.
        const auto x = [&] { return mouse()->position().x() * kTpp; };
        const auto y = [&] { return mouse()->position().y() * kTpp; };
        // Press and release name the one button that changed. A move has none, so it reports the
        // set of buttons held down.
        if (e->type() == QEvent::MouseButtonPress)
            imgSplit_MouseDown(vbinput::vbButton(mouse()->button()), vbinput::vbShift(mouse()->modifiers()),
                               x(), y());
        else if (e->type() == QEvent::MouseMove)
            imgSplit_MouseMove(vbinput::vbButtons(mouse()->buttons()), vbinput::vbShift(mouse()->modifiers()),
                               x(), y());
        else if (e->type() == QEvent::MouseButtonRelease)
            imgSplit_MouseUp(vbinput::vbButton(mouse()->button()), vbinput::vbShift(mouse()->modifiers()),
                             x(), y());
    } else if (watched == tbrMain && e->type() == QEvent::MouseMove) {
        const QPointF at = mouse()->position();
        tbrMain_MouseMove(vbinput::vbButtons(mouse()->buttons()), vbinput::vbShift(mouse()->modifiers()),
                          int(at.x()), int(at.y()));
    } else if (watched == picView && e->type() == QEvent::MouseMove) {
        const QPointF at = mouse()->position();
        picView_MouseMove(vbinput::vbButtons(mouse()->buttons()), vbinput::vbShift(mouse()->modifiers()),
                          at.x(), at.y());
    } else if ((watched == picFrame || watched == picView) &&
               (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove)) {
        // A drag-enter event derives from the drag-move event, so one cast serves both types. Both
        // must be answered, or the cursor could refuse a drop that the entry had accepted.
        auto* drag = static_cast<QDragMoveEvent*>(e);
        if (CanDropFiles(drag->mimeData()) == 1) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    } else if ((watched == picFrame || watched == picView) && e->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(e);
        DropFiles(drop->mimeData());
        // The pictures are opened here; the source is told that nothing was moved or copied.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------
// Toolbar, command states and tabs

void BrowserWindow::ApplyToolbarSettings() {
    smallToolIcons_ = mnuToolView_Sub[7]->isChecked();
    tbrMain->setIconSize(smallToolIcons_ ? QSize(16, 16) : QSize(32, 32));
    const bool showText = mnuToolView_Sub[2]->isChecked();
    // Without text an alignment has no meaning, so both marks are cleared and disabled. The stored
    // choice is untouched, and the other branch reads it back when text returns.
    if (!showText) {
        mnuToolView_Sub[3]->setChecked(false);
        mnuToolView_Sub[4]->setChecked(false);
        mnuToolView_Sub[3]->setEnabled(false);
        mnuToolView_Sub[4]->setEnabled(false);
    } else {
        if (const auto align = inivalues::StrictNumber(Read("Toolbar", "Text Align", "0")))
            mnuToolView_Sub[3]->setChecked(*align == 0);
        mnuToolView_Sub[4]->setChecked(!mnuToolView_Sub[3]->isChecked());
        mnuToolView_Sub[3]->setEnabled(true);
        mnuToolView_Sub[4]->setEnabled(true);
    }
    if (!showText)
        tbrMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    else
        tbrMain->setToolButtonStyle(mnuToolView_Sub[4]->isChecked() ? Qt::ToolButtonTextBesideIcon
                                                                    : Qt::ToolButtonTextUnderIcon);
    // An absent button is skipped. An empty text hides the caption, and the stored one restores
    // it.
    for (size_t i = 1; i <= 4; ++i) {
        if (QAction* a = ToolButton(f_.mToolButtons[i].Key))
            a->setText(showText ? f_.mToolButtons[i].Caption : "");
    }
    // Icon size and text change the toolbar's height, so everything below it must move.
    Form_Resize();
}

// Enables the commands that fit the present state. It has to be called after changes to the tabs,
// the rows or the recent log, since nothing here watches them.
void BrowserWindow::UpdateControls() {
    const bool canAdd = tbsMain->Count() < kMaxTabs && lvwFiles->topLevelItemCount() >= 1;
    mnuTabs_Sub[0]->setEnabled(canAdd);
    ToolButton("AddTabs")->setEnabled(canAdd);
    // Tab 1 is the preview and cannot be removed, so removal needs a selected tab of 2 or higher.
    const bool canRemove = tbsMain->Selected() >= 2;
    mnuTabs_Sub[1]->setEnabled(canRemove);
    ToolButton("DelTab")->setEnabled(canRemove);
    mnuRecent_Clear->setEnabled(mnuRecent_Folders->Item(0)->isEnabled());
}

void BrowserWindow::AddTab(const QString& Path) {
    // The search starts at 2, so a file shown in Preview can still get a tab of its own. Paths
    // that differ only in case count as the same file, and the existing tab is selected instead of
    // a second one being made.
    for (int i = 2; i <= tbsMain->Count() && size_t(i) < f_.mTabs.size(); ++i) {
        if (f_.mTabs[size_t(i)].Path.compare(Path, Qt::CaseInsensitive) == 0) {
            tbsMain->SetSelected(i);
            return;
        }
    }
    const int n = tbsMain->Count() + 1;
    // "/a/b.png" gives the caption "b.png"; a path without a slash gives an empty caption.
    const qsizetype slash = Path.lastIndexOf('/');
    const QString caption = slash < 0 ? QString() : Path.mid(slash + 1);
    tbsMain->Add(caption);
    // The data must be in place before the tab is selected, because tbsMain_Click reads it and
    // ignores a tab without a slot. With Preview alone, n is 2 and the vector grows to 3 elements.
    f_.mTabs.resize(size_t(n) + 1);
    f_.mTabs[size_t(n)] = TabInfo{Path, 0, 0};
    tbsMain->SetSelected(n);
    UpdateControls();
    picView->move(0, 0);
    placePreviewFrame();
    picFrame_Resize();
}

void BrowserWindow::RemoveSelectedTab() {
    const int i = tbsMain->Selected();
    if (i < 2) return;
    f_.mSuppressScroll = true;
    // The data of later tabs moves down one slot before the strip drops the tab. With four tabs
    // and tab 2 selected, slots 3 and 4 move to 2 and 3, and the resize below leaves slots 0 to 3.
    for (int j = i; j < tbsMain->Count(); ++j) f_.mTabs[size_t(j)] = f_.mTabs[size_t(j) + 1];
    tbsMain->Remove(i);
    f_.mTabs.resize(size_t(tbsMain->Count()) + 1);
    // The tab that moved into the gap is selected; if the last one was removed, its left neighbour
    // is.
    tbsMain->SetSelected(i <= tbsMain->Count() ? i : i - 1);
    f_.mSuppressScroll = false;
    UpdateControls();
    placePreviewFrame();
    picFrame_Resize();
}

// Opens each dropped local file whose name fits the hidden list's pattern and passes over the
// rest. The result is 0 in every case, so it says nothing about how many were opened.
long BrowserWindow::DropFiles(const QMimeData* Data) {
    if (!Data || !Data->hasUrls()) return 0;
    for (const QUrl& url : Data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (filFiles->Matches(QFileInfo(path).fileName())) AddTab(path);
    }
    return 0;
}

// One suitable file is enough for 1, so a mixed drag is accepted as a whole and DropFiles picks
// out what fits.
long BrowserWindow::CanDropFiles(const QMimeData* Data) {
    if (!Data || !Data->hasUrls()) return 0;
    for (const QUrl& url : Data->urls())
        if (url.isLocalFile() && filFiles->Matches(QFileInfo(url.toLocalFile()).fileName())) return 1;
    return 0;
}

void BrowserWindow::ShowTabPicture() {}

void BrowserWindow::DrawAssociatedIcon(const QString& Path, QLabel* Box) {
    const QIcon icon = QFileIconProvider().icon(QFileInfo(Path));
    if (icon.isNull() || !Box) return;
    Box->resize(34, 34);
    QPixmap pm(34, 34);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.drawPixmap(0, 0, icon.pixmap(32, 32));
    // Painting must be finished before the pixmap is handed to the label.
    p.end();
    Box->setPixmap(pm);
    Box->update();
}

// ---------------------------------------------------------------------------------------
// Listing

QTreeWidgetItem* BrowserWindow::SelectedItem() const {
    QTreeWidgetItem* current = lvwFiles->currentItem();
    if (current && current->isSelected()) return current;
    const QList<QTreeWidgetItem*> selected = lvwFiles->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// The result ends in exactly the slash that callers need to append a file name; the root folder
// "/" gets no second one.
QString BrowserWindow::CurrentFolder() const {
    QString folder = filFiles->Path();
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

// Fills the rows from the hidden list's folder. False means only that a listing was already
// running; an empty folder still gives true. The preview is not touched, so callers that change
// folder call lvwFiles_ItemClick afterwards.
bool BrowserWindow::ListFiles() {
    if (f_.mListing) return false;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(f_.mListing);
    QStringList names;
    names.reserve(filFiles->ListCount());
    for (int i = 0; i < filFiles->ListCount(); ++i) names << filFiles->List(i);
    // Only the tree's own signals are silenced, so selecting the first row loads no picture. The
    // model is a separate object and still reports its rows to the icon view.
    const QSignalBlocker quiet(lvwFiles);
    // Thumbnails of the former listing that still wait are of no use any more.
    thumbs->Drop();
    basImageView::FillFileList(filFiles->Path(), names, lvwFiles);
    // The list selects its first row, as the list control does once it holds rows.
    if (QTreeWidgetItem* first = lvwFiles->topLevelItem(0)) {
        lvwFiles->setCurrentItem(first);
        first->setSelected(true);
    }
    fillThumbnails();
    return true;
}

// ---------------------------------------------------------------------------------------
// Menu and toolbar commands

void BrowserWindow::mnuFile_Select_Click() {
    host_.SelectFolder();
}

void BrowserWindow::mnuRecent_Logging_Click() {
    if (f_.mListing) return;
    // OnClick has put the old mark back, so the flip happens here. During a listing the early
    // return therefore leaves the mark as it was.
    mnuRecent_Logging->setChecked(!mnuRecent_Logging->isChecked());
    Write("Main", "Logging", mnuRecent_Logging->isChecked() ? "On" : "Off");
}

void BrowserWindow::mnuRecent_Clear_Click() {
    if (f_.mListing) return;
    if (MsgBox("Are you sure you want to completely remove the Recent Files Log?",
               vb::vbYesNo | vb::vbQuestion, "Confirm Delete") != vb::vbYes)
        return;
    basInitEntry::ClearRecentFiles(*mnuRecent_Folders);
    UpdateControls();
}

// Switches to a logged folder. An index without an entry, or one without a path such as the
// placeholder, only refreshes the command states.
void BrowserWindow::mnuRecent_Folders_Click(int Index) {
    if (f_.mListing) return;
    QAction* item = mnuRecent_Folders->Item(Index);
    const QString path = item ? item->data().toString() : QString();
    if (!path.isEmpty()) {
        // Forgetting the last row makes lvwFiles_ItemClick load the picture again even when path
        // and row are the same as before.
        f_.mLastItem = -1;
        // A folder that is gone leaves the list on its folder; the rest runs with that one.
        filFiles->setExistingPath(path);
        // The folder is read back from the list rather than taken from the menu entry, so what
        // gets logged is the folder actually shown.
        basInitEntry::UpdateRecentFiles(CurrentFolder(), *mnuRecent_Folders, 8, 60);
        ListFiles();
        lvwFiles_ItemClick(SelectedItem());
    }
    UpdateControls();
}

void BrowserWindow::mnuFile_Edit_Click() {
    host_.CloseBrowser();
}

void BrowserWindow::mnuFile_Exit_Click() {
    host_.ExitProgram();
}

// Switches the view and remembers it. A view that is already ticked is left alone, which works
// because OnClick restores the mark before this runs.
void BrowserWindow::mnuViews_View_Click(int Index) {
    if (Index < 0 || Index > 3 || mnuViews_View[size_t(Index)]->isChecked() || f_.mListing) return;
    for (QAction* a : mnuViews_View) a->setChecked(false);
    mnuViews_View[size_t(Index)]->setChecked(true);
    setListViewMode(Index);
    // The rows are shared by all views, so a change of view does not list again. Only an empty
    // list is filled, which is how the first listing comes about in Form_Load.
    if (lvwFiles->topLevelItemCount() == 0) ListFiles();
    basImageView::InitSystemImageList(filFiles->Path(), lvwFiles);
    (Index == 3 ? static_cast<QWidget*>(lvwFiles) : lvwIcons)->update();
    Write("Main", "Last View", std::to_string(Index));
}

void BrowserWindow::mnuToolView_Sub_Click(int Index) {
    switch (Index) {
        case 0:
            // The caption holds the state: "&Hide" means that the toolbar is shown. Form_Load sets
            // it to match, and a changed caption would have to be changed in both places.
            if (mnuToolView_Sub[0]->text() == "&Hide") {
                mnuToolView_Sub[0]->setText("&Show");
                Write("Toolbar", "Visible", "False");
                tbrMain->hide();
            } else {
                mnuToolView_Sub[0]->setText("&Hide");
                Write("Toolbar", "Visible", "True");
                tbrMain->show();
            }
            Form_Resize();
            break;
        case 2:
            mnuToolView_Sub[2]->setChecked(!mnuToolView_Sub[2]->isChecked());
            Write("Toolbar", "Show Text", TrueFalse(mnuToolView_Sub[2]->isChecked()));
            ApplyToolbarSettings();
            break;
        case 3:
        case 4:
        case 6:
        case 7: {
            // A click on the ticked half of a pair changes nothing, so a click can never leave
            // both halves unticked.
            if (mnuToolView_Sub[size_t(Index)]->isChecked()) return;
            const int partner = Index == 3 ? 4 : Index == 4 ? 3 : Index == 6 ? 7 : 6;
            mnuToolView_Sub[size_t(Index)]->setChecked(true);
            mnuToolView_Sub[size_t(partner)]->setChecked(false);
            // The setting is written before ApplyToolbarSettings runs, because that method reads
            // "Text Align" back and would otherwise restore the former choice. Item 6 writes "0"
            // for the icon size and unticks 7; item 4 writes "1" for the alignment and unticks 3.
            if (Index <= 4)
                Write("Toolbar", "Text Align", Index == 3 ? "0" : "1");
            else
                Write("Toolbar", "Icon Size", Index == 6 ? "0" : "1");
            ApplyToolbarSettings();
            break;
        }
        default:
            break;
    }
}

// Runs each time the Tabs menu opens, so the remove command names the selected tab. For a
// removable tab the enabled state is the one UpdateControls left.
void BrowserWindow::mnuTabs_Click() {
    const int selected = tbsMain->Selected();
    QAction* remove = mnuTabs_Sub[1];
    if (selected == 0) {
        remove->setText("&Delete");
        remove->setEnabled(false);
    } else if (selected == 1) {
        remove->setText("&Remove");
        remove->setEnabled(false);
    } else {
        remove->setText("&Remove '" + tbsMain->Caption(selected) + "' Tab");
    }
}

void BrowserWindow::mnuTabs_Sub_Click(int Index) {
    if (Index == 0) {
        AddTabs();
    } else if (Index == 1) {
        RemoveSelectedTab();
    } else if (Index == 3) {
        // The selection is noted before the strip changes its rows and put back afterwards. The
        // layout then runs because the rows can change the area left for the picture.
        const int selected = tbsMain->Selected();
        tbsMain->SetMultiRow(!tbsMain->MultiRow());
        mnuTabs_Sub[3]->setChecked(tbsMain->MultiRow());
        Write("Main", "MultiRow Tabs", TrueFalse(tbsMain->MultiRow()));
        tbsMain->SetSelected(selected);
        Form_Resize();
    }
}

void BrowserWindow::AddTabs() {
    if (SelectedItem()) {
        const QString folder = CurrentFolder();
        // Tabs are added in the order of the rows, not in the order of selection. A file that
        // already has a tab is only selected and does not raise the count.
        for (int i = 0; i < lvwFiles->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = lvwFiles->topLevelItem(i);
            if (!item->isSelected()) continue;
            if (tbsMain->Count() <= kMaxTabs) AddTab(folder + item->text(0));
            if (tbsMain->Count() > kMaxTabs) break;
        }
    }
    UpdateControls();
}

void BrowserWindow::tbrMain_ButtonClick(const QString& Key) {
    if (Key == "Folder")
        mnuFile_Select_Click();
    else if (Key == "AddTabs")
        AddTabs();
    else if (Key == "DelTab")
        RemoveSelectedTab();
    else if (Key == "Edit")
        mnuFile_Edit_Click();
    else if (Key == "Exit")
        hide();
}

void BrowserWindow::tbrMain_MouseMove(int Button, int, int X, int Y) {
    // A move counts only with the right button alone held down, and an open menu is left where it
    // is, so further moves do not open it again.
    if (Button != 2 || mnuViews_ToolView->isVisible()) return;
    const QSize size = mnuViews_ToolView->sizeHint();
    // The menu is centred on the pointer: at X = 200 a menu 120 wide starts at 140.
    mnuViews_ToolView->popup(tbrMain->mapToGlobal(QPoint(X - size.width() / 2, Y + 2)));
}

void BrowserWindow::tbsMain_BeforeClick() {
    if (tbsMain->Selected()) tbsMain->SetImage(tbsMain->Selected(), "Off");
}

void BrowserWindow::tbsMain_Click() {
    const int selected = tbsMain->Selected();
    if (selected < 1 || size_t(selected) >= f_.mTabs.size()) return;
    // This is a reference into mTabs, so nothing called before its last use may resize that
    // vector.
    const TabInfo& tab = f_.mTabs[size_t(selected)];
    if (!tab.Path.isEmpty()) {
        ShowTabPicture();
        // Scrolling moves the label inside its frame the opposite way: a ScrollX of 40 puts the
        // label at -40.
        picView->move(int(-tab.ScrollX), int(-tab.ScrollY));
    } else {
        // A tab without a path shows nothing: after clear() the pixmap is null, so the setVisible
        // call below hides the label.
        picView->clear();
        picView->setGeometry(0, 0, 50, 50);
        picView->setVisible(!picView->pixmap().isNull());
        sbrPanels[2]->setText("");
    }
    picFrame_Resize();
    tbsMain->SetImage(selected, "On");
    UpdateControls();
}

void BrowserWindow::tbsMain_KeyDown(int KeyCode, int Shift) {
    // In VB's numbering key 9 is Tab, shift bit 2 is Ctrl and bit 1 is Shift. Other keys pass
    // without effect.
    if (!(Shift & 2) || KeyCode != 9) return;
    const int selected = tbsMain->Selected();
    int target = 0;
    // Both directions wrap: of three tabs, Ctrl+Tab goes from 3 to 1 and Ctrl+Shift+Tab from 1 to
    // 3. With a single tab the target equals the selection and nothing happens.
    if (Shift & 1) {
        target = selected - 1;
        if (target < 1) target = tbsMain->Count();
    } else {
        target = selected + 1;
        if (target > tbsMain->Count()) target = 1;
    }
    if (target != selected) tbsMain->SetSelected(target);
}

void BrowserWindow::tbsMain_MouseDown(int Button, int, int X, int Y) {
    if (Button != 2) return;
    // A right press selects the tab under the pointer first, so the menu opened on release acts on
    // that tab and names it. A hit of 0 means no tab there.
    const int hit = tbsMain->TabAt(QPoint(X, Y));
    if (hit && hit != tbsMain->Selected()) tbsMain->SetSelected(hit);
}

void BrowserWindow::tbsMain_MouseUp(int Button, int, int X, int) {
    if (Button != 2) return;
    const QSize size = mnuTabs->sizeHint();
    // The menu opens at the upper edge of the page area, below the tabs, centred on the pointer.
    mnuTabs->popup(tbsMain->mapToGlobal(QPoint(X - size.width() / 2, tbsMain->ClientRect().top())));
}

// ---------------------------------------------------------------------------------------
// List, preview and splitter

void BrowserWindow::imgSplit_MouseDown(int, int, double X, double) {
    f_.mSplitDragX = rounding::RoundHalfEvenTo<long>(X);
}

void BrowserWindow::imgSplit_MouseMove(int, int, double X, double) {
    // mSplitDragX holds where inside the splitter the press fell, in twips; 0 means that no drag
    // is under way.
    if (f_.mSplitDragX <= 0) return;
    // X is relative to the splitter, which moves along with the drag, so its present position is
    // added. Pressed 2 pixels in, with the splitter at 200 and the pointer now 12 pixels in, p is
    // 210: the list becomes 210 wide and the splitter goes to 209.
    long p = rounding::RoundHalfEvenTo<long>((X - double(f_.mSplitDragX)) / kTpp + imgSplit->x());
    if (p < f_.mSplitMin)
        p = f_.mSplitMin;
    else if (p > f_.mSplitMax)
        p = f_.mSplitMax;
    // A splitter already in place ends the step, which spares a new layout for moves beyond a
    // limit or within one pixel.
    if (imgSplit->x() == p - 1) return;
    imgSplit->move(int(p - 1), imgSplit->y());
    setListGeometry(0, lvwFiles->y(), int(p), lvwFiles->height());
    tbsMain->setGeometry(int(p) + kSplitterWidth, lvwFiles->y(),
                         std::max(0, innerWidth() - int(p) - kSplitterWidth), tbsMain->height());
    placePreviewFrame();
}

void BrowserWindow::imgSplit_MouseUp(int, int, double, double) {
    // Ends the drag and lines the splitter up with the list's edge again.
    f_.mSplitDragX = 0;
    imgSplit->move(lvwFiles->width() - 1, imgSplit->y());
}

// Shows a row's file in the Preview tab. Before Form_Load has made slot 1 it does nothing; a null
// item empties the preview.
void BrowserWindow::lvwFiles_ItemClick(QTreeWidgetItem* Item) {
    if (f_.mTabs.size() < 2) return;
    if (!Item) {
        f_.mTabs[1].Path.clear();
        // Choosing another tab brings the click handler by way of the strip's signal. When Preview
        // is already selected the handler is called directly to show the emptied slot.
        if (tbsMain->Selected() != 1)
            tbsMain->SetSelected(1);
        else
            tbsMain_Click();
        return;
    }
    QTreeWidgetItem* selected = SelectedItem();
    const int index = lvwFiles->indexOfTopLevelItem(Item);
    // A click that did not leave this row as the selected one, such as a Ctrl click that deselects
    // it, changes nothing in the preview.
    if (!selected || lvwFiles->indexOfTopLevelItem(selected) != index) return;
    UpdateControls();
    const QString path = CurrentFolder() + Item->text(0);
    // The row is compared as well as the path, so that setting mLastItem to -1 is enough to force
    // a reload.
    if (path == f_.mTabs[1].Path && index == f_.mLastItem) return;
    // A file that has gone since the listing leaves the present preview in place.
    if (!QFileInfo::exists(path)) return;
    // The path must be stored before the tab is selected or its handler called, because
    // tbsMain_Click takes the file from this slot.
    f_.mTabs[1].Path = path;
    if (picturePreview_ && tbsMain->Selected() == 1)
        tbsMain_Click();
    else
        tbsMain->SetSelected(1);
    picView->move(0, 0);
    picFrame_Resize();
    f_.mLastItem = index;
}

void BrowserWindow::lvwFiles_DblClick(QTreeWidgetItem* Item) {
    if (!Item) return;
    lvwFiles->setCurrentItem(Item);
    AddTab(CurrentFolder() + Item->text(0));
}

void BrowserWindow::picView_MouseMove(int, int, double X, double Y) {
    const QLocale locale;
    // Coordinates are written with the user's decimal sign and with no more digits than the value
    // needs.
    sbrPanels[3]->setText("Mouse: " + locale.toString(X, 'g', QLocale::FloatingPointShortest) + ", " +
                          locale.toString(Y, 'g', QLocale::FloatingPointShortest));
    // A running timer is not started again, since that would begin its interval anew with every
    // move.
    if (!tmrPos->isActive()) tmrPos->start();
}

// Leaving the label sends it no further mouse move, so the timer checks the pointer itself. Once
// the pointer is outside, the panel is emptied and the timer stops until the next move over the
// picture.
void BrowserWindow::tmrPos_Timer() {
    const QPoint at = picView->mapFromGlobal(QCursor::pos());
    // A point on the right or bottom edge still counts as inside.
    if (at.x() < 0 || at.y() < 0 || at.x() > picView->width() || at.y() > picView->height()) {
        sbrPanels[3]->setText("");
        tmrPos->stop();
    }
}
