#pragma once
// The multi-edit wizard: six pages (welcome, folders, pictures, size and type, ready and run,
// finish) in one of four modes ("Resize", "Web", "CD", "Email"). Next checks a page, gathers the
// source folder's pictures, hands the ordered list over and runs the batch engine once per folder
// (the source folder, then each subfolder when asked); Finish and Cancel end it. The window is
// modeless and owned by the main window; while it gathers or runs only Cancel is live, and
// Cancel during that work stops it and unloads the wizard once the work has unwound.
//
// The pages are named by Page and described by one page table (Pages(), in
// frmMultiEditWiz_Steps.cpp): their order, how each is built, Next's work on each and what Back
// does from each. A new page is a name in Page and a row in the table, at the same place.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "batch/BatchEngine.h"
#include "batch/WarningClashQuestion.h"
#include "batch/WizardPreviewCopies.h"

// The highest number already used after the new name in the target folder (0: none), set by the
// folders page's checks.
inline int gRenameStartNumber = 0;
// The names (without folder) of the files the wizard's last engine call wrote, in list order.
inline std::vector<std::string> gBatchWrittenFiles;

class BatchProgressBar;
class DiscImageWriter;
class CandyButton;
class PictureBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class ucCanvas;

// The small window shown while an unattended subfolder pass gathers its pictures.
class frmMultiWait : public QWidget {
    Q_OBJECT
public:
    explicit frmMultiWait(QWidget* owner);
    QLabel* Label1 = nullptr;
};

class frmMultiEditWiz : public QWidget {
    Q_OBJECT
public:
    // The loaded wizard, or nullptr.
    static frmMultiEditWiz* Instance();
    // The wizard whose gathering, run or burn goes on, the loaded one or one unloaded while that
    // work still stops (a cancelled run finishing the picture under way); nullptr when none.
    static frmMultiEditWiz* Working();
    // The wizard, loaded hidden with its set-up run when it is not loaded, owned by `owner`.
    static frmMultiEditWiz& Load(QWidget* owner = nullptr);
    // Unloads the wizard: at once when idle; during a gathering or run the work is stopped and
    // the window goes once it has unwound.
    static void Unload();

    ~frmMultiEditWiz() override;

    // The pages, in the order Next goes through them.
    enum class Page { Welcome, Folders, Pictures, SizeAndType, Run, Finish };
    // The page Next goes on to from `page`, and the page Back returns to; the last and the first
    // page stay where they are.
    static Page NextPage(Page page);
    static Page PreviousPage(Page page);
    // The page's name ("welcome", "size and type", ...).
    static const char* PageName(Page page);

    // True while Next gathers pictures or runs the engine.
    bool Busy() const { return busy_ > 0; }

    // Set-up: lists, mode frames, remembered folders, defaults. Safe to run again.
    void Form_Load();

    void cmdNext_Click();
    void cmdBack_Click();
    void cmdCancel_Click();
    void cmdFinish_Click();
    void btnSkip_Click();
    // "Preview Slide Show": the page the run wrote in the target folder, handed to the desktop's
    // opener. (The unprompted panel's caption "Rotate All Images" opens nothing.)
    void btnPreviewSlideShow_Click();

    // The quick sizes of the resize page, or of another list (the main window's).
    void AddSizes(QTreeWidget* list);
    // Pixels to the unit of cboScale and back (1440 twips an inch, 15 twips a pixel); "Pixels"
    // rounds to whole pixels, the other units keep two decimals; an unknown unit gives 0.
    double getsizex(double pixels) const;
    double getsizey(double pixels) const;
    double setsizex(double value) const;
    double setsizey(double value) const;
    // Fits the resize page's sample picture into its frame.
    void Reset_Image();

    // Runs the engine over the hand-over list with the wizard's settings (frmVesk.listit).
    void listit();

