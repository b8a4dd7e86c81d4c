// The Make It Fit windows, driven through their real fields and buttons against a stand-in
// main window. The promise checked: after a run that met the limit, the picture the main
// window makes at the size handed back, written by the JPEG saver's writer at the quality
// handed back, is at or under the limit and never larger than the maximum box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "controls/CandyButton.h"
#include "imaging/cDib.h"
#include "imaging/mGDIpEx.h"
#include "output/MakeItFitHost.h"
#include "output/frmMakeItFit.h"
#include "output/frmMakeItFit2.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/Settings.h"
#include "platform/qt/Desktop.h"
#include "platform/qt/QuestionService.h"
#include "shell/OpenUrl.h"
#include "support/ModalWindow.h"
#include "support/TestSupport.h"

namespace makeitfittest {
// Declared by hand rather than through a header, so the parameter list has to match the
// definition; a difference shows up when linking, not when compiling.
Picture PhotoLike(int w, int h, uint32_t seed);
}

namespace {

namespace fs = std::filesystem;

// Built on the first call and shared afterwards, so tests copy it into the host and never change
// it. At 1600x1200 it is 4:3, and boxes such as 800x600 or 400x300 therefore bind on both sides at
// once.
const Picture& Photo() {
    static const Picture photo = makeitfittest::PhotoLike(1600, 1200, 11);
    return photo;
}

// The main window as Make It Fit sees it. Command2_Click makes the picture on screen the way
// the main window does: the untouched picture resampled to the size given.
class StandInHost : public MakeItFitHost {
public:
    // Registration follows the object's life. The fixture holds the host as a member, so it is
    // registered before SetUp runs and stays so until after TearDown has deleted the windows.
    StandInHost() { makeitfithost::Register(this); }
    ~StandInHost() override { makeitfithost::Register(nullptr); }

    Picture UntouchedPicture() const override { return untouched; }
    // The size is recorded before the work, so a resample that fails still counts as a resize. The
    // ASSERT leaves just this function; the calling window carries on, and the test is marked as
    // failed.
    void Command2_Click(int width, int height) override {
        resizes.emplace_back(width, height);
        // The canvas is rebuilt from the untouched picture on each call, so a second resize never
        // resamples an already reduced picture. The single memcpy relies on the new canvas having
        // the same size and row layout as Picture::bits.
        canvas.Create(untouched.width, untouched.height, 0);
        std::memcpy(canvas.lpBits(), untouched.bits.data(), untouched.bits.size());
        ASSERT_TRUE(mGDIpEx::ResampleDib(canvas, width, height, true));
    }
    void Reset_Image(bool) override { ++resets; }
    void GetTemp(bool) override { ++temps; }
    void SetSaveDialogQuality(int quality) override { saveQuality = quality; }
    QStringList WizardQualityItems() const override {
        return {"Highest Quality", "Higher Quality", "Medium Quality", "Lower Quality", "Lowest Quality"};
    }
    void SetWizardQualityText(const QString& text) override { wizardText = text; }
    QStringList ScaleItems() const override {
        return {"Inches", "Pixels", "Points", "Characters", "Millimeters", "Centimeters"};
    }
    void SelectCustomQuickSize() override { ++custom; }
    void HideResizeHandles() override { ++handles; }
    bool Export() override {
        // The message history is measured at the moment of the export, which lets a test prove
        // that the result message came before the save and not after it.
        ++exports;
        exportAfterMessages = QuestionService::instance().history().size();
        return true;
    }

