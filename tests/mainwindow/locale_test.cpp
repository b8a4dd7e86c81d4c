// Numbers under a comma-decimal locale: with the C library's LC_NUMERIC and Qt's locale both
// German (LC_ALL=de_DE.UTF-8), the main window's unit fields and Make It Fit read "3,5" and
// "4,5" (and "." as well) and write their numbers with a comma. The locale is compiled into a
// folder of this user's when the system does not have it.
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <clocale>
#include <filesystem>
#include <string>

#include "MainWindowFixture.h"
#include "batch/frmMultiEditWiz.h"
#include "controls/CandyButton.h"
#include "mainwindow/ResizeRules.h"
#include "mainwindow/clsMainCommands.h"
#include "output/FakeSaverHost.h"
#include "output/frmMakeItFit.h"
#include "shell/LocaleNumbers.h"
#include "shell/basThumbs.h"
#include "support/TestSupport.h"

using namespace mwtest;
namespace fs = std::filesystem;

namespace {

constexpr const char* kGerman = "de_DE.UTF-8";

// Makes de_DE.UTF-8 loadable by setlocale: the system's, or one localedef compiles once into a
// folder under /tmp (renamed into place whole, so parallel tests never read half of one).
bool GermanLocaleAvailable() {
    if (std::setlocale(LC_ALL, kGerman)) return true;
    const fs::path folder = fs::temp_directory_path() / ("lumarind-locales-" + std::to_string(::getuid()));
    if (!fs::exists(folder / kGerman)) {
        fs::create_directories(folder);
        const fs::path staging = folder / ("staging-" + std::to_string(::getpid()));
        const int rc =
            QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", QString::fromStdString(staging)});
        std::error_code ec;
        if (rc == 0 || fs::exists(staging / "LC_NUMERIC")) fs::rename(staging, folder / kGerman, ec);
        fs::remove_all(staging, ec);
    }
    setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_ALL, kGerman) != nullptr;
}

class GermanLocale : public MainWindowTest {
protected:
    void SetUp() override {
        oldC_ = std::setlocale(LC_ALL, nullptr);
        oldQt_ = QLocale();
        if (!GermanLocaleAvailable()) GTEST_SKIP() << "de_DE.UTF-8 cannot be made here";
        lcAll_ = std::make_unique<testsupport::ScopedEnv>("LC_ALL", kGerman);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        if (window) MainWindowTest::TearDown();
        if (frmMakeItFit* fit = frmMakeItFit::IfLoaded()) delete fit;
        QLocale::setDefault(oldQt_);
        std::setlocale(LC_ALL, oldC_.c_str());
        lcAll_.reset();
    }

private:
    std::string oldC_;
    QLocale oldQt_;
    std::unique_ptr<testsupport::ScopedEnv> lcAll_;
};

}  // namespace

TEST_F(GermanLocale, TheNumberPairReadsBothSeparatorsAndWritesTheComma) {
    // The C library really is German here: its own reader stops at the ".".
    EXPECT_EQ(std::strtod("3.5", nullptr), 3.0);
    for (const auto& [text, value] : {std::pair{"3,5", 3.5}, std::pair{"3.5", 3.5}, std::pair{"336,", 336.0},
                                      std::pair{",5", 0.5}, std::pair{" -2 ", -2.0}}) {
        ASSERT_TRUE(localenumbers::Parse(text).has_value()) << text;
        EXPECT_EQ(*localenumbers::Parse(text), value) << text;
    }
    for (const char* text : {"", "3,5,", "1.234,5", "x", "inf"})
        EXPECT_FALSE(localenumbers::Parse(text)) << text;

    // Conversions round a value exactly on a half hundredth as that value does (halves to even).
    const struct {
        int pixels;
        const char* unit;
        const char* text;
    } cases[] = {{60, "Millimeters", "15,88"},  // 15.875
                 {60, "Centimeters", "1,59"},   // 1.5875
                 {336, "Inches", "3,5"},       {96, "Inches", "1,"},
                 {7, "Points", "5,25"},        {10, "Characters", "1,25"}};
    for (const auto& c : cases)
        EXPECT_EQ(basThumbs::PixelsToUnit(c.pixels, c.unit), c.text) << c.pixels << c.unit;
    EXPECT_EQ(basThumbs::UnitToPixels(3.5, "Inches"), "336,");
    EXPECT_EQ(ResizeRules::UnitToPixels("3,5", "Inches"), 336.0);
}

