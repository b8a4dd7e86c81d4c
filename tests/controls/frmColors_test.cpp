#include "controls/frmColors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <atomic>
#include <map>
#include <memory>
#include <thread>

#include "ControlsTestUtil.h"
#include "controls/ColorsHost.h"
#include "controls/SkinsAndColors.h"
#include "controls/VbColor.h"
#include "platform/Globals.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QuestionService.h"
#include "support/NodeFiles.h"
#include "support/TestSupport.h"

namespace {

using controlstest::press;
using controlstest::release;
namespace fs = std::filesystem;

// The main window as the colour window sees it: pictures that tell their index by colour.
class StandInHost : public ColorsHost {
public:
    QPixmap SkinPicture(int index) const override {
        QPixmap p(15, 15);
        p.fill(QColor(index * 20, 0, 0));
        return p;
    }
    QPixmap FormPicture() const override {
        QPixmap p(20, 20);
        p.fill(Qt::darkCyan);
        return p;
    }
    QWidget* MainWindow() const override { return nullptr; }
    void RedrawMainWindow() override {
        ++redraws;
        if (onRedraw) onRedraw();
    }
    int redraws = 0;
    // Runs in the middle of whatever asked for the redraw, which lets a test call back into the
    // window while Apply is still at work.
    std::function<void()> onRedraw;
};

const char* kOcean =
    "[Colors]\nLabelForeColor=255\nTitleColor=65280\nButtonForeColor=16711680\nTextBoxBackColor=65535\n"
    "TextBoxForeColor=8388608\nListBoxBackColor=16777215\nButtonDownForeColor=12\n";
// Differs from Ocean in every key, so any single sample tells which of the two schemes is showing.
const char* kForest =
    "[Colors]\nLabelForeColor=32768\nTitleColor=128\nButtonForeColor=8421504\nTextBoxBackColor=12632256\n"
    "TextBoxForeColor=0\nListBoxBackColor=15790320\nButtonDownForeColor=2\n";

// Holds the data folder, the host and the window for one test. The window is opened by the test
// itself, after the files are in place, because it reads its settings as it opens.
class ColorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedData_ = gDataFolder;
        gDataFolder = dir.folder();
        SkinsAndColors::ResetForTests();
        QuestionService::instance().clear();
        QuestionService::instance().setScripted(true);
        colorshost::Register(&host);
        // The pickers come from the shipped files, as start-up seeds them.
        ASSERT_EQ(platform::SeedShippedFiles({"Bitmaps/ColorPicker.Jpg", "Bitmaps/ColorSquare.Jpg"},
                                             platform::AppPath(), gDataFolder),
                  2);
        testsupport::writeFile(dir.path() / "Local.Ini",
                               "[Skins]\nUseSkins=True\nSkinScheme=Ocean\n[frmColors]\nAutoApply=False\n");
        // Apart from the two good names, the list has one without a folder, one with blanks around
        // it and an empty line. None of these three may become a scheme.
        testsupport::writeFile(dir.path() / "Skins.INI", "Ocean\r\nForest\r\nMissing\r\n Forest \r\n\r\n");
        writeScheme("Ocean", kOcean);
        writeScheme("Forest", kForest);
        // The schemes must be on disk by now: this load follows SkinScheme=Ocean to Ocean's file
        // and fills the colour globals from it.
        StartUp::LoadSkinSettings();
    }
    // The window goes first, while the host and the data folder it works with are still there.
    // Only then are the host taken back and the globals restored.
    void TearDown() override {
        window.reset();
        colorshost::Register(nullptr);
        SkinsAndColors::ResetForTests();
        QuestionService::instance().clear();
        gDataFolder = savedData_;
    }
    void writeScheme(const std::string& name, const char* body) {
        fs::create_directories(dir.path() / name);
        testsupport::writeFile(dir.path() / name / (name + ".Ini"), body);
    }
    std::string schemeFile(const std::string& name) const {
        return (dir.path() / name / (name + ".Ini")).string();
    }
    std::string schemeValue(const std::string& name, const char* key) const {
        return profile::GetPrivateProfileString("Colors", key, "", 255, schemeFile(name));
    }
    std::string local(const char* section, const char* key) const {
        return profile::GetPrivateProfileString(section, key, "", 255, (dir.path() / "Local.Ini").string());
    }
    // The fixture owns the window, so the reference stays good after the window is closed or
    // hidden, but not after the next open() or a reset. Tests read samples from a closed window on
    // the strength of this.
    frmColors& open() {
        window = std::make_unique<frmColors>();
        window->show();
        QApplication::processEvents();
        return *window;
    }
    void click(QWidget* w) {
        const QPoint c = w->rect().center();
        press(w, c);
        release(w, c);
    }
    // Apply and Save are switched on and off by the timer's handler, according to the changes
    // pending. Calling it directly brings the button up to date, so that the click does not depend
    // on how much time has passed.
    void clickButton(const char* name) {
        window->Timer1_Timer();
        click(window->PushButtonImage(name));
    }
    // Every sample colour the window shows, by control and role.
    std::map<std::string, long> samples() const {
        const frmColors& w = *window;
        auto fg = [](const QWidget* x, QPalette::ColorRole r) {
            return vbcolor::FromQColor(x->palette().color(r));
        };
        return {{"lblLabelColor", fg(w.lblLabelColor, QPalette::WindowText)},
                {"lblButtonLabelColor", fg(w.lblButtonLabelColor, QPalette::WindowText)},
                {"txtBack.back", fg(w.txtTextBoxBackGroundColor, QPalette::Base)},
                {"txtFore.back", fg(w.txtTextBoxForeGroundColor, QPalette::Base)},
                {"txtBack.fore", fg(w.txtTextBoxBackGroundColor, QPalette::Text)},
                {"txtFore.fore", fg(w.txtTextBoxForeGroundColor, QPalette::Text)},
                {"lst.fore", fg(w.lstListBoxBackGroundColor, QPalette::Text)},
                {"lst.back", fg(w.lstListBoxBackGroundColor, QPalette::Base)},
                {"cbo.back", fg(w.cboSkinSchemes, QPalette::Base)},
                {"lblTitleColor", fg(w.lblTitleColor, QPalette::WindowText)},
                {"lblCaption", fg(w.lblCaption, QPalette::WindowText)}};
    }
    // Returns the names whose colours differ, in the map's alphabetical order; lists compared with
    // the result must be sorted the same way. Both maps need the same keys, as at() throws on a
    // missing one.
    static std::vector<std::string> differences(const std::map<std::string, long>& a,
                                                const std::map<std::string, long>& b) {
        std::vector<std::string> out;
        for (const auto& [k, v] : a)
            if (b.at(k) != v) out.push_back(k);
        return out;
    }
    // The colour is captured by value, since the handler runs only when the dialog opens, after
    // this call has returned. The cast to a reference throws if some other dialog turns up, so a
    // wrong dialog cannot pass unnoticed.
    void queueColor(const QColor& c) {
        QuestionService::instance().queueDialog([c](QDialog& d) {
            dynamic_cast<QColorDialog&>(d).setCurrentColor(c);
            d.accept();
            return int(QDialog::Accepted);
        });
    }
    // The history also records other kinds of entries, such as dialogs; only message boxes are
    // wanted here.
    std::vector<QString> messages() const {
        std::vector<QString> out;
        for (const auto& r : QuestionService::instance().history())
            if (r.kind == "MsgBox") out.push_back(r.text);
        return out;
    }

    testsupport::TempDir dir;
    StandInHost host;
    std::unique_ptr<frmColors> window;
    std::string savedData_;
};

}  // namespace

