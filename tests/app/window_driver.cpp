// Runs the program as its main does, with the program's own handling of termination requests,
// and opens one of its windows the way its commands do:
//   lumarind_window_driver <window>
// It prints "READY" once that window is open and its events run, so that a test can send a
// termination request into it, and "SHOWN <class> <ns>" for every window shown, with the time
// on the monotonic clock, so that the test can tell a window shown after its request. A burn
// also prints "PART <path>", the half image its disc writer writes, and a run whose write is
// held prints "BEGUN <index>" for each picture that begins once that write is let go. A message
// box is printed as "MESSAGE <text>" and answered with its default button, as a user would, or
// with the button of the next caption in LUMARIND_DRIVER_ANSWERS (captions split by commas), the
// caption "Esc" standing for the Esc key.
// It expects fresh user folders (HOME, XDG_*) and writes its pictures there.
#include <time.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "../batch/EngineWatch.h"
#include "GradientPicture.h"
#include "app/Termination.h"
#include "batch/FrmMultiAdd.h"
#include "batch/StepWindow.h"
#include "batch/frmMultiEditWiz.h"
#include "browsers/frmMain.h"
#include "controls/CandyButton.h"
#include "controls/DibImage.h"
#include "controls/ucCanvas.h"
#include "editor/EditingSurface.h"
#include "editor/frmCrop.h"
#include "editor/frmPaint.h"
#include "editor/frmZoom.h"
#include "effects/fFilter.h"
#include "effects/frmColorBal.h"
#include "effects/frmContrast.h"
#include "effects/frmFish.h"
#include "effects/frmWarp.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/clsMainCommands.h"
#include "mainwindow/frmVesk.h"
#include "output/frmICO.h"
#include "output/frmMakeItFit.h"
#include "platform/DiscBurner.h"
#include "platform/PictureCodec.h"
#include "platform/qt/ProgramEnd.h"
#include "platform/qt/QuestionService.h"
#include "shell/basThumbsMain.h"

namespace fs = std::filesystem;

namespace {

void Say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

long long MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Reports every window shown, and answers every message box with the next of the answers given,
// else with its default button.
class ShowWatch : public QObject {
public:
    ShowWatch() : answers_(qEnvironmentVariable("LUMARIND_DRIVER_ANSWERS").split(',', Qt::SkipEmptyParts)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
            Say(QString("SHOWN %1 %2").arg(o->metaObject()->className()).arg(MonotonicNs()));
            if (auto* box = qobject_cast<QMessageBox*>(o)) {
                Say("MESSAGE " + box->text().replace('\n', ' '));
                const QString caption = answers_.isEmpty() ? QString() : answers_.takeFirst();
                QTimer::singleShot(0, box, [box, caption] {
                    if (caption == "Esc") {
                        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                        QCoreApplication::sendEvent(box, &esc);
                        return;
                    }
                    QAbstractButton* answer = box->defaultButton();
                    for (QAbstractButton* b : box->buttons())
                        if (!caption.isEmpty() && b->text().remove('&') == caption) answer = b;
                    if (answer) answer->click();
                });
            }
        }
        return false;
    }

private:
    QStringList answers_;
};

// A folder of `count` pictures for the wizard.
QString PictureFolder(const QString& name, int count, int w, int h) {
    const QDir home = QDir::home();
    home.mkpath(name);
    const QString first = home.filePath(name + "/picture-0.png");
    testsupport::WriteGradientPicture(first, w, h);
    for (int i = 1; i < count; ++i)
        QFile::copy(first, home.filePath(QString("%1/picture-%2.png").arg(name).arg(i)));
    return home.filePath(name) + "/";
}

bool Shown(QWidget* w) {
    return w && w->isVisible();
}

template <typename T>
bool ModalIs() {
    return dynamic_cast<T*>(QApplication::activeModalWidget()) != nullptr;
}

frmPaint* Editor() {
    frmPaint* editor = frmPaint::IfLoaded();
    return Shown(editor) ? editor : nullptr;
}

// A short stroke of the editor's pencil.
void Scribble(frmPaint* editor) {
    EditingSurface* s = editor->surface;
    s->picPaint_MouseDown(1, 0, 5, 5);
    s->picPaint_MouseMove(1, 0, 60, 40);
    s->picPaint_MouseUp(1, 0, 60, 40);
}

