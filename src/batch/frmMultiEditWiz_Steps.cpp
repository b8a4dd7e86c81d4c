// The wizard's step machine: Next and Back, the page checks, gathering a folder's pictures, the
// hand-over to the engine, the runs per folder and subfolder, the finish page, Finish and Cancel.
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <cmath>
#include <filesystem>
#include <ostream>

#include "batch/BatchProgressBar.h"
#include "batch/DiscImageWriter.h"
#include "batch/FrmMultiAdd.h"
#include "batch/ModMail.h"
#include "batch/RunFailures.h"
#include "batch/SlideShow.h"
#include "batch/SlideShowView.h"
#include "batch/WizardBusy.h"
#include "batch/WizardWidgets.h"
#include "batch/frmMultiEditWiz.h"
#include "browsers/frmFileFilter.h"
#include "browsers/frmMainFolders.h"
#include "controls/CandyButton.h"
#include "controls/FileListBox.h"
#include "controls/ucCanvas.h"
#include "platform/DiscBurner.h"
#include "platform/Globals.h"
#include "platform/Paths.h"
#include "platform/RunFolders.h"
#include "platform/Settings.h"
#include "platform/SharedFolderLinks.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/NativeNames.h"
#include "platform/qt/QuestionService.h"
#include "shell/GlobalFunctions.h"
#include "shell/LocaleNumbers.h"
#include "shell/MainWindowServices.h"
#include "shell/basThumbs.h"
#include "shell/clsFileSystem.h"

namespace fs = std::filesystem;

namespace {

using wizardui::DoEvents;
using wizardui::WithSlash;

// An empty path counts as missing without asking the file system, so a folder box left blank fails
// checkFolders the same way a wrong path does.
bool Exists(const QString& path) {
    return !path.isEmpty() && clsFileSystem().FileExist(path.toStdString());
}

// The engine's progress shown on the run page.
class RunPageProgress : public batch::BatchProgress {
public:
    explicit RunPageProgress(frmMultiEditWiz& w) : w_(w) {}
    void PictureStarted(int index, int total, const std::string& name) override {
        w_.LblCurrentCount->setText(QString::number(index));
        w_.lblTotal->setText(QString::number(total));
        // The engine names pictures by their raw bytes, so the name is turned into readable text
        // before it goes on the page.
        w_.txtFileName->setText(nativenames::ReadableFromBytes(name));
    }
    // This bar covers the stages of one picture on a scale of 1 to 100, while PictureDone moves
    // the second bar by whole pictures, for example to 3 of 12.
    void PictureStage(int value) override { w_.picProgress->SetProgressBarValue(1, 100, value, true); }
    void PictureDone(int index, int total) override {
        w_.PicProgress2->SetProgressBarValue(1, total, index, true);
    }
    // The picture being processed: the latest one written.
    void PictureShown(const PixelView& picture) override { w_.Canvas2->ShowCopy(picture); }

private:
    // A plain reference is enough because listit makes this object on its own stack and hands it
    // to the engine for one call, so the wizard outlives it.
    frmMultiEditWiz& w_;
};

}  // namespace

int frmMultiEditWiz::Message(const QString& text, int buttons) {
    return QuestionService::instance().msgBox(text, buttons, QCoreApplication::applicationName(), this);
}

// The choice is read from the text of the combo box each time and not from a stored flag. The
// item's wording is therefore part of the logic: changing it in the box without changing it here
// would switch off every disc branch.
bool frmMultiEditWiz::burning() const {
    return cboselection->currentText() == "Burn to CD/DVD";
}

// Greys the inputs during long work and later gives back exactly the ones it greyed. The widgets
// touched are remembered in disabledWhileWorking_, so a second call with false finds an empty list
// and changes nothing, and a second call with true adds just those that are still enabled.
void frmMultiEditWiz::setWorking(bool working) {
    if (!working) {
        // The list holds QPointers, which turn null when their widget is destroyed, so a widget
        // deleted while the work went on is passed over.
        for (const QPointer<QWidget>& w : disabledWhileWorking_)
            if (w) w->setEnabled(true);
        disabledWhileWorking_.clear();
        return;
    }
    // Only what a user could press or change goes grey: the labels, bars and pictures that show
    // the work stay live.
    std::vector<QWidget*> inputs{cmdBack, cmdNext, cmdFinish, btnSkip};
    // The search goes through all levels below the current page, but not through the other pages.
    // cmdCancel is left out of the named buttons above, because a run must stay possible to
    // cancel.
    for (QWidget* w : frasteps->currentWidget()->findChildren<QWidget*>())
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QAbstractSlider*>(w) || qobject_cast<CandyButton*>(w))
            inputs.push_back(w);
    // One already grey (or inside one made grey just before) stays as it was afterwards.
    for (QWidget* w : inputs) {
        if (!w->isEnabled()) continue;
        w->setEnabled(false);
        disabledWhileWorking_.emplace_back(w);
    }
}

// ---- The pages ----

std::span<const frmMultiEditWiz::PageRow> frmMultiEditWiz::Pages() {
    // Next walks the pages in this order; a page without work of its own just moves on.
    static constexpr PageRow kPages[] = {
        {Page::Welcome, "welcome", &frmMultiEditWiz::buildWelcomePage, nullptr, false},
        {Page::Folders, "folders", &frmMultiEditWiz::buildFoldersPage, &frmMultiEditWiz::nextOnFolders, true},
        {Page::Pictures, "pictures", &frmMultiEditWiz::buildPicturesPage, &frmMultiEditWiz::nextOnPictures,
         false},
        {Page::SizeAndType, "size and type", &frmMultiEditWiz::buildSizeAndTypePage,
         &frmMultiEditWiz::nextOnSizeAndType, true},
        {Page::Run, "ready and run", &frmMultiEditWiz::buildRunPage, &frmMultiEditWiz::nextOnRun, true},
        {Page::Finish, "finish", &frmMultiEditWiz::buildFinishPage, nullptr, false},
    };
    // Row and NextPage use a Page value directly as an index into this table. Inserting or moving
    // a row out of step with the enum would make them return another page's work, so the build
    // stops instead.
    static_assert(
        [] {
            for (size_t i = 0; i < std::size(kPages); ++i)
                if (kPages[i].page != static_cast<Page>(i)) return false;
            return true;
        }(),
        "one row a page, in the order of Page");
    return kPages;
}

