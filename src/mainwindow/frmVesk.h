#pragma once
// The program's main window: the picture on screen in its canvas, the size and unit fields,
// the quick-size presets, the save type, the statistics, the thumbnail strip, the quick-edit
// buttons, the menus and the undo history. Other windows drive it through its public
// operations; the shell and the savers reach it through the seams MainWindowServices and
// SaverHost (frmVeskServices.h).
//
// The window's operations live in one file per area: frmVesk.cpp (state, loading, closing,
// progress), frmVesk_Build.cpp (the controls and menus), frmVesk_Open.cpp, frmVesk_Resize.cpp,
// frmVesk_Undo.cpp and the others, and frmVesk_Unreached.cpp for the operations no control
// reaches, which do nothing.
#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imaging/cDIBDither.h"
#include "imaging/cDIBPal.h"
#include "imaging/cDIBSave.h"
#include "imaging/cDib.h"
#include "imaging/filters/QuickFilters.h"
#include "imaging/filters/cDIBFilter.h"
#include "platform/Globals.h"
#include "platform/Picture.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QStatusBar;
class QTabBar;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class CandyButton;
class FileListBox;
class PictureBox;
struct SaverArgs;
class TrialRunner;
class VbLabel;
class frmVeskServices;
class ucCanvas;
class ucProgress;
namespace altruns {
class AltRunHost;
}

class frmVesk : public QMainWindow {
    Q_OBJECT
    // The filter browser's host holds the window's command guard while Preview or Apply runs.
    friend class frmVeskFilterBrowserHost;

public:
    explicit frmVesk(QWidget* parent = nullptr);
    ~frmVesk() override;

    // The window of the process (the last one made), or nullptr.
    static frmVesk* Instance();
    // The seams the shell and the savers use; registered by InstallMainWindow.
    frmVeskServices& Services() { return *services_; }
    // Shows the window, loading it first (Form_Load) when it is not loaded yet.
    void Show();
    bool Loaded() const { return loaded_; }

    // The untouched copy every resize starts from, in this process's work folder. The copy's
    // write in the background is through when it returns, so the file may be read.
    static std::string UntouchedCopyPath();
    // The file of undo step `number` (0-based) in this process's work folder, likewise written.
    std::string UndoStepPath(int number) const;

    // ---- Public variables, in declaration order ----
    QString strCurrQuickSize;
    uint8_t DIBbpp = 24;
    QString strExtDef;
    cDIBPal DIBPal;
    cDIBSave DIBSave;
    bool chgManual = false;
    bool chgManual1 = false;
    cDIBFilter DIBFilter;
    cDIBDither DIBDither;