    // The settings the engine gets from the size and type page, the folders and the mode.
    batch::BatchSettings RunSettings() const;
    // A picture-list row: file name, rotation, effect, caption.
    QTreeWidgetItem* AddPictureRow(const QString& name, const QString& rotation = "None",
                                   const QString& effect = "None", const QString& caption = QString());
    QString RowCaption(const QTreeWidgetItem* row) const;

    // The last run's outcome (all folders of one Next).
    const std::vector<std::string>& Failures() const { return failures_; }
    // The pictures of a run (all its folders): handed to the engine, written, kept at the
    // overwrite question, and failed.
    struct RunCount {
        int total = 0;
        int written = 0;
        int kept = 0;
        int failed = 0;
    };
    // The finish page's line: "2 of 3 pictures were written. 1 could not be written.", ...
    static QString FinishCountText(const RunCount& count);
    // The run's own staging folder in the data folder ("" when the run writes to a user folder).
    const std::string& StagingFolder() const { return staging_; }

    // ---- Folders, numbering and the new-name dialogs.
    // Browse for the source and the target folder through the folder browser; a chosen folder
    // goes into the box (ending in '/'), Cancel leaves the box as it was.
    void Command1_Click();
    void Command2_Click();
    // The highest running number already used after the new name (txtRenameFiles) by a file
    // directly in `folder`, named "<name><number>" or, as the run writes it, "<name>_<number>";
    // 0 when none.
    int CheckNumbersInFolder(const QString& folder) const;
    // Routines no command runs: removing the selected rows after asking, then showing the
    // current row's caption and picture; and showing the current row's caption.
    void RemovePicturesAsking();
    void RefreshCaption();
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    // ---- Picture list commands and dragging.
    // The list's buttons beside it, Help in the button row and the numbering tip on the
    // folders page.
    CandyButton* btnMoveUp = nullptr;
    CandyButton* btnMoveDown = nullptr;
    CandyButton* btnRemove = nullptr;
    CandyButton* btnRemoveAll = nullptr;
    CandyButton* btnHelp = nullptr;
    CandyButton* Tip = nullptr;
    // Each run of selected rows moves one row up (down) with all its fields, as one block;
    // nothing moves while the current row is the first (last).
    void btnMoveUp_Click();
    void btnMoveDown_Click();
    // Removes the selected rows and shows the current row's caption and picture.
    void btnRemove_Click();
    // Empties the list after asking.
    void btnRemoveAll_Click();
    // The help page of the wizard's mode.
    void btnHelp_Click();
    // The file filter dialog, modal over the wizard; the folders page then shows whether it
    // leaves out picture types.
    void btnFileFltrAdv_Click();
    // "Advanced File Filter: only JPEG and PNG pictures are listed." while the file filter
    // leaves out a picture type; "" while it lists all of them.
    QString FileFilterNotice() const;
    // Shows FileFilterNotice on the folders page, or hides it when there is none.
    void ShowFileFilterNotice();
    // The numbering note window.
    void Tip_Click();
    // The order index changed: the current row moves to that number.
    void vsOrder_Change();
    // Removes row `Index` (1-based) and repaints the list.
    void listrmv(int Index);
    // Stores the caption box's text as the current row's caption.
    void SaveCaption();
    // Routines no command runs: the moves and the emptying without the Add button, the
    // slide-show preview, and one step of the first progress bar (by 10, back to 1 after 100).
    void MoveDownRotationOnly();
    void MoveUpRotationOnly();
    void ClearList();
    void PreviewPage();
    void StepProgress();
    // The caption of the selected row in the caption box and its button.
    void ShowCaption();

