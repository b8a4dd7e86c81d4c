// The command handler of the real main window: where each key and each tool-bar button leads,
// the late-bound call by name, the quarter turns on the untouched copy, Exit through the
// window's close, e-mail after the save question, the wizard's mode and the icon creator.
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QToolBar>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>

#include "MainWindowFixture.h"
#include "batch/MailStandIn.h"
#include "editor/frmPaint.h"
#include "mainwindow/MainWindowGlobals.h"
#include "mainwindow/clsMainCommands.h"
#include "output/PictureBox.h"
#include "output/SaverObject.h"
#include "output/frmMakeItFit.h"
#include "platform/AtomicFile.h"
#include "platform/PictureFormats.h"
#include "platform/Settings.h"
#include "shell/basThumbs.h"
#include "shell/frmSaveWait.h"
#include "support/NodeFiles.h"
#include "support/ScriptedWindow.h"

using namespace mwtest;

namespace {

// A picture turned a quarter turn as shown on screen (rows top-down here, bottom-up in memory).
Picture Turned(const Picture& p, bool clockwise) {
    Picture t;
    t.width = p.height;
    t.height = p.width;
    t.bitsPerPixel = 32;
    t.bits.resize(p.bits.size());
    const auto offset = [](const Picture& pic, int col, int row) {
        return (static_cast<size_t>(pic.height - 1 - row) * pic.width + col) * 4;
    };
    for (int row = 0; row < t.height; ++row)
        for (int col = 0; col < t.width; ++col) {
            const size_t from =
                clockwise ? offset(p, row, p.height - 1 - col) : offset(p, p.width - 1 - row, col);
            std::copy_n(p.bits.begin() + from, 4, t.bits.begin() + offset(t, col, row));
        }
    return t;
}

Picture Untouched() {
    Picture p;
    EXPECT_EQ(codec::LoadPicture(frmVesk::UntouchedCopyPath(), p), GpStatus::Ok);
    return p;
}

class MainCommandsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        window->CreateMainCommands();
        basThumbs::SetSaveWaitAlphaObserver([this](int) {
            if (frmSaveWait* wait = basThumbs::SaveWaitWindow()) {
                const QString text = wait->lblMsg->text();
                if (waitTexts.isEmpty() || waitTexts.last() != text) waitTexts << text;
            }
        });
    }
    void TearDown() override {
        basThumbs::SetSaveWaitAlphaObserver(nullptr);
        MainWindowTest::TearDown();
    }
    void Run(const QString& key) { gMainCommands->CallByName("ToolBar_ButtonClick", key); }
    QStringList Row(const QString& key) const {
        QTreeWidgetItem* row = window->QuickSizeRow(key);
        return row ? QStringList{row->text(1), row->text(2)} : QStringList{};
    }
    // Where a command led outside the window: the mail program was started, the community
    // window was shown. Each is forgotten by Forget().
    bool Mailed() const { return mail.ran(); }
    static bool CommunityShown() {
        const auto& history = QuestionService::instance().history();
        return std::any_of(history.begin(), history.end(),
                           [](const auto& q) { return q.kind == "frmForums"; });
    }
    void Forget() {
        std::filesystem::remove(mail.bin.file("args"));
        QuestionService::instance().clear();
    }
    // The user's mail program is this recording stand-in in every test.
    mailtest::MailStandIn mail;
    QStringList waitTexts;
};

// Each command is seen by where it leads outside the window (the mail program, the community
// window) and by what it does to the window (`effect`, given the picture's size before).
struct KeyCase {
    const char* key;
    bool mails;
    bool community;
    std::function<void(frmVesk&, QSize)> effect;
};

void LastQuestionIs(const char* kind, const char* title = nullptr) {
    const auto& history = QuestionService::instance().history();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back().kind, kind);
    if (title) {
        EXPECT_EQ(history.back().title, title);
    }
}

void ExpectTurned(frmVesk& w, QSize before) {
    EXPECT_EQ(QSize(w.Canvas->DIB.Width(), w.Canvas->DIB.Height()), before.transposed());
}