    // A small picture is enough for tests about fields and settings; the tests that need real size
    // or quality reduction replace it with Photo().
    Picture untouched = makeitfittest::PhotoLike(64, 48, 1);
    cDib canvas;
    std::vector<std::pair<int, int>> resizes;
    // No JPEG quality is negative, so -1 still standing after a run means that no quality was
    // handed out.
    int saveQuality = -1;
    QString wizardText = "Highest Quality";
    int resets = 0, temps = 0, custom = 0, handles = 0, exports = 0;
    size_t exportAfterMessages = 0;
};

// Sends a press and a release straight to the widget, so it works on picture controls as well as
// on push buttons, and the handlers have finished when it returns. The widget must survive its own
// handlers, which holds because a closing window is deleted later, through FlushDeletes.
void Click(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// Chooses an entry of a list as the user does.
void Choose(QComboBox* list, const QString& text) {
    // The match is exact and case-sensitive. The ASSERT below leaves just this helper, so after a
    // wrong text the test goes on with the old choice and a recorded failure.
    const int i = list->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    list->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so it
    // is emitted by hand. It also goes out when the index did not change, and the test that picks
    // the same unit twice depends on that.
    emit list->activated(i);
}

// Keeps the order of the history but drops entries of other kinds, so comparing with a one-element
// vector also proves that no second message box came up.
std::vector<QString> Messages() {
    std::vector<QString> out;
    for (const auto& r : QuestionService::instance().history())
        if (r.kind == "MsgBox") out.push_back(r.text);
    return out;
}

std::string Setting(const char* key) {
    return settings::GetSetting(settings::kAppName, "MakeItFit", key, "<none>");
}

// Deferred deletes normally wait for an event loop, which these tests do not run. Naming the event
// type delivers them now, for all objects, so IfLoaded() can be checked straight afterwards.
void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Gives every test its own settings store, folders and hooks. TearDown runs before the members are
// destroyed, and they go in reverse order: the host unregisters while the temporary folder still
// exists.
class MakeItFitWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied because the setenv below may invalidate the pointer getenv returned.
        // The optional keeps "was not set" apart from "was set to nothing", and TearDown restores
        // the two cases differently.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
        // Must happen before a window is opened: the windows load their fields from the settings,
        // and the defaults test needs an empty store.
        setenv("XDG_CONFIG_HOME", (dir.folder() + "config").c_str(), 1);
        gDataFolder = dir.folder();
        gWorkFolder = dir.folder() + "work/";
        fs::create_directories(gWorkFolder);
        // A text that is not a number, so a run that hands out a quality cannot leave it looking
        // the same.
        gDialogJpegQuality = "unchanged";
        auto& qs = QuestionService::instance();
        qs.clear();
        qs.setScripted(true);
        weblaunch::SetBrowserFinderForTests([] { return true; });
        // The lambda captures the fixture, so TearDown has to remove it before the fixture is
        // gone.
        desktop::SetOpenerForTests([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // Windows a test left open go first, while the host is still registered and the hooks are
        // in place. With no window loaded this deletes a null pointer, which does nothing.
        delete frmMakeItFit::IfLoaded();
        delete frmMakeItFit2::IfLoaded();
        FlushDeletes();
        // The encoder hook outlives a single test, so it is cleared even though just one test sets
        // it; otherwise later runs would fail on its made-up error.
        MakeItFitWindow::SetTrialEncoderForTests({});
        weblaunch::SetBrowserFinderForTests({});
        desktop::SetOpenerForTests({});
        QuestionService::instance().clear();
        if (oldConfig_)
            setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // The window opened on the photo, with the sizes in pixels.
    frmMakeItFit& OpenInPixels(const Picture& picture, const QString& maxW, const QString& maxH,
                               const QString& minW, const QString& minH) {
        frmMakeItFit& w = frmMakeItFit::mnumakeitfit(picture);
        // The unit must be chosen before the sizes are typed, because a change of unit rewrites
        // all four size fields. Typed first, an 800 meant as pixels would be converted as if it
        // were inches.
        Choose(w.cboScale, "Pixels");
        w.txtWidth->setText(maxW);
        w.txtHeight->setText(maxH);
        w.txtWidthMin->setText(minW);
        w.txtHeightMin->setText(minH);
        return w;
    }

    // Nothing of the main window was touched and no quality was handed out.
    void ExpectMainWindowUntouched() {
        // These compare with the starting values in StandInHost and SetUp, so a test that runs the
        // window successfully first cannot use this check afterwards without resetting them.
        EXPECT_FALSE(gFitSucceeded);
        EXPECT_TRUE(host.resizes.empty());
        EXPECT_EQ(host.saveQuality, -1);
        EXPECT_EQ(host.wizardText, "Highest Quality");
        EXPECT_EQ(gDialogJpegQuality, "unchanged");
        EXPECT_EQ(host.custom, 0);
    }

    testsupport::TempDir dir;
    StandInHost host;
    std::vector<QUrl> opened;
    std::optional<std::string> oldConfig_;
};

TEST_F(MakeItFitWindows, FirstOpeningShowsTheDefaults) {
    frmMakeItFit& w = frmMakeItFit::mnumakeitfit(host.untouched);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isModal());
    EXPECT_EQ(w.txtFileSize->text(), "1024");
    EXPECT_EQ(w.cboFileSize->currentText(), "KB");
    EXPECT_EQ(w.txtWidth->text(), "4");
    EXPECT_EQ(w.txtHeight->text(), "6");
    EXPECT_EQ(w.txtWidthMin->text(), "4");
    EXPECT_EQ(w.txtHeightMin->text(), "6");
    EXPECT_EQ(w.cboScale->currentText(), "Inches");
    // "Low Quality" is not among the host's five wizard entries, and the count checked below stays
    // at 5, so the default is text in the field and not an added entry.
    EXPECT_EQ(w.cboQuality->currentText(), "Low Quality");
    EXPECT_TRUE(w.radHW->isChecked());
    EXPECT_EQ(w.JpegQuality, 99);
    // Inches count as 96 pixels: 4 x 96 = 384 and 6 x 96 = 576.
    EXPECT_DOUBLE_EQ(w.MaxWidthPixels(), 384);
    EXPECT_DOUBLE_EQ(w.MaxHeightPixels(), 576);
    EXPECT_DOUBLE_EQ(w.MinWidthPixels(), 384);
    // "Inches" first, then the main window's other units, each once; the wizard's qualities.
    QStringList units;
    for (int i = 0; i < w.cboScale->count(); ++i) units << w.cboScale->itemText(i);
    EXPECT_EQ(units, QStringList({"Inches", "Pixels", "Points", "Characters", "Millimeters", "Centimeters"}));
    EXPECT_EQ(w.cboQuality->count(), 5);
}

TEST_F(MakeItFitWindows, SettingsRoundTrip) {
    {
        frmMakeItFit& w = frmMakeItFit::mnumakeitfit(host.untouched);
        w.txtFileSize->setText("300");
        Choose(w.cboScale, "Centimeters");
        w.txtWidth->setText("12.5");
        w.txtHeight->setText("9");
        w.txtWidthMin->setText("2");
        w.txtHeightMin->setText("3");
        Choose(w.cboQuality, "Medium Quality");
        w.radQuality->setChecked(true);
        w.txtFileSize->setText("");  // the press below stops at the check and writes "radHW" only
        // The choice of priority is stored by the press itself, before the fields are checked, so
        // a press that fails on the empty file size is enough to write it.
        Click(w.btnMakeFit);
        EXPECT_EQ(
            Messages(),
            std::vector<QString>{"Maximum File Size must be a number and not equal to 0, please try again."});
        w.txtFileSize->setText("300");
        Click(w.btnCancel2);
        FlushDeletes();
        // The old window has to be really gone here. Otherwise the second opening could show
        // fields that were still in memory and prove nothing about the store.
        EXPECT_EQ(frmMakeItFit::IfLoaded(), nullptr);
    }
    EXPECT_EQ(Setting("FileSize"), "300");
    EXPECT_EQ(Setting("Scale"), "Centimeters");
    EXPECT_EQ(Setting("MaxWidth"), "12.5");
    EXPECT_EQ(Setting("Quality"), "Medium Quality");
    // Both radio buttons are kept under this one key: "False" means radQuality was chosen, as the
    // reopened window shows below.
    EXPECT_EQ(Setting("radHW"), "False");

    frmMakeItFit& again = frmMakeItFit::mnumakeitfit(host.untouched);
    EXPECT_EQ(again.txtFileSize->text(), "300");
    EXPECT_EQ(again.cboScale->currentText(), "Centimeters");
    EXPECT_EQ(again.txtWidth->text(), "12.5");
    EXPECT_EQ(again.txtHeight->text(), "9");
    EXPECT_EQ(again.txtWidthMin->text(), "2");
    EXPECT_EQ(again.txtHeightMin->text(), "3");
    EXPECT_EQ(again.cboQuality->currentText(), "Medium Quality");
    EXPECT_TRUE(again.radQuality->isChecked());
    // 12.5 / 2.54 x 96 is 472.4409, and the window gives 472.44: the limit keeps a fraction and is
    // not rounded to whole pixels.
    EXPECT_DOUBLE_EQ(again.MaxWidthPixels(), 472.44);  // 12.5 cm
    EXPECT_EQ(again.JpegQuality, 99);
}

TEST_F(MakeItFitWindows, FileSizeUnitSwitchConvertsBy1024) {
    frmMakeItFit& w = frmMakeItFit::mnumakeitfit(host.untouched);
    Choose(w.cboFileSize, "MB");
    // 1024 KB / 1024 = 1, shown with the decimal point left standing. The later checks use the
    // same format, so "1024." is not a typing slip.
    EXPECT_EQ(w.txtFileSize->text(), "1.");
    Choose(w.cboFileSize, "KB");
    EXPECT_EQ(w.txtFileSize->text(), "1024.");
    w.txtFileSize->setText("512");
    Choose(w.cboFileSize, "MB");
    EXPECT_EQ(w.txtFileSize->text(), "0.5");
    // Choosing the unit already shown leaves the number alone.
    Choose(w.cboFileSize, "MB");
    EXPECT_EQ(w.txtFileSize->text(), "0.5");
    // Read before the window closes, so these show that choosing a unit stores both the unit and
    // the converted number at once.
    EXPECT_EQ(Setting("SizeScale"), "MB");
    EXPECT_EQ(Setting("FileSize"), "0.5");
    w.close();
    FlushDeletes();

    // Loaded in megabytes, the number is taken as megabytes.
    frmMakeItFit& again = frmMakeItFit::mnumakeitfit(host.untouched);
    // The loaded unit must be remembered as the one shown. If the window assumed KB, choosing MB
    // below would divide again: 0.5 / 1024 is about 0.0005, which would be shown as "0." instead
    // of 0.5.
    EXPECT_EQ(again.ShownSizeUnit, "MB");
    Choose(again.cboFileSize, "MB");
    EXPECT_EQ(again.txtFileSize->text(), "0.5");

    // At most three decimals, with trailing zeros dropped but the point kept. So 1.23456 rounds to
    // "1.235", and 0.0001 rounds away to "0." with its leading zero.
    const struct {
        double value;
        const char* text;
    } formats[] = {{1, "1."},          {1024, "1024."}, {0.5, "0.5"},
                   {1.23456, "1.235"}, {0.0001, "0."},  {2.5, "2.5"}};
    for (const auto& f : formats) EXPECT_EQ(MakeItFitWindow::FormatFileSize(f.value), f.text) << f.value;
}

TEST_F(MakeItFitWindows, ScaleChangeRewritesTheSizesInTheNewUnit) {
    frmMakeItFit& w = frmMakeItFit::mnumakeitfit(host.untouched);
    Choose(w.cboScale, "Centimeters");
    // 4 inches x 2.54 = 10.16 and 6 inches x 2.54 = 15.24, both exact at two decimals, so the
    // limit in pixels stays at 384 through the change.
    EXPECT_EQ(w.txtWidth->text(), "10.16");
    EXPECT_EQ(w.txtHeight->text(), "15.24");
    EXPECT_EQ(w.txtWidthMin->text(), "10.16");
    EXPECT_DOUBLE_EQ(w.MaxWidthPixels(), 384);
    EXPECT_EQ(Setting("Scale"), "Centimeters");
    EXPECT_EQ(Setting("MaxWidth"), "10.16");
    Choose(w.cboScale, "Pixels");
    // Going on from centimetres to pixels gives back the starting 384, so passing through a second
    // unit adds no rounding error here.
    EXPECT_EQ(w.txtWidth->text(), "384");
}

// The fields the window shows on opening, and a new unit with the four sizes it rewrites, are
// each stored in one write.
TEST_F(MakeItFitWindows, OpeningAndANewUnitEachStoreTheirFieldsInOneWrite) {
    // The counters are running totals, so the test compares differences between snapshots and not
    // the values themselves.
    const settings::StoreCounts beforeOpening = settings::Counts();
    frmMakeItFit& w = frmMakeItFit::mnumakeitfit(host.untouched);
    // Hides the fixture's list of opened addresses inside this test. It is both the end of the
    // first measurement and the start of the second.
    const settings::StoreCounts opened = settings::Counts();
    EXPECT_EQ(opened.locks - beforeOpening.locks, 1);
    EXPECT_EQ(opened.replacements - beforeOpening.replacements, 1);
    EXPECT_EQ(Setting("FileSize"), "1024");
    EXPECT_EQ(Setting("MinHeight"), "6");
    Choose(w.cboScale, "Centimeters");
    // Five values change here, the unit and four sizes. Storing them one by one would show up as
    // five locks and five replacements.
    EXPECT_EQ(settings::Counts().locks - opened.locks, 1);
    EXPECT_EQ(settings::Counts().replacements - opened.replacements, 1);
    EXPECT_EQ(Setting("Scale"), "Centimeters");
    EXPECT_EQ(Setting("MaxHeight"), "15.24");
    EXPECT_EQ(Setting("MinWidth"), "10.16");
}

TEST_F(MakeItFitWindows, InvalidFieldsGiveTheirMessagesAndChangeNothing) {
    const struct {
        const char* field;
        const char* text;
        const char* message;
    } cases[] = {
        {"txtFileSize", "", "Maximum File Size must be a number and not equal to 0, please try again."},
        {"txtFileSize", "0", "Maximum File Size must be a number and not equal to 0, please try again."},
        {"txtWidth", "abc", "Maximum Width must be a number and not equal to 0, please try again."},
        {"txtHeight", "0", "Maximum Height must be a number and not equal to 0, please try again."},
        {"txtWidthMin", "x1", "Minimum Width must be a number and not equal to 0, please try again."},
        {"txtHeightMin", "", "Minimum Height must be a number and not equal to 0, please try again."},
        {"txtHeightMin", "7", "Minimum Height cannot be more than the Maximum Height. Please try again."},
        {"txtWidthMin", "5.9", "Minimum Width cannot be more than the Maximum Width. Please try again."},
    };
    // Each case starts from a valid set of fields and spoils one, so exactly one message is
    // expected. The last two are numbers on their own but break the order: minimum height 7
    // against 6, and minimum width 5.9 against 4.5.
    for (const auto& c : cases) {
        QuestionService::instance().clear();
        frmMakeItFit& w = frmMakeItFit::mnumakeitfit(host.untouched);
        // The window stays open after a refused press and would still hold the previous case's bad
        // text, so all five fields are set again.
        w.txtFileSize->setText("100");
        w.txtWidth->setText("4.5");
        w.txtHeight->setText("6");
        w.txtWidthMin->setText("4");
        w.txtHeightMin->setText("6");
        // Finds the field by its Qt object name, so the names in the table must equal the
        // objectName values; for an unknown name findChild returns null and the call would crash.
        w.findChild<QLineEdit*>(c.field)->setText(c.text);
        Click(w.btnMakeFit);
        EXPECT_EQ(Messages(), std::vector<QString>{c.message}) << c.field << "=" << c.text;
        // No trials means that the fields are checked before the first JPEG is encoded.
        EXPECT_TRUE(w.LastResult().trials.empty());
        FlushDeletes();
        EXPECT_EQ(frmMakeItFit::IfLoaded(), &w) << "the window stays open";
        ExpectMainWindowUntouched();
    }
}

TEST_F(MakeItFitWindows, MeetsEachLimitInEachPriority) {
    host.untouched = Photo();
    // As a limit, 1 MB is checked as 1000 KB, which is 1,024,000 bytes. That is stricter than the
    // 1,048,576 bytes suggested by the factor 1024 of the unit switch.
    const struct {
        const char* size;
        const char* unit;
        long long kilobytes;
    } limits[] = {{"50", "KB", 50}, {"100", "KB", 100}, {"1", "MB", 1000}};
    for (const auto& limit : limits) {
        // True selects radQuality and false selects radHW; the trace text names the priority that
        // goes with each.
        for (const bool sizeFirst : {false, true}) {
            SCOPED_TRACE(std::string(limit.size) + limit.unit +
                         (sizeFirst ? " quality first" : " size first"));
            QuestionService::instance().clear();
            host.resizes.clear();
            frmMakeItFit& w = OpenInPixels(Photo(), "800", "600", "64", "64");
            // The unit comes before the number, because choosing a unit converts the number
            // already in the field. It is chosen on every pass since the earlier window's unit was
            // stored and is loaded again.
            Choose(w.cboFileSize, limit.unit);
            w.txtFileSize->setText(limit.size);
            (sizeFirst ? w.radQuality : w.radHW)->setChecked(true);
            Click(w.btnMakeFit);

            // The message text is looked up just when there is one, as back() on an empty vector
            // is undefined.
            ASSERT_TRUE(gFitSucceeded) << (Messages().empty() ? "" : Messages().back().toStdString());
            // Copied, because the window closes itself after a successful run and is deleted by
            // the FlushDeletes below. Until then its widgets and result can still be read.
            const makeitfit::Result result = w.LastResult();
            ASSERT_EQ(host.resizes.size(), 1u);
            // The size the host was asked for, not the one the window reports; the two are
            // compared next, so a window that reports one size and applies another fails here.
            const auto [width, height] = host.resizes.front();
            EXPECT_EQ(width, result.width);
            EXPECT_EQ(height, result.height);
            EXPECT_LE(width, 800);
            EXPECT_LE(height, 600);
            EXPECT_GE(width, 64);
            EXPECT_GE(height, 64);
            // The quality reached goes to the Save dialog, the wizard and the next save.
            EXPECT_EQ(host.saveQuality, result.quality);
            EXPECT_EQ(host.wizardText, QString::number(result.quality));
            EXPECT_EQ(gDialogJpegQuality, std::to_string(result.quality));
            EXPECT_EQ(host.custom, 1);
            EXPECT_EQ(host.handles, 1);
            // A run may pass without any message; if there are some, they must be progress reports
            // and not refusals.
            for (const QString& m : Messages())
                EXPECT_TRUE(m.startsWith("reduced size reached: ")) << m.toStdString();

            // What the user then saves: the JPEG saver's writer on the picture on screen.
            const std::string saved = dir.file("saved.jpg");
            // Uses the two things the main window really receives, the resized canvas and the
            // quality as text. Encoding from the window's own data would not show that the
            // hand-over works.
            ASSERT_EQ(codec::SaveJpeg(saved, host.canvas.View(), std::stoi(gDialogJpegQuality)),
                      GpStatus::Ok);
            EXPECT_LE(static_cast<long long>(fs::file_size(saved)), limit.kilobytes * 1024);
            // The trial's size and the saved file's size must agree to the kilobyte, which ties
            // the size measured in the window to the bytes that reach the disk.
            EXPECT_EQ(makeitfit::KilobytesOf(fs::file_size(saved)), result.kilobytes);
            int sw = 0, sh = 0;
            ASSERT_EQ(codec::ReadPictureSize(saved, sw, sh), GpStatus::Ok);
            EXPECT_EQ(sw, width);
            EXPECT_EQ(sh, height);

            // Trials are measured in memory: nothing is left in the work folder.
            EXPECT_TRUE(fs::is_empty(gWorkFolder));
            FlushDeletes();
            EXPECT_EQ(frmMakeItFit::IfLoaded(), nullptr) << "a run that met the limit closes the window";
            // The checks above expect exactly one call per run, so the counters go back to zero
            // for the next pass.
            host.custom = host.handles = 0;
        }
    }
}

TEST_F(MakeItFitWindows, ASmallPictureIsNotEnlarged) {
    const Picture small = makeitfittest::PhotoLike(300, 200, 12);
    host.untouched = small;
    // The box is larger than the picture on both sides and 500 KB is generous, so any change from
    // 300x200 would come from enlarging to fill the box.
    frmMakeItFit& w = OpenInPixels(small, "1000", "800", "64", "64");
    w.txtFileSize->setText("500");
    Click(w.btnMakeFit);
    ASSERT_TRUE(gFitSucceeded);
    ASSERT_EQ(host.resizes.size(), 1u);
    EXPECT_EQ(host.resizes.front(), std::make_pair(300, 200));
}

TEST_F(MakeItFitWindows, AnImpossibleLimitGivesItsMessageAndChangesNothing) {
    host.untouched = Photo();
    // Minimum and maximum are the same box, which leaves quality as the one thing that can be
    // reduced.
    frmMakeItFit& w = OpenInPixels(Photo(), "400", "300", "400", "300");
    w.txtFileSize->setText("2");
    Click(w.btnMakeFit);
    // The ladder runs out at 59, and no size step fits inside the minimum box.
    EXPECT_EQ(Messages(), std::vector<QString>{"Cannot resize pic."});
    EXPECT_EQ(w.LastResult().trials.back().quality, 59);
    // The window's own quality stays where the failed run ended and does not go back to 99, so the
    // second press in this test begins from that state.
    EXPECT_EQ(w.JpegQuality, 59);
    ExpectMainWindowUntouched();
    EXPECT_EQ(host.handles, 0);
    FlushDeletes();
    EXPECT_EQ(frmMakeItFit::IfLoaded(), &w);

    // With room for size steps, the quality is already used up when the steps run out.
    QuestionService::instance().clear();
    // The box may now shrink from 400x300 to 200x150. The run still fails, but with a different
    // message, so the two ways of failing stay distinguishable.
    w.txtWidthMin->setText("200");
    w.txtHeightMin->setText("150");
    Click(w.btnMakeFit);
    EXPECT_EQ(Messages(),
              std::vector<QString>{
                  "Picture could not be resized to fit the selected parameters. Please try again."});
    ExpectMainWindowUntouched();
}

TEST_F(MakeItFitWindows, ATrialThatCannotBeWrittenIsAFailureNotAFit) {
    host.untouched = Photo();
    // Returns an error together with an empty buffer. Zero bytes are under any limit, so a window
    // that looked at the size without the status would report success.
    MakeItFitWindow::SetTrialEncoderForTests([](const PixelView&, int, std::vector<uint8_t>& out) {
        out.clear();
        return GpStatus::OutOfMemory;
    });
    frmMakeItFit& w = OpenInPixels(Photo(), "400", "300", "64", "64");
    // A limit of 1000 KB leaves the encoder's error as the one reason for the run to fail.
    w.txtFileSize->setText("1000");
    Click(w.btnMakeFit);
    EXPECT_EQ(Messages(), std::vector<QString>{kTrialFailedMessage});
    ExpectMainWindowUntouched();
}

TEST_F(MakeItFitWindows, TutorialOpensTheHelpPage) {
    frmMakeItFit& w = frmMakeItFit::mnumakeitfit(host.untouched);
    Click(w.btnHelp);
    // An ASSERT, because front() below needs an element. The page itself is not created in the
    // data folder; the address handed to the opener is what is compared.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(),
              QUrl::fromLocalFile(QString::fromStdString(gDataFolder) + "Corvel5/Make it Fit.htm"));
}

TEST_F(MakeItFitWindows, SecondWindowEndsEveryPressInSaveAs) {
    host.untouched = Photo();
    // Load() returns a window without a modal loop, so the test can go on and press its controls.
    frmMakeItFit2& w = frmMakeItFit2::Load();
    EXPECT_EQ(w.Tag2(), "306x184");
    EXPECT_FALSE(w.radQuality->isEnabled());
    EXPECT_TRUE(w.radHW->isChecked());
    EXPECT_TRUE(w.cboFileSize->isHidden());
    // The design sizes: at most 4 x 6 inches, 1024 KB.
    Click(w.Image4);
    ASSERT_TRUE(gFitSucceeded);
    EXPECT_EQ(Messages(), std::vector<QString>{"Picture has been resized"});
    ASSERT_EQ(host.resizes.size(), 1u);
    // Width is the tighter side: 384 / 1600 = 0.24, and 1200 x 0.24 = 288, well under the 576
    // allowed for the height.
    EXPECT_EQ(host.resizes.front(), std::make_pair(384, 288));
    EXPECT_EQ(w.LastResult().quality, 98);
    EXPECT_EQ(host.saveQuality, 98);
    EXPECT_EQ(host.exports, 1);
    // One message already in the history when Export was called: the user is told about the new
    // size before Save As opens.
    EXPECT_EQ(host.exportAfterMessages, 1u);
    // Unlike the first window, which selects the custom quick size once per successful run, this
    // one leaves it alone.
    EXPECT_EQ(host.custom, 0);
    EXPECT_EQ(std::string(Setting("FileSize")), "<none>") << "the second window keeps no settings";
}

TEST_F(MakeItFitWindows, SecondWindowLadderStopsOneBelowItsLevel) {
    host.untouched = Photo();
    // The lowest quality tried is one under the level: a typed "80" ends at 79. "Low Quality" ends
    // at 69 here, while the first window goes down to 59 with the same text, so the two ladders
    // must not be merged.
    const struct {
        const char* level;
        int lowest;
    } cases[] = {{"Low Quality", 69}, {"80", 79}};
    for (const auto& c : cases) {
        QuestionService::instance().clear();
        host.exports = 0;
        frmMakeItFit2& w = frmMakeItFit2::Load();
        // Typed into the field instead of picked from the list, because a level may also be a
        // plain number such as "80".
        w.cboQuality->setEditText(c.level);
        // 1 KB cannot be met at these sizes, so the ladder is walked to its end and the last trial
        // shows where it stops.
        w.txtFileSize->setText("1");
        w.btnMakeItFit->click();  // the hidden command button runs the same
        EXPECT_EQ(Messages(), std::vector<QString>{"Cannot resize pic."}) << c.level;
        EXPECT_EQ(w.LastResult().trials.back().quality, c.lowest) << c.level;
        EXPECT_EQ(host.exports, 1) << "a failed run ends in Save as too";
        ExpectMainWindowUntouched();
        // Gives the next case a newly loaded window. TearDown deletes whatever IfLoaded() returns,
        // so the destructor has to clear that pointer or the window would be freed twice.
        delete &w;
    }
}

}  // namespace

