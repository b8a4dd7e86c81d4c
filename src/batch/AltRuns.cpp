#include "batch/AltRuns.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <functional>

#include "batch/ModMail.h"
#include "batch/PictureSteps.h"
#include "batch/RunFailures.h"
#include "batch/SlideShowView.h"
#include "batch/StepWindow.h"
#include "batch/WarningClashQuestion.h"
#include "platform/Globals.h"
#include "platform/HostRegistry.h"
#include "platform/Paths.h"
#include "platform/PictureCodec.h"
#include "platform/ReadStop.h"
#include "platform/RunFolders.h"
#include "platform/qt/QuestionService.h"

namespace altruns {

namespace {

// Whether the run ends here as Cancel ends it: by Cancel in its step window, or by a termination
// request, which stops the reads of its pictures and closes its step window unanswered. Either
// way nothing of the run's end is written, shown or sent.
bool RunEnds() {
    if (readstop::Stopped()) gStepCancel = true;
    return gStepCancel;
}

// Reads one picture of a run. A picture that cannot be read is named in a message when `report`
// is set, and the run leaves it out; a read the program's end stopped is no fault of the picture
// and ends the run (RunEnds) without a word.
bool LoadStepPicture(const std::string& path, Picture& picture, bool report) {
    if (codec::LoadPicture(path, picture) == GpStatus::Ok && !picture.isNull()) return true;
    if (report && !RunEnds())
        MsgBox(QString("The picture '%1' could not be read, so it was left out.")
                   .arg(QString::fromStdString(path)),
               vb::vbOKOnly | vb::vbExclamation);
    return false;
}

// Puts the picture into the window at the size the run fitted it to, frame and handle hidden.
void ShowPicture(StepWindow& w, const Picture& picture, QSize shown) {
    w.Image2->SetStretch(true);
    w.Image2->SetPicture(picture);
    w.Image2->resize(shown.expandedTo(QSize(1, 1)));
    w.Image2->show();
    w.Shape1->hide();
    w.Image3->hide();
}

// One step: Add runs `add`; the window is shown modally unless `honourAuto` and its
// do-not-prompt box say otherwise. The run's Add action never outlives the step.
void RunStep(StepWindow::Kind kind, bool honourAuto, std::function<void(StepWindow&)> add) {
    QPointer<StepWindow> w = &StepWindow::Get(kind);
    w->AddStep = std::move(add);
    w->hide();
    if (honourAuto && w->chkauto && w->chkauto->isChecked())
        w->Command1_Click();
    else
        QuestionService::instance().execDialog(*w);
    if (w) w->AddStep = nullptr;
}

// One step-window run at a time: a welcome dialog or a main-window entry reached while a run
// waits in its modal step window starts nothing.
class RunGuard {
public:
    RunGuard() : entered_(!running()) { running() = true; }
    ~RunGuard() {
        if (entered_) running() = false;
    }
    bool entered() const { return entered_; }

private:
    static bool& running() {
        static bool flag = false;
        return flag;
    }
    bool entered_;
};

void StartRun() {
    gBatchOutputFiles.clear();
    gStepCancel = false;
    gBatchSavedCount = 0;
}

// Form1's Add: the picture saved by the engine's rules; what was written joins the page with
// the caption typed.
void SaveForSlideShow(StepWindow& w, const std::string& source, const std::string& folder,
                      const batch::BatchSettings& settings, std::vector<slideshow::Slide>& slides) {
    const batch::BatchResult result = SaveStep(source, w.Image2->size(), folder, settings, gBatchSavedCount);
    const std::string caption = w.txtCaption->text().toStdString();
    for (const std::string& path : result.written)
        slides.push_back({std::filesystem::path(path).filename().string(), caption});
    gBatchSavedCount += result.savedCount;
    batch::ShowFailures(result, &w);
}

void ShowEndWindow() {
    frmSlideShowView* end = frmSlideShowView::Get();
    QuestionService::instance().execDialog(*end);
}

}  // namespace

void Register(AltRunHost* host) {
    HostRegistry<AltRunHost>::Register(host);
}

AltRunHost* Host() {
    return HostRegistry<AltRunHost>::Get();
}

batch::BatchResult SaveStep(const std::string& sourcePath, QSize shown, const std::string& folder,
                            batch::BatchSettings settings, int number) {
    const std::filesystem::path source(sourcePath);
    settings.sourceFolder = source.has_parent_path() ? paths::WithSlash(source.parent_path().string()) : "";
    settings.targetFolder = folder;
    settings.originalSize = false;
    settings.width = shown.width();
    settings.height = shown.height();
    settings.keepAspect = false;
    settings.forceSize = false;
    settings.renameStart += number;
    settings.workers = 1;
    batch::BatchResult result;
    const std::string problem = batch::CheckSettings(settings);
    if (!problem.empty()) {
        result.failures.push_back(source.filename().string() + ": " + problem);
        return result;
    }
    batch::WarningClashQuestion question;
    batch::BatchEngine engine(question);
    return engine.Run(settings, {batch::BatchRow{source.filename().string()}});
}

void ViewIt(AltRunHost& host) {
    const RunGuard guard;
    if (!guard.entered()) return;
    if (!host.PictureOnShow()) {
        MsgBox("No pictures found please open a folder with pictures in it.");
        return;
    }
    host.RefreshSizeFields();
    gOutputFolder = paths::WithSlash(gDataFolder);
    StartRun();
    const std::string folder = host.StripFolder();
    std::vector<slideshow::Slide> slides;
    for (const std::string& name : host.StripNames()) {
        gCurrentFile = folder + name;
        StepWindow& w = StepWindow::Get(StepWindow::Kind::SlideViewer);
        w.Image2->SetPicture({});
        Picture picture;
        if (LoadStepPicture(gCurrentFile, picture, true)) {
            ShowPicture(w, picture, host.FitPicture(picture, {}));
            RunStep(StepWindow::Kind::SlideViewer, true, [&slides](StepWindow& s) {
                const std::string path = picturesteps::SaveShownPicture(
                    s.Image2->GetPicture(), s.Image2->width(), s.Image2->height(), s.txtQuality->text(),
                    gCurrentFile, gOutputFolder);
                // Only a file that was written is named on the page.
                if (!path.empty()) {
                    const std::string written = picturesteps::OutputName(gCurrentFile);
                    slides.push_back({written, s.txtCaption->text().toStdString()});
                    gBatchOutputFiles += picturesteps::SlideViewerOption(written, s.txtCaption->text());
                }
                ++gBatchSavedCount;
                s.txtCaption->clear();
            });
        }
        if (RunEnds()) return;
    }
    if (StepWindow* w = StepWindow::IfLoaded(StepWindow::Kind::SlideViewer)) w->chkauto->setChecked(false);
    // The end window calls the show ready for viewing: a show that does not play has said why.
    if (slideshow::MakeSlideShow(slides, gOutputFolder, false).plays) ShowEndWindow();
}

void listitCD(AltRunHost& host) {
    const RunGuard guard;
    if (!guard.entered()) return;
    if (!host.PictureOnShow()) return;
    host.RefreshSizeFields();
    if (!host.ChooseOutputFolder() || gOutputFolder.empty()) return;
    gOutputFolder = paths::WithSlash(gOutputFolder);
    StartRun();
    const batch::BatchSettings settings = host.SaveSettings();
    const std::string folder = host.StripFolder();
    std::vector<slideshow::Slide> slides;
    for (const std::string& name : host.StripNames()) {
        gCurrentFile = folder + name;
        StepWindow& w = StepWindow::Get(StepWindow::Kind::Form1);
        Picture picture;
        if (LoadStepPicture(gCurrentFile, picture, true)) {
            ShowPicture(w, picture, host.FitPicture(picture, {}));
            w.txtCaption->clear();
            RunStep(StepWindow::Kind::Form1, false, [&](StepWindow& s) {
                SaveForSlideShow(s, gCurrentFile, gOutputFolder, settings, slides);
            });
        }
        if (RunEnds()) return;
    }
    // The disc files that are there are copied; nothing is started from the disc, so a show
    // without them still plays.
    if (slideshow::MakeSlideShow(slides, gOutputFolder, true).plays) ShowEndWindow();
}

void listitWeb(AltRunHost& host) {
    const RunGuard guard;
    if (!guard.entered()) return;
    host.RefreshSizeFields();
    StepWindow::Get(StepWindow::Kind::Form1);
    if (gImageFolder.empty()) return;
    StartRun();
    const batch::BatchSettings settings = host.SaveSettings();
    const std::string imageFolder = paths::WithSlash(gImageFolder);
    std::vector<slideshow::Slide> slides;
    for (const slideshow::Slide& row : host.HandOverList()) {
        StepWindow& w = StepWindow::Get(StepWindow::Kind::Form1);
        const QSize target = host.WizardTargetSize().expandedTo(QSize(1, 1));
        w.Image2->resize(target);
        w.Picture1->resize(target);
        Picture picture;
        // A picture that cannot be read is passed over; the run goes on.
        if (LoadStepPicture(imageFolder + row.name, picture, false)) {
            ShowPicture(w, picture, host.FitPicture(picture, target));
            gBatchFile = imageFolder + row.name;
            w.txtCaption->setText(QString::fromStdString(row.caption));
            RunStep(StepWindow::Kind::Form1, true,
                    [&](StepWindow& s) { SaveForSlideShow(s, gBatchFile, gTargetFolder, settings, slides); });
        }
        if (RunEnds()) return;
    }
    slideshow::MakeSlideShow(slides, gTargetFolder, false);
}

void MultiBatch(AltRunHost& host) {
    const RunGuard guard;
    if (!guard.entered()) return;
    if (!host.PictureOnShow()) return;
    host.RefreshSizeFields();
    StartRun();
    // Every run mails only its own pictures, from a folder of its own that stays a day for the
    // mail program; older ones go now.
    runfolders::RemoveOld(gDataFolder, "mail", false);
    const std::string mailFolder = ModMail::NewMailFolder();
    MailMessage message;
    const std::string folder = host.StripFolder();
    for (const std::string& name : host.StripNames()) {
        gCurrentFile = folder + name;
        StepWindow& w = StepWindow::Get(StepWindow::Kind::MultiEmail);
        Picture picture;
        if (LoadStepPicture(gCurrentFile, picture, true)) {
            host.RefreshSizeFields();
            w.txtQuality->setText(QString::number(host.WizardQuality()));
            ShowPicture(w, picture, host.FitPicture(picture, {}));
            host.StretchMainPicture();
            RunStep(StepWindow::Kind::MultiEmail, false, [&](StepWindow& s) {
                picturesteps::AddEmailPicture(s.Image2->GetPicture(), s.Image2->width(), s.Image2->height(),
                                              s.txtQuality->text(), mailFolder, message);
                ++gBatchSavedCount;
            });
        }
        if (RunEnds()) return;
    }
    ModMail::MapiSignOn();
    const int16_t status = ModMail::SendMail(message);
    // The outcome is told and the program stays.
    MsgBox(ModMail::StatusMessage(status, message.AttachmentCount, message),
           status == 0 ? vb::vbOKOnly : vb::vbOKOnly | vb::vbExclamation);
}

batch::BatchResult RunEngine(AltRunHost& host) {
    const RunGuard guard;
    if (!guard.entered()) return {};
    batch::BatchSettings settings = host.SaveSettings();
    settings.sourceFolder = paths::WithSlash(gImageFolder);
    settings.targetFolder = gTargetFolder;
    batch::BatchResult result;
    const std::string problem = batch::CheckSettings(settings);
    if (!problem.empty()) {
        MsgBox(QString::fromStdString(problem), vb::vbOKOnly | vb::vbExclamation);
        return result;
    }
    std::vector<std::string> names;
    for (const slideshow::Slide& row : host.HandOverList()) names.push_back(row.name);
    batch::WarningClashQuestion question;
    batch::BatchEngine engine(question);
    result = engine.Run(settings, batch::JoinChoices(names, {}));
    batch::ShowFailures(result, nullptr);
    return result;
}

}  // namespace altruns