// There is no search here: the page's enum value is its row number, which the static_assert in
// Pages guarantees for the rows of the table.
const frmMultiEditWiz::PageRow& frmMultiEditWiz::Row(Page page) {
    return Pages()[static_cast<size_t>(page)];
}

// The last page answers itself, so advancing from Finish stays on Finish and does not read past
// the table.
frmMultiEditWiz::Page frmMultiEditWiz::NextPage(Page page) {
    const size_t next = static_cast<size_t>(page) + 1;
    return next < Pages().size() ? Pages()[next].page : page;
}

// The mirror of NextPage: the first page answers itself, which keeps the index from going below
// zero.
frmMultiEditWiz::Page frmMultiEditWiz::PreviousPage(Page page) {
    return page == Pages().front().page ? page : Pages()[static_cast<size_t>(page) - 1].page;
}

const char* frmMultiEditWiz::PageName(Page page) {
    return Row(page).name;
}

std::ostream& operator<<(std::ostream& out, frmMultiEditWiz::Page page) {
    return out << frmMultiEditWiz::PageName(page);
}

// ---- Next ----

void frmMultiEditWiz::cmdNext_Click() {
    // The steps below call DoEvents, so another click on Next can arrive while one is still being
    // worked on. It ends here, as does a click that comes when the window is already waiting to
    // close.
    if (Busy() || unloadPending_) return;
    WizardBusy busy(*this);
    btnSkip->hide();
    // One lap handles one folder, so a tree is walked by this loop and not by nested clicks. With
    // three subfolders and no prompting, a click on the run page runs the root, then subfolders 1,
    // 2 and 3 in three more laps. After the last one nextSubfolder finds no fourth entry, the step
    // becomes Advance, and the finish page is shown.
    for (;;) {
        preamble();
        // Worked out anew in each lap, since nextSubfolder sets InSubfolderPass during the first
        // one. The root folder is therefore stepped through by hand even when its subfolders then
        // run without stopping.
        const bool autoPass = InSubfolderPass && !chkSubfolderPrompt->isChecked();
        if (CurrentStep == Page::Welcome && InSubfolderPass) {
            // A subfolder pass begins with the folders page's work.
            CurrentStep = Page::Folders;
            showPage(CurrentStep);
        } else {
            frmSubfolderNoPrmpt->setVisible(chkSubfoldersDo->isChecked() && !chkSubfolderPrompt->isChecked());
        }
        NextStep step = NextStep::Advance;
        // Chains pages within one click. IntoNextPage shows the following page and does its work
        // at once, IntoRun jumps to the run step without calling showPage, and the other results
        // end the chain.
        for (;;) {
            const auto work = Row(CurrentStep).next;
            step = work ? (this->*work)(autoPass) : NextStep::Advance;
            if (step == NextStep::IntoNextPage) {
                CurrentStep = NextPage(CurrentStep);
                showPage(CurrentStep);
            } else if (step == NextStep::IntoRun) {
                CurrentStep = Page::Run;
            } else {
                break;
            }
        }
        // runFolder has already put the next subfolder into the folder boxes and set the step to
        // Welcome, so the next lap starts there. Stay falls through both tests and leaves the
        // current page as it is.
        if (step == NextStep::NextFolder) continue;  // from the preamble
        if (step == NextStep::Advance) advance();
        return;
    }
}

// The checks come first because gather trusts the folder boxes they have tidied. In a subfolder
// pass gather does not answer NoPictures, so an empty subfolder cannot halt the walk through the
// tree.
frmMultiEditWiz::NextStep frmMultiEditWiz::nextOnFolders(bool autoPass) {
    if (!checkFolders()) return NextStep::Stay;
    const Gathered g = gather();
    if (g == Gathered::Stopped || g == Gathered::NoPictures || stopped()) return NextStep::Stay;
    if (g == Gathered::RunAtOnce) return NextStep::IntoRun;
    if (!autoPass) return NextStep::Advance;
    cmdNext->hide();
    cmdBack->hide();
    return NextStep::IntoNextPage;
}

frmMultiEditWiz::NextStep frmMultiEditWiz::nextOnPictures(bool autoPass) {
    // Subfolders may still hold pictures; a single folder's run would make nothing.
    if (!autoPass && !chkSubfoldersDo->isChecked() && lvDragDrop->topLevelItemCount() == 0) {
        Message("The picture list is empty, so there is nothing to do. Please add pictures to the list.");
        return NextStep::Stay;
    }
    // The run takes its names and captions from the rows filled here, so this has to happen before
    // the run page is reached, in unattended passes too.
    handOver();
    if (!autoPass) return NextStep::Advance;
    cmdNext->hide();
    cmdBack->hide();
    return NextStep::IntoNextPage;
}

frmMultiEditWiz::NextStep frmMultiEditWiz::nextOnSizeAndType(bool autoPass) {
    // This check also runs in each unattended pass. A setting it refuses stops the walk at this
    // page, with its message, before the folder is run.
    if (!checkSizePage()) return NextStep::Stay;
    if (InSubfolderPass) frmResize4->show();
    if (!autoPass) return NextStep::Advance;
    MultiWait->hide();
    return NextStep::IntoNextPage;
}

// The order of the questions matters: true means another folder is waiting. False can mean either
// that the work is finished or that it was cancelled, and stopped() tells these apart, so a
// cancelled run does not move to the finish page.
frmMultiEditWiz::NextStep frmMultiEditWiz::nextOnRun(bool) {
    if (runFolder()) return NextStep::NextFolder;
    if (stopped()) return NextStep::Stay;
    return NextStep::Advance;
}

void frmMultiEditWiz::advance() {
    // Lets waiting events through first, so that a click on Cancel made during the step takes
    // effect before the next page is shown.
    DoEvents(3);
    if (stopped()) return;
    CurrentStep = NextPage(CurrentStep);
    showPage(CurrentStep);
}

// Goes straight to the run for the folder on show, passing over the rest of the pictures page and
// the size page. Neither handOver nor checkSizePage is called on this way, so the run reads the
// folder list's rows as they are and the sizes as they stand in the boxes.
void frmMultiEditWiz::btnSkip_Click() {
    CurrentStep = Page::Run;
    cmdNext_Click();
}