    // ---- Rotation and effect choices, the preview and the row click.
    // The row value ("None", "Rotate Left", "Flip", ...) of the checked rotation option; ""
    // when none is checked.
    QString CheckedRotation() const;
    // A click on a row of the picture list: the preview, the Best Fit box, the caption and the
    // rotation and effect choices show that row.
    void lvDragDrop_ItemClick(QTreeWidgetItem* Item);
    // Loads a picture into the run page's thumbnail, its hidden full-size box and Canvas2;
    // nothing in the wizard calls it.
    void LoadMultiImage(const QString& path, bool show);
    // The preview's zoom buttons: "-", "+" and "1:1".
    CandyButton* CandyButton1 = nullptr;
    CandyButton* CandyButton2 = nullptr;
    CandyButton* CandyButton3 = nullptr;
    // Shows the picture `path` (folder and name) in the preview from its preview copy; a file
    // that is gone, or whose copy cannot be made or read, empties the preview and says so.
    void LoadImage(const QString& path, bool flag = false);
    // Turns or flips the preview's picture by a rotation name ("None", "Rotate Left", ...).
    void RotateImage(const QString& rotation);
    // Applies an effect name ("Blur", ...) to the preview's picture.
    void ApplyPreviewEffect(const QString& effect);

    // ---- Adding pictures and the loading window.
    // Adds the chosen ones of the pictures offered by the adding window (names in the source
    // folder) through the loading window, each before the picture list's selected row or at
    // its end, with the page's rotation and effect when they apply to all. The loading
    // window's Cancel stops before the next picture and keeps the rows added so far.
    void AddPictures(const std::vector<QString>& offered, const std::vector<bool>& chosen);
    // The preview copies of this wizard session.
    batch::PreviewCopies& PreviewCopies() { return previewCopies_; }
    void cmdAdd_Click();

    // ---- The resize page.
    // Applies the choice of the quick-size list: a preset's size, or the typed custom size.
    void QuickSizeChosen();
    // Applies the stored preset of the row selected in lsvQuickSize (the argument is not read).
    void ApplyPresetSize(const QString& Text = QString());
    // Rewrites the custom width and height in the unit now chosen in cboScale, converted from
    // the unit they were written in.
    void FillSizeFieldsInUnit();
    // The custom size box: on shows the custom size controls, off hides them and goes back to
    // the quick-size list's choice.
    void Check1_Click();
    // The destination list: the disc picture for "Burn to CD/DVD", else the folder picture.
    void cboselection_Click();
    // Not reached from any control, kept for callers that want them: the quick-size choice
    // followed by Keep aspect ratio; the quick-size choice that ticks the custom size box for
    // the row "Custom"; and the size fields refilled in the chosen unit.
    void QuickSizeChosenKeepAspect();
    void QuickSizeChosenShowCustom();
    void RefillSizeFields();
    // Deletes the pictures the last run wrote into its own staging folder in the data folder.
    void TempCleanup();
    // Writes `path`, shortened in the middle to fit, into a label, button, text box, frame or
    // check box, or prints it onto a picture box; other controls are left alone.
    void FitPathToControl(const QString& path, QWidget* control, QWidget* window);
    // A size between pixels and a unit of cboScale ("Inches" ... "Centimeters", any case):
    // "Pixels" rounds to whole pixels, the other units to two decimals; unknown units give 0.
    static double ConvertSize(double value, const QString& unit, bool toPixels);

    // Form-level state. CurrentStep is the page Next and Back work on.
    Page CurrentStep = Page::Welcome;
    bool InSubfolderPass = false;
    QString RootSourceFolder;
    QString RootTargetFolder;
    int SubfolderIndex = 0;
    bool CancelAdding = false;
    std::vector<std::string> gSubFolders;

    // Pages and navigation.
    QStackedWidget* frasteps = nullptr;
    CandyButton* cmdBack = nullptr;
    CandyButton* cmdNext = nullptr;
    CandyButton* cmdCancel = nullptr;
    CandyButton* cmdFinish = nullptr;
    CandyButton* btnSkip = nullptr;
    QLineEdit* txtpath = nullptr;
    frmMultiWait* MultiWait = nullptr;
    // Brings a page to the front (CurrentStep stays as it is), and the page in front.
    void showPage(Page page);
    Page ShownPage() const;

