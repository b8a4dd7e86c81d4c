/*
 * Checks how skin settings get from the INI files into the colour globals and from there into the
 * palettes of a window's controls. A test writes Local.Ini and a scheme folder into a temporary
 * data folder, loads them with LoadSkinSettings or lets SetColors do it, and then compares control
 * colours before and after. Questions to the user are scripted, so a failed load shows up in the
 * history instead of in a dialog. The value tests at the end cover the number and colour
 * conversions on their own.
 */
#include "controls/SkinsAndColors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <filesystem>

#include "controls/CandyButton.h"
#include "controls/VbColor.h"
#include "platform/Globals.h"
#include "platform/Profile.h"
#include "platform/qt/QuestionService.h"
#include "support/TestSupport.h"

using vbcolor::RGB;

namespace {

// Gives each test its own data folder and a fresh skin state. The settings live in globals, so
// without the reset on both sides one test's scheme would colour the next one's controls.
class SkinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = gDataFolder;
        gDataFolder = dir_.folder();
        SkinsAndColors::ResetForTests();
        QuestionService::instance().clear();
        QuestionService::instance().setScripted(true);
    }
    void TearDown() override {
        SkinsAndColors::ResetForTests();
        QuestionService::instance().clear();
        gDataFolder = saved_;
    }
    void writeLocalIni(const std::string& body) { testsupport::writeFile(dir_.path() / "Local.Ini", body); }
    void writeScheme(const std::string& name, const std::string& colors) {
        std::filesystem::create_directories(dir_.path() / name);
        testsupport::writeFile(dir_.path() / name / (name + ".Ini"), "[Colors]\n" + colors);
    }
    // The control is a child of the window and is deleted with it. A null tag leaves the Tag
    // property unset, which is not the same as setting it to an empty string.
    template <class T>
    T* add(QWidget& window, const char* name, const QString& tag = QString()) {
        auto* w = new T(&window);
        w->setObjectName(name);
        if (!tag.isNull()) w->setProperty("Tag", tag);
        return w;
    }

    testsupport::TempDir dir_;
    std::string saved_;
};

QColor fg(QWidget* w) {
    return w->palette().color(QPalette::WindowText);
}
QColor text(QWidget* w) {
    return w->palette().color(QPalette::Text);
}
QColor base(QWidget* w) {
    return w->palette().color(QPalette::Base);
}

// The colours keep red in the lowest byte and blue in the third: 255 is &H0000FF and so red, while
// 16711680 is &HFF0000 and so blue. ButtonDownForeColor is the exception, a palette index from 0
// to 15.
const char* kColors =
    "LabelForeColor=255\n"         // red
    "TitleColor=&HFF00&\n"         // green, written in hexadecimal
    "ButtonForeColor=16711680\n"   // blue
    "TextBoxBackColor=65535\n"     // yellow
    "TextBoxForeColor=8388608\n"   // navy
    "ListBoxBackColor=16777215\n"  // white
    "ButtonDownForeColor=12\n";

}  // namespace

TEST_F(SkinsTest, SchemeColoursReachTheTaggedControlsInRuleOrder) {
    writeLocalIni("[Skins]\nUseSkins=True\nSkinScheme=Ocean\n");
    writeScheme("Ocean", kColors);
    StartUp::LoadSkinSettings();
    EXPECT_TRUE(gUseSkins);
    EXPECT_EQ(gSkinScheme, "Ocean");
    EXPECT_EQ(gTitleColor, 0xFF00);
    EXPECT_EQ(gButtonDownForeColor, 12);

    QWidget window;
    auto* label = add<QLabel>(window, "lblName", "Label");
    auto* title = add<QLabel>(window, "lblCaption", "TitleColor");
    auto* caption = add<QLabel>(window, "lblApply", "ButtonLabel");
    // The exemption is found anywhere inside the tag, and the upper-case tag of txtKeep shows that
    // its case does not matter. The colour tags are stricter: "label" in lower case does not count
    // as "Label".
    auto* exempt = add<QLabel>(window, "lblKeep", "keep NoColorChange here");
    auto* lower = add<QLabel>(window, "lblLower", "label");
    auto* edit = add<QLineEdit>(window, "txtName");
    auto* editAsLabel = add<QLineEdit>(window, "txtLabel", "Label");
    auto* lowerEdit = add<QLineEdit>(window, "txtLower", "label");
    auto* combo = add<QComboBox>(window, "cboType");
    auto* list = add<QListWidget>(window, "lstFiles");
    auto* exemptEdit = add<QLineEdit>(window, "txtKeep", "NOCOLORCHANGE");
    auto* button = new CandyButton(&window, "cmdOK");
    button->setProperty("Tag", QStringLiteral("ButtonLabel"));
    // These are read before SetColors runs, as it changes the palettes in place. One value serves
    // for both untouched labels, since they start with the same default text colour.
    const QColor before = fg(exempt);
    const QColor editBaseBefore = base(editAsLabel);

    SkinsAndColors::SetColors(&window);

    EXPECT_EQ(fg(label), QColor(255, 0, 0));
    EXPECT_EQ(fg(title), QColor(0, 255, 0));
    EXPECT_EQ(fg(caption), QColor(0, 0, 255));
    EXPECT_EQ(button->ForeColor(), RGB(0, 0, 255));
    EXPECT_EQ(fg(exempt), before);
    EXPECT_EQ(fg(lower), before);
    EXPECT_EQ(text(edit), QColor(0, 0, 128));
    EXPECT_EQ(base(edit), QColor(255, 255, 0));
    EXPECT_EQ(text(editAsLabel), QColor(255, 0, 0));  // only its text colour, from rule 2
    EXPECT_EQ(base(editAsLabel), editBaseBefore);
    // Its tag matches no colour rule because of the lower case, so the box is coloured like an
    // untagged one.
    EXPECT_EQ(base(lowerEdit), QColor(255, 255, 0));
    EXPECT_EQ(base(combo), QColor(255, 255, 255));
    // Combo and list boxes mix two settings: the background comes from ListBoxBackColor, the text
    // from TextBoxForeColor.
    EXPECT_EQ(text(combo), QColor(0, 0, 128));
    EXPECT_EQ(base(list), QColor(255, 255, 255));
    EXPECT_EQ(text(list), QColor(0, 0, 128));
    EXPECT_NE(base(exemptEdit), QColor(255, 255, 0));
}