    // ---- Controls (member name = objectName) ----
    // Tool bar and its button row.
    QToolBar* tbrMain = nullptr;
    QFrame* Frame3 = nullptr;
    PictureBox* Image4 = nullptr;
    PictureBox* Image6 = nullptr;
    CandyButton* btnOpen = nullptr;
    CandyButton* btnSave = nullptr;
    CandyButton* btnHelp = nullptr;
    CandyButton* btnProperties = nullptr;
    CandyButton* btnHide = nullptr;
    CandyButton* btnIconSave = nullptr;
    // Copy to clipboard, Disc Slideshow and Batch Email: at the status bar's right end, beside
    // the zoom buttons, where they stay inside the window at every size.
    CandyButton* CandyButton1 = nullptr;
    CandyButton* btnCDSlideShow = nullptr;
    CandyButton* btnMultiEmail = nullptr;
    // Status bar: panels 1 to 3 (panel 2 shows the folder and carries the strip's progress).
    QStatusBar* sbrMain = nullptr;
    std::array<QLabel*, 3> sbrPanels{};
    PictureBox* picProgress = nullptr;
    PictureBox* picProgressSlide = nullptr;
    ucProgress* Progress = nullptr;
    // Side panels.
    QTabBar* TabStrip1 = nullptr;
    // Over the strip on the Images panel: fills the strip with the pictures of a folder.
    CandyButton* btnOpenFolder = nullptr;
    PictureBox* picFrame = nullptr;
    PictureBox* picSlide = nullptr;
    QScrollBar* vsbSlide = nullptr;
    std::vector<QToolButton*> optThumb;
    PictureBox* picLoad = nullptr;
    PictureBox* picThumb = nullptr;
    FileListBox* filHidden = nullptr;
    FileListBox* lstsearch = nullptr;
    QGroupBox* frameStats = nullptr;
    QTabBar* TabStrip2 = nullptr;
    QGroupBox* frameOriginal = nullptr;
    QGroupBox* frameOptimized = nullptr;
    VbLabel* lblOriginalSize = nullptr;
    VbLabel* lblOptimizedSize = nullptr;
    VbLabel* lblOrigModem = nullptr;
    VbLabel* lblOrigBroadband = nullptr;
    VbLabel* lblOrigADSL = nullptr;
    VbLabel* lblOrigISDN = nullptr;
    VbLabel* lblOrigT1 = nullptr;
    VbLabel* lblModem = nullptr;
    VbLabel* lblBroadband = nullptr;
    VbLabel* lblADSL = nullptr;
    VbLabel* lblISDN = nullptr;
    VbLabel* lblT1 = nullptr;
    PictureBox* imgAutoAnalyzer = nullptr;
    CandyButton* btnAnalyze = nullptr;
    VbLabel* Label72 = nullptr;
    PictureBox* Image21 = nullptr;
    PictureBox* imgskinStats = nullptr;
    // The skin's pictures: element 2 a ticked check box, 3 an unticked one.
    std::vector<PictureBox*> imgSkins;
    // Controls frame: save type, units, sizes, presets.
    QFrame* FrmControls = nullptr;
    PictureBox* Image19 = nullptr;
    PictureBox* imgFrmCtlDropDown = nullptr;
    QComboBox* cboFileType = nullptr;
    QComboBox* cboScale = nullptr;
    QLineEdit* txtWidth = nullptr;
    QLineEdit* txtHeight = nullptr;
    QLineEdit* lblNewWidth = nullptr;
    QLineEdit* lblNewHeight = nullptr;
    QCheckBox* chkForceSize = nullptr;
    QCheckBox* chkSmartSize = nullptr;
    QCheckBox* chkBestfit = nullptr;
    PictureBox* imgShowHideSolidColors = nullptr;
    CandyButton* btnUpdate = nullptr;
    PictureBox* Image9 = nullptr;
    VbLabel* Label62 = nullptr;
    PictureBox* btnQuickAdd = nullptr;
    VbLabel* Label34 = nullptr;
    QTreeWidget* cboQuickSize = nullptr;
    CandyButton* CandyButton2 = nullptr;
    // Picture views, preview and the hidden picture boxes.
    ucCanvas* Canvas = nullptr;
    ucCanvas* Canvas2 = nullptr;
    PictureBox* picSize = nullptr;
    PictureBox* picBaseSize = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    PictureBox* Image2 = nullptr;
    PictureBox* Image3 = nullptr;
    QFrame* Shape1 = nullptr;
    PictureBox* imgBackMat = nullptr;
    PictureBox* picOriginal = nullptr;
    PictureBox* picHidden = nullptr;
    PictureBox* picFadeIn = nullptr;
    PictureBox* Picture1 = nullptr;
    PictureBox* Image5 = nullptr;
    // Zoom controls.
    QComboBox* cbQuick = nullptr;
    CandyButton* btnFit = nullptr;
    CandyButton* btnZoomOut = nullptr;
    CandyButton* btnZoomQuick = nullptr;
    // Filter & Effects Sidebar.
    QFrame* frmQuickEditor = nullptr;
    CandyButton* btnQBHide = nullptr;
    CandyButton* btnSharpenQuick = nullptr;
    CandyButton* btnSoftenQuick = nullptr;
    CandyButton* btnAutoCorrect = nullptr;
    CandyButton* btnImageEditor = nullptr;
    CandyButton* btnContrast = nullptr;
    CandyButton* btnContras2 = nullptr;
    CandyButton* btnBrighten2 = nullptr;
    CandyButton* btnSharpen = nullptr;
    CandyButton* btnSoften = nullptr;
    CandyButton* btnRotateLeft = nullptr;
    CandyButton* btnRotateRight = nullptr;
    // Navigator Bar.
    QFrame* frmimagesnext = nullptr;
    CandyButton* btnPrevious = nullptr;
    CandyButton* btnNext = nullptr;
    QTimer* Timer1 = nullptr;