// Brings flags, staging folder and visible controls into line with the chosen job at the start of
// each lap of cmdNext_Click. It runs before the page's work because checkFolders and gather read
// the target box that is filled here for mail and disc jobs.
void frmMultiEditWiz::preamble() {
    // cmdCancel_Click sets this flag, so it is cleared before new work begins.
    gBatchCancel = false;
    gMultiEditMode = true;
    for (QWidget* w : std::initializer_list<QWidget*>{lblCaptionSlide, txtCaption, btnAddCaption}) w->hide();
    const bool email = gMultiEditType == "Email";
    // "Email" and "Burn to CD/DVD" write into a folder of their own in the data folder.
    if (email) {
        frmFolderTgt->hide();
        chkSubfolder->hide();
        // The folder's kind is recognised by its path. A mail folder made on an earlier click is
        // used again, while an empty path or a folder left from a disc job leads to a new one.
        // Without this test each click on Next would make another folder.
        if (staging_.empty() || staging_.find("/mail-") == std::string::npos)
            staging_ = ModMail::NewMailFolder();
        txtTgtFolder->setText(QString::fromStdString(staging_));
    } else {
        chkSubfolder->show();
    }
    if (burning()) {
        // As for mail, but the folder must also still be on disk, so one that has disappeared is
        // replaced.
        if (staging_.empty() || staging_.find("/disc-") == std::string::npos || !fs::exists(staging_))
            staging_ = runfolders::Make(gDataFolder, "disc");
        txtTgtFolder->setText(QString::fromStdString(staging_));
        frmRename->show();
    }
    // The loop below decides the visibility of these controls for all jobs and so overrules what
    // was shown or hidden above. The target and the subfolder options are offered only when
    // copying to a folder of the user's own.
    const bool copy = cboselection->currentText() == "Copy to a folder on my computer" && !email;
    for (QWidget* w :
         std::initializer_list<QWidget*>{frmFolderTgt, chkSubfolder, chkSubfoldersDo, chkSubfolderPrompt})
        w->setVisible(copy);
    // Must follow the loop above, which would otherwise show the two subfolder boxes again. The
    // tick is removed as well as hidden, because later steps read the box and not its visibility.
    if (gMultiEditType == "Web") {
        chkSubfoldersDo->setChecked(false);
        chkSubfoldersDo->hide();
        chkSubfolderPrompt->hide();
    }
    if (CurrentStep == Page::Welcome) {
        txtpath->hide();
        // nextSubfolder sets the step back to Welcome, so with prompting on this is reached before
        // each subfolder. The effect and rotation chosen for one folder are thereby not carried
        // into the next.
        if (chkSubfolderPrompt->isChecked() && chkSubfoldersDo->isChecked()) {
            cboEffect->setCurrentText("None");
            ChkEffectApplyAll->setChecked(false);
            chkRotateAll->setChecked(false);
            Option1->setChecked(true);
        }
        MultiWait->setVisible(InSubfolderPass && !chkSubfolderPrompt->isChecked());
    }
}

// ---- Back ----

void frmMultiEditWiz::cmdBack_Click() {
    if (Busy()) return;
    if (Row(CurrentStep).backHidesBack) {
        cmdBack->hide();
        cmdCancel->show();
        cmdFinish->hide();
    }
    CurrentStep = PreviousPage(CurrentStep);
    if (CurrentStep == Page::Welcome) cmdBack->hide();
    showPage(CurrentStep);
    cmdNext->show();
    // A disc job writes to the staging folder, so there is no target to choose. The mail case
    // comes after this line because it has to hide the frame again.
    frmFolderTgt->setVisible(!burning());
    if (gMultiEditType == "Email") {
        for (QWidget* w :
             std::initializer_list<QWidget*>{frmFolderTgt, lblCaptionSlide, txtCaption, btnAddCaption})
            w->hide();
    }
}

// ---- Checks ----

bool frmMultiEditWiz::checkFolders() {
    // The buttons are shown even in an unattended pass, so that a failed check leaves the user a
    // way on. When the checks succeed there, nextOnFolders hides Next and Back again.
    cmdBack->show();
    cmdCancel->show();
    cmdNext->show();
    const QString source = txtSrcFolder->text();
    QString target = txtTgtFolder->text();
    if (!Exists(source)) {
        Message(
            "The folder you have chosen to resize pictures from does not appear to exist, please check to "
            "see that "
            "you have entered the correct path to the folder.");
        return false;
    }
    if (!Exists(target)) {
        Message(
            "The folder you have chosen to save the newly resized pictures too does not appear to exist, "
            "please "
            "check to see that you have entered the correct path to the folder");
        return false;
    }
    const QString name = txtRenameFiles->text();
    if (chkRename->isChecked() && name.isEmpty()) {
        Message("Please add a name in the New Name text box or uncheck Rename checkbox.");
        return false;
    }
    // Later code joins folder and file name without adding a separator and cuts one character off
    // the end for display, so the box and the global both have to end in a slash.
    if (!source.endsWith('/')) txtSrcFolder->setText(source + '/');
    gImageFolder = txtSrcFolder->text().toStdString();
    gTargetFolder = WithSlash(target).toStdString();
    // The same folder by another spelling (a link, "..", a second slash) is still the same folder.
    const QString canonicalSource = QFileInfo(QString::fromStdString(gImageFolder)).canonicalFilePath();
    // canonicalFilePath gives an empty string for a path it cannot resolve. Without the first
    // test, two unresolved folders would compare as equal and raise the warning for no reason.
    if (!canonicalSource.isEmpty() &&
        canonicalSource == QFileInfo(QString::fromStdString(gTargetFolder)).canonicalFilePath()) {
        const int answer = Message(
            "Warning! The Source folder is the same as the Target folder! You may overwrite your original "
            "files in "
            "this folder. Do you wish to proceed? Select 'Yes' to continue or 'No' to return to folder "
            "choices.",
            vb::vbYesNo);
        if (answer != vb::vbYes) return false;
    }
    // The name is checked even when it is not used for files, because it can also become a folder
    // below.
    if (!name.isEmpty()) {
        if (name.size() > 255) {
            Message("Name too long, please shorten and try again.");
            return false;
        }
        for (const QChar c : name) {
            const char16_t u = c.unicode();
            // Only unaccented letters, digits, hyphen, underscore and blank pass. This keeps
            // slashes and dots out, so the name stays a single path part: "Trip 2-a" is accepted,
            // while "a/b" and ".." are refused.
            const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                            u == '-' || u == '_' || u == ' ';
            if (!ok) {
                Message("The New Name contains characters that cannot be used to create files or folders.");
                return false;
            }
        }
    }
    if (chkSubfolder->isChecked() && !name.isEmpty()) {
        // Appended once: going back and on again does not nest a second folder of that name.
        const QString bare = paths::WithoutSlash(target.toStdString()).c_str();
        // With target "/out/" and name "trip" the bare path is "/out", so the target becomes
        // "/out/trip". On a second visit the path already ends in "/trip" and is left alone.
        if (!bare.endsWith('/' + name)) target = WithSlash(target) + name;
        // The box carries the changed target onward: gather and runFolder read the folder from it
        // again and replace the value gTargetFolder was given above.
        txtTgtFolder->setText(target);
        if (!Exists(target)) clsFileSystem().MakeDIR(target.toStdString());
        settings::SaveSetting(settings::kAppName, "Settings", "Rename Name", name.toStdString());
    }
    if (chkRename->isChecked() && !name.isEmpty()) {
        // Set back to 0 on each check, so the answer given for one folder does not shift the
        // numbering in another. If the highest number found is 12 and the user does not want to
        // overwrite, 12 goes to the engine as the start. If the user agrees to overwrite, it stays
        // 0. A disc job asks nothing, as it writes to its own staging folder.
        gRenameStartNumber = 0;
        const int highest = seamCheckNumbersInFolder(target);
        if (highest >= 1 && !burning()) {
            bool overwrite = false;
            if (!seamAskNewNameNumbering(highest, overwrite)) return false;
            if (!overwrite) gRenameStartNumber = highest;
        }
    }
    return true;
}