TEST_F(SkinsTest, WithoutASchemeThePaletteIsLeftAlone) {
    QWidget window;
    auto* edit = add<QLineEdit>(window, "txtName");
    auto* label = add<QLabel>(window, "lblName", "Label");
    const QColor textBefore = text(edit), baseBefore = base(edit), labelBefore = fg(label);
    writeLocalIni("[Skins]\nUseSkins=False\n");
    SkinsAndColors::SetColors(&window);  // skins off and no scheme named: nothing to load
    EXPECT_EQ(text(edit), textBefore);
    EXPECT_EQ(base(edit), baseBefore);
    EXPECT_EQ(fg(label), labelBefore);
}

TEST_F(SkinsTest, ASchemeWithoutAValueLeavesThatColourAlone) {
    writeLocalIni("[Skins]\nUseSkins=True\nSkinScheme=Half\n");
    // Only one key is given. A missing key must not be taken as 0, because that would paint the
    // box's background black.
    writeScheme("Half", "TextBoxForeColor=255\n");
    StartUp::LoadSkinSettings();
    EXPECT_FALSE(SkinsAndColors::HasSchemeColor(SkinsAndColors::ButtonDownForeColor));
    EXPECT_EQ(gButtonDownForeColor, 0);
    QWidget window;
    auto* edit = add<QLineEdit>(window, "txtName");
    const QColor baseBefore = base(edit);
    SkinsAndColors::SetColors(&window);
    EXPECT_EQ(text(edit), QColor(255, 0, 0));
    EXPECT_EQ(base(edit), baseBefore);  // black on black no more
}

TEST_F(SkinsTest, TheFirstWindowLoadsTheShippedSchemeFromTheDataFolder) {
    QWidget window;
    auto* edit = add<QLineEdit>(window, "txtName");
    // Nothing was written or loaded beforehand, so SetColors itself has to bring the shipped INI
    // files into the empty data folder and load the scheme they name.
    SkinsAndColors::SetColors(&window);
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "Local.Ini"));
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "Skins.INI"));
    EXPECT_TRUE(gUseSkins);
    EXPECT_EQ(gSkinScheme, "Lumarind Blue");
    EXPECT_EQ(base(edit), QColor(255, 255, 255));
    EXPECT_EQ(text(edit), QColor(0, 0, 0));
}

TEST_F(SkinsTest, MissingSchemeFolderIsReportedAndSkinsTurnOff) {
    // A name made of blanks counts as no name: the load reports it, turns skins off and leaves
    // gSkinScheme empty.
    writeLocalIni("[Skins]\nUseSkins=True\nSkinScheme=  \n");
    StartUp::LoadSkinSettings();
    ASSERT_EQ(QuestionService::instance().history().size(), 1u);
    const auto& q = QuestionService::instance().history().front();
    EXPECT_EQ(q.title, "Skin Folder...");
    EXPECT_TRUE(q.text.startsWith("Unable to use the Skin \""));
    EXPECT_TRUE(q.text.contains("\"Colors Screen\""));
    EXPECT_FALSE(gUseSkins);
    EXPECT_EQ(gSkinScheme, "");

    // A name that leads out of the data folder ends in the same report. The history was not
    // cleared in between, so it now holds two entries.
    writeLocalIni("[Skins]\nUseSkins=True\nSkinScheme=../../etc\n");
    StartUp::LoadSkinSettings();
    EXPECT_EQ(QuestionService::instance().history().size(), 2u);
    EXPECT_FALSE(gUseSkins);
}

