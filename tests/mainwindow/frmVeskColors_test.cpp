// The main window's routine that opens the colour settings window, and what it hands that
// window of its own.
#include "mainwindow/frmVeskColors.h"

#include <QPointer>

#include "../controls/ControlsTestUtil.h"
#include "MainWindowFixture.h"
#include "controls/frmColors.h"
#include "platform/qt/QuestionService.h"

using namespace mwtest;

TEST_F(MainWindowTest, ColorSettingsOpenOnceWithTheMainWindowsPictures) {
    QPointer<frmColors> first = frmveskcolors::ShowColorSettings();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(frmveskcolors::ShowColorSettings(), first.data());
    ColorsHost* host = colorshost::Get();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->MainWindow(), window);
    for (int index : {2, 3, 8, 9}) EXPECT_EQ(host->SkinPicture(index).size(), QSize(15, 15)) << index;
    // The sample button shows the main window's push-button picture.
    EXPECT_EQ(first->Image1->pixmap().size(), QSize(95, 23));

    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    QPointer<frmColors> second = frmveskcolors::ShowColorSettings();
    EXPECT_TRUE(second);
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    colorshost::Register(nullptr);
}

// The program's own close asks the colour settings window's question while it holds colours not
// yet saved: Cancel keeps the program and the window with its colours; No lets them go and ends.
TEST_F(MainWindowTest, TheProgramsCloseAsksTheColourSettingsAboutColoursNotYetSaved) {
    QPointer<frmColors> colors = frmveskcolors::ShowColorSettings();
    ASSERT_TRUE(colors);
    controlstest::press(colors->picColorPalette, QPoint(100, 30));
    controlstest::release(colors->picColorPalette, QPoint(100, 30));
    ASSERT_TRUE(colors->ChangesPending());
    auto& qs = QuestionService::instance();
    qs.clear();
    qs.queueAnswer(vb::vbCancel);
    window->close();
    EXPECT_EQ(Messages(), std::vector<QString>{"Save changes before exiting?"});
    ASSERT_FALSE(qs.history().empty());
    EXPECT_EQ(qs.history()[0].owner, "frmColors");
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(colors);
    EXPECT_TRUE(colors->isVisible());
    EXPECT_TRUE(colors->ChangesPending());

    qs.clear();
    qs.queueAnswer(vb::vbNo);
    window->mnuExit_Click();
    EXPECT_EQ(Messages(), std::vector<QString>{"Save changes before exiting?"});
    EXPECT_EQ(ends, 1);
    delete colors.data();
    colorshost::Register(nullptr);
}