    // The welcome page.
    QFrame* frmResize1 = nullptr;
    QFrame* frmWeb1 = nullptr;
    QFrame* frmCD1 = nullptr;
    QFrame* frmEmail1 = nullptr;
    QGroupBox* frmSelect = nullptr;
    QLabel* lblSelect = nullptr;
    QLabel* lblSelect2 = nullptr;
    QComboBox* cboselection = nullptr;
    QLabel* imgFolder = nullptr;
    QLabel* imgCD2 = nullptr;

    // The folders page.
    QGroupBox* frmFolderSource = nullptr;
    QLineEdit* txtSrcFolder = nullptr;
    QCheckBox* chkAutoLoad = nullptr;
    QCheckBox* chkSubfoldersDo = nullptr;
    QCheckBox* chkSubfolderPrompt = nullptr;
    QPushButton* btnFileFltrAdv = nullptr;
    QLabel* lblFileFilter = nullptr;
    QGroupBox* frmFolderTgt = nullptr;
    QLineEdit* txtTgtFolder = nullptr;
    QGroupBox* frmRename = nullptr;
    QCheckBox* chkRename = nullptr;
    QLineEdit* txtRenameFiles = nullptr;
    QCheckBox* chkSubfolder = nullptr;

    // The pictures page.
    QLabel* lblTitleFolderResize = nullptr;
    QLabel* LblTitleSlideShow = nullptr;
    QLabel* lblTitleCD = nullptr;
    QLabel* lblTitleEmail = nullptr;
    QTreeWidget* lvDragDrop = nullptr;
    QComboBox* cboEffect = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* optRotatLeft = nullptr;
    QRadioButton* optRotateRight = nullptr;
    QRadioButton* OptFlipImage = nullptr;
    QRadioButton* optFlipHorizontal = nullptr;
    QCheckBox* ChkEffectApplyAll = nullptr;
    QCheckBox* chkRotateAll = nullptr;
    QComboBox* cboPreviewMode = nullptr;
    QCheckBox* chkBestfit = nullptr;
    QLabel* lblCaptionSlide = nullptr;
    QLineEdit* txtTitle = nullptr;
    QLineEdit* txtCaption = nullptr;
    QPushButton* btnAddCaption = nullptr;
    CandyButton* cmdAdd = nullptr;
    QGroupBox* frmSubfolderNoPrmpt = nullptr;
    QTreeWidget* lsvNPEffect = nullptr;
    QRadioButton* optNPNone = nullptr;
    QRadioButton* optNPLeft = nullptr;
    QRadioButton* optNPRight = nullptr;
    QRadioButton* optNPFlip = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label17 = nullptr;
    ucCanvas* Canvas = nullptr;
    // Beside the zoom buttons: "Cannot read this file" while the preview stands for a file it
    // could not read, else empty.
    QLabel* lblPreviewInfo = nullptr;

    // The size and type page.
    QComboBox* cboImageType = nullptr;
    QComboBox* cboQuality = nullptr;
    QLineEdit* txtJPEGVal = nullptr;
    QTreeWidget* lsvQuickSize = nullptr;
    QCheckBox* Check1 = nullptr;
    QLineEdit* txtWidth = nullptr;
    QLineEdit* txtHeight = nullptr;
    QTreeWidget* cboScale = nullptr;
    QCheckBox* chkAspectRatio = nullptr;
    QCheckBox* chkResample = nullptr;
    QCheckBox* chkForceSize = nullptr;
    QFrame* picBaseSize = nullptr;
    PictureBox* Image2 = nullptr;

    // The ready and run page.
    QFrame* frmResize4 = nullptr;
    QFrame* frmWeb4 = nullptr;
    QFrame* frmCD4 = nullptr;
    QFrame* frmEmail4 = nullptr;
    QGroupBox* frmRszingPics = nullptr;
    ucCanvas* Canvas2 = nullptr;
    BatchProgressBar* picProgress = nullptr;
    BatchProgressBar* PicProgress2 = nullptr;
    QLabel* lblTotal = nullptr;
    QLabel* LblCurrentCount = nullptr;
    QLabel* txtFileName = nullptr;
    // Shown from the moment Cancel stops a run until the wizard goes.
    QLabel* lblStopping = nullptr;