bool frmMultiEditWiz::checkSizePage() {
    // Parse follows the locale and gives no value for text that is not a number. This is tested
    // apart from zero, which counts as a number here and is left to the range check at the end.
    const auto number = [](QLineEdit* box) { return localenumbers::Parse(box->text()); };
    if (!number(txtHeight)) {
        Message("The Height value does not appear to be valid please check it and try again");
        return false;
    }
    if (!number(txtWidth)) {
        Message("The Width value does not appear to be valid please check it and try again");
        return false;
    }
    if (cboImageType->currentText().isEmpty()) {
        Message("The Image Type value does not appear to be valid please check it and try again");
        return false;
    }
    if (cboQuality->currentText().isEmpty()) {
        Message(
            "The the JPEG quick select quality value does not appear to be valid please check it and try "
            "again");
        return false;
    }
    // A JPEG quality is a whole number from 1 to 100.
    const auto quality = number(txtJPEGVal);
    // 85 passes, while 85.5 fails the comparison with its rounded-down value, and 0 and 101 fall
    // outside the limits. The first test must stay first, as the others read the value it makes
    // sure of.
    if (!quality || *quality != std::floor(*quality) || *quality < 1 || *quality > 100) {
        Message("The JPEG quality value does not appear to be valid please check it and try again");
        return false;
    }
    // Sizes that convert to nothing or to more than a picture can hold.
    const std::string range = batch::CheckSettings(RunSettings());
    // The settings are built by the same function that the run uses, so what is checked here is
    // what the engine will get. An empty answer means there is no objection.
    if (!range.empty()) {
        Message(QString::fromStdString(range));
        return false;
    }
    return true;
}

// ---- Gathering and hand-over ----