    // ---- Menus (5 top-level menus shown, 2 hidden) ----
    QMenu* mnuFile = nullptr;
    QAction* mnuNewPic = nullptr;
    QAction* mnuOpenFile2 = nullptr;
    QAction* mnuOpenFolder = nullptr;
    QAction* mnuexport = nullptr;
    QAction* mnuConvertJPEG = nullptr;
    QAction* mnuConvertGif = nullptr;
    QAction* mnuConvertTiff = nullptr;
    QAction* ConvertBMP = nullptr;
    QAction* ConvertPNG = nullptr;
    QAction* mnuClose = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;
    QAction* MnuCorvelEditor = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuPaste = nullptr;
    QAction* mnuCrop = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuZoomIn = nullptr;
    QAction* mnuZoomOut = nullptr;
    QAction* mnuNext = nullptr;
    QAction* mnuPrevious = nullptr;
    QAction* mnuFit = nullptr;
    QAction* mnuFilterSidebar = nullptr;
    QAction* mnuNavigator = nullptr;
    QAction* mnuProp = nullptr;
    QMenu* mnuemailmain = nullptr;
    QAction* mnuEmail = nullptr;
    QAction* mnuMultiplePictures = nullptr;
    QAction* mnuWebSlideShow = nullptr;
    QAction* mnuDiscslideshow = nullptr;
    QMenu* mnuAdjust = nullptr;
    QAction* mnuBrightness = nullptr;
    QAction* mnuContrast = nullptr;
    QAction* mnuSaturation = nullptr;
    QAction* mnuFilterBrowser = nullptr;
    QMenu* mnuFilter = nullptr;
    QMenu* mnuColor = nullptr;
    QAction* mnuGreys = nullptr;
    QAction* mnuNegative = nullptr;
    QAction* mnuSepia = nullptr;
    QAction* mnuColorize = nullptr;
    QAction* mnuReplaceHS = nullptr;
    QAction* mnuReplaceL = nullptr;
    QAction* mnuReplace = nullptr;
    QMenu* mnuDefinition = nullptr;
    QAction* mnuBlur = nullptr;
    QAction* mnuSoften = nullptr;
    QAction* mnuSharpen = nullptr;
    QAction* mnuDiffuse = nullptr;
    QAction* mnuDespeckle = nullptr;
    QAction* mnuDespeckleMore = nullptr;
    QMenu* mnuEdges = nullptr;
    QAction* mnuContour = nullptr;
    QAction* mnuOutline = nullptr;
    QAction* mnuRelieve = nullptr;
    QMenu* mnuSpecial = nullptr;
    QAction* mnuNoise = nullptr;
    QAction* MnuScan = nullptr;
    QAction* mnuDilate = nullptr;
    QAction* mnuErode = nullptr;
    QMenu* mnutools = nullptr;
    QAction* mnuPicEdit = nullptr;
    QAction* mnuquickopt = nullptr;
    QAction* mnucsmgr = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuhelpshow = nullptr;
    QAction* mnuGettingStarted = nullptr;
    QAction* mnuTechSupp = nullptr;
    QAction* mnuWeb = nullptr;
    QAction* mnuHalvicksvcs = nullptr;
    QAction* mnuAbout = nullptr;

    // A quick-size row by its key (the preset's name); nullptr when there is none.
    QTreeWidgetItem* QuickSizeRow(const QString& key) const;
    // The selected quick-size row's text ("" when none is selected).
    QString SelectedQuickSize() const;
    // Selects a row and scrolls it into view without applying it; false when there is none.
    bool SelectQuickSize(const QString& key);
    // Sets sub-items 1 to 3 of a row (width, height, unit).
    void SetQuickSizeRow(const QString& key, const QString& width, const QString& height,
                         const QString& unit);
    // The caption of a status-bar panel (1-based).
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;
    // The undo counters (read-only views for the menus and tests).
    int UndoStep() const { return lngUndoStep; }
    int UndoMax() const { return lngUndoMax; }
    // Whether a step can be redone (the Redo item's enabled state; the item itself stays hidden,
    // and Qt keeps a hidden action disabled).
    bool RedoAvailable() const;

    // ==== Window state, loading, closing and progress ====
    void Form_Load();
    void Form_Activate();
    // Closing: false when the user stopped it at a save question.
    bool Form_Unload();
    void Form_Terminate();
    void mnuExit_Click();
    // Before the program closes itself, each other window shown with unsaved work asks its own
    // save question, in front: the paint editor, then the colour settings. False at the first
    // Cancel, or when a save after Yes did not happen: every window then stays as it was.
    bool OtherWindowsMayEnd();
    // The close on a termination request: what Form_Unload does after its question, whatever
    // runs or is open. Work files that a running command may still use are left to the end
    // of the process.
    void EndWithoutQuestions();
    QString FileExt() const { return mFileExt; }
    void setFileExt(const QString& pattern) { mFileExt = pattern; }
    void DIBFilter_Progress(int32_t Value);
    void DIBFilter_ProgressEnd();
    void DIBDither_Progress(int32_t Value);
    void DIBDither_ProgressEnd();
    void Canvas_DIBProgressEnd();

    // ==== Opening ====
    // `opening` runs once the picture is read and its untouched copy stored, before the window
    // takes the picture's size and applies the chosen preset: never when the open stops at its
    // question or fails.
    void OpenImage(const QString& Path, const std::function<void()>& opening = {});
    void mnuOpenFile2_Click();
    void btnOpen_Click();
    void mnuClose_Click();
    void mnuNewPic_Click();
    void SetToZero();
    // Puts a picture into the canvas (paletted pictures keep their palette in DIBPal and
    // DIBDither); false when no picture was given.
    bool pvSetDIBPicture(const Picture& picture);
    void SetExtDef(const QString& Path);
    bool DialogPreview() const { return mDialogPreview; }
    void setDialogPreview(bool on) { mDialogPreview = on; }
    void setDialogFitMode(bool on) { mDialogFitMode = on; }
    int DialogJPEGquality() const { return mDialogJPEGquality; }
    void setDialogJPEGquality(int q) { mDialogJPEGquality = q; }
    // Writes the canvas picture as the untouched copy, always with 24 bits a pixel.
    bool WriteUntouchedCopy();