const KeyCase kKeys[] = {
    {"Browse", false, false, [](frmVesk&, QSize) { LastQuestionIs("mDialogEx", "Open"); }},
    {"Edit", false, false,
     [](frmVesk&, QSize) {
         ASSERT_NE(frmPaint::IfLoaded(), nullptr);
         EXPECT_TRUE(frmPaint::IfLoaded()->isVisible());
     }},
    {"Refresh", false, false,
     [](frmVesk& w, QSize) {
         ASSERT_EQ(gFolderFiles.size(), 2u);
         EXPECT_EQ(w.optThumb.size(), 2u) << "the strip was built again from the folder's list";
     }},
    {"btnCreate", false, false, [](frmVesk& w, QSize) { mwtest::ExpectWizardOpened("Resize", &w); }},
    {"btnSlideShow", false, false, [](frmVesk& w, QSize) { mwtest::ExpectWizardOpened("Web", &w); }},
    {"makeitfit", false, false,
     [](frmVesk&, QSize) {
         ASSERT_NE(frmMakeItFit::IfLoaded(), nullptr);
         delete frmMakeItFit::IfLoaded();
     }},
    {"Email", true, false, {}},
    {"Community", false, true, [](frmVesk&, QSize) { LastQuestionIs("frmForums"); }},
    {"RotateRight", false, false, ExpectTurned},
    {"RotateLeft", false, false, ExpectTurned},
    {"IconCreator", false, false, [](frmVesk&, QSize) { LastQuestionIs("frmICO"); }},
    {"rotateright", false, false, {}},
    {"Exit ", false, false, {}},
    {"", false, false, {}},
};

}  // namespace

TEST_F(MainCommandsTest, EveryKeyReachesItsCommand) {
    const std::string opened = OpenPattern(40, 30);
    // The folder's list as a browse leaves it, for the strip's rebuild.
    WritePicture("second.png", Pattern(40, 30, 2));
    gFolderFiles = {std::filesystem::path(opened).filename().string(), "second.png"};
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.key);
        Forget();
        gPictureChanged = false;
        const QSize before = CanvasSize();
        Run(c.key);
        EXPECT_EQ(Mailed(), c.mails);
        EXPECT_EQ(CommunityShown(), c.community);
        if (c.effect) c.effect(*window, before);
        EXPECT_EQ(basThumbs::SaveWaitWindow(), nullptr);
    }
}

TEST_F(MainCommandsTest, TheToolBarCarriesTheTenDesignedButtons) {
    struct Button {
        const char* caption;
        const char* key;
        const char* tip;
    };
    const Button design[] = {
        {"Open", "Browse", "Select a folder with pictures to open in Lumarind"},
        {"Edit", "Edit", "Open selected image in Lumarind Image Editor"},
        {"Multi Resize", "btnCreate", "Quick Optimizer - resizes multiple images."},
        {"Slide Show", "btnSlideShow", "Create a web slide show of your pictures"},
        {"Make It Fit", "makeitfit", ""},
        {"Email ", "Email", "Email resized image"},
        {"Community", "Community", "Go to Lumarind Community"},
        {"Rotate Left", "RotateLeft", "Rotates image 90 degrees to the left"},
        {"Rotate Right", "RotateRight", "Rotates image 90 degrees to the right"},
        {"Icon Creator", "IconCreator", "ICON Creator - Creates an icon out of the current picture"},
    };
    ASSERT_EQ(window->tbrButtons.size(), std::size(design));
    OpenPattern(40, 30);
    for (size_t i = 0; i < std::size(design); ++i) {
        QAction* a = window->tbrButtons[i];
        SCOPED_TRACE(design[i].key);
        EXPECT_EQ(a->text(), design[i].caption);
        EXPECT_EQ(a->data().toString(), design[i].key);
        // An action without a tool tip of its own shows its caption.
        EXPECT_EQ(a->toolTip(), *design[i].tip ? design[i].tip : design[i].caption);
        EXPECT_TRUE(window->tbrMain->actions().contains(a));
        Forget();
        gPictureChanged = false;
        const QSize before = CanvasSize();
        a->trigger();
        const auto expected = std::find_if(std::begin(kKeys), std::end(kKeys),
                                           [&](const KeyCase& k) { return QString(k.key) == design[i].key; });
        ASSERT_NE(expected, std::end(kKeys));
        EXPECT_EQ(Mailed(), expected->mails);
        EXPECT_EQ(CommunityShown(), expected->community);
        if (expected->effect) expected->effect(*window, before);
    }
}

