#include <gtest/gtest.h>

#include <QLocale>
#include <ostream>
#include <string>

#include "MainWindowStandIn.h"
#include "shell/basThumbs.h"

namespace {

// Expected texts are written with '.'; the program writes the user's decimal separator.
QString Dec(const char* text) {
    return QString(text).replace('.', QLocale().decimalPoint());
}

// One table row. An empty expected text means that the unit is not known and the conversion gives
// nothing.
struct PixelCase {
    const char* unit;
    int pixels;
    const char* expected;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as the
// struct. It makes a failing row readable.
void PrintTo(const PixelCase& c, std::ostream* os) {
    *os << c.pixels << " px in '" << c.unit << "'";
}

// Readable test names that stay the same from run to run.
template <typename Info>
std::string CaseName(const Info& info) {
    // A test name may not be empty, hence NoUnit. The index keeps rows with the same unit apart:
    // the second row becomes "Inches_1".
    std::string unit = info.param.unit[0] ? info.param.unit : "NoUnit";
    return unit + "_" + std::to_string(info.index);
}

class PixelsToUnitTable : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PixelsToUnitTable, WidthAndHeightAgree) {
    const PixelCase& c = GetParam();
    MainWindowStandIn window;
    window.scale = c.unit;
    EXPECT_EQ(basThumbs::PixelsToUnitX(c.pixels, &window), Dec(c.expected));
    EXPECT_EQ(basThumbs::PixelsToUnitY(c.pixels, &window), Dec(c.expected));
}

// The rows follow from 96 pixels to the inch and 15 twips to the pixel. 600 / 96 is 6.25 inches,
// 100 / 96 * 25.4 rounds to 26.46 millimetres, and 4000 * 15 / 120 is 500 characters. Unit names
// match in any case, as INCHES shows.
INSTANTIATE_TEST_SUITE_P(
    Units, PixelsToUnitTable,
    ::testing::Values(PixelCase{"Pixels", 640, "640"},
                      // "#####.##": the separator stays, leading and trailing zeros go.
                      PixelCase{"Inches", 576, "6."}, PixelCase{"Inches", 600, "6.25"},
                      PixelCase{"Inches", 48, ".5"}, PixelCase{"Inches", 0, "."},
                      PixelCase{"Inches", 4000, "41.67"}, PixelCase{"Inches", 3000, "31.25"},
                      PixelCase{"INCHES", 576, "6."}, PixelCase{"Inches", 1, ".01"},
                      PixelCase{"Millimeters", 100, "26.46"}, PixelCase{"Millimeters", 4000, "1058.33"},
                      PixelCase{"Millimeters", 3000, "793.75"}, PixelCase{"Centimeters", 100, "2.65"},
                      PixelCase{"Points", 4000, "3000"}, PixelCase{"Points", 3000, "2250"},
                      PixelCase{"Points", 2, "1.5"},
                      // A character is 120 twips for heights too.
                      PixelCase{"Characters", 4000, "500"}, PixelCase{"Characters", 3000, "375"},
                      PixelCase{"Characters", 120, "15"},
                      // 0.125 characters: the half goes to the even neighbour.
                      PixelCase{"Characters", 1, "0.12"}, PixelCase{"Characters", 3, "0.38"},
                      PixelCase{"Twips", 2, "30"}, PixelCase{"Furlongs", 100, ""}, PixelCase{"", 100, ""}),
    CaseName<::testing::TestParamInfo<PixelCase>>);

// The reverse row: value is a double, because users can type fractions of a unit.
struct ValueCase {
    const char* unit;
    double value;
    const char* expected;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.value << " '" << c.unit << "'";
}

class UnitToPixelsTable : public ::testing::TestWithParam<ValueCase> {};

TEST_P(UnitToPixelsTable, WidthAndHeightAgree) {
    const ValueCase& c = GetParam();
    MainWindowStandIn window;
    window.scale = c.unit;
    EXPECT_EQ(basThumbs::UnitToPixelsX(c.value, &window), Dec(c.expected));
    EXPECT_EQ(basThumbs::UnitToPixelsY(c.value, &window), Dec(c.expected));
}

// 0.01 inch is 0.96 pixels, and 26.46 / 25.4 * 96 rounds to 100.01. Inches use the pattern that
// drops a leading zero, giving ".96", while 10 twips give "0.67". Whole pixels round halves to the
// even neighbour, so 100.5 gives 100 and 101.5 gives 102.
INSTANTIATE_TEST_SUITE_P(Units, UnitToPixelsTable,
                         ::testing::Values(ValueCase{"Pixels", 640, "640"}, ValueCase{"Pixels", 100.5, "100"},
                                           ValueCase{"Pixels", 101.5, "102"}, ValueCase{"Inches", 6, "576."},
                                           ValueCase{"Inches", 4, "384."},
                                           // Typed decimals are kept until the pixel.
                                           ValueCase{"Inches", 3.5, "336."}, ValueCase{"Inches", 0.01, ".96"},
                                           ValueCase{"Inches", 0, "."},
                                           ValueCase{"Millimeters", 26.46, "100.01"},
                                           ValueCase{"Centimeters", 1, "37.8"},
                                           ValueCase{"Points", 3000, "4000"}, ValueCase{"Points", 1.5, "2"},
                                           ValueCase{"Characters", 15, "120"},
                                           ValueCase{"Characters", 500, "4000"}, ValueCase{"Twips", 15, "1"},
                                           ValueCase{"twips", 10, "0.67"}, ValueCase{"Yards", 3, ""}),
                         CaseName<::testing::TestParamInfo<ValueCase>>);

class SizeFields : public ShellFixture {};

TEST_F(SizeFields, RefreshWritesEveryFieldWhileFlagged) {
    main->scale = "Inches";
    // The two sources differ on purpose: width and height come from these globals (4000 / 96 =
    // 41.67), newWidth and newHeight from the 600 x 480 picture (6.25 and 5).
    gNewWidth = 4000;
    gNewHeight = 3000;
    ASSERT_TRUE(main->dib.Create(600, 480));
    basThumbs::RefreshSizeFields();

    EXPECT_EQ(main->width, Dec("41.67"));
    EXPECT_EQ(main->height, Dec("31.25"));
    EXPECT_EQ(main->newWidth, Dec("6.25"));
    EXPECT_EQ(main->newHeight, Dec("5."));
    for (const char* row : {"Original Size", "Custom"}) {
        ASSERT_EQ(main->quickRows.count(row), 1u) << row;
        EXPECT_EQ(main->quickRows[row].width, Dec("41.67"));
        EXPECT_EQ(main->quickRows[row].height, Dec("31.25"));
        EXPECT_EQ(main->quickRows[row].unit, "Inches");
    }
    ASSERT_EQ(main->writes.size(), 6u);
    EXPECT_EQ(main->writes.front().field, "txtHeight");
    // Every recorded write must happen with gUpdatingSizeFields raised, and the flag must be down
    // again afterwards.
    for (const auto& w : main->writes) EXPECT_TRUE(w.updating) << w.field.toStdString();
    EXPECT_FALSE(gUpdatingSizeFields);
    EXPECT_EQ(main->zoom, 1);
    // The zoom is set outside the flagged stretch, unlike the fields.
    EXPECT_FALSE(main->zoomSetWhileUpdating);
    EXPECT_TRUE(main->fitMode);
}

TEST_F(SizeFields, NewSizeIsRoundedHalfToEvenBeforeConverting) {
    main->scale = "Pixels";
    gNewWidth = 100.5;
    gNewHeight = 101.5;
    basThumbs::RefreshSizeFields();
    EXPECT_EQ(main->width, "100");
    EXPECT_EQ(main->height, "102");
}

TEST_F(SizeFields, UnknownUnitEmptiesTheFields) {
    main->scale = "";
    gNewWidth = 640;
    gNewHeight = 480;
    // Old texts are put in first, so that emptying a field can be told from not writing it.
    main->width = main->height = "old";
    basThumbs::RefreshSizeFields();
    EXPECT_EQ(main->width, "");
    EXPECT_EQ(main->height, "");
    EXPECT_EQ(main->quickRows["Original Size"].width, "");
    EXPECT_EQ(main->quickRows["Custom"].height, "");
}

TEST_F(SizeFields, ConversionsWithoutWindowArgumentUseTheMainWindow) {
    main->scale = "Characters";
    // 120 pixels are 1800 twips, and at 120 twips each that makes 15 characters.
    EXPECT_EQ(basThumbs::PixelsToUnitX(120), "15");
    EXPECT_EQ(basThumbs::UnitToPixelsY(15), "120");
}

}  // namespace
