// The wizard's resize page driven as a user drives it: presets clicked in the quick-size list,
// the custom size box, units clicked in the unit list, the quality list, and the run's files
// checked on disk; and the page's helpers that no control reaches, called directly.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTreeWidget>
#include <filesystem>

#include "MailStandIn.h"
#include "WizardDriver.h"
#include "batch/frmMultiEditWiz.h"
#include "controls/CandyButton.h"
#include "output/PictureBox.h"
#include "platform/Globals.h"
#include "platform/PictureCodec.h"
#include "platform/Settings.h"
#include "platform/qt/QuestionService.h"
#include "shell/QuickSizes.h"
#include "shell/basThumbs.h"
#include "shell/modShortenPath.h"
#include "support/QuestionHistory.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::Messages;
using wizardtest::LeftClick;
using wizardtest::Page;

namespace {

// The assertion returns only from this helper, so after a failed save the calling test carries on
// and fails later, where the picture is needed.
void Photo(const fs::path& path, int w, int h) {
    const Picture p = testsupport::SolidPicture(w, h, 90, 120, 60);
    ASSERT_EQ(codec::SaveJpeg(path.string(), PixelView{p.width, p.height, p.bits.data()}, 90), GpStatus::Ok);
}

// The quantisation tables of a JPEG file (every DQT segment's bytes, in file order): they are
// fixed by the quality the file was written with.
std::string QuantTables(const fs::path& path) {
    const std::string jpeg = testsupport::readFile(path);
    std::string tables;
    // Starts past the two-byte start marker and walks segment by segment. The walk ends at a byte
    // that is not 0xFF or when fewer than four bytes are left, so an empty or cut-off file gives
    // an empty or partial result; callers check for empty themselves.
    for (size_t at = 2; at + 4 <= jpeg.size() && uint8_t(jpeg[at]) == 0xFF;) {
        const uint8_t marker = uint8_t(jpeg[at + 1]);
        // The length is big-endian and counts its own two bytes but not the marker. Bytes 00 43
        // mean 67: the payload is the 65 bytes from at + 4, and the next segment starts 69 bytes
        // on. The casts keep bytes of 0x80 and above from turning negative where char is signed.
        const size_t length = size_t(uint8_t(jpeg[at + 2])) << 8 | uint8_t(jpeg[at + 3]);
        if (marker == 0xDB) tables += jpeg.substr(at + 4, length - 2);
        // Compressed picture data follows the scan header without a length of its own, so the walk
        // cannot go on past it.
        if (marker == 0xDA) break;
        at += 2 + length;
    }
    return tables;
}

// A mouse click on a row of a list, as the user gives it.
void ClickRow(QTreeWidget* list, const QString& text) {
    const QList<QTreeWidgetItem*> rows = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << text.toStdString();
    // The click position comes from the row's rectangle in the viewport, so the row has to be
    // scrolled into view before it is measured.
    list->scrollToItem(rows[0]);
    const QPoint at = list->visualItemRect(rows[0]).center();
    // Item views receive their mouse events through the viewport, and the rectangle above is in
    // its coordinates, so the events go there and not to the list itself.
    QWidget* viewport = list->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
    ASSERT_EQ(list->currentItem(), rows[0]) << text.toStdString();
}

// Gives an empty string when no unit is current, so a comparison fails instead of crashing.
QString Unit(const frmMultiEditWiz& w) {
    return w.cboScale->currentItem() ? w.cboScale->currentItem()->text(0) : QString();
}

class ResizePageTest : public ::testing::Test, protected wizardtest::TestFolders {
protected:
    // Overwrite answers and recorded questions outlive a single wizard, so they are reset here to
    // keep one test's answers out of the next.
    void SetUp() override {
        QuestionService::instance().clear();
        QuestionService::instance().setScripted(true);
        basThumbs::ResetOverwritePrompts();
    }
    void TearDown() override {
        // The wizard is closed before the questions are cleared, so anything asked while closing
        // is dropped as well.
        wizardtest::Close();
        QuestionService::instance().clear();
        gBatchWrittenFiles.clear();
    }