    // ==== Resizing and presets ====
    void cboQuickSize_Click();
    void cboQuickSize_Change();
    void cboQuickSize_KeyUp(int KeyCode, int Shift);
    void cboQuickSize_MouseDown(int Button, int Shift, int X, int Y);
    // Applies the typed size; false when it was refused or the picture could not be resized.
    bool Command2_Click();
    void btnUpdate_Click();
    void Image9_Click();
    void Label62_Click();
    void btnQuickAdd_Click();
    // Key filter of the new-size fields: false when the key is discarded.
    bool lblNewWidth_KeyPress(int KeyAscii);
    bool lblNewHeight_KeyPress(int KeyAscii);
    void lblNewWidth_Change();
    void lblNewHeight_Change();
    void cboScale_Change();
    void cboScale_Click();
    void chkForceSize_Click();
    void chkSmartSize_Click();
    void chkBestfit_Click();
    // Fills a quick-size list from the stored presets (the wizard's list fill).
    void AddSizes(QTreeWidget* list);
    // Writes the built-in presets into "Custom Sizes", replacing the section.
    void FillSizes();
    void mnucsmgr_Click();
    // True while a command that changes the picture, the untouched copy, the history or a file
    // runs; another such command asked for meanwhile is refused.
    bool Resizing() const { return mResizing; }

    // ==== Undo ====
    void pvSaveUndoDIB(const QString& Name);
    void Undo();
    void Redo();
    void CheckUndoRedoState();
    void pvClearAllDIB();
    void mnuUndo_Click();
    void mnuRedo_Click();
    void CandyButton2_Click();

    // ==== Saving and statistics ====
    // The window's export (Save as); true only when the picture was written.
    bool Export(const QString& Folder);
    void mnuexport_Click();
    void btnSave_Click();
    void Command1_Click();
    void GetTemp(bool Flag);
    void Analyze(bool Flag);
    long FileLength(const QString& Path);
    void SetDLTime();
    double CalcDLTime(int16_t Kind, int32_t SizeKB);
    void workTime();
    QString CreateTemp(const QString& FileName);
    void cboQuality_Click();
    void lblADSL_Change();
    void lblBroadband_Change();
    void lblISDN_Change();
    void lblModem_Change();
    void btnAnalyze_Click();
    void imgAutoAnalyzer_Click();
    void TabStrip2_Click();
    // The colour rules of the other eight figure labels, and the two controls beside Analyze.
    void lblT1_Change();
    void lblOrigModem_Change();
    void lblOrigBroadband_Change();
    void lblOrigADSL_Change();
    void lblOrigISDN_Change();
    void lblOrigT1_Change();
    void lblOriginalSize_Change();
    void lblOptimizedSize_Change();
    void Label72_Click();
    void Image21_Click();
    void imgskinStats_Click();
    bool AutoAnalyzerOn() const { return mAutoAnalyzer; }
    // After a command changed the picture: with the Auto Analyzer on, clears the new picture's
    // figures and runs the size preview once the command is through (a later request or command
    // takes its place).
    void RequestSizePreview();
    // Stops a size preview that has not run yet or whose encode is still running (the picture it
    // was for is going); a running encode is left to end and its result dropped.
    void CancelSizePreview();
    // Size previews whose encode runs in the background and whose figures are not yet shown.
    size_t SizePreviewsPending() const;
    // The Save dialog's shared panel, whose quality list the size preview reads.
    class fDialogEx& DialogPanel();
    // Make It Fit's quality: the next size preview uses it and the Save dialog's box starts at it.
    void SetSaveDialogQuality(int quality);
    int SaveDialogQuality() const { return mSaveDialogQuality; }
    // Wires the figure labels' change handlers and builds btnMakeFit; runs once, after the
    // controls exist (the statistics run it themselves when it has not run yet).
    void InitSavingAndStatistics();
    CandyButton* btnMakeFit = nullptr;
    void btnMakeFit_Click();

private:
    bool exportPicture(const QString& Folder);
    bool mAutoAnalyzer = false;
    int mSizePreviewTicket = 0;
    void sizePreviewDue(int ticket);
    // The size preview with its encode on a worker thread; the figures follow once it is through.
    void startSizePreview(int ticket);
    // The saver arguments of a trial: the picture at target size, the work box, the quality list.
    SaverArgs trialArgs();
    // After a trial: the figures' tab comes forward.
    void showTrialFigures();
    // Waits for the background encodes still running and drops their results (the window closes).
    void endSizePreviews();
    std::unique_ptr<TrialRunner> mSizePreviewRunner;
    bool mStatsInitialised = false;
    int mSaveDialogQuality = 0;
    class fDialogEx* mDialogPanel = nullptr;
    class frmVeskMakeItFitHost* mMakeItFitHost = nullptr;

public:
    // ==== Canvas view ====
    void btnFit_Click();
    void btnonetoone_Click();
    void btnZoomOut_Click();
    void btnZoomQuick_Click();
    void Canvas_DIBProgress(int Value);
    void cbQuick_Click();
    void Reset_Image(PictureBox* Image, PictureBox* Box, bool Flag);
    void Set_Scrolls();
    void GetScroll();
    void SetScroll();
    void HScroll1_Change();
    void HScroll1_Scroll();
    void VScroll1_Change();
    void VScroll1_Scroll();
    // The canvas's scroll maxima and positions as GetScroll read them.
    int32_t lngScrollHMax = 0;
    int32_t lngScrollVMax = 0;
    int32_t lngScrollHPos = 0;
    int32_t lngScrollVPos = 0;