TEST_F(GermanLocale, TheMainWindowsUnitFieldsTakeTheCommaAndShowIt) {
    OpenPattern(60, 40);
    window->chkSmartSize->setChecked(false);
    window->cboScale->setCurrentText("Millimeters");
    emit window->cboScale->activated(0);
    EXPECT_EQ(window->txtWidth->text(), "15,88");
    EXPECT_EQ(window->txtHeight->text(), "10,58");

    window->cboScale->setCurrentText("Inches");
    for (const auto& [width, height] : {std::pair{"3,5", "2,5"}, std::pair{"3.5", "2.5"}}) {
        SCOPED_TRACE(width);
        window->lblNewWidth->setText(width);
        window->lblNewHeight->setText(height);
        QuestionService::instance().clear();
        ASSERT_TRUE(window->Command2_Click()) << (Messages().empty() ? "" : Messages()[0].toStdString());
        EXPECT_EQ(CanvasSize(), QSize(336, 240));
    }
}

TEST_F(GermanLocale, MakeItFitTakesTheCommaInEachField) {
    OpenPattern(600, 400, 3);
    window->mnumakeitfit_Click();
    frmMakeItFit* fit = frmMakeItFit::IfLoaded();
    ASSERT_NE(fit, nullptr);
    fit->cboScale->setCurrentText("Inches");
    fit->txtFileSize->setText("1024");
    fit->txtWidth->setText("4,5");
    fit->txtHeight->setText("4,5");
    fit->txtWidthMin->setText("0,5");
    fit->txtHeightMin->setText("0,5");
    EXPECT_DOUBLE_EQ(fit->MaxWidthPixels(), 432);
    QuestionService::instance().clear();
    outputtest::Click(fit->btnMakeFit);
    for (const QString& m : Messages()) EXPECT_FALSE(m.contains("must be a number")) << m.toStdString();
    ASSERT_TRUE(gFitSucceeded);
    EXPECT_EQ(CanvasSize(), QSize(432, 288)) << "4.5 inches wide, the shape kept";

    // Its own numbers come back with the comma.
    EXPECT_EQ(MakeItFitWindow::NumberText(4.5), "4,5");
    EXPECT_EQ(MakeItFitWindow::FormatFileSize(0.5), "0,5");
}

// What a German user types, key by key, into each size field: "1,5" is one and a half, as "1.5"
// is, never 15. Keys that are no part of a number still go nowhere in the main window.
TEST_F(GermanLocale, TypedCommaDecimalsKeepTheirValueInEverySizeField) {
    ASSERT_EQ(QLocale().decimalPoint(), ",");
    const auto type = [](QLineEdit* field, const QString& keys) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, keys);
        return field->text();
    };

    // The main window's new size, applied with "Resize image".
    OpenPattern(60, 40);
    window->chkSmartSize->setChecked(false);
    window->cboScale->setCurrentText("Inches");
    for (const auto& [width, height] : {std::pair{"1,5", "2,5"}, std::pair{"1.5", "2.5"}}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(type(window->lblNewWidth, width), width);
        EXPECT_EQ(type(window->lblNewHeight, height), height);
        QuestionService::instance().clear();
        window->btnUpdate_Click();
        EXPECT_EQ(CanvasSize(), QSize(144, 240));
    }
    EXPECT_EQ(type(window->lblNewWidth, "2a/"), "2");

    // The wizard's custom size.
    mdlGeneral::OpenMultiEditWizard("Resize");
    frmMultiEditWiz* wizard = frmMultiEditWiz::Instance();
    ASSERT_NE(wizard, nullptr);
    wizard->showPage(frmMultiEditWiz::Page::SizeAndType);
    wizard->Check1->click();
    const QList<QTreeWidgetItem*> inches = wizard->cboScale->findItems("Inches", Qt::MatchExactly);
    ASSERT_EQ(inches.size(), 1);
    wizard->cboScale->setCurrentItem(inches[0]);
    EXPECT_EQ(type(wizard->txtWidth, "1,5"), "1,5");
    EXPECT_EQ(type(wizard->txtHeight, "2,5"), "2,5");
    EXPECT_NEAR(wizard->RunSettings().width, 144, 0.5);
    EXPECT_NEAR(wizard->RunSettings().height, 240, 0.5);
    frmMultiEditWiz::Unload();

    // Make It Fit's sizes.
    window->mnumakeitfit_Click();
    frmMakeItFit* fit = frmMakeItFit::IfLoaded();
    ASSERT_NE(fit, nullptr);
    fit->cboScale->setCurrentText("Inches");
    EXPECT_EQ(type(fit->txtWidth, "4,5"), "4,5");
    EXPECT_EQ(type(fit->txtHeightMin, "0,5"), "0,5");
    EXPECT_DOUBLE_EQ(fit->MaxWidthPixels(), 432);
    EXPECT_DOUBLE_EQ(fit->MinHeightPixels(), 48);
}