    // The wizard with its size page in front, as the page's controls are clicked.
    frmMultiEditWiz& SizePage(const std::string& mode = "Resize") {
        frmMultiEditWiz& w = wizardtest::Open(mode);
        w.showPage(Page::SizeAndType);
        // Lets pending show and layout events run, so that the rows have their real positions
        // before ClickRow measures them.
        QCoreApplication::processEvents();
        return w;
    }
    // The wizard run from page 0 to the finish page with `choose` acting on the size page.
    void Run(frmMultiEditWiz& w, const std::function<void(frmMultiEditWiz&)>& choose) {
        LeftClick(w.cmdNext);
        w.txtSrcFolder->setText(QString::fromStdString(src.string()));
        w.txtTgtFolder->setText(QString::fromStdString(out.string()));
        LeftClick(w.cmdNext);
        ASSERT_EQ(w.CurrentStep, Page::Pictures);
        LeftClick(w.cmdNext);
        ASSERT_EQ(w.CurrentStep, Page::SizeAndType);
        QCoreApplication::processEvents();
        choose(w);
        // The first click leaves the size page for the run page, the second reaches the finish
        // page. If a page refuses to move on, the last message it showed is printed with the
        // failure.
        for (const Page page : {Page::Run, Page::Finish}) {
            LeftClick(w.cmdNext);
            ASSERT_EQ(w.CurrentStep, page) << (Messages().empty() ? "" : Messages().back().toStdString());
        }
    }
};

TEST_F(ResizePageTest, UnitClicksConvertTheTypedSizeFromTheOldUnit) {
    frmMultiEditWiz& w = SizePage();
    w.Check1->click();
    ASSERT_TRUE(w.txtWidth->isVisible());
    EXPECT_EQ(w.txtWidth->text(), "150");
    EXPECT_EQ(Unit(w), "Pixels");
    // A null typed value leaves that field as the previous step left it, so the steps form a chain
    // and their order matters. The pixel columns are what RunSettings must report after the unit
    // click.
    struct Step {
        const char* what;
        const char *typedWidth, *typedHeight;
        const char* unit;
        const char *width, *height;
        int pixelsWide, pixelsHigh;
    };
    // Inches are 96 pixels: 150 / 96 = 1.5625, shown as 1.56. Centimetres must come from the
    // unrounded size, 1.5625 * 2.54 = 3.97; converting the shown 1.56 would give 3.96. A typed 3.5
    // inches is 336 pixels or 88.9 millimetres. Text that is no number stays in its field and
    // counts as 0 in the run's settings.
    const Step steps[] = {
        {"150 pixels in inches", nullptr, nullptr, "Inches", "1.56", "1.56", 150, 150},
        {"on to centimetres", nullptr, nullptr, "Centimeters", "3.97", "3.97", 150, 150},
        {"back to pixels without drift", nullptr, nullptr, "Pixels", "150", "150", 150, 150},
        {"typed pixels", "192", "288", "Inches", "2", "3", 192, 288},
        {"typed inches", "3.5", nullptr, "Millimeters", "88.9", "76.2", 336, 288},
        {"a text that is no number stays", nullptr, "tall", "Pixels", "336", "tall", 336, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.typedWidth) w.txtWidth->setText(s.typedWidth);
        if (s.typedHeight) w.txtHeight->setText(s.typedHeight);
        ClickRow(w.cboScale, s.unit);
        EXPECT_EQ(w.txtWidth->text(), s.width);
        EXPECT_EQ(w.txtHeight->text(), s.height);
        // The run rounds at the pixel.
        EXPECT_NEAR(w.RunSettings().width, s.pixelsWide, 0.5);
        EXPECT_NEAR(w.RunSettings().height, s.pixelsHigh, 0.5);
    }
}

TEST_F(ResizePageTest, PresetsSetFieldsUnitAndSampleAndLeaveTheCustomSize) {
    QuickSizes::FillSizes();
    // A record holds a name, a unit and two numbers. "Odd" has a unit that the unit list lacks,
    // and "Short" is one number short. Both are saved before the wizard opens, so that its fill of
    // the list meets them.
    settings::SaveSetting(settings::kAppName, QuickSizes::kSection, "Odd", "Odd;Furlongs;1;2");
    settings::SaveSetting(settings::kAppName, QuickSizes::kSection, "Short", "Short;Pixels;3");
    frmMultiEditWiz& w = SizePage();
    QuickSizes::AddRow(w.lsvQuickSize, "Short");  // the fill itself stops at such a record
    // The stored unit is lower case while the unit row reads "Inches", so this makes the photo
    // steps below also check that the unit is found whatever its case.
    ASSERT_TRUE(QuickSizes::ReadRecord("Photo 5x7 inches").contains(";inches;"));
    w.Check1->click();  // custom size on
    // The custom controls have to be showing at first, or the checks that a preset hides them
    // would prove nothing.
    ASSERT_TRUE(w.cboScale->isVisible());
    struct Step {
        const char* row;
        const char* unit;
        const char *width, *height;
        int runWidth, runHeight;
    };
    // Fields hold the preset's own unit and the run gets pixels at 96 to the inch: 5 by 7 inches
    // is 480 by 672. The order matters, because the unusable records must leave the 4 by 6 inches
    // before them, and "Original Size" then turns those into 384 by 576 pixels.
    const Step steps[] = {
        {"Email Large", "Pixels", "640", "480", 640, 480},
        {"Photo 5x7 inches", "Inches", "5", "7", 480, 672},
        {"Photo 4x6 inches", "Inches", "4", "6", 384, 576},
        // Records the page cannot use change nothing.
        {"Odd", "Inches", "4", "6", 384, 576},
        {"Short", "Inches", "4", "6", 384, 576},
        // The size stays, now in pixels.
        {"Original Size", "Pixels", "384", "576", 384, 576},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.row);
        ClickRow(w.lsvQuickSize, s.row);
        EXPECT_FALSE(w.Check1->isChecked());
        // isVisibleTo asks whether the control itself is hidden within the wizard, so the result
        // does not depend on the wizard's window being on screen.
        for (QWidget* c :
             std::initializer_list<QWidget*>{w.cboScale, w.txtWidth, w.txtHeight, w.chkAspectRatio,
                                             w.chkResample, w.findChild<QLabel*>("lblScale")})
            EXPECT_FALSE(c->isVisibleTo(&w)) << c->objectName().toStdString();
        EXPECT_TRUE(w.chkAspectRatio->isChecked());
        EXPECT_TRUE(w.chkResample->isChecked());
        EXPECT_EQ(Unit(w), s.unit);
        EXPECT_EQ(w.txtWidth->text(), s.width);
        EXPECT_EQ(w.txtHeight->text(), s.height);
        EXPECT_EQ(w.RunSettings().width, s.runWidth);
        EXPECT_EQ(w.RunSettings().height, s.runHeight);
        if (QString(s.row) == "Email Large") {
            // The sample is sized in pixels whatever the unit, as the inch preset below shows with
            // 480 by 672.
            EXPECT_EQ(w.picBaseSize->size(), QSize(640, 480));
        }
        if (QString(s.row) == "Photo 5x7 inches") {
            EXPECT_EQ(w.Image2->size(), QSize(480, 672));
        }
    }
    // The flag is set although the fields still hold 384 by 576, so the numbers alone do not tell
    // what the run will do.
    EXPECT_TRUE(w.RunSettings().originalSize);