TEST_F(ColorsTest, LoadsTheShippedPickersTheSchemesAndTheSettings) {
    frmColors& w = open();
    EXPECT_EQ(w.windowTitle(), "Color Settings");
    EXPECT_EQ(w.Tag2(), "500x300");
    EXPECT_EQ(w.size(), QSize(500, 300));
    // The palette runs from white at the top through the full colour to black at the bottom.
    ASSERT_EQ(w.picColorPalette->pixmap().size(), QSize(201, 201));
    ASSERT_EQ(w.picColorsSquare->pixmap().size(), QSize(141, 107));
    const QColor top = vbcolor::ToQColor(w.picColorPalette->Point(5, 0));
    const QColor middle = vbcolor::ToQColor(w.picColorPalette->Point(0, 100));
    const QColor bottom = vbcolor::ToQColor(w.picColorPalette->Point(5, 200));
    // The limits leave some room because a JPEG picture does not give back exact colours.
    EXPECT_GT(top.lightness(), 245);
    EXPECT_GT(middle.red(), 230);
    EXPECT_LT(middle.green() + middle.blue(), 40);
    EXPECT_LT(bottom.lightness(), 10);
    // The picture is 201 pixels wide, so column 200 is the last one, and a point beyond it gives
    // -1 instead of a colour.
    EXPECT_EQ(w.picColorPalette->Point(201, 0), -1);
    EXPECT_FALSE(w.picColorsSquare->isVisible());

    // Only the listed folders, as written: " Forest " and "Missing" are not schemes.
    QStringList schemes;
    for (int i = 0; i < w.cboSkinSchemes->count(); ++i) schemes << w.cboSkinSchemes->itemText(i);
    EXPECT_EQ(schemes, (QStringList{"Ocean", "Forest"}));
    EXPECT_EQ(w.cboSkinSchemes->currentText(), "Ocean");
    EXPECT_TRUE(w.cboSkinSchemes->isEnabled());

    // The samples show the scheme in use, and OK and Apply wait for a change.
    EXPECT_EQ(w.SampleColor("LabelForeColor"), 255);
    EXPECT_EQ(w.SampleColor("ListBoxBackColor"), 16777215);
    EXPECT_EQ(w.CurrentElement(), "Label");
    // Picture 8 is the chosen radio button and 9 one that is not chosen; the window starts with
    // the first element, the label.
    EXPECT_EQ(w.imgSelected[0]->PictureIndex(), 8);
    EXPECT_EQ(w.imgSelected[3]->PictureIndex(), 9);
    EXPECT_FALSE(w.AutoApply());
    EXPECT_EQ(w.imgShowHideSolidColors->PictureIndex(), 3);
    w.Timer1_Timer();
    EXPECT_FALSE(w.PushButtonImage("Apply")->isEnabled());
    EXPECT_FALSE(w.PushButtonImage("Save")->isEnabled());

    // Typing into the scheme list neither chooses nor searches.
    QKeyEvent f(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier, "F");
    QApplication::sendEvent(w.cboSkinSchemes, &f);
    EXPECT_EQ(w.cboSkinSchemes->currentText(), "Ocean");

    // Showing the solid colours only changes the view and must not count as a change to save.
    click(w.imgShowHideSolidColors);
    EXPECT_TRUE(w.picColorsSquare->isVisible());
    EXPECT_EQ(w.lblHideSolidColors->text(), "Hide Solid Colors");
    EXPECT_FALSE(w.ChangesPending());
}

