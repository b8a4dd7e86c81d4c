#pragma once
// A picture-folder browser window: a toolbar, the folder's file list on the left, a splitter,
// a tab strip whose first tab previews the list's selection and whose further tabs each pin
// one picture, a status bar and the File, View and Tabs menus. Its settings live in the
// program INI file. The folder browser (frmMainFolders) drives one through BrowserHost; what
// a browser does with the folder it hands back is the host's. The picture-open browser
// (frmMain) derives from it and adds its scroll bars, picture preview and layout.
//
// Positions of the controls are pixels; the window's stored position and size are twips.
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "shell/RecentFiles.h"

class FileListBox;
class QAction;
class QLabel;
class QListView;
class QMenu;
class QMenuBar;
class QMimeData;
class QPushButton;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class BrowserThumbs;
class TabStrip;

// A tab's picture and the preview's offsets inside the frame.
struct TabInfo {
    QString Path;
    long ScrollX = 0;
    long ScrollY = 0;
};

struct ToolButtonInfo {
    QString Caption;
    QString Key;
};

// The form-level fields: they outlive an unload, and each load sets them afresh.
struct BrowserFields {
    long mMinWidth = 0;   // twips
    long mMinHeight = 0;  // twips
    long mSplitMin = 0;   // pixels
    long mSplitMax = 0;   // pixels
    long mSplitDragX = 0;
    long mLastItem = -1;
    std::vector<TabInfo> mTabs;                    // element n for tab n; 0 unused
    std::array<ToolButtonInfo, 7> mToolButtons{};  // 1 to 6
    bool mPainting = false;
    // A listing is under way: commands that would list again do nothing meanwhile.
    bool mListing = false;
    // The window is loading: the path change does not hand the folder out.
    bool mLoading = false;
    // The window sets the preview's scroll bars itself: their change handling does nothing.
    bool mSuppressScroll = false;
};

// What a browser window asks of the one that owns it.
class BrowserHost {
public:
    virtual ~BrowserHost() = default;
    // Select Folder: ask for a folder and list it.
    virtual void SelectFolder() = 0;
    // Open Current Image and OK: hand the folder back and unload the window.
    virtual void CloseBrowser() = 0;
    // File > Exit: unload the window and end the program.
    virtual void ExitProgram() = 0;
    // The hidden list's folder changed.
    virtual void PathChange() = 0;
    // The window is closing by its own frame: unload it.
    virtual void Unload() = 0;
};

class BrowserWindow : public QWidget {
    Q_OBJECT
public:
    BrowserWindow(BrowserHost& host, BrowserFields& fields);
    ~BrowserWindow() override;

    // Unloads nothing itself: ends the program through the main window's close when there is
    // one, else through the program's own end (basThumbs::End).
    static void EndProgram();
    // Runs a window's unload handling and discards it.
    static void Discard(std::unique_ptr<BrowserWindow> window);

    // The stand-in for the screen's twips per pixel.
    static constexpr int kTwipsPerPixel = 15;

    void Form_Load();
    void Form_Resize();
    void Form_Paint();
    void Form_Unload();

    void ApplyToolbarSettings();
    void UpdateControls();
    void AddTab(const QString& Path);
    void RemoveSelectedTab();
    long DropFiles(const QMimeData* Data);
    long CanDropFiles(const QMimeData* Data);
    virtual void ShowTabPicture();
    void DrawAssociatedIcon(const QString& Path, QLabel* Box);

    // Fills the list from the hidden file list; false (and nothing listed) while another
    // listing runs.
    bool ListFiles();
    // The list's selected row (the first selected one), or nullptr.
    QTreeWidgetItem* SelectedItem() const;
    // The hidden list's folder ending in '/'.
    QString CurrentFolder() const;