    // Custom size on with "Original Size" chosen: the typed size is what the run uses.
    w.Check1->click();
    // Ticking the box also moves the list's selection to "Custom", which is what clears the
    // original-size flag checked next.
    EXPECT_EQ(w.lsvQuickSize->currentItem()->text(0), "Custom");
    EXPECT_FALSE(w.RunSettings().originalSize);
    EXPECT_TRUE(w.txtWidth->isVisible());
    // Unticked here so that the later check can show that turning the custom size off ticks it
    // again.
    w.chkAspectRatio->setChecked(false);
    ClickRow(w.cboScale, "Inches");
    w.txtWidth->setText("2");
    w.txtHeight->setText("1.5");
    // Custom size off with "Custom" chosen keeps the typed size, in pixels.
    w.Check1->click();
    EXPECT_FALSE(w.txtWidth->isVisibleTo(&w));
    EXPECT_TRUE(w.chkAspectRatio->isChecked());
    EXPECT_EQ(Unit(w), "Pixels");
    // 2 inches * 96 = 192 and 1.5 inches * 96 = 144; the sample takes the same size.
    EXPECT_EQ(w.txtWidth->text(), "192");
    EXPECT_EQ(w.txtHeight->text(), "144");
    EXPECT_EQ(w.picBaseSize->size(), QSize(192, 144));
}