    // ==== Quick filters and commands ====
    void btnRotateLeft_Click();
    void btnRotateRight_Click();
    void btnSharpenQuick_Click();
    void btnSoftenQuick_Click();
    void btnAutoCorrect_Click();
    void btnImageEditor_Click();
    void btnContrast_Click();
    void btnContras2_Click();
    void btnBrighten2_Click();
    void btnSharpen_Click();
    void btnSoften_Click();
    // One-click filters of the Optimize menu.
    void mnuGreys_Click();
    void mnuNegative_Click();
    void mnuSepia_Click();
    void mnuBlur_Click();
    void mnuSoften_Click();
    void mnuSharpen_Click();
    void mnuDiffuse_Click();
    void mnuDespeckle_Click();
    void mnuDespeckleMore_Click();
    void mnuContour_Click();
    void mnuOutline_Click();
    void mnuRelieve_Click();
    void mnuNoise_Click();
    void MnuScan_Click();
    void mnuDilate_Click();
    void mnuErode_Click();
    // Filter browser openers of the Adjust and Optimize menus.
    void mnuBrightness_Click();
    void mnuContrast_Click();
    void mnuSaturation_Click();
    void mnuFilterBrowser_Click();
    void mnuColorize_Click();
    void mnuReplaceHS_Click();
    void mnuReplaceL_Click();
    void mnuReplace_Click();
    // The filter browser with filter `Index` of its list chosen (0 "<None>"); a TIFF picture
    // is refused with a message instead.
    void OpenFilterBrowser(int16_t Index);
    // Shows the refusal for TIFF pictures (unless the user chose not to see it again); true
    // when the picture is a TIFF one, so that no filter dialog opens.
    bool RefuseTiffFilters();
    // fFilter.Initialize(Index), then the filter browser shown modally (frmVesk_FilterBrowser.cpp).
    void ShowFilterBrowser(int16_t Index);
    // A quarter turn of the untouched copy, then the chosen size again. False only when it was
    // refused because another picture command runs.
    bool QuarterTurn(bool Clockwise);
    // Callers of the command handler.
    void tbrMain_ButtonClick(const QString& Key);
    void btnEmail_Click();
    void btnResize_Click();
    void btnSlideShow_Click();
    void mnuquickopt_Click();
    // gMainCommands.ToolBar_ButtonClick(key): the command handler, called by key.
    void ToolBar_ButtonClick(const QString& Key);
    // Creates gMainCommands (start-up) and installs the command controls.
    void CreateMainCommands();
    // The tool bar's ten command buttons, the zoom list's entries, the scroll bars' and the
    // filter and command menu items' wiring; runs once.
    void InstallCommandControls();
    // The tool bar's command buttons in order; each carries its key as data.
    std::vector<QAction*> tbrButtons;

private:
    void installViewControls();
    void installFilterMenus();
    void setFitChecks(bool on);
    bool loadUntouchedInto(ucCanvas& view);
    void runQuickFilter(QuickFilter filter);
    void showUntouchedWriteFailure();
    void swapQuickSizeRow(const QString& key);
    bool mCommandControlsInstalled = false;

public:
    // ==== Thumbnails and folder ====
    // The strip of the folder's pictures: in full from gFolderFiles, or as the one button of
    // the picture OpenImage just opened.
    void CreateThumbs();
    void Createthumbs2();
    // Shows a strip button's picture: opens it through OpenImage.
    void optThumb_Click(int Index);
    void optThumb_DblClick(int Index);
    void picBaseSize_DblClick();
    void picSize_DblClick();
    void vsbSlide_Change();
    void vsbSlide_Scroll();
    void filHidden_PathChange();
    // The strip button whose picture is on screen (0 after every rebuild).
    int CurrentThumb() const { return lngCurrentThumb; }
    // True while the full rebuild fills the strip.
    bool ThumbsFilling() const { return mThumbsFilling; }
    // The picture folder: asks for a folder and lists its pictures in the strip.
    void Browse(bool Flag = false);
    void BrowseOpenFolder(QString& Path);
    void btnOpenFolder_Click();
    void mnuBrowse_Click();
    void mnuOpenFile_Click();
    // The CD slide show's output folder: true when one was taken (into gOutputFolder).
    bool ChooseOutputFolder(bool UseDefault);
    // Process-wide: the output folder ChooseOutputFolder took, the one the batch runs read.
    static inline std::string& gOutputFolder = ::gOutputFolder;
    // Next and previous picture of the folder.
    void btnNext_Click();
    void btnPrevious_Click();
    void mnuNext_Click();
    void mnuPrevious_Click();

private:
    void installThumbHooks();
    // Wires a strip button: its selection shows its picture, its double-click opens the editor.
    void hookThumbButton(QToolButton* button, int index);
    // A button chosen by a mouse click while the picture on screen is changed waits the
    // platform's double-click interval before its click asks the save question, so that a
    // double-click is one gesture: one question, then the editor on the double-clicked picture.
    void thumbSelected(int index);
    void thumbDoubleClicked(int index);
    void dropWaitingThumbClick();
    QTimer* mThumbClickWait = nullptr;
    int mWaitingThumb = -1;
    bool mThumbMouseRelease = false;
    // The wheel's turn over the strip short of a whole notch.
    int mStripWheelRest = 0;
    QToolButton* newThumbButton(int index);
    void setThumb(QToolButton* button, const QString& name, const Picture& thumb);
    void selectThumb(int index, bool runClick);
    void layoutStrip();
    // The strip's scroll bar for the buttons it holds, its position kept.
    void fitSlideBar();
    // Places the button just filled below the others and shows the strip while it fills.
    void showArrivedThumb();
    // Says which of the files a fill found damaged, each once: each path with the system's reason
    // when a read of it failed, else an empty text.
    void reportDamaged(const std::vector<std::pair<QString, QString>>& files);
    // The Images panel (the strip and its Open Folder button) or the statistics panel.
    void showStripPanel(bool images);
    QString stripFolder() const;
    QString shortenCaption(const QString& name) const;
    QString currentStripName() const;
    // Opens folder + name through OpenImage: 1 opened; 0 not tried (its header cannot be read,
    // or OpenImage failed on it before); 2 OpenImage tried and reported that it cannot be opened;
    // -1 stopped by the user.
    int openListed(const QString& path);
    // Whether a step or a thumbnail may try the file: its header reads, and OpenImage has not
    // failed on it as it is now (a file changed since is tried again).
    bool Steppable(const QString& path) const;
    // The files OpenImage failed on or the strip found damaged, with their size and time of
    // change then.
    std::map<QString, std::pair<qint64, qint64>> mUnopenable;
    // The damaged files the strip has named (in its message, or as the click on its button
    // failed), with their size and time of change then. A file Next or Previous reported is
    // still named by the strip, whose message tells why the file has no thumbnail.
    std::map<QString, std::pair<qint64, qint64>> mStripNamed;
    void showNextPreviousFor(const QString& name);
    // Next (1) and Previous (-1).
    void stepInFolder(int step);
    int lngCurrentThumb = 0;
    bool mThumbHooks = false;
    bool mThumbsFilling = false;
    bool mThumbsRestart = false;
    bool mThumbsCancel = false;
    bool mOpeningFromStrip = false;
    bool mStepping = false;
    QString mOpenedByThumbs2;
    // The opened picture's thumbnail, drawn while its untouched copy was written; the strip takes
    // it once.
    Picture mOpenedThumb;
    // The background of the strip's thumbnails (0x00RRGGBB).
    uint32_t ThumbBackColor() const;

public:
    // ==== Layout ====
    void Form_Click();
    void frmControls_MouseDown(int Button, int Shift, int X, int Y);
    void TabStrip1_Click();
    void TabStripSet();
    void Form_Resize();
    void mnuFilterSidebar_Click();
    void mnuNavigator_Click();
    // Start-up places the strip's scroll bar, the sidebar and the navigator bar.
    void LayoutAfterStartup();
    void frmimagesnext_MouseDown(int Button, int Shift, int X, int Y);
    void frmimagesnext_MouseMove(int Button, int Shift, int X, int Y);
    void frmimagesnext_MouseUp(int Button, int Shift, int X, int Y);
    void frmQuickEditor_MouseDown(int Button, int Shift, int X, int Y);
    void frmQuickEditor_MouseMove(int Button, int Shift, int X, int Y);
    void frmQuickEditor_MouseUp(int Button, int Shift, int X, int Y);
    void Image19_MouseDown(int Button, int Shift, int X, int Y);
    void Image19_MouseMove(int Button, int Shift, int X, int Y);
    void Image19_MouseUp(int Button, int Shift, int X, int Y);
    void imgFrmCtlDropDown_MouseDown(int Button, int Shift, int X, int Y);
    void imgFrmCtlDropDown_MouseMove(int Button, int Shift, int X, int Y);
    void Label34_MouseUp(int Button, int Shift, int X, int Y);
    void imgShowHideSolidColors_Click();
    // True while a floating frame follows the mouse.
    bool FrameDragging() const { return mFrameDragging; }

private:
    // Wires the events of the strip, the side panels and the preview once the controls exist.
    void ensureHooks();
    void installLayoutHooks();
    // Runs `handler` for every event `target` receives; true from it eats the event.
    void onEvent(QObject* target, std::function<bool(QEvent*)> handler);
    void frameMouseDown(QFrame* frame, int Button, int X, int Y);
    void frameMouseMove(int X, int Y);
    void keepInside(QWidget* floating);
    // Sizes and places the statistics panel's controls so that every caption and value shows
    // whole in the window's font.
    void layoutStatsPanel();
    // Lays the sidebar's buttons out in `columns` columns and sizes the sidebar around them.
    void layoutSidebar(int columns);
    int sidebarHeight(int columns) const;
    // The width of the left column: the strip, the tab strip over it and the statistics panel.
    int sideColumnWidth() const;
    // A floating frame remembers its distances to the nearer edges of the picture view, and
    // keeps them at every size of the window.
    void anchorFloating(QWidget* floating);
    void placeFloating(QWidget* floating);
    // The tool bar's overflow button opens a menu of the commands that do not fit.
    void installToolBarOverflow();
    bool mLayoutHooks = false;
    int mStatsPanelWidth = 0;
    bool mFrameDragging = false;
    QFrame* mDraggedFrame = nullptr;
    int mFrameGrabX = 0;
    int mFrameGrabY = 0;
    bool mInFormResize = false;
    bool mResizeAgain = false;

public:
    // ==== Drag-to-resize ====
    void Image2_MouseDown(int Button, int Shift, int X, int Y);
    void Image2_MouseMove(int Button, int Shift, int X, int Y);
    void Image2_MouseUp(int Button, int Shift, int X, int Y);
    void Image2_DblClick();
    void Image3_MouseDown(int Button, int Shift, int X, int Y);
    void Image3_MouseMove(int Button, int Shift, int X, int Y);
    void Image3_MouseUp(int Button, int Shift, int X, int Y);
    bool Dragging() const { return mDragging; }

private:
    void installDragHooks();
    bool mDragHooks = false;
    // A drag of the preview, its grip or the controls frame is in progress.
    bool mDragging = false;
    int mDragStartX = 0;
    int mDragStartY = 0;
    int mHoldX = 0;
    int mHoldY = 0;

public:
    // ==== Help and web ====
    void btnHelp_Click();
    void mnuGettingStarted_Click();
    void mnuhelpshow_Click();
    void mnuAbout_Click();
    void mnuWeb_Click();
    void mnuTechSupp_Click();
    void mnuHalvicksvcs_Click();
    void mnuWebSlideShow_Click();
    // The whole content of a text file; a file error is shown and what was read is returned.
    QString ReadFile(const QString& Path);
    // Replaces the file with Text and a line end, atomically; false (after a message) on error.
    bool WriteFile(const QString& Path, const QString& Text);
    // Opens a web address in the default browser, with the web commands' messages on failure.
    void OpenWebPage(const QString& Address);
    // Wires the help button and the help and web menu items; runs once.
    void connectHelpMenus();

private:
    bool mHelpMenusConnected = false;

public:
    // ==== Editors and e-mail ====
    // The large-file check: always False, so the commands that ask it go on.
    bool ChkLgFile();
    // Colour balance and contrast on the picture on screen; nothing without a picture.
    void Image6_Click();
    void Image7_Click();
    // An accepted effect on the untouched copy at full size, written back, the picture marked
    // changed and the chosen size applied again ("Quick Size"). False, after the failure
    // message and with nothing changed, when the copy cannot be read or written.
    bool ApplyEffectToUntouchedCopy(const std::function<void(cDib&)>& operation);
    void Image5_Click();
    void mnuCDSS_Click();
    void mnuChngFldrIco_Click();
    void btnIconSave_Click();
    void btnHide_Click();
    void mnuCreate_Click();
    void mnuBatch_Click();
    // Copy: the picture on screen, at its shown size, to the desktop's clipboard.
    void CandyButton1_Click();
    void mnuCopy_Click();
    // Paste: the clipboard's picture becomes the untouched copy and step 1 "Paste" of a new
    // history; without a picture on the clipboard nothing changes.
    void mnuPaste_Click();
    // Mails the files a run wrote (names in gTargetFolder) in one message.
    void SendMailMultiple(const std::vector<std::string>& writtenFiles);
    void SendMail();
    void mnueditpaint_Click();
    void mnuEmail_Click();
    void mnuIcon_Click();
    void mnumakeitfit_Click();
    void mnuPicEdit_Click();
    void MnuCorvelEditor_Click();
    void mnuImage_Click();
    void Edit();
    // Opens the paint editor on the picture on screen: the flag of unsaved editor changes is
    // cleared before and after the hand-in unless `clearChanged` is false (the "Edit" key).
    void OpenPaintEditor(bool clearChanged);
    // The hand-back of the editor and the crop window's Apply: `picture` becomes the untouched
    // copy, the canvas, the "Original Size" row and the size fields follow, the picture is
    // marked changed and the chosen size applied again. False, after the write-failure message
    // and with nothing changed, when the copy could not be written or another command runs.
    bool TakeEditedPicture(const Picture& picture);

private:
    void installEffectCommands();
    class frmVeskEffectHost* mEffectHost = nullptr;
    void installEditorHost();
    class frmVeskEditorHost* mEditorHost = nullptr;

public:
    // ==== Pop-up menus, launchers, crop and properties ====
    // A right press on the picture opens the "Canvas" menu (after the crop frame's own menu).
    void Canvas_MouseDown(int Button, int Shift, int X, int Y);
    // Shows a pop-up menu at the pointer.
    void PopupMenu(QMenu* menu);
    // The multi-edit wizard in "CD" mode (button and menu item) and in "Email" mode.
    void btnCDSlideShow_Click();
    void mnuDiscslideshow_Click();
    void btnMultiEmail_Click();
    void mnuMultiplePictures_Click();
    // The crop window for the picture on screen (Edit > "C&rop").
    void mnuCrop_Click();
    void btnCropQuick_Click();
    // The image properties dialog: modeless with its preview from the button, modal without it
    // from the menus (or the open dialog brought forward).
    void btnProperties_Click();
    void mnuProp_Click();

private:
    void installPopupMenus();
    bool mPopupMenusInstalled = false;

public:
    // ==== Batch engine and slide shows (owned by the batch subsystem) ====
    void listit();
    void ViewIt();
    void listitCD();
    void listitWeb();
    void Batch();
    void MultiBatch();
    // What the step-window runs read of this window and the wizard; registered at start-up for
    // their welcome dialogs.
    static altruns::AltRunHost& AltRunHost();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    void buildMenus();
    void connectEvents();
    // A plain placement of the areas until the full layout takes over.
    void layoutBasic();