// The pickers are read as every file of the data folder is: a name that turns into a named pipe
// between a look at it and the read is never waited on, and a picker read whole shows.
TEST_F(ColorsTest, APickerThatTurnsIntoAPipeIsNeverWaitedOn) {
    frmColors& w = open();
    const std::string square = (dir.path() / "Bitmaps" / "ColorSquare.Jpg").string();
    const std::string pipe = dir.file("pipe");
    ASSERT_TRUE(testsupport::MakePipe(pipe));
    std::atomic<bool> stop{false};
    bool waited = false;
    {
        // The watchdog keeps the pipe under whichever name it has.
        testsupport::PipeWatchdog watchdog(pipe);
        // The picker and the pipe swap names over and over, each swap whole.
        std::thread swapper([&] {
            while (!stop) ::renameat2(AT_FDCWD, pipe.c_str(), AT_FDCWD, square.c_str(), RENAME_EXCHANGE);
        });
        // The swaps are not in step with the reads, so many rounds are needed for one to fall
        // between the look at the file and its opening.
        for (int i = 0; i < 500; ++i) w.LoadINISettings();
        waited = !watchdog.Done();
        // The flag has to be set before the join, as the swapping thread looks at nothing else to
        // end its loop.
        stop = true;
        swapper.join();
    }
    EXPECT_FALSE(waited) << "a picker's read waited for a writer";
    // After an odd number of swaps the pipe is left under the picker's name. One more exchange
    // puts the picture back.
    if (!fs::is_regular_file(fs::symlink_status(square)))
        ::renameat2(AT_FDCWD, pipe.c_str(), AT_FDCWD, square.c_str(), RENAME_EXCHANGE);
    // Cleared first, so that the size checked below can only come from the load that follows.
    w.picColorsSquare->setPixmap(QPixmap());
    w.LoadINISettings();
    EXPECT_EQ(w.picColorsSquare->pixmap().size(), QSize(141, 107));
}

