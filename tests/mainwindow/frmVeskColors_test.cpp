// The main window's routine that opens the colour settings window, and what it hands that
// window of its own.
#include "mainwindow/frmVeskColors.h"

#include <QPointer>

#include "MainWindowFixture.h"
#include "controls/frmColors.h"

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