// Each window opens in front with the keyboard focus on its Make It Fit button, so Return runs
// it; Esc closes the window as Cancel does (the next opening loads it afresh), and touches
// nothing of the main window.
TEST_F(MakeItFitWindows, OpensOnItsButtonAndEscClosesLikeCancel) {
    frmMakeItFit& w = frmMakeItFit::mnumakeitfit(host.untouched);
    // Showing and activating a window takes effect through events, so they are processed before
    // the active window and the focus are examined.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &w);
    ASSERT_EQ(w.focusWidget(), w.btnMakeFit);
    // The key goes to the focused button, as it would for a user, and has to reach the window from
    // there; sending it to the window would not cover a button that swallows Esc.
    QTest::keyClick(w.focusWidget(), Qt::Key_Escape);
    FlushDeletes();
    EXPECT_EQ(frmMakeItFit::IfLoaded(), nullptr);
    ExpectMainWindowUntouched();

    // Return on the button runs it; the window is gone once it met the limit.
    host.untouched = Photo();
    frmMakeItFit& again = OpenInPixels(Photo(), "800", "600", "64", "64");
    QCoreApplication::processEvents();
    // Filling in the fields with setText does not move the focus, so the button must still have
    // it. If it did not, Return would go to some other control.
    ASSERT_EQ(again.focusWidget(), again.btnMakeFit);
    QTest::keyClick(again.focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(gFitSucceeded);
    FlushDeletes();
    EXPECT_EQ(frmMakeItFit::IfLoaded(), nullptr);

    // The second window, shown modally: Esc closes it as its Cancel picture does.
    host.untouched = Photo();
    bool closed = false;
    QuestionService::instance().setScripted(false);
    // Has to be set up before ShowModal, which does not return until the window closes; the
    // callback runs while that call is waiting.
    testsupport::WhenModalShows<frmMakeItFit2>([&](frmMakeItFit2& second) {
        QWidget* focus = second.focusWidget();
        // A window without a focused child gets the key itself, so the test does not depend on
        // which control holds the focus.
        QTest::keyClick(focus ? focus : &second, Qt::Key_Escape);
        closed = !second.isVisible();
        // If Esc did not work, the window is closed here anyway. Otherwise ShowModal would never
        // return and the test would hang instead of failing on the check below.
        if (second.isVisible()) second.close();
    });
    frmMakeItFit2::ShowModal();
    QuestionService::instance().setScripted(true);
    EXPECT_TRUE(closed);
    FlushDeletes();
    EXPECT_EQ(frmMakeItFit2::IfLoaded(), nullptr);
}