    // The finish page.
    QFrame* frmResizeFinish = nullptr;
    QFrame* frmWebFinish = nullptr;
    QFrame* frmCDFinish = nullptr;
    QFrame* frmEmailFinished = nullptr;
    QPushButton* btnPreviewSlideShow = nullptr;
    QPushButton* btnPreview21 = nullptr;
    QGroupBox* frmFinishFolder = nullptr;
    QRadioButton* optOpenWinExplr = nullptr;
    QRadioButton* optOpenCorvel = nullptr;
    QRadioButton* optOpenNo = nullptr;
    // Shown instead of the mode's finish frame when the run wrote no picture.
    QFrame* frmNothingWritten = nullptr;
    // Shown instead of the mode's finish frame when the pictures were written but the mail
    // program could not be opened with them or the slide show could not be written: its heading
    // and text say which, and where the pictures are.
    QFrame* frmEndFailed = nullptr;
    QLabel* lblEndFailedHeading = nullptr;
    QLabel* lblEndFailed = nullptr;
    // How many pictures the run wrote of how many.
    QLabel* lblFinishCount = nullptr;
    QLabel* frmFinishBurn = nullptr;
    // Says that the disc cannot be made, when no disc writer is there.
    QLabel* frmNoXPBurn = nullptr;
    // Shown while Finish writes the disc image.
    QLabel* lblBurnProgress = nullptr;
    BatchProgressBar* picBurnProgress = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    explicit frmMultiEditWiz(QWidget* owner);
    void build();
    QWidget* buildWelcomePage();
    QWidget* buildFoldersPage();
    QWidget* buildPicturesPage();
    QWidget* buildSizeAndTypePage();
    QWidget* buildRunPage();
    QWidget* buildFinishPage();
    void chooseModeFrames();
    // A size between the unit of cboScale and pixels.
    double convertUnit(double value, bool toPixels) const;

    // What Next does once a page's work is done: leave the page in front (a check failed or the
    // work stopped), go on to the next page, go straight on into the next page's work (a
    // subfolder pass that asks nothing), go straight into the run with the page left in front,
    // or start over from the preamble for the next subfolder.
    enum class NextStep { Stay, Advance, IntoNextPage, IntoRun, NextFolder };
    // One row of the page table.
    struct PageRow {
        Page page;
        const char* name;
        // Makes the page's controls.
        QWidget* (frmMultiEditWiz::*build)();
        // Next's work on the page, given whether this is a subfolder pass that asks nothing;
        // nullptr for none: Next goes on to the next page.
        NextStep (frmMultiEditWiz::*next)(bool autoPass);
        // Back from the page hides Back and Finish and shows Cancel.
        bool backHidesBack;
    };
    // The page table, one row a page in the order of Page.
    static std::span<const PageRow> Pages();
    static const PageRow& Row(Page page);

    // Next's parts.
    void preamble();
    NextStep nextOnFolders(bool autoPass);
    NextStep nextOnPictures(bool autoPass);
    NextStep nextOnSizeAndType(bool autoPass);
    NextStep nextOnRun(bool autoPass);
    bool checkFolders();
    enum class Gathered { Done, RunAtOnce, NoPictures, Stopped };
    Gathered gather();
    // Whether a folder of gSubFolders holds a picture of the file filter's types.
    bool subfoldersHoldPictures() const;
    void handOver();
    bool checkSizePage();
    // Runs the current folder; true when a further subfolder pass was set up.
    bool runFolder();
    bool nextSubfolder();
    void prepareFinishPage();
    // The finish page's heading and text when the run's mail or slide show failed.
    void showEndFailed();
    void advance();
    // A message or question of the wizard (buttons as MsgBox takes them), over the wizard.
    int Message(const QString& text, int buttons = 0);
    bool burning() const;
    // Writes the disc image of the run's files while Cancel stays live; true when it was written
    // (and said so), false when it failed (and said why) or was cancelled.
    bool finishBurn();
    void unloadNow();

