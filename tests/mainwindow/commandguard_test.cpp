// One command at a time in the real main window: every command that changes the picture, the
// untouched copy, the history or a file is started inside the event pump of every other one and
// must be refused there, leaving the running command to finish whole. And the commands that
// change the untouched copy never leave it changed without its undo step.
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "MainWindowFixture.h"
#include "mainwindow/ResizeRules.h"
#include "output/frmMakeItFit.h"
#include "platform/Settings.h"
#include "shell/QuickSizes.h"
#include "support/TestSupport.h"

using namespace mwtest;
namespace fs = std::filesystem;

namespace {

struct Command {
    const char* name;
    std::function<void(MainWindowTest&, frmVesk&)> run;
    // What the user does before the command starts (opening its window, filling its fields).
    std::function<void(frmVesk&)> prepare = {};
};

class CommandGuardTest : public MainWindowTest {
protected:
    std::string pics() const { return home.folder() + "pics/"; }

    // A folder of three pictures; a.png is opened and made 20 x 15, so there is a step to undo.
    void Start() {
        QuestionService::instance().clear();
        fs::create_directories(pics());
        for (const auto& [name, w, h, seed] : {std::tuple{"a.png", 64, 48, 1}, std::tuple{"b.png", 48, 40, 2},
                                               std::tuple{"c.png", 50, 30, 3}}) {
            const Picture p = Pattern(w, h, seed);
            ASSERT_EQ(codec::SavePng(pics() + name, View(p)), GpStatus::Ok);
        }
        for (const auto& entry : fs::directory_iterator(pics()))
            if (entry.path().filename() != "a.png" && entry.path().filename() != "b.png" &&
                entry.path().filename() != "c.png")
                fs::remove(entry.path());
        gPictureChanged = false;
        window->OpenImage(QString::fromStdString(pics() + "a.png"));
        ASSERT_EQ(gCurrentFile, pics() + "a.png");
        window->cboScale->setCurrentText("Pixels");
        window->lblNewWidth->setText("20");
        window->lblNewHeight->setText("15");
        window->btnUpdate_Click();
        ASSERT_EQ(CanvasSize(), QSize(20, 15));
        ASSERT_EQ(window->UndoMax(), 2);
    }

    // Everything a command could leave half done.
    struct State {
        std::string current;
        int undoStep = 0, undoMax = 0;
        bool changed = false;
        std::string untouched;
        std::vector<uint8_t> canvas;
        size_t questions = 0;
        std::vector<std::string> files;
        bool operator==(const State&) const = default;
    };
    State Snapshot() const {
        State s{gCurrentFile,
                window->UndoStep(),
                window->UndoMax(),
                gPictureChanged,
                testsupport::readFile(frmVesk::UntouchedCopyPath()),
                window->Canvas->DIB.hDIB() ? Rgb(window->Canvas->DIB) : std::vector<uint8_t>{},
                QuestionService::instance().history().size(),
                {}};
        for (const auto& entry : fs::directory_iterator(pics())) s.files.push_back(entry.path().filename());
        std::sort(s.files.begin(), s.files.end());
        return s;
    }

    // The picture on screen is the untouched copy at the size on screen, and the last step of
    // the history holds that copy.
    void ExpectWhole() {
        Picture untouched;
        ASSERT_EQ(codec::LoadPicture(frmVesk::UntouchedCopyPath(), untouched), GpStatus::Ok);
        const QSize shown = CanvasSize();
        if (shown == QSize(untouched.width, untouched.height))
            EXPECT_EQ(Rgb(window->Canvas->DIB), Rgb(untouched));
        else
            EXPECT_EQ(Rgb(window->Canvas->DIB), ExpectedResize(shown.width(), shown.height()));
        ASSERT_GE(window->UndoStep(), 1);
        EXPECT_EQ(testsupport::readFile(window->UndoStepPath(window->UndoStep() - 1)),
                  testsupport::readFile(frmVesk::UntouchedCopyPath()));
    }
};

void AnswerSaveAs(const QString& name) {
    QuestionService::instance().queueDialog([name](QDialog& d) {
        auto* types = d.findChild<QComboBox*>("fileTypeCombo");
        types->setCurrentIndex(3);  // PNG
        emit types->textActivated(types->itemText(3));
        TypeName(d, name);
        d.accept();
        return d.result();
    });
}

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands{
        {"open",
         [](MainWindowTest& t, frmVesk& w) {
             (void)t;
             w.OpenImage(QString::fromStdString(fs::path(gCurrentFile).parent_path().string() + "/b.png"));
         }},
        {"preset",
         [](MainWindowTest&, frmVesk& w) {
             // Inside another command only the click arrives; the row stays as that command needs it.
             if (!w.Resizing()) w.SelectQuickSize("AOL Messenger Icon");
             w.cboQuickSize_Click();
         }},
        {"typed size",
         [](MainWindowTest&, frmVesk& w) {
             w.lblNewWidth->setText("30");
             w.lblNewHeight->setText("22");
             w.btnUpdate_Click();
         }},
        {"filter", [](MainWindowTest&, frmVesk& w) { w.mnuNegative_Click(); }},
        {"turn", [](MainWindowTest&, frmVesk& w) { w.QuarterTurn(true); }},
        {"undo", [](MainWindowTest&, frmVesk& w) { w.Undo(); }},
        {"next", [](MainWindowTest&, frmVesk& w) { w.btnNext_Click(); }},
        {"thumbnail", [](MainWindowTest&, frmVesk& w) { w.optThumb_Click(0); }},
        {"save as",
         [](MainWindowTest&, frmVesk& w) {
             AnswerSaveAs("saved");
             w.Export(QString());
         }},
        {"close", [](MainWindowTest&, frmVesk& w) { w.mnuClose_Click(); }},
        {"make it fit",
         [](MainWindowTest&, frmVesk&) {
             if (frmMakeItFit* fit = frmMakeItFit::IfLoaded()) fit->btnMakeFit_Click();
         },
         [](frmVesk& w) {
             w.mnumakeitfit_Click();
             frmMakeItFit* fit = frmMakeItFit::IfLoaded();
             fit->cboScale->setCurrentText("Pixels");
             fit->txtFileSize->setText("1024");
             fit->cboFileSize->setCurrentText("KB");
             for (QLineEdit* field : {fit->txtWidth, fit->txtHeight}) field->setText("32");
             for (QLineEdit* field : {fit->txtWidthMin, fit->txtHeightMin}) field->setText("8");
         }},
    };
    return commands;
}

}  // namespace