TEST_F(ResizePageTest, EmailLargeAndLowestQualityAreWhatTheRunWrites) {
    Photo(src / "big.jpg", 1000, 800);
    // References: the tables depend on the quality alone, not on the picture.
    const Picture grey = testsupport::SolidPicture(16, 16, 128, 128, 128);
    const PixelView reference{16, 16, grey.bits.data()};
    ASSERT_EQ(codec::SaveJpeg((dir.path() / "ref50.jpg").string(), reference, 50), GpStatus::Ok);
    ASSERT_EQ(codec::SaveJpeg((dir.path() / "ref95.jpg").string(), reference, 95), GpStatus::Ok);
    frmMultiEditWiz& w = wizardtest::Open("Resize");
    Run(w, [](frmMultiEditWiz& page) {
        // The output has to be JPEG, since the quality is read back from the file's quantisation
        // tables.
        page.cboImageType->setCurrentText("JPEG (*.jpg)");
        page.cboQuality->setCurrentIndex(page.cboQuality->findText("Lowest Quality"));
        EXPECT_EQ(page.txtJPEGVal->text(), "50");
        ClickRow(page.lsvQuickSize, "Email Large");
    });
    ASSERT_TRUE(fs::exists(out / "big.jpg"));
    int width = 0, height = 0;
    ASSERT_EQ(codec::ReadPictureSize((out / "big.jpg").string(), width, height), GpStatus::Ok);
    // The picture is fitted inside 640 by 480 with its proportions kept. The factors are 640 /
    // 1000 = 0.64 and 480 / 800 = 0.6; the smaller one applies, giving 600 by 480.
    EXPECT_EQ(QSize(width, height), QSize(600, 480));
    const std::string tables = QuantTables(out / "big.jpg");
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(tables, QuantTables(dir.path() / "ref50.jpg"));
    // Shows that the tables do differ between qualities, without which the match with quality 50
    // would mean little.
    EXPECT_NE(tables, QuantTables(dir.path() / "ref95.jpg"));
}

TEST_F(ResizePageTest, DestinationPictureFollowsTheChoice) {
    frmMultiEditWiz& w = wizardtest::Open("Web");
    // The first choice comes again at the end, so the pictures are seen to switch back as well as
    // over.
    for (const char* choice : {"Burn to CD/DVD", "Copy to a folder on my computer", "Burn to CD/DVD"}) {
        SCOPED_TRACE(choice);
        w.cboselection->setCurrentIndex(w.cboselection->findText(choice));
        const bool disc = QString(choice) == "Burn to CD/DVD";
        EXPECT_EQ(w.imgCD2->isVisibleTo(&w), disc);
        EXPECT_EQ(w.imgFolder->isVisibleTo(&w), !disc);
        EXPECT_FALSE(w.imgCD2->pixmap().isNull());
    }
}

TEST_F(ResizePageTest, HelpersNoControlReachesWorkWhenCalled) {
    frmMultiEditWiz& w = SizePage();
    // Selects a row with the list's signals blocked, so the page's own handler does not run and
    // any effect comes from the helper called next. A name that is not in the list gives a null
    // item, which leaves no row current.
    const auto choose = [&](const char* row) {
        const QSignalBlocker block(w.lsvQuickSize);
        w.lsvQuickSize->setCurrentItem(w.lsvQuickSize->findItems(row, Qt::MatchExactly).value(0));
    };
    // The quick-size choice, then Keep aspect ratio.
    w.Check1->click();
    w.chkAspectRatio->setChecked(false);
    choose("Web 320x240");
    w.QuickSizeChosenKeepAspect();
    EXPECT_EQ(w.txtWidth->text(), "320");
    EXPECT_TRUE(w.chkAspectRatio->isChecked());
    EXPECT_FALSE(w.Check1->isChecked());

    // "Custom" ticks the box and shows the fields; a preset applies and hides them.
    choose("Custom");
    w.QuickSizeChosenShowCustom();
    EXPECT_TRUE(w.Check1->isChecked());
    EXPECT_TRUE(w.txtWidth->isVisible());
    choose("Banner 468X60");
    w.QuickSizeChosenShowCustom();
    EXPECT_EQ(w.txtWidth->text(), "468");
    EXPECT_EQ(w.txtHeight->text(), "60");
    EXPECT_FALSE(w.txtWidth->isVisible());

    // The fields refilled in a unit chosen without its click.
    {
        // The blocker lives only in this inner block, so the unit list's signals work again before
        // the refill.
        const QSignalBlocker block(w.cboScale);
        w.cboScale->setCurrentItem(w.cboScale->findItems("Points", Qt::MatchExactly).value(0));
    }
    w.RefillSizeFields();
    // The fields held 468 by 60 pixels. At 72 points to 96 pixels that is 468 * 0.75 = 351 and 60
    // * 0.75 = 45.
    EXPECT_EQ(w.txtWidth->text(), "351");
    EXPECT_EQ(w.txtHeight->text(), "45");
}