// The wizard of `mode` on its folders page with the two folders typed.
frmMultiEditWiz* WizardAtFolders(const QString& mode, const QString& source, const QString& target) {
    mdlGeneral::OpenMultiEditWizard(mode);
    frmMultiEditWiz* wizard = frmMultiEditWiz::Instance();
    if (!wizard) return nullptr;
    wizard->cmdNext_Click();
    wizard->txtSrcFolder->setText(source);
    wizard->txtTgtFolder->setText(target);
    return wizard;
}

// Presses Next until the finish page; a page that stays ends the presses.
void NextToFinish(frmMultiEditWiz* wizard) {
    for (int i = 0; i < 10 && frmMultiEditWiz::Instance() == wizard &&
                    wizard->CurrentStep != frmMultiEditWiz::Page::Finish;
         ++i)
        wizard->cmdNext_Click();
}

// How one window is opened: `open` runs the command (it may not return while the window is
// modal); `ready` is asked again and again meanwhile, may take further steps, and says when the
// window is there with its events running.
struct Window {
    std::function<void(frmVesk&)> open;
    std::function<bool(frmVesk&)> ready;
};

// A run whose third picture's write is held while `end` ends the program, after the wizard's
// Cancel when `cancel`; the write goes on once `end` has returned. "READY" comes from there.
Window WizardWritingThen(bool cancel, std::function<void(frmVesk&)> end) {
    return {[cancel, end](frmVesk& main) {
                const QString source = PictureFolder("run-in", 12, 600, 450);
                QDir::home().mkpath("run-out");
                const EngineWatch watch(2, [&main, cancel, end] {
                    frmMultiEditWiz* wizard = frmMultiEditWiz::Instance();
                    if (cancel && wizard) wizard->cmdCancel_Click();
                    end(main);
                    Say("READY");
                });
                if (frmMultiEditWiz* wizard =
                        WizardAtFolders("Resize", source, QDir::home().filePath("run-out/")))
                    NextToFinish(wizard);
            },
            [](frmVesk&) { return false; }};
}

// The paint editor holding a stroke, then `between` (a command of the main window) when given,
// then `end` (the main window's close box, File > Exit, or the editor's own close), whose
// questions are answered as LUMARIND_DRIVER_ANSWERS says. When the program stays, it prints what
// is open ("KEPT main=<0|1> editor=<0|1> changed=<0|1> stroke=<0|1>"), then "READY".
Window EditorChangedThen(std::function<void(frmVesk&)> end, std::function<void(frmVesk&)> between = {}) {
    auto ended = std::make_shared<bool>(false);
    return {[](frmVesk& w) { w.Image2_DblClick(); },
            [end, between, ended](frmVesk& main) {
                frmPaint* editor = Editor();
                // Once only: the program may still be ending when this is asked again.
                if (!editor || *ended) return false;
                *ended = true;
                Scribble(editor);
                const QImage drawn = editor->surface->Picture();
                if (between) between(main);
                end(main);
                if (!main.isVisible()) return false;
                frmPaint* kept = Editor();
                Say(QString("KEPT main=1 editor=%1 changed=%2 stroke=%3")
                        .arg(int(kept == editor))
                        .arg(int(gEditorChanged))
                        .arg(int(kept && kept->surface->Picture() == drawn)));
                return true;
            }};
}