frmMultiEditWiz::Gathered frmMultiEditWiz::gather() {
    const QString source = WithSlash(txtSrcFolder->text());
    const QString target = WithSlash(txtTgtFolder->text());
    gImageFolder = source.toStdString();
    gTargetFolder = target.toStdString();
    // source always ends in a slash here, so exactly that character is cut off for display.
    txtpath->setText(source.chopped(1));
    txtpath->show();
    basThumbs::ShowSaveWait(true, "Getting images from source folder.");
    // Only the pass over the root lists the tree. The later passes must not, because the boxes
    // then hold a subfolder and the list and its position would start over. Both root paths end in
    // a slash, which nextSubfolder needs when it swaps one for the other.
    if (chkSubfoldersDo->isChecked() && !InSubfolderPass) {
        RootSourceFolder = txtSrcFolder->text();
        RootTargetFolder = target;
        gSubFolders = batch::ListSubFolders(RootSourceFolder.toStdString(), RootTargetFolder.toStdString());
        SubfolderIndex = 0;
    }
    frmMainFolders& folders = frmMainFolders::instance();
    folders.FillList();
    // A folder without pictures (of the filter's types) makes no run, nor does a tree of folders
    // without any.
    const bool tree = chkSubfoldersDo->isChecked();
    // An empty folder is accepted in two cases: during a subfolder pass, where the walk should
    // simply go on, and for a root whose subfolders hold pictures. The search through the
    // subfolders comes last, so it is made only when the cheaper tests leave the answer open.
    if (folders.Rows().Count() == 0 && !InSubfolderPass && !(tree && subfoldersHoldPictures())) {
        basThumbs::ShowSaveWait(false, "");
        txtpath->hide();
        const bool filtered = !FileFilterNotice().isEmpty();
        if (!tree)
            Message(filtered ? "The folder you have chosen holds no pictures of the types chosen in the "
                               "Advanced File Filter, so there is nothing to do."
                             : "The folder you have chosen holds no pictures, so there is nothing to do. "
                               "Please choose another folder.");
        else
            Message(filtered ? "The folder you have chosen and its subfolders hold no pictures of the types "
                               "chosen in the Advanced File Filter, so there is nothing to do."
                             : "The folder you have chosen and its subfolders hold no pictures, so there is "
                               "nothing to do. Please choose another folder.");
        return Gathered::NoPictures;
    }
    setWorking(true);
    basThumbs::ShowSaveWait(false, "");
    lvDragDrop->clear();
    // This is already true for the root folder of a run that will not stop for its subfolders,
    // while InSubfolderPass becomes true only after the root has been run. The lines further down
    // that test both mean the subfolders alone.
    const bool unattended = chkSubfoldersDo->isChecked() && !chkSubfolderPrompt->isChecked();
    if (!unattended) seamShowLoadingWindow();
    cmdAdd->show();
    BrowserRows& rows = folders.Rows();
    if (chkAutoLoad->isChecked()) {
        const int n = rows.Count();
        // With prompting on, an empty folder has nothing to show on the pictures page. It goes
        // straight to the run, which then leads on to the next subfolder.
        if (chkSubfolderPrompt->isChecked() && n == 0) {
            seamHideLoadingWindow();
            setWorking(false);
            return Gathered::RunAtOnce;
        }
        // Names are kept exactly as listed: blanks at either end are legal in a file name.
        std::vector<QString> names;
        // Copied out before the loop, which handles events between pictures and so should not
        // depend on the list staying unchanged.
        for (int i = 0; i < n; ++i) names.push_back(rows.Text(i));
        // The preview copies are made on worker threads ahead of the list; rows, bars, names
        // and Cancel still go one picture at a time in list order.
        if (!unattended) {
            std::vector<std::string> paths;
            for (const QString& name : names) paths.push_back(nativenames::ToBytes(source + name));
            previewCopies_.MakeAhead(paths);
        }
        for (int i = 0; i < n; ++i) {
            // Gives a click on Cancel or on the loading window the chance to be noticed between
            // two pictures. The two flags are therefore tested right after it.
            DoEvents();
            if (stopped()) {
                previewCopies_.StopAhead();
                seamHideLoadingWindow();
                return Gathered::Stopped;
            }
            // Unlike a stop, this ends just the loading: the rows added so far stay in the list
            // and the wizard carries on with them. The flag is cleared so that the next folder
            // loads in full.
            if (CancelAdding) {
                CancelAdding = false;
                break;
            }
            const QString& name = names[static_cast<size_t>(i)];
            if (!unattended) {
                // The window is looked up again for each picture because it can be closed while
                // events are handled.
                if (FrmMultiAdd* loading = FrmMultiAdd::Instance()) loading->ShowStep(i + 1, n);
                seamLoadingWindowAddImage(source + name);
            }
            AddPictureRow(name);
            // The way past the pages is offered only once the last picture is in the list, since
            // the run must not start on a list that is still growing.
            if (i == n - 1 && chkSubfolderPrompt->isChecked() && chkSubfoldersDo->isChecked()) {
                cmdBack->hide();
                btnSkip->show();
            }
        }
        previewCopies_.StopAhead();
    }
    seamHideLoadingWindow();
    // Without automatic loading the list has been cleared and stays empty up to here. The names go
    // to a window from which the user picks.
    if (!chkAutoLoad->isChecked()) {
        std::vector<QString> names;
        for (int i = 0; i < rows.Count(); ++i) names.push_back(rows.Text(i));
        seamShowAddingWindow(names);
    }
    setWorking(false);
    // A pass that runs on without stopping shows no page, so it loads no picture.
    if (lvDragDrop->topLevelItemCount() > 0 && !(unattended && InSubfolderPass))
        seamPreviewFirstPicture(source + lvDragDrop->topLevelItem(0)->text(0));
    // A pass of an unattended run over subfolders stores nothing: the run stores the tree's own
    // folders once, at its end.
    if (!(unattended && InSubfolderPass)) {
        const settings::Transaction lastFolders;
        settings::SaveSetting(settings::kAppName, "MultiEdit", "Source", txtSrcFolder->text().toStdString());
        // A path that begins with the staging folder is temporary, so it is not remembered as the
        // user's target. The earlier setting stays in place for the next copy job.
        if (staging_.empty() || txtTgtFolder->text().toStdString().rfind(staging_, 0) != 0)
            settings::SaveSetting(settings::kAppName, "MultiEdit", "Target",
                                  txtTgtFolder->text().toStdString());
    }
    return Gathered::Done;
}

bool frmMultiEditWiz::subfoldersHoldPictures() const {
    // Listed as the folder list lists the source: the same filter, the same files.
    FileListBox probe;
    probe.setPattern(frmFileFilter::Get().FilePattern());
    // The search ends at the first subfolder with a listed picture. A folder that cannot be opened
    // counts as empty.
    for (const std::string& folder : gSubFolders)
        if (probe.setExistingPath(QString::fromStdString(folder)) && probe.ListCount() > 0) return true;
    return false;
}

// The folder list's rows serve here as the channel to the run. They are emptied and refilled from
// the pictures page in that page's order, so pictures removed there are left out. listit later
// reads the name from each row's text and the caption from its tag.
void frmMultiEditWiz::handOver() {
    btnSkip->hide();
    BrowserRows& rows = frmMainFolders::instance().Rows();
    rows.Clear();
    basThumbs::ShowSaveWait(true, "Getting ready to resize images.");
    if (chkSubfoldersDo->isChecked() && !chkSubfolderPrompt->isChecked()) {
        const QList<QTreeWidgetItem*> chosen = lsvNPEffect->selectedItems();
        QTreeWidgetItem* effect = chosen.isEmpty() ? lsvNPEffect->currentItem() : chosen.first();
        // The panel's rotation applies whether or not an effect is chosen; without a chosen
        // effect the rows keep theirs. A turn or an effect given to a row on the pictures page
        // is kept: the panel's choice fills the rows left at "None" (every row of a subfolder
        // pass, which shows no page).
        QString rotation;
        if (optNPFlip->isChecked())
            rotation = "Flip";
        else if (optNPNone->isChecked())
            rotation = "None";
        else if (optNPLeft->isChecked())
            rotation = "Rotate Left";
        else if (optNPRight->isChecked())
            rotation = "Rotate Right";
        for (int i = 0; i < lvDragDrop->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = lvDragDrop->topLevelItem(i);
            // A row set to "Rotate Left" keeps it when the panel says "Flip", while a row at
            // "None" becomes "Flip". If none of the four buttons is ticked, the text is empty and
            // no row is touched.
            if (!rotation.isEmpty() && row->text(1) == "None") row->setText(1, rotation);
            if (effect && row->text(2) == "None") row->setText(2, effect->text(0));
        }
    }
    for (int i = 0; i < lvDragDrop->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvDragDrop->topLevelItem(i);
        rows.Add(row->text(0), RowCaption(row));
    }
    basThumbs::ShowSaveWait(false, "");
    setWorking(false);
    cmdBack->show();
    cmdCancel->show();
    cmdNext->show();
}