TEST_F(ResizePageTest, TempCleanupDeletesOnlyWhatTheRunStagedInTheDataFolder) {
    mailtest::MailStandIn mail;
    Photo(src / "a.jpg", 40, 30);
    Photo(src / "b.jpg", 30, 40);
    // Files of the same names elsewhere in the data folder are not the run's.
    testsupport::writeFile(data.path() / "a.jpg", "not the run's");
    frmMultiEditWiz& w = wizardtest::Open("Email");
    Run(w, [](frmMultiEditWiz&) {});
    // A copy of the path, so the checks after the cleanup do not depend on what the wizard still
    // remembers.
    const fs::path staging = w.StagingFolder();
    ASSERT_FALSE(staging.empty());
    ASSERT_TRUE(fs::exists(staging / "a.jpg") && fs::exists(staging / "b.jpg"));
    // Put into the staging folder after the run, so its survival shows that the cleanup goes by
    // the run's own files and does not empty the folder.
    testsupport::writeFile(staging / "other.jpg", "placed by someone else");
    w.TempCleanup();
    EXPECT_FALSE(fs::exists(staging / "a.jpg"));
    EXPECT_FALSE(fs::exists(staging / "b.jpg"));
    EXPECT_TRUE(fs::exists(staging / "other.jpg"));
    EXPECT_TRUE(fs::exists(data.path() / "a.jpg"));
    wizardtest::Close();

    // A run into a user's folder staged nothing: its pictures and the data folder stay.
    frmMultiEditWiz& resize = wizardtest::Open("Resize");
    Run(resize, [](frmMultiEditWiz&) {});
    ASSERT_TRUE(fs::exists(out / "a.jpg"));
    // Has the same name as a picture this run wrote to the output folder, so a cleanup that went
    // by name alone in the data folder would delete it.
    testsupport::writeFile(data.path() / "b.jpg", "not the run's");
    resize.TempCleanup();
    EXPECT_TRUE(fs::exists(out / "a.jpg"));
    EXPECT_TRUE(fs::exists(data.path() / "a.jpg"));
    EXPECT_TRUE(fs::exists(data.path() / "b.jpg"));
}

TEST_F(ResizePageTest, FitPathToControlShortensToEachKindsWidth) {
    frmMultiEditWiz& w = SizePage();
    const QString path = "/home/ana/Pictures/Holidays 2024/Lisbon/day three/evening/tram_28.jpg";
    auto* label = new QLabel(&w);
    auto* box = new QLineEdit(&w);
    auto* button = new QPushButton(&w);
    auto* candy = new CandyButton(&w, "candy");
    auto* check = new QCheckBox(&w);
    auto* frame = new QGroupBox(&w);
    auto* option = new QRadioButton("untouched", &w);
    auto* picture = new PictureBox(&w, "picture");
    // The text function hides that each kind keeps its text in a different property. Labels and
    // line edits are expected to use the full 100 pixels, the other four kinds 80.
    struct Case {
        QWidget* control;
        std::function<QString()> text;
        int width;  // the width the path was fitted to: a fifth or a tenth is kept free
    };
    const Case cases[] = {
        {label, [&] { return label->text(); }, 100},  {box, [&] { return box->text(); }, 100},
        {button, [&] { return button->text(); }, 80}, {candy, [&] { return candy->Caption(); }, 80},
        {check, [&] { return check->text(); }, 80},   {frame, [&] { return frame->title(); }, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->metaObject()->className());
        // The width is set before the call because the path is fitted to the size the control has
        // at that moment.
        c.control->resize(100, 24);
        w.FitPathToControl(path, c.control, &w);
        EXPECT_EQ(c.text(), modShortenPath::ShortenPath(path, c.width, c.control->fontMetrics()));
        EXPECT_TRUE(c.text().endsWith("jpg"));
        // Measures the result in the control's own font, independently of ShortenPath, which the
        // comparison above relies on.
        EXPECT_LE(c.control->fontMetrics().horizontalAdvance(c.text()), c.width);
        // A path that fits is written whole.
        c.control->resize(2000, 24);
        w.FitPathToControl("/tmp/a.jpg", c.control, &w);
        EXPECT_EQ(c.text(), "/tmp/a.jpg");
    }
    option->resize(100, 24);
    w.FitPathToControl(path, option, &w);
    // A radio button is not among the kinds that take a path, so its text must stay as it was.
    EXPECT_EQ(option->text(), "untouched");
    picture->resize(200, 40);
    w.FitPathToControl(path, picture, &w);
    EXPECT_FALSE(picture->pixmap().isNull());
    // A picture box has no text to set, so it gets a pixmap, here as large as the box itself.
    EXPECT_EQ(picture->pixmap().size(), QSize(200, 40));
}

}  // namespace