// For each element, lists the samples a palette pick changes and those the system dialog changes.
// The two differ in two cases: a palette pick of the text box foreground also colours the list's
// text, and one of the title colour also colours the window's own caption. The scheme element
// colours nothing.
TEST_F(ColorsTest, EachElementColoursItsOwnSamples) {
    struct Case {
        int element;
        std::vector<std::string> fromPalette;
        std::vector<std::string> fromDialog;
    };
    const std::vector<Case> cases = {
        {frmColors::Label, {"lblLabelColor"}, {"lblLabelColor"}},
        {frmColors::ButtonLabel, {"lblButtonLabelColor"}, {"lblButtonLabelColor"}},
        {frmColors::TextboxBackgroundColor,
         {"txtBack.back", "txtFore.back"},
         {"txtBack.back", "txtFore.back"}},
        {frmColors::TextboxForegroundColor,
         {"lst.fore", "txtBack.fore", "txtFore.fore"},
         {"txtBack.fore", "txtFore.fore"}},
        {frmColors::ListboxBackgroundColor, {"cbo.back", "lst.back"}, {"cbo.back", "lst.back"}},
        {frmColors::SkinSchemes, {}, {}},
        {frmColors::TitleColor, {"lblCaption", "lblTitleColor"}, {"lblTitleColor"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(frmColors::ElementName(c.element));
        // Each case gets a new window. Nothing is applied in this test, so the scheme file still
        // holds Ocean's colours and every case starts from the same samples.
        frmColors& w = open();
        click(w.imgSelected[static_cast<size_t>(c.element)]);
        EXPECT_EQ(w.CurrentElement(), frmColors::ElementName(c.element));
        EXPECT_EQ(w.imgSelected[static_cast<size_t>(c.element)]->PictureIndex(), 8);

        auto before = samples();
        press(w.picColorPalette, QPoint(100, 30));  // a light green
        release(w.picColorPalette, QPoint(100, 30));
        EXPECT_EQ(differences(before, samples()), c.fromPalette);
        // This holds for the scheme element too, although no sample changed there: the press alone
        // marks a change.
        EXPECT_TRUE(w.ChangesPending());

        before = samples();
        // Only one answer is queued. The second click on the same button further down finds the
        // queue empty, and that counts as cancelling the dialog.
        queueColor(QColor(10, 20, 30));
        clickButton("WindowsColors");
        EXPECT_EQ(differences(before, samples()), c.fromDialog);
        for (const std::string& name : c.fromDialog) EXPECT_EQ(samples().at(name), vbcolor::RGB(10, 20, 30));
        // A cancelled dialog keeps every colour.
        before = samples();
        clickButton("WindowsColors");
        EXPECT_EQ(samples(), before);
        window.reset();
    }
}

// The two pickers follow different rules. The palette takes a press of either button and follows a
// drag; the solid colours take only a left press, so neither a right press nor a move over them
// changes the sample.
TEST_F(ColorsTest, WhichPressesPick) {
    frmColors& w = open();
    const long atPoint = w.picColorPalette->Point(100, 30);
    const long original = w.SampleColor("LabelForeColor");
    press(w.picColorPalette, QPoint(100, 30), Qt::RightButton);
    EXPECT_EQ(w.SampleColor("LabelForeColor"), atPoint);

    click(w.imgShowHideSolidColors);
    const long swatch = w.picColorsSquare->Point(20, 20);
    // If both spots had the same colour, the checks below could not tell a pick from no pick.
    ASSERT_NE(swatch, atPoint);
    press(w.picColorsSquare, QPoint(20, 20), Qt::RightButton);
    controlstest::move(w.picColorsSquare, QPoint(20, 20));
    EXPECT_EQ(w.SampleColor("LabelForeColor"), atPoint);
    press(w.picColorsSquare, QPoint(20, 20));
    EXPECT_EQ(w.SampleColor("LabelForeColor"), swatch);
    // Dragging over the palette with the left button held picks as it goes.
    controlstest::move(w.picColorPalette, QPoint(3, 190));
    EXPECT_EQ(w.SampleColor("LabelForeColor"), w.picColorPalette->Point(3, 190));
    EXPECT_NE(original, swatch);
}

// Follows one picked colour through Apply: into the scheme file, back into the global by a fresh
// load, and off the list of pending changes. Only the changed key gets a new value.
TEST_F(ColorsTest, ApplyWritesWhatChangedAndSettlesIt) {
    frmColors& w = open();
    press(w.picColorPalette, QPoint(0, 100));
    const long red = w.SampleColor("LabelForeColor");
    w.Timer1_Timer();
    EXPECT_TRUE(w.PushButtonImage("Apply")->isEnabled());
    clickButton("Apply");
    EXPECT_EQ(schemeValue("Ocean", "LabelForeColor"), std::to_string(red));
    EXPECT_EQ(gLabelForeColor, red);  // the scheme was loaded again
    // The colours nobody changed keep what the file held.
    EXPECT_EQ(schemeValue("Ocean", "TitleColor"), "65280");
    EXPECT_EQ(schemeValue("Ocean", "TextBoxForeColor"), "8388608");
    EXPECT_EQ(w.lblExit->text(), "Close");
    EXPECT_EQ(host.redraws, 1);
    EXPECT_EQ(messages(),
              (std::vector<QString>{
                  "Some color changes will not appear until you close down and restart Lumarind."}));
    // Written colours are no longer pending: closing asks nothing.
    EXPECT_FALSE(w.ChangesPending());
    w.Timer1_Timer();
    EXPECT_FALSE(w.PushButtonImage("Apply")->isEnabled());
    // Nothing is pending any more, so the window closes without a question and the message count
    // stays at one.
    clickButton("Exit");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(ColorsTest, AColourThatCannotBeWrittenStaysPending) {
    frmColors& w = open();
    press(w.picColorPalette, QPoint(0, 100));
    const std::string before = testsupport::readFile(schemeFile("Ocean"));
    {
        // Lets no file grow past 16 bytes while the block lasts, so the write must fail. The
        // scheme file has to come through whole rather than cut short, which is why its full text
        // is compared.
        testsupport::FileSizeLimit full(16);
        clickButton("Apply");
    }
    EXPECT_EQ(testsupport::readFile(schemeFile("Ocean")), before);
    EXPECT_EQ(messages(), (std::vector<QString>{"Failed to save the colors to the file: '" +
                                                QString::fromStdString(schemeFile("Ocean")) + "'"}));
    EXPECT_TRUE(w.ChangesPending());
    // Yes at unload that cannot write keeps the window open.
    QuestionService::instance().queueAnswer(vb::vbYes);
    {
        testsupport::FileSizeLimit full(16);
        clickButton("Exit");
    }
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(testsupport::readFile(schemeFile("Ocean")), before);
    // The limit is gone now, so the same answer writes the colour that was still pending and lets
    // the window close.
    QuestionService::instance().queueAnswer(vb::vbYes);
    clickButton("Exit");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(schemeValue("Ocean", "LabelForeColor"), std::to_string(w.SampleColor("LabelForeColor")));
}

TEST_F(ColorsTest, ASecondApplyCannotStartInsideTheFirst) {
    frmColors& w = open();
    press(w.picColorPalette, QPoint(0, 100));
    // The redraw comes from inside Apply, so this calls Apply again before the first call is done.
    // The inner call must return without doing anything; otherwise it would redraw and call itself
    // again without end.
    host.onRedraw = [&] { w.Apply(); };
    w.Apply();
    EXPECT_EQ(host.redraws, 1);
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(ColorsTest, AutoApplyWritesEachPickAsItIsReleased) {
    frmColors& w = open();
    click(w.imgAutoApply);  // turning it on applies at once
    EXPECT_TRUE(w.AutoApply());
    EXPECT_EQ(messages().size(), 1u);
    press(w.picColorPalette, QPoint(0, 100));
    // The press has changed the sample but not the file, which still holds Ocean's 255. The write
    // waits for the release, so a drag across the palette does not write at each step.
    EXPECT_EQ(schemeValue("Ocean", "LabelForeColor"), "255");
    release(w.picColorPalette, QPoint(0, 100));
    EXPECT_EQ(schemeValue("Ocean", "LabelForeColor"), std::to_string(w.SampleColor("LabelForeColor")));
    EXPECT_FALSE(w.ChangesPending());
}

TEST_F(ColorsTest, ChoosingASchemeShowsItsColoursAndOkKeepsBothFiles) {
    const std::string ocean = testsupport::readFile(schemeFile("Ocean"));
    frmColors& w = open();
    press(w.picColorPalette, QPoint(0, 100));  // a change made to Ocean's colours, never applied
    // Setting the index from code does not send activated, which Qt keeps for a choice made by the
    // user. The signal is therefore sent by hand on the next line.
    w.cboSkinSchemes->setCurrentIndex(1);
    emit w.cboSkinSchemes->activated(1);
    EXPECT_EQ(gSkinScheme, "Forest");
    EXPECT_EQ(local("Skins", "SkinScheme"), "Forest");
    EXPECT_EQ(local("Skins", "UseSkins"), "True");
    EXPECT_EQ(w.SampleColor("LabelForeColor"), 32768);
    EXPECT_EQ(w.SampleColor("TitleColor"), 128);
    // The choice itself is a pending change, but Save then leaves both scheme files as they were.
    // The red picked for Ocean is dropped and does not slip into Forest either.
    EXPECT_TRUE(w.ChangesPending());

    const std::string forest = testsupport::readFile(schemeFile("Forest"));
    clickButton("Save");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(testsupport::readFile(schemeFile("Ocean")), ocean);
    EXPECT_EQ(testsupport::readFile(schemeFile("Forest")), forest);

    // A colour picked after the choice goes to the chosen scheme only.
    frmColors& again = open();
    EXPECT_EQ(again.cboSkinSchemes->currentText(), "Forest");
    click(again.imgSelected[frmColors::TitleColor]);
    press(again.picColorPalette, QPoint(0, 100));
    clickButton("Save");
    EXPECT_EQ(schemeValue("Forest", "TitleColor"), std::to_string(again.SampleColor("TitleColor")));
    EXPECT_EQ(schemeValue("Forest", "LabelForeColor"), "32768");
    EXPECT_EQ(testsupport::readFile(schemeFile("Ocean")), ocean);
}

// Takes the same pending change through Cancel, No and Yes. Cancel keeps the window and the file,
// No closes and keeps the file, Yes writes the picked colour and closes.
TEST_F(ColorsTest, TheUnloadQuestionsThreeAnswers) {
    struct Case {
        int answer;
        bool closed;
        const char* written;
    };
    for (const Case& c :
         {Case{vb::vbCancel, false, "255"}, Case{vb::vbNo, true, "255"}, Case{vb::vbYes, true, ""}}) {
        SCOPED_TRACE(c.answer);
        // The history is expected to hold exactly one question per answer, so entries from the
        // turn before have to go.
        QuestionService::instance().clear();
        writeScheme("Ocean", kOcean);
        frmColors& w = open();
        press(w.picColorPalette, QPoint(0, 100));
        QuestionService::instance().queueAnswer(c.answer);
        clickButton("Exit");
        ASSERT_EQ(QuestionService::instance().history().size(), 1u);
        const auto& q = QuestionService::instance().history().front();
        EXPECT_EQ(q.text, "Save changes before exiting?");
        EXPECT_EQ(q.title, "Save Changes...");
        EXPECT_EQ(q.buttons, vb::vbYesNoCancel | vb::vbQuestion);
        EXPECT_EQ(w.isVisible(), !c.closed);
        const std::string expected = *c.written ? c.written : std::to_string(w.SampleColor("LabelForeColor"));
        EXPECT_EQ(schemeValue("Ocean", "LabelForeColor"), expected);
        // The settings are stored only when the window really goes.
        EXPECT_EQ(local("frmColors", "Left").empty(), !c.closed);
        // After Cancel the window is still open with its change pending and would ask again. The
        // queued No lets it close.
        if (!c.closed) {
            QuestionService::instance().queueAnswer(vb::vbNo);
            w.close();
        }
        window.reset();
        // Closing has stored the window's position. The file is made anew so that the next turn
        // can tell from an empty Left whether that turn stored anything.
        fs::remove(dir.path() / "Local.Ini");
        testsupport::writeFile(dir.path() / "Local.Ini",
                               "[Skins]\nUseSkins=True\nSkinScheme=Ocean\n[frmColors]\nAutoApply=False\n");
    }
}

TEST_F(ColorsTest, PositionAndAutoApplyRoundTripThroughLocalIni) {
    {
        frmColors& w = open();
        w.move(40, 30);
        click(w.imgAutoApply);
        QuestionService::instance().clear();
        clickButton("Exit");
        // Positions are stored in twips, 15 to the pixel: 40 * 15 = 600 for Left and 30 * 15 = 450
        // for Top. Opening turns them back into (40, 30).
        EXPECT_EQ(local("frmColors", "Left"), "600");
        EXPECT_EQ(local("frmColors", "Top"), "450");
        EXPECT_EQ(local("frmColors", "AutoApply"), "True");
        EXPECT_EQ(local("Skins", "SkinScheme"), "Ocean");  // other keys stay
    }
    {
        frmColors& w = open();
        EXPECT_EQ(w.pos(), QPoint(40, 30));
        EXPECT_TRUE(w.AutoApply());
        // Picture 2 is the ticked box. With no stored setting the index is -1, which means no
        // picture at all.
        EXPECT_EQ(w.imgAutoApply->PictureIndex(), 2);
        click(w.imgAutoApply);
        clickButton("Exit");
        EXPECT_EQ(local("frmColors", "AutoApply"), "False");
    }
    // Without a stored Auto Apply the checks and radios show nothing and count as off.
    modIconFolder::WriteINI("frmColors", "AutoApply", std::nullopt, (dir.path() / "Local.Ini").string());
    frmColors& w = open();
    EXPECT_EQ(w.imgAutoApply->PictureIndex(), -1);
    EXPECT_EQ(w.imgSelected[0]->PictureIndex(), -1);
    EXPECT_FALSE(w.AutoApply());
    EXPECT_EQ(w.CurrentElement(), "Label");
}

// The scheme box stays disabled whenever the list cannot be read or names nothing. The window is
// destroyed between the cases, because the list is read as the window opens.
TEST_F(ColorsTest, NoSchemeListWithoutSkinsIni) {
    fs::remove(dir.path() / "Skins.INI");
    EXPECT_FALSE(open().cboSkinSchemes->isEnabled());
    window.reset();
    testsupport::writeFile(dir.path() / "Skins.INI", "");
    EXPECT_FALSE(open().cboSkinSchemes->isEnabled());
    // A list past the bound of an INI file, or one of the system's that reads on without end,
    // cannot be read and gives no list either.
    window.reset();
    testsupport::writeFile(dir.path() / "Skins.INI", "Ocean\r\nForest\r\n");
    // The names at the start are valid, so only the size, one byte past the limit, can be the
    // reason that no list appears.
    fs::resize_file(dir.path() / "Skins.INI", profile::kMaxIniBytes + 1);
    EXPECT_FALSE(open().cboSkinSchemes->isEnabled());
    window.reset();
    fs::remove(dir.path() / "Skins.INI");
    fs::create_symlink("/proc/self/pagemap", dir.path() / "Skins.INI");
    EXPECT_FALSE(open().cboSkinSchemes->isEnabled());
}