// ---- Runs ----

batch::BatchSettings frmMultiEditWiz::RunSettings() const {
    batch::BatchSettings s;
    s.sourceFolder = paths::WithSlash(gImageFolder);
    s.targetFolder = gTargetFolder;
    const QTreeWidgetItem* size = lsvQuickSize->currentItem();
    s.originalSize = size && size->text(0) == "Original Size";
    // A box that cannot be read counts as 0, so this function can be called at any time, even by
    // checkSizePage before a run is allowed. The numbers pass through the size conversion, so they
    // need not equal what was typed.
    s.width = setsizex(localenumbers::Parse(txtWidth->text()).value_or(0));
    s.height = setsizey(localenumbers::Parse(txtHeight->text()).value_or(0));
    s.keepAspect = chkAspectRatio->isChecked();
    s.forceSize = chkForceSize->isChecked();
    s.resample = chkResample->isChecked();
    s.type = batch::OutputTypeFromText(cboImageType->currentText().toStdString());
    // The quality box is the one source of the quality a run writes with.
    const double quality = localenumbers::Parse(txtJPEGVal->text()).value_or(0);
    // 85 is passed on as it is, while 85.5, 0, 101 or unreadable text all give 0, which lies
    // outside the valid range and so cannot be mistaken for a chosen quality.
    s.quality =
        quality == std::floor(quality) && quality >= 1 && quality <= 100 ? static_cast<int>(quality) : 0;
    // The name may still be in the box because it was used for a folder, so it reaches the engine
    // only when renaming is ticked.
    if (chkRename->isChecked()) s.newName = txtRenameFiles->text().toStdString();
    s.renameStart = gRenameStartNumber;
    // The run's own staging folder holds only its own files: they are replaced without a question.
    s.askOnClash = staging_.empty() || paths::WithSlash(gTargetFolder).rfind(staging_, 0) != 0;
    return s;
}

// Runs the engine over one folder and then does what the job needs afterwards. Its input is the
// rows left by handOver together with the rotation and effect columns of the pictures page. Its
// results go into the lists and totals that the finish page and Finish read.
void frmMultiEditWiz::listit() {
    if (gImageFolder.empty()) {
        DoEvents(3);
        return;
    }
    // batch::ListIt also leads here without passing through cmdNext_Click, so the busy mark is set
    // here as well.
    WizardBusy busy(*this);
    // This list covers the current folder only, whereas writtenPaths_, failures_ and runCount_ go
    // on growing over all folders of the tree.
    gBatchWrittenFiles.clear();
    gStepCancel = false;
    BrowserRows& handOver = frmMainFolders::instance().Rows();
    std::vector<std::string> names;
    std::vector<std::string> captions;
    for (int i = 0; i < handOver.Count(); ++i) {
        names.push_back(nativenames::ToBytes(handOver.Text(i)));
        captions.push_back(handOver.Tag(i).toStdString());
    }
    // These rows carry name, rotation and effect. JoinChoices brings them together with the
    // handed-over names, which decide what is run.
    std::vector<batch::BatchRow> listRows;
    for (int i = 0; i < lvDragDrop->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvDragDrop->topLevelItem(i);
        listRows.push_back(
            {nativenames::ToBytes(row->text(0)), row->text(1).toStdString(), row->text(2).toStdString()});
    }
    lblTotal->setText(QString::number(names.size()));
    RunPageProgress progress(*this);
    const batch::BatchResult result =
        engine_.Run(RunSettings(), batch::JoinChoices(names, listRows), &progress);
    // Only files really written are recorded, under the name they were written with.
    for (const std::string& path : result.written) {
        gBatchWrittenFiles.push_back(fs::path(path).filename().string());
        writtenPaths_.push_back(path);
    }
    failures_.insert(failures_.end(), result.failures.begin(), result.failures.end());
    runCount_.total += static_cast<int>(names.size());
    runCount_.written += static_cast<int>(result.written.size());
    runCount_.kept += static_cast<int>(result.skipped.size());
    runCount_.failed += static_cast<int>(result.failures.size());
    // Pictures finished before a cancel are already recorded and counted above, but a half-done
    // folder gets no slide show and is not mailed.
    if (result.cancelled || stopped()) return;

    DoEvents(2);
    // finishBurn puts file names directly behind this path, so it has to end in a slash.
    gTargetFolder = paths::WithSlash(gTargetFolder);
    gSlideShowFiles.clear();
    if (gMultiEditType == "Web" || gMultiEditType == "CD") {
        std::vector<slideshow::Slide> slides;
        // The written files can be fewer than the rows, so the caption is found through
        // writtenRows. If the second of three pictures fails, the written rows are 0 and 2, and
        // the second slide takes caption 2 and not caption 1.
        for (size_t k = 0; k < result.written.size(); ++k)
            slides.push_back({gBatchWrittenFiles[k], captions[result.writtenRows[k]]});
        if (!slideshow::MakeSlideShow(slides, gTargetFolder, gMultiEditType == "CD").complete)
            endFailedFolders_.push_back(gTargetFolder);
    } else if (gMultiEditType == "Email") {
        // Any result other than 0 means the mail program did not take the pictures. The folder is
        // noted so that the finish page can name it.
        if (ModMail::MailFolderFiles(gTargetFolder, gBatchWrittenFiles) != 0)
            endFailedFolders_.push_back(gTargetFolder);
    }
    DoEvents(3);
}

// Runs the folder in the boxes and answers true when another subfolder has been set up to follow.
// Otherwise it either prepares the finish page or, after a cancel, leaves the page as it is.
bool frmMultiEditWiz::runFolder() {
    frmRszingPics->show();
    cmdBack->hide();
    cmdFinish->hide();
    cmdNext->hide();
    cmdCancel->show();
    setWorking(true);
    gImageFolder = WithSlash(txtSrcFolder->text()).toStdString();
    gTargetFolder = txtTgtFolder->text().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{frmCD4, frmEmail4, frmResize4, frmWeb4}) w->hide();
    listit();
    setWorking(false);
    // Must come before the subfolder step, or a cancelled run would carry on with the next folder.
    if (stopped()) return false;
    if (chkSubfoldersDo->isChecked() && nextSubfolder()) return true;
    // By now nextSubfolder has replaced the boxes with the last subfolder's paths, so the folders
    // the user chose are saved from the copies that gather took.
    if (chkSubfoldersDo->isChecked()) {
        const settings::Transaction rootFolders;
        settings::SaveSetting(settings::kAppName, "MultiEdit", "Source", RootSourceFolder.toStdString());
        settings::SaveSetting(settings::kAppName, "MultiEdit", "Target", RootTargetFolder.toStdString());
    }
    prepareFinishPage();
    return false;
}