TEST_F(CommandGuardTest, ACommandStartedInsideAnotherIsRefusedAndTheFirstFinishesWhole) {
    for (const Command& outer : Commands()) {
        if (std::string(outer.name) == "typed size" || std::string(outer.name) == "close") continue;
        for (const Command& inner : Commands()) {
            SCOPED_TRACE(std::string(inner.name) + " inside " + outer.name);
            Start();
            if (HasFatalFailure()) return;
            bool ran = false, busy = false;
            State before, after;
            if (outer.prepare) outer.prepare(*window);
            QTimer::singleShot(0, window, [&] {
                ran = true;
                busy = window->Resizing();
                if (inner.prepare) inner.prepare(*window);
                before = Snapshot();
                inner.run(*this, *window);
                after = Snapshot();
            });
            if (std::string(outer.name) == "save as") AnswerSaveAs("outer");
            outer.run(*this, *window);
            QCoreApplication::processEvents();
            ASSERT_TRUE(ran);
            EXPECT_TRUE(busy) << "the outer command lets events run while it holds the guard";
            EXPECT_TRUE(before == after) << "the inner command changed something";
            ExpectWhole();
            // What the outer command alone makes.
            const std::string name = outer.name;
            std::string expectedFile = pics() + "a.png";
            if (name == "open" || name == "next") expectedFile = pics() + "b.png";
            if (name == "save as") expectedFile = pics() + "outer.png";
            EXPECT_EQ(gCurrentFile, expectedFile);
            if (name == "undo") {
                EXPECT_EQ(CanvasSize(), QSize(64, 48));
            }
            if (name == "preset") {
                EXPECT_EQ(CanvasSize(), QSize(48, 36));
            }
            if (name == "make it fit") {
                EXPECT_EQ(CanvasSize(), QSize(32, 24));
            }
            if (frmMakeItFit* fit = frmMakeItFit::IfLoaded()) delete fit;
            QuestionService::instance().clear();
        }
    }
}

// A preset stored as 0 x 0 passes no check of its own: applying it after a quick filter or a
// turn is refused, and the change must not stay without its undo step.
TEST_F(CommandGuardTest, AChangeWhoseSizeIsRefusedIsUndone) {
    for (const char* change : {"filter", "turn"}) {
        SCOPED_TRACE(change);
        Start();
        settings::SaveSetting(settings::kAppName, "Custom Sizes", "Zero", "Zero;Pixels;0;0");
        QuickSizes::AddRow(window->cboQuickSize, "Zero", "0", "0", "Pixels");
        window->SelectQuickSize("Zero");
        ASSERT_EQ(window->SelectedQuickSize(), "Zero");
        gPictureChanged = false;
        QuestionService::instance().clear();
        const State before = Snapshot();
        const QString originalRow = window->QuickSizeRow("Original Size")->text(1);
        if (std::string(change) == "filter")
            window->mnuNegative_Click();
        else
            window->QuarterTurn(true);
        State after = Snapshot();
        ASSERT_EQ(mwtest::Messages().size(), 1u);
        EXPECT_EQ(mwtest::Messages()[0], ResizeRules::SizeRangeMessage());
        after.questions = before.questions;
        EXPECT_TRUE(before == after) << "the copy, the picture and the history are as before";
        EXPECT_EQ(window->QuickSizeRow("Original Size")->text(1), originalRow);
    }
}

// Opening writes the new untouched copy before the old history goes: when it cannot be written
// the former picture, copy and history stay, with the work-folder message.
TEST_F(CommandGuardTest, AnOpenWhoseUntouchedCopyCannotBeWrittenKeepsEverything) {
    Start();
    const Picture big = Pattern(400, 300, 9);
    ASSERT_EQ(codec::SavePng(pics() + "big.png", View(big)), GpStatus::Ok);
    gPictureChanged = false;
    const State before = Snapshot();
    QuestionService::instance().clear();
    {
        // The 400 x 300 copy is larger than any file may now be.
        testsupport::FileSizeLimit limit(100 * 1024);
        window->OpenImage(QString::fromStdString(pics() + "big.png"));
    }
    ASSERT_EQ(mwtest::Messages().size(), 1u);
    EXPECT_EQ(mwtest::Messages()[0],
              "The changed picture could not be written to the work folder; it stays as it was.");
    State after = Snapshot();
    after.questions = before.questions;
    EXPECT_TRUE(before == after);
    for (int step = 0; step < window->UndoMax(); ++step) EXPECT_TRUE(fs::exists(window->UndoStepPath(step)));
    window->Undo();
    EXPECT_EQ(CanvasSize(), QSize(64, 48)) << "the history still works";
}