TEST_F(MainCommandsTest, TheHandlerIsCalledByNameAndAMissingNameFailsAsAMissingMember) {
    EXPECT_TRUE(gMainCommands->HasMember("ToolBar_ButtonClick"));
    try {
        gMainCommands->CallByName("ToolBarButtonClick", "Edit");
        FAIL() << "no error raised";
    } catch (const LateBindingError& e) {
        EXPECT_EQ(e.number(), 438);
    }
    EXPECT_FALSE(Mailed());
    EXPECT_FALSE(CommunityShown());
}

TEST_F(MainCommandsTest, RightTurnTurnsTheUntouchedCopyAndExchangesTheSizes) {
    OpenPattern(40, 30);
    const Picture opened = Untouched();
    const int steps = window->UndoStep();
    waitTexts.clear();
    window->btnRotateRight_Click();
    EXPECT_EQ(CanvasSize(), QSize(30, 40));
    const Picture turned = Untouched();
    ASSERT_EQ(QSize(turned.width, turned.height), QSize(30, 40));
    EXPECT_EQ(Rgb(turned), Rgb(Turned(opened, true)));
    EXPECT_EQ(Rgb(window->Canvas->DIB), Rgb(turned));
    EXPECT_EQ(Row("Original Size"), QStringList({"30", "40"}));
    EXPECT_TRUE(gPictureChanged);
    EXPECT_EQ(window->UndoStep(), steps + 1);
    EXPECT_EQ(gUndoTable[window->UndoStep()][0], "Quick Size");
    EXPECT_EQ(waitTexts, QStringList({"Rotating image Right...", "Image rotated."}));
    EXPECT_EQ(basThumbs::SaveWaitWindow(), nullptr);
}

TEST_F(MainCommandsTest, LeftTurnTurnsCounterClockwiseAndDropsTheOldRotateFile) {
    OpenPattern(40, 30);
    const Picture opened = Untouched();
    testsupport::writeFile(gWorkFolder + "rotate.bmp", "old");
    waitTexts.clear();
    window->btnRotateLeft_Click();
    EXPECT_FALSE(std::filesystem::exists(gWorkFolder + "rotate.bmp"));
    EXPECT_EQ(CanvasSize(), QSize(30, 40));
    EXPECT_EQ(Rgb(Untouched()), Rgb(Turned(opened, false)));
    EXPECT_EQ(waitTexts, QStringList({"Rotating image left...", "Image rotated."}));
    EXPECT_EQ(basThumbs::SaveWaitWindow(), nullptr);
}

TEST_F(MainCommandsTest, FourTurnsEitherWayGiveBackTheIdenticalCopy) {
    OpenPattern(40, 30);
    const std::string original = testsupport::readFile(frmVesk::UntouchedCopyPath());
    window->btnRotateLeft_Click();
    window->btnRotateRight_Click();
    EXPECT_EQ(testsupport::readFile(frmVesk::UntouchedCopyPath()), original);
    for (const char* key : {"RotateRight", "RotateLeft"}) {
        SCOPED_TRACE(key);
        for (int i = 0; i < 4; ++i) Run(key);
        EXPECT_EQ(testsupport::readFile(frmVesk::UntouchedCopyPath()), original);
        EXPECT_EQ(CanvasSize(), QSize(40, 30));
        EXPECT_EQ(Row("Original Size"), QStringList({"40", "30"}));
    }
}

TEST_F(MainCommandsTest, TurnAppliesTheExchangedCustomSize) {
    OpenPattern(40, 30);
    window->SetQuickSizeRow("Custom", "20", "10", "Pixels");
    Pick("Custom");
    window->btnRotateRight_Click();
    EXPECT_EQ(Row("Custom"), QStringList({"10", "20"}));
    const QSize shown = CanvasSize();
    EXPECT_LE(shown.width(), 10);
    EXPECT_LE(shown.height(), 20);
    EXPECT_EQ(Rgb(window->Canvas->DIB), ExpectedResize(shown.width(), shown.height()));
    // The untouched copy itself is turned at full size.
    const Picture turned = Untouched();
    EXPECT_EQ(QSize(turned.width, turned.height), QSize(30, 40));
}