    // Status-bar progress of the thumbnail strip.
    void ShowProgressBar();
    void SetProgress(int Percent, const QString& Text);
    // Lays the progress over the status bar's second panel.
    void placeProgressBox();
    // Shows a status-bar panel's text shortened to the panel's width; PanelText keeps it whole.
    void elidePanelText(int panel);

    // One command at a time: the bodies that a running command calls as its own steps. A Make
    // It Fit run holds the guard through the window's host.
    friend class frmVeskMakeItFitHost;
    void openImage(const QString& Path, const std::function<void()>& opening = {});
    bool resizeToTypedSize();
    // The save-changes question of the running command; the save it asks for may run inside it.
    bool confirmSaveChanges();
    // The questions before the program closes itself: OtherWindowsMayEnd, then this window's
    // own question about its changed picture.
    bool confirmEnd();
    // Writes `picture` as the new untouched copy; a failed write leaves the former copy whole.
    bool ReplaceUntouchedCopy(const cDib& picture);
    // A change of the untouched copy at full size: begin hands its picture to the canvas (the
    // picture shown goes to `shown`) and keeps the former file aside; finish stores the canvas
    // picture and applies the chosen size again, or, when that is refused, brings back the former
    // copy and picture. False when the change did not stay.
    bool beginUntouchedChange(cDib& shown);
    bool finishUntouchedChange(cDib& shown);
    // The canvas takes the untouched picture at full size, or resampled from it (from the
    // canvas picture when there is no untouched copy); false when the resample failed.
    void ShowUntouched(const Picture& untouched);
    bool ResampleUntouched(const Picture* untouched, int newWidth, int newHeight);
    void showRestoredStep();
    bool mSaveMayNest = false;
    // True while a one-click filter's passes run.
    bool mQuickFilterRunning = false;
    // The names of the untouched copy and of an undo step, whose files may still be being written
    // (untouchedcopy::AfterWrite).
    static std::string untouchedFile();
    std::string stepFile(int number) const;
    // The progress bar during a pass, and when it was last painted.
    void moveProgress(int32_t Value);
    void endProgress();
    QElapsedTimer mProgressPainted;