TEST_F(SkinsTest, UseSkinsMissingOrFalse) {
    gUseSkins = true;
    writeLocalIni("[Skins]\nSkinScheme=Ocean\n");
    writeScheme("Ocean", kColors);
    StartUp::LoadSkinSettings();
    EXPECT_TRUE(gUseSkins);  // a missing value keeps the former one

    // Drops what the first load left behind, so that the False below comes from the file alone.
    SkinsAndColors::ResetForTests();
    writeLocalIni("[Skins]\nUseSkins=False\nSkinScheme=Ocean\n");
    StartUp::LoadSkinSettings();
    EXPECT_FALSE(gUseSkins);
    EXPECT_TRUE(QuestionService::instance().history().empty());
    EXPECT_FALSE(SkinsAndColors::HasSchemeColor(SkinsAndColors::LabelForeColor));  // no scheme named yet
}

TEST_F(SkinsTest, LocalIniIsAlwaysTheDataFolderFile) {
    StartUp::LoadSkinSettings();
    EXPECT_EQ(gLocalIniPath, dir_.folder() + "Local.Ini");
    ASSERT_TRUE(modIconFolder::WriteINI("Skins", "UseSkins", std::string("True"), gLocalIniPath));
    EXPECT_EQ(profile::GetPrivateProfileString(std::string("Skins"), std::string("UseSkins"), "", 255,
                                               dir_.folder() + "Local.Ini"),
              "True");
    // Without a file path there is nowhere to write, and the call says so by returning false.
    EXPECT_FALSE(modIconFolder::WriteINI("Skins", "UseSkins", std::string("True"), ""));
    // Passing no value removes the key. The read below then returns its default "x" instead of the
    // "True" stored before.
    ASSERT_TRUE(modIconFolder::WriteINI("Skins", "UseSkins", std::nullopt, gLocalIniPath));
    EXPECT_EQ(profile::GetPrivateProfileString(std::string("Skins"), std::string("UseSkins"), "x", 255,
                                               gLocalIniPath),
              "x");
}

// Hexadecimal values of up to four digits are read as signed 16-bit numbers, so &HFFFF is 65535 -
// 65536 = -1. A trailing & asks for the 32-bit reading, and &HFF00& stays 65280. Eight digits wrap
// in the same way at 32 bits: &H8000000F is 2147483663 - 4294967296 = -2147483633. Text after the
// number is ignored, and text without a number gives 0.
TEST(SkinsValues, ValReadsTheLeadingNumber) {
    struct {
        const char* text;
        double value;
    } cases[] = {{"255", 255},
                 {"  42abc", 42},
                 {"&HFF", 255},
                 {"&hff", 255},
                 {"&HFFFF", -1},
                 {"&HFF00&", 65280},
                 {"&H8000000F", -2147483633.0},
                 {"", 0},
                 {"abc", 0},
                 {"-12", -12},
                 {"2.5", 2.5},
                 {"1e3", 1000}};
    for (auto c : cases) EXPECT_DOUBLE_EQ(SkinsAndColors::Val(c.text), c.value) << c.text;
}

TEST(SkinsValues, QBColorPalette) {
    EXPECT_EQ(SkinsAndColors::QBColor(0), RGB(0, 0, 0));
    EXPECT_EQ(SkinsAndColors::QBColor(1), RGB(0, 0, 128));
    EXPECT_EQ(SkinsAndColors::QBColor(12), RGB(255, 0, 0));
    EXPECT_EQ(SkinsAndColors::QBColor(15), RGB(255, 255, 255));
    // Indexes outside 0 to 15 give 0, which is black, rather than an error.
    EXPECT_EQ(SkinsAndColors::QBColor(16), 0);
    EXPECT_EQ(SkinsAndColors::QBColor(-1), 0);
}

TEST(SkinsValues, SystemColoursTakeThePalette) {
    // A system colour has its top bit set and the palette entry in the low bits. Where long has 64
    // bits this cast gives the positive 2147483663, while the next check passes the same 32 bits
    // as a negative number; both must find the button colour.
    const long buttonFace = static_cast<long>(0x8000000Fu);
    EXPECT_EQ(vbcolor::ToQColor(buttonFace), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(vbcolor::ToQColor(-2147483633L), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(vbcolor::ToQColor(RGB(1, 2, 3)), QColor(1, 2, 3));
}