TEST_F(MainCommandsTest, ATurnWithoutAPictureChangesNothing) {
    window->SetQuickSizeRow("Custom", "20", "10", "Pixels");
    Run("RotateRight");
    EXPECT_FALSE(gPictureChanged);
    EXPECT_EQ(Row("Custom"), QStringList({"20", "10"}));
    EXPECT_EQ(basThumbs::SaveWaitWindow(), nullptr);
    EXPECT_EQ(window->UndoStep(), 0);
}

TEST_F(MainCommandsTest, ExitAsksTheSaveQuestionAndAStoppedSaveKeepsTheWindow) {
    OpenPattern(20, 12);
    auto& qs = QuestionService::instance();
    gPictureChanged = true;
    qs.queueAnswer(vb::vbYes);  // the Save dialog that follows is cancelled
    Run("Exit");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].startsWith("The picture appears to have changed."));
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(window->isVisible());

    qs.clear();
    qs.queueAnswer(vb::vbNo);
    Run("Exit");
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainCommandsTest, EmailAsksTheSaveQuestionFirst) {
    OpenPattern(20, 12);
    auto& qs = QuestionService::instance();
    gPictureChanged = true;
    qs.queueAnswer(vb::vbYes);  // the save is cancelled: no mail
    window->btnEmail_Click();
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_FALSE(Mailed());

    qs.queueAnswer(vb::vbNo);
    window->btnEmail_Click();
    // The save question, then what the mail hand-over reports.
    ASSERT_EQ(Messages().size(), 3u);
    EXPECT_EQ(Messages()[2].toStdString(), "Your mail program was opened with 1 picture attached.");
    EXPECT_TRUE(Mailed());
}

namespace {

// Answers the icon creator as it is, then its Save dialog with `target`, on fresh questions.
void AnswerIconCreator(const std::string& target) {
    auto& qs = QuestionService::instance();
    qs.clear();
    qs.queueDialog([](QDialog& d) {
        d.accept();
        return d.result();
    });
    qs.queueDialog([target](QDialog& d) {
        mwtest::TypeName(d, QString::fromStdString(target));
        d.accept();
        return d.result();
    });
}

}  // namespace