    // Resizing helpers.
    bool applyPreset();
    // Form_Unload's steps after the save-changes question.
    void finishClosing();
    // The new size's figures ("New: ... kb" and its download times) go back to 0 until they are
    // measured for the picture now on screen.
    void clearNewSizeFigures();
    void setDownloadLabelsToZero();
    void syncOtherSide(bool heightTyped);
    bool filterSizeKey(int KeyAscii);
    void pvDropOldestUndo();
    void restoreStep(int number);
    void updateNextPrevious(const QString& path);

    std::unique_ptr<frmVeskServices> services_;
    bool loaded_ = false;
    // Save as reopens the file it wrote.
    bool mReopeningSaved = false;
    // Form_Load runs; a termination request meanwhile waits for its end.
    bool mLoading = false;
    bool mEndWhenLoaded = false;
    bool closing_ = false;

    // Private state set while loading.
    long lngWndHandle = 0;
    std::string mDataFolder;
    int mTwipsPerPixelX = 15;
    int mTwipsPerPixelY = 15;
    QString mFileExt;
    bool mActivated = false;

    // Opening.
    cDIBPal mLoadPal;
    cDIBDither mLoadDither;
    bool mDialogPreview = false;
    bool mDialogFitMode = false;
    int mDialogJPEGquality = 0;
    int mPrevWidth = 0;
    int mPrevHeight = 0;

    // Resizing.
    bool mSyncingWidth = false;
    bool mSyncingHeight = false;
    bool mResizing = false;

    // Undo.
    int lngUndoStep = 0;
    int lngUndoMax = 0;
    bool boolUndoing = false;
};
