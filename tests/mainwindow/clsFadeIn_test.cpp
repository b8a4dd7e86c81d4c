// The fade class: the in-between colours, and a fade that takes over sizes and draws nothing.
#include "mainwindow/clsFadeIn.h"

#include "MainWindowFixture.h"
#include "output/PictureBox.h"

using namespace mwtest;

namespace {

// Checks the fade class in two parts: the colour arithmetic on its own, then a whole fade between
// two picture boxes in the real main window. Each colour channel moves separately by step/steps of
// its distance, so 0xFF towards 0 at step 2 of 3 gives 255 - 170 = 0x55.
TEST(clsFadeInBlend, StepsAreSinglePrecisionRoundedHalfToEven) {
    struct Case {
        long from, to, step, steps, expected;
    } cases[] = {
        {0x000000, 0xFFFFFF, 1, 3, 0x555555}, {0x000000, 0xFFFFFF, 2, 3, 0xAAAAAA},
        {0x000000, 0xFFFFFF, 3, 3, 0xFFFFFF}, {0x0000FF, 0x000000, 2, 3, 0x000055},
        {0x000000, 0x050301, 1, 2, 0x020200},  // 0.5 -> 0, 1.5 -> 2, 2.5 -> 2
        {0x102030, 0x405060, 0, 3, 0x102030}, {0x204060, 0x204060, 2, 3, 0x204060},
        {0x112233, 0x445566, 1, 0, 0x112233},  // no steps: the first colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.from << " " << c.to << " " << c.step);
        // Matches no expected colour, so a call that leaves the result unwritten fails.
        long result = -7;
        clsFadeIn::BlendColor(c.from, c.to, c.step, c.steps, result);
        EXPECT_EQ(result, c.expected);
    }
}

class FadeInTest : public MainWindowTest {};

TEST_F(FadeInTest, TakesOverTheSizesAndChangesNoPixel) {
    // Each picture has its own seed and the source and target start at other sizes, so a mixed-up
    // picture or a size not taken over shows.
    window->Image2->SetPicture(Pattern(30, 20, 3));
    window->Image2->SetStretch(true);
    window->Image2->resize(30, 20);
    window->picHidden->SetPicture(Pattern(30, 20, 4));
    window->picHidden->resize(30, 20);

    PictureBox source;
    PictureBox target;
    const Picture sourcePicture = Pattern(12, 9, 5);
    source.SetPicture(sourcePicture);
    source.resize(12, 9);
    target.resize(5, 5);
    const QImage hiddenBefore = window->picHidden->grab().toImage();

    clsFadeIn fade;
    fade.FadeIn(&source, &target);

    EXPECT_FALSE(window->Image2->Stretch());
    EXPECT_EQ(source.size(), QSize(30, 20));
    EXPECT_EQ(target.size(), QSize(30, 20));
    EXPECT_EQ(Rgb(window->picFadeIn->GetPicture()), Rgb(sourcePicture));
    EXPECT_EQ(Rgb(source.GetPicture()), Rgb(sourcePicture));
    // The target takes the new size but receives no picture.
    EXPECT_FALSE(target.HasPicture());
    EXPECT_EQ(Rgb(window->picHidden->GetPicture()), Rgb(Pattern(30, 20, 4)));
    // Compares what the box paints, besides the picture it holds.
    EXPECT_EQ(window->picHidden->grab().toImage(), hiddenBefore);
    EXPECT_EQ(Rgb(window->Image2->GetPicture()), Rgb(Pattern(30, 20, 3)));
}

}  // namespace