// The icon creator's save onto a link to a device everyone may write, Yes to the question that it
// exists: refused with a message that says it is no picture file, and the device stays a device.
TEST_F(MainCommandsTest, TheIconCreatorNeverReplacesADevice) {
    OpenPattern(48, 48);
    const std::string device = home.file("zero"), link = home.file("planted.ico");
    if (!testsupport::MakeDevice(device, 1, 5, 0666)) GTEST_SKIP() << "no device node can be made here";
    std::filesystem::create_symlink(device, link);
    const testsupport::Node before = testsupport::NodeAt(device);
    auto& qs = QuestionService::instance();
    AnswerIconCreator(link);
    qs.queueAnswer(vb::vbYes);
    Run("IconCreator");
    ASSERT_FALSE(qs.history().empty());
    EXPECT_EQ(qs.history().back().text, "Failed to save the picture to the file: '" +
                                            QString::fromStdString(link) + "'\nNot a picture file");
    EXPECT_EQ(testsupport::NodeAt(device), before);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// The icon creator's save that the system refuses says why, on the message's second line as
// every saver's does: a folder the user may not write in (held by its immutable attribute for
// root, which the system refuses as not permitted), a folder that is a file, and a name ending in
// "/" where no folder stands, which gets no extension. Nothing is written.
TEST_F(MainCommandsTest, TheIconCreatorsFailedSaveSaysWhy) {
    OpenPattern(48, 48);
    std::filesystem::create_directories(home.file("locked"));
    testsupport::LockedFolder locked(home.file("locked"));
    testsupport::writeFile(home.file("plain"), "a file, not a folder");
    struct Case {
        std::string target;
        const char* reason;
        bool possible;
    };
    const Case cases[] = {
        {home.file("locked/y.ico"), ::geteuid() == 0 ? "Operation not permitted" : "Permission denied",
         locked.effective()},
        {home.file("plain/y.ico"), "Not a directory", true},
        {home.file("newdir/"), "Is a directory", true},
    };
    for (const Case& c : cases) {
        if (!c.possible) continue;
        SCOPED_TRACE(c.target);
        auto& qs = QuestionService::instance();
        AnswerIconCreator(c.target);
        Run("IconCreator");
        ASSERT_FALSE(qs.history().empty());
        EXPECT_EQ(qs.history().back().text.toStdString(),
                  "Failed to save the picture to the file: '" + c.target + "'\n" + c.reason);
    }
    EXPECT_TRUE(std::filesystem::is_empty(home.file("locked")));
    EXPECT_FALSE(std::filesystem::exists(home.file("newdir")));
}

// The reason is the failed write's own, however the window thread writes other files between the
// failure and the message (a settings store, a work file): the icon creator, and File > Save as
// an icon or a PNG, keep it.
TEST_F(MainCommandsTest, AFailedSaveKeepsItsReasonWhileOtherFilesAreWritten) {
    OpenPattern(48, 48);
    testsupport::writeFile(home.file("plain"), "a file, not a folder");
    const std::string target = home.file("plain/y.ico");
    QTimer otherWrites;
    QObject::connect(&otherWrites, &QTimer::timeout,
                     [this] { atomicfile::WriteBytes(home.file("other.txt"), "written meanwhile"); });
    otherWrites.start(0);
    auto& qs = QuestionService::instance();
    AnswerIconCreator(target);
    Run("IconCreator");
    ASSERT_FALSE(qs.history().empty());
    EXPECT_EQ(qs.history().back().text.toStdString(),
              "Failed to save the picture to the file: '" + target + "'\nNot a directory");

    // File > Save as an icon (the creator, then the icon saver) and as PNG: between the failure
    // and the message the save-wait window fades out, which lets the window thread work.
    for (const codec::Format type : {codec::Format::Ico, codec::Format::Png}) {
        const std::string saved = home.file("plain/z") + pictureformats::DotExtension(type);
        SCOPED_TRACE(saved);
        qs.clear();
        const int index = mwtest::SaveDialogIndex(type);
        testsupport::QueueFor("mDialogEx", [index, saved](QDialog& d) {
            auto* types = d.findChild<QComboBox*>("fileTypeCombo");
            types->setCurrentIndex(index);
            emit types->activated(index);
            emit types->textActivated(types->itemText(index));
            mwtest::TypeName(d, QString::fromStdString(saved));
            d.accept();
            return d.result();
        });
        if (type == codec::Format::Ico) qs.queueDialog([](QDialog& d) {
            d.accept();
            return d.result();
        });
        EXPECT_FALSE(window->Export(QString()));
        ASSERT_FALSE(qs.history().empty());
        EXPECT_EQ(qs.history().back().text.toStdString(),
                  "Failed to save the picture to the file: '" + saved + "'\nNot a directory");
    }
    otherWrites.stop();
}

TEST_F(MainCommandsTest, BatchAndSlideShowStoreTheWizardMode) {
    const auto mode = [] { return settings::GetSetting(settings::kAppName, "MultiEdit", "Type"); };
    window->btnSlideShow_Click();
    EXPECT_EQ(mode(), "Web");
    window->mnuquickopt->trigger();
    EXPECT_EQ(mode(), "Resize");
    window->btnSlideShow_Click();
    window->btnResize_Click();
    EXPECT_EQ(mode(), "Resize");
}

TEST_F(MainCommandsTest, IconCreatorWritesTheIconWhereTheUserSaysAndNothingOnCancel) {
    OpenPattern(48, 48);
    const std::string target = home.file("made.ico");
    auto& qs = QuestionService::instance();
    AnswerIconCreator(target);
    Run("IconCreator");
    Picture icon;
    ASSERT_EQ(codec::LoadPicture(target, icon), GpStatus::Ok);
    EXPECT_EQ(icon.width, icon.height);
    EXPECT_TRUE(icon.width == 16 || icon.width == 32);

    std::filesystem::remove(target);
    const size_t before = qs.history().size();
    Run("IconCreator");  // unanswered: the creator is cancelled and no file dialog follows
    EXPECT_EQ(qs.history().size(), before + 1);
    EXPECT_EQ(qs.history().back().kind, "frmICO");
    EXPECT_FALSE(std::filesystem::exists(target));
}