// Gives an immediate answer to Cancel while the engine is still busy. The button is greyed because
// one press is enough.
void frmMultiEditWiz::showStopping() {
    stopping_ = true;
    cmdCancel->setEnabled(false);
    lblStopping->show();
}

// Five pictures with 3 written, 1 failed and 1 kept give "3 of 5 pictures were written. 1 could
// not be written. 1 existing file was kept." Parts with a count of 0 are left out, and a run
// without pictures gets a sentence of its own.
QString frmMultiEditWiz::FinishCountText(const RunCount& count) {
    if (count.total == 0) return "There were no pictures to work on.";
    QString text = count.total == 1
                       ? QString("%1 of 1 picture was written.").arg(count.written)
                       : QString("%1 of %2 pictures were written.").arg(count.written).arg(count.total);
    if (count.failed > 0) text += QString(" %1 could not be written.").arg(count.failed);
    if (count.kept == 1) text += " 1 existing file was kept.";
    if (count.kept > 1) text += QString(" %1 existing files were kept.").arg(count.kept);
    return text;
}

bool frmMultiEditWiz::nextSubfolder() {
    InSubfolderPass = true;
    ++SubfolderIndex;
    // The index counts from 1 and 0 stands for the root, so subfolder 1 is entry 0 of the list.
    // With three entries the values 1 to 3 go on and 4 ends the walk.
    if (SubfolderIndex < 1 || SubfolderIndex > static_cast<int>(gSubFolders.size())) return false;
    const QString source = QString::fromStdString(gSubFolders[static_cast<size_t>(SubfolderIndex - 1)]);
    QString target = source;
    // Mirrors the tree under the target: with roots "/pics/" and "/out/", the folder "/pics/a/b"
    // is written to "/out/a/b". This works because both roots were stored with their final slash.
    target.replace(RootSourceFolder, RootTargetFolder);
    // Its parent was made by an earlier pass, so one level is enough.
    if (!Exists(target)) clsFileSystem().MakeDIR(target.toStdString());
    txtSrcFolder->setText(source);
    txtTgtFolder->setText(target);
    // Makes cmdNext_Click start over: preamble does its first-page work, and in a subfolder pass
    // the step then turns into Folders, which reads the boxes just filled.
    CurrentStep = Page::Welcome;
    cmdNext->show();
    return true;
}

// ---- Finish page, Finish and Cancel ----

void frmMultiEditWiz::prepareFinishPage() {
    cmdNext->hide();
    cmdBack->hide();
    cmdCancel->hide();
    cmdFinish->show();
    // Return finishes.
    cmdFinish->setFocus();
    MultiWait->hide();
    // Kept in a member because cmdFinish_Click needs the answer later, when the counts have been
    // cleared for the next run. It has to be taken before that clearing.
    nothingWritten_ = runCount_.written == 0;
    lblFinishCount->setText(FinishCountText(runCount_));
    lblFinishCount->show();
    runCount_ = {};
    // A run that wrote nothing has nothing to open or burn, and one whose mail or slide show
    // failed is not done: its page says so instead.
    const bool endFailed = !nothingWritten_ && !endFailedFolders_.empty();
    const bool done = !nothingWritten_ && !endFailed;
    frmNothingWritten->setVisible(nothingWritten_);
    frmEndFailed->setVisible(endFailed);
    if (endFailed) showEndFailed();
    endFailedFolders_.clear();
    // At most one of these four shows, since the job has one type, and none of them when nothing
    // was written or the mail or slide show failed.
    frmResizeFinish->setVisible(done && gMultiEditType == "Resize");
    frmWebFinish->setVisible(done && gMultiEditType == "Web");
    frmCDFinish->setVisible(done && gMultiEditType == "CD");
    frmEmailFinished->setVisible(done && gMultiEditType == "Email");
    frmNoXPBurn->hide();
    if (nothingWritten_) {
        frmFinishBurn->hide();
        frmFinishFolder->hide();
        // Nothing was written, so the choice is set to open nothing.
        optOpenNo->setChecked(true);
    } else if (gMultiEditType == "Email") {
        frmFinishBurn->hide();
        frmFinishFolder->hide();
    } else if (!burning()) {
        frmFinishBurn->hide();
        frmFinishFolder->show();
    } else {
        // The disc is offered only when it can be made.
        const bool writer = !DiscBurner::FindProgram("xorriso").empty();
        frmFinishBurn->setVisible(writer && done);
        if (!writer) {
            frmNoXPBurn->setText(
                "Your slide show cannot be burned: no disc writer is available (install xorriso).\nFinish "
                "keeps the files for the disc in this folder:\n" +
                nativenames::ReadableFromBytes(staging_));
            frmNoXPBurn->show();
        }
        frmFinishFolder->hide();
    }
    // Failures from all folders of the tree were collected by listit and are shown once here, so a
    // long run is not interrupted by a report per folder.
    batch::BatchResult all;
    all.failures = failures_;
    batch::ShowFailures(all, this);
    failures_.clear();
}

// Reads endFailedFolders_, so it must be called before prepareFinishPage empties that list. Each
// folder goes on a line of its own, and the wording follows whether there is one or several.
void frmMultiEditWiz::showEndFailed() {
    const bool mail = gMultiEditType == "Email";
    QString where = endFailedFolders_.size() == 1 ? " written to this folder:" : " written to these folders:";
    for (const std::string& folder : endFailedFolders_)
        where += "\n" + nativenames::ReadableFromBytes(paths::WithoutSlash(folder));
    lblEndFailedHeading->setText(mail ? "The pictures were not mailed" : "The slide show is incomplete");
    QString text = mail ? "Your mail program could not be opened with the pictures. They were" + where
                        : "Some files of the slide show could not be written. The pictures were" + where;
    // The disc is still offered: Finish makes it of the files there are.
    if (burning() && !DiscBurner::FindProgram("xorriso").empty())
        text += "\nFinish writes a disc image of the files that were written.";
    lblEndFailed->setText(text);
}