    // Menu, toolbar and tab commands.
    void mnuFile_Select_Click();
    void mnuRecent_Logging_Click();
    void mnuRecent_Clear_Click();
    void mnuRecent_Folders_Click(int Index);
    void mnuFile_Edit_Click();
    void mnuFile_Exit_Click();
    void mnuViews_View_Click(int Index);
    void mnuToolView_Sub_Click(int Index);
    void mnuTabs_Click();
    void mnuTabs_Sub_Click(int Index);
    void AddTabs();
    void tbrMain_ButtonClick(const QString& Key);
    void tbrMain_MouseMove(int Button, int Shift, int X, int Y);
    void tbsMain_BeforeClick();
    void tbsMain_Click();
    void tbsMain_KeyDown(int KeyCode, int Shift);
    void tbsMain_MouseDown(int Button, int Shift, int X, int Y);
    void tbsMain_MouseUp(int Button, int Shift, int X, int Y);

    // List, preview and splitter.
    void imgSplit_MouseDown(int Button, int Shift, double X, double Y);
    void imgSplit_MouseMove(int Button, int Shift, double X, double Y);
    void imgSplit_MouseUp(int Button, int Shift, double X, double Y);
    void lvwFiles_ItemClick(QTreeWidgetItem* Item);
    void lvwFiles_DblClick(QTreeWidgetItem* Item);
    void picView_MouseMove(int Button, int Shift, double X, double Y);
    void tmrPos_Timer();

    // The list view's mode: 0 large icons, 1 small icons, 2 list, 3 details.
    int ListViewMode() const { return viewMode_; }

    // Controls.
    QWidget* client = nullptr;
    QMenuBar* menuBar = nullptr;
    QToolBar* tbrMain = nullptr;
    QTreeWidget* lvwFiles = nullptr;
    QListView* lvwIcons = nullptr;  // the same rows in the three icon views
    QLabel* imgSplit = nullptr;
    TabStrip* tbsMain = nullptr;
    QWidget* picFrame = nullptr;
    QLabel* picView = nullptr;
    QWidget* sbrMain = nullptr;
    std::array<QLabel*, 4> sbrPanels{};  // 1 to 3
    FileListBox* filFiles = nullptr;
    QPushButton* btnOpen = nullptr;
    QTimer* tmrPos = nullptr;
    QLabel* Label1 = nullptr;
    // Fills the rows' icons with thumbnails in the "Large Icons" view.
    BrowserThumbs* thumbs = nullptr;

    // Menus.
    QMenu* mnuFile = nullptr;
    QAction* mnuFile_Select = nullptr;
    QMenu* mnuRecent = nullptr;
    QAction* mnuRecent_Logging = nullptr;
    QAction* mnuRecent_Clear = nullptr;
    std::unique_ptr<basInitEntry::RecentMenu> mnuRecent_Folders;
    QAction* mnuFile_Edit = nullptr;
    QAction* mnuFile_Exit = nullptr;
    QMenu* mnuViews = nullptr;
    QMenu* mnuViews_FileList = nullptr;
    std::array<QAction*, 4> mnuViews_View{};
    QMenu* mnuViews_ToolView = nullptr;
    std::array<QAction*, 8> mnuToolView_Sub{};
    QMenu* mnuTabs = nullptr;
    std::array<QAction*, 4> mnuTabs_Sub{};

    // The toolbar's buttons by key ("Folder", "Views", "AddTabs", "DelTab", "Exit").
    QAction* ToolButton(const QString& Key) const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    // Points the hidden list at the folder the window starts in.
    virtual void pointAtStartFolder();
    // Places the preview frame over the tab strip's client area.
    virtual void placePreviewFrame();
    // The preview layout: fits the view into the frame (nothing in the folder browser).
    virtual void picFrame_Resize() {}

    // The tabs show their pictures (the picture-open browser): a click on a list file shows it
    // even when tab 1 is already selected, and the layout leaves the Open button where it is.
    bool picturePreview_ = false;
    BrowserFields& f_;

private:
    // Asks for thumbnails when the "Large Icons" view is on screen.
    void fillThumbnails();
    void buildControls();
    void buildMenus();
    void connectEvents();
    void setListGeometry(int left, int top, int width, int height);
    void setListViewMode(int mode);
    int toolbarHeight() const;
    int innerWidth() const;
    int innerHeight() const;

    BrowserHost& host_;
    int viewMode_ = 0;
    bool layingOut_ = false;
    bool smallToolIcons_ = false;
};
