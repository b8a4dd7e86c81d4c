#pragma once
// The multi-edit wizard: six pages (welcome, folders, pictures, size and type, ready and run,
// finish) in one of four modes ("Resize", "Web", "CD", "Email"). Next checks a page, gathers the
// source folder's pictures, hands the ordered list over and runs the batch engine once per folder
// (the source folder, then each subfolder when asked); Finish and Cancel end it. The window is
// modeless and owned by the main window; while it gathers or runs only Cancel is live, and
// Cancel during that work stops it and unloads the wizard once the work has unwound.
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "batch/BatchEngine.h"
#include "batch/WizardPreviewCopies.h"

// The highest number already used after the new name in the target folder (0: none), set by the
// folders page's checks.
inline int gRenameStartNumber = 0;
// The names (without folder) of the files the wizard's last engine call wrote, in list order.
inline std::vector<std::string> gBatchWrittenFiles;

class BatchProgressBar;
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
    // The wizard, loaded hidden with its set-up run when it is not loaded, owned by `owner`.
    static frmMultiEditWiz& Load(QWidget* owner = nullptr);
    // Unloads the wizard: at once when idle; during a gathering or run the work is stopped and
    // the window goes once it has unwound.
    static void Unload();

    ~frmMultiEditWiz() override;

    // True while Next gathers pictures or runs the engine.
    bool Busy() const { return busy_ > 0; }

    // Set-up: lists, mode frames, remembered folders, defaults. Safe to run again.
    void Form_Load();

    void cmdNext_Click();
    void cmdBack_Click();
    void cmdCancel_Click();
    void cmdFinish_Click();
    void btnSkip_Click();
    // "Preview Slide Show": the page the run wrote, handed to the desktop's opener.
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
    // The run's own staging folder in the data folder ("" when the run writes to a user folder).
    const std::string& StagingFolder() const { return staging_; }

    // ---- Folders, numbering and the new-name dialogs.

    // ---- Picture list commands and dragging.
    // The caption of the selected row in the caption box and its button.
    void ShowCaption();

    // ---- Rotation and effect choices, the preview and the row click.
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
    // Shows the picture `path` (folder and name) in the preview from its preview copy.
    void LoadImage(const QString& path, bool flag = false);
    // Turns or flips the preview's picture by a rotation name ("None", "Rotate Left", ...).
    void RotateImage(const QString& rotation);
    // Applies an effect name ("Blur", ...) to the preview's picture.
    void ApplyPreviewEffect(const QString& effect);

    // ---- Adding pictures and the loading window.
    // The preview copies of this wizard session.
    batch::PreviewCopies& PreviewCopies() { return previewCopies_; }
    void cmdAdd_Click();

    // ---- The resize page.

    // Form-level state.
    int CurrentStep = 0;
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

    // Page 0.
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

    // Page 1.
    QGroupBox* frmFolderSource = nullptr;
    QLineEdit* txtSrcFolder = nullptr;
    QCheckBox* chkAutoLoad = nullptr;
    QCheckBox* chkSubfoldersDo = nullptr;
    QCheckBox* chkSubfolderPrompt = nullptr;
    QPushButton* btnFileFltrAdv = nullptr;
    QGroupBox* frmFolderTgt = nullptr;
    QLineEdit* txtTgtFolder = nullptr;
    QGroupBox* frmRename = nullptr;
    QCheckBox* chkRename = nullptr;
    QLineEdit* txtRenameFiles = nullptr;
    QCheckBox* chkSubfolder = nullptr;

    // Page 2.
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

    // Page 3.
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

    // Page 4.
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

    // Page 5.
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
    QLabel* frmFinishBurn = nullptr;
    QLabel* frmNoXPBurn = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    explicit frmMultiEditWiz(QWidget* owner);
    void build();
    QWidget* buildPage0();
    QWidget* buildPage1();
    QWidget* buildPage2();
    QWidget* buildPage3();
    QWidget* buildPage4();
    QWidget* buildPage5();
    void chooseModeFrames();
    // A size between the unit of cboScale and pixels.
    double convertUnit(double value, bool toPixels) const;
    void showPage(int page);

    // Next's parts.
    void preamble();
    bool checkFolders();
    enum class Gathered { Done, RunAtOnce, Stopped };
    Gathered gather();
    void handOver();
    bool checkSizePage();
    // Runs the current folder; true when a further subfolder pass was set up.
    bool runFolder();
    bool nextSubfolder();
    void prepareFinishPage();
    void advance();
    bool burning() const;
    void finishBurn();
    void unloadNow();

    // "During gathering and runs only Cancel is live".
    void setWorking(bool working);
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
    batch::BatchEngine engine_;
    int busy_ = 0;
    bool unloadPending_ = false;
    std::string staging_;
    bool keepStaging_ = false;
    std::vector<std::string> failures_;
    std::vector<std::string> writtenPaths_;
    friend class WizardBusy;
};

namespace batch {
// frmVesk.listit: runs the loaded wizard's engine over the hand-over list; nothing when the
// wizard is not loaded.
void ListIt();
// The subfolders below `folder` (each ending in '/'), every folder before those inside it, in
// name order; symbolic links are not followed.
std::vector<std::string> ListSubFolders(const std::string& folder);
}  // namespace batch
