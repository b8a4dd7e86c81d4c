// Copy as another program sees it: the main window runs on the X11 (xcb) platform of a
// private Xvfb server and `xclip` reads the clipboard while the window keeps answering. The
// test starts itself again under xvfb-run for that; it is skipped when xclip or Xvfb is missing.
#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "MainWindowFixture.h"
#include "platform/qt/QtClipboard.h"

using namespace mwtest;

namespace {

constexpr const char* kChildRole = "LUMARIND_XCLIP_CHILD";

class XClipboardTest : public MainWindowTest {
protected:
    void SetUp() override {
        if (!std::getenv(kChildRole)) GTEST_SKIP() << "runs inside the X server the parent starts";
        MainWindowTest::SetUp();
        InstallQtClipboard();
    }
};

// Runs a program to its end while this process's event loop keeps running; false on timeout.
bool RunWithEvents(QProcess& p, int ms) {
    const QDeadlineTimer deadline(ms);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        p.waitForFinished(20);
    }
    if (p.state() == QProcess::NotRunning) return true;
    p.kill();
    p.waitForFinished(2000);
    return false;
}

}  // namespace

TEST_F(XClipboardTest, XclipReadsTheCopiedPicture) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    OpenPattern(50, 40);
    window->CandyButton1_Click();
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
    ASSERT_TRUE(RunWithEvents(xclip, 15000)) << "xclip did not finish";
    ASSERT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().toStdString();
    const QImage read =
        QImage::fromData(xclip.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(read.size(), QSize(50, 40));
    const cDib& dib = window->Canvas->DIB;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            const uint8_t* px = dib.lpBits() + (size_t(39 - y) * 50 + x) * 4;
            ASSERT_EQ(read.pixel(x, y), qRgb(px[2], px[1], px[0])) << x << "," << y;
        }
}

TEST(XClipboard, AnotherProgramReadsTheCopiedPicture) {
    if (std::getenv(kChildRole)) GTEST_SKIP() << "the child runs the X test itself";
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    if (xvfbRun.isEmpty() || QStandardPaths::findExecutable("Xvfb").isEmpty() ||
        QStandardPaths::findExecutable("xclip").isEmpty())
        GTEST_SKIP() << "needs xclip and Xvfb";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildRole, "1");
    env.insert("QT_QPA_PLATFORM", "xcb");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfbRun, {"-a", "-s", "-nolisten tcp", QCoreApplication::applicationFilePath(),
                          "--gtest_filter=XClipboardTest.XclipReadsTheCopiedPicture"});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool finished = child.waitForFinished(120000);
    if (!finished) {
        child.terminate();
        if (!child.waitForFinished(5000)) child.kill();
        child.waitForFinished(5000);
    }
    const std::string output = child.readAll().toStdString();
    ASSERT_TRUE(finished) << output;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}