std::map<QString, Window> Windows() {
    static bool scribbled = false, warping = false;
    return {
        {"editor", {[](frmVesk& w) { w.Image2_DblClick(); }, [](frmVesk&) { return Editor() != nullptr; }}},
        {"editor-changed",
         {[](frmVesk& w) { w.Image2_DblClick(); },
          [](frmVesk&) {
              frmPaint* editor = Editor();
              if (editor && !scribbled) {
                  Scribble(editor);
                  scribbled = true;
              }
              return editor != nullptr;
          }}},
        {"editor-warping",
         {[](frmVesk& w) {
              w.OpenImage(QDir::home().filePath("large-picture.png"));
              w.Image2_DblClick();
          },
          [](frmVesk&) {
              frmPaint* editor = Editor();
              if (!editor) return false;
              frmWarp* warp = frmWarp::Existing();
              if (!Shown(warp)) {
                  editor->surface->mnuWarp_Click();
                  return false;
              }
              if (!warping) {
                  warping = true;
                  warp->cboTransformation->setCurrentIndex(1);
                  warp->btnOK_Click();
              }
              return warp->Busy();
          }}},
        {"crop",
         {[](frmVesk& w) { w.btnCropQuick_Click(); }, [](frmVesk&) { return Shown(frmCrop::IfLoaded()); }}},
        {"zoom",
         {[](frmVesk& w) {
              frmZoom::Get()->LoadPicture(DibToQImage(w.Canvas->DIB));
              frmZoom::Get()->show();
          },
          [](frmVesk&) { return Shown(frmZoom::IfLoaded()); }}},
        {"filter-browser",
         {[](frmVesk& w) { w.mnuFilterBrowser_Click(); }, [](frmVesk&) { return ModalIs<fFilter>(); }}},
        {"colour-balance",
         {[](frmVesk& w) { w.Image6_Click(); }, [](frmVesk&) { return Shown(frmColorBal::Existing()); }}},
        {"contrast",
         {[](frmVesk& w) { w.Image7_Click(); }, [](frmVesk&) { return Shown(frmContrast::Existing()); }}},
        {"fish-eye",
         {[](frmVesk& w) { w.Image2_DblClick(); },
          [](frmVesk&) {
              frmPaint* editor = Editor();
              if (editor && !frmFish::Existing()) editor->surface->OpenFishEye();
              return Shown(frmFish::Existing());
          }}},
        {"warp",
         {[](frmVesk& w) { w.Image2_DblClick(); },
          [](frmVesk&) {
              frmPaint* editor = Editor();
              if (editor && !frmWarp::Existing()) editor->surface->mnuWarp_Click();
              return Shown(frmWarp::Existing());
          }}},
        {"make-it-fit",
         {[](frmVesk& w) { w.btnMakeFit_Click(); },
          [](frmVesk&) { return Shown(frmMakeItFit::IfLoaded()); }}},
        {"icon-creator",
         {[](frmVesk&) { basThumbs::hooks().toolBarButtonClick("IconCreator"); },
          [](frmVesk&) { return ModalIs<frmICO>(); }}},
        {"wizard",
         {[](frmVesk&) { mdlGeneral::OpenMultiEditWizard("Resize"); },
          [](frmVesk&) { return Shown(frmMultiEditWiz::Instance()); }}},
        {"wizard-running",
         {[](frmVesk&) {
              // Many small pictures: the run lasts, and little of it waits on the disk.
              const QString source = PictureFolder("run-in", 60, 600, 450);
              QDir::home().mkpath("run-out");
              if (frmMultiEditWiz* wizard =
                      WizardAtFolders("Resize", source, QDir::home().filePath("run-out/")))
                  NextToFinish(wizard);
          },
          [](frmVesk&) {
              frmMultiEditWiz* wizard = frmMultiEditWiz::Instance();
              return wizard && wizard->Busy() && !QDir(QDir::home().filePath("run-out")).isEmpty(QDir::Files);
          }}},
        // A run whose third picture's write, and every later picture's start, is held until the
        // request has been taken up: the main window has closed and the window thread lets
        // events run again.
        {"wizard-writing",
         {[](frmVesk& main) {
              const QString source = PictureFolder("run-in", 12, 600, 450);
              QDir::home().mkpath("run-out");
              const EngineWatch watch(
                  2,
                  [&main] {
                      Say("READY");
                      QEventLoop loop;
                      QTimer poll;
                      QObject::connect(&poll, &QTimer::timeout, [&] {
                          if (!main.isVisible()) loop.quit();
                      });
                      poll.start(5);
                      loop.exec();
                  },
                  3, [](size_t index) { Say(QString("BEGUN %1").arg(index)); });
              if (frmMultiEditWiz* wizard =
                      WizardAtFolders("Resize", source, QDir::home().filePath("run-out/")))
                  NextToFinish(wizard);
          },
          [](frmVesk&) { return false; }}},
        {"wizard-burning",
         {[](frmVesk&) {
              const QString source = PictureFolder("disc-in", 2, 120, 90);
              QDir::home().mkpath("disc-out");
              frmMultiEditWiz* wizard = WizardAtFolders("CD", source, QDir::home().filePath("disc-out/"));
              if (!wizard) return;
              NextToFinish(wizard);
              Say(QString::fromStdString("PART " + DiscBurner::ImagePathFor(wizard->StagingFolder()) +
                                         ".part"));
              wizard->cmdFinish_Click();
          },
          [](frmVesk&) {
              frmMultiEditWiz* wizard = frmMultiEditWiz::Instance();
              return wizard && wizard->Busy() && !wizard->StagingFolder().empty() &&
                     fs::exists(DiscBurner::ImagePathFor(wizard->StagingFolder()) + ".part");
          }}},
        {"step-window",
         {[](frmVesk&) { QuestionService::instance().execDialog(StepWindow::Get(StepWindow::Kind::Form1)); },
          [](frmVesk&) { return ModalIs<StepWindow>(); }}},
        {"loading-window",
         {[](frmVesk&) {
              mdlGeneral::OpenMultiEditWizard("Resize");
              if (frmMultiEditWiz* wizard = frmMultiEditWiz::Instance()) FrmMultiAdd::Load(*wizard).show();
          },
          [](frmVesk&) { return Shown(FrmMultiAdd::Instance()); }}},
        {"folder-browser",
         {[](frmVesk& w) { w.mnuBrowse_Click(); },
          [](frmVesk&) { return QApplication::activeModalWidget() != nullptr; }}},
        {"picture-browser",
         {[](frmVesk&) { frmMain::instance().Show(); },
          [](frmVesk&) {
              for (QWidget* top : QApplication::topLevelWidgets())
                  if (top->isVisible() && top->inherits("PictureBrowserWindow")) return true;
              return false;
          }}},
        // A command that keeps the window thread to itself and lets no events run: for a minute,
        // as a hung one, and for 3.5 s, as a long filter on a large picture.
        {"window-thread-busy",
         {[](frmVesk&) {
              Say("READY");
              std::this_thread::sleep_for(std::chrono::minutes(1));
          },
          [](frmVesk&) { return false; }}},
        {"window-thread-busy-briefly",
         {[](frmVesk&) {
              Say("READY");
              std::this_thread::sleep_for(std::chrono::milliseconds(3500));
          },
          [](frmVesk&) { return false; }}},
        // The program ends by itself: through the main window's close box, or File > Exit.
        {"close", {[](frmVesk& w) { w.close(); }, [](frmVesk&) { return false; }}},
        {"exit", {[](frmVesk& w) { w.mnuExit_Click(); }, [](frmVesk&) { return false; }}},
        {"editor-changed-close", EditorChangedThen([](frmVesk& w) { w.close(); })},
        {"editor-changed-exit", EditorChangedThen([](frmVesk& w) { w.mnuExit_Click(); })},
        // The same after a quarter turn of the main window's picture ("Left" on its side panel).
        {"editor-changed-turn-close",
         EditorChangedThen([](frmVesk& w) { w.close(); }, [](frmVesk& w) { w.btnRotateLeft_Click(); })},
        {"editor-changed-turn-exit", EditorChangedThen([](frmVesk& w) { w.mnuExit_Click(); },
                                                       [](frmVesk& w) { w.btnRotateLeft_Click(); })},
        {"editor-changed-turn-editor-close",
         EditorChangedThen([](frmVesk&) { Editor()->close(); }, [](frmVesk& w) { w.btnRotateLeft_Click(); })},
        // The same while a run writes a picture, stopped by Cancel or not.
        {"wizard-cancelled-close", WizardWritingThen(true, [](frmVesk& w) { w.close(); })},
        {"wizard-cancelled-exit", WizardWritingThen(true, [](frmVesk& w) { w.mnuExit_Click(); })},
        {"wizard-writing-exit", WizardWritingThen(false, [](frmVesk& w) { w.mnuExit_Click(); })},
        {"open-dialog",
         {[](frmVesk& w) { w.btnOpen_Click(); },
          [](frmVesk&) { return QApplication::activeModalWidget() != nullptr; }}},
        {"save-dialog",
         {[](frmVesk& w) { w.btnSave_Click(); },
          [](frmVesk&) { return QApplication::activeModalWidget() != nullptr; }}},
    };
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lumarind");
    QApplication::setQuitOnLastWindowClosed(false);
    termination::Watch();
    const std::map<QString, Window> windows = Windows();
    const auto it = argc > 1 ? windows.find(argv[1]) : windows.end();
    if (it == windows.end()) {
        std::fprintf(stderr, "usage: lumarind_window_driver <window>\n");
        return 2;
    }
    const Window window = it->second;
    testsupport::WriteGradientPicture(QDir::home().filePath("test-picture.png"), 640, 480);
    if (it->first == "editor-warping")
        testsupport::WriteGradientPicture(QDir::home().filePath("large-picture.png"), 4000, 3000);
    ShowWatch watch;
    app.installEventFilter(&watch);
    InstallMainWindow();
    if (!basThumbs::Main()) {
        std::fprintf(stderr, "the program did not start\n");
        return 2;
    }
    frmVesk* main = frmVesk::Instance();
    if (!main) {
        std::fprintf(stderr, "no main window\n");
        return 2;
    }
    main->OpenImage(QDir::home().filePath("test-picture.png"));
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window.ready(*main)) return;
        poll.stop();
        Say("READY");
    });
    QTimer::singleShot(0, [&] {
        poll.start();
        window.open(*main);
    });
    app.exec();
    return programend::EndOfProgram();
}