void frmMultiEditWiz::cmdFinish_Click() {
    if (Busy() || unloadPending_) return;
    WizardBusy busy(*this);
    SubfolderIndex = 0;
    basThumbs::ResetOverwritePrompts();
    // There may be no main window to return to, so each use below tests the pointer first.
    MainWindowServices* main = mainwindow_services::Get();
    if (gMultiEditType == "Email") {
        // The mail program still reads the pictures: the wizard only steps aside.
        hide();
        if (main) main->show();
        return;
    }
    if (nothingWritten_) {
        // Nothing to open or burn.
    } else if (burning()) {
        optOpenNo->setChecked(true);
        // A burn that failed has said why, and one cancelled closes the wizard: neither ends in
        // the success text.
        if (!finishBurn()) {
            // After a cancel, cmdCancel_Click has already asked for the window to close, so only a
            // failed burn closes it from here.
            if (!stopped()) unloadNow();
            return;
        }
    } else if (optOpenWinExplr->isChecked()) {
        basThumbs::ShowSaveWait(
            true, "Opening file manager folder with the newly resized images...\r\nPlease wait...");
        desktop::OpenFile(txtTgtFolder->text());
    } else if (optOpenCorvel->isChecked()) {
        basThumbs::ShowSaveWait(true, "Opening first image that was batch resized...\r\nPlease wait... ");
        // The file can have been moved or deleted since the run, so it is looked for again before
        // the main window is asked to open it.
        if (!gFirstBatchOutput.empty() && fs::is_regular_file(gFirstBatchOutput)) {
            // The main window's open asks about its changed picture first. The target folder is
            // listed and "Original Size" chosen only once it goes on, so that Esc there leaves
            // the window's folder, status bar and quick size as they were.
            if (main)
                main->openImageOnceAsked(QString::fromStdString(gFirstBatchOutput),
                                         [main, folder = txtTgtFolder->text()] {
                                             // The folder's text was copied into this callback
                                             // because the wizard unloads right after the request,
                                             // and its box may be gone when the main window goes
                                             // on.
                                             main->listFolder(folder);
                                             main->selectQuickSize("Original Size");
                                         });
            hide();
        }
    }
    basThumbs::ShowSaveWait(true, "Please wait, Finishing up after batch resizing pictures...");
    basThumbs::ShowSaveWait(false, "All Done!");
    DoEvents(3);
    unloadNow();
}

bool frmMultiEditWiz::finishBurn() {
    DiscBurner burner;
    burner.Prepare();
    for (const std::string& name : gBatchWrittenFiles) {
        burner.AddFile(gTargetFolder + name);
        DoEvents();
    }
    for (const std::string& name : gSlideShowFiles) burner.AddFile(gTargetFolder + name);
    // Adding the files lets events through, so a cancel is looked for here, before older images
    // are removed and the writing begins.
    if (stopped()) return false;
    // Images of earlier runs have had their day.
    runfolders::RemoveOld(gDataFolder, "disc", true);
    // Only Cancel stays live while the image is written; the bar shows how far it is.
    cmdFinish->hide();
    cmdCancel->show();
    setWorking(true);
    picBurnProgress->SetProgressBarValue(0, 100, 0, true);
    for (QWidget* w : std::initializer_list<QWidget*>{lblBurnProgress, picBurnProgress}) w->show();
    // The connection lasts for this one burn and is cut as soon as the writing returns. Left in
    // place, each further try would add another update of the same bar.
    const QMetaObject::Connection progress =
        connect(discWriter_, &DiscImageWriter::Progress, this,
                [this](int percent) { picBurnProgress->SetProgressBarValue(0, 100, percent, true); });
    const DiscBurner::Result result = discWriter_->Write(burner, staging_);
    disconnect(progress);
    for (QWidget* w : std::initializer_list<QWidget*>{lblBurnProgress, picBurnProgress}) w->hide();
    setWorking(false);
    // Cancelled: the half image is gone, and the staging folder goes with the wizard.
    if (result.cancelled || stopped()) return false;
    cmdCancel->hide();
    cmdFinish->show();
    if (!result.ok) {
        // Nothing is deleted: the files stay for another try.
        keepStaging_ = true;
        Message(QString::fromStdString(result.message + "\r\nThe files for the disc are kept in '" +
                                       staging_ + "'."),
                vb::vbOKOnly | vb::vbExclamation);
        return false;
    }
    // The image is complete, so the files it was made from are no longer needed. Clearing the path
    // makes preamble create a new folder for the next disc.
    sharedlinks::RemoveTree(staging_);
    staging_.clear();
    const QString image = QString::fromStdString(result.imagePath);
    const int answer = QuestionService::instance().msgBox(
        "The disc image was written to '" + image +
            "'. Burn it to a CD or DVD with your disc burning program.\r\n"
            "Would you like to open its folder?",
        vb::vbYesNo | vb::vbQuestion, QCoreApplication::applicationName(), this);
    if (answer == vb::vbYes) desktop::OpenFile(QFileInfo(image).absolutePath());
    return true;
}

// Unlike Next, Back and Finish, this does not turn away when the wizard is busy, since stopping
// work under way is its purpose. The flag is set before the window is asked to close, so the loops
// that look for a stop can end.
void frmMultiEditWiz::cmdCancel_Click() {
    basThumbs::ResetOverwritePrompts();
    gMultiEditMode = false;
    gBatchCancel = true;
    // A run answers at once and stays in sight while it stops; the window goes once the
    // picture under way is kept.
    if (engine_.Running()) showStopping();
    unloadNow();
}

void frmMultiEditWiz::btnPreviewSlideShow_Click() {
    OpenSlideShowIn(gTargetFolder, this);
}

namespace batch {
// Lets code outside the wizard start the run for the current folder. Without an open wizard it
// does nothing.
void ListIt() {
    if (frmMultiEditWiz* w = frmMultiEditWiz::Instance()) w->listit();
}
}  // namespace batch