    // During gathering and runs only Cancel is live: Back, Next, Finish, Skip and the inputs of
    // the page in front go grey until the work ends.
    void setWorking(bool working);
    // Cancel during a run: the button goes grey and the run page says that the run stops.
    void showStopping();
    bool stopped() const { return unloadPending_; }

    // Calls from the steps into the folder checks, the loading and adding windows, the preview
    // and the resize page.
    void seamQuickSizeChosen();
    void seamShowLoadingWindow();
    void seamLoadingWindowAddImage(const QString& path);
    void seamHideLoadingWindow();
    void seamShowAddingWindow(const std::vector<QString>& names);
    void seamPreviewFirstPicture(const QString& path);
    int seamCheckNumbersInFolder(const QString& folder) const;
    // The new-name dialog: false on Cancel; `overwrite` when "Overwrite the images" was chosen.
    bool seamAskNewNameNumbering(int highest, bool& overwrite);

    // Signal connections of each group of controls, made once by build().
    void wireFolders();
    void wireList();
    void wirePreview();
    void wireAdding();
    void wireResize();
    // Selects a row of cboScale; with `convertFields` the custom size is rewritten in it.
    void selectUnit(QTreeWidgetItem* row, bool convertFields);
    // The unit the custom width and height are written in, and the size behind each field in
    // pixels while its text is unchanged, so that going through several units does not drift.
    struct SizeField {
        QString text;
        QString unit;
        double pixels = 0;
    };
    QString fieldsUnit_ = QStringLiteral("Pixels");
    SizeField widthField_, heightField_;

    // The value StepProgress advances.
    int stepProgress_ = 0;
    // The preview of a row as the run makes it: the copy afresh, the row's effect, then its
    // rotation, each as the preview mode shows them. A choice previews only when the mode
    // shows its kind.
    enum class PreviewFor { Row, Rotation, Effect };
    void previewRow(QTreeWidgetItem* row, PreviewFor choice = PreviewFor::Row);
    // Whether the preview mode shows a picture at all (Row), turns or effects.
    bool previewShows(PreviewFor kind) const;
    // The rotation and effect choices and the folder page's boxes.
    void wireChoices();
    void runRotationOption(QRadioButton* option);
    batch::PreviewCopies previewCopies_;
    batch::WarningClashQuestion clashQuestion_;
    batch::BatchEngine engine_{clashQuestion_};
    DiscImageWriter* discWriter_ = nullptr;
    int busy_ = 0;
    bool unloadPending_ = false;
    // Set while the wizard's Cancel stops a run: the window stays in sight until it has.
    bool stopping_ = false;
    std::vector<QPointer<QWidget>> disabledWhileWorking_;
    std::string staging_;
    bool keepStaging_ = false;
    std::vector<std::string> failures_;
    std::vector<std::string> writtenPaths_;
    RunCount runCount_;
    // The target folders of the runs whose mail or slide show failed, for the finish page.
    std::vector<std::string> endFailedFolders_;
    // The last run wrote no picture: Finish opens and burns nothing.
    bool nothingWritten_ = false;
    friend class WizardBusy;
};

// A page by its name, as test messages show it.
std::ostream& operator<<(std::ostream& out, frmMultiEditWiz::Page page);

namespace batch {
// frmVesk.listit: runs the loaded wizard's engine over the hand-over list; nothing when the
// wizard is not loaded.
void ListIt();
// The subfolders below `folder` (each ending in '/'), at every depth. A folder's direct
// subfolders are listed together, in name order, when that folder is visited, and the folders are
// visited depth first in that order: Root with A (A1 holding X, A2) and B (B1) gives A, B, A1, A2,
// X, B1. Hidden (dot) folders and symbolic links are left out; an unreadable folder adds nothing.
// The folder `leaveOut` (the run's target, when it lies inside `folder`) is left out with all
// below it, so a run never takes its own pictures as sources.
std::vector<std::string> ListSubFolders(const std::string& folder, const std::string& leaveOut = {});
}  // namespace batch
